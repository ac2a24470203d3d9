#include "datoteke.h"
#include "inifile.h"
#include "okolje.h"
#include "posodobitev.h"
#include "tlsknjiznice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

using testi::preberi;
using testi::ustvari;

namespace {

const QString kProgram = QStringLiteral("Taborin");
const QString kSsl = tlsknjiznice::libssl;
const QString kCrypto = tlsknjiznice::libcrypto;

mode_t dovoljenja(const QString &pot) {
    struct stat st {};
    if (::stat(QFile::encodeName(pot).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QByteArray libcrypto(const char *verzija) {
    return "libcrypto " + QByteArray(1, '\0') + "OpenSSL " + verzija + " 1 Jan 2030" +
           QByteArray(1, '\0') + QByteArray(50000, 'c');
}

// The check with everything it showed.
struct Preverjanje {
    UpdateOkolje &o;
    Posodobitev pos{o.stanje};
    QList<Prikaz> prikazi;
    explicit Preverjanje(UpdateOkolje &okolje) : o(okolje) {
        pos.obPrikazu = [this](const Prikaz &p) { prikazi << p; };
    }
    IzidPosodobitve operator()(bool pasivno = true) {
        return pos.preveriPosodobitev(o.nastavitve(), pasivno);
    }
    IzidPosodobitve operator()(const PosodobitevNastavitve &n) {
        return pos.preveriPosodobitev(n, true);
    }
    QStringList statusi() const {
        QStringList s;
        for (const Prikaz &p : prikazi)
            if (p.status)
                s << *p.status;
        return s;
    }
    QStringList napredki() const {
        QStringList s;
        for (const Prikaz &p : prikazi)
            if (p.napredek)
                s << *p.napredek;
        return s;
    }
};

// True when `iskani` occur in `vse` in this order (other items may lie between).
bool poVrsti(const QStringList &vse, const QStringList &iskani) {
    qsizetype i = 0;
    for (const QString &s : iskani) {
        i = vse.indexOf(s, i);
        if (i < 0)
            return false;
        ++i;
    }
    return true;
}

// Files of the program folder that nobody asked for: hidden leftovers of an unfinished swap.
QStringList skrite(const QString &mapa) {
    return QDir(mapa)
        .entryList(QDir::Files | QDir::Hidden)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

class TstPosodobitev : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Versions equal: ver.dat alone is fetched, over the data connection the settings choose.
    void equalVersionsFetchNothingMore_data() {
        QTest::addColumn<bool>("pasivno");
        QTest::addColumn<bool>("brezRazsirjenih");
        QTest::addColumn<QString>("podatkovni");
        QTest::addColumn<QStringList>("nikoli");
        QTest::newRow("passive, EPSV offered")
            << true << false << "EPSV" << QStringList{"PASV", "PORT", "EPRT"};
        QTest::newRow("active, EPRT offered")
            << false << false << "EPRT" << QStringList{"PASV", "PORT", "EPSV"};
        QTest::newRow("passive, not offered")
            << true << true << "PASV" << QStringList{"EPSV", "PORT", "EPRT"};
        QTest::newRow("active, not offered")
            << false << true << "PORT" << QStringList{"EPSV", "PASV", "EPRT"};
    }
    void equalVersionsFetchNothingMore() {
        QFETCH(bool, pasivno);
        QFETCH(bool, brezRazsirjenih);
        QFETCH(QString, podatkovni);
        QFETCH(QStringList, nikoli);
        UpdateOkolje o;
        FtpTestServer::Options m;
        m.noExtended = brezRazsirjenih;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        o.verzije(QStringLiteral("1.0.0.0"), QString());
        o.objavi(kProgram, programZVerzijo(QStringLiteral("1.0.0.0")));

        Preverjanje p(o);
        QCOMPARE(p(pasivno), IzidPosodobitve::NiNoveVerzije);
        QCOMPARE(o.pridobljeno(), QStringList{QStringLiteral("ver.dat")});
        const QStringList ukazi = o.server->verbs();
        QVERIFY(ukazi.contains(podatkovni));
        for (const QString &u : nikoli)
            QVERIFY2(!ukazi.contains(u), qPrintable(u));
        QVERIFY(o.server->commands().contains(QStringLiteral("TYPE I")));
        QVERIFY(ukazi.contains(QStringLiteral("QUIT")));
        QCOMPARE(p.pos.appVer, QStringLiteral("1.0.0.0"));
        QCOMPARE(p.pos.dllVer, QString());
        QCOMPARE(p.pos.ftpVer, (QStringList{QStringLiteral("1.0.0.0"), QString()}));
        QVERIFY(!o.stanje.reboot_required);
        QCOMPARE(p.napredki().last(), QStringLiteral("trenutno ni nove verzije aplikacije"));
        QVERIFY2(poVrsti(p.statusi(),
                         {"Iskanje...", "Povezovanje...", "Povezava vzpostavljena", "Prenos...",
                          "V pripravljenosti", "Povezava se zaključuje...", "Povezava zaključena"}),
                 qPrintable(p.statusi().join(u'|')));
        QCOMPARE(p.statusi().last(), QStringLiteral("Povezava zaključena"));
        // Fetched into the temporary folder; the window deletes it when it closes.
        QVERIFY(QFileInfo::exists(o.vZacasni(QStringLiteral("ver.dat"))));
    }

    void libraries_data() {
        QTest::addColumn<QString>("lokalno");
        QTest::addColumn<QString>("vrstica2");
        QTest::addColumn<bool>("prenesi");
        QTest::newRow("both missing, line 2 set") << ""
                                                  << "3.0.99.0" << true;
        QTest::newRow("both missing, line 2 empty") << ""
                                                    << "" << false;
        QTest::newRow("libcrypto missing") << "ssl"
                                           << "3.0.99.0" << true;
        QTest::newRow("same version") << "both"
                                      << "3.0.50.0" << false;
        QTest::newRow("lower version on the server") << "both"
                                                     << "3.0.40.0" << true;
    }
    void libraries() {
        QFETCH(QString, lokalno);
        QFETCH(QString, vrstica2);
        QFETCH(bool, prenesi);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        if (!lokalno.isEmpty()) {
            ustvari(o.vProgramu(kSsl), "star ssl");
            ::chmod(QFile::encodeName(o.vProgramu(kSsl)).constData(), 0640);
        }
        if (lokalno == QStringLiteral("both"))
            ustvari(o.vProgramu(kCrypto), libcrypto("3.0.50"));
        const QByteArray ssl = "nov ssl " + QByteArray(3000, 's');
        const QByteArray crypto = libcrypto("3.0.99");
        o.objavi(kSsl, ssl);
        o.objavi(kCrypto, crypto);
        o.verzije(QStringLiteral("1.0.0.0"), vrstica2);
        const QByteArray sslPrej = preberi(o.vProgramu(kSsl));
        const QByteArray cryptoPrej = preberi(o.vProgramu(kCrypto));

        Preverjanje p(o);
        QCOMPARE(p(), IzidPosodobitve::NiNoveVerzije);
        QCOMPARE(p.pos.dllVer,
                 lokalno == QStringLiteral("both") ? QStringLiteral("3.0.50.0") : QString());
        QCOMPARE(o.stanje.reboot_required, prenesi);
        if (prenesi) {
            QCOMPARE(o.pridobljeno(), (QStringList{"ver.dat", "libssl.so.3.sig", "libssl.so.3",
                                                   "libcrypto.so.3.sig", "libcrypto.so.3"}));
            QCOMPARE(preberi(o.vProgramu(kSsl)), ssl);
            QCOMPARE(preberi(o.vProgramu(kCrypto)), crypto);
            // A library that was there keeps its permission bits.
            QCOMPARE(dovoljenja(o.vProgramu(kSsl)), mode_t(lokalno.isEmpty() ? 0644 : 0640));
            QVERIFY(p.napredki().contains(QStringLiteral("posodabljanje...")));
            QVERIFY(p.statusi().contains(QString()));
            // The libcrypto transfer, with its size known.
            QVERIFY(p.napredki().contains(QStringLiteral("100%")));
        } else {
            QCOMPARE(o.pridobljeno(), QStringList{QStringLiteral("ver.dat")});
            QCOMPARE(preberi(o.vProgramu(kSsl)), sslPrej);
            QCOMPARE(preberi(o.vProgramu(kCrypto)), cryptoPrej);
        }
        QCOMPARE(p.napredki().last(), QStringLiteral("trenutno ni nove verzije aplikacije"));
        QVERIFY(!QFileInfo::exists(o.vProgramu(kSsl + QStringLiteral(".old"))));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
    }

    // Any other version on the server is installed, a lower one too.
    void program_data() {
        QTest::addColumn<QString>("verzija");
        QTest::addColumn<bool>("pasivno");
        QTest::newRow("higher, passive") << "1.0.0.1" << true;
        QTest::newRow("lower, active") << "0.9.9.9" << false;
    }
    void program() {
        QFETCH(QString, verzija);
        QFETCH(bool, pasivno);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        const QByteArray star = programZVerzijo(QStringLiteral("1.0.0.0"));
        const QByteArray nov = programZVerzijo(verzija);
        o.program(star, 0750);
        o.baza();
        ustvari(o.vProgramu(QStringLiteral("Taborin.ini")), "[Agreement]\r\nshow=0\r\n");
        o.objavi(kProgram, nov);
        o.verzije(verzija, QString());

        Preverjanje p(o);
        QCOMPARE(p(pasivno), IzidPosodobitve::ProgramZamenjan);
        QCOMPARE(o.pridobljeno(), (QStringList{"ver.dat", "Taborin.sig", "Taborin"}));
        QCOMPARE(preberi(o.stanje.completeName), nov);
        QCOMPARE(dovoljenja(o.stanje.completeName), mode_t(0750));
        QCOMPARE(preberi(o.stanje.completeName + QStringLiteral(".old")), star);
        QVERIFY(!QFileInfo::exists(o.vZacasni(QStringLiteral("Taborin.new"))));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
        QVERIFY(!o.stanje.reboot_required);
        const IniFile ini(o.vProgramu(QStringLiteral("Taborin.ini")));
        QCOMPARE(ini.readInteger(QStringLiteral("Agreement"), QStringLiteral("show"), -1), 1);
        QCOMPARE(p.pos.fileSize, 200);
        QVERIFY2(poVrsti(p.napredki(), {"0%", "100%", "posodabljanje...", "posodobitev OK"}),
                 qPrintable(p.napredki().join(u' ')));
        QCOMPARE(p.napredki().last(), QStringLiteral("posodobitev OK"));
        // The bar: its maximum is the size in thousands of bytes, and it ends there.
        bool maksimum = false;
        for (const Prikaz &pr : p.prikazi)
            maksimum = maksimum || (pr.maksimum && *pr.maksimum == 200);
        QVERIFY(maksimum);
        // Only the reports of a running transfer wait for the window's next beat; the texts
        // shown after it, while the file is checked and put in place, are painted at once.
        for (const Prikaz &pr : p.prikazi)
            if (pr.napredek && (*pr.napredek == QStringLiteral("posodabljanje...") ||
                                *pr.napredek == QStringLiteral("posodobitev OK")))
                QVERIFY2(!pr.medPrenosom, qPrintable(*pr.napredek));
        // The bar never runs past its end.
        std::optional<int> doslej;
        for (const Prikaz &pr : p.prikazi) {
            if (pr.maksimum)
                doslej = pr.maksimum;
            if (pr.pozicija) {
                QVERIFY(doslej);
                QVERIFY2(*pr.pozicija >= 0 && *pr.pozicija <= *doslej,
                         qPrintable(QString::number(*pr.pozicija)));
            }
        }
        // The connection is closed before the settings are written and the restart is asked.
        QCOMPARE(p.statusi().last(), QStringLiteral("Povezava zaključena"));
    }

    void databaseBeforeVersions_data() {
        QTest::addColumn<QString>("verzija");
        QTest::newRow("no update follows") << "1.0.0.0";
        QTest::newRow("an update follows") << "1.0.0.1";
    }
    void databaseBeforeVersions() {
        QFETCH(QString, verzija);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.objavi(QStringLiteral("data.mdb"), "SQLite format 3 empty database");
        o.objavi(kProgram, programZVerzijo(verzija));
        o.verzije(verzija, QString());

        Preverjanje p(o);
        QVERIFY(p() != IzidPosodobitve::TihaNapaka);
        QCOMPARE(o.pridobljeno().mid(0, 3), (QStringList{"data.mdb.sig", "data.mdb", "ver.dat"}));
        QCOMPARE(preberi(o.vProgramu(QStringLiteral("data.mdb"))),
                 QByteArray("SQLite format 3 empty database"));
        // It will hold the companies' mail accounts.
        QCOMPARE(dovoljenja(o.vProgramu(QStringLiteral("data.mdb"))), mode_t(0600));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
    }

    void aServerWithoutSize() {
        UpdateOkolje o;
        FtpTestServer::Options m;
        m.noSize = true;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        o.objavi(kProgram, programZVerzijo(QStringLiteral("1.0.0.1")));
        o.verzije(QStringLiteral("1.0.0.1"), QString());

        Preverjanje p(o);
        QCOMPARE(p(), IzidPosodobitve::ProgramZamenjan);
        QCOMPARE(p.pos.fileSize, 0);
        const QStringList napredki = p.napredki();
        const qsizetype konec = napredki.indexOf(QStringLiteral("posodabljanje..."));
        QVERIFY(konec > 0);
        QCOMPARE(napredki[konec - 1], QStringLiteral("200/0"));
        for (const QString &t : napredki.mid(0, konec))
            QVERIFY2(t == QStringLiteral("0%") || t.endsWith(QStringLiteral("/0")), qPrintable(t));
        // The bar stays empty, with a maximum Qt does not draw as a busy bar.
        for (const Prikaz &pr : p.prikazi) {
            if (pr.maksimum)
                QCOMPARE(*pr.maksimum, 1);
            if (pr.pozicija)
                QCOMPARE(*pr.pozicija, 0);
        }
    }

    void serverFailures_data() {
        QTest::addColumn<QString>("kaj");
        QTest::newRow("login refused") << "password";
        QTest::newRow("no ver.dat") << "ver.dat";
        QTest::newRow("nothing listens") << "port";
        QTest::newRow("a server that never greets") << "silent";
        QTest::newRow("no such folder") << "folder";
        QTest::newRow("no program file") << "program";
    }
    void serverFailures() {
        QFETCH(QString, kaj);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        const QByteArray star = programZVerzijo(QStringLiteral("1.0.0.0"));
        o.program(star);
        o.baza();
        if (kaj != QStringLiteral("ver.dat"))
            o.verzije(QStringLiteral("1.0.0.1"), QString());
        if (kaj == QStringLiteral("program"))
            o.server->put(QStringLiteral("Taborin.sig"), o.kljuc.podpis("x"));
        PosodobitevNastavitve n = o.nastavitve();
        if (kaj == QStringLiteral("password"))
            n.ftp_pass = QStringLiteral("napačno");
        if (kaj == QStringLiteral("folder"))
            n.ftp_path = QStringLiteral("ni_mape");
        if (kaj == QStringLiteral("port")) {
            QTcpServer prost;
            QVERIFY(prost.listen(QHostAddress::LocalHost));
            n.ftp_addr = QStringLiteral("127.0.0.1:") + QString::number(prost.serverPort());
        }
        // The system takes the connection; nobody ever answers on it.
        QTcpServer tih;
        if (kaj == QStringLiteral("silent")) {
            QVERIFY(tih.listen(QHostAddress::LocalHost));
            n.ftp_addr = QStringLiteral("127.0.0.1:") + QString::number(tih.serverPort());
            n.mejaCakanja = 1;
        }

        Preverjanje p(o);
        QCOMPARE(p(n), IzidPosodobitve::NapakaPovezave);
        QCOMPARE(preberi(o.stanje.completeName), star);
        QVERIFY(!QFileInfo::exists(o.stanje.completeName + QStringLiteral(".old")));
        QVERIFY(!QFileInfo::exists(o.vZacasni(QStringLiteral("Taborin.new"))));
        QVERIFY(!o.stanje.reboot_required);
        if (kaj == QStringLiteral("port"))
            QCOMPARE(p.statusi(), (QStringList{"Iskanje...", "Povezovanje..."}));
        else if (kaj == QStringLiteral("silent"))
            QVERIFY(p.statusi().contains(QStringLiteral("Povezovanje...")));
        else
            QCOMPARE(p.statusi().last(), QStringLiteral("Povezava zaključena"));
    }

    // A server name that cannot be one is a fault of the delivery, not of the network: the check
    // ends silently without trying to connect.
    void notAServerName_data() {
        QTest::addColumn<QString>("ime");
        QTest::newRow("blanks") << "ni strežnik";
        QTest::newRow("an account in it") << "uporabnik@127.0.0.1";
        QTest::newRow("a path in it") << "127.0.0.1/mapa";
        QTest::newRow("empty") << "";
    }
    void notAServerName() {
        QFETCH(QString, ime);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        PosodobitevNastavitve n = o.nastavitve();
        n.ftp_addr = ime;
        Preverjanje p(o);
        QCOMPARE(p(n), IzidPosodobitve::TihaNapaka);
        QCOMPARE(p.statusi(), QStringList());
        QCOMPARE(o.server->commands(), QStringList());
    }

    // Nothing the publisher did not sign is installed, and what was fetched is deleted.
    void unsignedFilesAreRefused_data() {
        QTest::addColumn<QString>("datoteka");
        QTest::addColumn<QString>("napaka");
        for (const char *d : {"Taborin", "libssl.so.3", "libcrypto.so.3", "data.mdb"})
            for (const char *n : {"bad", "missing", "other key", "not base64", "truncated"})
                QTest::addRow("%s, %s", d, n) << QString::fromLatin1(d) << QString::fromLatin1(n);
        QTest::newRow("Taborin, truncated without SIZE") << "Taborin"
                                                         << "truncated, no size";
        QTest::newRow("no publisher key") << "Taborin"
                                          << "no key";
        QTest::newRow("publisher key of the wrong length") << "libssl.so.3"
                                                           << "short key";
    }
    void unsignedFilesAreRefused() {
        QFETCH(QString, datoteka);
        QFETCH(QString, napaka);
        const QByteArray vsebina = datoteka == kProgram ? programZVerzijo(QStringLiteral("1.0.0.1"))
                                   : datoteka == kCrypto ? libcrypto("3.0.99")
                                                         : QByteArray(40000, 'n');
        FtpTestServer::Options m;
        if (napaka.startsWith(QStringLiteral("truncated")))
            m.truncate << datoteka + QStringLiteral("=20000");
        m.noSize = napaka == QStringLiteral("truncated, no size");
        UpdateOkolje o;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        const QByteArray star = programZVerzijo(QStringLiteral("1.0.0.0"));
        o.program(star);
        const bool baza = datoteka == QStringLiteral("data.mdb");
        if (!baza)
            o.baza();
        // Everything else is offered properly signed.
        o.verzije(datoteka == kProgram ? QStringLiteral("1.0.0.1") : QStringLiteral("1.0.0.0"),
                  baza || datoteka == kProgram ? QString() : QStringLiteral("3.0.99.0"));
        o.objavi(kSsl, "ssl");
        o.objavi(kCrypto, libcrypto("3.0.99"));
        o.objavi(datoteka, vsebina);
        const QString sig = datoteka + QStringLiteral(".sig");
        if (napaka == QStringLiteral("bad"))
            o.server->put(sig, o.kljuc.podpis(vsebina + "x"));
        else if (napaka == QStringLiteral("missing"))
            QFile::remove(QDir(o.server->root()).filePath(sig));
        else if (napaka == QStringLiteral("other key"))
            o.server->put(sig, TestniKljuc().podpis(vsebina));
        else if (napaka == QStringLiteral("not base64"))
            o.server->put(sig, "to ni podpis\n");
        PosodobitevNastavitve n = o.nastavitve();
        if (napaka == QStringLiteral("no key"))
            n.publisher_key.clear();
        if (napaka == QStringLiteral("short key"))
            n.publisher_key = QString::fromLatin1(QByteArray(31, 'k').toBase64());

        Preverjanje p(o);
        QCOMPARE(p(n), IzidPosodobitve::TihaNapaka);
        QCOMPARE(preberi(o.stanje.completeName), star);
        QVERIFY(!QFileInfo::exists(o.stanje.completeName + QStringLiteral(".old")));
        // Both libraries or neither.
        QVERIFY(!QFileInfo::exists(o.vProgramu(kSsl)));
        QVERIFY(!QFileInfo::exists(o.vProgramu(kCrypto)));
        QCOMPARE(QFileInfo::exists(o.vProgramu(QStringLiteral("data.mdb"))), !baza);
        QVERIFY(!o.stanje.reboot_required);
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
        QVERIFY(!QFileInfo::exists(o.vZacasni(QStringLiteral("Taborin.new"))));
        QVERIFY(!QFileInfo::exists(o.vProgramu(QStringLiteral("Taborin.ini"))));
        // A database that failed ends the check before the versions are read.
        if (baza)
            QVERIFY(!o.pridobljeno().contains(QStringLiteral("ver.dat")));
    }

    // An installed program whose folder the user may not write: the new program could not be
    // put in place, so it is not fetched at all, and the check ends silently as before.
    void aProgramFolderThatCannotBeWrittenFetchesNothing() {
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        const QString namesceno = o.mapa.filePath(QStringLiteral("namesceno"));
        QVERIFY(QDir().mkpath(namesceno));
        const QString programska = namesceno + QStringLiteral("/Taborin");
        const QByteArray star = programZVerzijo(QStringLiteral("1.0.0.0"));
        ustvari(programska, star);
        o.baza();
        o.objavi(kProgram, programZVerzijo(QStringLiteral("1.0.0.1")));
        o.verzije(QStringLiteral("1.0.0.1"), QString());

        // The check, perhaps as another user, reaches every folder and writes all but the one
        // of the program.
        const auto vsi = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const auto beri = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(o.mapa.path(), beri | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(programska, beri));
        for (const QString &mapa : {o.stanje.pathName, o.stanje.tempPath})
            QVERIFY(QFile::setPermissions(mapa, vsi));
        QVERIFY(QFile::setPermissions(namesceno, beri));

        QProcess proces;
        testi::kotNeprivilegiran(proces);
        QProcessEnvironment okolje = QProcessEnvironment::systemEnvironment();
        okolje.insert(QStringLiteral("HOME"), o.stanje.tempPath);
        okolje.insert(QStringLiteral("TMPDIR"), o.stanje.tempPath);
        proces.setProcessEnvironment(okolje);
        const PosodobitevNastavitve n = o.nastavitve();
        proces.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--preveri"), programska, o.stanje.pathName, o.stanje.tempPath,
                      n.ftp_addr, n.ftp_user, n.ftp_pass, n.publisher_key});
        const bool koncan = proces.waitForFinished(60000);
        QFile::setPermissions(namesceno, vsi); // so the folder can be removed
        QVERIFY(koncan);
        QCOMPARE(proces.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proces.readAllStandardOutput().trimmed(),
                 QByteArray::number(int(IzidPosodobitve::TihaNapaka)));
        QCOMPARE(o.pridobljeno(), QStringList{QStringLiteral("ver.dat")});
        QCOMPARE(preberi(programska), star);
        QCOMPARE(skrite(namesceno), QStringList());
    }

    // A rename that fails while the files are put in place leaves the old ones, working.
    void aFailedRenameRestoresTheOld_data() {
        QTest::addColumn<bool>("program");
        QTest::addColumn<int>("neuspesen");
        QTest::newRow("the program") << true << 1;
        QTest::newRow("libssl") << false << 1;
        QTest::newRow("libcrypto, after libssl") << false << 2;
    }
    void aFailedRenameRestoresTheOld() {
        QFETCH(bool, program);
        QFETCH(int, neuspesen);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        // The real program, so the one left in place can be run.
        const QByteArray pravi = preberi(QStringLiteral(TABORIN_PROGRAM));
        QVERIFY(!pravi.isEmpty());
        o.program(pravi, 0755);
        o.baza();
        ustvari(o.vProgramu(kSsl), "star ssl");
        ustvari(o.vProgramu(kCrypto), libcrypto("3.0.50"));
        o.objavi(kProgram, programZVerzijo(QStringLiteral("9.0.0.0")));
        o.objavi(kSsl, "nov ssl");
        o.objavi(kCrypto, libcrypto("3.0.99"));
        o.verzije(program ? QStringLiteral("9.0.0.0") : QStringLiteral(TABORIN_VERSION),
                  program ? QStringLiteral("3.0.50.0") : QStringLiteral("3.0.99.0"));

        Preverjanje p(o);
        int klicev = 0;
        p.pos.preimenuj = [&](const char *od, const char *na) {
            if (++klicev == neuspesen) {
                errno = EIO;
                return -1;
            }
            return ::rename(od, na);
        };
        QCOMPARE(p(), IzidPosodobitve::TihaNapaka);
        QCOMPARE(preberi(o.stanje.completeName), pravi);
        QCOMPARE(preberi(o.vProgramu(kSsl)), QByteArray("star ssl"));
        QCOMPARE(preberi(o.vProgramu(kCrypto)), libcrypto("3.0.50"));
        QVERIFY(!QFileInfo::exists(o.stanje.completeName + QStringLiteral(".old")));
        QVERIFY(!QFileInfo::exists(o.vProgramu(kSsl + QStringLiteral(".old"))));
        QVERIFY(!QFileInfo::exists(o.vProgramu(kCrypto + QStringLiteral(".old"))));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
        QVERIFY(!o.stanje.reboot_required);

        QProcess zagon;
        zagon.start(o.stanje.completeName, {QStringLiteral("--version")});
        QVERIFY(zagon.waitForFinished(30000));
        QCOMPARE(zagon.exitCode(), 0);
        QCOMPARE(zagon.readAllStandardOutput(), QByteArray("Taborin " TABORIN_VERSION "\n"));
    }

    // An enabled proxy carries the control and the data connections; a disabled one, or one
    // only in the environment, is not used.
    void proxy_data() {
        QTest::addColumn<bool>("omogocen");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void proxy() {
        QFETCH(bool, omogocen);
        ProxyTestServer proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.errorText()));
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        o.verzije(QStringLiteral("1.0.0.0"), QString());
        o.stanje.pEnabled = omogocen;
        o.stanje.pHost = QStringLiteral("127.0.0.1");
        o.stanje.pPort = proxy.port();
        // libcurl would take these on its own; the program decides instead.
        const QByteArray mrtev = "http://127.0.0.1:1";
        qputenv("ftp_proxy", mrtev);
        qputenv("all_proxy", mrtev);

        Preverjanje p(o);
        const IzidPosodobitve izid = p();
        qunsetenv("ftp_proxy");
        qunsetenv("all_proxy");
        QCOMPARE(izid, IzidPosodobitve::NiNoveVerzije);
        const QStringList tuneli = proxy.tunnels();
        if (omogocen) {
            QVERIFY2(tuneli.size() >= 2, qPrintable(tuneli.join(u'|')));
            QCOMPARE(tuneli.first(), QStringLiteral("CONNECT ") + o.server->address());
        } else {
            QCOMPARE(tuneli, QStringList());
        }
    }

    // A partial download from an earlier check is continued when the server takes REST.
    void resume_data() {
        QTest::addColumn<bool>("rest");
        QTest::addColumn<QString>("delni");
        QTest::addColumn<IzidPosodobitve>("izid");
        QTest::addColumn<bool>("ostane");
        QTest::newRow("with REST") << true << "start" << IzidPosodobitve::ProgramZamenjan << false;
        // The partial file stays as it was.
        QTest::newRow("without REST") << false << "start" << IzidPosodobitve::TihaNapaka << true;
        QTest::newRow("with REST, onto a wrong start")
            << true << "wrong" << IzidPosodobitve::TihaNapaka << false;
        QTest::newRow("with REST, longer than the file")
            << true << "longer" << IzidPosodobitve::TihaNapaka << false;
    }
    void resume() {
        QFETCH(bool, rest);
        QFETCH(QString, delni);
        QFETCH(IzidPosodobitve, izid);
        QFETCH(bool, ostane);
        FtpTestServer::Options m;
        m.noRest = !rest;
        UpdateOkolje o;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        const QByteArray star = programZVerzijo(QStringLiteral("1.0.0.0"));
        const QByteArray nov = programZVerzijo(QStringLiteral("1.0.0.1"));
        o.program(star);
        o.baza();
        o.objavi(kProgram, nov);
        o.verzije(QStringLiteral("1.0.0.1"), QString());
        const QString pot = o.vZacasni(QStringLiteral("Taborin.new"));
        const QByteArray del = delni == QStringLiteral("start")   ? nov.left(1000)
                               : delni == QStringLiteral("wrong") ? QByteArray(1000, 'x')
                                                                  : nov + "more";
        ustvari(pot, del);

        Preverjanje p(o);
        QCOMPARE(p(), izid);
        if (rest && delni != QStringLiteral("longer"))
            QVERIFY(o.server->commands().contains(QStringLiteral("REST 1000")));
        QCOMPARE(preberi(o.stanje.completeName),
                 izid == IzidPosodobitve::ProgramZamenjan ? nov : star);
        QCOMPARE(QFileInfo::exists(pot), ostane);
        if (ostane)
            QCOMPARE(preberi(pot), del);
    }
};

// `--preveri PROGRAM PATHNAME TEMPPATH ADDR USER PASS KEY`: one check as the program file PROGRAM
// would run it; prints how it ended, as a number.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 9 && std::strcmp(argv[1], "--preveri") == 0) {
        const QStringList a = QCoreApplication::arguments();
        WorkingState stanje;
        stanje.completeName = a[2];
        stanje.pathName = a[3];
        stanje.tempPath = a[4];
        Posodobitev pos(stanje);
        const IzidPosodobitve izid =
            pos.preveriPosodobitev({a[5], a[6], a[7], QString(), a[8]}, true);
        std::printf("%d\n", int(izid));
        return 0;
    }
    TstPosodobitev t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_posodobitev.moc"
