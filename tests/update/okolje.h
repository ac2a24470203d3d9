#pragma once

// A program folder, a temporary folder and an update server for one test of the update.

#include "datoteke.h"
#include "ftptestserver.h"
#include "posodobitev.h"
#include "testnikljuc.h"
#include "workingstate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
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

    // The signed version list as a publisher writes it. Every file put on the server through
    // objavi() is named in it with its digest, also when it comes after the list.
    struct Seznam {
        QString program, knjiznice;
        quint64 zaporedje = 1;
        QDate veljaDo = QDateTime::currentDateTimeUtc().date().addDays(30);
    };
    std::optional<Seznam> seznam;
    QMap<QString, QByteArray> vSeznamu;

    static QByteArray sha256(const QByteArray &vsebina) {
        return QCryptographicHash::hash(vsebina, QCryptographicHash::Sha256).toHex();
    }
    QByteArray besediloSeznama() const {
        QByteArray b = seznam->program.toLatin1() + "\r\n" + seznam->knjiznice.toLatin1() + "\r\n" +
                       QByteArray::number(seznam->zaporedje) + "\r\n" +
                       seznam->veljaDo.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "\r\n";
        for (auto i = vSeznamu.cbegin(); i != vSeznamu.cend(); ++i)
            b += sha256(i.value()) + ' ' + i.key().toUtf8() + "\r\n";
        return b;
    }
    // Puts the list and its signature on the server anew.
    void objaviSeznam() const {
        if (!seznam)
            return;
        const QByteArray b = besediloSeznama();
        if (!server->put(QStringLiteral("ver.dat"), b) ||
            !server->put(QStringLiteral("ver.dat.sig"), kljuc.podpis(b)))
            qFatal("cannot publish ver.dat");
    }

    // A file on the server, named in the version list unless told otherwise.
    void objavi(const QString &ime, const QByteArray &vsebina, bool vSeznam = true) {
        if (!server->put(ime, vsebina))
            qFatal("cannot publish %s", qPrintable(ime));
        if (vSeznam)
            vSeznamu.insert(ime, vsebina);
        objaviSeznam();
    }
    void verzije(const QString &program, const QString &knjiznice, quint64 zaporedje = 1) {
        seznam = Seznam{program, knjiznice, zaporedje};
        objaviSeznam();
    }

    PosodobitevNastavitve nastavitve() const {
        PosodobitevNastavitve n;
        n.ftp_addr = server->address();
        n.ftp_user = server->options().user;
        n.ftp_pass = server->options().password;
        n.publisher_key = kljuc.javni();
        n.tls = !server->options().certFile.isEmpty();
        return n;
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
