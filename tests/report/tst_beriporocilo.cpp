/*
 * Checks the reader of saved reports against the report builder, by reading back what the builder
 * writes. `dokument` fills a `WorkingState` and runs `makeReportDocument`, and each data-driven
 * test parses the result with `preberiPorocilo`, `preberiGlavoPorocila` or `naloziPorocilo` and
 * compares headers and rows field by field. Other cases alter a valid report one byte pattern at a
 * time and expect the reader to refuse it. Separate cases cover entity decoding, nesting depth,
 * plain-text extraction of arbitrary HTML, and files that are huge, pipes or links, each expecting
 * a particular load form or refusal message.
 */
#include "beriporocilo.h"
#include "datoteke.h"
#include "drugihtml.h"
#include "makereport.h"
#include "workingstate.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using testi::zapisi;

namespace {

// Passed to the builder as the day of submission, which the header shows as "Datum oddaje".
const QDate Danes(2018, 2, 20);
// First line of every processed list. The builder takes rows only from the lines after it, so row
// numbers start at 1 with the list's second line.
const QString Glava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");
// The error text that the worked example attaches to rows 2 and 3, as the builder reports it.
const QString NapakaStotinov =
    QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");

// One data row as the report must show it.
struct Vrsta {
    QString stevilka;
    QString davcna;
    QString znesek;
    QString napaka;
    // Expected shading, which follows odd row numbers: rows 1, 3, 5 are shaded.
    bool senceno;
    // Expected red marking, true for each row that carries at least one error message.
    bool oznaceno;
};
using Vrste = QList<Vrsta>;

// QCOMPARE needs equality on the custom type. Every field takes part, so a difference in shading
// or marking fails the row just like a text difference.
bool operator==(const Vrsta &a, const Vrsta &b) {
    return a.stevilka == b.stevilka && a.davcna == b.davcna && a.znesek == b.znesek &&
           a.napaka == b.napaka && a.senceno == b.senceno && a.oznaceno == b.oznaceno;
}

// QTest calls this overload to print a failing `Vrsta`, joining the six fields with '|'.
// QTest::toString returns a new char array, which QTest frees.
char *toString(const Vrsta &v) {
    return QTest::toString(QStringLiteral("%1|%2|%3|%4|%5|%6")
                               .arg(v.stevilka, v.davcna, v.znesek, v.napaka)
                               .arg(v.senceno ? "senčeno" : "-")
                               .arg(v.oznaceno ? "rdeče" : "-"));
}

// Builds the actual row i of a parsed report in the same shape as the expected rows, so the two
// compare with one QCOMPARE. Each cell view is turned into an owning QString first.
Vrsta vrstaPorocila(const PrebranoPorocilo &p, qsizetype i) {
    return {p.celica(i, PrebranoPorocilo::Stevilka).toString(),
            p.celica(i, PrebranoPorocilo::Davcna).toString(),
            p.celica(i, PrebranoPorocilo::Znesek).toString(),
            p.celica(i, PrebranoPorocilo::Napake).toString(),
            p.senceno(i),
            p.oznaceno(i)};
}

// The report that makeReport writes for a processed list.
QByteArray dokument(const QString &firma, int placnik, const QStringList &izpis,
                    const QStringList &napake) {
    // Only these fields of the state are filled: company, payment date, payer kind, tax number,
    // contract number, processed lines and error list. The builder gets `Danes` as the submission
    // day, so the output is the same on every run.
    WorkingState s;
    s.firmaTxt = firma;
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = placnik;
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.izpis = izpis;
    s.napake = napake;
    // `makeReportDocument` returns the encoded bytes rather than writing a file, so tests can
    // alter or cut them before parsing.
    return makeReportDocument(s, Danes);
}

// The worked example used as a valid baseline. Three payment lines sum to 40,00 + 25,50 + 30,00 =
// 95,50, and rows 2 and 3 carry the cents error. `notOurLayout` and `columns` depend on this exact
// content.
QByteArray primer() {
    return dokument(QStringLiteral("Podjetje d.o.o."), 0,
                    {Glava, "87654321;40,00", "11223344;25,50", "55667788;30,00"},
                    {"#2: ", NapakaStotinov, "", "#3: ", NapakaStotinov, ""});
}

using Sprememba = std::function<QByteArray(QByteArray)>;

// Makes an alteration that replaces only the first occurrence of `od` with `na`. When `od` does
// not occur, the result is an empty byte array.
Sprememba zamenjajPrvo(QByteArray od, QByteArray na) {
    return [od, na](QByteArray d) {
        const qsizetype i = d.indexOf(od);
        // `d` is a copy taken by value, so replace changes only the copy that is returned.
        return i < 0 ? QByteArray() : d.replace(i, od.size(), na);
    };
}

} // namespace

// Lets QFETCH and addColumn carry the row struct and the alteration functor as test data. `Vrste`
// is a QList of a registered type.
Q_DECLARE_METATYPE(Vrsta)
Q_DECLARE_METATYPE(Sprememba)

class TestBeriPorocilo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each `_data` slot supplies named rows for the test slot of the same name, and QTest runs the
    // test once per row.
    void rowsAsTheBuilderWroteThem_data();
    void rowsAsTheBuilderWroteThem();
    void manyRows();
    void notOurLayout_data();
    void notOurLayout();
    void references_data();
    void references();
    void fromFile();
    void fileReadInPieces_data();
    void fileReadInPieces();
    void columns();
    void headerOnly_data();
    void headerOnly();
    void nesting_data();
    void nesting();
    void textOfADocument_data();
    void textOfADocument();
    void hostileFiles_data();
    void hostileFiles();
};

// Columns: the builder's inputs (company, payer kind, processed lines, error list) and the
// expected header lines and rows. Error lists are groups of a "#n: " marker, messages, and an
// empty string ending the group.
void TestBeriPorocilo::rowsAsTheBuilderWroteThem_data() {
    QTest::addColumn<QString>("firma");
    QTest::addColumn<int>("placnik");
    QTest::addColumn<QStringList>("izpis");
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<QStringList>("glava");
    QTest::addColumn<Vrste>("vrste");

    // The processed list of the worked example: two rows with corrected cents.
    QTest::newRow("worked example")
        << QStringLiteral("Podjetje d.o.o.") << 0
        << QStringList{Glava, "87654321;40,00", "11223344;25,50", "55667788;30,00"}
        << QStringList{"#2: ", NapakaStotinov, "", "#3: ", NapakaStotinov, ""}
        << QStringList{"Podjetje: Podjetje d.o.o.", "Datum plačila: 15.02.2018",
                       "Datum oddaje: 20.02.2018",  "Vrsta plačila: delodajalec",
                       "Davčna številka: 12345678", "Številka kolektivne pogodbe: 123456789",
                       "Skupni znesek: 95,50"}
        << Vrste{{"1", "87654321", "40,00", "", true, false},
                 {"2", "11223344", "25,50", NapakaStotinov, false, true},
                 {"3", "55667788", "30,00", NapakaStotinov, true, true}};

    // Letters of the code page, characters beyond it (written as references) and the
    // characters HTML itself uses, in the header and in the rows.
    const QString firma = QStringLiteral("Čebelarstvo Šmarje & Žiri <Øre> \"Ђ\" 😀 d.o.o.");
    // Payer kind 2 appears as the net-pay deduction. The second payment line has a third field,
    // which the expected row shows as its error text. The sum is 40,00 + 1,00 + 2,00 = 43,00.
    QTest::newRow("names beyond ASCII")
        << firma << 2
        << QStringList{Glava, "8765432Ž;40,00", "1122<33>;1,00;že popravljeno & \"preverjeno\"",
                       "55667788;2,00"}
        << QStringList{"#3: ", "Ćevapčiči – 日本 😀", ""}
        << QStringList{"Podjetje: " + firma,
                       "Datum plačila: 15.02.2018",
                       "Datum oddaje: 20.02.2018",
                       "Vrsta plačila: odtegljaj od neto plače (posameznik)",
                       "Davčna številka: 12345678",
                       "Številka kolektivne pogodbe: 123456789",
                       "Skupni znesek: 43,00"}
        << Vrste{{"1", "8765432Ž", "40,00", "", true, false},
                 {"2", "1122<33>", "1,00", "že popravljeno & \"preverjeno\"", false, true},
                 {"3", "55667788", "2,00", "Ćevapčiči – 日本 😀", true, true}};

    // An amount that is no number is left out of the sum, and its row says so in red.
    const QString neberljiv = neberljivZnesekBesedilo();
    // "4O,00" (letter O) and "abc" are not amounts, so the total is 10,00 + 5,25 + 1,00 = 16,25.
    // Row 4 has two error groups, and its cell joins their messages with ';' before the
    // unreadable-amount text. For row 1, the expected cell holds "prvo" alone although its group
    // also lists "drugo".
    QTest::newRow("red rows and an amount that is not a number")
        << QStringLiteral("Podjetje d.o.o.") << 1
        << QStringList{Glava,           "11111111;10,00", "22222222;4O,00",
                       "33333333;5,25", "44444444;abc",   "55555555;1,00"}
        << QStringList{"#1: ", "prvo", "drugo", "", "#4: ", "četrto", "", "#4: ", "spet", ""}
        << QStringList{"Podjetje: Podjetje d.o.o.", "Datum plačila: 15.02.2018",
                       "Datum oddaje: 20.02.2018",  "Vrsta plačila: odtegljaj od bruto plače",
                       "Davčna številka: 12345678", "Številka kolektivne pogodbe: 123456789",
                       "Skupni znesek: 16,25"}
        << Vrste{{"1", "11111111", "10,00", "prvo", true, true},
                 {"2", "22222222", "4O,00", neberljiv, false, true},
                 {"3", "33333333", "5,25", "", true, false},
                 {"4", "44444444", "abc", "četrto;spet;" + neberljiv, false, true},
                 {"5", "55555555", "1,00", "", true, false}};

    // Payer kind -1 leaves the payer line with nothing after its label, and a list with only the
    // header line gives no rows and a total of 0,00.
    QTest::newRow("no payment lines, no payer kind")
        << QStringLiteral("Podjetje d.o.o.") << -1 << QStringList{Glava} << QStringList{}
        << QStringList{"Podjetje: Podjetje d.o.o.", "Datum plačila: 15.02.2018",
                       "Datum oddaje: 20.02.2018",  "Vrsta plačila: ",
                       "Davčna številka: 12345678", "Številka kolektivne pogodbe: 123456789",
                       "Skupni znesek: 0,00"}
        << Vrste{};

    // A null company shows as an empty label value. A line with no ';' ("40,00") is expected with
    // an empty tax number and that text as its amount. ";;" gives an empty amount, which counts as
    // unreadable and is marked red.
    QTest::newRow("a line without a tax number")
        << QString() << 0 << QStringList{Glava, "40,00", ";;"} << QStringList{}
        << QStringList{"Podjetje: ",
                       "Datum plačila: 15.02.2018",
                       "Datum oddaje: 20.02.2018",
                       "Vrsta plačila: delodajalec",
                       "Davčna številka: 12345678",
                       "Številka kolektivne pogodbe: 123456789",
                       "Skupni znesek: 40,00"}
        << Vrste{{"1", "", "40,00", "", true, false}, {"2", "", "", neberljiv, false, true}};
}

// The header is compared as a whole list of lines, and the row count is checked before rows are
// indexed, so a short report fails cleanly rather than reading past its end.
void TestBeriPorocilo::rowsAsTheBuilderWroteThem() {
    QFETCH(QString, firma);
    QFETCH(int, placnik);
    QFETCH(QStringList, izpis);
    QFETCH(QStringList, napake);
    QFETCH(QStringList, glava);
    QFETCH(Vrste, vrste);

    // `preberiPorocilo` returns something testable as a boolean and dereferenceable. It is false
    // when the bytes are not in the builder's layout.
    const auto p = preberiPorocilo(dokument(firma, placnik, izpis, napake));
    QVERIFY(p);
    QCOMPARE(p->glava().vrstice(), glava);
    QCOMPARE(p->vrstic(), vrste.size());
    for (qsizetype i = 0; i < vrste.size(); ++i)
        QCOMPARE(vrstaPorocila(*p, i), vrste.at(i));
}

// Round-trips 12000 generated rows to check that row parsing holds across a large document and not
// just the small cases above.
void TestBeriPorocilo::manyRows() {
    // More than the builder writes in one piece, so rows cross its buffer's boundaries.
    constexpr int Vrstic = 12000;
    QStringList izpis{Glava};
    QStringList napake;
    for (int r = 1; r <= Vrstic; ++r) {
        // Tax number is 10000000 + r. The amount is r % 500 with cents r % 100 padded to two
        // digits, for example r = 1234 gives "234,34" and r = 7 gives "7,07".
        izpis << QStringLiteral("%1;%2,%3")
                     .arg(10000000 + r)
                     .arg(r % 500)
                     .arg(r % 100, 2, 10, QChar(u'0'));
        // Every seventh row gets one error group, so it is expected red; all others are expected
        // without an error.
        if (r % 7 == 0)
            napake << QStringLiteral("#%1: ").arg(r) << QStringLiteral("Napaka št. %1").arg(r)
                   << QString();
    }
    const QByteArray d = dokument(QStringLiteral("Veliko podjetje"), 0, izpis, napake);
    // The document must exceed 2 MiB (2 × 1048576 bytes) for this case to test size at all.
    QVERIFY(d.size() > 2 * (1 << 20));
    const auto p = preberiPorocilo(d);
    QVERIFY(p);
    QCOMPARE(p->vrstic(), Vrstic);
    for (int r = 1; r <= Vrstic; ++r) {
        const bool napaka = r % 7 == 0;
        // The expected amount is taken back from the generated line with section, so it matches
        // the exact text given to the builder. `izpis.at(r)` is row r because index 0 is the
        // header line.
        const Vrsta pricakovana{QString::number(r),
                                QString::number(10000000 + r),
                                izpis.at(r).section(u';', 1, 1),
                                napaka ? QStringLiteral("Napaka št. %1").arg(r) : QString(),
                                r % 2 == 1,
                                napaka};
        QCOMPARE(vrstaPorocila(*p, r - 1), pricakovana);
    }
}

// Each row is one small change to the valid worked-example report. Any deviation from the
// builder's exact markup, spacing, line ends, header, title or total must make the reader refuse
// the whole document.
void TestBeriPorocilo::notOurLayout_data() {
    QTest::addColumn<Sprememba>("sprememba");

    QTest::newRow("a cell of another width")
        << zamenjajPrvo("<td width=\"65\">", "<td width=\"66\">");
    QTest::newRow("an attribute added to a row")
        << zamenjajPrvo("<tr bgcolor=\"#E0E0E0\">", "<tr bgcolor=\"#E0E0E0\" valign=\"top\">");
    QTest::newRow("another shading") << zamenjajPrvo("#E0E0E0\">", "#F0F0F0\">");
    QTest::newRow("markup inside a cell") << zamenjajPrvo("87654321", "<b>87654321</b>");
    QTest::newRow("a reference the reader does not know")
        << zamenjajPrvo("87654321", "&euro;87654321");
    // "A & B" puts a bare '&' into the company name, which the strict entity decoder does not
    // accept.
    QTest::newRow("a bare ampersand") << zamenjajPrvo("Podjetje d.o.o.", "A & B");
    QTest::newRow("a row number that is no number")
        << zamenjajPrvo("<td width=\"75\">1</td>", "<td width=\"75\">ena</td>");
    QTest::newRow("an empty row number")
        << zamenjajPrvo("<td width=\"75\">1</td>", "<td width=\"75\"></td>");
    // Drops the first occurrence of the 55-wide spacer cell, leaving a row with one cell fewer
    // than the layout requires.
    QTest::newRow("a row cut short") << zamenjajPrvo("    <td width=\"55\">&nbsp;</td>\r\n", "");
    QTest::newRow("a line added to the header")
        << zamenjajPrvo("<p><b>\r\n", "<p><b>\r\nOpomba<br>\r\n");
    QTest::newRow("another title") << zamenjajPrvo("<title>", "<title>Staro: ");
    // Removes the total line by its exact text, which holds only while `primer` sums to 95,50.
    QTest::newRow("no total") << zamenjajPrvo("<br><b>Skupni znesek: 95,50</b>\r\n", "");
    // Replaces every CRLF with LF; the reader requires the CRLF line ends the builder writes.
    QTest::newRow("line feeds only")
        << Sprememba([](QByteArray d) { return d.replace("\r\n", "\n"); });
    QTest::newRow("the last line without its end")
        << Sprememba([](QByteArray d) { return d.chopped(2); });
    // Cuts everything from the closing table and body tags onward, leaving a document with no end.
    QTest::newRow("cut off before its end")
        << Sprememba([](QByteArray d) { return d.left(d.indexOf("</table>\r\n</body>")); });
    QTest::newRow("text after the end")
        << Sprememba([](QByteArray d) { return d + "<!-- popravljeno -->\r\n"; });
    // Three bytes in front of the document, which the reader must not skip.
    QTest::newRow("a byte order mark")
        << Sprememba([](QByteArray d) { return "\xEF\xBB\xBF" + d; });
    QTest::newRow("an empty file") << Sprememba([](QByteArray) { return QByteArray(); });
    QTest::newRow("another page") << Sprememba([](QByteArray) {
        return QByteArray("<html>\r\n<body>\r\n<p>Pozdravljeni</p>\r\n</body>\r\n</html>\r\n");
    });
}

// First proves the unaltered baseline is accepted, so a refusal can only come from the alteration.
void TestBeriPorocilo::notOurLayout() {
    QFETCH(Sprememba, sprememba);
    const QByteArray izvirnik = primer();
    QVERIFY(preberiPorocilo(izvirnik));
    const QByteArray spremenjen = sprememba(izvirnik);
    // Guards against an alteration that changes nothing, which would make the refusal check
    // meaningless.
    QVERIFY(spremenjen != izvirnik);
    QVERIFY(!preberiPorocilo(spremenjen));
}

// `dekodirajBesedilo` turns report cell bytes into text: single bytes are read in the report's
// code page, and only a fixed set of named and numeric references is decoded. Any other '&', '<'
// or '>' makes the whole text unreadable.
void TestBeriPorocilo::references_data() {
    QTest::addColumn<QByteArray>("besedilo");
    QTest::addColumn<bool>("berljivo");
    QTest::addColumn<QString>("pricakovano");

    QTest::newRow("plain") << QByteArray("Podjetje d.o.o.") << true << "Podjetje d.o.o.";
    // Single bytes decode through the reports' code page rather than as UTF-8.
    QTest::newRow("code page letters")
        << QByteArray("\xE8\x9A\x9E\xC8\x8A\x8E \x96") << true << "čšžČŠŽ –";
    QTest::newRow("named") << QByteArray("&amp;&lt;&gt;&quot;&apos;&nbsp;") << true
                           << "&<>\"'\u00A0";
    QTest::newRow("decimal") << QByteArray("a&#269;b") << true << "ačb";
    // Hex references accept both 'x' and 'X' and digits in either case.
    QTest::newRow("hexadecimal") << QByteArray("&#x10D;&#X10c;") << true << "čČ";
    QTest::newRow("beyond the basic plane") << QByteArray("&#128512;") << true << "😀";
    QTest::newRow("the replacement character") << QByteArray("&#65533;") << true << "\uFFFD";
    QTest::newRow("no semicolon") << QByteArray("&amp") << false << QString();
    QTest::newRow("alone") << QByteArray("a & b") << false << QString();
    QTest::newRow("no digits") << QByteArray("&#;") << false << QString();
    QTest::newRow("bad hexadecimal") << QByteArray("&#xZZ;") << false << QString();
    // Numeric references are refused for zero, for a leading sign, for lone surrogate code points
    // and for values past the last Unicode code point. U+FFFD itself is accepted, as the earlier
    // row shows.
    QTest::newRow("zero") << QByteArray("&#0;") << false << QString();
    QTest::newRow("sign") << QByteArray("&#+269;") << false << QString();
    QTest::newRow("half a surrogate pair") << QByteArray("&#55296;") << false << QString();
    QTest::newRow("beyond Unicode") << QByteArray("&#1114112;") << false << QString();
    QTest::newRow("unknown name") << QByteArray("&euro;") << false << QString();
    QTest::newRow("markup") << QByteArray("<br>") << false << QString();
    QTest::newRow("closing bracket") << QByteArray("a > b") << false << QString();
}

// The expected text is fetched and compared only when the input is meant to decode, because
// refusal cases carry a null expected string.
void TestBeriPorocilo::references() {
    QFETCH(QByteArray, besedilo);
    QFETCH(bool, berljivo);
    const auto s = dekodirajBesedilo(besedilo);
    // A std::optional result: empty means refused, and no partial text is returned.
    QCOMPARE(s.has_value(), berljivo);
    if (berljivo)
        QTEST(*s, "pricakovano");
}

// Three cases of loading by path: a report the builder wrote, a hand-made page, and a missing
// file. The result distinguishes a parsed report, a page to show, and a failure with a message.
void TestBeriPorocilo::fromFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Written by the builder into the temporary folder, as the program does.
    WorkingState s;
    // The builder writes Report.htm under `tempPath`, so the path needs its trailing '/'.
    s.tempPath = dir.path() + u'/';
    s.firmaTxt = QStringLiteral("Podjetje d.o.o.");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
    s.izpis = QStringList{Glava, "87654321;40,00"};
    // `makeReport` writes the file itself and reports success as a bool.
    QVERIFY(makeReport(s, Danes));
    const auto nase = naloziPorocilo(dir.filePath("Report.htm"));
    QVERIFY(nase);
    // A file in the builder's layout loads as a parsed report and leaves the document text empty.
    QCOMPARE(nase->oblika, NalozenoPorocilo::Oblika::Porocilo);
    QVERIFY(nase->porocilo);
    QCOMPARE(nase->porocilo->vrstic(), 1);
    // Only one of `porocilo` and `dokument` is filled for a parsed report; the other stays empty.
    QVERIFY(nase->dokument.isEmpty());

    // Edited by hand: the document for the general view, in the code page of our reports.
    const QByteArray rocno = "<html><body><p>Poro\xE8ilo</p></body></html>";
    // `zapisi` is a test helper that writes raw bytes. The byte after "Poro" is in the code page,
    // and the expected text shows it decoded.
    QVERIFY(zapisi(dir.filePath("rocno.htm"), rocno));
    const auto tuje = naloziPorocilo(dir.filePath("rocno.htm"));
    QVERIFY(tuje);
    QCOMPARE(tuje->oblika, NalozenoPorocilo::Oblika::Stran);
    QVERIFY(!tuje->porocilo);
    // A page not in the builder's layout is kept as decoded HTML for display, with no parsed rows.
    QCOMPARE(tuje->dokument, u"<html><body><p>Poročilo</p></body></html>"_qs);

    // A path that does not exist fails, and the failure carries a message for the user.
    const auto manjka = naloziPorocilo(dir.filePath("ni.htm"));
    QVERIFY(!manjka);
    QVERIFY(!manjka.sporocilo().isEmpty());
}

// Both large documents exceed 2 MiB, so the file loader reads them in pieces rather than whole.
// The long-cell case makes one cell of 20 × 150000 = 3000000 characters.
void TestBeriPorocilo::fileReadInPieces_data() {
    QTest::addColumn<QByteArray>("dokument");
    QTest::addColumn<bool>("nase");

    QStringList izpis{Glava};
    QStringList napake;
    for (int r = 1; r <= 15000; ++r) {
        izpis << QStringLiteral("%1;%2,00").arg(10000000 + r).arg(r);
        if (r % 5 == 0)
            napake << QStringLiteral("#%1: ").arg(r) << QStringLiteral("Napaka %1 čšž").arg(r)
                   << QString();
    }
    const QByteArray veliko = dokument(QStringLiteral("Podjetje"), 0, izpis, napake);
    // Every fifth row carries an error with letters from the code page, so multibyte-on-decode
    // content crosses piece boundaries.
    QTest::newRow("lines across pieces") << veliko << true;
    // Too large to be shown at all.
    QTest::newRow("not ours, at its end") << veliko + "<p>dodano</p>\r\n" << false;
    // One cell longer than any piece the file is read in.
    const QString dolga = QStringLiteral("Zelo dolga napaka Ž ").repeated(150000);
    // One row's error cell is longer than any single piece, so a line must be assembled across
    // several reads.
    QTest::newRow("a line longer than a piece")
        << dokument(QStringLiteral("Podjetje"), 0,
                    {Glava, "11111111;1,00;" + dolga, "22222222;2,00"}, {})
        << true;
}

// Read from a file piece by piece, the report is the same as read from memory.
void TestBeriPorocilo::fileReadInPieces() {
    QFETCH(QByteArray, dokument);
    QFETCH(bool, nase);
    // Holds the size precondition that the data rows promise, so each case really exercises
    // piecewise reading.
    QVERIFY(dokument.size() > 2 * (1 << 20));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath("Report.htm");
    QVERIFY(zapisi(pot, dokument));
    const auto izDatoteke = naloziPorocilo(pot);
    // A document over the display limit and not in the builder's layout is refused, with a message
    // naming it too large to show.
    if (!nase) {
        QVERIFY(!izDatoteke);
        QVERIFY2(izDatoteke.sporocilo().contains(u"prevelika za prikaz"_qs),
                 qPrintable(izDatoteke.sporocilo()));
        return;
    }
    // The message is printed on failure, which shows why the file loader refused it.
    QVERIFY2(izDatoteke, qPrintable(izDatoteke.sporocilo()));
    QVERIFY(izDatoteke->porocilo);
    const auto izPomnilnika = preberiPorocilo(dokument);
    QVERIFY(izPomnilnika);
    // The file result is compared with reading the same bytes from memory, header and every row,
    // so piecewise reading must match whole reading exactly.
    const PrebranoPorocilo &p = *izDatoteke->porocilo;
    QCOMPARE(p.glava().vrstice(), izPomnilnika->glava().vrstice());
    QCOMPARE(p.vrstic(), izPomnilnika->vrstic());
    for (qsizetype i = 0; i < p.vrstic(); ++i)
        QCOMPARE(vrstaPorocila(p, i), vrstaPorocila(*izPomnilnika, i));
}

// Column titles are fixed texts, and the spacer column has an empty title and an empty cell in
// every row.
void TestBeriPorocilo::columns() {
    QCOMPARE(PrebranoPorocilo::naslov(PrebranoPorocilo::Stevilka), QStringLiteral("št. vrstice"));
    QCOMPARE(PrebranoPorocilo::naslov(PrebranoPorocilo::Davcna), QStringLiteral("davčna št. "));
    QCOMPARE(PrebranoPorocilo::naslov(PrebranoPorocilo::Presledek), QString());
    const auto p = preberiPorocilo(primer());
    QVERIFY(p);
    // The spacer cell compares equal to a null view even though the builder writes a no-break
    // space there.
    QCOMPARE(p->celica(0, PrebranoPorocilo::Presledek), QStringView());
}

void TestBeriPorocilo::headerOnly_data() {
    QTest::addColumn<QByteArray>("zacetek");
    QTest::addColumn<bool>("berljiva");
    const QByteArray d =
        dokument(QStringLiteral("Čebelarstvo & <Šmarje>"), 2, {Glava, "87654321;40,00"}, {});
    // `konecGlave` is the offset of the first "</b></p>", the end of the header block. Everything
    // before it is enough for the header reader.
    const qsizetype konecGlave = d.indexOf("</b></p>");
    QTest::newRow("whole report") << d << true;
    QTest::newRow("cut after the header block") << d.left(konecGlave) << true;
    // Cutting 6 bytes earlier leaves the total line unfinished, so the header is refused.
    QTest::newRow("cut inside the sum's line") << d.left(konecGlave - 6) << false;
    QTest::newRow("another page") << QByteArray("<html><body>Podjetje: X<br>\r\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// The header block is read from the beginning of a file alone: the archive names each report's
// company without reading its rows.
void TestBeriPorocilo::headerOnly() {
    QFETCH(QByteArray, zacetek);
    QFETCH(bool, berljiva);
    // `preberiGlavoPorocila` returns an optional header with company, tax number, payer kind text
    // and total. The company is decoded from its escaped '&', '<' and '>'.
    const auto g = preberiGlavoPorocila(zacetek);
    QCOMPARE(g.has_value(), berljiva);
    if (!berljiva)
        return;
    QCOMPARE(g->podjetje, QStringLiteral("Čebelarstvo & <Šmarje>"));
    QCOMPARE(g->davcna, QStringLiteral("12345678"));
    QCOMPARE(g->vrstaPlacila, QStringLiteral("odtegljaj od neto plače (posameznik)"));
    QCOMPARE(g->skupniZnesek, QStringLiteral("40,00"));
}

namespace {
// `n` tables, each in a cell of the one around it, as a crafted report nests them.
QString gnezdeneTabele(int n) {
    // Opens n table, tr and td triples before the text and closes them after it, so n = 24 gives
    // 72 nested elements and 24 nested tables.
    return u"<table><tr><td>"_qs.repeated(n) + u"x"_qs + u"</td></tr></table>"_qs.repeated(n);
}
} // namespace

// `gnezdenjeHtml` reports the deepest element nesting and the deepest table nesting, not totals.
// For example, html > body > p gives 3 even though the page has two paragraphs.
void TestBeriPorocilo::nesting_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("elementov");
    QTest::addColumn<int>("tabel");
    QTest::newRow("a page") << u"<html><body><p>a</p><p>b</p></body></html>"_qs << 3 << 0;
    QTest::newRow("one table") << u"<table><tr><td>1</td><td>2</td></tr></table>"_qs << 3 << 1;
    // 24 levels of table, tr, td give 72 elements and 24 tables.
    QTest::newRow("24 nested tables") << gnezdeneTabele(24) << 72 << 24;
    // Deep input checks that counting does not depend on how deep the document goes.
    QTest::newRow("5000 nested tables") << gnezdeneTabele(5000) << 15000 << 5000;
    QTest::newRow("cells and rows left open")
        << u"<table><tr><td>1<td>2<tr><td>3<td>4</table>"_qs << 3 << 1;
    QTest::newRow("paragraphs and items left open")
        << u"<body><p>a<p>b<ul><li>1<li>2<li>3</ul></body>"_qs << 4 << 0;
    QTest::newRow("void elements hold nothing")
        << u"<p>a<br>b<br/><img src=x><hr>c</p>"_qs << 1 << 0;
    QTest::newRow("an end tag closes what is open inside")
        << u"<div><table><tr><td><b>x</div><div>y</div>"_qs << 5 << 1;
    QTest::newRow("an end tag with nothing to close")
        << u"</table></table><div>x</div>"_qs << 1 << 0;
    // The text engine reads markup in a script as any other.
    QTest::newRow("markup in a script counts")
        << u"<script>var t = '<table><table><table>';</script>"_qs << 4 << 3;
    QTest::newRow("markup in a comment") << u"<!-- <table><table> --><div>x</div>"_qs << 1 << 0;
    QTest::newRow("a '>' in an attribute")
        << u"<div title=\"a>b\"><table></table></div>"_qs << 2 << 1;
    // Tag names match regardless of case: TABLE, Tr, TD, table give depth 4, with two tables.
    QTest::newRow("letter case") << u"<TABLE><Tr><TD><table></TABLE></table>"_qs << 4 << 2;
    QTest::newRow("every '<' opens a tag") << u"1 < 2 and 3 > 2"_qs << 1 << 0;
    // Written so that a reader stricter than the text engine would not see the tables.
    QTest::newRow("blanks after '<'") << u"< table>< table>"_qs << 2 << 2;
    QTest::newRow("a quoted name") << u"<\"table\"><'TABLE'>"_qs << 2 << 2;
    QTest::newRow("a quote inside a value ends nothing")
        << u"<p a=b'c><table><table>'</p>"_qs << 3 << 2;
    QTest::newRow("a name spelled with a reference")
        << u"<&#116;able><t&#97;ble>"_qs << 2 << 2;
    QTest::newRow("a cell outside a table brings one") << u"<td><td><td>x"_qs << 3 << 1;
    QTest::newRow("a row outside a table brings one") << u"<tr><tr>x"_qs << 2 << 1;
    QTest::newRow("an element without a name holds nothing") << u"<><>< ><div>"_qs << 1 << 0;
    // A self-closed table opens nothing, so both depths stay 0.
    QTest::newRow("closed with '/'") << u"<table/><table />x"_qs << 0 << 0;
}

// How deep a document nests, as a browser builds it: the measure of what laying it out costs.
void TestBeriPorocilo::nesting() {
    QFETCH(QString, html);
    // Both depths come back in one struct from one pass over the text.
    const GnezdenjeHtml g = gnezdenjeHtml(html);
    QTEST(g.elementov, "elementov");
    QTEST(g.tabel, "tabel");
}

void TestBeriPorocilo::textOfADocument_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("besedilo");
    // Head content (title and style) is dropped. Whitespace runs collapse to one space and are
    // trimmed, and paragraphs become separate lines.
    QTest::newRow("paragraphs")
        << u"<html><head><title>Naslov</title><style>p {color: red}</style></head>"
           "<body><p>Prvi   odstavek\n  v dveh vrsticah</p><p>Drugi</p></body></html>"_qs
        << u"Prvi odstavek v dveh vrsticah\nDrugi"_qs;
    QTest::newRow("a table: rows on lines, cells by tabs")
        << u"<table><tr><td>1</td><td>87654321</td><td>40,00</td></tr>"
           "<tr><td>2<td>11223344<td>25,50</table>"_qs
        << u"1\t87654321\t40,00\n2\t11223344\t25,50"_qs;
    // Known references decode, including numeric ones and the no-break space. "&bogus;" and a lone
    // '&' stay as written, unlike the strict report decoder.
    QTest::newRow("references")
        << u"a &amp; b &lt;c&gt; &quot;d&quot; &#269;&#x161;&nbsp;e &bogus; &"_qs
        << u"a & b <c> \"d\" čš\u00A0e &bogus; &"_qs;
    QTest::newRow("line breaks") << u"a<br>b<br/>c"_qs << u"a\nb\nc"_qs;
    // Script content is dropped, including any markup inside it.
    QTest::newRow("scripts are not text")
        << u"a<script>if (x < 1) document.write('<p>b</p>');</script>c"_qs << u"ac"_qs;
}

// `besediloHtml` is the plain-text form used when a document is too large or too deep to lay out
// as a page.
void TestBeriPorocilo::textOfADocument() {
    QFETCH(QString, html);
    QTEST(besediloHtml(html), "besedilo");
}

void TestBeriPorocilo::hostileFiles_data() {
    QTest::addColumn<QString>("vrsta");
    // The expected load form as an int, or -1 when the file must be refused with exactly the given
    // message.
    QTest::addColumn<int>("oblika"); // -1: refused
    QTest::addColumn<QString>("besedilo");
    QTest::newRow("a small page") << u"page"_qs << int(NalozenoPorocilo::Oblika::Stran)
                                  << u"<p>Poročilo</p>"_qs;
    QTest::newRow("24 nested tables in 800 bytes")
        << u"nested 24"_qs << int(NalozenoPorocilo::Oblika::Besedilo) << u"x"_qs;
    QTest::newRow("5000 nested tables")
        << u"nested 5000"_qs << int(NalozenoPorocilo::Oblika::Besedilo) << u"x"_qs;
    QTest::newRow("flat, too large for a page")
        << u"large"_qs << int(NalozenoPorocilo::Oblika::Besedilo) << u"vrstica 1\nvrstica 2"_qs;
    // 58000000 bytes is about 55.3 MiB, and the message gives 56, consistent with sizes rounded up
    // to whole MiB.
    QTest::newRow("58 MB of another layout")
        << u"huge"_qs << -1
        << u"Datoteka ni poročilo v obliki tega programa in je prevelika za "
           "prikaz: ima 56 MiB, prikaže se do 2 MiB."_qs;
    // One byte over `najvecjePorociloBajtov` is reported as 1025 MiB against a limit of 1024.
    QTest::newRow("larger than any report")
        << u"over 1 GiB"_qs << -1 << u"Datoteka ima 1025 MiB, največ je 1024 MiB."_qs;
    // Pipes, links to pipes and links to devices are refused as not regular files, so loading
    // never blocks or reads without end.
    QTest::newRow("a pipe") << u"fifo"_qs << -1 << u"To ni navadna datoteka."_qs;
    QTest::newRow("a link to a pipe") << u"link to fifo"_qs << -1 << u"To ni navadna datoteka."_qs;
    QTest::newRow("a link to /dev/zero") << u"zero"_qs << -1 << u"To ni navadna datoteka."_qs;
}

// No file can make reading wait, take memory without bound, or lay out a page that would take
// long: a report in our layout is read into rows; another document is a page only when it is
// small and shallow, else its text, and too large a file is refused with the reason.
void TestBeriPorocilo::hostileFiles() {
    QFETCH(QString, vrsta);
    QFETCH(int, oblika);
    QFETCH(QString, besedilo);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath("porocilo.htm");
    // The encoded path is used both for `mkfifo` and as the argument to `naloziPorocilo`.
    const QByteArray p = QFile::encodeName(pot);
    const QString cev = dir.filePath("cev");
    if (vrsta == u"page") {
        QVERIFY(zapisi(pot, "<html><body><p>Poro\xE8ilo</p></body></html>"));
    } else if (vrsta.startsWith(u"nested")) {
        const QString html = gnezdeneTabele(vrsta.section(u' ', 1).toInt());
        QVERIFY(zapisi(pot, html.toLatin1()));
    } else if (vrsta == u"large") {
        QByteArray d = "<html><body><table>";
        // Appends table rows until the file is just over `najvecjiHtmlBajtov`, the page size
        // limit, so it loads as text, not as a page.
        for (int i = 1; d.size() <= najvecjiHtmlBajtov; ++i)
            d += "<tr><td>vrstica " + QByteArray::number(i) + "</td></tr>\r\n";
        QVERIFY(zapisi(pot, d + "</table></body></html>"));
    } else if (vrsta == u"huge" || vrsta == u"over 1 GiB") {
        // Sparse: nothing on the disk, and nothing may be read into memory either.
        QVERIFY(zapisi(pot, "<html><body><p>"));
        // `resize` extends the file with a hole; the loader must decide from the size alone
        // without reading it in.
        QVERIFY(QFile::resize(pot, vrsta == u"huge" ? 58'000'000 : najvecjePorociloBajtov + 1));
    } else if (vrsta == u"fifo") {
        // Creates a named pipe at the report path; nothing writes to it, so a blocking open or
        // read would hang.
        QCOMPARE(::mkfifo(p.constData(), 0600), 0);
    } else if (vrsta == u"link to fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(cev).constData(), 0600), 0);
        // A symbolic link to the pipe, which the loader must see through to the pipe itself.
        QVERIFY(QFile::link(cev, pot));
    } else {
        QVERIFY(QFile::link(u"/dev/zero"_qs, pot));
    }
    // Loads from the raw path bytes.
    const auto n = naloziPorocilo(p);
    // For refusals, the whole message is compared, including the sizes in it.
    if (oblika < 0) {
        QVERIFY(!n);
        QCOMPARE(n.sporocilo(), besedilo);
        return;
    }
    QVERIFY2(n, qPrintable(n.sporocilo()));
    QCOMPARE(int(n->oblika), oblika);
    QVERIFY(!n->porocilo);
    // On failure, only the first 200 characters of the loaded document are printed.
    QVERIFY2(n->dokument.contains(besedilo), qPrintable(n->dokument.left(200)));
    // Text form must hold no markup at all, only the extracted words.
    if (n->oblika == NalozenoPorocilo::Oblika::Besedilo)
        QVERIFY(!n->dokument.contains(u'<'));
}

// Runs all test slots under a QCoreApplication, without a GUI. The moc include that follows is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestBeriPorocilo)
#include "tst_beriporocilo.moc"
