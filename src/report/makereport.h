#pragma once

#include "izid.h"
#include "obdelava.h"
#include "pravila.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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

// The report written as processing hands over the rows: each row goes to `cilj` as it comes
// (with the texts attached to it), summed on the way, after room left for the head; zakljuci()
// then writes the head with the sum before them and the end after them. The room is laid out for
// the sum the pass foretells (vsotaVnaprej), so that the rows are written once, into their
// place; only when the sum's text turns out longer or shorter are they moved. `cilj` is
// seekable, and readable for that move.
class PisecPorocila : public PrejemnikVrstic {
public:
    // `glava`: what the head will show, asked for when the sum is foretold.
    PisecPorocila(QIODevice &cilj, std::function<ReportGlava()> glava);
    ~PisecPorocila() override;
    PisecPorocila(const PisecPorocila &) = delete;
    PisecPorocila &operator=(const PisecPorocila &) = delete;

    bool zeliVsotoVnaprej() const override { return true; }
    void vsotaVnaprej(Desettisocinke vsota) override;
    // The rows start afresh (a pass gives them again when their texts turn out otherwise).
    void zacni(QStringView glava, QStringView nacrt) override;
    void vrstica(const VrsticaPrehoda &v) override;
    bool zBesedili() const override { return true; }
    // Row `r` of a processed list held as lines: tax number, ";", amount, and each attached text
    // after a ";".
    void vrsticaIzpisa(qsizetype r, QStringView vrstica);
    // The sum of the amounts of the rows so far that are numbers.
    Desettisocinke skupaj() const { return m_skupaj; }
    // Completes the document with the head for `glava` (its values as the rows were written, or
    // a later submission date).
    ReportIzid zakljuci(const ReportGlava &glava);

private:
    class Html;
    struct Napaka;
    static QByteArray glavaDokumenta(const ReportGlava &glava, Desettisocinke skupaj);
    void pisiVrstico(qsizetype r, const Polje &davcna, const Polje &znesek, const Napaka &napaka);

    QIODevice &m_cilj;
    std::function<ReportGlava()> m_glava;
    qint64 m_prostor = 0; // the bytes left for the head before the rows
    std::unique_ptr<Html> m_pisec;
    Desettisocinke m_skupaj = 0;
    int m_neberljivih = 0;
};

// Writes the document for `izpis` (error texts already attached) to `out`.
ReportIzid pisiReport(const ReportGlava &glava, const QStringList &izpis, QIODevice &out);

// The header values of `state` with today's date `danes`.
ReportGlava reportGlava(const WorkingState &state, const QDate &danes);

// The report of a processed list held as lines: attaches the error texts of state.napake to
// state.izpis (they stay there) and returns the document as it is written to the file.
QByteArray makeReportDocument(WorkingState &state, const QDate &danes = QDate::currentDate());

// Builds that report and writes it to state.tempPath + "Report.htm", replacing an earlier one, as
// an intermediate file: readable by its owner alone, never through a link. The failure says why
// the file cannot be written; an earlier report is then left as it was.
Izid<void> makeReport(WorkingState &state, const QDate &danes = QDate::currentDate());
