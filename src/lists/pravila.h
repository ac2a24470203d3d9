#pragma once

// The rules a payment row's values must meet, each a pure function of one value, so that every
// pass over a list, the grid and the report judge them alike.

#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <string_view>

// An amount or a sum in ten-thousandths of a euro (four decimal places, exact). 128 bits hold
// the sum of any number of amounts a list line can carry: a DAT amount has up to 15 digits of
// cents, and 64 bits would hold the sum of fewer than a hundred of the largest.
__extension__ typedef __int128 Desettisocinke;

// Whether an amount is a number: an optional sign, ASCII digits, and optionally a decimal comma
// with at most four digits after it, at least one digit in all ("40,00", "-3,5", "7"). A
// thousands separator, a decimal point, a blank or a letter makes it no number. Read exactly in
// ten-thousandths; nullopt when it is no number or its value does not fit in 128 bits.
std::optional<Desettisocinke> preberiZnesek(QStringView znesek);
// The same for an amount in windows-1250 bytes.
std::optional<Desettisocinke> preberiZnesek(std::string_view znesek1250);
inline bool jeZnesek(QStringView znesek) {
    return preberiZnesek(znesek).has_value();
}

// The amount field of a DAT record: up to 15 ASCII digits of cents and nothing else.
std::optional<qint64> preberiStotine(QStringView stevke);

// What is wrong with an employee's tax number, the first fault found in this order.
enum class NapakaDavcne {
    Brez,            // eight digits with a right check digit
    Dolzina,         // not 8 characters
    Znak,            // a character that is not an ASCII digit
    KontrolnaStevka, // eight digits that no tax number can be: the check digit does not fit
};
NapakaDavcne preveriDavcno(QStringView davcna);

// The check digit of a Slovenian tax number: the first seven digits weighted 8, 7, 6, 5, 4, 3
// and 2, the sum taken modulo 11, and the check digit 11 less the remainder, 10 written as 0;
// a remainder of 0 is never issued, and no tax number begins with 0. False for anything but
// eight ASCII digits.
bool kontrolnaStevkaUstreza(QStringView davcna);
