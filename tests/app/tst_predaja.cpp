#include "datoteke.h"
#include "enainstanca.h"
#include "izbirafrm.h"
#include "mainfrm.h"
#include "okna.h"
#include "predaja.h"
#include "sporocila.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using testi::preberi;
using testi::ustvari;

namespace {

// The running instance's main window, recording the lists it takes up.
class MainFrm : public TMainFrm1 {
public:
    using TMainFrm1::TMainFrm1;
    QStringList odprteDatoteke;

    bool odpriBazoObAktivaciji() override { return true; }
    int steviloPodjetij() override { return 1; }
    void Izberipodjetje1Click() override {}
    void SplosniPogoji1Click() override {}
    bool fileIsSelected(const QString &path) override {
        odprteDatoteke << path;
        return true;
    }
};

} // namespace

// "Open with Taborin" while Taborin runs: the real program, started a second time, hands its
// list over to this process, which holds the lock and listens as the running instance does.
class TstPredaja : public QObject {
    Q_OBJECT

    QTemporaryDir runtime, program, temp, podatki, delo;
    QString vticnica;
    std::unique_ptr<EnaInstanca> zaklep;
    std::unique_ptr<MainFrm> okno;
    std::unique_ptr<predaja::Sprejemnik> sprejemnik;
    ScriptedSporocila sporocila;
    std::unique_ptr<ScopedSporocila> namestitev;

    // Starts the program a second time in `delo`; it must end by itself, while this process
    // goes on answering.
    QProcess *drugiZagon(const QStringList &argumenti) {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        env.insert(u"XDG_DATA_HOME"_qs, podatki.path());
        env.insert(u"TEMP"_qs, temp.path());
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(delo.path());
        p->start(QStringLiteral(TABORIN_PROGRAM), argumenti);
        return p;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(runtime.isValid() && program.isValid() && temp.isValid() && podatki.isValid() &&
                delo.isValid());
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
        qputenv("TEMP", QFile::encodeName(temp.path()));
        namestitev = std::make_unique<ScopedSporocila>(&sporocila);

        auto z = EnaInstanca::zakleni(runtime.filePath(u"Taborin.lock"_qs));
        QVERIFY(z && *z);
        zaklep = std::move(*z);

        okno = std::make_unique<MainFrm>(nullptr, program.filePath(u"Taborin"_qs));
        okno->argumenti.clear();
        MainFrm1 = okno.get();
        IzbiraFrm1 = new TIzbiraFrm1(okno.get());
        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno.get()));
        QTRY_VERIFY(preberi(okno->pathName + u"Taborin.ini"_qs).contains("[Agreement]"));

        // An instance that ended without cleaning up left its socket file behind.
        vticnica = runtime.filePath(u"Taborin.socket"_qs);
        ustvari(vticnica);
        sprejemnik = std::make_unique<predaja::Sprejemnik>();
        QVERIFY(sprejemnik->poslusaj(vticnica));
        connect(sprejemnik.get(), &predaja::Sprejemnik::seznam, okno.get(),
                &TMainFrm1::sprejmiSeznam);
        ustvari(delo.filePath(u"placila.csv"_qs));
    }
    void cleanupTestCase() {
        sprejemnik.reset();
        okno.reset();
        MainFrm1 = nullptr;
        IzbiraFrm1 = nullptr;
        namestitev.reset();
    }
    void init() {
        okno->odprteDatoteke.clear();
        sporocila.zapisi.clear();
    }

    // Nobody but this user reaches the socket.
    void socketIsTheUsersAlone() {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(vticnica).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(st.st_mode & 0077, 0u);
    }

    void secondStartHandsItsListOver_data() {
        QTest::addColumn<QStringList>("argumenti");
        QTest::addColumn<bool>("zaseden");      // another window of the program is open
        QTest::addColumn<bool>("potrdiIzbiro"); // the company choice is confirmed
        QTest::addColumn<QStringList>("odprte");
        QTest::addColumn<QStringList>("besedila"); // the messages shown
        const QString seznam = delo.filePath(u"placila.csv"_qs);
        QTest::newRow("idle: the list is taken up after the company choice")
            << QStringList{u"placila.csv"_qs} << false << true << QStringList{seznam}
            << QStringList();
        QTest::newRow("idle: the company choice cancelled")
            << QStringList{u"placila.csv"_qs} << false << false << QStringList() << QStringList();
        QTest::newRow("busy: the user is told, nothing is taken up")
            << QStringList{u"placila.csv"_qs} << true << true << QStringList()
            << QStringList{
                   u"Seznama \"%1\" ni mogoče uvoziti, ker je odprto drugo okno programa. Ko delo "
                   "v njem končate, seznam odprite znova."_qs.arg(seznam)};
        QTest::newRow("no list: the window only comes to the front")
            << QStringList() << false << true << QStringList() << QStringList();
    }
    void secondStartHandsItsListOver() {
        QFETCH(QStringList, argumenti);
        QFETCH(bool, zaseden);
        QFETCH(bool, potrdiIzbiro);
        QFETCH(QStringList, odprte);
        QFETCH(QStringList, besedila);

        QDialog drugo(okno.get());
        if (zaseden)
            drugo.show();
        bool izbiraPokazana = false;
        if (!zaseden && !argumenti.isEmpty())
            testi::obModalnemOknu(this, [&](QDialog *d) {
                izbiraPokazana = d == IzbiraFrm1;
                d->QDialog::done(potrdiIzbiro ? QDialog::Accepted : QDialog::Rejected);
            });

        QProcess *p = drugiZagon(argumenti);
        QVERIFY(p->waitForStarted());
        // It ends at once by itself, quietly and successfully.
        QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 10000);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(p->readAll(), QByteArray());
        // It never opened a register or a settings file of its own.
        QVERIFY(QDir(podatki.path()).isEmpty());
        QVERIFY(QDir(delo.path()).entryList(QDir::Files) == QStringList{u"placila.csv"_qs});

        // The running one takes the list up as a dropped one: after the company choice.
        const bool izbira = !zaseden && !argumenti.isEmpty();
        if (izbira)
            QTRY_VERIFY(izbiraPokazana);
        else
            QTest::qWait(300); // time for a dialog or a list that must not come
        QTRY_COMPARE(okno->odprteDatoteke, odprte);
        QTRY_COMPARE(sporocila.besedila(), besedila);
        QCOMPARE(izbiraPokazana, izbira);
    }
};

QTEST_MAIN(TstPredaja)
#include "tst_predaja.moc"
