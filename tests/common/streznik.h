#pragma once

// Test servers written in Python (SMTP, FTP): started with Debian's interpreter, they announce
// their port on the first line of standard output ("PORT <n>") and stop when their standard
// input ends.

#include "izid.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testi {

// Starts `/usr/bin/python3 args...` and waits for the port it announces.
inline Izid<quint16> zazeniStreznik(QProcess &p, const QStringList &args) {
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForStarted(10000))
        return Izid<quint16>::napaka(p.errorString());
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(20000))
            return Izid<quint16>::napaka(QStringLiteral("the server did not start: ") +
                                         QString::fromLocal8Bit(p.readAllStandardError()));
    }
    const QByteArray vrstica = p.readLine().trimmed();
    const quint16 vrata = vrstica.startsWith("PORT ") ? quint16(vrstica.mid(5).toUInt()) : 0;
    if (vrata == 0)
        return Izid<quint16>::napaka(QStringLiteral("unexpected server output: ") +
                                     QString::fromLatin1(vrstica));
    return vrata;
}

// Ends its input and waits for it to stop; one that does not is killed.
inline void ustaviStreznik(QProcess &p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.closeWriteChannel();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace testi
