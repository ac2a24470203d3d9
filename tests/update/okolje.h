#pragma once

// A program folder, a temporary folder and an update server for one test of the update.

#include "datoteke.h"
#include "ftptestserver.h"
#include "posodobitev.h"
#include "testnikljuc.h"
#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

struct UpdateOkolje {
    QTemporaryDir mapa;
    WorkingState stanje;
    TestniKljuc kljuc;
    std::unique_ptr<FtpTestServer> server;

    // The folders and the server; false (with `napaka`) when something is missing.
    bool pripravi(FtpTestServer::Options moznosti = {}) {
        if (!mapa.isValid()) {
            napaka = QStringLiteral("no temporary folder");
            return false;
        }
        QDir(mapa.path()).mkpath(QStringLiteral("program"));
        QDir(mapa.path()).mkpath(QStringLiteral("temp"));
        stanje.pathName = mapa.filePath(QStringLiteral("program")) + u'/';
        stanje.tempPath = mapa.filePath(QStringLiteral("temp")) + u'/';
        stanje.completeName = stanje.pathName + QStringLiteral("Taborin");
        server = std::make_unique<FtpTestServer>(std::move(moznosti));
        if (!server->start()) {
            napaka = server->errorText();
            return false;
        }
        return true;
    }
    QString napaka;

    QString vProgramu(const QString &ime) const { return stanje.pathName + ime; }
    QString vZacasni(const QString &ime) const { return stanje.tempPath + ime; }

    // The running program: a stand-in with the given version, or any content.
    void program(const QByteArray &vsebina, mode_t dovoljenja = 0755) const {
        testi::ustvari(stanje.completeName, vsebina);
        ::chmod(QFile::encodeName(stanje.completeName).constData(), dovoljenja);
    }
    // A database in the program folder, so none is fetched.
    void baza() const { testi::ustvari(vProgramu(QStringLiteral("data.mdb")), "baza"); }

    // A file on the server, with its signature unless told otherwise.
    void objavi(const QString &ime, const QByteArray &vsebina, bool podpisi = true) const {
        if (!server->put(ime, vsebina) ||
            (podpisi && !server->put(ime + QStringLiteral(".sig"), kljuc.podpis(vsebina))))
            qFatal("cannot publish %s", qPrintable(ime));
    }
    void verzije(const QString &program, const QString &knjiznice) const {
        objavi(QStringLiteral("ver.dat"),
               (program + QStringLiteral("\r\n") + knjiznice + QStringLiteral("\r\n")).toLatin1(),
               false);
    }

    PosodobitevNastavitve nastavitve() const {
        return {server->address(), server->options().user, server->options().password, QString(),
                kljuc.javni()};
    }

    // The files fetched, in order.
    QStringList pridobljeno() const {
        QStringList out;
        for (const QString &c : server->commands())
            if (c.startsWith(QStringLiteral("RETR ")))
                out << c.mid(5);
        return out;
    }
};
