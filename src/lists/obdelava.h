#pragma once

// Checking and correcting a list: CSV and DAT processing as one pass over the list's text. The
// pass reads the list once, line by line, and hands every row it keeps, corrected, to the
// writers it is given (the corrected list, the report, the grid's index) as it goes; it keeps
// only the error blocks. Every question, message and progress report goes through callbacks, and
// a pass holds no state outside itself, so passes run without windows and side by side.

#include "listformat.h"
#include "pravila.h"
#include "sporocila.h"
#include "virseznama.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class WorkingState;

// What the processing dialog contributes.
struct ParametriObdelave {
    QString datum; // date of the new header record, "ddMMyyyy"
    QString tip;   // payer part of the header record, "F;0088" or "P;0087" (tipPlacnika)
    int index = 0; // lists already sent for the date; this list's submission number is index + 1
    // Hand out the grid rows (RezultatObdelave::mreza) with what followed each amount; only a
    // program that shows the grid asks for them.
    bool zaMrezo = false;
};

// What a list's header is checked against: the selected company, the confirmed date and the
// chosen payer kind.
struct Pricakovano {
    QString davcna;  // 8 characters
    QString pogodba; // 9 characters
    QString datum;   // "dd.MM.yyyy"
    int placnik = -1;
};

// Everything a pass needs besides the list and the callbacks.
struct OkvirObdelave {
    bool dat = false; // the fixed-position format; else CSV
    Pricakovano pricakovano;
    ParametriObdelave parametri;
    // A list typed in the grid: this header record stands in place of its (empty) first line.
    std::optional<QString> glava;
    // The error list as it stands before this pass (the blocks of an earlier processing of the
    // list): the report attaches them too.
    QStringList prejsnjeNapake;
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

// A field of a processed row: windows-1250 bytes of the list's own text, or UTF-16 (the text of a
// list in a Unicode encoding, or a text the pass made, such as a corrected amount). A view: it
// holds for the call it is given in.
class Polje {
public:
    Polje() = default;
    Polje(std::string_view bajti) : m_bajti(bajti.data()), m_n(qsizetype(bajti.size())) {}
    Polje(std::u16string_view znaki) : m_znaki(znaki.data()), m_n(qsizetype(znaki.size())) {}
    Polje(QStringView znaki) : m_znaki(znaki.utf16()), m_n(znaki.size()) {}

    bool jeBajti() const { return m_znaki == nullptr; }
    std::string_view bajti() const { return {m_bajti, size_t(m_n)}; }
    QStringView znaki() const { return {m_znaki, m_n}; }
    qsizetype size() const { return m_n; }
    bool isEmpty() const { return m_n == 0; }
    // The code of the unit at `i` (a byte or a UTF-16 unit): ASCII is alike in both.
    unsigned koda(qsizetype i) const {
        return jeBajti() ? static_cast<unsigned char>(m_bajti[i]) : m_znaki[i];
    }
    // Where `ascii` first stands in the field, -1 when it does not.
    qsizetype indexOf(std::string_view ascii, qsizetype od = 0) const;
    bool startsWith(std::string_view ascii) const;
    QString toString() const;

private:
    const char *m_bajti = nullptr;
    const char16_t *m_znaki = nullptr;
    qsizetype m_n = 0;
};

// One row of the processed list, as the pass hands it on.
struct VrsticaPrehoda {
    qsizetype pozicija = 0; // in the processed list: 1 for the first payment row
    Polje davcna;
    Polje znesek;
    // The texts that the report attaches to the row, in order: the first message of every block
    // of the error list that names it (of an earlier processing, then of this one).
    QVarLengthArray<const QString *, 2> besedila;
    qsizetype zacetek = 0; // where the row's line starts in the list's text
    // The answer to the question on the row's cents, when it was asked (true: Yes).
    std::optional<bool> stotini;
};

// The texts that the blocks of an error list attach to the rows of a processed list: the first
// message of each block, to the row the block names, in the order of the blocks. The walk over
// the blocks stops at the first one that names a row beyond the list's last row: that block and
// every one after it attach nothing.
class PripetaBesedila {
public:
    explicit PripetaBesedila(QStringList napake);
    // The list's last row (0: no payment rows, -1: not even a header). Until it is set, every
    // block is taken to name a row within the list.
    void nastaviZadnjo(qsizetype zadnja);
    // The walk went past all these blocks: blocks that follow them attach too.
    bool brezUstavitve() const { return m_ustavitev == qsizetype(m_bloki.size()); }
    // Appends the texts of row `r` to `besedila`; rows are asked for in ascending order.
    void zaVrstico(qsizetype r, QVarLengthArray<const QString *, 2> &besedila);

private:
    struct Blok {
        qsizetype vrstica;
        qsizetype vrstniRed; // the block's place among the blocks
        qsizetype besedilo;  // the line of its first message
    };
    QStringList m_napake;
    std::vector<Blok> m_bloki;      // in the order of the list
    std::vector<Blok> m_poVrsticah; // by row, then by order
    qsizetype m_ustavitev = 0;      // blocks from here on attach nothing
    size_t m_naslednji = 0;         // the next block of m_poVrsticah to look at
};

// Takes the rows of a pass as it goes. The pass calls zacni() before the first row (and again
// when it gives the rows a second time, see zBesedili), vrstica() for every row it keeps, in
// order, and koncaj() when it ended without a stop; after a stop nothing more comes.
class PrejemnikVrstic {
public:
    virtual ~PrejemnikVrstic() = default;
    // The header record, and the plan code that every payment line carries.
    virtual void zacni(QStringView glava, QStringView nacrt);
    virtual void vrstica(const VrsticaPrehoda &v) = 0;
    virtual void koncaj(qsizetype vrstic);
    // The texts attached to the rows matter here. They depend on the length of the whole list
    // only in a list corrected by hand: should an earlier block name a row beyond the list's end,
    // a walk over the blocks stops there, and such a taker is given all rows once more, with the
    // texts that hold.
    virtual bool zBesedili() const { return false; }
    // Before the rows, a taker that lays out what precedes them by their sum (the report's head)
    // is told the sum they will likely make: the amounts as every question answered Yes would
    // leave them. Only takers that want it, and then once per pass.
    virtual bool zeliVsotoVnaprej() const { return false; }
    virtual void vsotaVnaprej(Desettisocinke) {}
};

// A text beside the lines of a list held as lines, kept as runs: a line from which a text holds
// until the next run. A text that repeats from line to line (a plan code) is kept once.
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

// The rows of the manual entry grid: column 1 is the text before the line's first ";", column 2
// the text after it.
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

// The rows of the manual entry grid, one per payment line of a processed list (grid row i + 1 is
// element i). Beside each row it may hold what followed the amount in the line as read (names, a
// plan code), which the row itself no longer carries: shown in the grid, never written. Copies
// share their rows.
class MrezaVnosa {
public:
    // Where the rows come from.
    class Izvor {
    public:
        virtual ~Izvor() = default;
        virtual qsizetype size() const = 0;
        virtual QString vrstica(qsizetype i) const = 0;
        virtual QString zaZneskom(qsizetype i) const = 0;
    };

    MrezaVnosa() = default;
    // Lines of a list held in memory: line 0 stands for the header, every further one is a row;
    // `zaZneskom` by the index of the lines.
    explicit MrezaVnosa(QStringList seznam, ZaZneskom zaZneskom = {});
    explicit MrezaVnosa(std::shared_ptr<const Izvor> izvor) : m_izvor(std::move(izvor)) {}
    qsizetype size() const { return m_izvor ? m_izvor->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    VrsticaMreze operator[](qsizetype i) const;
    // The line of row i: tax number, ";", amount.
    QString vrstica(qsizetype i) const { return m_izvor->vrstica(i); }
    // What followed the amount of row i in the line as read; empty when nothing did (or when the
    // rows were not handed out).
    QString zaZneskom(qsizetype i) const { return m_izvor ? m_izvor->zaZneskom(i) : QString(); }

private:
    std::shared_ptr<const Izvor> m_izvor;
};

struct RezultatObdelave {
    bool error = false; // a row needs manual correction
    // The user answered No or left a question unanswered, or the list was refused: nothing is to
    // be saved.
    bool doExit = false;
    QString glava; // the header record of the processed list; empty when none was built
    QString index; // its submission number as text; empty when no header was built
    // The plan code of the payment lines; unset when the list has none.
    std::optional<QString> pokojninskiNacrt;
    qsizetype vrstic = 0; // payment rows of the processed list
    // The blocks of this pass, to be appended to the error list (after a stop, as numbered by
    // the rows as far as they went).
    QStringList napake;
    // The payment rows (positions in the processed list, ascending) whose tax number fails its
    // check digit: likely typos, which do not stop the list; and the tax numbers of the first
    // ones (as many as vprasanjeKontrolnih names).
    QList<qsizetype> napacneKontrolne;
    QStringList davcneKontrolnih;
    // Every answer given, in the order of the questions.
    std::vector<Sporocila::Odgovor> odgovori;
    // Grid rows, one per payment row of the processed list, read from the list's text when they
    // are first asked for; empty when doExit or not asked for (ParametriObdelave::zaMrezo).
    MrezaVnosa mreza;
};

// One pass over `vir` with the callbacks `klici`, handing the rows to `prejemniki`.
RezultatObdelave obdelaj(const VirSeznama &vir, const OkvirObdelave &okvir,
                         const PovratniKlici &klici = {},
                         const std::vector<PrejemnikVrstic *> &prejemniki = {});

// What the state's company, confirmed date and payer kind expect of a list.
Pricakovano pricakovanoIz(const WorkingState &stanje);

// Processes the list `vir` for the state: CSV or DAT as `seznamFileExt` selects (a list of another
// kind is refused), against `pricakovanoIz(stanje)`, with the blocks of `napake` before it. The
// outcome goes to the state: `index`, `pokojninski_nacrt` (when the list has payment rows), the
// blocks appended to `napake`, `seznam` as the header record alone (the rows are in the files
// the writers wrote), and `seznamFileExt` ".csv" when a DAT list needs manual correction.
RezultatObdelave obdelajSeznam(WorkingState &stanje, const VirSeznama &vir,
                               const ParametriObdelave &parametri, const PovratniKlici &klici = {},
                               const std::vector<PrejemnikVrstic *> &prejemniki = {},
                               std::optional<QString> glava = std::nullopt);

// A list held as lines in the state's `seznam` (a list typed by hand, a test): the same pass as
// obdelajSeznam over the lines; afterwards `seznam` holds the processed list (header record, then
// "tax number;amount" per payment row) unless the pass stopped, and the grid rows are handed out
// always.
RezultatObdelave obdelajSeznam(WorkingState &stanje, const ParametriObdelave &parametri,
                               const PovratniKlici &klici = {});
// The same for a list known to be CSV or DAT.
RezultatObdelave obdelajCSV(WorkingState &stanje, const ParametriObdelave &parametri,
                            const PovratniKlici &klici = {});
RezultatObdelave obdelajDAT(WorkingState &stanje, const ParametriObdelave &parametri,
                            const PovratniKlici &klici = {});

// The grid rows for the payment lines of a processed list held as lines, and what followed their
// amounts.
MrezaVnosa vrsticeMreze(const QStringList &seznam, ZaZneskom zaZneskom = {});

// A processed list goes to manual correction: the correction file that the grid writes holds CSV
// lines, so its repeat is a CSV processing (a DAT list keeps its file name).
void zaRocniPopravek(WorkingState &stanje);

// The question after a processing whose rows have tax numbers that fail their check digit: it
// names them (the first ones, when there are many) and asks whether to go on; No is to open the
// grid on them.
QString vprasanjeKontrolnih(const RezultatObdelave &rezultat);
// The same for rows `vrstice` of a processed list held as lines.
QString vprasanjeKontrolnih(const QStringList &seznam, const QList<qsizetype> &vrstice);
// As many rows as the question names.
inline constexpr qsizetype najvecNastetihKontrolnih = 10;

// The cleaning of one CSV line.
QString urediPodpicja(const QString &what);

// Texts of the refusals.
namespace besedila {
inline const QString prazenSeznam = QStringLiteral("Seznam je prazen ali nima glave.");
inline const QString niSeznam = QStringLiteral("Datoteka ni seznam v obliki *.csv ali *.dat.");
} // namespace besedila
