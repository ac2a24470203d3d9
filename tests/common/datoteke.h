#pragma once

// Small file and text helpers that every test folder uses.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

#include <cstdlib>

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

// Text in windows-1250, the encoding of list files without a byte-order mark.
inline QByteArray cp1250(const QString &besedilo) {
    QStringEncoder enc("windows-1250");
    return enc.encode(besedilo);
}

} // namespace testi
