#include "datoteke.h"
#include "imena.h"
#include "okolje.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// The program folder as the program chooses it, from a process that may not write where the
// test can: an installed, read-only program works from the user's data folder.
class TstProgramskaMapa : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registerFollowsIntoDataFolder_data();
    void registerFollowsIntoDataFolder();
};

void TstProgramskaMapa::registerFollowsIntoDataFolder_data() {
    QTest::addColumn<bool>("paket"); // installed from the distribution package
    QTest::addColumn<bool>("mapaZapisljiva");
    QTest::addColumn<QByteArray>("vMapiPrograma"); // data.mdb beside the program; empty: none
    QTest::addColumn<QByteArray>("vMapiPodatkov"); // data.mdb already in the data folder
    QTest::addColumn<QByteArray>("pricakovano");   // data.mdb in the data folder afterwards
    const QByteArray prazna("SQLite format 3\0 the shipped empty register", 43);
    const QByteArray obstojeca = QByteArray(300000, 'r') + "an existing register";
    QTest::newRow("read-only folder: the shipped register is copied")
        << false << false << prazna << QByteArray() << prazna;
    QTest::newRow("read-only folder: an existing register is copied whole")
        << false << false << obstojeca << QByteArray() << obstojeca;
    QTest::newRow("read-only folder: the user's own copy is kept")
        << false << false << prazna << QByteArray("the user's companies")
        << QByteArray("the user's companies");
    QTest::newRow("read-only folder without a register")
        << false << false << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("writable folder: nothing is copied")
        << false << true << prazna << QByteArray() << QByteArray();
    // As root runs it: the folder of the installed program can be written, yet it is not the
    // program's to write.
    QTest::newRow("package, writable folder: the shipped register is copied")
        << true << true << prazna << QByteArray() << prazna;
    QTest::newRow("package, writable folder: the user's own copy is kept")
        << true << true << prazna << QByteArray("the user's companies")
        << QByteArray("the user's companies");
    QTest::newRow("package, read-only folder") << true << false << prazna << QByteArray() << prazna;
}

void TstProgramskaMapa::registerFollowsIntoDataFolder() {
    QFETCH(bool, paket);
    QFETCH(bool, mapaZapisljiva);
    QFETCH(QByteArray, vMapiPrograma);
    QFETCH(QByteArray, vMapiPodatkov);
    QFETCH(QByteArray, pricakovano);

    QTemporaryDir koren;
    QVERIFY(koren.isValid());
    // The process under test, perhaps another user, must reach both folders.
    QVERIFY(QFile::setPermissions(koren.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
    const QString program = koren.filePath(QStringLiteral("program"));
    const QString dom = koren.filePath(QStringLiteral("dom"));
    const QString podatki = dom + QStringLiteral("/Taborin/");
    QVERIFY(QDir().mkpath(program) && QDir().mkpath(podatki));
    if (!vMapiPrograma.isEmpty())
        QVERIFY(testi::zapisi(program + u'/' + imena::baza, vMapiPrograma));
    if (!vMapiPodatkov.isEmpty())
        QVERIFY(testi::zapisi(podatki + imena::baza, vMapiPodatkov));
    const auto vsi = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto beri = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                      QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString &mapa : {dom, podatki})
        QVERIFY(QFile::setPermissions(mapa, vsi));
    if (QFileInfo::exists(program + u'/' + imena::baza))
        QVERIFY(QFile::setPermissions(program + u'/' + imena::baza, QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ReadOther));
    QVERIFY(QFile::setPermissions(program, mapaZapisljiva ? vsi : beri));
    const QStringList vProgramu = QDir(program).entryList(QDir::AllEntries | QDir::Hidden);

    QProcess proces;
    testi::kotNeprivilegiran(proces);
    QProcessEnvironment okolje = QProcessEnvironment::systemEnvironment();
    okolje.insert(QStringLiteral("XDG_DATA_HOME"), dom);
    proces.setProcessEnvironment(okolje);
    proces.start(QCoreApplication::applicationFilePath(),
                 {paket ? QStringLiteral("--paket") : QStringLiteral("--mapa"),
                  program + QStringLiteral("/Taborin")});
    QVERIFY(proces.waitForFinished(30000));
    QFile::setPermissions(program, vsi); // so the folder can be removed
    QCOMPARE(proces.exitCode(), 0);
    const QString pathName = QString::fromUtf8(proces.readAllStandardOutput()).trimmed();

    QCOMPARE(pathName, mapaZapisljiva && !paket ? program + u'/' : podatki);
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden), vProgramu);
    QCOMPARE(testi::preberi(podatki + imena::baza), pricakovano);
    // Nothing else is left in the data folder, such as a temporary copy.
    const QStringList ostalo = QDir(podatki).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(ostalo, pricakovano.isEmpty() ? QStringList() : QStringList{imena::baza});
    if (!pricakovano.isEmpty() && vMapiPodatkov.isEmpty()) {
        // A register may hold passwords: its owner alone reads the copy.
        QCOMPARE(QFileInfo(podatki + imena::baza).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
}

// `--mapa PROGRAM` (`--paket PROGRAM` for a packaged program): prints the program folder chosen
// for the program file PROGRAM.
int main(int argc, char *argv[]) {
    if (argc == 3 && (qstrcmp(argv[1], "--mapa") == 0 || qstrcmp(argv[1], "--paket") == 0)) {
        QCoreApplication app(argc, argv);
        const ProgramskaDatoteka p =
            programskaDatoteka(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[1], "--paket") == 0);
        std::printf("%s\n", p.pathName.toUtf8().constData());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstProgramskaMapa t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_programskamapa.moc"
