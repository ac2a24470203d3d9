#pragma once

#include "ftpodjemalec.h"

#include <QString>

#include <optional>

// What the update window shows; each field that is set replaces what the window shows there.
struct Prikaz {
    std::optional<QString> status;   // Status1
    std::optional<QString> napredek; // ProgressTxt1
    std::optional<int> maksimum;     // Progress1's maximum
    std::optional<int> pozicija;     // Progress1's position
};

// Status1's text for a report of the FTP client.
QString besediloStanja(FtpStanje stanje);

// a / b to the nearest integer, halves to the even one; b > 0, a >= 0.
qint64 zaokrozi(qint64 a, qint64 b);

// fileSize: a file's size in thousands of bytes, rounded.
qint32 tisociBajtov(qint64 bajti);

// The display of a transfer that has received `prejeto` bytes of a file of `fileSize` thousand
// bytes: the position in thousands of bytes, and "k/fileSize", or "p%" when the size is known.
Prikaz prikazNapredka(qint64 prejeto, qint32 fileSize);
