#pragma once

#include "dekodiranjehtml.h"
#include "izid.h"

#include <QString>

// Where the terms page is read from: the delivery's own page when the deployment settings name
// one (`termsFile`, relative to the program folder `mapaPrograma`), else the built-in page.
QString potPogojev(const QString &termsFile, const QString &mapaPrograma);

// The terms page at `pot` (a file or a built-in resource), decoded; the system's message when it
// cannot be read.
Izid<QString> beriPogoje(const QString &pot);
