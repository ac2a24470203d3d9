/*
 * Checks the writing of the HTML report of a processed payment list. makeReportDocument turns a
 * WorkingState into windows-1250 bytes with CR LF line ends, makeReport writes Report.htm under
 * the state's temp path, and pisiReport and PisecPorocila write to any QIODevice from a
 * ReportGlava and the list's lines. The helpers fill a state, split the built bytes back into
 * lines and find a row by fixed offsets, so the checks read the document by line index: the header
 * block up to 21, the sum at 20 and the rows from 33, seven lines each. Separate tests cover
 * pripniNapake attaching message blocks to lines, preberiZnesek reading an amount into an exact
 * count of ten-thousandths, and the windows1250 byte table against Qt's codec.
 */
#include "datoteke.h"
#include "makereport.h"
#include "windows1250.h"
#include "workingstate.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed today handed to every build, so the "Datum oddaje" line always reads 20.02.2018 and
// whole documents can be compared line for line.
const QDate Danes(2018, 2, 20);

// A state after a successful processing of the three-row list of a company.
void napolni(WorkingState &s, QStringList izpis, QStringList napake = {}) {
    s.firmaTxt = QStringLiteral("Podjetje d.o.o.");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    // The lists are moved in. izpis[0] is the list's head line and row r of the report comes from
    // izpis[r]; napake is read as blocks of a "#r: " head, message lines and an empty line.
    s.izpis = std::move(izpis);
    s.napake = std::move(napake);
}

// Turns built bytes back into lines: windows-1250 decoded, then split on CR LF. The assert demands
// that the last line also ends in CR LF; chopping it first keeps split from adding an empty last
// element, so "a\r\nb\r\n" gives ["a", "b"].
QStringList vrstice(const QByteArray &doc) {
    QStringDecoder dec("windows-1250");
    QString text = dec.decode(doc);
    Q_ASSERT(text.endsWith(QStringLiteral("\r\n")));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// The first line of data row `vrsta` (counted from 1) in a document's lines.
QString odpiranjeVrstice(const QStringList &lines, int vrsta) {
    // Rows begin after the 33 lines of the head and heading table, seven lines each.
    return lines.value(33 + (vrsta - 1) * 7);
}

// The head line each list starts with, at izpis[0]; the header fields in the report come from the
// state, not from this line, as escaping shows by changing them while this line stays.
const QString Glava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");

} // namespace

// Slots with a _data twin run once for each row added there, reading that row through QFETCH.
class TestMakeReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeDocument();
    void emptyList();
    void rowOpening_data();
    void rowOpening();
    void attaching_data();
    void attaching();
    void total_data();
    void total();
    void unreadableAmount();
    void sumBeyondItsLimit();
    void escaping();
    void payerKind_data();
    void payerKind();
    void amountReading_data();
    void amountReading();
    void codePageTableMatchesCodec();
    void writtenFile();
    void fileKeepsCharactersOutsideCodePage();
    void unwritableFolder();
    void foretoldSum_data();
    void foretoldSum();
};

void TestMakeReport::wholeDocument() {
    WorkingState s;
    // Messages for rows 2 and 3 only, each a block of head, one message line and an empty line;
    // row 1 keeps an empty message cell.
    napolni(s, {Glava, "87654321;40,00", "11223344;25,50", "55667788;30,00"},
            {"#2: ", "Napaka pri znesku. Nepravilna dolžina zapisa stotinov.", "",
             "#3: ", "Napaka pri znesku. Nepravilna dolžina zapisa stotinov.", ""});
    // Indices 0 to 32 are the head: meta and styles, the bold header block with the sum, and the
    // heading table; then seven lines per row and three closing lines. The sum 95,50 is 40,00 +
    // 25,50 + 30,00. Rows 1 and 3 are shaded, row 2 is not; a row with a message also gets class
    // fontnapaka, so row 3 carries both.
    const QStringList expected = {
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\" />",
        "<title>Poročilo in popravki</title>",
        "<style type=\"text/css\">",
        "<!--",
        ".fontsize {font-size: 12px}",
        ".fontnapaka {font-size: 12px; color:#FF0000}",
        ".prvavrstica {font-size: 12px; font-weight: bold;}",
        "-->",
        "</style>",
        "</head>",
        "<body>",
        "<p><b>",
        "Podjetje: Podjetje d.o.o.<br>",
        "Datum plačila: 15.02.2018<br>",
        "Datum oddaje: 20.02.2018<br>",
        "Vrsta plačila: delodajalec<br>",
        "Davčna številka: 12345678<br>",
        "Številka kolektivne pogodbe: 123456789",
        "<br><b>Skupni znesek: 95,50</b>",
        "</b></p>",
        "<table width=\"800\" border=\"1\" bordercolor=\"#FFFFFF\" cellspacing=\"0\" "
        "cellpadding=\"0\" class=\"prvavrstica\" style=\"border-bottom-color:#000000\">",
        "  <tr>",
        "    <td width=\"75\">št. vrstice</td>",
        "    <td width=\"65\">davčna št. </td>",
        "    <td width=\"115\" align=\"right\">znesek</td>",
        "    <td width=\"55\">&nbsp;</td>",
        "    <td width=\"420\">napake</td>",
        "  </tr>",
        "</table>",
        "<br>",
        "<table width=\"800\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"fontsize\">",
        "  <tr bgcolor=\"#E0E0E0\">",
        "    <td width=\"75\">1</td>",
        "    <td width=\"65\">87654321</td>",
        "    <td width=\"115\" align=\"right\">40,00</td>",
        "    <td width=\"55\">&nbsp;</td>",
        "    <td width=\"420\"></td>",
        "  </tr>",
        "  <tr class=\"fontnapaka\">",
        "    <td width=\"75\">2</td>",
        "    <td width=\"65\">11223344</td>",
        "    <td width=\"115\" align=\"right\">25,50</td>",
        "    <td width=\"55\">&nbsp;</td>",
        "    <td width=\"420\">Napaka pri znesku. Nepravilna dolžina zapisa stotinov.</td>",
        "  </tr>",
        "  <tr bgcolor=\"#E0E0E0\" class=\"fontnapaka\">",
        "    <td width=\"75\">3</td>",
        "    <td width=\"65\">55667788</td>",
        "    <td width=\"115\" align=\"right\">30,00</td>",
        "    <td width=\"55\">&nbsp;</td>",
        "    <td width=\"420\">Napaka pri znesku. Nepravilna dolžina zapisa stotinov.</td>",
        "  </tr>",
        "</table>",
        "</body>",
        "</html>",
    };
    // makeReportDocument works on s itself: it attaches the messages to s.izpis while writing,
    // which the checks after the comparison rely on.
    const QStringList lines = vrstice(makeReportDocument(s, Danes));
    QCOMPARE(lines, expected);
    // The attached texts stay in izpis; napake is not changed.
    QCOMPARE(
        s.izpis.at(2),
        QStringLiteral("11223344;25,50;Napaka pri znesku. Nepravilna dolžina zapisa stotinov."));
    // Still the two blocks of three lines given at the start.
    QCOMPARE(s.napake.size(), 6);
}

void TestMakeReport::emptyList() {
    WorkingState s;
    napolni(s, {Glava});
    const QStringList lines = vrstice(makeReportDocument(s, Danes));
    // The 33 head lines and the three closing lines, with no rows between them.
    QCOMPARE(lines.size(), 36);
    // Zero rows sum to 0,00, not to an empty text.
    QCOMPARE(lines.at(20), QStringLiteral("<br><b>Skupni znesek: 0,00</b>"));
    // The rows' table is opened even when it stays empty.
    QVERIFY(lines.at(32).startsWith(QStringLiteral("<table width=\"800\" border=\"0\"")));
    QCOMPARE(lines.mid(33), QStringList({"</table>", "</body>", "</html>"}));
}

// Row openings for a four-row list: odd rows are shaded, even rows plain, and a message adds class
// fontnapaka to either kind.
void TestMakeReport::rowOpening_data() {
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<QStringList>("odpiranja");

    const QString sen = QStringLiteral("  <tr bgcolor=\"#E0E0E0\">");
    // A plain row keeps the space where the shading attribute would stand.
    const QString navaden = QStringLiteral("  <tr >");
    const QString senNapaka = QStringLiteral("  <tr bgcolor=\"#E0E0E0\" class=\"fontnapaka\">");
    const QString napaka = QStringLiteral("  <tr class=\"fontnapaka\">");

    QTest::newRow("no errors") << QStringList{} << QStringList{sen, navaden, sen, navaden};
    QTest::newRow("error on a shaded row")
        << QStringList{"#3: ", "x", ""} << QStringList{sen, navaden, senNapaka, navaden};
    QTest::newRow("error on a plain row")
        << QStringList{"#4: ", "x", ""} << QStringList{sen, navaden, sen, napaka};
    // Four blocks, one per row, so every row carries the class.
    QTest::newRow("errors everywhere")
        << QStringList{"#1: ", "a", "", "#2: ", "b", "", "#3: ", "c", "", "#4: ", "d", ""}
        << QStringList{senNapaka, napaka, senNapaka, napaka};
}

void TestMakeReport::rowOpening() {
    QFETCH(QStringList, napake);
    QFETCH(QStringList, odpiranja);
    WorkingState s;
    napolni(s, {Glava, "11111111;1,00", "22222222;2,00", "33333333;3,00", "44444444;4,00"}, napake);
    const QStringList lines = vrstice(makeReportDocument(s, Danes));
    // Each row is exactly seven lines: its opening, the number cell right after it, and the
    // closing tag six lines on.
    for (int r = 1; r <= 4; ++r) {
        QCOMPARE(odpiranjeVrstice(lines, r), odpiranja.at(r - 1));
        QCOMPARE(lines.at(33 + (r - 1) * 7 + 1),
                 QStringLiteral("    <td width=\"75\">%1</td>").arg(r));
        QCOMPARE(lines.at(33 + (r - 1) * 7 + 6), QStringLiteral("  </tr>"));
    }
    // Index 33 + 4 * 7 = 61, right after the fourth row, closes the table.
    QCOMPARE(lines.at(33 + 4 * 7), QStringLiteral("</table>"));
}

// Each case runs pripniNapake on the same three-row list; izpis is what the list must look like
// after.
void TestMakeReport::attaching_data() {
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<QStringList>("izpis");

    QTest::newRow("only the first message of a block")
        << QStringList{"#2: ", "prvo", "drugo", ""}
        << QStringList{Glava, "11111111;1,00", "22222222;2,00;prvo", "33333333;3,00"};
    QTest::newRow("two blocks for one line")
        << QStringList{"#1: ", "prvo", "", "#1: ", "drugo", ""}
        << QStringList{Glava, "11111111;1,00;prvo;drugo", "22222222;2,00", "33333333;3,00"};
    // #9 is past the three lines, so the walk ends there and the #3 block after it never attaches.
    QTest::newRow("a block beyond the list stops the walk")
        << QStringList{"#1: ", "prvo", "", "#9: ", "predaleč", "", "#3: ", "tretje", ""}
        << QStringList{Glava, "11111111;1,00;prvo", "22222222;2,00", "33333333;3,00"};
    // #3 is the list's last line and still gets its message.
    QTest::newRow("last line of the list is reached")
        << QStringList{"#3: ", "tretje", ""}
        << QStringList{Glava, "11111111;1,00", "22222222;2,00", "33333333;3,00;tretje"};
    // A head that gives no number is skipped, and the walk goes on to the #2 block.
    QTest::newRow("a head without a number attaches nothing")
        << QStringList{"#x: ", "nič", "", "#2: ", "drugo", ""}
        << QStringList{Glava, "11111111;1,00", "22222222;2,00;drugo", "33333333;3,00"};
    QTest::newRow("a head at the very end attaches nothing")
        << QStringList{"#2: ", "drugo", "", "#3: "}
        << QStringList{Glava, "11111111;1,00", "22222222;2,00;drugo", "33333333;3,00"};
}

void TestMakeReport::attaching() {
    QFETCH(QStringList, napake);
    QFETCH(QStringList, izpis);
    QStringList dejanski{Glava, "11111111;1,00", "22222222;2,00", "33333333;3,00"};
    // pripniNapake changes the list in place; the head at index 0 is the same in every expected
    // list.
    pripniNapake(dejanski, napake);
    QCOMPARE(dejanski, izpis);
}

void TestMakeReport::total_data() {
    QTest::addColumn<QStringList>("zneski");
    QTest::addColumn<QString>("skupaj");

    // 40,00 + 0,50 + 100,10 = 140,60, cents carried into the euros.
    QTest::newRow("cents") << QStringList{"40,00", "0,50", "100,10"} << "140,60";
    QTest::newRow("whole euros") << QStringList{"40,00", "121,00"} << "161,00";
    QTest::newRow("zero rows") << QStringList{"0,00", "0,00"} << "0,00";
    // Ten times 0,10 is exactly 1,00, which binary floating point does not give.
    QTest::newRow("no drift") << QStringList(10, "0,10") << "1,00";
    // 99999999,99 + 0,01 carries into a ninth digit of euros: 100000000,00.
    QTest::newRow("large") << QStringList{"99999999,99", "0,01"} << "100000000,00";
    // 10,00 - 12,50 gives -2,50, the sign written before the digits.
    QTest::newRow("negative amount") << QStringList{"10,00", "-12,50"} << "-2,50";
    // DAT amounts have 15 digits of cents: every one of them counts, however large.
    QTest::newRow("DAT amounts of 100 billion and more")
        << QStringList{"100000000000,00", "123456789012,34", "0,01"} << "223456789012,35";
    // 1000 × 9999999999999,99 = 9999999999999990,00, sixteen digits of euros with no cent lost.
    QTest::newRow("the largest DAT amount, a thousand times")
        << QStringList(1000, "9999999999999,99") << "9999999999999990,00";
}

void TestMakeReport::total() {
    QFETCH(QStringList, zneski);
    QFETCH(QString, skupaj);
    WorkingState s;
    QStringList izpis{Glava};
    // Every row gets the same tax number, so only the amounts differ.
    for (const QString &z : zneski)
        izpis << QStringLiteral("87654321;") + z;
    napolni(s, izpis);
    const QStringList lines = vrstice(makeReportDocument(s, Danes));
    // The sum stands on its own line between the contract number and the end of the bold block.
    QCOMPARE(lines.at(19), QStringLiteral("Številka kolektivne pogodbe: 123456789"));
    QCOMPARE(lines.at(20), QStringLiteral("<br><b>Skupni znesek: %1</b>").arg(skupaj));
    QCOMPARE(lines.at(21), QStringLiteral("</b></p>"));
    // No amount was left out.
    QVERIFY(!lines.join(u'\n').contains(neberljivZnesekBesedilo()));
}

void TestMakeReport::unreadableAmount() {
    WorkingState s;
    // Row 1 has a thousands point and row 3 letters, so neither parses; row 3 already carries the
    // message "prvo".
    napolni(s, {Glava, "11111111;1.000,00", "22222222;2,00", "33333333;4a,00;prvo"});
    const QStringList lines = vrstice(makeReportDocument(s, Danes));
    // Only row 2's 2,00 counts toward the sum.
    QCOMPARE(lines.at(20), QStringLiteral("<br><b>Skupni znesek: 2,00</b>"));
    // An unreadable amount marks its row with fontnapaka even without a message block.
    QCOMPARE(odpiranjeVrstice(lines, 1),
             QStringLiteral("  <tr bgcolor=\"#E0E0E0\" class=\"fontnapaka\">"));
    // The amount cell shows the text as it was written.
    QCOMPARE(lines.at(33 + 3),
             QStringLiteral("    <td width=\"115\" align=\"right\">1.000,00</td>"));
    // Row 1's message cell holds only the unreadable-amount text.
    QCOMPARE(lines.at(33 + 5),
             QStringLiteral("    <td width=\"420\">%1</td>").arg(neberljivZnesekBesedilo()));
    // Row 2 has a readable amount and no message, so it is a plain row.
    QCOMPARE(odpiranjeVrstice(lines, 2), QStringLiteral("  <tr >"));
    // Row 3's message cell, at 33 + 14 + 5: the message already on the line comes first and the
    // unreadable-amount text is joined after a semicolon.
    QCOMPARE(lines.at(33 + 14 + 5),
             QStringLiteral("    <td width=\"420\">prvo;%1</td>").arg(neberljivZnesekBesedilo()));
}

void TestMakeReport::sumBeyondItsLimit() {
    // 170 amounts of 10^32 euros still fit the exact 128-bit sum; the next two do not and are
    // left out.
    const QString velik = QStringLiteral("1") + QString(32, u'0') + QStringLiteral(",0000");
    // velik is 1 followed by 32 zeros, with four decimals; the list is written through pisiReport
    // with a ReportGlava holding only today's date.
    QStringList izpis{Glava};
    for (int i = 0; i < 172; ++i)
        izpis << QStringLiteral("87654321;") + velik;
    QByteArray doc;
    QBuffer buffer(&doc);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    ReportGlava glava;
    glava.danes = Danes;
    // pisiReport writes straight to the buffer and reports in ReportIzid whether it wrote, how
    // many amounts it left out and the exact sum.
    const ReportIzid izid = pisiReport(glava, izpis, buffer);
    QVERIFY(izid.zapisano);
    QCOMPARE(izid.neberljivihZneskov, 2);
    // 170 × 10^32 = 17 × 10^33, written as "17", 33 zeros and two decimals.
    const QString skupaj = QStringLiteral("17") + QString(33, u'0') + QStringLiteral(",00");
    QCOMPARE(zapisiZnesek(izid.skupaj), skupaj);
    const QStringList lines = vrstice(doc);
    QCOMPARE(lines.at(20), QStringLiteral("<br><b>Skupni znesek: %1</b>").arg(skupaj));
    const QString brez = QStringLiteral("    <td width=\"420\"></td>");
    const QString z =
        QStringLiteral("    <td width=\"420\">%1</td>").arg(neberljivZnesekBesedilo());
    // Index 33 + 169 * 7 + 5 is row 170's message cell, still empty; rows 171 and 172 are the two
    // left out, and each gets the unreadable-amount text like any amount that cannot be read.
    QCOMPARE(lines.at(33 + 169 * 7 + 5), brez);
    QCOMPARE(lines.at(33 + 170 * 7 + 5), z);
    QCOMPARE(lines.at(33 + 171 * 7 + 5), z);
}

void TestMakeReport::escaping() {
    WorkingState s;
    // One row split at its semicolons: tax number, amount "4<0,00" and the message; the amount
    // does not parse, so the message cell also gets the unreadable-amount text.
    napolni(s, {Glava, "1<2>&\"x;4<0,00;a & b <i>\"c\""});
    s.firmaTxt = QStringLiteral("A & B <d.o.o.> \"Kras\"");
    s.datum = QStringLiteral("<15.02.2018>");
    s.davcna = QStringLiteral("12&45678");
    s.pogodba = QStringLiteral("\"23456789");
    const QStringList lines = vrstice(makeReportDocument(s, Danes));
    // Each header field is written with &, <, > and " as entities.
    QCOMPARE(lines.at(14),
             QStringLiteral("Podjetje: A &amp; B &lt;d.o.o.&gt; &quot;Kras&quot;<br>"));
    QCOMPARE(lines.at(15), QStringLiteral("Datum plačila: &lt;15.02.2018&gt;<br>"));
    QCOMPARE(lines.at(18), QStringLiteral("Davčna številka: 12&amp;45678<br>"));
    QCOMPARE(lines.at(19), QStringLiteral("Številka kolektivne pogodbe: &quot;23456789"));
    QCOMPARE(lines.at(33 + 2), QStringLiteral("    <td width=\"65\">1&lt;2&gt;&amp;&quot;x</td>"));
    QCOMPARE(lines.at(33 + 3),
             QStringLiteral("    <td width=\"115\" align=\"right\">4&lt;0,00</td>"));
    // The semicolon joining the message and the unreadable-amount text is written as is.
    QCOMPARE(lines.at(33 + 5),
             QStringLiteral("    <td width=\"420\">a &amp; b &lt;i&gt;&quot;c&quot;;%1</td>")
                 .arg(neberljivZnesekBesedilo()));
}

void TestMakeReport::payerKind_data() {
    QTest::addColumn<int>("placnik");
    QTest::addColumn<QString>("vrstica");
    // Only 0, 1 and 2 have a text; -1 and 3 leave the label with nothing after it.
    QTest::newRow("0") << 0 << "Vrsta plačila: delodajalec<br>";
    QTest::newRow("1") << 1 << "Vrsta plačila: odtegljaj od bruto plače<br>";
    QTest::newRow("2") << 2 << "Vrsta plačila: odtegljaj od neto plače (posameznik)<br>";
    QTest::newRow("none") << -1 << "Vrsta plačila: <br>";
    QTest::newRow("3") << 3 << "Vrsta plačila: <br>";
}

void TestMakeReport::payerKind() {
    QFETCH(int, placnik);
    QFETCH(QString, vrstica);
    WorkingState s;
    napolni(s, {Glava});
    s.placnik = placnik;
    // Index 17 is the payer kind line of the header block.
    QCOMPARE(vrstice(makeReportDocument(s, Danes)).at(17), vrstica);
}

void TestMakeReport::amountReading_data() {
    QTest::addColumn<QString>("besedilo");
    QTest::addColumn<bool>("berljiv");
    QTest::addColumn<QString>("vrednost"); // in ten-thousandths, as decimal digits
    const QString najvec = QStringLiteral("170141183460469231731687303715884105727");
    // A value is the amount times 10 000: 40,00 is 400000 and 0,05 is 500.
    QTest::newRow("40,00") << "40,00" << true << "400000";
    QTest::newRow("0,05") << "0,05" << true << "500";
    // No comma at all is a whole amount; one to four decimals are scaled the same way, so -3,5 is
    // -35000.
    QTest::newRow("7") << "7" << true << "70000";
    QTest::newRow("four decimals") << "1,2345" << true << "12345";
    QTest::newRow("negative") << "-3,5" << true << "-35000";
    // Each unreadable text gives no value: nothing, a lone comma, a fifth decimal, a point of
    // either kind, letters or a trailing blank.
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("comma alone") << "," << false << "";
    QTest::newRow("five decimals") << "1,23456" << false << "";
    QTest::newRow("thousands point") << "1.000,00" << false << "";
    QTest::newRow("decimal point") << "40.00" << false << "";
    QTest::newRow("letters") << "4a,00" << false << "";
    QTest::newRow("blank") << "40,00 " << false << "";
    // Eleven to thirteen digits of euros are still read exactly.
    QTest::newRow("eleven digits of euros") << "99999999999,99" << true << "999999999999900";
    QTest::newRow("twelve digits of euros") << "123456789012,00" << true << "1234567890120000";
    QTest::newRow("largest DAT amount") << "9999999999999,99" << true << "99999999999999900";
    // Sixty leading zeros do not count against the size; the value is still 10000.
    QTest::newRow("leading zeros") << QString(60, u'0') + "1,00" << true << "10000";
    // najvec split so its last four digits are the decimals: the value is najvec itself, the
    // largest the reader returns.
    QTest::newRow("largest that fits") << najvec.left(35) + "," + najvec.mid(35) << true << najvec;
    // The same euros with the decimals one higher no longer fit and give no value.
    QTest::newRow("one more does not fit")
        << najvec.left(35) + "," + QString::number(najvec.mid(35).toInt() + 1) << false << "";
    QTest::newRow("beyond 128 bits") << "1" + QString(40, u'0') + ",00" << false << "";
}

void TestMakeReport::amountReading() {
    QFETCH(QString, besedilo);
    QFETCH(bool, berljiv);
    QFETCH(QString, vrednost);
    // The optional holds a value exactly when the text was readable.
    const auto z = preberiZnesek(besedilo);
    QCOMPARE(z.has_value(), berljiv);
    if (!berljiv)
        return;
    // The value's decimal digits, with its sign.
    __extension__ typedef unsigned __int128 Brez;
    // The magnitude is taken in the unsigned type: 0 minus the value wraps to the absolute value,
    // with no signed overflow even for the most negative value.
    Brez a = *z < 0 ? Brez(0) - Brez(*z) : Brez(*z);
    QString stevke;
    // A do-while, so a zero value still writes the digit 0.
    do {
        stevke.prepend(QChar(u'0' + int(a % 10)));
        a /= 10;
    } while (a > 0);
    if (*z < 0)
        stevke.prepend(u'-');
    QCOMPARE(stevke, vrednost);
}

void TestMakeReport::codePageTableMatchesCodec() {
    // The fast table must give exactly the bytes of the system's windows-1250 codec, and refuse
    // what the codec cannot write.
    int razlik = 0;
    QString prva;
    // Every code point from U+0001 to U+FFFF but the surrogates, each one UTF-16 unit.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        // A new encoder per character, so the error flag read below belongs to this character
        // alone.
        QStringEncoder enc("windows-1250");
        const QByteArray b = enc.encode(QString(QChar(char16_t(c))));
        // The byte the codec gives, or '\0' when it reports an error or gives other than one byte;
        // byteFor must return '\0' for those.
        const char pricakovan = enc.hasError() || b.size() != 1 ? '\0' : b.at(0);
        // Differences are counted; only the first is kept, as U+ and four hex digits, for the
        // failure message.
        if (windows1250::byteFor(char16_t(c)) != pricakovan && ++razlik == 1)
            prva = QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0'));
    }
    QVERIFY2(razlik == 0,
             qPrintable(QStringLiteral("%1 differences, first %2").arg(razlik).arg(prva)));
    // Two spot checks of letters the report's own text uses.
    QCOMPARE(windows1250::byteFor(u'č'), '\xe8');
    QCOMPARE(windows1250::byteFor(u'Ž'), '\x8e');
}

void TestMakeReport::writtenFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    napolni(s, {Glava, "87654321;40,00"},
            {"#1: ", "Napaka pri znesku. Nepravilna dolžina zapisa stotinov.", ""});
    s.firmaTxt = QStringLiteral("Čebelarstvo Šuštar Žalec");
    s.tempPath = dir.path() + u'/';
    // An old Report.htm far longer than the new report; the check below finds no run of eleven x,
    // so none of the old bytes are left behind.
    QVERIFY(testi::zapisi(s.tempPath + "Report.htm", QByteArray(100000, 'x')));
    // makeReport writes Report.htm under s.tempPath and returns whether it did.
    QVERIFY(makeReport(s, Danes));

    const QByteArray bytes = testi::preberi(s.tempPath + "Report.htm");
    QVERIFY(!bytes.isEmpty());
    QVERIFY(bytes.startsWith("<html>\r\n<head>\r\n"));
    QVERIFY(bytes.endsWith("</table>\r\n</body>\r\n</html>\r\n"));
    QVERIFY(!bytes.contains('x' + QByteArray(10, 'x')));
    // Every line end is CR LF.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // Counting the CRs too rules out a CR with no LF after it.
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    // č š ž and their capitals in windows-1250.
    QVERIFY(bytes.contains("<title>Poro\xe8ilo in popravki</title>\r\n"));
    QVERIFY(bytes.contains("Podjetje: \xc8"
                           "ebelarstvo \x8au\x9atar \x8e"
                           "alec<br>\r\n"));
    QVERIFY(bytes.contains("Dav\xe8na \x9atevilka: 12345678<br>\r\n"));
    QVERIFY(bytes.contains("<td width=\"420\">Napaka pri znesku. Nepravilna dol\x9eina zapisa "
                           "stotinov.</td>\r\n"));
}

void TestMakeReport::fileKeepsCharactersOutsideCodePage() {
    WorkingState s;
    napolni(s, {Glava});
    s.firmaTxt = QStringLiteral("Жито € 😀");
    // References hold the decimal code point, and the emoji, outside the BMP, is one reference for
    // the whole code point, not one per UTF-16 half.
    const QByteArray bytes = makeReportDocument(s, Danes);
    // The euro sign is in the code page (0x80); the others become character references.
    QVERIFY(bytes.contains("Podjetje: &#1046;&#1080;&#1090;&#1086; \x80 &#128512;<br>\r\n"));
}

void TestMakeReport::unwritableFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    napolni(s, {Glava, "87654321;40,00"});
    // tempPath names a folder that does not exist; makeReport returns false and does not make it
    // or the file.
    s.tempPath = dir.path() + QStringLiteral("/manjka/");
    QVERIFY(!makeReport(s, Danes));
    QVERIFY(!QFile::exists(s.tempPath + "Report.htm"));
}

// The slots defined below are declared in the class, so the test object runs them too.
QTEST_GUILESS_MAIN(TestMakeReport)
// The report's rows are written once, after room for a head laid out for the sum processing
// foretold; when the real sum's text is shorter or longer, the rows move and the document is
// the same to the byte, in memory and in a file.
void TestMakeReport::foretoldSum_data() {
    QTest::addColumn<QString>("napoved"); // the sum foretold, in euros
    QTest::addColumn<bool>("datoteka");
    // Each case runs twice, writing once to a QBuffer and once to a QFile.
    for (const bool datoteka : {false, true}) {
        const char *kam = datoteka ? "file" : "buffer";
        // 20000 rows of 0,05 are 1000,00; with the last row's 95,50 the real sum is 1095,50, so
        // this foretold sum is exact.
        QTest::addRow("exact, %s", kam) << QStringLiteral("1095,50") << datoteka;
        // A foretold 0 gives the sum a shorter text than the real one; the case below gives a
        // longer one.
        QTest::addRow("shorter text, %s", kam) << QStringLiteral("0") << datoteka;
        QTest::addRow("longer text, %s", kam) << QStringLiteral("123456789012,34") << datoteka;
    }
}

void TestMakeReport::foretoldSum() {
    QFETCH(QString, napoved);
    QFETCH(bool, datoteka);
    // Enough rows that the rows fill more than one piece of the writer.
    QStringList izpis{Glava};
    // Every third row, starting with the first, also carries a message.
    for (int i = 0; i < 20000; ++i)
        izpis << (i % 3 == 0 ? QStringLiteral("87654321;0,05;Napaka pri znesku.")
                             : QStringLiteral("11223344;0,05"));
    izpis << QStringLiteral("55667788;95,50");
    ReportGlava glava;
    glava.firmaTxt = QStringLiteral("Podjetje d.o.o.");
    glava.datum = QStringLiteral("15.02.2018");
    glava.placnik = 0;
    glava.davcna = QStringLiteral("12345678");
    glava.pogodba = QStringLiteral("123456789");
    glava.danes = Danes;
    // The expected bytes come from pisiReport, which is given no foretold sum.
    QByteArray pricakovano;
    {
        QBuffer b(&pricakovano);
        QVERIFY(b.open(QIODevice::WriteOnly));
        QVERIFY(pisiReport(glava, izpis, b).zapisano);
    }
    QVERIFY(vrstice(pricakovano).contains(QStringLiteral("<br><b>Skupni znesek: 1095,50</b>")));

    QTemporaryDir mapa;
    QVERIFY(mapa.isValid());
    QByteArray v;
    QBuffer buffer(&v);
    QFile file(mapa.filePath(QStringLiteral("Report.htm")));
    // The same steps run on either device, opened for reading and writing before the writer gets
    // it.
    QIODevice &naprava = datoteka ? static_cast<QIODevice &>(file) : buffer;
    QVERIFY(naprava.open(QIODevice::ReadWrite));
    {
        // The writer gets the device and a function that gives the header; the calls go
        // vsotaVnaprej, zacni, vrsticaIzpisa for each row from 1 (izpis[0] is the head), then
        // zakljuci.
        PisecPorocila pisec(naprava, [&] { return glava; });
        pisec.vsotaVnaprej(*preberiZnesek(QStringView(napoved)));
        pisec.zacni({}, {});
        for (qsizetype r = 1; r < izpis.size(); ++r)
            pisec.vrsticaIzpisa(r, izpis.at(r));
        const ReportIzid izid = pisec.zakljuci(glava);
        QVERIFY(izid.zapisano);
        // The sum in the result is the real one whatever was foretold.
        QCOMPARE(zapisiZnesek(izid.skupaj), QStringLiteral("1095,50"));
    }
    // The writer is gone by here; the file is closed so all of it is on disk before it is read
    // back.
    if (datoteka) {
        file.close();
        QCOMPARE(testi::preberi(file.fileName()), pricakovano);
    } else {
        QCOMPARE(v, pricakovano);
    }
}

#include "tst_makereport.moc"
