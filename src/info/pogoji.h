#pragma once

#include "izid.h"

#include <QByteArrayView>
#include <QString>

// Decodes an HTML page by the character set it declares: a byte order mark, else the charset of
// a meta tag in its head. A page that declares none, or one that cannot be decoded here, is read
// as windows-1250, the encoding the terms page is delivered in.
QString dekodirajHtml(QByteArrayView html);

// Where the terms page is read from: the delivery's own page when the deployment settings name
// one (`termsFile`, relative to the program folder `mapaPrograma`), else the built-in page.
QString potPogojev(const QString &termsFile, const QString &mapaPrograma);

// The terms page at `pot` (a file or a built-in resource), decoded; the system's message when it
// cannot be read.
Izid<QString> beriPogoje(const QString &pot);
