#pragma once

// Runs the checker as its user would, in a folder of the test's, and keeps what it said.

#include <QProcess>
#include <QString>
#include <QStringList>

struct Zagon {
    int koda = -1;  // the exit status; -1 when it did not start or end by itself
    QString izhod;  // standard output
    QString napake; // standard error
};

inline Zagon zazeniProgram(const QString &program, const QStringList &argumenti,
                           const QString &mapa, QProcess *proces = nullptr) {
    QProcess lastni;
    QProcess &p = proces ? *proces : lastni;
    p.setWorkingDirectory(mapa);
    p.start(program, argumenti);
    if (!p.waitForStarted())
        return {};
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        p.kill();
    Zagon i;
    i.koda = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    i.izhod = QString::fromUtf8(p.readAllStandardOutput());
    i.napake = QString::fromUtf8(p.readAllStandardError());
    return i;
}
