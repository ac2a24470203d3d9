/*
 * Unit tests for the SASL helpers the mail client uses. saslCandidates filters the server's
 * offered mechanism names and reorders them. saslCreate builds a mechanism from a name and a user,
 * password and host, and that object answers through initialResponse and respond. Both return
 * optionals, so an empty one means there is no first message or that a step is refused.
 * saslDigestMd5 and saslDigestParse are checked on their own and again inside a full DIGEST-MD5
 * exchange, and fixed known vectors pin every hash-based mechanism.
 */
#include "sasl.h"

#include <QTest>

class TestSasl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candidates_data();
    void candidates();
    void plainInitialResponse();
    void loginAnswersUserThenPassword();
    void cramPublishedExample();
    void cramSha1();
    void digestMd5PublishedExample();
    void digestMd5Exchange();
    void digestMd5RefusesWrongServerProof();
    void digestMd5WithoutAuthQop();
    void digestParse();
    void oneTimeMechanisms_data();
    void oneTimeMechanisms();
};

// Each row gives the offered names and the user name; the expected list follows the client's own
// order rather than the offer's, so reordering is tested along with filtering.
void TestSasl::candidates_data() {
    QTest::addColumn<QList<QByteArray>>("offered");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QList<QByteArray>>("expected");
    const QList<QByteArray> all{"CRAM-SHA1",  "CRAM-MD5", "SKEY", "OTP",
                                "DIGEST-MD5", "LOGIN",    "PLAIN"};
    // With a user every known mechanism survives, PLAIN first and CRAM-SHA1 last, whatever order
    // the server listed them in.
    QTest::newRow("all, user") << all << "u"
                               << QList<QByteArray>{"PLAIN", "LOGIN",    "DIGEST-MD5", "OTP",
                                                    "SKEY",  "CRAM-MD5", "CRAM-SHA1"};
    // An empty user name leaves only DIGEST-MD5, SKEY and CRAM-MD5; PLAIN, LOGIN, OTP and
    // CRAM-SHA1 are dropped.
    QTest::newRow("all, no user") << all << ""
                                  << QList<QByteArray>{"DIGEST-MD5", "SKEY", "CRAM-MD5"};
    // Matching ignores case, and the result uses the upper-case names.
    QTest::newRow("lower case names")
        << QList<QByteArray>{"login", "plain"} << "u" << QList<QByteArray>{"PLAIN", "LOGIN"};
    QTest::newRow("unknown ones ignored")
        << QList<QByteArray>{"XOAUTH2", "GSSAPI", "NTLM", "CRAM-MD5"} << "u"
        << QList<QByteArray>{"CRAM-MD5"};
    // An empty offer yields an empty list rather than a default mechanism.
    QTest::newRow("none offered") << QList<QByteArray>{} << "u" << QList<QByteArray>{};
}

void TestSasl::candidates() {
    QFETCH(QList<QByteArray>, offered);
    QFETCH(QString, username);
    QTEST(saslCandidates(offered, username), "expected");
}

void TestSasl::plainInitialResponse() {
    // The third credential, the host, stays empty because PLAIN does not use it.
    auto m = saslCreate("PLAIN", {QStringLiteral("uporabnik"), QStringLiteral("geslo č"), {}});
    QVERIFY(m);
    // NUL, user, NUL, password in UTF-8: 1 + 9 + 1 + 8 = 19 bytes, with the last character taking
    // two; the explicit length keeps the embedded NULs in the QByteArray.
    QCOMPARE(m->initialResponse(), QByteArray("\0uporabnik\0geslo \xc4\x8d", 19));
    // PLAIN is complete after its initial response, so any later challenge gets an empty optional.
    QVERIFY(!m->respond("anything"));
}

void TestSasl::loginAnswersUserThenPassword() {
    auto m = saslCreate("LOGIN", {QStringLiteral("u"), QStringLiteral("p"), {}});
    QVERIFY(m);
    // LOGIN sends nothing up front; both values go out only as answers to challenges.
    QVERIFY(!m->initialResponse());
    QCOMPARE(m->respond("Username:"), QByteArray("u"));
    QCOMPARE(m->respond("Password:"), QByteArray("p"));
    // A third challenge has no answer left and is refused.
    QVERIFY(!m->respond("More?"));
}

void TestSasl::cramPublishedExample() {
    // The example exchange published with CRAM-MD5.
    auto m =
        saslCreate("CRAM-MD5", {QStringLiteral("tim"), QStringLiteral("tanstaaftanstaaf"), {}});
    QVERIFY(m);
    // The answer is the user name, a space and the digest in lower-case hex.
    QCOMPARE(m->respond("<1896.697170952@postoffice.reston.mci.net>"),
             QByteArray("tim b913a602c7eda7a495b4e6e7334d3890"));
}

void TestSasl::cramSha1() {
    // HMAC-SHA1 of the challenge under the password, in lower-case hex.
    auto m = saslCreate("CRAM-SHA1", {QStringLiteral("tim"), QStringLiteral("key"), {}});
    QVERIFY(m);
    // Same shape as CRAM-MD5, but with the 40 hex digits of a SHA1 digest.
    QCOMPARE(m->respond("The quick brown fox jumps over the lazy dog"),
             QByteArray("tim de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9"));
}

void TestSasl::digestMd5PublishedExample() {
    // The example exchange published with DIGEST-MD5.
    const QByteArray user = "chris", realm = "elwood.innosoft.com", pass = "secret",
                     nonce = "OA6MG9tEQGm2hh", cnonce = "OA6MHXh6VqTrRk", nc = "00000001",
                     uri = "imap/elwood.innosoft.com";
    // With the method "AUTHENTICATE" the function yields the client's response value.
    QCOMPARE(saslDigestMd5(user, realm, pass, nonce, cnonce, nc, uri, "AUTHENTICATE"),
             QByteArray("d388dad90d4bbd760a152321f2143af7"));
    // With an empty method it yields the value the server sends back as rspauth, which the
    // mechanism checks in its last step.
    QCOMPARE(saslDigestMd5(user, realm, pass, nonce, cnonce, nc, uri, QByteArray()),
             QByteArray("ea40f60335c427b5527b84dbabcdfffd"));
}

void TestSasl::digestMd5Exchange() {
    // The third credential is the host; the answer's digest-uri is "smtp/" followed by it, as
    // checked below.
    auto m = saslCreate("DIGEST-MD5",
                        {QStringLiteral("chris"), QStringLiteral("secret"), "mail.example.si"});
    QVERIFY(m);
    const auto first = m->respond(
        R"(realm="elwood.innosoft.com",nonce="OA6MG9tEQGm2hh",qop="auth",algorithm=md5-sess,charset=utf-8)");
    QVERIFY(first);
    // Reading the client's answer back through saslDigestParse also proves the parser can read
    // what the mechanism writes.
    QHash<QByteArray, QByteArray> fields;
    for (const auto &[name, value] : saslDigestParse(*first))
        fields.insert(name, value);
    QCOMPARE(fields.value("username"), QByteArray("chris"));
    QCOMPARE(fields.value("realm"), QByteArray("elwood.innosoft.com"));
    QCOMPARE(fields.value("nonce"), QByteArray("OA6MG9tEQGm2hh"));
    QCOMPARE(fields.value("qop"), QByteArray("auth"));
    QCOMPARE(fields.value("nc"), QByteArray("00000001"));
    QCOMPARE(fields.value("digest-uri"), QByteArray("smtp/mail.example.si"));
    // The cnonce is not fixed by the inputs, so only its length is checked, and its value is fed
    // back in to recompute the expected response.
    QVERIFY(fields.value("cnonce").size() >= 16);
    QCOMPARE(fields.value("response"),
             saslDigestMd5("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh",
                           fields.value("cnonce"), "00000001", "smtp/mail.example.si",
                           "AUTHENTICATE"));
    const QByteArray proof =
        saslDigestMd5("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh",
                      fields.value("cnonce"), "00000001", "smtp/mail.example.si", QByteArray());
    // A matching server proof yields a present but empty answer, unlike the empty optional of a
    // refusal.
    QCOMPARE(m->respond("rspauth=" + proof), QByteArray(""));
}

void TestSasl::digestMd5RefusesWrongServerProof() {
    auto m = saslCreate("DIGEST-MD5", {QStringLiteral("u"), QStringLiteral("p"), "h"});
    // A challenge without a realm is still answered.
    QVERIFY(m->respond(R"(nonce="abc",qop="auth",algorithm=md5-sess)"));
    // A proof that does not match makes respond return no value.
    QVERIFY(!m->respond("rspauth=00000000000000000000000000000000"));
}

void TestSasl::digestMd5WithoutAuthQop() {
    auto m = saslCreate("DIGEST-MD5", {QStringLiteral("u"), QStringLiteral("p"), "h"});
    // A challenge whose qop offers only auth-conf is refused at the first step.
    QVERIFY(!m->respond(R"(nonce="abc",qop="auth-conf",algorithm=md5-sess)"));
}

void TestSasl::digestParse() {
    // The input covers a repeated name, a comma and space inside quotes, an escaped quote, a space
    // after a separator, and unquoted values.
    const auto fields = saslDigestParse(
        R"(realm="a",realm="b, c",nonce="x\"y",qop="auth,auth-int", charset=utf-8,algorithm=md5-sess)");
    // Pairs keep input order and duplicates; quotes and the backslash escape are removed, and the
    // space before charset is skipped.
    const QList<std::pair<QByteArray, QByteArray>> expected{
        {"realm", "a"},           {"realm", "b, c"},    {"nonce", "x\"y"},
        {"qop", "auth,auth-int"}, {"charset", "utf-8"}, {"algorithm", "md5-sess"}};
    QCOMPARE(fields, expected);
}

void TestSasl::oneTimeMechanisms_data() {
    // OTP's initial response is NUL then the user name; its challenge names the hash, the sequence
    // number and the seed, and the answer is "word:" followed by six words.
    QTest::addColumn<QByteArray>("mechanism");
    QTest::addColumn<QByteArray>("challenge");
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QByteArray>("expected");
    // Published values for the pass phrase "This is a test." and the seed "TeSt".
    QTest::newRow("OTP md5") << QByteArray("OTP") << QByteArray("otp-md5 0 TeSt ext")
                             << QByteArray("\0u", 2)
                             << QByteArray("word:INCH SEA ANNE LONG AHEM TOUR");
    QTest::newRow("OTP sha1") << QByteArray("OTP") << QByteArray("otp-sha1 99 TeSt ext")
                              << QByteArray("\0u", 2)
                              << QByteArray("word:GAFF WAIT SKID GIG SKY EYED");
    QTest::newRow("OTP md4") << QByteArray("OTP") << QByteArray("otp-md4 1 TeSt")
                             << QByteArray("\0u", 2)
                             << QByteArray("word:CARD SAD MINI RYE COL KIN");
    // S/KEY's initial response is the bare user name, its challenge only the sequence number and
    // seed, and its answer six words with no prefix.
    QTest::newRow("S/KEY") << QByteArray("SKEY") << QByteArray("0 test") << QByteArray("u")
                           << QByteArray("ROME MUG FRED SCAN LIVE LACE");
    // An unknown hash is refused; an empty expected column marks a refusal.
    QTest::newRow("OTP unknown hash") << QByteArray("OTP") << QByteArray("otp-xyz 0 TeSt ext")
                                      << QByteArray("\0u", 2) << QByteArray();
    // A challenge with only one field lacks the sequence number and is refused.
    QTest::newRow("S/KEY malformed")
        << QByteArray("SKEY") << QByteArray("seed-only") << QByteArray("u") << QByteArray();
}

void TestSasl::oneTimeMechanisms() {
    QFETCH(QByteArray, mechanism);
    QFETCH(QByteArray, challenge);
    QFETCH(QByteArray, expected);
    // The pass phrase is the one the published values were computed with.
    auto m = saslCreate(mechanism, {QStringLiteral("u"), QStringLiteral("This is a test."), {}});
    QVERIFY(m);
    // A mechanism without an initial response would give "none", which no row expects.
    QTEST(m->initialResponse().value_or("none"), "initial");
    const auto answer = m->respond(challenge);
    // An empty expected value means respond must return nothing at all.
    QCOMPARE(answer.has_value(), !expected.isEmpty());
    if (answer)
        QCOMPARE(*answer, expected);
}

QTEST_GUILESS_MAIN(TestSasl)
#include "tst_sasl.moc"
