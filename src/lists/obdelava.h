#pragma once

// Checking and correcting a list in `seznam`: the CSV and the DAT processing. Pure operations on
// text lines; every question, message and progress report goes through callbacks, so they run
// without windows.

#include "sporocila.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

class WorkingState;

// What the processing dialog contributes.
struct ParametriObdelave {
    QString datum; // date of the new header record, "ddMMyyyy"
    QString tip;   // payer part of the header record, "F;0088" or "P;0087" (tipPlacnika)
    int index = 0; // lists already sent for the date; this list's submission number is index + 1
    // Keep what followed each amount for the manual entry grid (RezultatObdelave::mreza); only
    // a program that shows the grid asks for it.
    bool zaMrezo = false;
};

// A question of processing, with Yes and No, that only an answer may decide: Preklici (the box
// left without one) stops the processing.
using Vprasanje = std::function<Sporocila::Odgovor(VrstaVprasanja vrsta, const QString &besedilo)>;

struct PovratniKlici {
    // Unset: sporocila().vprasanjeOSpremembi.
    Vprasanje vprasanje;
    // A plain message. Unset: sporocila().sporocilo.
    std::function<void(const QString &besedilo)> sporocilo;
    // Progress: bar position and maximum, and the text beside it ("3/12"). Called a bounded
    // number of times (about once per percent), always for the first and the last row.
    std::function<void(qsizetype pozicija, qsizetype maksimum, const QString &besedilo)> napredek;
};

// One row of the manual entry grid: column 1 is the text before the line's first ";", column 2
// the text after it. Shares the line with `seznam`.
struct VrsticaMreze {
    QString vrstica;
    qsizetype podpicje = -1; // index of the first ";" in `vrstica`, -1 when there is none
    QStringView davcna() const {
        return podpicje < 0 ? QStringView(vrstica) : QStringView(vrstica).left(podpicje);
    }
    QStringView znesek() const {
        return podpicje < 0 ? QStringView() : QStringView(vrstica).mid(podpicje + 1);
    }
};

// A text beside the lines of a list, kept as runs: a line from which a text holds until the next
// run. A text that repeats from line to line (a plan code) is kept once, so a list without
// names costs next to nothing however long it is.
class ZaZneskom {
public:
    // Line `vrstica` and those after it carry `besedilo` (empty: none); lines given in order.
    void nastavi(qsizetype vrstica, QStringView besedilo) {
        if (m_nizi.empty() ? besedilo.isEmpty() : m_nizi.back().besedilo == besedilo)
            return;
        m_nizi.push_back({vrstica, besedilo.toString()});
    }
    QStringView at(qsizetype vrstica) const;
    // The lines `odstranjene` (in order, by the numbers they had) are gone; later ones move up.
    void odstrani(const std::vector<qsizetype> &odstranjene);

private:
    struct Niz {
        qsizetype od;
        QString besedilo;
    };
    std::vector<Niz> m_nizi;
};

// The rows of the manual entry grid, one per payment line of a processed list (grid row i + 1 is
// element i). It shares the lines with `seznam`, so handing it out copies nothing. Beside each
// row it may hold what followed the amount in the line as read (names, a plan code), which the
// row itself no longer carries: shown in the grid, never written.
class MrezaVnosa {
public:
    MrezaVnosa() = default;
    // `zaZneskom`: by the index of `seznam`'s lines.
    explicit MrezaVnosa(QStringList seznam, ZaZneskom zaZneskom = {})
        : m_seznam(std::move(seznam)), m_zaZneskom(std::move(zaZneskom)) {}
    qsizetype size() const { return m_seznam.isEmpty() ? 0 : m_seznam.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    VrsticaMreze operator[](qsizetype i) const {
        const QString &v = m_seznam.at(i + 1);
        return VrsticaMreze{v, v.indexOf(u';')};
    }
    // The line of row i itself, without taking a share of it.
    const QString &vrstica(qsizetype i) const { return m_seznam.at(i + 1); }
    // What followed the amount of row i in the line as read; empty when nothing did.
    QStringView zaZneskom(qsizetype i) const { return m_zaZneskom.at(i + 1); }

private:
    QStringList m_seznam;
    ZaZneskom m_zaZneskom;
};

struct RezultatObdelave {
    bool error = false; // a row needs manual correction
    // The user answered No or left a question unanswered, or the list was refused: nothing is to
    // be saved.
    bool doExit = false;
    // Grid rows, one per payment line of the processed `seznam`; empty when doExit.
    MrezaVnosa mreza;
    // The payment rows (positions in the processed `seznam`, ascending) whose tax number fails
    // its check digit: likely typos, which do not stop the list.
    QList<qsizetype> napacneKontrolne;
};

// Reads `seznam`, `davcna`, `pogodba`, `datum` ("dd.MM.yyyy") and `placnik` of the state; rewrites
// `seznam`, appends blocks to `napake`, sets `index` and (when the list has payment rows)
// `pokojninski_nacrt`.
RezultatObdelave obdelajCSV(WorkingState &stanje, const ParametriObdelave &parametri,
                            const PovratniKlici &klici = {});
// As obdelajCSV; also sets `seznamFileExt` to ".csv" when a row needs manual correction.
RezultatObdelave obdelajDAT(WorkingState &stanje, const ParametriObdelave &parametri,
                            const PovratniKlici &klici = {});
// Runs the processing that `seznamFileExt` selects; a list of another kind is refused.
RezultatObdelave obdelajSeznam(WorkingState &stanje, const ParametriObdelave &parametri,
                               const PovratniKlici &klici = {});

// A processed list goes to manual correction: the correction file that the grid writes holds CSV
// lines, so its repeat is a CSV processing (a DAT list keeps its file name).
void zaRocniPopravek(WorkingState &stanje);

// The question after a processing whose rows `vrstice` of `seznam` have tax numbers that fail
// their check digit: it names them (the first ones, when there are many) and asks whether to go
// on; No is to open the grid on them.
QString vprasanjeKontrolnih(const QStringList &seznam, const QList<qsizetype> &vrstice);

// The cleaning of one CSV line.
QString urediPodpicja(const QString &what);

// The grid rows for the payment lines of a processed list, and what followed their amounts.
MrezaVnosa vrsticeMreze(const QStringList &seznam, ZaZneskom zaZneskom = {});

// Texts of the refusals.
namespace besedila {
inline const QString prazenSeznam = QStringLiteral("Seznam je prazen ali nima glave.");
inline const QString niSeznam = QStringLiteral("Datoteka ni seznam v obliki *.csv ali *.dat.");
} // namespace besedila
