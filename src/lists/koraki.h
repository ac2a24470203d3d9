#pragma once

// The steps of CSV processing, each on its own so that tests reach it; obdelajCSV runs them in
// order. The header questions serve the DAT processing too.

#include "sporocila.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class WorkingState;
class ZaZneskom;
struct GlavaSeznama;

// A question with Yes and No; true means Yes.
using Vprasanje = std::function<bool(VrstaVprasanja vrsta, const QString &besedilo)>;

// The messages a CSV row can draw.
namespace besedila {
inline const QString napakaDavcne = QStringLiteral(
    "Dolžina davčne številke ni ustrezala kriterijem. Pravilna davčna številka je 8-mestna.");
inline const QString napakaStotinov =
    QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");
inline const QString napakaRocno = QStringLiteral("Napaka pri znesku. Napaka se ročno odpravlja.");
} // namespace besedila

// Header: the warning questions for the values of a header record that differ from the company's
// tax number, the confirmed date, the payer kind and the company's contract number, in this
// order. Empty when all four match. Each is asked until one is answered No.
QStringList vprasanjaGlave(const GlavaSeznama &glava, const WorkingState &stanje);

// Cleaning: every line, the header included, cleaned by urediPodpicja; then every line after the
// header with 8 characters or fewer removed (it is no record). When `zaZneskom` is given, it
// gets, at the index of each payment line kept, what followed the amount in that line as read
// (zaZneskomVrstice).
void ocistiSeznam(QStringList &seznam, ZaZneskom *zaZneskom = nullptr);

// A payment row's tax number: after an optional "POD" field (any letter case), the field before
// the next ";" as written; otherwise the first field in upper case.
struct DavcnaVrstice {
    QStringView zapisana; // the field as it stands in the row; null when the row has none
    QString velika;       // the upper-case form when it differs from the field; else null
    QStringView ostanek;  // the row after the tax number's ";" (all of it when there is none)

    QStringView davcna() const { return velika.isNull() ? zapisana : QStringView(velika); }
    // Only the length is tested.
    bool ustrezna() const { return davcna().size() == 8; }
};
DavcnaVrstice davcnaVrstice(QStringView vrstica);

// The amount in the rest of a row: the text before its first ";", or all of the rest when that
// text is empty; a first "," of the rest that is the amount's last character is dropped.
QStringView znesekVrstice(QStringView ostanek);

// The amount checked and corrected: a zero amount is asked about (No stops the processing); an
// amount without cents is asked about and completed; one digit of cents gets a "0"; three or more
// characters after the first comma need correction by hand. Digits are not tested.
struct PopravekZneska {
    QString znesek;                     // the corrected amount; null when the amount stands as read
    const QString *sporocilo = nullptr; // the message for the row's block (a text of besedila)
    bool error = false;                 // the row needs manual correction
    bool doExit = false;                // No to the zero question: processing stops here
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
