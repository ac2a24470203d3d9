#pragma once

// Small file and text helpers that every test folder uses.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringEncoder>

#include <cstdlib>
#include <grp.h>
#include <unistd.h>

namespace testi {

// The whole file; empty when it cannot be read.
inline QByteArray preberi(const QString &pot) {
    QFile f(pot);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file anew; false when it cannot be written completely.
inline bool zapisi(const QString &pot, const QByteArray &vsebina) {
    QFile f(pot);
    return f.open(QIODevice::WriteOnly) && f.write(vsebina) == vsebina.size();
}

// A file the test cannot go on without: a failure ends the test program.
inline void ustvari(const QString &pot, const QByteArray &vsebina = "x") {
    if (!zapisi(pot, vsebina))
        qFatal("cannot create %s", qPrintable(pot));
}

// File permissions do not bind the superuser. A test that needs a file or folder the program
// may not write runs its program through this: as the user `nobody` when the test runs as root,
// as the test's own user otherwise. True when the user changes.
inline bool kotNeprivilegiran(QProcess &proces) {
    if (::geteuid() != 0)
        return false;
    proces.setChildProcessModifier([] {
        constexpr uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(126);
    });
    return true;
}

// Text in windows-1250, the encoding of list files without a byte-order mark.
inline QByteArray cp1250(const QString &besedilo) {
    QStringEncoder enc("windows-1250");
    return enc.encode(besedilo);
}

} // namespace testi
