/*
 * Tests list processing. obdelajSeznam takes the CSV or the DAT path by the stored extension and
 * compares the header with the company, date, payer and contract in WorkingState. It then cleans
 * and checks every row, leaving the list in s.seznam, error blocks in s.napake and grid rows in
 * RezultatObdelave. Questions, messages and progress go through PovratniKlici, which Odzivi
 * answers from a script while recording everything asked. Each test prepares state with pripravi
 * and parameters with parametri, runs one processing call, then checks the list, the blocks, the
 * doExit and error flags and the grid; some also finish and save the list.
 */
#include "datoteke.h"
#include "listformat.h"
#include "obdelava.h"
#include "pravila.h"
#include "workingstate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testi::preberi;
using testi::zapisi;

namespace {

// The header the prepared company expects. Processed lists are compared against it, and DAT
// headers come out in this CSV form too.
const QString glavaPodjetja = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");

// The selected company 12345678 / 123456789, the date 15.02.2018 confirmed, the employer paying.
void pripravi(WorkingState &s, QStringList seznam,
              const QString &koncnica = QStringLiteral(".csv")) {
    // Values are stored in the forms that processing compares: an eight-digit tax number, a
    // nine-digit contract and a dotted date. Payer 0 accepts an F0088 header, and the extension
    // decides whether the lines are treated as CSV or DAT.
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
    s.seznam = std::move(seznam);
    s.seznamFileExt = koncnica;
}

// As the processing dialog asks: with what followed the amounts kept for the grid.
ParametriObdelave parametri(int index = 0, int placnik = 0) {
    // Fields are filled in order: the date as eight digits, the payer kind, the zero-based
    // submission index (0 gives number 1) and zaMrezo, which keeps the text after amounts for the
    // grid.
    return {QStringLiteral("15022018"), tipPlacnika(placnik), index, true};
}

// Answers questions from a script (Yes, No, or Preklici for a box left with Escape) and records
// everything asked and said.
struct Odzivi {
    // Answers are taken from the front, one per question. Each Odziv is built either from a bool
    // (true for Yes) or from an Odgovor such as Preklici.
    std::deque<ScriptedSporocila::Odziv> odgovori;
    // Answers any question asked once the script has run out: Da when true, Ne when false.
    bool privzeto = true;
    // The recorders keep, in call order, every question text, its kind, every message and every
    // progress text.
    QStringList vprasanja;
    QList<VrstaVprasanja> vrste;
    QStringList sporocila;
    QStringList napredek;
    // The callbacks capture this, so the Odzivi object must stay alive and in place for as long as
    // the returned PovratniKlici is used.
    PovratniKlici klici() {
        PovratniKlici k;
        k.vprasanje = [this](VrstaVprasanja v, const QString &t) {
            vprasanja << t;
            vrste << v;
            if (odgovori.empty())
                return privzeto ? Sporocila::Odgovor::Da : Sporocila::Odgovor::Ne;
            const Sporocila::Odgovor o = odgovori.front().odgovor;
            odgovori.pop_front();
            return o;
        };
        k.sporocilo = [this](const QString &t) { sporocila << t; };
        k.napredek = [this](qsizetype, qsizetype, const QString &t) { napredek << t; };
        return k;
    }
};

// Builds the expected error block for one row: a "#n: " line, the messages, then an empty closing
// line. For example blok(2, {stotini}) gives {"#2: ", stotini, ""}. Row numbers count data rows
// from 1 and do not count the header.
QStringList blok(int vrstica, const QStringList &sporocila) {
    return QStringList{u'#' + QString::number(vrstica) + QStringLiteral(": ")} + sporocila +
           QStringList{QString()};
}

// Expected message texts for the row checks; they are compared verbatim with what processing
// writes into the blocks.
const QString stotini = QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");
const QString rocno = QStringLiteral("Napaka pri znesku. Napaka se ročno odpravlja.");
const QString davcnaNapaka = QStringLiteral(
    "Dolžina davčne številke ni ustrezala kriterijem. Pravilna davčna številka je 8-mestna.");
const QString dolzina =
    QStringLiteral("Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem.");
const QString dolzinaRocno = QStringLiteral(
    "Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka se ročno odpravlja.");
const QString niStevilo =
    QStringLiteral("Napaka pri znesku. Znesek ni zapisan kot število. Napaka se ročno odpravlja.");
const QString znakDavcne =
    QStringLiteral("Davčna številka vsebuje znak, ki ni števka. Napaka se ročno odpravlja.");
const QString kontrolna = QStringLiteral(
    "Davčna številka nima pravilne kontrolne števke, zato je verjetno napačno vpisana.");

// Builds the exact question asked for an amount without cents, with \r separating its lines. Yes
// turns the amount into znesek plus ,00 and No turns it into alternativa, so for 4000 the choices
// are 4000,00 and 40,00.
QString brezStotinov(const QString &davcna, const QString &znesek, const QString &alternativa) {
    return QStringLiteral("Znesek pri davčni številki '") + davcna +
           QStringLiteral("' je brez stotinov! \r\rZnesek v datoteki:  ") + znesek +
           QStringLiteral("\r\rV primeru potrditve (YES) se bo znesek samodejno spremenil v: ") +
           znesek +
           QStringLiteral(",00\rV primeru zavrnitve (NO), se bo znesek samodejno spremenil v: ") +
           alternativa +
           QStringLiteral("\r\rV kolikor noben ponujen popravek NE USTREZA, pred pošiljanjem "
                          "POPRAVITE izvorno datoteko.");
}

// Builds the exact question asked for a zero amount; answering Yes removes the row.
QString nicelni(const QString &davcna) {
    return QStringLiteral("Znesek pri davčni številki '") + davcna +
           QStringLiteral("' je 0! \r\rV primeru da nadaljujete se vrstica zbriše! 0,00\r\rŽelite "
                          "nadaljevati?");
}

} // namespace

// Qt Test fixture for processing; each _data slot fills the rows its namesake runs on.
class TestObdelava : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedExample_data();
    void workedExample();
    void headerQuestionsInOrder();
    void headerQuestionText();
    void headerMatchesAsksNothing();
    void payerQuestionShowsCodeRead();
    void headerComparedBeforeCleaning();
    void cleaning_data();
    void cleaning();
    void csvRows_data();
    void csvRows();
    void amountsWithoutCents_data();
    void amountsWithoutCents();
    void zeroAmountNoStops();
    void unansweredQuestionStops_data();
    void unansweredQuestionStops();
    void checkDigitRows_data();
    void checkDigitRows();
    void checkDigitQuestion();
    void zeroRowsRenumberBlocks();
    void zeroRowLastAndInFile();
    void csvTextAfterAmountForTheGrid();
    void textBesideLines();
    void earlierBlocksUntouched();
    void headerOnly();
    void planCodes_data();
    void planCodes();
    void submissionNumber();
    void datLines_data();
    void datLines();
    void datPlanFromLastRow();
    void datShortLinesRemoved();
    void datErrorSwitchesToCsv();
    void refusals_data();
    void refusals();
    void defaultCallbacksUseMessageInterface();
    void progressReportsFirstAndLast();
};

// Processes the same three-row payroll once as CSV and once as DAT from a real file, then finishes
// it. The CSV needs one cents question and gets two blocks, the DAT needs neither, yet both end
// with the same saved bytes.
void TestObdelava::workedExample_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<int>("vprasanj");

    // Row 2 (25,5) has one cent digit and is padded, with a block. Row 3 (30) has no cents, so the
    // one question is asked, and Yes gives 30,00 with a block as well.
    QTest::newRow("csv") << "placa.csv"
                         << QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                       "POD;87654326;40,00;001\r\n"
                                       "POD;11223332;25,5;001\r\n"
                                       "POD;55667783;30;001\r\n")
                         << blok(2, {stotini}) + blok(3, {stotini}) << 1;
    // DAT amounts are fifteen digits with the last two as cents, so 000000000004000 gives 40,00.
    // Blanks between and around fields are ignored.
    QTest::newRow("dat") << "placa.dat"
                         << QByteArray("QXZ 12345678 15022018 01 F0088 123456789\n"
                                       "POD 87654326 000000000004000 001\n"
                                       "POD11223332000000000002550001\n"
                                       "  POD55667783000000000003000001  \n")
                         << QStringList() << 0;
}

void TestObdelava::workedExample() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(QStringList, napake);
    QFETCH(int, vprasanj);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString vhod = dir.filePath(ime);
    QVERIFY(zapisi(vhod, vsebina));
    QDir(dir.path()).mkdir(QStringLiteral("tmp"));

    WorkingState s;
    pripravi(s, {});
    // tempPath is where zakljuciSeznam saves, under the input's own file name.
    s.tempPath = dir.filePath(QStringLiteral("tmp")) + u'/';
    // naloziSeznam sets the extension that chooses CSV or DAT processing, and the encoding it
    // returns is kept for the save.
    const std::optional<KodiranjeSeznama> kodiranje = naloziSeznam(s, vhod, false);
    QVERIFY(kodiranje);

    Odzivi o;
    // One Yes for the cents question. The DAT rows never ask, so there the answer stays unused.
    o.odgovori = {true};
    const RezultatObdelave r = obdelajSeznam(s, parametri(), o.klici());
    QVERIFY(!r.doExit);
    QVERIFY(!r.error);
    QCOMPARE(o.vprasanja.size(), vprasanj);
    QCOMPARE(s.napake, napake);
    // index is the submission number, one above the zero index passed in. The plan code 01 comes
    // from the 001 after the first row's amount.
    QCOMPARE(s.index, QStringLiteral("1"));
    QCOMPARE(s.pokojninski_nacrt, QStringLiteral("01"));
    QCOMPARE(r.mreza.size(), 3);
    QCOMPARE(r.mreza[1].davcna(), u"11223332");
    QCOMPARE(r.mreza[1].znesek(), u"25,50");

    // Finishing writes each row back tagged POD and with the plan code, in the encoding of the
    // source. Neither source had a mark, so the saved bytes have none.
    QVERIFY(zakljuciSeznam(s, *kodiranje));
    QCOMPARE(s.izpis,
             (QStringList{glavaPodjetja, "87654326;40,00", "11223332;25,50", "55667783;30,00"}));
    QCOMPARE(preberi(s.tempPath + ime), QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                                   "POD;87654326;40,00;01\r\n"
                                                   "POD;11223332;25,50;01\r\n"
                                                   "POD;55667783;30,00;01\r\n"));
}

// The header differs from the company in all four values. Questions come in the order tax number,
// date, payer, contract. A No to the third stops at once, leaving the list, blocks and grid
// untouched.
void TestObdelava::headerQuestionsInOrder() {
    WorkingState s;
    const QStringList vhod{"QXZ;12345679;16022018;01;P;0087123456780", "87654326;40,00"};
    pripravi(s, vhod);
    Odzivi o;
    o.odgovori = {true, true, false};
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    QVERIFY(r.doExit);
    QCOMPARE(o.vprasanja.size(), 3);
    QVERIFY(o.vprasanja[0].startsWith(QStringLiteral("Davčna številka podjetja")));
    QVERIFY(o.vprasanja[1].startsWith(QStringLiteral("Datum plačila")));
    QVERIFY(o.vprasanja[2].startsWith(QStringLiteral("Vrsta plačila")));
    QCOMPARE(o.vrste, (QList<VrstaVprasanja>(3, VrstaVprasanja::Opozorilo)));
    QCOMPARE(s.seznam, vhod);
    QVERIFY(s.napake.isEmpty());
    QVERIFY(r.mreza.isEmpty());

    // Yes to all four: the header is rebuilt from the company and the dialog.
    pripravi(s, vhod);
    // With no script every answer is the default Yes, so the fourth question is reached and the
    // header is rebuilt.
    Odzivi da;
    const RezultatObdelave r2 = obdelajCSV(s, parametri(), da.klici());
    QVERIFY(!r2.doExit);
    QCOMPARE(da.vprasanja.size(), 4);
    QVERIFY(da.vprasanja[3].startsWith(QStringLiteral("Številka pogodbe")));
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "87654326;40,00"}));
}

// The four header question texts are checked verbatim, for a CSV header and for the same values in
// DAT layout. The value from the file is shown first and the stored one after it, with the date
// dotted.
void TestObdelava::headerQuestionText() {
    const QString pricakovano[] = {
        QStringLiteral(
            "Davčna številka podjetja (delodajalca) v uvoženi datoteki se ne ujema s "
            "številko, ki ste jo shranili v Nastavitvah.\r\rDavčna številka v datoteki: "
            "12345679\rDAVČNA ŠTEVILKA V NASTAVITVAH: 12345678\r\rČe boste nadaljevali z "
            "oddajo seznama, se bo davčna številka samodejno spremenila v tisto, ki ste "
            "jo shranili v NASTAVITVAH.\rŽelite nadaljevati?"),
        QStringLiteral("Datum plačila v uvoženi datoteki se ne ujema z datumom, ki ste ga "
                       "izbrali!\r\rDatum v datoteki: 16.02.2018\rIZBRANI DATUM: 15.02.2018\r\rČe "
                       "boste nadaljevali z oddajo seznama, se bo datum samodejno spremenil v "
                       "tistega, ki ste ga IZBRALI.\rŽelite nadaljevati?"),
        QStringLiteral("Vrsta plačila (plačnik) v uvoženi datoteki se ne ujema z vrsto plačila, ki "
                       "ste ga izbrali!\r\rVrsta plačila v datoteki: odtegljaj od neto plače "
                       "(posameznik)\rIZBRANA VRSTA PLAČILA: delodajalec\r\rČe boste nadaljevali "
                       "z oddajo seznama, se bo vrsta plačila samodejno spremenila v tisto, ki ste "
                       "jo IZBRALI.\rŽelite nadaljevati?"),
        QStringLiteral(
            "Številka pogodbe v uvoženi datoteki se na ujema s številko, ki ste jo "
            "shranili v Nastavitvah.\r\rŠtevilka pogodbe v datoteki: 123456780\rŠTEVILKA "
            "POGODBE V NASTAVITVAH: 123456789\r\rČe boste nadaljevali z oddajo seznama, "
            "se bo številka pogodbe samodejno spremenila v tisto, ki ste jo shranili v "
            "NASTAVITVAH.\rŽelite nadaljevati?"),
    };
    for (const QString &koncnica : {QStringLiteral(".csv"), QStringLiteral(".dat")}) {
        WorkingState s;
        pripravi(s,
                 {koncnica == u".csv" ? "QXZ;12345679;16022018;01;P;0087123456780"
                                      : "QXZ123456791602201801P0087123456780"},
                 koncnica);
        Odzivi o;
        // All four questions get the default Yes, so processing must go on.
        QVERIFY(!obdelajSeznam(s, parametri(), o.klici()).doExit);
        QCOMPARE(o.vprasanja.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(o.vprasanja[i], pricakovano[i]);
    }
}

// Payers 0 and 1 both accept an F0088 header, and payer 2 a P0087 one. A matching header therefore
// asks nothing and stays as it is.
void TestObdelava::headerMatchesAsksNothing() {
    for (int placnik : {0, 1}) {
        WorkingState s;
        pripravi(s, {glavaPodjetja, "87654326;40,00"});
        s.placnik = placnik;
        Odzivi o;
        QVERIFY(!obdelajCSV(s, parametri(0, placnik), o.klici()).doExit);
        QVERIFY(o.vprasanja.isEmpty());
    }
    WorkingState s;
    pripravi(s, {"QXZ;12345678;15022018;01;P;0087123456789", "87654326;40,00"});
    s.placnik = 2;
    Odzivi o;
    QVERIFY(!obdelajCSV(s, parametri(0, 2), o.klici()).doExit);
    QVERIFY(o.vprasanja.isEmpty());
    QCOMPARE(s.seznam.first(), QStringLiteral("QXZ;12345678;15022018;01;P;0087123456789"));
}

// A DAT header carries F0088 while payer 2 is chosen. The question names the file's kind by its
// description and then the chosen kind, and the default No stops processing.
void TestObdelava::payerQuestionShowsCodeRead() {
    WorkingState s;
    pripravi(s, {"QXZ123456781502201801F0088123456789"}, QStringLiteral(".dat"));
    s.placnik = 2;
    Odzivi o;
    o.privzeto = false;
    QVERIFY(obdelajDAT(s, parametri(0, 2), o.klici()).doExit);
    QCOMPARE(o.vprasanja.size(), 1);
    QVERIFY(o.vprasanja[0].contains(
        QStringLiteral("Vrsta plačila v datoteki: delodajalec, odtegljaj od bruto plače\rIZBRANA "
                       "VRSTA PLAČILA: odtegljaj od neto plače (posameznik)\r")));

    // A lower-case payer letter matches no payer kind.
    pripravi(s, {"QXZ;12345678;15022018;01;f;0088123456789"});
    Odzivi m;
    m.privzeto = false;
    QVERIFY(obdelajCSV(s, parametri(), m.klici()).doExit);
    QCOMPARE(m.vprasanja.size(), 1);
    QVERIFY(m.vprasanja[0].contains(QStringLiteral("Vrsta plačila v datoteki: neznan\r")));
}

// The header is compared as read, before cleaning. So the blank before the tax number shows in the
// question, following the blank already in the text, and two blanks appear.
void TestObdelava::headerComparedBeforeCleaning() {
    WorkingState s;
    pripravi(s, {"QXZ; 12345678;15022018;01;F;0088123456789", "87654326;40,00"});
    Odzivi o;
    o.privzeto = false;
    QVERIFY(obdelajCSV(s, parametri(), o.klici()).doExit);
    QCOMPARE(o.vprasanja.size(), 1);
    QVERIFY(o.vprasanja[0].contains(QStringLiteral("Davčna številka v datoteki:  12345678\r")));

    // A header ending in ";" reads a contract number that differs from the company's.
    pripravi(s, {glavaPodjetja + u';', "87654326;40,00"});
    Odzivi p;
    p.privzeto = false;
    QVERIFY(obdelajCSV(s, parametri(), p.klici()).doExit);
    QCOMPARE(p.vprasanja.size(), 1);
    QVERIFY(p.vprasanja[0].contains(QStringLiteral("Številka pogodbe v datoteki: 23456789;\r")));
}

// Rows give a line and what urediPodpicja must make of it. Quotes, blanks, colons and hash signs
// go, and runs of separators, with or without blanks between them, become one. Trailing whitespace
// and control characters are trimmed, but an inner tab stays.
void TestObdelava::cleaning_data() {
    QTest::addColumn<QString>("vhod");
    QTest::addColumn<QString>("izhod");
    QTest::newRow("clean line") << "87654326;40,00"
                                << "87654326;40,00";
    QTest::newRow("quoted amount") << "87654326;\"40,00\""
                                   << "87654326;40,00";
    QTest::newRow("blank in tax number") << "8765 4326;40,00"
                                         << "87654326;40,00";
    // A trailing run shrinks to a single separator rather than vanishing.
    QTest::newRow("separator runs") << "87654326;;;40,00;;;"
                                    << "87654326;40,00;";
    QTest::newRow("blanks between separators") << "a; ; ;b"
                                               << "a;b";
    QTest::newRow("trailing control characters") << "87654326;40,00\t \x01"
                                                 << "87654326;40,00";
    QTest::newRow("inner tab stays") << "8765\t4321;1"
                                     << "8765\t4321;1";
    // Collapsing happens before the quotes go, so the two separators around the removed quotes
    // stay two.
    QTest::newRow("quotes removed after collapsing") << "a;\"\";b"
                                                     << "a;;b";
    QTest::newRow("colon and hash") << "#1:87654326;40,00"
                                    << "187654326;40,00";
    QTest::newRow("only separators") << ";;;;"
                                     << ";";
    QTest::newRow("empty") << ""
                           << "";
}

void TestObdelava::cleaning() {
    QFETCH(QString, vhod);
    QTEST(urediPodpicja(vhod), "izhod");
}

// Rows give one data line, the line processing must leave, the messages of its block and whether
// the error flag for manual correction must be set.
void TestObdelava::csvRows_data() {
    QTest::addColumn<QString>("vrstica");
    QTest::addColumn<QString>("izhod");
    QTest::addColumn<QStringList>("sporocila");
    QTest::addColumn<bool>("error");
    // The POD tag is dropped in either case, and the fields after the amount are left out of the
    // list.
    QTest::newRow("tagged row") << "POD;87654326;40,00;001"
                                << "87654326;40,00" << QStringList() << false;
    QTest::newRow("tag in lower case") << "pod;87654326;40,00"
                                       << "87654326;40,00" << QStringList() << false;
    QTest::newRow("untagged row") << "87654326;40,00"
                                  << "87654326;40,00" << QStringList() << false;
    QTest::newRow("name after the amount dropped") << "87654326;40,00;Janez Novak"
                                                   << "87654326;40,00" << QStringList() << false;
    QTest::newRow("separator runs") << "87654326;;;40,00;;;"
                                    << "87654326;40,00" << QStringList() << false;
    // One cent digit is padded to two and noted in a block, but the row needs no manual
    // correction.
    QTest::newRow("one digit of cents") << "87654326;40,5"
                                        << "87654326;40,50" << QStringList{stotini} << false;
    // Three cent digits cannot be fixed automatically, so the row stays as written and the error
    // flag is set.
    QTest::newRow("three digits of cents") << "87654326;40,505"
                                           << "87654326;40,505" << QStringList{rocno} << true;
    // An amount that is no number goes to manual correction as it stands.
    QTest::newRow("thousands separator") << "87654326;1.234,56"
                                         << "87654326;1.234,56" << QStringList{niStevilo} << true;
    // The cents are padded even though the amount is then rejected as no number.
    QTest::newRow("decimal point and one digit of cents")
        << "87654326;40.00,1"
        << "87654326;40.00,10" << QStringList{niStevilo} << true;
    QTest::newRow("letter O for a zero") << "87654326;4O,00"
                                         << "87654326;4O,00" << QStringList{niStevilo} << true;
    // The empty amount field collapses away, so the name Janez takes the amount's place and is
    // rejected.
    QTest::newRow("blank amount field") << "87654326;;Janez"
                                        << "87654326;Janez" << QStringList{niStevilo} << true;
    QTest::newRow("nine-digit tax number")
        << "876543260;40,00"
        << "876543260;40,00" << QStringList{davcnaNapaka} << true;
    QTest::newRow("seven-digit tax number and bad cents")
        << "POD;8765432;40,505"
        << "8765432;40,505" << QStringList{davcnaNapaka, rocno} << true;
    // An untagged row's tax number is upper-cased, while a tagged one is kept as written; both are
    // rejected for holding a non-digit.
    QTest::newRow("tax number upper-cased") << "abcdefgh;40,00"
                                            << "ABCDEFGH;40,00" << QStringList{znakDavcne} << true;
    QTest::newRow("tagged tax number as written")
        << "POD;abcdefgh;40,00"
        << "abcdefgh;40,00" << QStringList{znakDavcne} << true;
    QTest::newRow("letter in the tax number")
        << "2955577A;40,00"
        << "2955577A;40,00" << QStringList{znakDavcne} << true;
    QTest::newRow("letter in the tax number and in the amount")
        << "2955577A;4O,00"
        << "2955577A;4O,00" << QStringList{znakDavcne, niStevilo} << true;
    // A wrong check digit only warns: the row goes on as it is.
    QTest::newRow("wrong check digit") << "87654321;40,00"
                                       << "87654321;40,00" << QStringList{kontrolna} << false;
    QTest::newRow("wrong check digit and one digit of cents")
        << "87654321;40,5"
        << "87654321;40,50" << QStringList{kontrolna, stotini} << false;
    // With no separator the whole line is taken as the amount behind an empty tax number.
    // Processing therefore writes a leading ; and reports the tax number's length.
    QTest::newRow("no separator at all") << "876543264000,00"
                                         << ";876543264000,00" << QStringList{davcnaNapaka} << true;
}

void TestObdelava::csvRows() {
    QFETCH(QString, vrstica);
    QFETCH(QString, izhod);
    QFETCH(QStringList, sporocila);
    QFETCH(bool, error);
    WorkingState s;
    pripravi(s, {glavaPodjetja, vrstica});
    Odzivi o;
    // The header matches the company, so no question is asked and every message comes from the row
    // itself.
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    QVERIFY(!r.doExit);
    QVERIFY(o.vprasanja.isEmpty());
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, izhod}));
    QCOMPARE(s.napake, sporocila.isEmpty() ? QStringList() : blok(1, sporocila));
    QCOMPARE(r.error, error);
    // The grid shows the row split at its first separator, also for a row that needs correction.
    QCOMPARE(r.mreza.size(), 1);
    // The grid splits the resulting line at its first ;, so a line that starts with ; shows an
    // empty tax number.
    const qsizetype p = izhod.indexOf(u';');
    QCOMPARE(r.mreza[0].davcna(), QStringView(izhod).left(p));
    QCOMPARE(r.mreza[0].znesek(), QStringView(izhod).mid(p + 1));
}

// Rows give an amount without cents, the answer to its question, the amount the question shows,
// the amount No would give and the amount left in the list.
void TestObdelava::amountsWithoutCents_data() {
    QTest::addColumn<QString>("znesek");
    QTest::addColumn<bool>("odgovor");
    QTest::addColumn<QString>("prebrano"); // the amount the question shows
    QTest::addColumn<QString>("alternativa");
    QTest::addColumn<QString>("izhod");
    // No reads the trailing digits as cents, so 4000 gives 40,00, 5 gives 0,05 and 123 gives 1,23.
    // Yes appends ,00 instead.
    QTest::newRow("4000, Yes") << "4000" << true << "4000"
                               << "40,00"
                               << "4000,00";
    QTest::newRow("4000, No") << "4000" << false << "4000"
                              << "40,00"
                              << "40,00";
    QTest::newRow("5, Yes") << "5" << true << "5"
                            << "0,05"
                            << "5,00";
    QTest::newRow("5, No") << "5" << false << "5"
                           << "0,05"
                           << "0,05";
    // A trailing comma with nothing after it is dropped before asking, so 40, is shown as 40.
    QTest::newRow("40, loses its comma") << "40," << true << "40"
                                         << "0,40"
                                         << "40,00";
    QTest::newRow("123, No") << "123" << false << "123"
                             << "1,23"
                             << "1,23";
}

void TestObdelava::amountsWithoutCents() {
    QFETCH(QString, znesek);
    QFETCH(bool, odgovor);
    QFETCH(QString, prebrano);
    QFETCH(QString, alternativa);
    QFETCH(QString, izhod);
    WorkingState s;
    // The ;001 after the amount is dropped and the second row is clean, so the only block is row
    // 1's.
    pripravi(s, {glavaPodjetja, "87654326;" + znesek + ";001", "11223332;1,00"});
    Odzivi o;
    o.odgovori = {odgovor};
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    QVERIFY(!r.doExit);
    QVERIFY(!r.error);
    QCOMPARE(o.vprasanja, QStringList{brezStotinov("87654326", prebrano, alternativa)});
    // This question is of kind Informacija, unlike the header questions, which are Opozorilo.
    QCOMPARE(o.vrste, QList<VrstaVprasanja>{VrstaVprasanja::Informacija});
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "87654326;" + izhod, "11223332;1,00"}));
    QCOMPARE(s.napake, blok(1, {stotini}));
}

// The zero question for row 2, answered No, stops processing after row 1 was already checked.
void TestObdelava::zeroAmountNoStops() {
    WorkingState s;
    pripravi(s, {glavaPodjetja, "87654326;40,5", "11223332;0", "55667783;7"});
    Odzivi o;
    o.odgovori = {false};
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    QVERIFY(r.doExit);
    QCOMPARE(o.vprasanja, QStringList{nicelni("11223332")});
    QCOMPARE(o.vrste, QList<VrstaVprasanja>{VrstaVprasanja::Informacija});
    // A stop changes nothing: the list stands as read.
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "87654326;40,5", "11223332;0", "55667783;7"}));
    // Row 1's block, made before the stop, stays in napake, and no grid is produced.
    QCOMPARE(s.napake, blok(1, {stotini}));
    QVERIFY(r.mreza.isEmpty());
}

// A question left with Escape or the close button is no answer: whatever it asks about, the
// processing stops as at No to the zero question, and nothing is to be saved.
void TestObdelava::unansweredQuestionStops_data() {
    QTest::addColumn<QString>("koncnica");
    QTest::addColumn<QStringList>("vhod");
    QTest::addColumn<QStringList>("odgovori"); // "da" or "preklici", one per question
    QTest::addColumn<QStringList>("seznam");   // as processing leaves it
    QTest::addColumn<QStringList>("napake");
    // The header differs in tax number and date, so the first question concerns the tax number and
    // the second the date.
    const QStringList tujaGlava{"QXZ;12345679;16022018;01;F;0088123456789", "87654326;40,00"};
    QTest::newRow("header") << ".csv" << tujaGlava << QStringList{"preklici"} << tujaGlava
                            << QStringList();
    QTest::newRow("second header question")
        << ".csv" << tujaGlava << QStringList{"da", "preklici"} << tujaGlava << QStringList();
    const QStringList datGlava{"QXZ123456791502201801F0088123456789",
                               "POD87654326000000000004000001"};
    QTest::newRow("DAT header") << ".dat" << datGlava << QStringList{"preklici"} << datGlava
                                << QStringList();
    // No would make 30 into 0,30. A stop changes nothing: the list stands as read; the blocks of
    // the rows before it are kept.
    const QStringList brezStotinov{glavaPodjetja, "87654326;40,5", "11223332;30", "55667783;7"};
    QTest::newRow("amount without cents")
        << ".csv" << brezStotinov << QStringList{"preklici"} << brezStotinov << blok(1, {stotini});
    const QStringList nicla{glavaPodjetja, "87654326;40,5", "11223332;0"};
    QTest::newRow("zero amount") << ".csv" << nicla << QStringList{"preklici"} << nicla
                                 << blok(1, {stotini});
}

void TestObdelava::unansweredQuestionStops() {
    QFETCH(QString, koncnica);
    QFETCH(QStringList, vhod);
    QFETCH(QStringList, odgovori);
    WorkingState s;
    pripravi(s, vhod, koncnica);
    Odzivi o;
    // Each scripted answer becomes an Odziv: da as the bool Yes, anything else as Preklici.
    for (const QString &odg : odgovori)
        o.odgovori.push_back(odg == u"da" ? ScriptedSporocila::Odziv(true)
                                          : ScriptedSporocila::Odziv(Sporocila::Odgovor::Preklici));
    o.privzeto = true; // a question after the unanswered one would be answered Yes
    const RezultatObdelave r = obdelajSeznam(s, parametri(), o.klici());
    // Preklici stops processing just as No does. No later question is asked, and no rows with bad
    // check digits are reported.
    QVERIFY(r.doExit);
    QCOMPARE(o.vprasanja.size(), odgovori.size());
    QTEST(s.seznam, "seznam");
    QTEST(s.napake, "napake");
    QVERIFY(r.mreza.isEmpty());
    QVERIFY(r.napacneKontrolne.isEmpty());
}

// Rows whose tax number fails its check digit are listed at their final positions, after zero
// rows (CSV) or short lines (DAT) went; a row that needs manual correction for its tax number is
// not among them.
void TestObdelava::checkDigitRows_data() {
    QTest::addColumn<QString>("koncnica");
    QTest::addColumn<QStringList>("vhod");
    QTest::addColumn<QList<qsizetype>>("vrstice");
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<bool>("error");
    // CSV case: the 0,00 row goes silently and the 0 row goes after its question. That makes
    // 87654321, 12345678 and 33333335 rows 1 to 3. The first two fail the check digit, giving {1,
    // 2}, which only warns.
    QTest::newRow("csv") << ".csv" << QStringList{glavaPodjetja, "11111119;0,00", "87654321;1,00",
                                                  "22222227;0",  "12345678;2,00", "33333335;3,00"}
                         << QList<qsizetype>{1, 2} << blok(1, {kontrolna}) + blok(2, {kontrolna})
                         << false;
    // 1234567 is too short and 1234567A holds a letter. Both need manual correction and set the
    // error flag, but only 87654321 at row 2 is listed.
    QTest::newRow("csv with a row for manual correction")
        << ".csv" << QStringList{glavaPodjetja, "1234567;1,00", "87654321;1,00", "1234567A;1,00"}
        << QList<qsizetype>{2}
        << blok(1, {davcnaNapaka}) + blok(2, {kontrolna}) + blok(3, {znakDavcne}) << true;
    // DAT case: the two-character line and the blank line are removed. That leaves 87654321,
    // 11111119 and 12345678 as rows 1 to 3, and rows 1 and 3 fail the check digit.
    QTest::newRow("dat") << ".dat" << QStringList{"QXZ123456781502201801F0088123456789",
                                                  "ab",
                                                  "POD87654321000000000000100001",
                                                  "",
                                                  "POD11111119000000000000100001",
                                                  "POD12345678000000000000200001"}
                         << QList<qsizetype>{1, 3} << blok(1, {kontrolna}) + blok(3, {kontrolna})
                         << false;
}

void TestObdelava::checkDigitRows() {
    QFETCH(QString, koncnica);
    QFETCH(QStringList, vhod);
    QFETCH(bool, error);
    WorkingState s;
    pripravi(s, vhod, koncnica);
    Odzivi o;
    // Answers default to Yes, so the zero question removes its row.
    const RezultatObdelave r = obdelajSeznam(s, parametri(), o.klici());
    QVERIFY(!r.doExit);
    QCOMPARE(r.error, error);
    QTEST(r.napacneKontrolne, "vrstice");
    QTEST(s.napake, "napake");
    // The rows named are the rows that carry the tax numbers.
    for (qsizetype v : r.napacneKontrolne)
        QVERIFY2(preveriDavcno(r.mreza[v - 1].davcna()) == NapakaDavcne::KontrolnaStevka,
                 qPrintable(s.seznam.at(v)));
}

// The question names each given row number together with the tax number found at that position of
// the list, where the header occupies position 0.
void TestObdelava::checkDigitQuestion() {
    const QStringList seznam{glavaPodjetja, "87654326;1,00", "87654321;2,00", "12345678;3,00"};
    QCOMPARE(vprasanjeKontrolnih(seznam, {2, 3}),
             QStringLiteral("Davčna številka v teh vrsticah nima pravilne kontrolne števke, zato "
                            "je verjetno napačno vpisana:\rvrstica 2: 87654321\rvrstica 3: "
                            "12345678\r\rČe jih želite popraviti, izberite Ne: odpre se ročni "
                            "vnos podatkov.\rŽelite vseeno nadaljevati?"));

    // Many rows: the first ten are named, and how many there are in all.
    QStringList dolg{glavaPodjetja};
    QList<qsizetype> vrstice;
    // Tax numbers run from 87654301 to 87654312. Rows 11 and 12 are left out in favour of an
    // ellipsis and the total of 12.
    for (int i = 1; i <= 12; ++i) {
        dolg << QStringLiteral("%1;1,00").arg(87654300 + i);
        vrstice << i;
    }
    const QString vprasanje = vprasanjeKontrolnih(dolg, vrstice);
    QVERIFY(vprasanje.contains(QStringLiteral("\rvrstica 10: 87654310\r…\rVseh takšnih vrstic je "
                                              "12.\r\rČe jih")));
    QVERIFY(!vprasanje.contains(QStringLiteral("vrstica 11")));
    QVERIFY(vprasanje.endsWith(QStringLiteral("Želite vseeno nadaljevati?")));
}

// 22222227;0 goes after a Yes and 66666660;0,00 goes without a question. Then 33333335 becomes row
// 2, 44444443 (40,5 padded) row 3, 5555555 (seven digits) row 4 and 77777778 (7,1 padded) row 5;
// the blocks carry these final numbers.
void TestObdelava::zeroRowsRenumberBlocks() {
    WorkingState s;
    pripravi(s, {glavaPodjetja, "11111119;1,00", "22222227;0", "33333335;3,00", "44444443;40,5",
                 "5555555;5,00", "66666660;0,00", "77777778;7,1"});
    Odzivi o;
    o.odgovori = {true};
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    QVERIFY(!r.doExit);
    // The seven-digit tax number needs manual correction, which sets the error flag.
    QVERIFY(r.error);
    QCOMPARE(o.vprasanja, QStringList{nicelni("22222227")});
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "11111119;1,00", "33333335;3,00",
                                    "44444443;40,50", "5555555;5,00", "77777778;7,10"}));
    QCOMPARE(s.napake, blok(3, {stotini}) + blok(4, {davcnaNapaka}) + blok(5, {stotini}));
    QCOMPARE(r.mreza.size(), 5);
    // The grid follows the final rows, so grid index 3 is list row 4.
    QCOMPARE(r.mreza[3].davcna(), u"5555555");
}

void TestObdelava::zeroRowLastAndInFile() {
    WorkingState s;
    pripravi(s, {glavaPodjetja, "11111119;0,00", "22222227;2,00", "33333335;0,005", "44444443;0"});
    Odzivi o;
    // No script is given, so the question for the last row gets the default Yes and that row is
    // removed.
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    // 0,00 in the file goes without a question; a row whose amount begins with 0,00 goes too,
    // and its block with it.
    QCOMPARE(o.vprasanja, QStringList{nicelni("44444443")});
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "22222227;2,00"}));
    QVERIFY(s.napake.isEmpty());
    // The error flag is still set even though the removed row's block is gone.
    QVERIFY(r.error);
}

// Blocks already in napake from an earlier pass stay first. The new blocks are appended after them
// and numbered by the new list.
void TestObdelava::earlierBlocksUntouched() {
    WorkingState s;
    pripravi(s, {glavaPodjetja, "11111119;0", "22222227;2,5"});
    s.napake = blok(2, {rocno});
    Odzivi o;
    QVERIFY(!obdelajCSV(s, parametri(), o.klici()).doExit);
    QCOMPARE(s.napake, blok(2, {rocno}) + blok(1, {stotini}));
}

// For both layouts, lines that are no records are removed without any question or message, leaving
// only the header. With no data row left, pokojninski_nacrt keeps its earlier value.
void TestObdelava::headerOnly() {
    const QString datGlava = QStringLiteral("QXZ123456781502201801F0088123456789");
    for (const QString &koncnica : {QStringLiteral(".csv"), QStringLiteral(".dat")}) {
        WorkingState s;
        // Lines that are no records: a blank line, and ";;;;" (CSV) or two characters (DAT).
        pripravi(s,
                 koncnica == u".csv" ? QStringList{glavaPodjetja, QString(), QStringLiteral(";;;;")}
                                     : QStringList{datGlava, QString(), QStringLiteral(" ab ")},
                 koncnica);
        s.pokojninski_nacrt = QStringLiteral("prej");
        Odzivi o;
        const RezultatObdelave r = obdelajSeznam(s, parametri(), o.klici());
        QVERIFY(!r.doExit);
        QVERIFY(!r.error);
        QVERIFY(o.vprasanja.isEmpty());
        QVERIFY(o.sporocila.isEmpty());
        // A DAT header also comes out in CSV form.
        QCOMPARE(s.seznam, QStringList{glavaPodjetja});
        QCOMPARE(s.pokojninski_nacrt, QStringLiteral("prej"));
        QVERIFY(s.napake.isEmpty());
        QVERIFY(r.mreza.isEmpty());
    }
}

// Rows give the first two data rows and the resulting plan code. 001, 01 or 1 as the last field
// after the first row's amount gives 01. Anything else there, or nothing, gives 03, and the second
// row never counts.
void TestObdelava::planCodes_data() {
    QTest::addColumn<QString>("prva");
    QTest::addColumn<QString>("druga");
    QTest::addColumn<QString>("nacrt");
    QTest::newRow("001") << "POD;87654326;40,00;001"
                         << "POD;11223332;1,00;003"
                         << "01";
    QTest::newRow("01") << "87654326;40,00;01"
                        << "11223332;1,00"
                        << "01";
    QTest::newRow("1") << "87654326;40,00;1"
                       << "11223332;1,00"
                       << "01";
    QTest::newRow("1 after empty fields") << "87654326;40,00;;; 1"
                                          << "11223332;1,00"
                                          << "01";
    QTest::newRow("no further field") << "87654326;40,00"
                                      << "11223332;1,00;001"
                                      << "03";
    QTest::newRow("003") << "87654326;40,00;003"
                         << "11223332;1,00;001"
                         << "03";
    QTest::newRow("a name") << "87654326;40,00;Janez"
                            << "11223332;1,00;001"
                            << "03";
    QTest::newRow("two fields") << "87654326;40,00;001;x"
                                << "11223332;1,00"
                                << "03";
    // The first row decides even when it is then removed as zero.
    QTest::newRow("first row removed as zero") << "87654326;0,00;001"
                                               << "11223332;1,00;003"
                                               << "01";
}

void TestObdelava::planCodes() {
    QFETCH(QString, prva);
    QFETCH(QString, druga);
    WorkingState s;
    pripravi(s, {glavaPodjetja, prva, druga});
    Odzivi o;
    QVERIFY(!obdelajCSV(s, parametri(), o.klici()).doExit);
    QTEST(s.pokojninski_nacrt, "nacrt");
}

// Index 9 gives submission number 10, written 010 in the rebuilt header, and payer 2 makes the
// header P;0087.
void TestObdelava::submissionNumber() {
    WorkingState s;
    pripravi(s, {glavaPodjetja, "87654326;40,00"});
    Odzivi o;
    QVERIFY(!obdelajCSV(s, parametri(9, 2), o.klici()).doExit);
    QCOMPARE(s.index, QStringLiteral("10"));
    QCOMPARE(s.seznam.first(), QStringLiteral("QXZ;12345678;15022018;010;P;0087123456789"));
}

// What followed each amount reaches the grid beside its row, also after zero rows went, while
// the list itself keeps tax number and amount only.
void TestObdelava::csvTextAfterAmountForTheGrid() {
    // The text after each amount goes beside its grid row. The zero row 22222222 is removed
    // together with its text, 33333333 has no text, and the blank inside 4444 4444 is removed in
    // the list.
    WorkingState s;
    pripravi(s, {glavaPodjetja, "POD;11111111;1,00;001;Ana Novak", "POD;22222222;0,00;001;Bor Kos",
                 "33333333;3,00", "POD;4444 4444;40,505;001;Cvetka Žnidaršič"});
    Odzivi o;
    const RezultatObdelave r = obdelajCSV(s, parametri(), o.klici());
    // The three cent digits of 40,505 set the error flag.
    QVERIFY(r.error);
    QCOMPARE(s.seznam,
             (QStringList{glavaPodjetja, "11111111;1,00", "33333333;3,00", "44444444;40,505"}));
    QCOMPARE(r.mreza.size(), 3);
    QCOMPARE(r.mreza.zaZneskom(0), u"001;Ana Novak");
    QCOMPARE(r.mreza.zaZneskom(1), QStringView());
    QCOMPARE(r.mreza.zaZneskom(2), u"001;Cvetka Žnidaršič");
    QCOMPARE(r.mreza[2].znesek(), u"40,505");

    // Without the grid (the command-line checker) nothing is kept, and the list is the same.
    const QStringList seznam = s.seznam;
    pripravi(s, {glavaPodjetja, "POD;11111111;1,00;001;Ana Novak", "POD;22222222;0,00;001;Bor Kos",
                 "33333333;3,00", "POD;4444 4444;40,505;001;Cvetka Žnidaršič"});
    // With zaMrezo false every text is left empty, and the list comes out the same.
    ParametriObdelave brezMreze = parametri();
    brezMreze.zaMrezo = false;
    const RezultatObdelave brez = obdelajCSV(s, brezMreze, o.klici());
    QCOMPARE(s.seznam, seznam);
    QCOMPARE(brez.mreza.zaZneskom(0), QStringView());
}

// Runs of text beside lines: a repeated text is one run, and removed lines take their runs with
// them while later lines move up.
void TestObdelava::textBesideLines() {
    // ZaZneskom stores text by list position from 1, and equal neighbours form one run. at(0) is
    // empty, and a position past the end gives the last run's text.
    ZaZneskom z;
    const QStringList besedila{"", "001", "001", "Ana", "", "", "Bor", "001", "001"};
    for (qsizetype i = 1; i < besedila.size(); ++i)
        z.nastavi(i, besedila[i]);
    const auto vse = [&z](qsizetype n) {
        QStringList r;
        for (qsizetype i = 1; i < n; ++i)
            r << z.at(i).toString();
        return r;
    };
    QCOMPARE(vse(9), besedila.mid(1));
    QCOMPARE(z.at(0), QStringView());
    QCOMPARE(z.at(100), u"001");

    // Removing positions 1, 3 and 6 from 001, 001, Ana, empty, empty, Bor, 001, 001 leaves 001,
    // empty, empty, 001, 001, because later lines move up.
    z.odstrani({1, 3, 6});
    QCOMPARE(vse(6), (QStringList{"001", "", "", "001", "001"}));
    // An empty removal changes nothing.
    z.odstrani({});
    QCOMPARE(vse(6), (QStringList{"001", "", "", "001", "001"}));
    // Removing positions 1 to 3 then leaves 001, 001.
    z.odstrani({1, 2, 3});
    QCOMPARE(vse(3), (QStringList{"001", "001"}));
}

// Rows give one DAT line and what processing makes of it: the CSV line, the block messages, the
// error flag, the plan code and the text kept beside the amount for the grid.
void TestObdelava::datLines_data() {
    QTest::addColumn<QString>("vrstica");
    QTest::addColumn<QString>("izhod");
    QTest::addColumn<QStringList>("sporocila");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("nacrt");
    // A row left for correction by hand: its plan code, shown beside the amount in the grid.
    QTest::addColumn<QString>("zaZneskom");
    QTest::newRow("standard") << "POD87654326000000000004000001"
                              << "87654326;40,00" << QStringList() << false << "01"
                              << "";
    QTest::newRow("plan 003") << "POD87654326000000000004000003"
                              << "87654326;40,00" << QStringList() << false << "03"
                              << "";
    QTest::newRow("tag in lower case") << "pod87654326000000000004000001"
                                       << "87654326;40,00" << QStringList() << false << "01"
                                       << "";
    // Without the POD tag, a 23-character line holds the tax number and the fifteen-digit amount,
    // and the plan code comes out as 01.
    QTest::newRow("23 characters without tag") << "87654326000000000001234"
                                               << "87654326;12,34" << QStringList() << false << "01"
                                               << "";
    QTest::newRow("blanks between fields") << " POD 87654326 000000000001234 003 "
                                           << "87654326;12,34" << QStringList() << false << "03"
                                           << "";
    // An amount of the wrong length only warns. Fourteen digits are read as they stand, and of
    // sixteen the last fifteen are kept.
    QTest::newRow("14 digits") << "POD8765432600000000004000001"
                               << "87654326;40,00" << QStringList{dolzina} << false << "01"
                               << "";
    QTest::newRow("16 digits cut to the last 15")
        << "POD876543269000000000004000001"
        << "87654326;40,00" << QStringList{dolzina} << false << "01"
        << "";
    // Plan 002 needs manual correction. The amount stays raw, the plan code becomes 03 and 002 is
    // kept beside the amount for the grid.
    QTest::newRow("plan 002") << "POD87654326000000000004000002"
                              << "87654326;000000000004000" << QStringList{dolzinaRocno} << true
                              << "03"
                              << "002";
    QTest::newRow("zero stays") << "POD87654326000000000000000001"
                                << "87654326;0,00" << QStringList() << false << "01"
                                << "";
    QTest::newRow("50 cents") << "POD87654326000000000000050001"
                              << "87654326;0,50" << QStringList() << false << "01"
                              << "";
    // Fifteen nines give thirteen digits of whole units and two of cents.
    QTest::newRow("largest amount") << "POD87654326999999999999999001"
                                    << "87654326;9999999999999,99" << QStringList() << false << "01"
                                    << "";
    QTest::newRow("beyond 32 bits") << "POD87654326000000300000000001"
                                    << "87654326;3000000,00" << QStringList() << false << "01"
                                    << "";
    // A non-digit in the amount leaves it raw for correction, and the plan 001 is kept for the
    // grid.
    QTest::newRow("letter in the amount")
        << "POD8765432600000000000400A001"
        << "87654326;00000000000400A" << QStringList{niStevilo} << true << "01"
        << "001";
    QTest::newRow("sign in the amount")
        << "POD87654326-00000000004000001"
        << "87654326;-00000000004000" << QStringList{niStevilo} << true << "01"
        << "001";
    QTest::newRow("no amount at all") << "POD87654326001"
                                      << "87654326;" << QStringList{niStevilo} << true << "01"
                                      << "001";
    // POD alone is too short to hold a tax number, so both fields come out empty and both messages
    // appear.
    QTest::newRow("three characters")
        << "POD"
        << ";" << QStringList{davcnaNapaka, dolzinaRocno} << true << "03"
        << "";
    QTest::newRow("short tax number")
        << "POD1234"
        << "1234;" << QStringList{davcnaNapaka, dolzinaRocno} << true << "03"
        << "";
    QTest::newRow("letter in the tax number")
        << "POD2955577A000000000004000001"
        << "2955577A;40,00" << QStringList{znakDavcne} << true << "01"
        << "";
    QTest::newRow("wrong check digit")
        << "POD87654321000000000004000001"
        << "87654321;40,00" << QStringList{kontrolna} << false << "01"
        << "";
    QTest::newRow("wrong check digit and 14 digits")
        << "POD8765432100000000004000001"
        << "87654321;40,00" << QStringList{kontrolna, dolzina} << false << "01"
        << "";
}

// The DAT header matches the company, so no question is asked, and it comes out as glavaPodjetja.
void TestObdelava::datLines() {
    QFETCH(QString, vrstica);
    QFETCH(QString, izhod);
    QFETCH(QStringList, sporocila);
    QFETCH(bool, error);
    WorkingState s;
    pripravi(s, {"QXZ123456781502201801F0088123456789", vrstica}, QStringLiteral(".dat"));
    Odzivi o;
    const RezultatObdelave r = obdelajDAT(s, parametri(), o.klici());
    QVERIFY(!r.doExit);
    QVERIFY(o.vprasanja.isEmpty());
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, izhod}));
    QCOMPARE(s.napake, sporocila.isEmpty() ? QStringList() : blok(1, sporocila));
    QCOMPARE(r.error, error);
    QTEST(s.pokojninski_nacrt, "nacrt");
    // An error switches the stored extension to .csv, so the correction is then processed as CSV.
    QCOMPARE(s.seznamFileExt, error ? QStringLiteral(".csv") : QStringLiteral(".dat"));
    QCOMPARE(r.mreza.size(), 1);
    QTEST(r.mreza.zaZneskom(0), "zaZneskom");
}

// The rows carry plans 001, 001 and 003. The last row decides, and finishing writes 03 on every
// row.
void TestObdelava::datPlanFromLastRow() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    pripravi(s,
             {"QXZ123456781502201801F0088123456789", "POD11111119000000000000100001",
              "POD22222227000000000000200001", "POD33333335000000000000300003"},
             QStringLiteral(".dat"));
    s.tempPath = dir.path() + u'/';
    s.seznamFileName = QStringLiteral("placa.dat");
    Odzivi o;
    QVERIFY(!obdelajDAT(s, parametri(), o.klici()).doExit);
    QCOMPARE(s.pokojninski_nacrt, QStringLiteral("03"));
    QVERIFY(zakljuciSeznam(s, KodiranjeSeznama::Windows1250));
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "POD;11111119;1,00;03", "POD;22222227;2,00;03",
                                    "POD;33333335;3,00;03"}));
}

// The blank line, " P " and "ab" are removed as too short. 22222227 with plan 002 needs manual
// correction and keeps its raw amount, while 33333335's fourteen-digit amount only warns.
void TestObdelava::datShortLinesRemoved() {
    WorkingState s;
    pripravi(s,
             {"QXZ123456781502201801F0088123456789", "POD11111119000000000000100001", "", " P ",
              "POD22222227000000000004000002", "ab", "POD3333333500000000000300001"},
             QStringLiteral(".dat"));
    Odzivi o;
    const RezultatObdelave r = obdelajDAT(s, parametri(), o.klici());
    QVERIFY(r.error);
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "11111119;1,00", "22222227;000000000004000",
                                    "33333335;3,00"}));
    QCOMPARE(r.mreza.zaZneskom(1), u"002");
    QCOMPARE(r.mreza.zaZneskom(0), QStringView());
    QCOMPARE(r.mreza.zaZneskom(2), QStringView());
    // Numbers are the final positions of the rows.
    QCOMPARE(s.napake, blok(2, {dolzinaRocno}) + blok(3, {dolzina}));
    QCOMPARE(o.napredek.last(), QStringLiteral("4/4"));
}

void TestObdelava::datErrorSwitchesToCsv() {
    // After correction by hand the correction file of a DAT list is processed as CSV.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    pripravi(s, {"QXZ123456781502201801F0088123456789", "POD11111119000000000000100002"},
             QStringLiteral(".dat"));
    s.seznamFileName = QStringLiteral("placa.dat");
    Odzivi o;
    // Plan 002 makes the first pass switch to .csv, leaving the raw amount and the text 002 in the
    // grid.
    const RezultatObdelave r = obdelajSeznam(s, parametri(), o.klici());
    QVERIFY(r.error);
    QCOMPARE(s.seznamFileExt, QStringLiteral(".csv"));
    QCOMPARE(r.mreza.size(), 1);
    QCOMPARE(r.mreza[0].znesek(), u"000000000000100");
    QCOMPARE(r.mreza.zaZneskom(0), u"002");

    // The correction is saved under the list's own name and loaded as a repeat. A repeat keeps the
    // .csv extension and the first pass's block.
    const QString popravek = dir.filePath(s.seznamFileName);
    QVERIFY(zapisiSeznam(popravek, {s.seznam.first(), QStringLiteral("11111119;1,00")},
                         KodiranjeSeznama::Windows1250));
    QVERIFY(naloziSeznam(s, popravek, true));
    QCOMPARE(s.seznamFileExt, QStringLiteral(".csv"));
    const RezultatObdelave r2 = obdelajSeznam(s, parametri(), o.klici());
    // The corrected row is clean, so the second pass sets no error and adds no block.
    QVERIFY(!r2.error);
    QCOMPARE(s.seznam, (QStringList{glavaPodjetja, "11111119;1,00"}));
    QCOMPARE(s.napake, blok(1, {dolzinaRocno}));
    QVERIFY(o.vprasanja.isEmpty());
}

// Rows give a list and an extension that processing must refuse, and the single message it must
// show.
void TestObdelava::refusals_data() {
    QTest::addColumn<QStringList>("seznam");
    QTest::addColumn<QString>("koncnica");
    QTest::addColumn<QString>("sporocilo");
    QTest::newRow("empty csv") << QStringList() << ".csv"
                               << "Seznam je prazen ali nima glave.";
    QTest::newRow("empty dat") << QStringList() << ".dat"
                               << "Seznam je prazen ali nima glave.";
    // A header made only of blanks and a tab counts as no header.
    QTest::newRow("blank header") << QStringList{" \t", "87654326;40,00"} << ".csv"
                                  << "Seznam je prazen ali nima glave.";
    QTest::newRow("text file") << QStringList{glavaPodjetja, "87654326;40,00"} << ".txt"
                               << "Datoteka ni seznam v obliki *.csv ali *.dat.";
    QTest::newRow("no extension") << QStringList{glavaPodjetja} << ""
                                  << "Datoteka ni seznam v obliki *.csv ali *.dat.";
}

void TestObdelava::refusals() {
    QFETCH(QStringList, seznam);
    QFETCH(QString, koncnica);
    QFETCH(QString, sporocilo);
    WorkingState s;
    pripravi(s, seznam, koncnica);
    s.index = QStringLiteral("prej");
    Odzivi o;
    const RezultatObdelave r = obdelajSeznam(s, parametri(), o.klici());
    // A refusal sets doExit, shows one message and asks nothing, leaving both the list and index
    // unchanged.
    QVERIFY(r.doExit);
    QCOMPARE(o.sporocila, QStringList{sporocilo});
    QVERIFY(o.vprasanja.isEmpty());
    QCOMPARE(s.seznam, seznam);
    QCOMPARE(s.index, QStringLiteral("prej"));
}

// Without PovratniKlici, obdelajSeznam uses the Sporocila that ScopedSporocila installs for the
// lifetime of v. Yes answers the tax-number question and No the zero question, so two entries are
// recorded.
void TestObdelava::defaultCallbacksUseMessageInterface() {
    ScriptedSporocila scripted;
    scripted.odgovori = {true, false};
    ScopedSporocila v(&scripted);
    WorkingState s;
    pripravi(s, {"QXZ;12345679;15022018;01;F;0088123456789", "87654326;0"});
    QVERIFY(obdelajSeznam(s, parametri()).doExit);
    QCOMPARE(scripted.zapisi.size(), size_t(2));
    QCOMPARE(scripted.zapisi[1].besedilo, nicelni("87654326"));

    pripravi(s, {}, QStringLiteral(".csv"));
    obdelajSeznam(s, parametri());
    // Refusing an empty list reaches the same interface, as a message rather than a question.
    QCOMPARE(scripted.zapisi.back().besedilo, QStringLiteral("Seznam je prazen ali nima glave."));
    QVERIFY(!scripted.zapisi.back().jeVprasanje);
}

// A thousand rows are followed by a blank line and an x line. Every progress call must report 1000
// as its maximum, and its positions must never go back.
void TestObdelava::progressReportsFirstAndLast() {
    QStringList seznam{glavaPodjetja};
    for (int i = 0; i < 1000; ++i)
        seznam << QStringLiteral("%1;1,00").arg(10000000 + i);
    seznam << QString() << QStringLiteral("x");
    WorkingState s;
    pripravi(s, seznam);
    Odzivi o;
    QList<qsizetype> pozicije;
    PovratniKlici k = o.klici();
    k.napredek = [&](qsizetype poz, qsizetype maks, const QString &t) {
        QCOMPARE(maks, 1000);
        pozicije << poz;
        o.napredek << t;
    };
    QVERIFY(!obdelajCSV(s, parametri(), k).doExit);
    QCOMPARE(o.napredek.first(), QStringLiteral("1/1001"));
    QCOMPARE(o.napredek.last(), QStringLiteral("1001/1001"));
    QVERIFY(std::is_sorted(pozicije.begin(), pozicije.end()));
}

QTEST_GUILESS_MAIN(TestObdelava)
#include "tst_obdelava.moc"
