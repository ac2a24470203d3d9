/*
 * Data-driven Qt tests of three checks from pravila.h: preveriDavcno and kontrolnaStevkaUstreza on
 * tax numbers, jeZnesek on amount strings, and preberiStotine on a fixed-width field of cents.
 * Each _data method fills a table of named rows, and QtTest runs the matching method once per row,
 * fetching the columns by name. The rows are mostly edge cases: check-digit remainders 0, 1 and
 * 10, wrong lengths, non-ASCII digits, separators and overflow. The expected column of each row is
 * the only specification the functions are held to here, so a new case is one more newRow line.
 */
#include "pravila.h"

#include <QTest>

// The rules of a payment row's values: the tax number with its check digit, and the amount.
class TestPravila : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taxNumber_data();
    void taxNumber();
    void amountIsNumber_data();
    void amountIsNumber();
    void datCents_data();
    void datCents();
};

// The expected error is kept in an int column, and taxNumber casts the function's result to int in
// the same way before comparing.
void TestPravila::taxNumber_data() {
    QTest::addColumn<QString>("davcna");
    QTest::addColumn<int>("napaka"); // NapakaDavcne
    constexpr int brez = int(NapakaDavcne::Brez);
    constexpr int dolzina = int(NapakaDavcne::Dolzina);
    constexpr int znak = int(NapakaDavcne::Znak);
    constexpr int kontrolna = int(NapakaDavcne::KontrolnaStevka);
    // Weights 8..2 on the first seven digits; the check digit is 11 less the sum modulo 11.
    QTest::newRow("12345679") << "12345679" << brez;      // 112 % 11 = 2: 9
    QTest::newRow("87654326") << "87654326" << brez;      // 203 % 11 = 5: 6
    QTest::newRow("10000003") << "10000003" << brez;      // 8 % 11 = 8: 3
    QTest::newRow("99999994") << "99999994" << brez;      // 315 % 11 = 7: 4
    QTest::newRow("55555551") << "55555551" << brez;      // remainder 10: 1
    QTest::newRow("70000000") << "70000000" << brez;      // remainder 1: 10, written as 0
    // Sum 1·8 + 2·2 = 12, and 12 % 11 = 1, so the check digit is again 10, written as 0.
    QTest::newRow("10000020") << "10000020" << brez;      // remainder 1 again
    QTest::newRow("12345678") << "12345678" << kontrolna; // one off
    // The first seven digits give 203, remainder 5, so only 6 passes, as the row above shows.
    QTest::newRow("87654321") << "87654321" << kontrolna;
    // 1234569 sums to 116, remainder 6, so the check digit would be 5, not 7.
    QTest::newRow("12345697") << "12345697" << kontrolna; // two digits swapped
    QTest::newRow("10 not written as 0") << "70000001" << kontrolna;
    // 1122334 sums to 66, remainder 0, so no final digit passes, whatever it is.
    QTest::newRow("remainder 0 is never issued, 0") << "11223340" << kontrolna;
    QTest::newRow("remainder 0 is never issued, 4") << "11223344" << kontrolna;
    // The weights give 104, remainder 5 and check digit 6, which matches, so the row is refused
    // only because it begins with 0.
    QTest::newRow("sum fits but begins with 0") << "02345676" << kontrolna;
    QTest::newRow("all zeros") << "00000000" << kontrolna;
    QTest::newRow("letter") << "2955577A" << znak;
    QTest::newRow("letter first") << "A2345679" << znak;
    QTest::newRow("blank inside") << "1234 679" << znak;
    QTest::newRow("separator") << "1234;679" << znak;
    QTest::newRow("non-ASCII digits") << "١٢٣٤٥٦٧٩" << znak;
    // Wrong lengths give Dolzina, and the empty string counts as one.
    QTest::newRow("seven digits") << "1234567" << dolzina;
    QTest::newRow("nine digits") << "123456790" << dolzina;
    QTest::newRow("empty") << "" << dolzina;
}

void TestPravila::taxNumber() {
    QFETCH(QString, davcna);
    QFETCH(int, napaka);
    // Both functions are checked on every row: kontrolnaStevkaUstreza must be true exactly where
    // preveriDavcno reports Brez, so letters and wrong lengths must make it false too.
    QCOMPARE(int(preveriDavcno(davcna)), napaka);
    QCOMPARE(kontrolnaStevkaUstreza(davcna), napaka == int(NapakaDavcne::Brez));
}

void TestPravila::amountIsNumber_data() {
    QTest::addColumn<QString>("znesek");
    QTest::addColumn<bool>("stevilo");
    // The accepted rows use a comma as the decimal mark, with at most four decimals, an optional
    // leading minus and ASCII digits only, and no grouping, blank or currency sign.
    QTest::newRow("40,00") << "40,00" << true;
    QTest::newRow("0,05") << "0,05" << true;
    QTest::newRow("whole euros") << "7" << true;
    QTest::newRow("leading zeros") << "0040,00" << true;
    QTest::newRow("sign") << "-3,50" << true;
    QTest::newRow("four decimals") << "1,2345" << true;
    QTest::newRow("five decimals") << "1,23456" << false;
    QTest::newRow("thousands point") << "1.250,00" << false;
    QTest::newRow("thousands blank") << "1 250,00" << false;
    QTest::newRow("decimal point") << "40.00" << false;
    QTest::newRow("letter O") << "4O,00" << false;
    QTest::newRow("letter l") << "l0,00" << false;
    QTest::newRow("trailing blank") << "40,00 " << false;
    QTest::newRow("two commas") << "4,0,0" << false;
    QTest::newRow("currency") << "40,00€" << false;
    QTest::newRow("non-ASCII digits") << "٤٠,٠٠" << false;
    QTest::newRow("sign alone") << "-" << false;
    QTest::newRow("comma alone") << "," << false;
    QTest::newRow("empty") << "" << false;
    // The whole part is 10^40, more than 2^128 (about 3.4·10^38), so a string made only of allowed
    // characters is still refused.
    QTest::newRow("beyond 128 bits") << "1" + QString(40, u'0') + ",00" << false;
}

void TestPravila::amountIsNumber() {
    QFETCH(QString, znesek);
    // QTEST reads the expected value from the named column itself, so only the input needs QFETCH.
    QTEST(jeZnesek(znesek), "stevilo");
}

void TestPravila::datCents_data() {
    QTest::addColumn<QString>("stevke");
    QTest::addColumn<qint64>("stotini"); // -1: no number of cents
    // The field holds whole cents with no separator: fifteen digits ending in 4000 read as 4000
    // cents. Fourteen digits are still read, but sixteen are not.
    QTest::newRow("40,00") << "000000000004000" << qint64(4000);
    QTest::newRow("fourteen digits") << "00000000004000" << qint64(4000);
    // Fifteen nines, 999 999 999 999 999, are far below the qint64 limit, so the largest field
    // value reads without overflow.
    QTest::newRow("largest") << "999999999999999" << qint64(999'999'999'999'999);
    QTest::newRow("zero") << "000000000000000" << qint64(0);
    QTest::newRow("sixteen digits") << "0000000000004000" << qint64(-1);
    QTest::newRow("letter") << "00000000000400A" << qint64(-1);
    QTest::newRow("sign") << "-00000000004000" << qint64(-1);
    QTest::newRow("comma") << "0000000000040,0" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestPravila::datCents() {
    QFETCH(QString, stevke);
    QFETCH(qint64, stotini);
    // value_or(-1) turns an empty optional into -1, the column's marker for no number. No valid
    // field can give -1 because a sign is refused.
    QCOMPARE(preberiStotine(stevke).value_or(-1), stotini);
}

// The main function is GUI-less because the checks need no widgets.
QTEST_GUILESS_MAIN(TestPravila)
#include "tst_pravila.moc"
