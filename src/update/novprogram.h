#pragma once

#include "izid.h"

#include <QString>

#include <functional>

// Whether a downloaded program can take the place of the running one: an executable for this
// machine (the same kind of ELF file as the running program), carrying the version marker of
// the announced version, and answering `--version` with that version when started from where it
// lies. The message of a refusal is Slovenian and says what is wrong.
struct PreveriProgram {
    QString program;     // the downloaded file, executable already
    QString verzija;     // the version the server announced
    int mejaSekund = 15; // for the answer to --version
    // Asked while the answer is awaited; true ends the wait (the program is refused).
    std::function<bool()> prekinjeno;

    Izid<void> operator()() const;
};

// True when the file is an ELF executable (or position-independent executable) of this machine:
// the class, byte order and machine of the running program.
bool programZaToNapravo(const QString &pot);
