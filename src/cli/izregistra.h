#pragma once

// The company data of the command-line checker taken from the company register that the window
// program keeps (data.mdb), opened only for reading.

#include "izid.h"
#include "ukaz.h"

#include <QString>

// The register the window program of this installation uses: data.mdb in the program's folder
// when that folder is writable, else in the per-user data folder.
QString potRegistra();

// Fills in the company of `z` from the register at `pot`: tax number, contract number, name
// and the count of lists already sent for `m.datum`, as `z` asks. The register is never
// changed. A failure says why, in Slovenian.
Izid<void> dopolniIzRegistra(MoznostiObdelave &m, const IzRegistra &z, const QString &pot);
