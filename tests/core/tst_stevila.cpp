/*
 * Two integer readers are checked here through Qt's data-driven tests: each `_data` slot builds
 * named rows, and its matching slot fetches one row, calls the reader, and checks whether a value
 * came back and, only then, what it was. `preberiStevke` accepts bare digits only, in a given base
 * and up to an inclusive limit. `celoStevilo` allows surrounding blanks, one sign, and decimal or
 * prefixed hex, into a signed 32-bit result.
 */
#include "stevila.h"

#include <QTest>

#include <limits>

// One reader of integers for the settings file, the proxy text, list amounts and the command line.
class TstStevila : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stevke_data() {
        QTest::addColumn<QString>("besedilo");
        QTest::addColumn<qulonglong>("najvec");
        QTest::addColumn<int>("osnova");
        QTest::addColumn<bool>("veljavno");
        QTest::addColumn<qulonglong>("vrednost");
        // `vse` is the whole unsigned 64-bit range, so rows using it test the digit rules and
        // overflow rather than a caller's limit.
        const qulonglong vse = std::numeric_limits<quint64>::max();
        QTest::newRow("digits") << u"4000"_qs << vse << 10 << true << 4000ull;
        QTest::newRow("zero") << u"0"_qs << vse << 10 << true << 0ull;
        QTest::newRow("leading zeros") << u"000000000004000"_qs << vse << 10 << true << 4000ull;
        // Empty text is refused rather than read as zero.
        QTest::newRow("empty") << QString() << vse << 10 << false << 0ull;
        QTest::newRow("minus sign") << u"-5"_qs << vse << 10 << false << 0ull;
        QTest::newRow("plus sign") << u"+5"_qs << vse << 10 << false << 0ull;
        // `preberiStevke` trims nothing and takes no sign; `celoStevilo` below accepts both.
        QTest::newRow("blank before") << u" 5"_qs << vse << 10 << false << 0ull;
        QTest::newRow("blank after") << u"5 "_qs << vse << 10 << false << 0ull;
        QTest::newRow("letter") << u"40A0"_qs << vse << 10 << false << 0ull;
        QTest::newRow("hex letter in base 10") << u"ff"_qs << vse << 10 << false << 0ull;
        QTest::newRow("decimal comma") << u"40,00"_qs << vse << 10 << false << 0ull;
        // Only ASCII digits count, even where Unicode also calls a character a digit.
        QTest::newRow("Arabic-Indic digit") << u"4\u0662"_qs << vse << 10 << false << 0ull;
        QTest::newRow("fullwidth digit") << u"\uff14"_qs << vse << 10 << false << 0ull;
        // The limit is inclusive: 9999 passes under limit 9999, while 10000 fails.
        QTest::newRow("at the limit") << u"9999"_qs << 9999ull << 10 << true << 9999ull;
        QTest::newRow("above the limit") << u"10000"_qs << 9999ull << 10 << false << 0ull;
        QTest::newRow("limit 0") << u"0"_qs << 0ull << 10 << true << 0ull;
        QTest::newRow("above limit 0") << u"1"_qs << 0ull << 10 << false << 0ull;
        // 18446744073709551615 is 2^64 − 1; the next two rows must be refused as overflow, not
        // wrapped, whether by one more unit or by one more digit.
        QTest::newRow("largest 64-bit") << u"18446744073709551615"_qs << vse << 10 << true << vse;
        QTest::newRow("64-bit overflow by one")
            << u"18446744073709551616"_qs << vse << 10 << false << 0ull;
        QTest::newRow("64-bit overflow by a digit")
            << u"184467440737095516150"_qs << vse << 10 << false << 0ull;
        // Leading zeros add nothing to the value, so 31 digits still read as 1.
        QTest::newRow("many leading zeros")
            << u"0000000000000000000000000000001"_qs << vse << 10 << true << 1ull;
        // A limit of fifteen nines allows fifteen digits of cents; 10^15, with sixteen digits, is
        // refused.
        QTest::newRow("fifteen digits of cents") << u"999999999999999"_qs << 999'999'999'999'999ull
                                                 << 10 << true << 999'999'999'999'999ull;
        QTest::newRow("sixteen digits of cents")
            << u"1000000000000000"_qs << 999'999'999'999'999ull << 10 << false << 0ull;
        QTest::newRow("hex both cases") << u"fF"_qs << vse << 16 << true << 255ull;
        QTest::newRow("hex beyond f") << u"fg"_qs << vse << 16 << false << 0ull;
        // In base 16 a limit of 0xFFFFFFFF caps the result at 32 bits: FFFFFFFF passes, while
        // 100000000 fails.
        QTest::newRow("hex at 32 bits")
            << u"FFFFFFFF"_qs << 0xFFFFFFFFull << 16 << true << 0xFFFFFFFFull;
        QTest::newRow("hex above 32 bits")
            << u"100000000"_qs << 0xFFFFFFFFull << 16 << false << 0ull;
        QTest::newRow("hex 64-bit overflow")
            << u"10000000000000000"_qs << vse << 16 << false << 0ull;
    }
    void stevke() {
        QFETCH(QString, besedilo);
        QFETCH(qulonglong, najvec);
        QFETCH(int, osnova);
        QFETCH(bool, veljavno);
        QFETCH(qulonglong, vrednost);
        const std::optional<quint64> v = preberiStevke(besedilo, najvec, osnova);
        QCOMPARE(v.has_value(), veljavno);
        // Rows that expect refusal also give 0, but it is never compared.
        if (veljavno)
            QCOMPARE(qulonglong(*v), vrednost);
    }

    void celo_data() {
        QTest::addColumn<QString>("besedilo");
        QTest::addColumn<bool>("veljavno");
        QTest::addColumn<int>("vrednost");
        // −2147483648 has no positive counterpart in 32 bits, yet with a minus sign it must still
        // be accepted.
        const int najmanjse = std::numeric_limits<qint32>::min();
        QTest::newRow("decimal") << u"42"_qs << true << 42;
        // Blanks around the text are trimmed, but none may stand between the sign and the digits.
        QTest::newRow("blanks around") << u"  42\t"_qs << true << 42;
        QTest::newRow("plus") << u"+42"_qs << true << 42;
        QTest::newRow("minus") << u"-42"_qs << true << -42;
        QTest::newRow("minus zero") << u"-0"_qs << true << 0;
        QTest::newRow("blank after the sign") << u"- 42"_qs << false << 0;
        QTest::newRow("two signs") << u"--42"_qs << false << 0;
        QTest::newRow("sign alone") << u"-"_qs << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("blanks only") << u"   "_qs << false << 0;
        QTest::newRow("text") << u"True"_qs << false << 0;
        QTest::newRow("digits then text") << u"1x"_qs << false << 0;
        QTest::newRow("largest") << u"2147483647"_qs << true << 2147483647;
        QTest::newRow("overflow") << u"2147483648"_qs << false << 0;
        QTest::newRow("smallest") << u"-2147483648"_qs << true << najmanjse;
        QTest::newRow("underflow") << u"-2147483649"_qs << false << 0;
        QTest::newRow("far beyond 64 bits") << u"99999999999999999999999"_qs << false << 0;
        QTest::newRow("leading zeros") << u"0000000000042"_qs << true << 42;
        QTest::newRow("0x") << u"0x1f"_qs << true << 31;
        QTest::newRow("0X") << u"0X1F"_qs << true << 31;
        // Hex needs a 0x, 0X or $ prefix, as in $10 = 16; a bare 1F is refused.
        QTest::newRow("$") << u"$10"_qs << true << 16;
        QTest::newRow("negative hex") << u"-$10"_qs << true << -16;
        // Eight hex digits are taken as a 32-bit pattern, so $FFFFFFFF is −1 and 0x80000000 the
        // smallest int. A ninth digit is refused even when it is a leading zero, so the digits are
        // counted, not the value.
        QTest::newRow("eight hex digits wrap to 32 bits") << u"$FFFFFFFF"_qs << true << -1;
        QTest::newRow("top bit") << u"0x80000000"_qs << true << najmanjse;
        // Negating the pattern 0x80000000 gives the same pattern in 32 bits, so the result stays
        // the smallest int.
        QTest::newRow("minus the top bit") << u"-$80000000"_qs << true << najmanjse;
        QTest::newRow("nine hex digits") << u"$1FFFFFFFF"_qs << false << 0;
        QTest::newRow("nine hex digits with a leading zero") << u"$000000001"_qs << false << 0;
        QTest::newRow("bare $") << u"$"_qs << false << 0;
        QTest::newRow("bare 0x") << u"0x"_qs << false << 0;
        QTest::newRow("hex without prefix") << u"1F"_qs << false << 0;
        QTest::newRow("not a hex digit") << u"0x1G"_qs << false << 0;
        QTest::newRow("sign after the prefix") << u"$-1"_qs << false << 0;
        QTest::newRow("decimal comma") << u"4,5"_qs << false << 0;
        QTest::newRow("Arabic-Indic digits") << u"\u0664\u0662"_qs << false << 0;
    }
    void celo() {
        QFETCH(QString, besedilo);
        QFETCH(bool, veljavno);
        QFETCH(int, vrednost);
        const std::optional<qint32> v = celoStevilo(besedilo);
        QCOMPARE(v.has_value(), veljavno);
        if (veljavno)
            QCOMPARE(int(*v), vrednost);
    }
};

// The generated `main` runs the tests under a `QCoreApplication`, with no GUI.
QTEST_GUILESS_MAIN(TstStevila)
#include "tst_stevila.moc"
