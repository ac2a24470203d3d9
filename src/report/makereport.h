#pragma once

#include "izid.h"
#include "pravila.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;
class WorkingState;

// The report of a processed list: an HTML document naming the company and the payment, one row
// per payment line with its errors, and the sum of all amounts. Windows-1250, CR LF line ends.

// Attaches the first message of every error block in `napake` to its line of `izpis`, as ";" and
// the text. Stops at the first block that names a line beyond the end of `izpis`.
void pripniNapake(QStringList &izpis, const QStringList &napake);

// Ten-thousandths as euros with a decimal comma and two digits of cents, rounded half away from
// zero: 1406000 gives "140,60".
QString zapisiZnesek(Desettisocinke desettisocinke);

// Text added to the row of an amount that is not a number by preberiZnesek (or would carry the sum
// beyond what it can hold exactly); such an amount is left out of the sum.
QString neberljivZnesekBesedilo();

// The sum of the amounts of the payment rows of `izpis` (";"-separated, the amount second) that
// are numbers, and the rows left out of it in ascending order: not a number, or so large that
// the sum would no longer be exact.
struct VsotaZneskov {
    Desettisocinke skupaj = 0;
    std::vector<qsizetype> izpusceni;
};
VsotaZneskov vsotaZneskov(const QStringList &izpis);

// What the header block of the report shows.
struct ReportGlava {
    QString firmaTxt;
    QString datum;
    qint32 placnik = -1;
    QString davcna;
    QString pogodba;
    QDate danes; // the submission date
};

struct ReportIzid {
    bool zapisano = false;      // the whole document reached the device
    Desettisocinke skupaj = 0;  // the sum, in ten-thousandths
    int neberljivihZneskov = 0; // rows whose amount is left out of the sum
};

// Writes the document for `izpis` (error texts already attached) to `out`.
ReportIzid pisiReport(const ReportGlava &glava, const QStringList &izpis, QIODevice &out);

// The header values of `state` with today's date `danes`.
ReportGlava reportGlava(const WorkingState &state, const QDate &danes);

// Attaches the error texts of state.napake to state.izpis (they stay there) and returns the
// document as it is written to the file.
QByteArray makeReportDocument(WorkingState &state, const QDate &danes = QDate::currentDate());

// Builds the report and writes it to state.tempPath + "Report.htm", replacing an earlier one, as
// an intermediate file: readable by its owner alone, never through a link. The failure says why
// the file cannot be written; an earlier report is then left as it was.
Izid<void> makeReport(WorkingState &state, const QDate &danes = QDate::currentDate());
