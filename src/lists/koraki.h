#pragma once

// The steps of CSV processing, each on its own so that tests reach it; obdelajCSV runs them in
// order. The header questions serve the DAT processing too.

#include "obdelava.h"
#include "pravila.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>
#include <string_view>

class WorkingState;
struct GlavaSeznama;

// The messages a row can draw: the tax number's in either format, the amount's in CSV, and the
// one for an amount that is no number in either format.
namespace besedila {
inline const QString napakaDavcne = QStringLiteral(
    "Dolžina davčne številke ni ustrezala kriterijem. Pravilna davčna številka je 8-mestna.");
inline const QString napakaZnakaDavcne =
    QStringLiteral("Davčna številka vsebuje znak, ki ni števka. Napaka se ročno odpravlja.");
inline const QString napakaKontrolneStevke = QStringLiteral(
    "Davčna številka nima pravilne kontrolne števke, zato je verjetno napačno vpisana.");
inline const QString napakaStotinov =
    QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");
inline const QString napakaRocno = QStringLiteral("Napaka pri znesku. Napaka se ročno odpravlja.");
inline const QString napakaStevila =
    QStringLiteral("Napaka pri znesku. Znesek ni zapisan kot število. Napaka se ročno odpravlja.");
} // namespace besedila

// The message a tax number's fault draws (a text of besedila), nullptr for none. A wrong check
// digit only warns; the other faults need manual correction (zahtevaPopravek).
const QString *sporociloDavcne(NapakaDavcne napaka);
inline bool zahtevaPopravek(NapakaDavcne napaka) {
    return napaka == NapakaDavcne::Dolzina || napaka == NapakaDavcne::Znak;
}

// Header: the warning questions for the values of a header record that differ from the company's
// tax number, the confirmed date, the payer kind and the company's contract number, in this
// order. Empty when all four match. Each is asked until one is answered No.
QStringList vprasanjaGlave(const GlavaSeznama &glava, const Pricakovano &pricakovano);
// The same against the state's company, confirmed date and payer kind.
QStringList vprasanjaGlave(const GlavaSeznama &glava, const WorkingState &stanje);

// Cleaning of a list held as lines: every line, the header included, cleaned by urediPodpicja;
// then every line after the header with 8 characters or fewer removed (it is no record), as the
// pass does line by line. When `zaZneskom` is given, it gets, at the index of each payment line
// kept, what followed the amount in that line as read (zaZneskomVrstice).
void ocistiSeznam(QStringList &seznam, ZaZneskom *zaZneskom = nullptr);

// The steps on a line's own units, alike for windows-1250 bytes (`Z` char) and UTF-16 (`Z`
// char16_t): every character they look for is ASCII, and a windows-1250 byte is one character.

// The code of a unit: a windows-1250 byte or a UTF-16 unit.
inline unsigned kodaZnaka(char c) {
    return static_cast<unsigned char>(c);
}
inline unsigned kodaZnaka(char16_t c) {
    return c;
}

// Whether a field reads "POD" in any letter case. No character beyond ASCII folds to P, O or D,
// so ASCII letter case decides.
template <typename Z> bool jePOD(std::basic_string_view<Z> f) {
    return f.size() == 3 && (kodaZnaka(f[0]) | 0x20) == 'p' && (kodaZnaka(f[1]) | 0x20) == 'o' &&
           (kodaZnaka(f[2]) | 0x20) == 'd';
}

// The cleaning of one CSV line (urediPodpicja): a view of the line when it needs none, else of
// `hramba`, which receives the cleaned line.
template <typename Z>
std::basic_string_view<Z> ocisti(std::basic_string_view<Z> vrstica, std::basic_string<Z> &hramba);

// A payment row's fields: after an optional "POD" field (any letter case) the tax number is the
// field before the next ";" as written; otherwise the first field, which is upper-cased
// (davcnaVrstice). The rest of the row follows the tax number's ";" (all of it when there is
// none).
template <typename Z> struct PoljaVrstice {
    std::basic_string_view<Z> davcna;
    bool imaDavcno = false;  // the row has a field for the tax number (it may be empty)
    bool velikeCrke = false; // the field is the first one and is read in upper case
    std::basic_string_view<Z> ostanek;
};

// Where `c` first stands in `t`, -1 when it does not. The fields of a row are a few characters
// long: a plain loop finds in them sooner than a call to the library does.
template <typename Z> qsizetype najdiZnak(std::basic_string_view<Z> t, char c) {
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == Z(c))
            return qsizetype(i);
    return -1;
}

template <typename Z> inline PoljaVrstice<Z> poljaVrstice(std::basic_string_view<Z> v) {
    PoljaVrstice<Z> d;
    const qsizetype p1 = najdiZnak(v, ';');
    if (p1 >= 0 && jePOD(v.substr(0, size_t(p1)))) {
        const std::basic_string_view<Z> za = v.substr(size_t(p1) + 1);
        const qsizetype p2 = najdiZnak(za, ';');
        d.imaDavcno = p2 >= 0;
        d.davcna = za.substr(0, size_t(qMax<qsizetype>(p2, 0)));
        d.ostanek = p2 >= 0 ? za.substr(size_t(p2) + 1) : za;
        return d;
    }
    d.imaDavcno = p1 >= 0;
    d.velikeCrke = p1 >= 0;
    d.davcna = v.substr(0, size_t(qMax<qsizetype>(p1, 0)));
    d.ostanek = p1 >= 0 ? v.substr(size_t(p1) + 1) : v;
    return d;
}

// The amount in the rest of a row: the text before its first ";", or all of the rest when that
// text is empty; a first "," of the rest that is the amount's last character is dropped.
template <typename Z>
inline std::basic_string_view<Z> znesekOstanka(std::basic_string_view<Z> ostanek) {
    const qsizetype pp = najdiZnak(ostanek, ';');
    std::basic_string_view<Z> znesek = pp > 0 ? ostanek.substr(0, size_t(pp)) : ostanek;
    const qsizetype prvaVejica = najdiZnak(ostanek, ',');
    if (prvaVejica >= 0 && prvaVejica == qsizetype(znesek.size()) - 1)
        znesek.remove_suffix(1);
    return znesek;
}

// The same on UTF-16 text.
struct DavcnaVrstice {
    QStringView zapisana; // the field as it stands in the row; null when the row has none
    QString velika;       // the upper-case form when it differs from the field; else null
    QStringView ostanek;  // the row after the tax number's ";" (all of it when there is none)

    QStringView davcna() const { return velika.isNull() ? zapisana : QStringView(velika); }
    NapakaDavcne napaka() const { return preveriDavcno(davcna()); }
};
DavcnaVrstice davcnaVrstice(QStringView vrstica);
QStringView znesekVrstice(QStringView ostanek);

// The upper-case form of a first field, null when upper-casing leaves it as it is.
QString velikeCrke(QStringView polje);

// The amount checked and corrected: a zero amount is asked about (No stops the processing); a
// number without cents is asked about and completed; one digit of cents gets a "0"; three or more
// characters after the first comma, or an amount that is then no number (jeZnesek), need
// correction by hand. An amount without a comma that is no number is not asked about. A question
// left without an answer (Preklici) stops the processing.
struct PopravekZneska {
    QString znesek;                     // the corrected amount; null when the amount stands as read
    const QString *sporocilo = nullptr; // the message for the row's block (a text of besedila)
    bool error = false;                 // the row needs manual correction
    bool doExit = false;                // processing stops here: nothing is to be saved
};
PopravekZneska popraviZnesek(QStringView davcna, QStringView znesek, const Vprasanje &vprasaj);

// What followed the amount of a payment line, taken from the line as read (`prebrana`), so that
// the blanks of a name stay; `ociscena` is the same line cleaned. The fields after the amount of
// the cleaned line are found in the line as read by counting separators: a run of ";" (with
// blanks between them) counts once, as the cleaning collapses it. Blanks around the text are
// dropped; empty when nothing followed the amount. The row itself keeps only the tax number and
// the amount: this text is only shown beside it. A view into one of the two lines.
QStringView zaZneskomVrstice(QStringView prebrana, QStringView ociscena);

// The plan code that the rest of the first payment row gives: "01" when the fields after the
// amount, without separators and blanks, read "1", "01" or "001"; else "03".
QString nacrtVrstice(QStringView ostanek);
