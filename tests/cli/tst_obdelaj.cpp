#include "datoteke.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using testi::cp1250;
using testi::preberi;
using testi::zapisi;

namespace {

struct Izid {
    int koda = -1;
    QString izhod;  // standard output
    QString napake; // standard error
};

const QStringList Podjetje = {"--davcna", "12345678",   "--pogodba", "123456789",
                              "--datum",  "15.02.2018", "--placnik", "0"};

// Lines joined with CR LF, each one ended.
QByteArray crlf(const QStringList &vrstice) {
    QString s;
    for (const QString &v : vrstice)
        s += v + QStringLiteral("\r\n");
    return cp1250(s);
}

const QStringList PrimerCSV = {
    "QXZ;12345678;15022018;01;F;0088123456789",
    "POD;87654321;40,00;001",
    "POD;11223344;25,5;001",
    "POD;55667788;30;001",
};

const QStringList PopravljenPrimer = {
    "QXZ;12345678;15022018;01;F;0088123456789",
    "POD;87654321;40,00;01",
    "POD;11223344;25,50;01",
    "POD;55667788;30,00;01",
};

const QString Stotini = QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_vhod;  // folder of the input lists
    QString m_izhod; // the output folder given with --izhod

    Izid zazeni(const QStringList &argumenti, const QByteArray &stdinBajti = {});
    QString vhod(const QString &ime, const QByteArray &bajti);

private Q_SLOTS:
    void init();
    void help();
    void correctedList_data();
    void correctedList();
    void utf8ListStaysUtf8();
    void manualCorrection();
    void stoppedByNo();
    void noTerminalAnswersNo();
    void lastAnswerRepeats();
    void terminalIsAsked_data();
    void terminalIsAsked();
    void wrongUsage_data();
    void wrongUsage();
    void invalidInput_data();
    void invalidInput();
    void refusesToOverwriteInput_data();
    void refusesToOverwriteInput();
    void outputFolderIsMade();
    void outputCannotBeWritten_data();
    void outputCannotBeWritten();
};

Izid TestCli::zazeni(const QStringList &argumenti, const QByteArray &stdinBajti) {
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral(TABORIN_CLI), argumenti);
    if (!p.waitForStarted())
        return {};
    p.write(stdinBajti);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        p.kill();
    Izid i;
    i.koda = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    i.izhod = QString::fromUtf8(p.readAllStandardOutput());
    i.napake = QString::fromUtf8(p.readAllStandardError());
    return i;
}

QString TestCli::vhod(const QString &ime, const QByteArray &bajti) {
    const QString pot = m_vhod + u'/' + ime;
    if (!zapisi(pot, bajti))
        return {};
    return pot;
}

void TestCli::init() {
    QVERIFY(m_dir.isValid());
    // A fresh pair of folders for every test.
    static int stevec = 0;
    const QString osnova = m_dir.path() + QStringLiteral("/t%1").arg(++stevec);
    m_vhod = osnova + QStringLiteral("/vhod");
    m_izhod = osnova + QStringLiteral("/izhod");
    QVERIFY(QDir().mkpath(m_vhod));
    QVERIFY(QDir().mkpath(m_izhod));
}

void TestCli::help() {
    const Izid i = zazeni({"--help"});
    QCOMPARE(i.koda, 0);
    QVERIFY(i.izhod.startsWith(QStringLiteral("Uporaba:\n  taborin-cli obdelaj SEZNAM")));
    QVERIFY(i.izhod.contains(QStringLiteral("--odgovori")));
    QVERIFY(i.izhod.contains(QStringLiteral("napačna raba ukaza")));
}

void TestCli::correctedList_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QStringList>("dodatno");
    QTest::addColumn<QByteArray>("popravljen");
    QTest::addColumn<QString>("seznamNapak");

    QTest::newRow("csv with corrections")
        << "Seznam.csv" << crlf(PrimerCSV) << QStringList{"--odgovori", "da"}
        << crlf(PopravljenPrimer) << QString("#2: \n" + Stotini + "\n\n#3: \n" + Stotini + "\n\n");
    QTest::newRow("dat") << "seznam.dat"
                         << crlf({"QXZ123456781502201801F0088123456789",
                                  "POD87654321000000000004000001", "POD11223344000000000002550001",
                                  "POD55667788000000000003000001"})
                         << QStringList{} << crlf(PopravljenPrimer) << QString();
    QTest::newRow("second list of the day")
        << "drugi.csv" << crlf({"QXZ;12345678;15022018;02;F;0088123456789", "87654321;40,00"})
        << QStringList{"--oddanih", "1"}
        << crlf({"QXZ;12345678;15022018;02;F;0088123456789", "POD;87654321;40,00;03"}) << QString();
    QTest::newRow("tenth list of the day, payer kind 2")
        << "deseti.csv" << crlf({"QXZ;12345678;15022018;010;P;0087123456789", "87654321;1,00"})
        << QStringList{"--oddanih", "9", "--placnik", "2"}
        << crlf({"QXZ;12345678;15022018;010;P;0087123456789", "POD;87654321;1,00;03"}) << QString();
}

void TestCli::correctedList() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(QStringList, dodatno);
    QFETCH(QByteArray, popravljen);
    QFETCH(QString, seznamNapak);

    const QString pot = vhod(ime, vsebina);
    QVERIFY(!pot.isEmpty());
    QStringList argumenti =
        QStringList{"obdelaj", pot, "--izhod", m_izhod, "--naziv", "Čebelarstvo Žalec"};
    // A later --placnik replaces the company's default one.
    QStringList podjetje = Podjetje;
    if (const qsizetype i = dodatno.indexOf("--placnik"); i >= 0) {
        podjetje[7] = dodatno.at(i + 1);
        dodatno.remove(i, 2);
    }
    argumenti << podjetje << dodatno;

    const Izid i = zazeni(argumenti);
    QCOMPARE(i.koda, 0);
    QCOMPARE(i.izhod, seznamNapak);
    QCOMPARE(preberi(m_izhod + u'/' + ime), popravljen);
    QCOMPARE(preberi(pot), vsebina);

    const QByteArray report = preberi(m_izhod + QStringLiteral("/Report.htm"));
    QVERIFY(report.startsWith("<html>\r\n"));
    QVERIFY(report.contains(cp1250("Podjetje: Čebelarstvo Žalec<br>\r\n")));
    QVERIFY(report.contains("Datum pla\xe8ila: 15.02.2018<br>\r\n"));
}

void TestCli::utf8ListStaysUtf8() {
    const QByteArray bom("\xEF\xBB\xBF");
    const QString pot = vhod("utf8.csv", bom + QString("QXZ;12345678;15022018;01;F;0088123456789\n"
                                                       "87654321;40,00;001\n")
                                                   .toUtf8());
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    QCOMPARE(i.koda, 0);
    QVERIFY(i.napake.contains(QStringLiteral("UTF-8\n")));
    QCOMPARE(preberi(m_izhod + QStringLiteral("/utf8.csv")),
             bom + QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                              "POD;87654321;40,00;01\r\n"));
}

void TestCli::manualCorrection() {
    const QString pot =
        vhod("rocno.csv", crlf({"QXZ;12345678;15022018;01;F;0088123456789", "87654321;40,00",
                                "123456789;1,00", "11223344;40,505"}));
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    QCOMPARE(i.koda, 1);
    QCOMPARE(i.izhod, QStringLiteral("#2: \nDolžina davčne številke ni ustrezala kriterijem. "
                                     "Pravilna davčna številka je 8-mestna.\n\n"
                                     "#3: \nNapaka pri znesku. Napaka se ročno odpravlja.\n\n"));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::stoppedByNo() {
    const QString pot =
        vhod("tuj.csv", crlf({"QXZ;12345679;15022018;01;F;0088123456789", "87654321;40,00"}));
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod, "--odgovori", "ne"} + Podjetje);
    QCOMPARE(i.koda, 2);
    QVERIFY2(
        i.napake.contains(QStringLiteral(
            "Davčna številka v datoteki: 12345679\nDAVČNA ŠTEVILKA V NASTAVITVAH: 12345678\n")),
        qPrintable(i.napake));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::noTerminalAnswersNo() {
    // Standard input is a pipe with an answer in it: without a terminal, nobody is asked.
    const QString pot =
        vhod("tuj.csv", crlf({"QXZ;12345679;15022018;01;F;0088123456789", "87654321;40,00"}));
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje, "da\n");
    QCOMPARE(i.koda, 2);
    QVERIFY(i.napake.contains(QStringLiteral("Želite nadaljevati?\n")));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::lastAnswerRepeats() {
    // Four amounts without cents: No makes the first one cents, Yes (repeated) makes the others
    // whole euros.
    const QString pot =
        vhod("brez.csv", crlf({"QXZ;12345678;15022018;01;F;0088123456789", "11111111;4000",
                               "22222222;5", "33333333;12", "44444444;7"}));
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod, "--odgovori", "ne,da"} + Podjetje);
    QCOMPARE(i.koda, 0);
    QCOMPARE(i.napake.count(QStringLiteral("je brez stotinov!")), 4);
    QCOMPARE(preberi(m_izhod + QStringLiteral("/brez.csv")),
             crlf({"QXZ;12345678;15022018;01;F;0088123456789", "POD;11111111;40,00;03",
                   "POD;22222222;5,00;03", "POD;33333333;12,00;03", "POD;44444444;7,00;03"}));
}

void TestCli::terminalIsAsked_data() {
    QTest::addColumn<QByteArray>("vnos");
    QTest::addColumn<int>("koda");
    QTest::newRow("yes") << QByteArray("da\n") << 0;
    QTest::newRow("no after an answer that is neither") << QByteArray("morda\nne\n") << 2;
}

void TestCli::terminalIsAsked() {
    QFETCH(QByteArray, vnos);
    QFETCH(int, koda);
    // script(1) gives the program a terminal of its own and passes our input to it.
    const QString script = QStringLiteral("/usr/bin/script");
    if (!QFile::exists(script))
        QSKIP("script(1) is not installed");
    {
        QProcess proba;
        proba.start(script, {"-qec", "true", "/dev/null"});
        if (!proba.waitForFinished(10000) || proba.exitCode() != 0)
            QSKIP("no pseudo-terminal can be opened here");
    }
    const QString pot =
        vhod("tuj.csv", crlf({"QXZ;12345679;15022018;01;F;0088123456789", "87654321;40,00"}));
    QString ukaz = QStringLiteral("'%1'").arg(QStringLiteral(TABORIN_CLI));
    for (const QString &a : QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje)
        ukaz += QStringLiteral(" '%1'").arg(a);

    QProcess p;
    p.start(script, {"-qec", ukaz, "/dev/null"});
    QVERIFY(p.waitForStarted());
    p.write(vnos);
    QVERIFY(p.waitForFinished(30000));
    const QString izpis = QString::fromUtf8(p.readAll());
    QCOMPARE(p.exitCode(), koda);
    QCOMPARE(izpis.count(QStringLiteral("Odgovor (da/ne): ")), vnos.count('\n'));
    QCOMPARE(QFile::exists(m_izhod + QStringLiteral("/tuj.csv")), koda == 0);
}

void TestCli::wrongUsage_data() {
    QTest::addColumn<QStringList>("argumenti");
    const QString s = QStringLiteral("s.csv");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"preveri", s} + Podjetje;
    QTest::newRow("no list") << QStringList{"obdelaj"} + Podjetje;
    QTest::newRow("two lists") << QStringList{"obdelaj", s, s} + Podjetje;
    QTest::newRow("no tax number") << QStringList{"obdelaj", s} + Podjetje.mid(2);
    QTest::newRow("short tax number")
        << QStringList{"obdelaj", s, "--davcna", "1234567"} + Podjetje.mid(2);
    QTest::newRow("bad contract") << QStringList{"obdelaj",   s,          "--pogodba", "12345678x",
                                                 "--davcna",  "12345678", "--datum",   "15.02.2018",
                                                 "--placnik", "0"};
    QTest::newRow("no such date") << QStringList{"obdelaj",   s,          "--datum",   "30.02.2018",
                                                 "--davcna",  "12345678", "--pogodba", "123456789",
                                                 "--placnik", "0"};
    QTest::newRow("payer kind 3") << QStringList{"obdelaj",  s,           "--placnik", "3",
                                                 "--davcna", "12345678",  "--pogodba", "123456789",
                                                 "--datum",  "15.02.2018"};
    QTest::newRow("unknown option") << QStringList{"obdelaj", s, "--hitro", "1"} + Podjetje;
    QTest::newRow("option without value")
        << QStringList{"obdelaj", s} + Podjetje + QStringList{"--izhod"};
    QTest::newRow("bad answer") << QStringList{"obdelaj", s, "--odgovori", "da,morda"} + Podjetje;
    QTest::newRow("negative count") << QStringList{"obdelaj", s, "--oddanih", "-1"} + Podjetje;
}

void TestCli::wrongUsage() {
    QFETCH(QStringList, argumenti);
    const QString pot = vhod("s.csv", crlf(PrimerCSV));
    for (QString &a : argumenti)
        if (a == u"s.csv")
            a = pot;
    const Izid i = zazeni(argumenti + QStringList{"--izhod", m_izhod});
    QCOMPARE(i.koda, 64);
    QVERIFY(i.napake.contains(QStringLiteral("taborin-cli --help")));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::invalidInput_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina"); // empty name: no file at all
    QTest::newRow("missing file") << "" << QByteArray();
    QTest::newRow("not a list") << "seznam.txt" << crlf(PrimerCSV);
    QTest::newRow("empty list") << "prazen.csv" << QByteArray();
}

void TestCli::invalidInput() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    const QString pot = ime.isEmpty() ? m_vhod + QStringLiteral("/ni.csv") : vhod(ime, vsebina);
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    QCOMPARE(i.koda, 65);
    QVERIFY(!i.napake.isEmpty());
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::refusesToOverwriteInput_data() {
    QTest::addColumn<QString>("izhod"); // relative to the input folder; "@" a link to it
    QTest::newRow("same folder") << ".";
    QTest::newRow("same folder by another path") << "../vhod/./";
    QTest::newRow("link to the folder") << "@";
}

void TestCli::refusesToOverwriteInput() {
    QFETCH(QString, izhod);
    const QByteArray vsebina = crlf(PrimerCSV);
    const QString pot = vhod("Seznam.csv", vsebina);
    QString mapa = m_vhod + u'/' + izhod;
    if (izhod == u"@") {
        mapa = m_izhod + QStringLiteral("/povezava");
        QVERIFY(QFile::link(m_vhod, mapa));
    }
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", mapa, "--odgovori", "da"} + Podjetje);
    QCOMPARE(i.koda, 64);
    QVERIFY(i.napake.contains(QStringLiteral("bi prepisal vhodno datoteko")));
    QCOMPARE(preberi(pot), vsebina);
    QCOMPARE(QDir(m_vhod).entryList(QDir::Files), QStringList{"Seznam.csv"});
}

void TestCli::outputFolderIsMade() {
    const QString pot = vhod("Seznam.csv", crlf(PrimerCSV));
    const QString mapa = m_izhod + QStringLiteral("/nova/mapa");
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", mapa, "--odgovori", "da"} + Podjetje);
    QCOMPARE(i.koda, 0);
    QCOMPARE(preberi(mapa + QStringLiteral("/Seznam.csv")), crlf(PopravljenPrimer));
    QVERIFY(QFile::exists(mapa + QStringLiteral("/Report.htm")));
}

void TestCli::outputCannotBeWritten_data() {
    QTest::addColumn<QString>("izhod"); // relative to the output folder
    QTest::addColumn<int>("koda");
    QTest::newRow("a file, not a folder") << "datoteka" << 64;
    QTest::newRow("a folder under a file") << "datoteka/mapa" << 73;
}

void TestCli::outputCannotBeWritten() {
    QFETCH(QString, izhod);
    QFETCH(int, koda);
    QVERIFY(zapisi(m_izhod + QStringLiteral("/datoteka"), "x"));
    const QString pot = vhod("Seznam.csv", crlf(PrimerCSV));
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod + u'/' + izhod, "--odgovori", "da"} +
               Podjetje);
    QCOMPARE(i.koda, koda);
    QVERIFY(!i.napake.isEmpty());
    QCOMPARE(QDir(m_izhod).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"datoteka"});
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_obdelaj.moc"
