#pragma once

#include "izid.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The lines of a version file: separated by CR LF, LF or CR; a final line break ends the last
// line rather than starting another.
QStringList vrsticeVerzij(const QByteArray &vsebina);

// The version list ver.dat, signed by the publisher (ver.dat.sig). Line 1: the program's
// version; line 2: the TLS libraries' version, or empty; line 3: the release's sequence number,
// in decimal; line 4: the last day it is valid, yyyy-mm-dd in UTC; then one line per file
// offered: its SHA-256 in lower-case hex, one blank, its name. Older programs read only the first
// two lines.
struct SeznamVerzij {
    QStringList vrstice; // every line, as ftpVer keeps them
    quint64 zaporedje = 0;
    QDate veljaDo;
    QHash<QString, QByteArray> povzetki; // file name -> SHA-256, lower-case hex

    // Nothing when the text is not such a list; the message says what is wrong.
    static Izid<SeznamVerzij> iz(const QByteArray &vsebina);
};

// A version list is read only up to this size.
inline constexpr qsizetype najvecSeznam = 64 * 1024;

// What the update keeps per user, in a small file beside the settings.
struct SpominPosodobitev {
    // The highest sequence number of a version list accepted so far: an older list is a replay.
    quint64 zaporedje = 0;
    // "<program folder> <version>": the version the user was told the folder cannot take.
    QString obvestilo;

    // A missing or unreadable file gives the empty memory; a link is not followed.
    static SpominPosodobitev beri(const QString &pot);
    // Replaces the file as a whole, readable by its owner only, never through a link.
    Izid<void> zapisi(const QString &pot) const;
};

// The name of that file.
inline const QString imeSpomina = QStringLiteral("Taborin.update");
