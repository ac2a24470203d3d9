/*
 * Checks the one-time-password helpers against fixed expected values. The data slots build the
 * rows and the matching test slots fetch them. One set of tests computes a password from an
 * algorithm, seed, pass phrase and count, then checks it both as hex and as six dictionary words.
 * Another checks that the word dictionary keeps the order that maps each word to a number. The
 * last checks which challenge lines parse, and what sequence and seed they yield.
 */
#include "otp.h"

#include <QTest>

class TestOtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedValues_data();
    void publishedValues();
    void dictionaryShape();
    void parseChallenge_data();
    void parseChallenge();
};

void TestOtp::publishedValues_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QByteArray>("passPhrase");
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("words");

    // The test values published with the OTP system for its three hash functions.
    struct Row {
        const char *alg, *pass, *seed;
        int count;
        const char *hex, *words;
    };
    // The table has nine rows for each of the three algorithms, twenty-seven in all: three pass
    // phrase and seed pairs, each at counts 0, 1 and 99.
    const Row rows[] = {
        {"md4", "This is a test.", "TeSt", 0, "D1854218EBBB0B51", "ROME MUG FRED SCAN LIVE LACE"},
        {"md4", "This is a test.", "TeSt", 1, "63473EF01CD0B444", "CARD SAD MINI RYE COL KIN"},
        {"md4", "This is a test.", "TeSt", 99, "C5E612776E6C237A", "NOTE OUT IBIS SINK NAVE MODE"},
        {"md4", "AbCdEfGhIjK", "alpha1", 0, "50076F47EB1ADE4E", "AWAY SEN ROOK SALT LICE MAP"},
        {"md4", "AbCdEfGhIjK", "alpha1", 1, "65D20D1949B5F7AB", "CHEW GRIM WU HANG BUCK SAID"},
        {"md4", "AbCdEfGhIjK", "alpha1", 99, "D150C82CCE6F62D1", "ROIL FREE COG HUNK WAIT COCA"},
        {"md4", "OTP's are good", "correct", 0, "849C79D4F6F55388",
         "FOOL STEM DONE TOOL BECK NILE"},
        {"md4", "OTP's are good", "correct", 1, "8C0992FB250847B1",
         "GIST AMOS MOOT AIDS FOOD SEEM"},
        {"md4", "OTP's are good", "correct", 99, "3F3BF4B4145FD74B", "TAG SLOW NOV MIN WOOL KENO"},
        {"md5", "This is a test.", "TeSt", 0, "9E876134D90499DD", "INCH SEA ANNE LONG AHEM TOUR"},
        {"md5", "This is a test.", "TeSt", 1, "7965E05436F5029F", "EASE OIL FUM CURE AWRY AVIS"},
        {"md5", "This is a test.", "TeSt", 99, "50FE1962C4965880", "BAIL TUFT BITS GANG CHEF THY"},
        {"md5", "AbCdEfGhIjK", "alpha1", 0, "87066DD9644BF206", "FULL PEW DOWN ONCE MORT ARC"},
        {"md5", "AbCdEfGhIjK", "alpha1", 1, "7CD34C1040ADD14B", "FACT HOOF AT FIST SITE KENT"},
        {"md5", "AbCdEfGhIjK", "alpha1", 99, "5AA37A81F212146C", "BODE HOP JAKE STOW JUT RAP"},
        {"md5", "OTP's are good", "correct", 0, "F205753943DE4CF9", "ULAN NEW ARMY FUSE SUIT EYED"},
        {"md5", "OTP's are good", "correct", 1, "DDCDAC956F234937", "SKIM CULT LOB SLAM POE HOWL"},
        {"md5", "OTP's are good", "correct", 99, "B203E28FA525BE47", "LONG IVY JULY AJAR BOND LEE"},
        {"sha1", "This is a test.", "TeSt", 0, "BB9E6AE1979D8FF4", "MILT VARY MAST OK SEES WENT"},
        {"sha1", "This is a test.", "TeSt", 1, "63D936639734385B", "CART OTTO HIVE ODE VAT NUT"},
        {"sha1", "This is a test.", "TeSt", 99, "87FEC7768B73CCF9", "GAFF WAIT SKID GIG SKY EYED"},
        {"sha1", "AbCdEfGhIjK", "alpha1", 0, "AD85F658EBE383C9", "LEST OR HEEL SCOT ROB SUIT"},
        {"sha1", "AbCdEfGhIjK", "alpha1", 1, "D07CE229B5CF119B", "RITE TAKE GELD COST TUNE RECK"},
        {"sha1", "AbCdEfGhIjK", "alpha1", 99, "27BC71035AAF3DC6", "MAY STAR TIN LYON VEDA STAN"},
        {"sha1", "OTP's are good", "correct", 0, "D51F3E99BF8E6F0B",
         "RUST WELT KICK FELL TAIL FRAU"},
        {"sha1", "OTP's are good", "correct", 1, "82AEB52D943774E4",
         "FLIT DOSE ALSO MEW DRUM DEFY"},
        {"sha1", "OTP's are good", "correct", 99, "4F296A74FE1567EC",
         "AURA ALOE HURL WING BERG WAIT"},
    };
    for (const Row &r : rows) {
        // Each row is named from its algorithm, seed and count, for example "md5 alpha1 99". Each
        // seed appears with only one pass phrase, so the names stay unique.
        QTest::addRow("%s %s %d", r.alg, r.seed, r.count)
            << QString::fromLatin1(r.alg) << QByteArray(r.pass) << QByteArray(r.seed) << r.count
            << QString::fromLatin1(r.hex) << QString::fromLatin1(r.words);
    }
}

void TestOtp::publishedValues() {
    QFETCH(QString, algorithm);
    QFETCH(QByteArray, passPhrase);
    QFETCH(QByteArray, seed);
    QFETCH(int, count);
    QFETCH(QString, hex);
    QFETCH(QString, words);
    // QVERIFY stops the row on an unknown name before the result is dereferenced on the next line.
    const auto alg = otpAlgorithmFromName(algorithm);
    QVERIFY(alg);
    // OTP takes the seed in lower case.
    const QByteArray otp = otpCompute(*alg, seed.toLower(), passPhrase, count);
    // Both renderings of the same value are compared, so a fault in the formatting shows apart
    // from a fault in the hash.
    QCOMPARE(otpHex(otp), hex);
    QCOMPARE(otpSixWords(otp), words);
}

void TestOtp::dictionaryShape() {
    const QStringList &d = otpDictionary();
    // 2048 is 2 to the 11th, so each word carries 11 bits and six words carry 66.
    QCOMPARE(d.size(), 2048);
    // Short words first, then four-letter words, each group sorted: the index of a word is its
    // value, so an entry out of place would turn into a wrong password.
    QCOMPARE(d.at(0), QStringLiteral("A"));
    // Indexes 0 to 570 hold the 571 shorter words. Indexes 571 to 2047 hold the 1477 four-letter
    // words.
    QCOMPARE(d.at(570), QStringLiteral("YOU"));
    QCOMPARE(d.at(571), QStringLiteral("ABED"));
    QCOMPARE(d.at(2047), QStringLiteral("YOKE"));
    for (int i = 1; i < d.size(); ++i) {
        // At 571 the sorted order restarts with the four-letter group, so "YOU" before "ABED" is
        // correct there and the order check is skipped.
        if (i == 571)
            continue;
        // A strict less-than also rejects duplicate words, since two equal entries would give one
        // word two values.
        QVERIFY2(d.at(i - 1) < d.at(i), qPrintable(d.at(i)));
        // A word must have four letters exactly when its index is 571 or more. Before that index
        // only "not four letters" is checked.
        QCOMPARE(d.at(i).size() == 4, i >= 571);
    }
}

void TestOtp::parseChallenge_data() {
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QByteArray>("seed");
    // A trailing "ext" token is accepted and does not change the sequence or seed.
    QTest::newRow("md5 ext") << QByteArray("otp-md5 499 ke1234 ext") << true << 499
                             << QByteArray("ke1234");
    // The prefix is matched regardless of case, while the seed keeps its case as written.
    QTest::newRow("sha1 upper") << QByteArray("OTP-SHA1 5 Alpha1") << true << 5
                                << QByteArray("Alpha1");
    QTest::newRow("unknown hash") << QByteArray("otp-sha256 5 seed") << false << 0 << QByteArray();
    QTest::newRow("negative") << QByteArray("otp-md5 -1 seed") << false << 0 << QByteArray();
    QTest::newRow("no seed") << QByteArray("otp-md5 5") << false << 0 << QByteArray();
    // This seed has 17 characters and must be refused.
    QTest::newRow("seed too long")
        << QByteArray("otp-md5 5 abcdefghijklmnopq") << false << 0 << QByteArray();
    QTest::newRow("not otp") << QByteArray("hello 5 seed") << false << 0 << QByteArray();
}

void TestOtp::parseChallenge() {
    QFETCH(QByteArray, challenge);
    QFETCH(bool, valid);
    const auto c = otpParseChallenge(challenge);
    QCOMPARE(c.has_value(), valid);
    // QTEST compares a value with the named column of the current row. The sequence and seed are
    // checked only when parsing succeeded, so the rejected rows' values there are never read.
    if (c) {
        QTEST(c->sequence, "sequence");
        QTEST(c->seed, "seed");
    }
}

// The main function needs only a core application, because none of these tests create widgets.
QTEST_GUILESS_MAIN(TestOtp)
#include "tst_otp.moc"
