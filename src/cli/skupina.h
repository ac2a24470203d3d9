#pragma once

// Checking many lists with one command, as a payroll bureau does for its clients: the lists side
// by side, one worker thread per core, each list's output in a folder of its own, and one summary
// of all of them.

#include "pravila.h"
#include "ukaz.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Beside each list's corrected list and report: what a run of that list alone would have shown at
// the terminal (messages, questions with their answers, the error list).
inline constexpr char imeSporocil[] = "Sporocila.txt";

// What came of one list.
struct IzidSeznama {
    int koda = Uspeh; // the list's exit status, as for a list checked alone
    // Known when processing went to its end (written, or rows for manual correction):
    std::optional<qsizetype> vrstic;           // payment rows
    std::optional<Desettisocinke> skupaj;      // the sum of the amounts, as the report adds it
    std::optional<qsizetype> vrsticSSporocili; // rows with at least one message
    QString napaka; // what could not be told in the list's own folder; empty when all was
};

// Whether the command asks for a batch: more than one list, a folder, or --json.
bool jeSkupina(const RazclenjeniUkaz &r);

// The worse of two exit statuses, in the order 0, 1, 2, 64, 65, 71, 73, 74: a list that was
// written, one for manual correction, one stopped, one refused, one unreadable, then the
// failures of the system.
int najhujsaKoda(int a, int b);

// Checks the lists `vhodi` names (files, and folders for their .csv and .dat files), each with
// the options `skupne` and in its own subfolder of `skupne.izhod`, and prints the summary to
// `konzola.izhod`: a table, or JSON Lines with `json`. The result is the worst exit status.
int obdelajSkupino(const QList<QByteArray> &vhodi, const MoznostiObdelave &skupne, bool json,
                   const Konzola &konzola);
