#pragma once

#include "ftpodjemalec.h"

#include <QString>

#include <optional>

// What the update window shows; each field that is set replaces what the window shows there.
struct Prikaz {
    std::optional<QString> status;   // Status1
    std::optional<QString> napredek; // ProgressTxt1
    std::optional<int> maksimum;     // Progress1's maximum, at least 1
    std::optional<int> pozicija;     // Progress1's position, never past the maximum
};

// Status1's text for a report of the FTP client.
QString besediloStanja(FtpStanje stanje);

// a / b to the nearest integer, halves to the even one; b > 0, a >= 0.
qint64 zaokrozi(qint64 a, qint64 b);

// fileSize: a file's size in thousands of bytes, rounded.
qint32 tisociBajtov(qint64 bajti);

// The bar of a transfer of a file of `fileSize` thousand bytes: its maximum is the size, and
// a position never passes it. A file of unknown size (0) leaves the bar empty: maximum 1,
// position 0.

// The start of a transfer: the bar empty, "0%".
Prikaz prikazZacetka(qint32 fileSize);

// The display of a transfer that has received `prejeto` bytes: the position in thousands of
// bytes, and "k/fileSize", or "p%" when the size is known.
Prikaz prikazNapredka(qint64 prejeto, qint32 fileSize);

// The end of a transfer: the bar full, or still empty when the size is unknown.
Prikaz prikazKonca(qint32 fileSize);
