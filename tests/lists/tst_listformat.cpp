/*
 * Tests the list file layer. razberiSeznam and preberiSeznam turn raw bytes or a file into lines
 * plus a detected KodiranjeSeznama. zapisiSeznam, shraniSeznam and sestaviSeznam write lines back
 * with that encoding's mark and CR LF after every line. CSV and DAT header parsing, payer-code
 * lookups and the header record built by sestaviGlavo are checked against fixed rows. naloziSeznam
 * and zakljuciSeznam run on a WorkingState, showing which of its fields a fresh load, a repeat
 * load and finishing change. Files go into QTemporaryDir folders through the testi helpers zapisi
 * and preberi.
 */
#include "datoteke.h"
#include "listformat.h"
#include "workingstate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registers the encoding enum with the meta-type system so it can be a QTest data column and be
// fetched with QFETCH in encodingsOnDisk.
Q_DECLARE_METATYPE(KodiranjeSeznama)

using testi::preberi;
using testi::zapisi;

namespace {

// Builds UTF-16 bytes by hand, so expected output does not come from the code under test. Each
// QChar's 16-bit value is split into a low and a high byte, low first when le is true. For example
// 'a' (0x0061) gives 61 00 little endian and 00 61 big endian.
QByteArray utf16(const QString &s, bool le) {
    QByteArray b;
    for (QChar c : s) {
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        const char hi = static_cast<char>(c.unicode() >> 8);
        b.append(le ? lo : hi);
        b.append(le ? hi : lo);
    }
    return b;
}

// Builds UTF-32 bytes by placing each QChar's value in a four-byte group. Byte i of the value,
// least significant first, goes to slot i for little endian or slot 3 - i for big endian. So 'a'
// (0x61) gives 61 00 00 00 or 00 00 00 61. Because the value comes from a single QChar, the two
// upper bytes are always zero.
QByteArray utf32(const QString &s, bool le) {
    QByteArray b;
    for (QChar c : s) {
        QByteArray z(4, '\0');
        const unsigned v = c.unicode();
        for (int i = 0; i < 4; ++i)
            z[le ? i : 3 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        b.append(z);
    }
    return b;
}

// Slovenian letters as the payroll software writes them.
const QString besediloSumnikov = QStringLiteral("Čebelar;Šime;Žan;čšž");

} // namespace

// Qt Test fixture for the list file functions. QtTest runs each slot without the _data suffix once
// for every row that its _data namesake adds.
class TestListFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineEnds_data();
    void lineEnds();
    void encodingsOnDisk_data();
    void encodingsOnDisk();
    void manualListIsAlwaysWindows1250();
    void unwritableListGivesTheReason();
    void sequenceCutShortAtTheEnd_data();
    void sequenceCutShortAtTheEnd();
    void markMessage_data();
    void markMessage();
    void csvHeader_data();
    void csvHeader();
    void datHeader_data();
    void datHeader();
    void payerCodes_data();
    void payerCodes();
    void headerRecord_data();
    void headerRecord();
    void loadingFreshAndRepeat();
    void sizeLimit();
    void loadingUnreadableFile();
    void finishingTagsAndSaves();
};

// Rows pair raw bytes with the lines expected. CR LF, lone LF and lone CR each end one line, a
// final end adds no empty line, and blank lines between ends are kept.
void TestListFormat::lineEnds_data() {
    QTest::addColumn<QByteArray>("bajti");
    QTest::addColumn<QStringList>("vrstice");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("one line, no end") << QByteArray("a") << QStringList{"a"};
    QTest::newRow("final CR LF adds nothing") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("blank lines kept")
        << QByteArray("a\n\nb\r\n\r\n") << QStringList{"a", "", "b", ""};
    // Only the exact pair CR LF counts as one end. So CR CR LF ends a line and then an empty one,
    // and LF CR likewise leaves an empty line between a and b.
    QTest::newRow("CR CR LF is two ends") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // A file that is nothing but one line end gives a single empty line, while zero bytes give no
    // lines at all.
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
}

void TestListFormat::lineEnds() {
    QFETCH(QByteArray, bajti);
    QFETCH(QStringList, vrstice);
    // razberiSeznam works on bytes in memory. None of these rows has a byte-order mark, so every
    // one must be read as Windows-1250.
    const PrebraniSeznam r = razberiSeznam(bajti);
    QCOMPARE(r.vrstice, vrstice);
    QCOMPARE(r.kodiranje, KodiranjeSeznama::Windows1250);
}

// Each row gives the file bytes, the encoding their mark or its absence must be detected as, and
// the bytes produced by writing the parsed lines back. The input ends its first line with LF and
// has no final end, so the expected output shows the change to CR LF after every line.
void TestListFormat::encodingsOnDisk_data() {
    QTest::addColumn<QByteArray>("vhod");
    QTest::addColumn<KodiranjeSeznama>("kodiranje");
    QTest::addColumn<QByteArray>("izhod"); // what writing the lines back gives

    const QString a = besediloSumnikov;
    const QString b = QStringLiteral("87654321;40,00");
    const QString vrstici = a + u'\n' + b;
    // The same two lines as they are written back, with CR LF after each, the last included.
    const QString crlf = a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n");

    // The same text as besediloSumnikov, in Windows-1250. It is split into adjacent literals so
    // that a hex escape cannot swallow the letter after it.
    const QByteArray cp1250 = QByteArray("\xC8"
                                         "ebelar;\x8A"
                                         "ime;\x8E"
                                         "an;\xE8\x9A\x9E");
    QTest::newRow("windows-1250, no mark")
        << cp1250 + "\n" + b.toLatin1() << KodiranjeSeznama::Windows1250
        << cp1250 + "\r\n" + b.toLatin1() + "\r\n";
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + vrstici.toUtf8() << KodiranjeSeznama::Utf8
        << QByteArray("\xEF\xBB\xBF") + crlf.toUtf8();
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") + utf16(vrstici, true)
                               << KodiranjeSeznama::Utf16LE
                               << QByteArray("\xFF\xFE") + utf16(crlf, true);
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") + utf16(vrstici, false)
                               << KodiranjeSeznama::Utf16BE
                               << QByteArray("\xFE\xFF") + utf16(crlf, false);
    // The explicit length 4 is needed because the mark contains zero bytes, and the constructor
    // taking only a C string stops at the first one.
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\x00\x00", 4) + utf32(vrstici, true)
                               << KodiranjeSeznama::Utf32LE
                               << QByteArray("\xFF\xFE\x00\x00", 4) + utf32(crlf, true);
    QTest::newRow("UTF-32 BE") << QByteArray("\x00\x00\xFE\xFF", 4) + utf32(vrstici, false)
                               << KodiranjeSeznama::Utf32BE
                               << QByteArray("\x00\x00\xFE\xFF", 4) + utf32(crlf, false);
}

void TestListFormat::encodingsOnDisk() {
    QFETCH(QByteArray, vhod);
    QFETCH(KodiranjeSeznama, kodiranje);
    QFETCH(QByteArray, izhod);

    // The round trip goes through real files, so the file reader and the encoding probe
    // kodiranjeDatoteke are both checked on the same bytes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(QStringLiteral("seznam.csv"));
    QVERIFY(zapisi(pot, vhod));

    const std::optional<PrebraniSeznam> r = preberiSeznam(pot);
    QVERIFY(r);
    QCOMPARE(r->kodiranje, kodiranje);
    QCOMPARE(kodiranjeDatoteke(pot), kodiranje);
    // The mark is not part of the first line.
    QCOMPARE(r->vrstice, (QStringList{besediloSumnikov, QStringLiteral("87654321;40,00")}));

    const QString nazaj = dir.filePath(QStringLiteral("popravljen.csv"));
    // Writing to a second file and building bytes with sestaviSeznam must give identical output,
    // so the file writer and the in-memory builder have to agree byte for byte.
    QVERIFY(zapisiSeznam(nazaj, r->vrstice, r->kodiranje));
    QCOMPARE(preberi(nazaj), izhod);
    QCOMPARE(sestaviSeznam(r->vrstice, r->kodiranje), izhod);
}

void TestListFormat::manualListIsAlwaysWindows1250() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(QStringLiteral("rocni_vnos.csv"));
    // For Windows-1250, zapisiSeznam writes no mark and encodes the Slovenian letters as single
    // bytes. Every line, the empty first one included, ends with CR LF.
    QVERIFY(zapisiSeznam(pot, {QString(), QStringLiteral("12345678;1,00;Žiga Šuštar")},
                         KodiranjeSeznama::Windows1250));
    QCOMPARE(preberi(pot), QByteArray("\r\n12345678;1,00;\x8Eiga \x8Au\x9Atar\r\n"));
    // An existing file of that name is replaced.
    QVERIFY(zapisiSeznam(pot, {QStringLiteral("x")}, KodiranjeSeznama::Windows1250));
    QCOMPARE(preberi(pot), QByteArray("x\r\n"));
}

// A list that cannot be written says why, and leaves no file behind.
void TestListFormat::unwritableListGivesTheReason() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder ni is never created, so opening the file for writing must fail.
    const QString pot = dir.filePath(QStringLiteral("ni/seznam.csv"));
    // shraniSeznam reports through Izid<void>, which tests false and carries a non-empty sporocilo
    // on failure. zapisiSeznam reports the same attempt only as a bool.
    const Izid<void> z = shraniSeznam(pot, {QStringLiteral("x")}, KodiranjeSeznama::Utf8);
    QVERIFY(!z);
    QVERIFY(!z.sporocilo().isEmpty());
    QVERIFY(!zapisiSeznam(pot, {QStringLiteral("x")}, KodiranjeSeznama::Utf8));
    QVERIFY(!QFile::exists(pot));
    const QString dobra = dir.filePath(QStringLiteral("seznam.csv"));
    // A writable path succeeds, and UTF-8 output starts with its three-byte mark before the line
    // and its CR LF.
    QVERIFY(shraniSeznam(dobra, {QStringLiteral("x")}, KodiranjeSeznama::Utf8));
    QCOMPARE(preberi(dobra), QByteArray("\xEF\xBB\xBFx\r\n"));
}

// Each row stops partway through a final character. The UTF-8 row ends on a lead byte with no
// continuation. The UTF-16 LE row is 11 bytes: a 2-byte mark, four code units and one odd byte.
// The UTF-32 BE row is 18 bytes: a 4-byte mark, three characters and two spare bytes. The lengths
// are passed explicitly so the embedded zero bytes are kept.
void TestListFormat::sequenceCutShortAtTheEnd_data() {
    QTest::addColumn<QByteArray>("bajti");
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF"
                                         "a\r\nb\xC4");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "a\x00\r\x00\n\x00"
                                             "b\x00\x01",
                                             11);
    // The literal is broken after the three zero bytes so that \x00 does not run on into the
    // following a as one longer hex escape.
    QTest::newRow("UTF-32 BE") << QByteArray("\x00\x00\xFE\xFF"
                                             "\x00\x00\x00"
                                             "a\x00\x00\x00\n\x00\x00\x00"
                                             "b\x00\x00",
                                             18);
}

// A file that ends inside a character keeps a visible trace of it instead of losing it.
void TestListFormat::sequenceCutShortAtTheEnd() {
    QFETCH(QByteArray, bajti);
    // The trailing fragment becomes one U+FFFD after b, and the line end before it still ends the
    // first line, so there are exactly two lines.
    const PrebraniSeznam r = razberiSeznam(bajti);
    QCOMPARE(r.vrstice.size(), 2);
    QCOMPARE(r.vrstice[0], QStringLiteral("a"));
    QCOMPARE(r.vrstice[1], QStringLiteral("b") + QChar(QChar::ReplacementCharacter));
}

// Rows give the first bytes of a file and the description opisOznake must return for its mark; an
// empty string stands for no description.
void TestListFormat::markMessage_data() {
    QTest::addColumn<QByteArray>("zacetek");
    QTest::addColumn<QString>("sporocilo"); // empty: no message
    QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBFQXZ") << QStringLiteral("UTF-8");
    // FF FE 00 00 must be reported as UTF-32 LE, not as the UTF-16 LE mark that its first two
    // bytes alone would form.
    QTest::newRow("UTF-32 LE before UTF-16 LE")
        << QByteArray("\xFF\xFE\x00\x00", 4) << QStringLiteral("UTF-32, little endian (unicode)");
    // A start of only FF FE is reported as UTF-32 LE as well. FF FE followed by Q and a zero byte
    // is UTF-16 LE.
    QTest::newRow("two-byte FF FE file")
        << QByteArray("\xFF\xFE") << QStringLiteral("UTF-32, little endian (unicode)");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEQ\x00", 4)
                               << QStringLiteral("UTF-16, little endian (unicode)");
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\x00Q", 4)
                               << QStringLiteral("UTF-16, big endian (unicode)");
    QTest::newRow("UTF-32 BE") << QByteArray("\x00\x00\xFE\xFF", 4)
                               << QStringLiteral("UTF-32, big-endian (unicode)");
    QTest::newRow("no mark") << QByteArray("QXZ;") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestListFormat::markMessage() {
    QFETCH(QByteArray, zacetek);
    QFETCH(QString, sporocilo);
    QCOMPARE(opisOznake(zacetek).value_or(QString()), sporocilo);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(QStringLiteral("s.csv"));
    // The file check appends two zero bytes and some text after the start. For a start shorter
    // than four bytes those zeros fall inside the first four bytes, so the file is compared only
    // when the start fills them.
    QVERIFY(zapisi(pot, zacetek + QByteArray("\x00\x00 more", 7)));
    if (zacetek.size() >= 4)
        QCOMPARE(opisOznakeDatoteke(pot).value_or(QString()), sporocilo);
}

// Rows give a CSV header line and the four values preberiGlavoCSV must extract: tax number, date
// rewritten as dd.mm.yyyy, payer code (letter plus four digits) and contract number.
void TestListFormat::csvHeader_data() {
    QTest::addColumn<QString>("glava");
    QTest::addColumn<QString>("davcna");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("koda");
    QTest::addColumn<QString>("pogodba");
    QTest::newRow("standard") << "QXZ;12345678;15022018;01;F;0088123456789"
                              << "12345678"
                              << "15.02.2018"
                              << "F0088"
                              << "123456789";
    // The contract may follow the payer code directly or stand as its own field; both forms give
    // the same values.
    QTest::newRow("contract in its own field") << "QXZ;12345678;15022018;01;F;0088;123456789"
                                               << "12345678"
                                               << "15.02.2018"
                                               << "F0088"
                                               << "123456789";
    QTest::newRow("personal payer") << "QXZ;12345678;15022018;01;P;0087123456789"
                                    << "12345678"
                                    << "15.02.2018"
                                    << "P0087"
                                    << "123456789";
    // The payer letter keeps its case; payerCodes shows that such a code matches no payer.
    QTest::newRow("lower-case payer letter") << "QXZ;12345678;15022018;01;f;0088123456789"
                                             << "12345678"
                                             << "15.02.2018"
                                             << "f0088"
                                             << "123456789";
    QTest::newRow("trailing separator") << "QXZ;12345678;15022018;01;F;0088123456789;"
                                        << "12345678"
                                        << "15.02.2018"
                                        << "F0088"
                                        << "23456789;";
    // Blanks are not stripped from the tax number field.
    QTest::newRow("blank before tax number is kept") << "QXZ; 12345678;15022018;01;F;0088123456789"
                                                     << " 12345678"
                                                     << "15.02.2018"
                                                     << "F0088"
                                                     << "123456789";
    // Lines lacking fields still yield values rather than failing, and an absent date comes out as
    // the two dots alone.
    QTest::newRow("no separators") << "QXZ"
                                   << ""
                                   << ".."
                                   << "Q00XZ"
                                   << "QXZ";
    QTest::newRow("only two fields") << "QXZ;12345678"
                                     << ""
                                     << ".."
                                     << "10023456"
                                     << "12345678";
}

// QTEST compares each GlavaSeznama field with the column of the same name in the current row.
void TestListFormat::csvHeader() {
    QFETCH(QString, glava);
    const GlavaSeznama g = preberiGlavoCSV(glava);
    QTEST(g.davcna, "davcna");
    QTEST(g.datum, "datum");
    QTEST(g.koda, "koda");
    QTEST(g.pogodba, "pogodba");
}

// DAT headers have no separators. In the 'blanks anywhere' row the blanks are ignored and the same
// values come out, and a line that is too short still gives values with the missing parts empty.
void TestListFormat::datHeader_data() {
    QTest::addColumn<QString>("glava");
    QTest::addColumn<QString>("davcna");
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("koda");
    QTest::addColumn<QString>("pogodba");
    QTest::newRow("standard") << "QXZ123456781502201801F0088123456789"
                              << "12345678"
                              << "15.02.2018"
                              << "F0088"
                              << "123456789";
    QTest::newRow("blanks anywhere") << " QXZ 12345678 15022018 01 P0087 123456789 "
                                     << "12345678"
                                     << "15.02.2018"
                                     << "P0087"
                                     << "123456789";
    QTest::newRow("short line") << "QXZ1234"
                                << "1234"
                                << ".."
                                << "00"
                                << "";
}

void TestListFormat::datHeader() {
    QFETCH(QString, glava);
    const GlavaSeznama g = preberiGlavoDAT(glava);
    QTEST(g.davcna, "davcna");
    QTEST(g.datum, "datum");
    QTEST(g.koda, "koda");
    QTEST(g.pogodba, "pogodba");
}

// Rows give a payer code, the text opisKodePlacnika returns for it and the payer indexes that
// kodaUstrezaPlacniku accepts it for.
void TestListFormat::payerCodes_data() {
    QTest::addColumn<QString>("koda");
    QTest::addColumn<QString>("opis");
    QTest::addColumn<QList<int>>("ustreza");
    QTest::newRow("F0088") << "F0088"
                           << "delodajalec, odtegljaj od bruto plače" << QList<int>{0, 1};
    QTest::newRow("P0087") << "P0087"
                           << "odtegljaj od neto plače (posameznik)" << QList<int>{2};
    // Matching is case-sensitive and exact. f0088 and F0087 are both described as neznan and match
    // no index.
    QTest::newRow("lower case") << "f0088"
                                << "neznan" << QList<int>{};
    QTest::newRow("mixed") << "F0087"
                           << "neznan" << QList<int>{};
}

void TestListFormat::payerCodes() {
    QFETCH(QString, koda);
    QFETCH(QList<int>, ustreza);
    QTEST(opisKodePlacnika(koda), "opis");
    // Index -1 is included to show that an index outside the payers is matched by none of these
    // codes.
    for (int placnik : {-1, 0, 1, 2})
        QCOMPARE(kodaUstrezaPlacniku(koda, placnik), ustreza.contains(placnik));
}

// Rows give the payer index, the submission number and the header sestaviGlavo must build. The
// number gets a leading zero, so 1 gives 01 and 10 gives 010. Payers 0 and 1 both give F;0088,
// while payer 2 gives P;0087.
void TestListFormat::headerRecord_data() {
    QTest::addColumn<int>("placnik");
    QTest::addColumn<int>("stevilka");
    QTest::addColumn<QString>("glava");
    QTest::newRow("first list, employer") << 0 << 1 << "QXZ;12345678;15022018;01;F;0088123456789";
    QTest::newRow("gross deduction") << 1 << 2 << "QXZ;12345678;15022018;02;F;0088123456789";
    QTest::newRow("tenth, personal") << 2 << 10 << "QXZ;12345678;15022018;010;P;0087123456789";
}

void TestListFormat::headerRecord() {
    QFETCH(int, placnik);
    QFETCH(int, stevilka);
    // tipPlacnika turns the payer index into the kind sestaviGlavo takes, and the date is passed
    // as eight digits without dots.
    QTEST(sestaviGlavo(QStringLiteral("12345678"), QStringLiteral("15022018"), stevilka,
                       tipPlacnika(placnik), QStringLiteral("123456789")),
          "glava");
}

// Shows what naloziSeznam changes on WorkingState for a fresh load (third argument false) and for
// a repeat (true).
void TestListFormat::loadingFreshAndRepeat() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(QStringLiteral("Seznam.CSV"));
    // The upper-case name Seznam.CSV checks that the stored extension is lower-cased while the
    // file name keeps its case.
    QVERIFY(zapisi(pot, "\xEF\xBB\xBFQXZ;1\r\nPOD;2\r\n"));

    WorkingState s;
    s.napake = QStringList{QStringLiteral("#1: "), QStringLiteral("x"), QString()};
    s.seznam = QStringList{QStringLiteral("old")};
    // A fresh load replaces the old lines, records the full path, file name and extension, clears
    // the error blocks and returns the detected encoding.
    QCOMPARE(naloziSeznam(s, pot, false), KodiranjeSeznama::Utf8);
    QCOMPARE(s.seznam, (QStringList{"QXZ;1", "POD;2"}));
    QCOMPARE(s.seznamFullName, pot);
    QCOMPARE(s.seznamFileName, QStringLiteral("Seznam.CSV"));
    QCOMPARE(s.seznamFileExt, QStringLiteral(".csv"));
    QVERIFY(s.napake.isEmpty());

    // A repeat keeps the extension and the error blocks of the first processing.
    s.seznamFileExt = QStringLiteral(".csv");
    s.napake = QStringList{QStringLiteral("#1: "), QStringLiteral("x"), QString()};
    const QString popravek = dir.filePath(QStringLiteral("placa.dat"));
    QVERIFY(zapisi(popravek, "QXZ;2\r\n"));
    // The repeat file has no mark, so Windows-1250 is returned. The file name follows the new
    // file, but the .csv extension and the three error-block entries stay.
    QCOMPARE(naloziSeznam(s, popravek, true), KodiranjeSeznama::Windows1250);
    QCOMPARE(s.seznamFileName, QStringLiteral("placa.dat"));
    QCOMPARE(s.seznamFileExt, QStringLiteral(".csv"));
    QCOMPARE(s.napake.size(), 3);

    // A file without an extension still loads but gets an empty extension, which jeKoncnicaSeznama
    // rejects. The check ignores case, so it accepts .DAT, and it rejects .txt.
    const QString brez = dir.filePath(QStringLiteral("seznam"));
    QVERIFY(zapisi(brez, "x"));
    QVERIFY(naloziSeznam(s, brez, false));
    QCOMPARE(s.seznamFileExt, QString());
    QVERIFY(!jeKoncnicaSeznama(s.seznamFileExt));
    QVERIFY(jeKoncnicaSeznama(u".DAT"));
    QVERIFY(!jeKoncnicaSeznama(u".txt"));
}

// The largest list is read; one byte more is refused before anything is read, with a reason.
void TestListFormat::sizeLimit() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(QStringLiteral("seznam.csv"));
    // This text is exactly 16 bytes, so resizing back to 16 later restores it unchanged.
    QVERIFY(zapisi(pot, "12345678;40,00\r\n"));
    // One byte past najvecjiSeznamBajtov makes the file just too large without writing its
    // contents.
    QVERIFY(QFile::resize(pot, najvecjiSeznamBajtov + 1)); // sparse
    QCOMPARE(razlogNeberljivosti(pot), QStringLiteral("Seznam je večji od 1 GiB."));
    QVERIFY(!preberiSeznam(pot));
    WorkingState s;
    QVERIFY(!naloziSeznam(s, pot, false));

    // Back at 16 bytes, the file has no reason to be refused and reads again.
    QVERIFY(QFile::resize(pot, 16));
    QCOMPARE(razlogNeberljivosti(pot), QString());
    QVERIFY(preberiSeznam(pot));
    // A file that does not exist also yields a non-empty reason.
    QVERIFY(!razlogNeberljivosti(dir.filePath(QStringLiteral("ni.csv"))).isEmpty());
}

void TestListFormat::loadingUnreadableFile() {
    WorkingState s;
    s.seznam = QStringList{QStringLiteral("old")};
    s.seznamFileName = QStringLiteral("prej.csv");
    // A failed load empties the old lines but leaves the previous file name in place.
    QVERIFY(!naloziSeznam(s, QStringLiteral("/nonexistent/folder/seznam.csv"), false));
    QVERIFY(s.seznam.isEmpty());
    QCOMPARE(s.seznamFileName, QStringLiteral("prej.csv"));
}

// zakljuciSeznam copies the processed lines to izpis. It then rewrites every row after the header
// as POD; followed by the row, a ; and pokojninski_nacrt. Finally it saves the result under
// tempPath with seznamFileName, in the encoding passed in.
void TestListFormat::finishingTagsAndSaves() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    s.tempPath = dir.path() + u'/';
    s.seznamFileName = QStringLiteral("placa.dat");
    s.pokojninski_nacrt = QStringLiteral("03");
    s.seznam =
        QStringList{"QXZ;12345678;15022018;01;F;0088123456789", "87654321;40,00", "11223344;0,50"};
    const QStringList obdelan = s.seznam;
    QVERIFY(zakljuciSeznam(s, KodiranjeSeznama::Utf16LE));
    QCOMPARE(s.izpis, obdelan);
    QCOMPARE(s.seznam, (QStringList{"QXZ;12345678;15022018;01;F;0088123456789",
                                    "POD;87654321;40,00;03", "POD;11223344;0,50;03"}));
    // The saved list keeps the name it came with, ".dat" included, and the source's encoding.
    const QString text = s.seznam.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QCOMPARE(preberi(s.tempPath + QStringLiteral("placa.dat")),
             QByteArray("\xFF\xFE") + utf16(text, true));

    // With a folder that does not exist the save fails, and zakljuciSeznam reports false.
    s.tempPath = QStringLiteral("/nonexistent/folder/");
    QVERIFY(!zakljuciSeznam(s, KodiranjeSeznama::Windows1250));
}

// Builds a main without a GUI application; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestListFormat)
#include "tst_listformat.moc"
