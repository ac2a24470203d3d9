/*
 * Runs the built checker (TABORIN_CLI) as a separate process and judges it by its exit status, its
 * standard output, its standard error and the files it leaves. Standard output carries the list of
 * row errors, and standard error carries questions and summaries. Each test works in its own input
 * and output folder under one temporary folder, which init creates before every test and every
 * data row. Some cases run the checker through system tools to limit file size or memory, to give
 * it a terminal, to mount a folder twice or to pass raw bytes. Each such case first tries the tool
 * and skips when the environment refuses.
 */
#include "datoteke.h"
#include "zagon.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>

#include <algorithm>
#include <csignal>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testi::cp1250;
using testi::preberi;
using testi::zapisi;

// The checker built with AddressSanitizer reserves terabytes of address space for its shadow
// memory and cannot start under a limit of a few hundred megabytes.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool adresniSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__, so
// both are checked and anything else counts as a build without it.
constexpr bool adresniSanitizer = true;
#else
constexpr bool adresniSanitizer = false;
#endif
#else
constexpr bool adresniSanitizer = false;
#endif

namespace {

using Izid = Zagon;

// The company options every run needs. Index 7 holds the --placnik value, which correctedList
// replaces, and Podjetje.mid(2) drops the --davcna pair.
const QStringList Podjetje = {"--davcna", "12345678",   "--pogodba", "123456789",
                              "--datum",  "15.02.2018", "--placnik", "0"};

// Lines joined with CR LF, each one ended.
QByteArray crlf(const QStringList &vrstice) {
    QString s;
    for (const QString &v : vrstice)
        s += v + QStringLiteral("\r\n");
    return cp1250(s);
}

// A list whose second and third payment rows have amounts with one or no decimals. The last field
// of every row is "001".
const QStringList PrimerCSV = {
    "QXZ;12345678;15022018;01;F;0088123456789",
    "POD;87654326;40,00;001",
    "POD;11223332;25,5;001",
    "POD;55667783;30;001",
};

// What the checker writes for PrimerCSV with the answer "da", and also for the same list in the
// fixed-width .dat form. Amounts have two decimals and the last field is "01".
const QStringList PopravljenPrimer = {
    "QXZ;12345678;15022018;01;F;0088123456789",
    "POD;87654326;40,00;01",
    "POD;11223332;25,50;01",
    "POD;55667783;30,00;01",
};

// Expected in the error list for rows #2 and #3 of PrimerCSV. Rows are numbered from 1 without the
// header.
const QString Stotini = QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");

// Files by the bytes of their names, which need not be valid UTF-8.
bool zapisiSurovo(const QByteArray &pot, const QByteArray &vsebina) {
    // Mode 0644 applies only when the file is created. A short write counts as a failure, and true
    // needs both the whole write and the close to succeed.
    const int fd = ::open(pot.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, vsebina.constData(), size_t(vsebina.size())) == vsebina.size();
    return ::close(fd) == 0 && ok;
}

QByteArray preberiSurovo(const QByteArray &pot) {
    // Reads until end of file or an error. A file that cannot be opened gives empty bytes, the
    // same as an empty file.
    const int fd = ::open(pot.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(fd);
    return out;
}

// The names in a folder, sorted, as bytes.
QList<QByteArray> imenaVMapi(const QByteArray &mapa) {
    QList<QByteArray> imena;
    // A folder that cannot be opened gives an empty list.
    if (DIR *d = ::opendir(mapa.constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray ime(e->d_name);
            if (ime != "." && ime != "..")
                imena << ime;
        }
        ::closedir(d);
    }
    // readdir returns names in no set order, so they are sorted to compare with an expected list.
    std::sort(imena.begin(), imena.end());
    return imena;
}

// The permission bits of a file.
mode_t nacin(const QString &pot) {
    struct stat st {};
    // stat follows links. The mask keeps the permission bits, including setuid, setgid and sticky,
    // and drops the file type. A missing file gives 0.
    return ::stat(QFile::encodeName(pot).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A file of `velikost` bytes that takes no room on disk.
bool redkaDatoteka(const QString &pot, qint64 velikost) {
    QFile f(pot);
    // Resizing a new, empty file extends it with zeros, which the file system may store as holes.
    // The 100 GB case relies on this.
    return f.open(QIODevice::WriteOnly) && f.resize(velikost);
}

// Whether a tool of the system can be run here (some sandboxes forbid namespaces or limits).
bool uspe(const QString &program, const QStringList &argumenti) {
    QProcess p;
    p.start(program, argumenti);
    // False also when the program is missing, since waitForFinished then fails, and when it takes
    // longer than 10 s or crashes.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A list with `vrstic` payment rows, each needing no correction and drawing no message.
QByteArray dolgSeznam(int vrstic) {
    // Row i takes davcne[i % 5]; for example, row 7 gets "87654326". Every row has the same
    // amount, 40,00.
    const QString davcne[] = {"10000003", "12345679", "87654326", "99999994", "55555551"};
    QStringList v{"QXZ;12345678;15022018;01;F;0088123456789"};
    for (int i = 0; i < vrstic; ++i)
        v << QStringLiteral("POD;%1;40,00;001").arg(davcne[i % std::size(davcne)]);
    return crlf(v);
}

} // namespace

// m_dir lives for the whole run. Each test gets new subfolders in it from init, so a file left by
// one test cannot satisfy a later one.
class TestCli : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_vhod;  // folder of the input lists
    QString m_izhod; // the output folder given with --izhod

    Izid zazeni(const QStringList &argumenti, const QByteArray &stdinBajti = {});
    // Runs `program` with `argumenti`, the checker among them as TABORIN_CLI.
    Izid zazeniPrek(const QString &program, const QStringList &argumenti,
                    QProcess *proces = nullptr);
    QString vhod(const QString &ime, const QByteArray &bajti);

private Q_SLOTS:
    void init();
    void help();
    void version_data();
    void version();
    void correctedList_data();
    void correctedList();
    void utf8ListStaysUtf8();
    void manualCorrection();
    void stoppedByNo();
    void noTerminalLeavesQuestionsUnanswered_data();
    void noTerminalLeavesQuestionsUnanswered();
    void checkDigits_data();
    void checkDigits();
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
    void outputPair_data();
    void outputPair();
    void largeInput_data();
    void largeInput();
    void standardOutput_data();
    void standardOutput();
    void fileNames_data();
    void fileNames();
};

// The working folder is the shared temporary folder, so a relative path given to the checker
// resolves inside it.
Izid TestCli::zazeni(const QStringList &argumenti, const QByteArray &stdinBajti) {
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral(TABORIN_CLI), argumenti);
    if (!p.waitForStarted())
        return {};
    // Closing the write side gives the checker end of input at once. Without that, a question it
    // asks could wait until the 30 s timeout.
    p.write(stdinBajti);
    p.closeWriteChannel();
    // After 30 s the checker is killed. A kill or a crash gives koda -1, which no test expects.
    if (!p.waitForFinished(30000))
        p.kill();
    Izid i;
    i.koda = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    i.izhod = QString::fromUtf8(p.readAllStandardOutput());
    i.napake = QString::fromUtf8(p.readAllStandardError());
    return i;
}

Izid TestCli::zazeniPrek(const QString &program, const QStringList &argumenti, QProcess *proces) {
    // Takes the same working folder as zazeni. A caller may pass its own QProcess to set up
    // standard output before the start.
    return zazeniProgram(program, argumenti, m_dir.path(), proces);
}

QString TestCli::vhod(const QString &ime, const QByteArray &bajti) {
    // An empty result on a failed write lets the caller check the path instead of getting a
    // missing input later.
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

void TestCli::version_data() {
    QTest::addColumn<QStringList>("argumenti");
    QTest::addColumn<int>("koda");
    QTest::addColumn<QString>("izhod"); // what stands at the start of the standard output
    // TABORIN_VERSION is joined to the literal at compile time, so the test expects exactly the
    // version the checker was built with.
    const QString verzija = QStringLiteral("taborin-cli " TABORIN_VERSION "\n");
    QTest::newRow("alone") << QStringList{"--version"} << 0 << verzija;
    QTest::newRow("with a command") << QStringList{"obdelaj", "--version"} << 0 << verzija;
    // --help takes precedence over --version. An unknown option gives 64 even with --version, and
    // nothing on standard output.
    QTest::newRow("help wins") << QStringList{"--version", "--help"} << 0 << u"Uporaba:"_qs;
    QTest::newRow("with an unknown option") << QStringList{"--version", "--x"} << 64 << QString();
}

void TestCli::version() {
    QFETCH(QStringList, argumenti);
    QFETCH(int, koda);
    QFETCH(QString, izhod);
    const Izid i = zazeni(argumenti);
    QCOMPARE(i.koda, koda);
    if (izhod.isEmpty())
        QCOMPARE(i.izhod, QString());
    else
        QVERIFY2(i.izhod.startsWith(izhod), qPrintable(i.izhod));
    // Only the version rows end with a newline. For them the whole output must be that one line;
    // "Uporaba:" is checked as a prefix only.
    if (izhod.endsWith(u'\n'))
        QCOMPARE(i.izhod, izhod); // the version line alone
}

void TestCli::correctedList_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QStringList>("dodatno");
    QTest::addColumn<QByteArray>("popravljen");
    QTest::addColumn<QString>("seznamNapak");

    // With "--odgovori da", both amount questions are answered yes. Standard output then lists
    // rows #2 and #3, each message followed by an empty line.
    QTest::newRow("csv with corrections")
        << "Seznam.csv" << crlf(PrimerCSV) << QStringList{"--odgovori", "da"}
        << crlf(PopravljenPrimer) << QString("#2: \n" + Stotini + "\n\n#3: \n" + Stotini + "\n\n");
    // The fixed-width .dat list is written back in the semicolon form, under its own name, and
    // needs no question.
    QTest::newRow("dat") << "seznam.dat"
                         << crlf({"QXZ123456781502201801F0088123456789",
                                  "POD87654326000000000004000001", "POD11223332000000000002550001",
                                  "POD55667783000000000003000001"})
                         << QStringList{} << crlf(PopravljenPrimer) << QString();
    // With --oddanih 1, a payment row without the "POD" field gains it, and its last field becomes
    // "03".
    QTest::newRow("second list of the day")
        << "drugi.csv" << crlf({"QXZ;12345678;15022018;02;F;0088123456789", "87654326;40,00"})
        << QStringList{"--oddanih", "1"}
        << crlf({"QXZ;12345678;15022018;02;F;0088123456789", "POD;87654326;40,00;03"}) << QString();
    // This row gives --placnik 2, which correctedList moves into the company options.
    QTest::newRow("tenth list of the day, payer kind 2")
        << "deseti.csv" << crlf({"QXZ;12345678;15022018;010;P;0087123456789", "87654326;1,00"})
        << QStringList{"--oddanih", "9", "--placnik", "2"}
        << crlf({"QXZ;12345678;15022018;010;P;0087123456789", "POD;87654326;1,00;03"}) << QString();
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
    // Example: dodatno {"--oddanih", "9", "--placnik", "2"} gives i = 2, podjetje[7] = "2", and
    // dodatno {"--oddanih", "9"}.
    if (const qsizetype i = dodatno.indexOf("--placnik"); i >= 0) {
        podjetje[7] = dodatno.at(i + 1);
        dodatno.remove(i, 2);
    }
    argumenti << podjetje << dodatno;

    const Izid i = zazeni(argumenti);
    QCOMPARE(i.koda, 0);
    QCOMPARE(i.izhod, seznamNapak);
    // The corrected list keeps the input's name in the output folder, and the input file is left
    // byte for byte as it was.
    QCOMPARE(preberi(m_izhod + u'/' + ime), popravljen);
    QCOMPARE(preberi(pot), vsebina);

    const QByteArray report = preberi(m_izhod + QStringLiteral("/Report.htm"));
    // The report has CR LF line ends, and the company name from --naziv is compared in cp1250
    // bytes.
    QVERIFY(report.startsWith("<html>\r\n"));
    QVERIFY(report.contains(cp1250("Podjetje: Čebelarstvo Žalec<br>\r\n")));
    QVERIFY(report.contains("Datum pla\xe8ila: 15.02.2018<br>\r\n"));
}

// The byte-order mark makes the checker read and write UTF-8. The mark is kept, LF line ends
// become CR LF, and standard error names the encoding.
void TestCli::utf8ListStaysUtf8() {
    const QByteArray bom("\xEF\xBB\xBF");
    const QString pot = vhod("utf8.csv", bom + QString("QXZ;12345678;15022018;01;F;0088123456789\n"
                                                       "87654326;40,00;001\n")
                                                   .toUtf8());
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    QCOMPARE(i.koda, 0);
    QVERIFY(i.napake.contains(QStringLiteral("UTF-8\n")));
    QCOMPARE(preberi(m_izhod + QStringLiteral("/utf8.csv")),
             bom + QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                              "POD;87654326;40,00;01\r\n"));
}

// A nine-digit tax number and an amount with three decimals cannot be corrected by a question. The
// result is status 1, both rows on standard output, and no file written.
void TestCli::manualCorrection() {
    const QString pot =
        vhod("rocno.csv", crlf({"QXZ;12345678;15022018;01;F;0088123456789", "87654326;40,00",
                                "123456789;1,00", "11223332;40,505"}));
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    QCOMPARE(i.koda, 1);
    QCOMPARE(i.izhod, QStringLiteral("#2: \nDolžina davčne številke ni ustrezala kriterijem. "
                                     "Pravilna davčna številka je 8-mestna.\n\n"
                                     "#3: \nNapaka pri znesku. Napaka se ročno odpravlja.\n\n"));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::stoppedByNo() {
    // The header's tax number differs from --davcna. The answer "ne" stops the run with status 2
    // and both numbers on standard error.
    const QString pot =
        vhod("tuj.csv", crlf({"QXZ;12345679;15022018;01;F;0088123456789", "87654326;40,00"}));
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod, "--odgovori", "ne"} + Podjetje);
    QCOMPARE(i.koda, 2);
    QVERIFY2(
        i.napake.contains(QStringLiteral(
            "Davčna številka v datoteki: 12345679\nDAVČNA ŠTEVILKA V NASTAVITVAH: 12345678\n")),
        qPrintable(i.napake));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::noTerminalLeavesQuestionsUnanswered_data() {
    QTest::addColumn<QStringList>("seznam");
    QTest::addColumn<QString>("vprasanje"); // how the question ends
    // The header's tax number differs from --davcna, which raises the same question as in
    // stoppedByNo.
    QTest::newRow("header") << QStringList{"QXZ;12345679;15022018;01;F;0088123456789",
                                           "87654326;40,00"}
                            << "Želite nadaljevati?\n";
    // No would turn 30 into 0,30: a question nobody answers changes no amount.
    QTest::newRow("amount without cents")
        << QStringList{"QXZ;12345678;15022018;01;F;0088123456789", "87654326;30"}
        << "POPRAVITE izvorno datoteko.\n";
}

void TestCli::noTerminalLeavesQuestionsUnanswered() {
    QFETCH(QStringList, seznam);
    QFETCH(QString, vprasanje);
    // Standard input is a pipe with an answer in it: without a terminal, nobody is asked.
    const QString pot = vhod("seznam.csv", crlf(seznam));
    // Standard input is not a terminal here, so the "da" waiting in the pipe is never read as an
    // answer. Both rows stop the run with status 2.
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje, "da\n");
    QCOMPARE(i.koda, 2);
    QVERIFY2(i.napake.contains(vprasanje + QStringLiteral("Ni odgovora (ni terminala).\n")),
             qPrintable(i.napake));
    QVERIFY(i.napake.endsWith(QStringLiteral("Obdelava je ustavljena; nič ni zapisano.\n")));
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::checkDigits_data() {
    QTest::addColumn<QStringList>("vrstice");
    QTest::addColumn<int>("koda");
    QTest::addColumn<QString>("seznamNapak");
    QTest::addColumn<QString>("povzetek"); // what ends the error stream
    const QString kontrolna = QStringLiteral(
        "Davčna številka nima pravilne kontrolne števke, zato je verjetno napačno vpisana.");
    const QString uspeh = QStringLiteral("Obdelava se je uspešno izvedla.\n");
    // Wrong check digits alone leave status 0. The error list still names rows #1 and #3, and the
    // summary counts 2.
    QTest::newRow("two of three") << QStringList{"87654321;40,00", "87654326;25,50",
                                                 "12345678;30,00"}
                                  << 0 << "#1: \n" + kontrolna + "\n\n#3: \n" + kontrolna + "\n\n"
                                  << uspeh +
                                         "Vrstic z napačno kontrolno števko davčne številke: 2.\n";
    // A row needing manual correction makes the status 1 and writes nothing. The check-digit
    // count, 1, still ends standard error.
    QTest::newRow("with a row for manual correction")
        << QStringList{"87654321;40,00", "1234567;25,50"} << 1
        << "#1: \n" + kontrolna +
               "\n\n#2: \nDolžina davčne številke ni ustrezala kriterijem. Pravilna davčna "
               "številka je 8-mestna.\n\n"
        << "nič ni zapisano.\nVrstic z napačno kontrolno števko davčne številke: 1.\n";
    QTest::newRow("none") << QStringList{"87654326;40,00", "12345679;25,50"} << 0 << QString()
                          << uspeh;
}

// A wrong check digit does not stop the list: its row is in the error list, and the summary
// counts such rows; the exit status is that of the list without them.
void TestCli::checkDigits() {
    QFETCH(QStringList, vrstice);
    QFETCH(int, koda);
    QFETCH(QString, povzetek);
    const QString pot =
        vhod("seznam.csv", crlf(QStringList{"QXZ;12345678;15022018;01;F;0088123456789"} + vrstice));
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    QCOMPARE(i.koda, koda);
    // QTEST compares with the data column of that name.
    QTEST(i.izhod, "seznamNapak");
    QVERIFY2(i.napake.endsWith(povzetek), qPrintable(i.napake));
    // The corrected list exists exactly when the run ends with status 0.
    QCOMPARE(QFile::exists(m_izhod + QStringLiteral("/seznam.csv")), koda == 0);
}

// The answers are taken one per question, and the last one serves every later question. Four
// questions are asked, one for each amount.
void TestCli::lastAnswerRepeats() {
    // Four amounts without cents: No makes the first one cents, Yes (repeated) makes the others
    // whole euros.
    const QString pot =
        vhod("brez.csv", crlf({"QXZ;12345678;15022018;01;F;0088123456789", "11111119;4000",
                               "22222227;5", "33333335;12", "44444443;7"}));
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod, "--odgovori", "ne,da"} + Podjetje);
    QCOMPARE(i.koda, 0);
    QCOMPARE(i.napake.count(QStringLiteral("je brez stotinov!")), 4);
    QCOMPARE(preberi(m_izhod + QStringLiteral("/brez.csv")),
             crlf({"QXZ;12345678;15022018;01;F;0088123456789", "POD;11111119;40,00;03",
                   "POD;22222227;5,00;03", "POD;33333335;12,00;03", "POD;44444443;7,00;03"}));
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
        // A probe: script must run "true" through a pseudo-terminal and exit 0, or the test is
        // skipped.
        proba.start(script, {"-qec", "true", "/dev/null"});
        if (!proba.waitForFinished(10000) || proba.exitCode() != 0)
            QSKIP("no pseudo-terminal can be opened here");
    }
    const QString pot =
        vhod("tuj.csv", crlf({"QXZ;12345679;15022018;01;F;0088123456789", "87654326;40,00"}));
    // Each argument is put in single quotes so that paths with spaces reach the checker as one
    // argument.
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
    // One prompt per line of input. With "morda\nne\n" there are two prompts, because an answer
    // that is neither yes nor no is asked again.
    QCOMPARE(izpis.count(QStringLiteral("Odgovor (da/ne): ")), vnos.count('\n'));
    QCOMPARE(QFile::exists(m_izhod + QStringLiteral("/tuj.csv")), koda == 0);
}

void TestCli::wrongUsage_data() {
    QTest::addColumn<QStringList>("argumenti");
    const QString s = QStringLiteral("s.csv");
    // Every row must give status 64. "s.csv" stands for a list that does exist, so the arguments
    // alone make the failure.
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
    // Only the exact argument "s.csv" is swapped for the real path of the list written above.
    for (QString &a : argumenti)
        if (a == u"s.csv")
            a = pot;
    // The output folder comes last, so the check that no file was written looks at a known folder.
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
    // With an empty name, no file is written, so the path points to nothing.
    const QString pot = ime.isEmpty() ? m_vhod + QStringLiteral("/ni.csv") : vhod(ime, vsebina);
    const Izid i = zazeni(QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje);
    // A missing file, a file that is not a list and an empty list all give 65.
    QCOMPARE(i.koda, 65);
    QVERIFY(!i.napake.isEmpty());
    QCOMPARE(QDir(m_izhod).entryList(QDir::Files), QStringList());
}

void TestCli::refusesToOverwriteInput_data() {
    // Relative to the input folder; "@" a link to it, "bind" the same folder mounted elsewhere,
    // "hard" an output folder holding a hard link to the input under the input's name.
    QTest::addColumn<QString>("izhod");
    QTest::newRow("same folder") << ".";
    QTest::newRow("same folder by another path") << "../vhod/./";
    QTest::newRow("link to the folder") << "@";
    QTest::newRow("the folder mounted elsewhere") << "bind";
    QTest::newRow("a hard link to the input") << "hard";
}

// Whatever path leads to it, the input file is the same file: its device and inode tell.
void TestCli::refusesToOverwriteInput() {
    QFETCH(QString, izhod);
    const QByteArray vsebina = crlf(PrimerCSV);
    const QString pot = vhod("Seznam.csv", vsebina);
    // "." and "../vhod/./" both lead back to the input folder by text alone; the other rows set
    // mapa below.
    QString mapa = m_vhod + u'/' + izhod;
    const QStringList argumenti = QStringList{"obdelaj", pot, "--odgovori", "da"} + Podjetje;
    Izid i;
    if (izhod == u"@") {
        mapa = m_izhod + QStringLiteral("/povezava");
        // A symbolic link in the output folder that points to the input folder.
        QVERIFY(QFile::link(m_vhod, mapa));
    } else if (izhod == u"hard") {
        mapa = m_izhod;
        // The output folder is a different folder, but its file under the input's name is the
        // input's inode.
        QVERIFY(::link(QFile::encodeName(pot).constData(),
                       QFile::encodeName(m_izhod + "/Seznam.csv").constData()) == 0);
    }
    if (izhod == u"bind") {
        // A mount of its own, in a private namespace that ends with the run.
        const QString unshare = QStringLiteral("/usr/bin/unshare");
        // A probe: unshare -r maps the user to root in a new user namespace, and -m gives it a
        // mount namespace of its own. In sh -c, "$0" and "$1" are the two folders that follow.
        if (!uspe(unshare, {"-rm", "/bin/sh", "-c", "mount --bind \"$0\" \"$1\"", m_vhod, m_izhod}))
            QSKIP("no mount namespace can be made here");
        mapa = m_izhod + QStringLiteral("/priklop");
        QVERIFY(QDir().mkpath(mapa));
        // "$0" is m_vhod and "$1" is mapa. After the bind mount, shift drops mapa so that "$@"
        // starts with the checker, and exec runs it in the namespace where mapa shows the input
        // folder.
        i = zazeniPrek(unshare, QStringList{"-rm", "/bin/sh", "-c",
                                            "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"",
                                            m_vhod, mapa, TABORIN_CLI} +
                                    argumenti + QStringList{"--izhod", mapa});
    } else {
        i = zazeni(argumenti + QStringList{"--izhod", mapa});
    }
    QCOMPARE(i.koda, 64);
    QVERIFY2(i.napake.contains(QStringLiteral("bi prepisal vhodno datoteko")),
             qPrintable(i.napake));
    QCOMPARE(preberi(pot), vsebina);
    // Only the input is in the input folder, so the refusal left no temporary file beside it.
    QCOMPARE(QDir(m_vhod).entryList(QDir::Files), QStringList{"Seznam.csv"});
}

void TestCli::outputFolderIsMade() {
    const QString pot = vhod("Seznam.csv", crlf(PrimerCSV));
    const QString mapa = m_izhod + QStringLiteral("/nova/mapa");
    const Izid i =
        zazeni(QStringList{"obdelaj", pot, "--izhod", mapa, "--odgovori", "da"} + Podjetje);
    QCOMPARE(i.koda, 0);
    // The two missing folder levels are created, and both files are written there.
    QCOMPARE(preberi(mapa + QStringLiteral("/Seznam.csv")), crlf(PopravljenPrimer));
    QVERIFY(QFile::exists(mapa + QStringLiteral("/Report.htm")));
}

void TestCli::outputCannotBeWritten_data() {
    QTest::addColumn<QString>("izhod"); // relative to the output folder
    QTest::addColumn<int>("koda");
    // A file given as the output folder is a usage error (64). A folder below a file cannot be
    // created, which gives 73.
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
    // After either failure, the output folder holds only the file made above; no folder was
    // created.
    QCOMPARE(QDir(m_izhod).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"datoteka"});
}

void TestCli::outputPair_data() {
    // What stands in the output folder before the run.
    QTest::addColumn<QString>("priprava");
    QTest::addColumn<int>("koda");
    QTest::newRow("an older pair is replaced") << "star par" << 0;
    QTest::newRow("the report is a link to another file") << "Report.htm povezava" << 73;
    QTest::newRow("the list is a link to another file") << "Seznam.csv povezava" << 73;
    QTest::newRow("the report is a link to nothing") << "Report.htm visi" << 73;
    QTest::newRow("the report is a folder") << "Report.htm mapa" << 73;
    QTest::newRow("the list is a named pipe") << "Seznam.csv cev" << 73;
    QTest::newRow("no room for the report after the list") << "polno" << 73;
}

// The corrected list and the report change together or not at all, and never through a link.
void TestCli::outputPair() {
    QFETCH(QString, priprava);
    QFETCH(int, koda);
    const QString seznam = m_izhod + QStringLiteral("/Seznam.csv");
    const QString porocilo = m_izhod + QStringLiteral("/Report.htm");
    // A file outside the output folder, named after the data row so rows do not share it. The
    // links in some rows point to it, and it must keep its content and its 0600 mode.
    const QString zrtev =
        m_dir.path() + QStringLiteral("/zrtev%1.txt").arg(QTest::currentDataTag());
    const QByteArray zrtevVsebina = "tuja datoteka, 0600";
    QVERIFY(zapisi(zrtev, zrtevVsebina));
    QVERIFY(QFile::setPermissions(zrtev, QFile::ReadOwner | QFile::WriteOwner));

    // The pair of an earlier run, where its names are free.
    const QByteArray stariSeznam = "stari seznam", staroPorocilo = "staro porocilo";
    // The first word names the entry that is set up, or is "star" or "polno", in which case both
    // old files are written. Example: "Report.htm povezava" writes the old list and makes the
    // report's name a link to the outside file.
    const QString zaseden = priprava.section(u' ', 0, 0);
    if (zaseden != u"Seznam.csv")
        QVERIFY(zapisi(seznam, stariSeznam));
    if (zaseden != u"Report.htm")
        QVERIFY(zapisi(porocilo, staroPorocilo));
    const QString kaj = priprava.section(u' ', 1);
    const QString cilj = m_izhod + u'/' + zaseden;
    if (kaj == u"povezava")
        QVERIFY(QFile::link(zrtev, cilj));
    else if (kaj == u"visi")
        QVERIFY(QFile::link(m_dir.path() + QStringLiteral("/ni-je"), cilj));
    else if (kaj == u"mapa")
        QVERIFY(QDir().mkpath(cilj));
    else if (kaj == u"cev")
        QVERIFY(::mkfifo(QFile::encodeName(cilj).constData(), 0644) == 0);
    // The old pair gets 0600, so the success branch can check that replaced files keep their mode.
    if (priprava == u"star par") {
        QVERIFY(QFile::setPermissions(seznam, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(porocilo, QFile::ReadOwner | QFile::WriteOwner));
    }
    // Hidden and system entries are included, so a leftover temporary file would show in the
    // comparison below.
    const QStringList prej = QDir(m_izhod).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System);

    // 400 rows: the list takes about 10 kB, the report far more than the 40 kB a file may
    // take when the room runs out.
    const QString pot = vhod("Seznam.csv", dolgSeznam(400));
    const QStringList argumenti =
        QStringList{"obdelaj", pot, "--izhod", m_izhod, "--odgovori", "da"} + Podjetje;
    Izid i;
    if (priprava == u"polno") {
        // A probe: prlimit must be able to set a 40000-byte file size limit, or the test is
        // skipped.
        if (!uspe(QStringLiteral("/usr/bin/prlimit"), {"--fsize=40000", "true"}))
            QSKIP("file size limits cannot be set here");
        // SIGXFSZ ignored, as the system then answers a write beyond the limit with EFBIG.
        i = zazeniPrek(QStringLiteral("/bin/sh"),
                       QStringList{"-c", "trap '' XFSZ; exec /usr/bin/prlimit --fsize=40000 \"$@\"",
                                   "sh", TABORIN_CLI} +
                           argumenti);
    } else {
        i = zazeni(argumenti);
    }
    QVERIFY2(i.koda == koda, qPrintable(QStringLiteral("%1: %2").arg(i.koda).arg(i.napake)));
    // A link in the output folder must not lead the checker to change the outside file or its
    // mode.
    QCOMPARE(preberi(zrtev), zrtevVsebina);
    QCOMPARE(nacin(zrtev), mode_t(0600));
    // Nothing left behind, nothing added: no temporary file, no file where a link pointed.
    QCOMPARE(QDir(m_izhod).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                     QDir::System),
             prej);
    // A dangling link must not create its target.
    QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/ni-je")));
    if (koda == 0) {
        QVERIFY(preberi(seznam).startsWith("QXZ;12345678;15022018;01;F;0088123456789\r\nPOD;"));
        QVERIFY(preberi(porocilo).startsWith("<html>\r\n"));
        // A replaced file keeps its permissions.
        QCOMPARE(nacin(seznam), mode_t(0600));
        QCOMPARE(nacin(porocilo), mode_t(0600));
        return;
    }
    // Every failure is reported on standard error. The old files that were set up remain
    // unchanged.
    QVERIFY(!i.napake.isEmpty());
    if (zaseden != u"Seznam.csv")
        QCOMPARE(preberi(seznam), stariSeznam);
    if (zaseden != u"Report.htm")
        QCOMPARE(preberi(porocilo), staroPorocilo);
    // The link is still a link, so it was not replaced by a regular file.
    if (kaj == u"povezava" || kaj == u"visi")
        QVERIFY(QFileInfo(cilj).isSymLink());
}

void TestCli::largeInput_data() {
    QTest::addColumn<qint64>("velikost");   // a sparse file of zeros
    QTest::addColumn<QString>("pomnilnik"); // an address-space limit, or none
    QTest::addColumn<int>("koda");
    QTest::addColumn<QString>("sporocilo");
    // (1 << 30) + 1 is 1073741825 bytes, one byte more than is taken. The message names the 1 GiB
    // limit.
    QTest::newRow("a byte over 1 GiB") << (qint64(1) << 30) + 1 << QString() << 65 << "1 GiB";
    QTest::newRow("100 GB") << qint64(100) * 1000 * 1000 * 1000 << QString() << 65 << "1 GiB";
    // 256 MiB of zeros take about 800 MB to read: far beyond 600 MB of address space.
    QTest::newRow("too little memory for a list under the limit")
        << qint64(256) * 1024 * 1024 << "--as=600000000" << 71 << "ni dovolj pomnilnika";
}

// A list too large to take is refused before it is read; running out of memory is told plainly
// and leaves nothing behind.
void TestCli::largeInput() {
    QFETCH(qint64, velikost);
    QFETCH(QString, pomnilnik);
    QFETCH(int, koda);
    QFETCH(QString, sporocilo);
    const QString pot = m_vhod + QStringLiteral("/velik.csv");
    QVERIFY(redkaDatoteka(pot, velikost));
    const QStringList argumenti = QStringList{"obdelaj", pot, "--izhod", m_izhod} + Podjetje;
    Izid i;
    if (pomnilnik.isEmpty()) {
        i = zazeni(argumenti);
    } else {
        if (!uspe(QStringLiteral("/usr/bin/prlimit"), {pomnilnik, "true"}))
            QSKIP("memory limits cannot be set here");
        // Skipped after the prlimit probe, because the sanitizer build cannot start under the
        // limit at all.
        if (adresniSanitizer)
            QSKIP("AddressSanitizer needs far more address space than the limit allows");
        i = zazeniPrek(QStringLiteral("/usr/bin/prlimit"),
                       QStringList{pomnilnik, TABORIN_CLI} + argumenti);
    }
    QVERIFY2(i.koda == koda, qPrintable(QStringLiteral("%1: %2").arg(i.koda).arg(i.napake)));
    QVERIFY2(i.napake.contains(sporocilo), qPrintable(i.napake));
    // A refused list gives no error list and leaves the output folder empty.
    QCOMPARE(i.izhod, QString());
    QCOMPARE(QDir(m_izhod).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestCli::standardOutput_data() {
    QTest::addColumn<QString>("izhod"); // where standard output goes
    QTest::addColumn<bool>("pomoc");    // --help instead of a list
    // /dev/full fails every write with "no space left on device". The pipe row closes its reader
    // before the run.
    QTest::newRow("a full device") << "/dev/full" << false;
    QTest::newRow("a pipe nobody reads") << "cev" << false;
    QTest::newRow("help to a full device") << "/dev/full" << true;
}

// The files are written before the error list; a failed standard output is reported with 74,
// not taken for success and not the end of the program by a signal.
void TestCli::standardOutput() {
    QFETCH(QString, izhod);
    QFETCH(bool, pomoc);
    const QString pot = vhod("Seznam.csv", crlf(PrimerCSV));
    QProcess p;
    int cev[2] = {-1, -1};
    // Its read end is closed at once, so any write to the pipe fails with EPIPE or raises SIGPIPE.
    if (izhod == u"cev") {
        QVERIFY(::pipe(cev) == 0);
        ::close(cev[0]); // the reader is gone before the first write
        const int pisalo = cev[1];
        // Runs in the child before exec. The write end becomes standard output, and SIGPIPE goes
        // back to its default action, which would end the checker unless it deals with the signal
        // itself.
        p.setChildProcessModifier([pisalo] {
            ::dup2(pisalo, STDOUT_FILENO);
            std::signal(SIGPIPE, SIG_DFL); // as a shell would start it
        });
    } else {
        p.setStandardOutputFile(izhod);
    }
    const QStringList argumenti =
        pomoc ? QStringList{"--help"}
              : QStringList{"obdelaj", pot, "--izhod", m_izhod, "--odgovori", "da"} + Podjetje;
    const Izid i = zazeniPrek(TABORIN_CLI, argumenti, &p);
    // The parent's copy of the write end is closed only after the run, since the child must
    // inherit it.
    if (cev[1] >= 0)
        ::close(cev[1]);
    // A failed write to standard output must give 74 and a message on standard error, even for
    // --help.
    QVERIFY2(i.koda == 74, qPrintable(QStringLiteral("%1: %2").arg(i.koda).arg(i.napake)));
    QVERIFY(i.napake.contains(QStringLiteral("standardni izhod")));
    // The files are written before the error list is printed, so they must be complete although
    // standard output failed.
    if (!pomoc) {
        QCOMPARE(preberi(m_izhod + QStringLiteral("/Seznam.csv")), crlf(PopravljenPrimer));
        QVERIFY(preberi(m_izhod + QStringLiteral("/Report.htm")).startsWith("<html>"));
    }
}

void TestCli::fileNames_data() {
    QTest::addColumn<QByteArray>("ime");
    QTest::addColumn<bool>("poKoncuMoznosti"); // the list given after "--"
    // The byte that starts this name is not valid UTF-8 at that point, so Qt cannot name the file.
    QTest::newRow("not UTF-8") << QByteArray("\xe8"
                                             "ebelarji.csv")
                               << false;
    // 247 + 4 gives a name of 251 bytes. A temporary name longer than the file's own name could
    // exceed the file system's name limit.
    QTest::newRow("251 characters") << QByteArray(247, 'a') + ".csv" << false;
    // A name starting with "--" can only reach the checker after "--", where it is not read as an
    // option.
    QTest::newRow("beginning with --") << QByteArray("--seznam.csv") << true;
    QTest::newRow("a plain name after --") << QByteArray("seznam.csv") << true;
}

// Any name the file system takes: passed as it is, written back under the same bytes, and
// replaced through a temporary name short enough for any name.
void TestCli::fileNames() {
    QFETCH(QByteArray, ime);
    QFETCH(bool, poKoncuMoznosti);
    // Paths are kept as bytes throughout, so a name that is not valid UTF-8 is never decoded.
    const QByteArray pot = QFile::encodeName(m_vhod) + '/' + ime;
    const QByteArray izhod = QFile::encodeName(m_izhod) + '/' + ime;
    // Qt cannot name (and so not remove) a file whose name is not valid UTF-8.
    const auto pospravi = qScopeGuard([&] {
        ::unlink(pot.constData());
        ::unlink(izhod.constData());
    });
    QVERIFY(zapisiSurovo(pot, crlf(PrimerCSV)));
    // The output of an earlier run is replaced, by way of a temporary name beside it.
    QVERIFY(zapisiSurovo(izhod, "prejsnji izid"));
    QList<QByteArray> argumenti{"obdelaj"};
    if (!poKoncuMoznosti)
        argumenti << pot;
    argumenti << "--izhod" << QFile::encodeName(m_izhod) << "--odgovori"
              << "da";
    for (const QString &a : Podjetje)
        argumenti << a.toUtf8();
    if (poKoncuMoznosti)
        argumenti << "--" << pot;
    // The arguments reach the checker as bytes, untouched by any decoding on the way.
    QStringList sestavljeni{"-c",
                            "import os, sys\n"
                            "os.execv(sys.argv[1], [sys.argv[1]] + "
                            "[bytes.fromhex(a) for a in sys.argv[2:]])",
                            TABORIN_CLI};
    // Each argument travels as hexadecimal text, which any decoding leaves unchanged; for example,
    // "da" becomes "6461".
    for (const QByteArray &a : std::as_const(argumenti))
        sestavljeni << QString::fromLatin1(a.toHex());
    const Izid i = zazeniPrek(QStringLiteral("/usr/bin/python3"), sestavljeni);
    QVERIFY2(i.koda == 0, qPrintable(QStringLiteral("%1: %2").arg(i.koda).arg(i.napake)));
    QCOMPARE(preberiSurovo(izhod), crlf(PopravljenPrimer));
    QCOMPARE(preberiSurovo(pot), crlf(PrimerCSV));
    QVERIFY(QFile::exists(m_izhod + QStringLiteral("/Report.htm")));
    // Only the report and the list may be in the output folder, so no temporary name is left
    // beside them.
    QList<QByteArray> ocakovana{"Report.htm", ime};
    std::sort(ocakovana.begin(), ocakovana.end());
    QCOMPARE(imenaVMapi(QFile::encodeName(m_izhod)), ocakovana);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_obdelaj.moc"
