#include "datoteke.h"
#include "enainstanca.h"
#include "ftptestserver.h"
#include "inifile.h"
#include "openssltest.h"
#include "verzija.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using testi::preberi;

namespace {

const QString kProgram = QStringLiteral("Taborin");

// The processes whose parent is this test: the programs it started, and (as it is their
// subreaper) the programs those started in turn.
QList<pid_t> otroci() {
    QList<pid_t> out;
    const QString jaz = QString::number(::getpid());
    for (const QString &ime : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool stevilo = false;
        const pid_t pid = ime.toInt(&stevilo);
        if (!stevilo)
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so count from its end.
        const QByteArray stat = preberi(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> polja = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (polja.size() > 1 && polja[1] == jaz.toLatin1())
            out << pid;
    }
    return out;
}

} // namespace

// The real program: its command line, what it links and loads, and an update of itself from a
// real server. Every run gets folders of its own and no process outlives its test.
class TstProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> okolje;
    std::vector<std::unique_ptr<QProcess>> procesi;

    QString v(const QString &ime) const { return okolje->filePath(ime); }
    QString program() const { return v(QStringLiteral("program/Taborin")); }
    QString zapis() const { return v(QStringLiteral("roka.log")); }

    // A delivery of the program in a folder of its own with these deployment settings.
    void namesti(const QByteArray &namestitev, const QString &izvor = TABORIN_PROGRAM) {
        QDir(okolje->path()).mkpath(QStringLiteral("program"));
        if (!QFile::copy(izvor, program()))
            qFatal("cannot copy the program");
        testi::ustvari(v(QStringLiteral("program/Taborin.deploy.ini")), namestitev);
    }

    QProcessEnvironment env(const QStringList &odgovori = {}) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char *ime : {"HOME", "TEMP", "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                                "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            e.insert(QLatin1String(ime), v(QString::fromLatin1(ime).toLower()));
        for (const char *ime : {"TABORIN_RESTARTED", "ftp_proxy", "FTP_PROXY", "all_proxy",
                                "ALL_PROXY", "DBUS_SESSION_BUS_ADDRESS"})
            e.remove(QLatin1String(ime));
        e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ROKA));
        e.insert(QStringLiteral("ROKA_ZAPIS"), zapis());
        e.insert(QStringLiteral("ROKA_ODGOVORI"), odgovori.join(u','));
        return e;
    }

    QProcess *zazeni(const QStringList &argumenti = {}, const QStringList &odgovori = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env(odgovori));
        p->start(program(), argumenti);
        if (!p->waitForStarted(30000))
            qFatal("cannot start the program");
        procesi.push_back(std::move(p));
        return procesi.back().get();
    }

    // The lines the hand wrote: process id and what it met.
    QList<std::pair<qint64, QString>> zapisi() const {
        QList<std::pair<qint64, QString>> out;
        for (const QString &v : QString::fromUtf8(preberi(zapis())).split(u'\n'))
            if (const qsizetype i = v.indexOf(u' '); i > 0)
                out.append({v.left(i).toLongLong(), v.mid(i + 1)});
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        // The programs a started program starts (the restart) become ours to end.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    }

    void init() {
        okolje = std::make_unique<QTemporaryDir>();
        QVERIFY(okolje->isValid());
        for (const char *m : {"home", "temp", "xdg_runtime_dir", "xdg_data_home", "xdg_config_home",
                              "xdg_cache_home"})
            QVERIFY(QDir(okolje->path()).mkpath(QLatin1String(m)));
        QVERIFY(QFile::setPermissions(v(QStringLiteral("xdg_runtime_dir")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanup() {
        for (auto &p : procesi) {
            p->kill();
            p->waitForFinished(10000);
        }
        procesi.clear();
        for (const pid_t pid : otroci()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        okolje.reset();
    }

    // Answered at once: before the single-instance lock, without a window.
    void versionAndHelp_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("izpis");
        QTest::newRow("--version")
            << "--version"
            << QStringLiteral("^Taborin ") + QRegularExpression::escape(TABORIN_VERSION) + "\\n$";
        QTest::newRow("--help")
            << "--help"
            << "^Uporaba: Taborin \\[SEZNAM\\]\\n(.|\\n)*--version(.|\\n)*--help";
    }
    void versionAndHelp() {
        QFETCH(QString, argument);
        QFETCH(QString, izpis);
        namesti("[deploy]\n");
        QProcess *p = zazeni({argument});
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QString iz = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(QRegularExpression(izpis).match(iz).hasMatch(), qPrintable(iz));
        QVERIFY(!QFileInfo::exists(v(QStringLiteral("xdg_runtime_dir/Taborin.lock"))));
        QVERIFY(!QFileInfo::exists(v(QStringLiteral("program/Taborin.ini"))));
        QCOMPARE(preberi(zapis()), QByteArray());
    }

    // Nothing linked into the program may load OpenSSL: the program chooses which one at start.
    void linksNoOpenSsl() {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(TABORIN_PROGRAM)});
        QVERIFY(ldd.waitForFinished(60000));
        QCOMPARE(ldd.exitCode(), 0);
        const QString izpis = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY(izpis.contains(QStringLiteral("libQt6Core")));
        for (const QString &vrstica : izpis.split(u'\n')) {
            QVERIFY2(!vrstica.contains(QStringLiteral("libssl")), qPrintable(vrstica));
            QVERIFY2(!vrstica.contains(QStringLiteral("libcrypto")), qPrintable(vrstica));
        }
    }

    // The running program has the program folder's pair loaded, no other OpenSSL, and Qt's TLS
    // backend uses it.
    void loadsTheProgramFoldersTls() {
        const std::optional<SistemskiOpenSsl> sistem = sistemskiOpenSsl();
        QVERIFY(sistem);
        namesti("[deploy]\nftp_addr =\n");
        const QString mapa = v(QStringLiteral("program")) + u'/';
        const std::optional<QString> besedilo = spremenjenaKopija(*sistem, mapa);
        QVERIFY(besedilo);
        qputenv("ROKA_TLS", "1");
        QProcess *p = zazeni();
        qunsetenv("ROKA_TLS");
        // Qt's TLS backend, which the mail uses, reports the folder's OpenSSL ...
        const std::pair<qint64, QString> qt{p->processId(), QStringLiteral("tls ") + *besedilo};
        QTRY_VERIFY_WITH_TIMEOUT(zapisi().contains(qt), 30000);
        // ... and no other OpenSSL is loaded beside it.
        QStringList tls;
        for (const QByteArray &vrstica :
             preberi(QStringLiteral("/proc/%1/maps").arg(p->processId())).split('\n')) {
            const qsizetype i = vrstica.indexOf('/');
            if (i >= 0 && (vrstica.endsWith("/libssl.so.3") || vrstica.endsWith("/libcrypto.so.3")))
                tls << QFile::decodeName(vrstica.mid(i));
        }
        QVERIFY(tls.contains(mapa + QStringLiteral("libssl.so.3")));
        QVERIFY(tls.contains(mapa + QStringLiteral("libcrypto.so.3")));
        for (const QString &t : tls)
            QVERIFY2(t.startsWith(mapa), qPrintable(t));
    }

    // The running program updates itself from a real server to a signed higher version; the
    // new one starts, runs its own check and will show the terms again.
    void updatesItself() {
        // The publisher's key, made now, and a server folder prepared as a publisher would.
        FtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QProcess genpkey;
        genpkey.start(QStringLiteral("openssl"),
                      {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                       QStringLiteral("ed25519"), QStringLiteral("-out"),
                       v(QStringLiteral("kljuc.pem"))});
        QVERIFY(genpkey.waitForFinished(30000) && genpkey.exitCode() == 0);
        QVERIFY(QFile::copy(QStringLiteral(TABORIN_VISJI_PROGRAM),
                            QDir(server.root()).filePath(kProgram)));
        QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB),
                            QDir(server.root()).filePath(QStringLiteral("data.mdb"))));
        QProcess objava;
        objava.start(QStringLiteral(PUBLISH_UPDATE),
                     {v(QStringLiteral("kljuc.pem")), server.root()});
        QVERIFY(objava.waitForFinished(60000));
        QCOMPARE(objava.exitCode(), 0);
        const QRegularExpressionMatch kljuc =
            QRegularExpression(QStringLiteral("publisher_key = (\\S+)"))
                .match(QString::fromLatin1(objava.readAllStandardOutput()));
        QVERIFY(kljuc.hasMatch());
        QVERIFY(preberi(QDir(server.root()).filePath(QStringLiteral("ver.dat")))
                    .startsWith(TABORIN_VISJA_VERZIJA "\r\n\r\n1\r\n"));

        namesti("[deploy]\nftp_tls = no\nftp_addr = " + server.address().toLatin1() +
                "\nftp_user = " + server.options().user.toLatin1() +
                "\nftp_pass = " + server.options().password.toLatin1() +
                "\npublisher_key = " + kljuc.captured(1).toLatin1() + "\n");
        QProcess *star = zazeni();
        const qint64 starPid = star->processId();

        // The old program ends by itself once it has started the new one.
        QVERIFY(star->waitForFinished(120000));
        QCOMPARE(star->exitStatus(), QProcess::NormalExit);
        QCOMPARE(star->exitCode(), 0);
        const std::pair<qint64, QString> uspeh{
            starPid, QStringLiteral("sporocilo Program se je uspešno posodobil! Po pritisku na "
                                    "tipko se bo program ponovno zagnal.")};
        QVERIFY(zapisi().contains(uspeh));
        QCOMPARE(verzijaDatoteke(program()).value_or(QString()),
                 QStringLiteral(TABORIN_VISJA_VERZIJA));
        QVERIFY(QFileInfo(program()).isExecutable());
        QCOMPARE(preberi(program()), preberi(QStringLiteral(TABORIN_VISJI_PROGRAM)));
        QVERIFY(QFileInfo::exists(v(QStringLiteral("program/data.mdb"))));
        const IniFile ini(v(QStringLiteral("program/Taborin.ini")));
        QCOMPARE(ini.readInteger(QStringLiteral("Agreement"), QStringLiteral("show"), -1), 1);

        // The new program: a process of the new file that reaches its first activation (it
        // shows a modal window: the terms, or the company dialog of an empty database).
        const auto noviPokazeOkno = [&] {
            for (const auto &[pid, kaj] : zapisi())
                if (pid != starPid && kaj.startsWith(QStringLiteral("okno ")) &&
                    kaj != QStringLiteral("okno UpdateFrm1"))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(noviPokazeOkno(), 60000);
        QList<pid_t> novi;
        for (const pid_t pid : otroci())
            if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program())
                novi << pid;
        QCOMPARE(novi.size(), 1);
        // It holds the single-instance lock, deleted the old program file at its start, checked
        // the server once more and found nothing newer, and left the terms to be shown.
        const auto zaklep = EnaInstanca::zakleni(v(QStringLiteral("xdg_runtime_dir/Taborin.lock")));
        QVERIFY2(zaklep, qPrintable(zaklep.sporocilo()));
        QVERIFY(!*zaklep); // held by the new program
        QVERIFY(!QFileInfo::exists(program() + QStringLiteral(".old")));
        QCOMPARE(
            server.commands().filter(QRegularExpression(QStringLiteral("^RETR ver.dat$"))).size(),
            2);
        QCOMPARE(
            server.commands().filter(QRegularExpression(QStringLiteral("^RETR Taborin$"))).size(),
            1);
        QCOMPARE(ini.readInteger(QStringLiteral("Agreement"), QStringLiteral("show"), -1), 1);
    }

    // What an update killed while it put files in place left beside the program is gone after
    // the next start; hidden files of other names stay.
    void leftoversOfAKilledUpdateGo() {
        namesti("[deploy]\n");
        const QStringList nase{".Taborin.a1B2c3", ".libssl.so.3.Zz9Yy8", ".data.mdb.000aaa",
                               ".Taborin.update.q1w2e3"};
        const QStringList druge{".Taborin.predolgo", ".skrita"};
        for (const QString &ime : nase + druge)
            testi::ustvari(v(QStringLiteral("program/") + ime));
        QProcess *p = zazeni();
        const auto okno = [&] {
            for (const auto &[pid, kaj] : zapisi())
                if (pid == p->processId() && kaj.startsWith(QStringLiteral("okno ")))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(okno(), 60000);
        for (const QString &ime : nase)
            QVERIFY2(!QFileInfo::exists(v(QStringLiteral("program/") + ime)), qPrintable(ime));
        for (const QString &ime : druge)
            QVERIFY2(QFileInfo::exists(v(QStringLiteral("program/") + ime)), qPrintable(ime));
    }

    // No to the connection warning at start: the program ends before any company is chosen.
    void noAtTheWarningEndsTheProgram() {
        QTcpServer prost;
        QVERIFY(prost.listen(QHostAddress::LocalHost));
        const QByteArray naslov = "127.0.0.1:" + QByteArray::number(prost.serverPort());
        prost.close();
        namesti("[deploy]\nftp_addr = " + naslov +
                "\npublisher_key = " + QByteArray(32, 'k').toBase64() + "\n");
        QVERIFY(
            QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), v(QStringLiteral("program/data.mdb"))));
        QProcess *p = zazeni({}, {QStringLiteral("ne")});
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QStringList videno;
        for (const auto &[pid, kaj] : zapisi())
            videno << kaj;
        QVERIFY(videno.contains(QStringLiteral(
            "sporocilo Prišlo je do napake med povezovanjem na internet! Morebitne posodobitve "
            "niso možne! Želite nadaljevati?")));
        for (const QString &kaj : videno)
            QVERIFY2(kaj.startsWith(QStringLiteral("sporocilo ")) ||
                         kaj == QStringLiteral("okno UpdateFrm1"),
                     qPrintable(kaj));
        QVERIFY(otroci().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstProgram)
#include "tst_program.moc"
