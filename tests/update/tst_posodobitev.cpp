/*
 * Drives the update check, Posodobitev::preveriPosodobitev, against a local FTP test server set up
 * through UpdateOkolje, and checks what it fetched, what it put in place and what it reported.
 * Each test fills a program folder and the server, wraps the check in Preverjanje, which records
 * every Prikaz the check emits, and then inspects the result, the server's command log and the
 * files. Hooks on Posodobitev (predZamenjavo, preimenuj, prekini, mejaZagona) let a test act
 * between the check and the swap. Some checks run in a child copy of this executable through
 * main's --preveri branch, so that its environment or user can differ.
 */
#include "certifikati.h"
#include "datoteke.h"
#include "ftpodjemalec.h"
#include "inifile.h"
#include "okolje.h"
#include "posodobitev.h"
#include "prekinitev.h"
#include "seznamverzij.h"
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
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;
using testi::ustvari;

namespace {

// The names the files have on the server and in the program folder, shared by every test.
const QString kProgram = QStringLiteral("Taborin");
const QString kSsl = tlsknjiznice::libssl;
const QString kCrypto = tlsknjiznice::libcrypto;
const QString kBaza = QStringLiteral("data.mdb");

// Only the permission bits are kept, with 07777 covering setuid, setgid and sticky. A failed stat
// gives 0, which never equals an expected mode.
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

QDate danes() {
    // UTC, the same clock UpdateOkolje uses for the list's default expiry, so the expected dates
    // match near midnight too.
    return QDateTime::currentDateTimeUtc().date();
}

// The check with everything it showed.
struct Preverjanje {
    // Held by reference: the environment must outlive the check that uses its folders and server.
    UpdateOkolje &o;
    Posodobitev pos;
    QList<Prikaz> prikazi;
    explicit Preverjanje(UpdateOkolje &okolje) : o(okolje), pos(PosodobitevMape::iz(o.stanje)) {
        // Every display update is appended in order, so statuses, progress texts and bar values
        // can be checked after the call returns.
        pos.obPrikazu = [this](const Prikaz &p) { prikazi << p; };
    }
    IzidPosodobitve operator()(bool pasivno = true) {
        // Settings are taken from the environment anew at each call; passive data connections
        // unless a test says otherwise.
        return pos.preveriPosodobitev(o.nastavitve(), pasivno);
    }
    IzidPosodobitve operator()(const PosodobitevNastavitve &n) {
        // For settings a test has altered; these always use passive mode.
        return pos.preveriPosodobitev(n, true);
    }
    QStringList statusi() const {
        // Only the entries that carry a status, kept in the order they were shown.
        QStringList s;
        for (const Prikaz &p : prikazi)
            if (p.status)
                s << *p.status;
        return s;
    }
    QStringList napredki() const {
        // Only the entries that carry a progress text, in order.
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
        // Each search starts just after the previous match, so one item cannot satisfy two
        // searches. Example: {"a","b"} in {"b","a","b"} matches at 1, then at 2, and returns true.
        i = vse.indexOf(s, i);
        if (i < 0)
            return false;
        ++i;
    }
    return true;
}

// Files of the program folder that nobody asked for: hidden leftovers of an unfinished swap.
QStringList skrite(const QString &mapa) {
    // Only names that begin with a dot; the listing includes them only because of QDir::Hidden.
    return QDir(mapa)
        .entryList(QDir::Files | QDir::Hidden)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// What a program file answers to --version.
QByteArray verzijaZagnanega(const QString &program) {
    QProcess p;
    p.start(program, {QStringLiteral("--version")});
    // A run that takes more than 30 s or exits non-zero gives an empty result, which never equals
    // an expected answer.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// A program folder with a database and the stand-in program 1.0.0.0; the server offers
// 1.0.0.1 and a newer pair of libraries, all named in a signed version list.
const QByteArray kStar = programZVerzijo(QStringLiteral("1.0.0.0"));
// With `knjiznice` false the libraries are not offered, so that what happens to the program
// alone shows.
void ponudiVse(UpdateOkolje &o, bool baza = true, bool knjiznice = true) {
    // The installed program is always kStar, so nicNamesceno can compare bytes with it.
    o.program(kStar);
    if (baza)
        o.baza();
    o.objavi(kProgram, programZVerzijo(QStringLiteral("1.0.0.1")));
    o.objavi(kSsl, "nov ssl");
    o.objavi(kCrypto, libcrypto("3.0.99"));
    // The database is always on the server; with baza false the folder has none, so the check
    // fetches it.
    o.objavi(kBaza, "SQLite format 3 empty database");
    o.verzije(QStringLiteral("1.0.0.1"), knjiznice ? QStringLiteral("3.0.99.0") : QString());
}

// Nothing was put in place: the program is the old one and runs, no library came, no file was
// left half-way.
void nicNamesceno(const UpdateOkolje &o, bool imaBazo = true) {
    QCOMPARE(preberi(o.stanje.completeName), kStar);
    // The old file must still start and answer with its own version.
    QCOMPARE(verzijaZagnanega(o.stanje.completeName), QByteArray("Taborin 1.0.0.0\n"));
    QVERIFY(!QFileInfo::exists(o.stanje.completeName + QStringLiteral(".old")));
    QVERIFY(!QFileInfo::exists(o.vProgramu(kSsl)));
    QVERIFY(!QFileInfo::exists(o.vProgramu(kCrypto)));
    // Present only if the folder had a database before, so a refused database was not put in
    // place.
    QCOMPARE(QFileInfo::exists(o.vProgramu(kBaza)), imaBazo);
    QCOMPARE(skrite(o.stanje.pathName), QStringList());
    // The settings file is written only after an install, so it must not appear here.
    QVERIFY(!QFileInfo::exists(o.vProgramu(QStringLiteral("Taborin.ini"))));
}

// One check in a process of its own, as `program` would run it (see main): how it ended, what
// the user is to be told once, and why it refused; empty when the process did not end.
QStringList preveriVProcesu(const UpdateOkolje &o, const QString &program,
                            const std::function<void(QProcess &)> &pripravi) {
    // The settings are built in this process and passed as arguments; the child rebuilds them in
    // main's --preveri branch.
    const PosodobitevNastavitve n = o.nastavitve();
    QProcess proces;
    // Runs before start, so it can set the child's environment or user.
    pripravi(proces);
    // The child is this same test executable.
    proces.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--preveri"), program, o.stanje.pathName, o.stanje.tempPath,
                  n.ftp_addr, n.ftp_user, n.ftp_pass, n.publisher_key});
    // main returns 0 after printing whatever the result, so a non-zero code or a timeout means the
    // child never got that far.
    if (!proces.waitForFinished(60000) || proces.exitCode() != 0)
        return {};
    // Lines are: the result as a number, the notice, the reason. The split leaves an empty item
    // after the last line break.
    return QString::fromUtf8(proces.readAllStandardOutput()).split(u'\n');
}

} // namespace

// Every slot makes its own UpdateOkolje, so no two tests share a folder or a server.
class TstPosodobitev : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Versions equal: the version list alone is fetched, over the data connection the
    // settings choose.
    void equalVersionsFetchNothingMore_data() {
        QTest::addColumn<bool>("pasivno");
        QTest::addColumn<bool>("brezRazsirjenih");
        QTest::addColumn<QString>("podatkovni");
        QTest::addColumn<QStringList>("nikoli");
        // noExtended makes the server refuse EPSV and EPRT, so the client must fall back to PASV
        // or PORT. nikoli lists the data commands that must not appear in that row.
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
        // RETR lines in order: the list first, then its signature, and nothing else.
        QCOMPARE(o.pridobljeno(), (QStringList{"ver.dat", "ver.dat.sig"}));
        // verbs holds only command words, so the checks below hold whatever arguments the commands
        // had.
        const QStringList ukazi = o.server->verbs();
        QVERIFY(ukazi.contains(podatkovni));
        for (const QString &u : nikoli)
            QVERIFY2(!ukazi.contains(u), qPrintable(u));
        // Binary transfers; this is checked on the full command line, since the verb alone would
        // not show the type.
        QVERIFY(o.server->commands().contains(QStringLiteral("TYPE I")));
        QVERIFY(ukazi.contains(QStringLiteral("QUIT")));
        // appVer is read from the installed file. dllVer stays empty because the folder has no
        // libraries.
        QCOMPARE(p.pos.appVer, QStringLiteral("1.0.0.0"));
        QCOMPARE(p.pos.dllVer, QString());
        // ftpVer holds the list's lines. The first four are program, libraries, sequence and
        // expiry, with the expiry from UpdateOkolje's default of 30 days.
        QCOMPARE(p.pos.ftpVer.mid(0, 4),
                 (QStringList{QStringLiteral("1.0.0.0"), QString(), QStringLiteral("1"),
                              danes().addDays(30).toString(QStringLiteral("yyyy-MM-dd"))}));
        QVERIFY(!p.pos.knjizniceZamenjane);
        QCOMPARE(p.napredki().last(), QStringLiteral("trenutno ni nove verzije aplikacije"));
        QVERIFY2(poVrsti(p.statusi(),
                         {"Iskanje...", "Povezovanje...", "Povezava vzpostavljena", "Prenos...",
                          "V pripravljenosti", "Povezava se zaključuje...", "Povezava zaključena"}),
                 qPrintable(p.statusi().join(u'|')));
        QCOMPARE(p.statusi().last(), QStringLiteral("Povezava zaključena"));
        // Kept in the temporary folder, readable by the user alone; the window deletes it when
        // it closes.
        QCOMPARE(preberi(o.vZacasni(QStringLiteral("ver.dat"))), o.besediloSeznama());
        // The stored list is readable by the user alone.
        QCOMPARE(dovoljenja(o.vZacasni(QStringLiteral("ver.dat"))), mode_t(0600));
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
            // libssl gets 0640, not the default mode, so the test can tell whether its permission
            // bits survive the swap.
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
        // Taken before the check, to compare in the rows where nothing may change.
        const QByteArray sslPrej = preberi(o.vProgramu(kSsl));
        const QByteArray cryptoPrej = preberi(o.vProgramu(kCrypto));

        Preverjanje p(o);
        // NiNoveVerzije even when the libraries were replaced, since the program version matches;
        // knjizniceZamenjane tells whether they were.
        QCOMPARE(p(), IzidPosodobitve::NiNoveVerzije);
        QCOMPARE(p.pos.dllVer,
                 lokalno == QStringLiteral("both") ? QStringLiteral("3.0.50.0") : QString());
        QCOMPARE(p.pos.knjizniceZamenjane, prenesi);
        if (prenesi) {
            // libssl is fetched before libcrypto, both after the list and its signature.
            QCOMPARE(o.pridobljeno(),
                     (QStringList{"ver.dat", "ver.dat.sig", "libssl.so.3", "libcrypto.so.3"}));
            QCOMPARE(preberi(o.vProgramu(kSsl)), ssl);
            QCOMPARE(preberi(o.vProgramu(kCrypto)), crypto);
            // A library that was there keeps its permission bits.
            QCOMPARE(dovoljenja(o.vProgramu(kSsl)), mode_t(lokalno.isEmpty() ? 0644 : 0640));
            QVERIFY(p.napredki().contains(QStringLiteral("posodabljanje...")));
            // Among the statuses an empty one must appear during the library update.
            QVERIFY(p.statusi().contains(QString()));
            // The libcrypto transfer, with its size known.
            QVERIFY(p.napredki().contains(QStringLiteral("100%")));
        } else {
            QCOMPARE(o.pridobljeno(), (QStringList{"ver.dat", "ver.dat.sig"}));
            QCOMPARE(preberi(o.vProgramu(kSsl)), sslPrej);
            QCOMPARE(preberi(o.vProgramu(kCrypto)), cryptoPrej);
        }
        QCOMPARE(p.napredki().last(), QStringLiteral("trenutno ni nove verzije aplikacije"));
        // No old copy of libssl is left, and no hidden temporary file either.
        QVERIFY(!QFileInfo::exists(o.vProgramu(kSsl + QStringLiteral(".old"))));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
    }

    // Any other version on the server is installed, a lower one too.
    void program_data() {
        QTest::addColumn<QString>("verzija");
        QTest::addColumn<bool>("pasivno");
        // A lower version on the server is installed just as a higher one is, and the two rows
        // also cover both data connection modes.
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
        // 0750 is not the default, so the new file can be checked for the same bits.
        o.program(star, 0750);
        o.baza();
        // show=0 here; after an install the check writes 1.
        ustvari(o.vProgramu(QStringLiteral("Taborin.ini")), "[Agreement]\r\nshow=0\r\n");
        o.objavi(kProgram, nov);
        o.verzije(verzija, QString());

        Preverjanje p(o);
        QCOMPARE(p(pasivno), IzidPosodobitve::ProgramZamenjan);
        QCOMPARE(o.pridobljeno(), (QStringList{"ver.dat", "ver.dat.sig", "Taborin"}));
        QCOMPARE(preberi(o.stanje.completeName), nov);
        QCOMPARE(dovoljenja(o.stanje.completeName), mode_t(0750));
        QCOMPARE(verzijaZagnanega(o.stanje.completeName), "Taborin " + verzija.toLatin1() + '\n');
        // The replaced file is kept beside it with the .old suffix.
        QCOMPARE(preberi(o.stanje.completeName + QStringLiteral(".old")), star);
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
        QVERIFY(!p.pos.knjizniceZamenjane);
        const IniFile ini(o.vProgramu(QStringLiteral("Taborin.ini")));
        QCOMPARE(ini.readInteger(QStringLiteral("Agreement"), QStringLiteral("show"), -1), 1);
        // fileSize is in thousands of bytes: the 200000-byte program file gives 200.
        QCOMPARE(p.pos.fileSize, 200);
        // The transfer goes from 0% to 100% before the swap message and the final success message.
        QVERIFY2(poVrsti(p.napredki(), {"0%", "100%", "posodabljanje...", "posodobitev OK"}),
                 qPrintable(p.napredki().join(u' ')));
        QCOMPARE(p.napredki().last(), QStringLiteral("posodobitev OK"));
        // The bar: its maximum is the size in thousands of bytes, and it ends there.
        bool maksimum = false;
        for (const Prikaz &pr : p.prikazi)
            maksimum = maksimum || (pr.maksimum && *pr.maksimum == 200);
        QVERIFY(maksimum);
        // The bar never runs past its end.
        std::optional<int> doslej;
        // doslej is the last maximum shown. Each position must come after some maximum and lie
        // between 0 and it.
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

    // A program folder without a database gets the server's, also when no update follows. Its
    // digest is in the version list, which therefore comes first.
    void databaseAfterTheVersionList_data() {
        QTest::addColumn<QString>("verzija");
        QTest::newRow("no update follows") << "1.0.0.0";
        QTest::newRow("an update follows") << "1.0.0.1";
    }
    void databaseAfterTheVersionList() {
        QFETCH(QString, verzija);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        // No o.baza(): the folder starts without a database.
        o.objavi(kBaza, "SQLite format 3 empty database");
        o.objavi(kProgram, programZVerzijo(verzija));
        o.verzije(verzija, QString());

        Preverjanje p(o);
        // Only a refusal fails this test; it is about the database, not about whether the program
        // changes.
        QVERIFY(p() != IzidPosodobitve::Zavrnjeno);
        // The database is fetched right after the list and signature and before the program, since
        // only the list can vouch for it.
        QCOMPARE(o.pridobljeno().mid(0, 3), (QStringList{"ver.dat", "ver.dat.sig", "data.mdb"}));
        QCOMPARE(preberi(o.vProgramu(kBaza)), QByteArray("SQLite format 3 empty database"));
        // It will hold the companies' mail accounts.
        QCOMPARE(dovoljenja(o.vProgramu(kBaza)), mode_t(0600));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
    }

    void aServerWithoutSize() {
        UpdateOkolje o;
        FtpTestServer::Options m;
        // The server does not answer SIZE, so the check never learns the file's size.
        m.noSize = true;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        o.objavi(kProgram, programZVerzijo(QStringLiteral("1.0.0.1")));
        o.verzije(QStringLiteral("1.0.0.1"), QString());

        Preverjanje p(o);
        QCOMPARE(p(), IzidPosodobitve::ProgramZamenjan);
        // An unknown size is kept as 0.
        QCOMPARE(p.pos.fileSize, 0);
        const QStringList napredki = p.napredki();
        // Progress reads "received/0" in thousands of bytes during the transfer; the last value
        // before "posodabljanje..." is "200/0" for the 200000-byte file.
        const qsizetype konec = napredki.indexOf(QStringLiteral("posodabljanje..."));
        QVERIFY(konec > 0);
        QCOMPARE(napredki[konec - 1], QStringLiteral("200/0"));
        // Only "0%" may appear besides the "/0" form, since no percentage can be worked out
        // without a size.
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
        // The full offer is in place; some rows then break one part of it.
        ponudiVse(o);
        if (kaj == QStringLiteral("ver.dat"))
            QVERIFY(QFile::remove(QDir(o.server->root()).filePath(QStringLiteral("ver.dat"))));
        if (kaj == QStringLiteral("program"))
            QVERIFY(QFile::remove(QDir(o.server->root()).filePath(kProgram)));
        PosodobitevNastavitve n = o.nastavitve();
        if (kaj == QStringLiteral("password"))
            n.ftp_pass = QStringLiteral("napačno");
        if (kaj == QStringLiteral("folder"))
            n.ftp_path = QStringLiteral("ni_mape");
        if (kaj == QStringLiteral("port")) {
            // prost is destroyed at the end of this block and stops listening, so the chosen port
            // is free and nothing answers there.
            QTcpServer prost;
            QVERIFY(prost.listen(QHostAddress::LocalHost));
            n.ftp_addr = QStringLiteral("127.0.0.1:") + QString::number(prost.serverPort());
        }
        // The system takes the connection; nobody ever answers on it.
        QTcpServer tih;
        if (kaj == QStringLiteral("silent")) {
            QVERIFY(tih.listen(QHostAddress::LocalHost));
            n.ftp_addr = QStringLiteral("127.0.0.1:") + QString::number(tih.serverPort());
            // Lowers the wait limit to 1, so the check gives up on the silent server soon.
            n.mejaCakanja = 1;
        }

        Preverjanje p(o);
        // Every row counts as a connection error, the missing program file too, and nothing
        // installed changes.
        QCOMPARE(p(n), IzidPosodobitve::NapakaPovezave);
        QCOMPARE(preberi(o.stanje.completeName), kStar);
        QVERIFY(!QFileInfo::exists(o.stanje.completeName + QStringLiteral(".old")));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
        // Nothing listening: the check stops after "Povezovanje...". A silent server is never
        // reported as connected. In the other rows a connection existed and was closed.
        if (kaj == QStringLiteral("port"))
            QCOMPARE(p.statusi(), (QStringList{"Iskanje...", "Povezovanje..."}));
        else if (kaj == QStringLiteral("silent"))
            QVERIFY(p.statusi().contains(QStringLiteral("Povezovanje...")));
        else
            QCOMPARE(p.statusi().last(), QStringLiteral("Povezava zaključena"));
    }

    // A server name that cannot be one is a fault of the delivery, not of the network: the check
    // says so without trying to connect.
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
        // Refused outright, with the setting named in the reason.
        QCOMPARE(p(n), IzidPosodobitve::Zavrnjeno);
        QVERIFY2(p.pos.razlog.contains(QStringLiteral("(ftp_addr) ni veljaven")),
                 qPrintable(p.pos.razlog));
        // No status was shown and the server saw no command, so no connection was tried.
        QCOMPARE(p.statusi(), QStringList());
        QCOMPARE(o.server->commands(), QStringList());
    }

    // A version list that is not the publisher's, is older than one accepted before (a
    // replay), has expired (a freeze) or is not one at all: nothing is fetched after it and
    // nothing installed changes, and the reason is given.
    void versionListRefused_data() {
        QTest::addColumn<QString>("kaj");
        QTest::addColumn<QString>("razlog");
        // The four signature rows share one reason, so the user is not told which of them it was.
        const QString nepodpisan = QStringLiteral("ni podpisan s ključem izdajatelja");
        QTest::newRow("signed by another key") << "other key" << nepodpisan;
        QTest::newRow("signature of other bytes") << "bad" << nepodpisan;
        QTest::newRow("no signature") << "missing" << nepodpisan;
        QTest::newRow("signature not base64") << "not base64" << nepodpisan;
        QTest::newRow("no publisher key") << "no key"
                                          << "ključa izdajatelja (publisher_key)";
        QTest::newRow("publisher key of the wrong length") << "short key"
                                                           << "ključa izdajatelja (publisher_key)";
        // Sequence 5 is stored as accepted, and a list with sequence 4 is then published.
        QTest::newRow("older than one accepted")
            << "replay"
            << "starejši seznam verzij (zaporedna številka 4), kot je bil že sprejet (5)";
        // The reason shows the last valid day in the dd.MM.yyyy form.
        QTest::newRow("expired yesterday")
            << "expired"
            << QStringLiteral("zastarel seznam verzij (veljal je do %1)")
                   .arg(danes().addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
        QTest::newRow("only the two lines older programs read") << "two lines"
                                                                << "ni v pravilni obliki";
        QTest::newRow("a sequence that is not a number") << "sequence"
                                                         << "ni v pravilni obliki";
        QTest::newRow("a digest in capitals") << "capitals"
                                              << "ni v pravilni obliki";
        QTest::newRow("larger than 64 KiB") << "large"
                                            << "večji od 64 KiB";
    }
    void versionListRefused() {
        QFETCH(QString, kaj);
        QFETCH(QString, razlog);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        // No database in the folder, so nicNamesceno is called below with false.
        ponudiVse(o, false);
        const QString ver = QDir(o.server->root()).filePath(QStringLiteral("ver.dat"));
        const QString sig = ver + QStringLiteral(".sig");
        // Signed properly, but not what the program takes.
        const auto podpisan = [&](const QByteArray &besedilo) {
            QVERIFY(o.server->put(QStringLiteral("ver.dat"), besedilo));
            QVERIFY(o.server->put(QStringLiteral("ver.dat.sig"), o.kljuc.podpis(besedilo)));
        };
        // Signed by a newly made key, not the one in the settings.
        if (kaj == QStringLiteral("other key"))
            QVERIFY(o.server->put(QStringLiteral("ver.dat.sig"),
                                  TestniKljuc().podpis(o.besediloSeznama())));
        if (kaj == QStringLiteral("bad"))
            QVERIFY(o.server->put(QStringLiteral("ver.dat.sig"),
                                  o.kljuc.podpis(o.besediloSeznama() + "x")));
        if (kaj == QStringLiteral("missing"))
            QVERIFY(QFile::remove(sig));
        if (kaj == QStringLiteral("not base64"))
            QVERIFY(o.server->put(QStringLiteral("ver.dat.sig"), "to ni podpis\n"));
        quint64 sprejeto = 0;
        if (kaj == QStringLiteral("replay")) {
            sprejeto = 5;
            // Records that sequence 5 was already accepted, as an earlier check would have.
            QVERIFY((SpominPosodobitev{sprejeto, {}}.zapisi(o.vProgramu(imeSpomina))));
            // Republishes the list with sequence 4.
            o.verzije(QStringLiteral("1.0.0.1"), QStringLiteral("3.0.99.0"), 4);
        }
        if (kaj == QStringLiteral("expired")) {
            // Moves the expiry to yesterday and republishes the signed list.
            o.seznam->veljaDo = danes().addDays(-1);
            o.objaviSeznam();
        }
        if (kaj == QStringLiteral("two lines"))
            podpisan("1.0.0.1\r\n3.0.99.0\r\n");
        if (kaj == QStringLiteral("sequence"))
            podpisan(QByteArray(o.besediloSeznama()).replace("\r\n1\r\n", "\r\n-1\r\n"));
        if (kaj == QStringLiteral("capitals")) {
            // Index 4 is the first digest line after the four header lines. Its first 64
            // characters are the hex SHA-256, made upper case.
            QList<QByteArray> vrstice = o.besediloSeznama().split('\n');
            vrstice[4] = vrstice[4].left(64).toUpper() + vrstice[4].mid(64);
            podpisan(vrstice.join('\n'));
        }
        if (kaj == QStringLiteral("large"))
            podpisan(o.besediloSeznama() + QByteArray(70000, '\n'));
        PosodobitevNastavitve n = o.nastavitve();
        if (kaj == QStringLiteral("no key"))
            n.publisher_key.clear();
        if (kaj == QStringLiteral("short key"))
            n.publisher_key = QString::fromLatin1(QByteArray(31, 'k').toBase64());

        Preverjanje p(o);
        QCOMPARE(p(n), IzidPosodobitve::Zavrnjeno);
        QVERIFY2(p.pos.razlog.contains(razlog), qPrintable(p.pos.razlog));
        nicNamesceno(o, false);
        QVERIFY(!p.pos.knjizniceZamenjane);
        // Nothing but the list and its signature, and without a key to check them, not even
        // those.
        const QStringList pridobljeno = o.pridobljeno();
        // Only the list and its signature may be fetched.
        for (const QString &ime : pridobljeno)
            QVERIFY2(ime.startsWith(QStringLiteral("ver.dat")), qPrintable(ime));
        // "other key" also ends in "key" but has a valid key in the settings, so only "no key" and
        // "short key" fetch nothing at all.
        QCOMPARE(pridobljeno.isEmpty(), kaj.endsWith(QStringLiteral("key")) && kaj != "other key");
        // The stored sequence is unchanged: 0 when none was stored, 5 in the replay row.
        QCOMPARE(SpominPosodobitev::beri(o.vProgramu(imeSpomina)).zaporedje, sprejeto);
    }

    // The highest sequence number accepted is kept beside the settings; the same list may come
    // again, and a list is good through its last day.
    void acceptedSequenceIsKept_data() {
        QTest::addColumn<quint64>("prej");
        QTest::addColumn<quint64>("seznam");
        QTest::addColumn<int>("dniVeljave");
        // prej is the stored sequence (0 for none), seznam the list's, and dniVeljave how many
        // days from today the list stays valid.
        QTest::newRow("first list") << quint64(0) << quint64(1) << 30;
        QTest::newRow("the same list again") << quint64(7) << quint64(7) << 30;
        QTest::newRow("a newer list") << quint64(7) << quint64(12) << 30;
        QTest::newRow("its last day") << quint64(1) << quint64(1) << 0;
    }
    void acceptedSequenceIsKept() {
        QFETCH(quint64, prej);
        QFETCH(quint64, seznam);
        QFETCH(int, dniVeljave);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        // With prej 0, no stored file exists before the check.
        if (prej > 0)
            QVERIFY((SpominPosodobitev{prej, {}}.zapisi(o.vProgramu(imeSpomina))));
        o.verzije(QStringLiteral("1.0.0.0"), QString(), seznam);
        // 0 days means the list expires today and must still be accepted.
        o.seznam->veljaDo = danes().addDays(dniVeljave);
        o.objaviSeznam();

        Preverjanje p(o);
        QCOMPARE(p(), IzidPosodobitve::NiNoveVerzije);
        // The stored number becomes the list's: 7 then 12 stores 12, and 7 again stays 7.
        QCOMPARE(SpominPosodobitev::beri(o.vProgramu(imeSpomina)).zaporedje, seznam);
        // The file is readable by the user alone, as the list is.
        QCOMPARE(dovoljenja(o.vProgramu(imeSpomina)), mode_t(0600));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
    }

    // A file that is not the one the version list names is never put in place: the whole
    // update stops, the libraries both stay or both go.
    void filesRefused_data() {
        QTest::addColumn<QString>("datoteka");
        QTest::addColumn<QString>("kaj");
        QTest::addColumn<QString>("razlog");
        // Four rows for each of the four files.
        for (const char *d : {"Taborin", "libssl.so.3", "libcrypto.so.3", "data.mdb"}) {
            const QString ime = QString::fromLatin1(d);
            QTest::addRow("%s, another file under its name", d)
                << ime << "other"
                << ime + QStringLiteral(" s strežnika za posodobitve se ne ujema");
            QTest::addRow("%s, not in the list", d)
                << ime << "unlisted" << ime + QStringLiteral(" ni v podpisanem seznamu");
            QTest::addRow("%s, cut short", d)
                << ime << "truncated"
                << ime + QStringLiteral(" s strežnika za posodobitve ni prispela cela");
            QTest::addRow("%s, more bytes than announced", d)
                << ime << "grow"
                << QStringLiteral("za datoteko ") + ime + QStringLiteral(" poslal več");
        }
        // With no size announced, a short file can only be caught by its digest. The reason is
        // then the mismatch one, matched here by its common start.
        QTest::newRow("Taborin, cut short on a server without SIZE")
            << "Taborin"
            << "truncated, no size"
            << "Taborin s strežnika za posodobitve se ne";
    }
    void filesRefused() {
        QFETCH(QString, datoteka);
        QFETCH(QString, kaj);
        QFETCH(QString, razlog);
        FtpTestServer::Options m;
        if (kaj.startsWith(QStringLiteral("truncated")))
            m.truncate << datoteka + QStringLiteral("=5");
        m.noSize = kaj == QStringLiteral("truncated, no size");
        if (kaj == QStringLiteral("grow"))
            m.grow << datoteka + QStringLiteral("=3000000");
        UpdateOkolje o;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        const bool baza = datoteka == kBaza;
        ponudiVse(o, !baza, datoteka != kProgram);
        if (kaj == QStringLiteral("other"))
            QVERIFY(
                o.server->put(datoteka, preberi(QDir(o.server->root()).filePath(datoteka)) + "x"));
        if (kaj == QStringLiteral("unlisted")) {
            // Dropped from the list, which is signed again without it.
            o.vSeznamu.remove(datoteka);
            o.objaviSeznam();
        }

        Preverjanje p(o);
        QCOMPARE(p(), IzidPosodobitve::Zavrnjeno);
        QVERIFY2(p.pos.razlog.contains(razlog), qPrintable(p.pos.razlog));
        nicNamesceno(o, !baza);
        QVERIFY(!p.pos.knjizniceZamenjane);
        // A file the list does not name is not even fetched.
        if (kaj == QStringLiteral("unlisted"))
            QVERIFY(!o.pridobljeno().contains(datoteka));
    }

    // A download never keeps more than the announced size: the transfer stops at the first
    // chunk that would pass it, whatever the server goes on sending.
    void aDownloadStopsAtItsLimit() {
        FtpTestServer::Options m;
        // The server goes on sending well past the 100000 bytes it announces.
        m.grow << QStringLiteral("velika=50000000");
        UpdateOkolje o;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        o.objavi(QStringLiteral("velika"), QByteArray(100000, 'v'));
        FtpOdjemalec::Nastavitve n;
        n.streznik = o.server->address();
        n.uporabnik = o.server->options().user;
        n.geslo = o.server->options().password;
        n.tls = false;
        // The FTP client is driven directly, over plain FTP, with a stop object of its own.
        FtpOdjemalec ftp(n, {}, std::make_shared<Prekinitev>());
        QVERIFY(ftp.povezi());
        QCOMPARE(ftp.velikost(QStringLiteral("velika")), std::optional<qint64>(100000));
        qint64 prejeto = 0;
        // The callback counts the bytes and always asks to go on; the last argument is the limit.
        const FtpIzid izid = ftp.prenesi(
            QStringLiteral("velika"),
            [&](QByteArrayView kos) {
                prejeto += kos.size();
                return true;
            },
            100000);
        QVERIFY(!izid);
        QCOMPARE(izid.napaka().vrsta, FtpNapaka::Vrsta::Prevelika);
        // Chunks up to the limit are passed on, and none past it.
        QCOMPARE(prejeto, qint64(100000));
        // The version list the same way: 64 KiB at most.
        o.objavi(QStringLiteral("ver.dat"), QByteArray(najvecSeznam + 1, 'v'), false);
        const FtpOdjemalec::Vsebina v =
            ftp.prenesiVPomnilnik(QStringLiteral("ver.dat"), najvecSeznam);
        QVERIFY(!v.izid);
        QCOMPARE(v.izid.napaka().vrsta, FtpNapaka::Vrsta::Prevelika);
        // Bytes kept in memory stay within the limit too.
        QVERIFY(v.podatki.size() <= najvecSeznam);
    }

    // Another user's file under the name the program was once fetched to, in a temporary
    // folder everyone writes, and a link where the version list is kept: neither is read,
    // continued or written through. What is installed comes from the server alone.
    void aSharedTemporaryFolderIsNeverTrusted() {
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        // Sticky and writable by everyone, like a shared temporary folder.
        QVERIFY(::chmod(QFile::encodeName(o.stanje.tempPath).constData(), 01777) == 0);
        const QByteArray nov = programZVerzijo(QStringLiteral("1.0.0.1"));
        o.program(kStar);
        o.baza();
        o.objavi(kProgram, nov);
        o.verzije(QStringLiteral("1.0.0.1"), QString());
        // The start of the real file followed by something else: a partial download to resume.
        const QString podtaknjen = o.vZacasni(QStringLiteral("Taborin.new"));
        // The first 1000 bytes are real, so a resumed download would match at the start and end
        // with 5000 foreign bytes.
        const QByteArray tuje = nov.left(1000) + QByteArray(5000, 'x');
        ustvari(podtaknjen, tuje);
        // When running as root, the planted file is given another owner, so it is not the tester's
        // own.
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(podtaknjen).constData(), 65534, 65534) == 0);
        const QString tarca = o.mapa.filePath(QStringLiteral("tarca"));
        ustvari(tarca, "ne spreminjaj");
        // Where the list is kept lies a symlink to tarca.
        QVERIFY(QFile::link(tarca, o.vZacasni(QStringLiteral("ver.dat"))));

        Preverjanje p(o);
        QCOMPARE(p(), IzidPosodobitve::ProgramZamenjan);
        QCOMPARE(preberi(o.stanje.completeName), nov);
        // The planted file, the target and the link are all left as they were.
        QCOMPARE(preberi(podtaknjen), tuje);
        QCOMPARE(preberi(tarca), QByteArray("ne spreminjaj"));
        QVERIFY(QFileInfo(o.vZacasni(QStringLiteral("ver.dat"))).isSymLink());
        // Nothing continued: the only REST is libcurl's question whether the server has it.
        for (const QString &c : o.server->commands())
            QVERIFY2(!c.startsWith(QStringLiteral("REST ")) || c == QStringLiteral("REST 0"),
                     qPrintable(c));
    }

    // Whatever changes the checked files before they are in place (here, as the same user, the
    // most anyone could) is found where they stand, and the old files come back.
    void aFileChangedAfterItsCheck_data() {
        QTest::addColumn<QString>("datoteka");
        QTest::addColumn<bool>("zamenjana");
        // Each file is either written into in place or replaced by another file.
        for (const char *d : {"Taborin", "libcrypto.so.3", "data.mdb"}) {
            QTest::addRow("%s, written into", d) << QString::fromLatin1(d) << false;
            QTest::addRow("%s, replaced", d) << QString::fromLatin1(d) << true;
        }
    }
    void aFileChangedAfterItsCheck() {
        QFETCH(QString, datoteka);
        QFETCH(bool, zamenjana);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        const bool baza = datoteka == kBaza;
        // The same folder shaping as in filesRefused.
        ponudiVse(o, !baza, datoteka != kProgram);
        Preverjanje p(o);
        QStringList videne;
        // The hook gets the paths of the checked files just before the swap. The file under test
        // is the one whose name starts with a dot, the file's name and another dot.
        p.pos.predZamenjavo = [&](const QStringList &poti) {
            videne << poti;
            for (const QString &pot : poti) {
                if (!QFileInfo(pot).fileName().startsWith(u'.' + datoteka + u'.'))
                    continue;
                if (zamenjana) {
                    // A different program is renamed over the checked path, so a new file stands
                    // there.
                    const QString druga = pot + QStringLiteral("-druga");
                    ustvari(druga, programZVerzijo(QStringLiteral("6.6.6.6")));
                    QVERIFY(::chmod(QFile::encodeName(druga).constData(), 0755) == 0);
                    QVERIFY(::rename(QFile::encodeName(druga).constData(),
                                     QFile::encodeName(pot).constData()) == 0);
                } else {
                    // 11 bytes written at offset 100 into the same file.
                    QFile f(pot);
                    QVERIFY(f.open(QIODevice::ReadWrite));
                    QVERIFY(f.seek(100));
                    QCOMPARE(f.write("podtaknjeno"), qint64(11));
                }
            }
        };
        QCOMPARE(p(), IzidPosodobitve::Zavrnjeno);
        // The hook must have run, or the test proves nothing.
        QVERIFY(!videne.isEmpty());
        // The exact reason names the file under test.
        QCOMPARE(p.pos.razlog, QStringLiteral("Datoteka %1 se je po preverjanju spremenila, zato "
                                              "ni nameščeno nič.")
                                   .arg(datoteka));
        nicNamesceno(o, !baza);
    }

    // A signed file that is not a program for this machine, carries another version, or does
    // not answer --version with the announced one is never put in place.
    void aNewProgramMustStart_data() {
        QTest::addColumn<QByteArray>("nov");
        QTest::addColumn<QString>("razlog");
        const QString ni = QStringLiteral("ni program za ta računalnik");
        const QString neZazene = QStringLiteral("ne zažene pravilno (na --version ne odgovori z "
                                                "verzijo 1.0.0.1)");
        // Empty, a shell script with the right marker, and an executable for another machine all
        // count as not a program for this machine.
        QTest::newRow("empty") << QByteArray() << ni;
        QTest::newRow("not a program")
            << QByteArray("#!/bin/sh\necho Taborin 1.0.0.1\n" + QByteArray(1, '\0') +
                          "TABORIN_FILE_VERSION=1.0.0.1" + QByteArray(1, '\0'))
            << ni;
        QTest::newRow("for another machine")
            << zaDrugoNapravo(programZVerzijo(QStringLiteral("1.0.0.1"))) << ni;
        QTest::newRow("another version inside") << programZVerzijo(QStringLiteral("1.0.0.2"))
                                                << "je verzije 1.0.0.2, napovedana pa je 1.0.0.1";
        // The last three rows have the right marker but answer --version wrongly, fail, or never
        // answer.
        QTest::newRow("answers another version")
            << programZVerzijo(QStringLiteral("1.0.0.1"), 200000, OdzivPrograma::Napacen)
            << neZazene;
        QTest::newRow("fails") << programZVerzijo(QStringLiteral("1.0.0.1"), 200000,
                                                  OdzivPrograma::Neuspesen)
                               << neZazene;
        QTest::newRow("never answers")
            << programZVerzijo(QStringLiteral("1.0.0.1"), 200000, OdzivPrograma::NeOdgovori)
            << neZazene;
    }
    void aNewProgramMustStart() {
        QFETCH(QByteArray, nov);
        QFETCH(QString, razlog);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        o.program(kStar);
        o.baza();
        o.objavi(kProgram, nov);
        o.verzije(QStringLiteral("1.0.0.1"), QString());
        Preverjanje p(o);
        // A start limit of 2, so the row that never answers ends without a long wait.
        p.pos.mejaZagona = 2;
        QCOMPARE(p(), IzidPosodobitve::Zavrnjeno);
        QVERIFY2(p.pos.razlog.contains(razlog), qPrintable(p.pos.razlog));
        nicNamesceno(o);
    }

    // An installed program whose folder the user may not write: the new program could not be
    // put in place, so it is not fetched at all. The user is told once for each version, and
    // the program goes on.
    void aProgramFolderThatCannotBeWritten() {
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        // The installed program lies outside the environment's program folder, in a folder made
        // read-only below.
        const QString namesceno = o.mapa.filePath(QStringLiteral("namesceno"));
        QVERIFY(QDir().mkpath(namesceno));
        const QString programska = namesceno + QStringLiteral("/Taborin");
        ustvari(programska, kStar);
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
        // The root stays reachable by everyone and writable by its owner alone.
        QVERIFY(QFile::setPermissions(o.mapa.path(), beri | QFileDevice::WriteOwner));
        // The program file can be read and run but not written.
        QVERIFY(QFile::setPermissions(programska, beri));
        // The environment's program and temporary folders are open to everyone.
        for (const QString &mapa : {o.stanje.pathName, o.stanje.tempPath})
            QVERIFY(QFile::setPermissions(mapa, vsi));
        // Set last: the folder of the installed program can no longer be written.
        QVERIFY(QFile::setPermissions(namesceno, beri));

        const auto preveri = [&] {
            return preveriVProcesu(o, programska, [&](QProcess &proces) {
                testi::kotNeprivilegiran(proces);
                QProcessEnvironment okolje = QProcessEnvironment::systemEnvironment();
                // HOME and TMPDIR point to the writable temporary folder, so the child writes
                // nothing elsewhere.
                okolje.insert(QStringLiteral("HOME"), o.stanje.tempPath);
                okolje.insert(QStringLiteral("TMPDIR"), o.stanje.tempPath);
                proces.setProcessEnvironment(okolje);
            });
        };
        // Two checks in a row: the first must tell the user, the second must not.
        const QStringList prvic = preveri();
        const QStringList drugic = preveri();
        QFile::setPermissions(namesceno, vsi); // so the folder can be removed
        const QString niNove = QString::number(int(IzidPosodobitve::NiNoveVerzije));
        // Results come back as numbers, so the expected one is formatted the same way.
        QCOMPARE(prvic.value(0), niNove);
        QVERIFY2(prvic.value(1).contains(QStringLiteral("nova verzija programa (1.0.0.1), vendar "
                                                        "se program ne more sam posodobiti")),
                 qPrintable(prvic.join(u'|')));
        // The notice names the folder that cannot be written.
        QVERIFY(prvic.value(1).contains(namesceno));
        QCOMPARE(drugic.value(0), niNove);
        QCOMPARE(drugic.value(1), QString());
        // Each check fetched only the list and its signature.
        QCOMPARE(o.pridobljeno(),
                 (QStringList{"ver.dat", "ver.dat.sig", "ver.dat", "ver.dat.sig"}));
        QCOMPARE(preberi(programska), kStar);
        QCOMPARE(skrite(namesceno), QStringList());
    }

    // Without libcurl on the system the check says so, rather than failing in silence.
    void withoutLibcurl() {
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        ponudiVse(o);
        const QStringList izpis = preveriVProcesu(o, o.stanje.completeName, [](QProcess &p) {
            QProcessEnvironment okolje = QProcessEnvironment::systemEnvironment();
            // A library preloaded into the child, named by the build through BREZ_CURL.
            okolje.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BREZ_CURL));
            p.setProcessEnvironment(okolje);
        });
        QCOMPARE(izpis.value(0), QString::number(int(IzidPosodobitve::Zavrnjeno)));
        QCOMPARE(izpis.value(2), QStringLiteral("Posodobitve ni mogoče preveriti, ker v sistemu "
                                                "ni knjižnice libcurl (libcurl-gnutls.so.4)."));
        // The server saw no command at all.
        QCOMPARE(o.server->commands(), QStringList());
        nicNamesceno(o);
    }

    // A rename that fails while the files are put in place leaves the old ones, working.
    void aFailedRenameRestoresTheOld_data() {
        QTest::addColumn<bool>("program");
        QTest::addColumn<int>("neuspesen");
        // neuspesen is the number of the rename call that fails: the first in the two single rows,
        // the second when libssl moves first and libcrypto fails next.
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
        // Counts every rename. The chosen call fails with EIO, and all others do the real rename.
        p.pos.preimenuj = [&](const char *od, const char *na) {
            if (++klicev == neuspesen) {
                errno = EIO;
                return -1;
            }
            return ::rename(od, na);
        };
        QCOMPARE(p(), IzidPosodobitve::Zavrnjeno);
        // The reason begins with this fixed line; the details of the failed rename follow it.
        QVERIFY2(p.pos.razlog.startsWith(QStringLiteral("Novih datotek ni bilo mogoče postaviti "
                                                        "na mesto; ostajajo prejšnje.\n")),
                 qPrintable(p.pos.razlog));
        QCOMPARE(preberi(o.stanje.completeName), pravi);
        QCOMPARE(preberi(o.vProgramu(kSsl)), QByteArray("star ssl"));
        // Both libraries are back as they were, not just the one whose rename failed.
        QCOMPARE(preberi(o.vProgramu(kCrypto)), libcrypto("3.0.50"));
        QVERIFY(!QFileInfo::exists(o.stanje.completeName + QStringLiteral(".old")));
        QVERIFY(!QFileInfo::exists(o.vProgramu(kSsl + QStringLiteral(".old"))));
        QVERIFY(!QFileInfo::exists(o.vProgramu(kCrypto + QStringLiteral(".old"))));
        QCOMPARE(skrite(o.stanje.pathName), QStringList());
        QVERIFY(!p.pos.knjizniceZamenjane);
        // The program left in place still runs and reports the build's version.
        QCOMPARE(verzijaZagnanega(o.stanje.completeName),
                 QByteArray("Taborin " TABORIN_VERSION "\n"));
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
        // The proxy settings go into the environment's state before Preverjanje is made from it.
        o.stanje.pEnabled = omogocen;
        o.stanje.pHost = QStringLiteral("127.0.0.1");
        o.stanje.pPort = proxy.port();
        // libcurl would take these on its own; the program decides instead.
        const QByteArray mrtev = "http://127.0.0.1:1";
        // A dead proxy in the environment: any use of it would make the check fail to connect.
        qputenv("ftp_proxy", mrtev);
        qputenv("all_proxy", mrtev);

        Preverjanje p(o);
        const IzidPosodobitve izid = p();
        // Removed before any comparison, since a failing QCOMPARE returns from the slot and would
        // leave them set for later tests.
        qunsetenv("ftp_proxy");
        qunsetenv("all_proxy");
        QCOMPARE(izid, IzidPosodobitve::NiNoveVerzije);
        const QStringList tuneli = proxy.tunnels();
        if (omogocen) {
            // At least two tunnels: the control connection and a data connection.
            QVERIFY2(tuneli.size() >= 2, qPrintable(tuneli.join(u'|')));
            // The first tunnel goes to the FTP server's address.
            QCOMPARE(tuneli.first(), QStringLiteral("CONNECT ") + o.server->address());
        } else {
            QCOMPARE(tuneli, QStringList());
        }
    }

    // A stop from another thread ends a check that waits on a silent server at once, and one
    // about to put files in place before it does.
    void aStopEndsTheCheck_data() {
        QTest::addColumn<bool>("tih");
        QTest::newRow("waiting for a greeting") << true;
        QTest::newRow("before the swap") << false;
    }
    void aStopEndsTheCheck() {
        QFETCH(bool, tih);
        UpdateOkolje o;
        QVERIFY2(o.pripravi(), qPrintable(o.napaka));
        ponudiVse(o);
        QTcpServer tihi;
        QVERIFY(tihi.listen(QHostAddress::LocalHost));
        PosodobitevNastavitve n = o.nastavitve();
        // In the silent row the check connects to a listener that never greets.
        if (tih)
            n.ftp_addr = QStringLiteral("127.0.0.1:") + QString::number(tihi.serverPort());
        Preverjanje p(o);
        // In the other row the check stops itself from the hook just before the swap.
        p.pos.predZamenjavo = [&](const QStringList &) { p.pos.prekini(); };
        std::optional<IzidPosodobitve> izid;
        // The check runs on another thread, and the result is read only after join.
        std::thread nit([&] { izid = p(n); });
        if (tih) {
            // Gives the check time to be waiting for the greeting before the stop.
            QTest::qWait(500);
            p.pos.prekini();
        }
        nit.join();
        // Both rows end as stopped, with nothing installed.
        QVERIFY(izid == IzidPosodobitve::Prekinjeno);
        nicNamesceno(o);
        QVERIFY(!p.pos.knjizniceZamenjane);
    }

    // Explicit FTP over TLS: the password and the files travel encrypted, and a server without
    // TLS or with a certificate that does not prove its name is refused before the login.
    void tls_data() {
        QTest::addColumn<QString>("kaj");
        QTest::addColumn<IzidPosodobitve>("izid");
        QTest::addColumn<QString>("razlog");
        QTest::newRow("a TLS server") << "tls" << IzidPosodobitve::ProgramZamenjan << "";
        QTest::newRow("a server without TLS") << "plain" << IzidPosodobitve::Zavrnjeno
                                              << "ne omogoča šifrirane povezave (FTP prek TLS)";
        QTest::newRow("a certificate of a CA nobody trusts")
            << "unknown CA" << IzidPosodobitve::Zavrnjeno
            << "njegovega potrdila ni mogoče preveriti";
        QTest::newRow("a certificate for another name")
            << "other name" << IzidPosodobitve::Zavrnjeno
            << "njegovega potrdila ni mogoče preveriti";
    }
    void tls() {
        QFETCH(QString, kaj);
        QFETCH(IzidPosodobitve, izid);
        QFETCH(QString, razlog);
        QString napaka;
        // In the "other name" row the certificate names drugi.example, while the client connects
        // to 127.0.0.1.
        const auto certifikati = TestCertificates::make({kaj == QStringLiteral("other name")
                                                             ? QStringLiteral("drugi.example")
                                                             : QStringLiteral("127.0.0.1")},
                                                        &napaka);
        QVERIFY2(certifikati, qPrintable(napaka));
        // A second, unrelated CA, the one the "unknown CA" row gives the client.
        const auto drugi = TestCertificates::make({QStringLiteral("127.0.0.1")}, &napaka);
        QVERIFY2(drugi, qPrintable(napaka));
        FtpTestServer::Options m;
        // The plain row gives the server no certificate, so it offers no TLS.
        if (kaj != QStringLiteral("plain")) {
            m.certFile = certifikati->certFile();
            m.keyFile = certifikati->keyFile();
        }
        UpdateOkolje o;
        QVERIFY2(o.pripravi(m), qPrintable(o.napaka));
        ponudiVse(o);
        PosodobitevNastavitve n = o.nastavitve();
        // Every row requires TLS on the client's side.
        n.tls = true;
        n.ca_file = kaj == QStringLiteral("unknown CA") ? drugi->caFile() : certifikati->caFile();

        Preverjanje p(o);
        const IzidPosodobitve dobljen = p(n);
        QVERIFY2(p.pos.razlog.contains(razlog), qPrintable(p.pos.razlog));
        QCOMPARE(dobljen, izid);
        const QStringList ukazi = o.server->verbs();
        if (izid == IzidPosodobitve::ProgramZamenjan) {
            QCOMPARE(preberi(o.stanje.completeName), programZVerzijo(QStringLiteral("1.0.0.1")));
            // TLS before the account, the data connections protected.
            QCOMPARE(ukazi.value(0), QStringLiteral("AUTH"));
            QVERIFY(o.server->commands().contains(QStringLiteral("AUTH TLS")));
            QVERIFY(o.server->commands().contains(QStringLiteral("PROT P")));
            // TLS is set up before the password is sent.
            QVERIFY(ukazi.indexOf(QStringLiteral("AUTH")) < ukazi.indexOf(QStringLiteral("PASS")));
        } else {
            nicNamesceno(o);
            // The account never crossed the connection.
            QVERIFY2(!ukazi.contains(QStringLiteral("USER")), qPrintable(ukazi.join(u' ')));
            QVERIFY(!ukazi.contains(QStringLiteral("PASS")));
        }
    }
};

// `--preveri PROGRAM PATHNAME TEMPPATH ADDR USER PASS KEY`: one check as the program file PROGRAM
// would run it over plain FTP; prints how it ended, as a number, then on a line each what the
// user is to be told once and why the check refused.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // Nine arguments: the executable, --preveri and the seven values preveriVProcesu passes.
    if (argc == 9 && std::strcmp(argv[1], "--preveri") == 0) {
        const QStringList a = QCoreApplication::arguments();
        PosodobitevMape mape;
        mape.program = a[2];
        mape.pathName = a[3];
        mape.tempPath = a[4];
        // Built from the folders given, not from a running program's state.
        Posodobitev pos(mape);
        PosodobitevNastavitve n;
        n.ftp_addr = a[5];
        n.ftp_user = a[6];
        n.ftp_pass = a[7];
        n.publisher_key = a[8];
        // Plain FTP, since the test server here has no certificate.
        n.tls = false;
        const IzidPosodobitve izid = pos.preveriPosodobitev(n, true);
        // Three lines: the result as a number, then the notice and the reason, which
        // preveriVProcesu splits apart again.
        std::printf("%d\n%s\n%s\n", int(izid), pos.obvestilo.toUtf8().constData(),
                    pos.razlog.toUtf8().constData());
        // Always 0 in this mode; the result travels in the output.
        return 0;
    }
    TstPosodobitev t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_posodobitev.moc"
