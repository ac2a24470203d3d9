#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes an HTML page by the character set it declares: a byte order mark, else the charset of
// a meta tag in its head. A page that declares none, or one that cannot be decoded here, is read
// as windows-1250, the encoding of the program's own pages and reports.
QString dekodirajHtml(QByteArrayView html);
