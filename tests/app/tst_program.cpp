#include "datoteke.h"
#include "okolje.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using testi::preberi;
using testi::ustvari;

namespace {

// A delivery of the real program in a folder of its own.
struct Namestitev {
    QTemporaryDir mapa;
    QString program() const { return mapa.filePath(QStringLiteral("Taborin")); }
    QString ini() const { return mapa.filePath(QStringLiteral("Taborin.ini")); }
    Namestitev() {
        if (!mapa.isValid())
            qFatal("no temporary folder: %s", qPrintable(mapa.errorString()));
        if (!QFile::copy(QStringLiteral(TABORIN_PROGRAM), program()))
            qFatal("cannot copy the program");
        ustvari(mapa.filePath(QStringLiteral("Taborin.deploy.ini")), "[deploy]\nftp_addr =\n");
    }
    // The program has gone through its first activation.
    bool tece() const { return preberi(ini()).contains("[Agreement]"); }
};

} // namespace

class TstProgram : public QObject {
    Q_OBJECT

    QTemporaryDir runtime, temp, podatki;
    std::vector<std::unique_ptr<QProcess>> procesi;

    QProcess *zazeni(const Namestitev &n, const QStringList &argumenti = {}, bool ponovni = false,
                     const QString &mapaZaklepa = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                   mapaZaklepa.isEmpty() ? runtime.path() : mapaZaklepa);
        env.insert(QStringLiteral("XDG_DATA_HOME"), podatki.path());
        env.insert(QStringLiteral("TEMP"), temp.path());
        env.remove(QLatin1String(ponovniZagonSpremenljivka));
        if (ponovni)
            env.insert(QLatin1String(ponovniZagonSpremenljivka), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(n.program(), argumenti);
        if (!p->waitForStarted())
            qFatal("cannot start the program");
        procesi.push_back(std::move(p));
        return procesi.back().get();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(runtime.isValid() && temp.isValid() && podatki.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    }
    void cleanup() {
        for (auto &p : procesi) {
            p->kill();
            p->waitForFinished();
        }
        procesi.clear();
    }

    void leftoversAreGoneAfterStart() {
        Namestitev n;
        for (const char *ime : {"ver.dat", "rocni_vnos.csv", "rocni_vnos_F.csv", "rocni_vnos_P.csv",
                                "Report.htm", "Taborin.new"})
            ustvari(temp.filePath(QLatin1String(ime)));
        ustvari(n.mapa.filePath(QStringLiteral("Taborin.old")));
        QProcess *p = zazeni(n);
        QTRY_VERIFY_WITH_TIMEOUT(n.tece(), 20000);
        QCOMPARE(p->state(), QProcess::Running);
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFile::exists(n.mapa.filePath(QStringLiteral("Taborin.old"))));
        QVERIFY(QFileInfo(n.mapa.filePath(QStringLiteral("Porocila"))).isDir());
    }

    void secondInstanceEndsAtOnce() {
        Namestitev a, b;
        QProcess *prvi = zazeni(a);
        QTRY_VERIFY_WITH_TIMEOUT(a.tece(), 20000);
        // Another copy of the program, with a list file to open: it hands the list to the running
        // one (app_predaja) and must not start itself.
        QProcess *drugi = zazeni(b, {a.mapa.filePath(QStringLiteral("seznam.csv"))});
        QVERIFY(drugi->waitForFinished(20000));
        QCOMPARE(drugi->exitStatus(), QProcess::NormalExit);
        QCOMPARE(drugi->exitCode(), 0);
        QCOMPARE(drugi->readAll(), QByteArray());
        QVERIFY(!QFile::exists(b.ini()));
        QVERIFY(!QFile::exists(b.mapa.filePath(QStringLiteral("Porocila"))));
        QCOMPARE(prvi->state(), QProcess::Running);
    }

    void restartWaitsForTheLock() {
        Namestitev a, b;
        QProcess *prvi = zazeni(a);
        QTRY_VERIFY_WITH_TIMEOUT(a.tece(), 20000);
        QProcess *nov = zazeni(b, {}, true);
        // While the first one runs, the restarted one waits instead of ending.
        QVERIFY(!nov->waitForFinished(1000));
        QVERIFY(!QFile::exists(b.ini()));
        prvi->terminate();
        QVERIFY(prvi->waitForFinished(20000));
        QTRY_VERIFY_WITH_TIMEOUT(b.tece(), 20000);
        QCOMPARE(nov->state(), QProcess::Running);
    }

    // A lock that cannot be taken at all is no reason to end silently as a second instance
    // does: the program says so in an error box and does not start.
    void unusableLockIsNotSilent() {
        Namestitev n;
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        ::chmod(QFile::encodeName(mapa.path()).constData(), 0700);
        QVERIFY(QDir(mapa.path()).mkdir(QStringLiteral("Taborin.lock")));
        QProcess *p = zazeni(n, {}, false, mapa.path());
        // The box waits for the user; nothing of the program starts behind it.
        QVERIFY(!p->waitForFinished(3000));
        QCOMPARE(p->state(), QProcess::Running);
        QVERIFY(!QFile::exists(n.ini()));
        QVERIFY(!QFile::exists(n.mapa.filePath(QStringLiteral("Porocila"))));
    }

    void programFileCarriesItsVersion() {
        const QByteArray vsebina = preberi(QStringLiteral(TABORIN_PROGRAM));
        QVERIFY(vsebina.contains(QByteArray("TABORIN_FILE_VERSION=" TABORIN_VERSION) + '\0'));
    }
};

QTEST_GUILESS_MAIN(TstProgram)
#include "tst_program.moc"
