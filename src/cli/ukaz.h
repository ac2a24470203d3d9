#pragma once

// The command-line checker: checks and corrects one list file for a company given on the command
// line, with the questions answered from the command line or at the terminal.

#include "pravila.h"
#include "varnedatoteke.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

// Exit statuses; from 64 on they follow the BSD sysexits convention.
enum IzhodnaKoda : int {
    Uspeh = 0,           // corrected list and report written
    RocniPopravek = 1,   // a row needs manual correction; nothing written
    Ustavljeno = 2,      // stopped by a No or a question left unanswered; nothing written
    NapacnaRaba = 64,    // wrong usage
    NeveljavenVhod = 65, // the input cannot be read, is too large or is no list
    NapakaSistema = 71,  // not enough memory; nothing written
    NapakaPisanja = 73,  // an output file cannot be written; nothing written
    NapakaIzpisa = 74,   // the standard output cannot be written
};

// Paths are the bytes of the command line, so that names that are not valid UTF-8 work.
struct MoznostiObdelave {
    QByteArray seznam; // path of the list file
    QString davcna;
    QString pogodba;
    QString datum; // "dd.MM.yyyy"
    int placnik = -1;
    int oddanih = 0; // lists already sent for that date
    QString naziv;
    std::optional<QList<bool>> odgovori; // true = Yes; the last one repeats
    QByteArray izhod = ".";
    // The corrected list and the report are left complete but not in place, nor waited for on
    // the disk: the caller puts them in place later (IzidUkaza::nepostavljeno), after one wait
    // for many checks.
    bool postaviPozneje = false;
};

// What the company register gives (--podjetje): the company with this tax number, its name
// unless --naziv gives one, and the count of lists already sent for the date unless --oddanih
// gives it.
struct IzRegistra {
    QString davcna;
    bool naziv = true;
    bool oddanih = true;
};

struct RazclenjeniUkaz {
    std::optional<MoznostiObdelave> moznosti; // set when the command line is a valid call
    QList<QByteArray> seznami;            // every list or folder named; moznosti->seznam: the first
    bool json = false;                    // --json: the summary as JSON Lines
    std::optional<IzRegistra> izRegistra; // --podjetje; davcna and pogodba are then empty
    bool pomoc = false;                   // --help was asked for
    bool verzija = false;                 // --version was asked for
    QString napaka;                       // why the command line is wrong
};

// "--" ends the options: every argument after it is a list.
RazclenjeniUkaz razcleniUkaz(const QList<QByteArray> &argumenti);
QString besediloPomoci();

// Where the run meets its user: questions and messages on the error stream, the error list on the
// standard output, and a terminal to ask when the answers are not given.
struct Konzola {
    std::FILE *izhod = stdout;
    std::FILE *napake = stderr;
    // Reads one answer line from the user; nullopt at the end of input. Unset: no terminal.
    std::function<std::optional<QString>()> preberiVrstico;
};

class WorkingState;

// What one check ended with: its exit status and, for a list processed to its end (written, or
// left for manual correction), its payment rows and the sum of their amounts that are numbers.
struct IzidUkaza {
    IzidUkaza(int koda = 0) : koda(koda) {} // an exit status alone
    IzidUkaza(int koda, qsizetype vrstic, Desettisocinke skupaj)
        : koda(koda), vrstic(vrstic), skupaj(skupaj) {}
    int koda = 0;
    qsizetype vrstic = 0;
    Desettisocinke skupaj = 0;
    // With MoznostiObdelave::postaviPozneje, the written pair still to be put in place.
    std::optional<SkupnoPisanje> nepostavljeno;
};

// The message for a file of the pair written into `mapa` that could not be written or put in
// place.
QString opisNapakeCilja(const NapakaCilja &n, const QByteArray &mapa);

// Runs one check in `stanje` (a fresh state): a plain function of the options, the console and
// the state, so that checks run side by side on threads of their own. The corrected list and
// the report are written first, together or not at all, and only then the error list.
IzidUkaza obdelajUkaz(const MoznostiObdelave &m, const Konzola &konzola, WorkingState &stanje);

// The whole program: parses `argumenti` (without the program name) and runs.
int zazeni(const QList<QByteArray> &argumenti, const Konzola &konzola, WorkingState &stanje);

// The message for a failed allocation, written without allocating anything.
inline constexpr char premaloPomnilnika[] =
    "Za obdelavo seznama ni dovolj pomnilnika; nič ni zapisano.\n";
