/*
 * Integration tests for SmtpClient. Most cases configure an SmtpTestServer with scripted options
 * and send one message through sendAndWait. They then check the SmtpResult, the signals seen, the
 * commands and AUTH mechanisms the server logged, and the messages it stored. Servers are cached
 * in m_servers by TLS kind and certificate and only reconfigured between cases, and each case
 * passes a fresh Options value. The certificates made once in initTestCase name either the
 * loopback host or another host, and the other host's certificate is used to make TLS fail. A few
 * cases use an in-process QTcpServer to control the raw greeting or to make connecting fail.
 */
#include "deploysettings.h"
#include "sasl.h"
#include "smtpclient.h"
#include "smtptestserver.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <map>

using Tls = SmtpTestServer::Tls;

// These types travel through QTest data columns and QFETCH, which need them registered as
// metatypes.
Q_DECLARE_METATYPE(SmtpSecurity)
Q_DECLARE_METATYPE(SmtpError)
Q_DECLARE_METATYPE(Tls)

namespace {

const QString kFrom = QStringLiteral("podjetje@example.si");
const QString kTo = QStringLiteral("premije@example.si");
// Already CRLF-terminated, so the copy the server stores compares equal to it byte for byte.
const QByteArray kMessage = "From: podjetje@example.si\r\nTo: premije@example.si\r\n"
                            "Subject: Test\r\n\r\nVrstica ena.\r\nVrstica dve.\r\n";

// One send, waited for in a local event loop.
SmtpResult sendAndWait(SmtpClient &client, const QByteArray &message, const QString &from,
                       const QString &to, const SmtpSettings &settings) {
    SmtpResult result;
    QEventLoop loop;
    // Connected before send so a finished emitted inside send is still caught; because the lambda
    // is tied to loop, it is dropped when this call returns, so repeated calls on one client never
    // stack handlers writing to dead locals.
    QObject::connect(&client, &SmtpClient::finished, &loop, [&](const SmtpResult &r) {
        result = r;
        loop.quit();
    });
    client.send(message, from, to, settings);
    // If send has already finished, nothing would ever quit the loop, so it runs only while the
    // client is busy.
    if (client.isBusy())
        loop.exec();
    return result;
}

// Everything the client reported, in order; free-text notes left out.
struct Recorder {
    QStringList events;
    // The lambdas capture this without a context object, so a Recorder must not be destroyed while
    // its client can still emit.
    explicit Recorder(SmtpClient &client) {
        QObject::connect(&client, &SmtpClient::stage, [this](SmtpStage s, const QString &) {
            switch (s) {
            case SmtpStage::Resolving:
                events << QStringLiteral("resolving");
                break;
            case SmtpStage::Connecting:
                events << QStringLiteral("connecting");
                break;
            case SmtpStage::Connected:
                events << QStringLiteral("connected");
                break;
            case SmtpStage::Disconnecting:
                events << QStringLiteral("disconnecting");
                break;
            case SmtpStage::Disconnected:
                events << QStringLiteral("disconnected");
                break;
            // Free text depends on the server and the TLS library, so leaving it out keeps the
            // sequences comparable.
            case SmtpStage::Text:
                break;
            }
        });
        QObject::connect(&client, &SmtpClient::transferStarted,
                         [this] { events << QStringLiteral("transfer"); });
        QObject::connect(&client, &SmtpClient::accepted,
                         [this] { events << QStringLiteral("accepted"); });
        // Recorded with its outcome, so a sequence also shows whether the send succeeded.
        QObject::connect(&client, &SmtpClient::finished, [this](const SmtpResult &r) {
            events << (r.ok ? QStringLiteral("finished ok") : QStringLiteral("finished failed"));
        });
    }
};

} // namespace

class TestSmtpClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void securityFromText_data();
    void securityFromText();

    void successfulSends_data();
    void successfulSends();
    void failures_data();
    void failures();
    void mechanismOrder_data();
    void mechanismOrder();

    void trustedAuthorities_data();
    void trustedAuthorities();
    void tls12Server();
    void plainSendsNoCredentials();
    void ehloRefusedFallsBackToHelo();
    void dotStuffingKeepsLinesIntact();
    void stageSequenceOfSuccessfulSend();
    void stageSequenceOfRefusedSend();
    void acceptedCarriesTheFinalReply_data();
    void acceptedCarriesTheFinalReply();
    void silentServerTimesOut();
    void rfcLimitsByDefault();
    void replyLimits_data();
    void replyLimits();
    void unresolvableHost();
    void closedPortFailsToConnect();
    void connectTimeout();
    void unsafeAddressNeverConnects();
    void asynchronousSendReportsOnce();
    void malformedGreetings_data();
    void malformedGreetings();
    void oneClientManySends();
    void abortFreesTheClientAtOnce();

private:
    SmtpSettings settings(const SmtpTestServer &server, SmtpSecurity security) const;
    // A running server of the options' TLS kind, reconfigured to the options. One process per
    // TLS kind and certificate serves all cases.
    SmtpTestServer *startServer(SmtpTestServer::Options options, bool otherHost = false);

    std::unique_ptr<TestCertificates> m_certs;      // for 127.0.0.1 and localhost
    std::unique_ptr<TestCertificates> m_otherCerts; // for another host only
    // Keyed by TLS kind and by whether the other host's certificate is used; each entry is one
    // running server reused across cases.
    std::map<std::pair<Tls, bool>, std::unique_ptr<SmtpTestServer>> m_servers;
};

// If either certificate set cannot be made, the whole test stops with the reason.
void TestSmtpClient::initTestCase() {
    QString error;
    m_certs =
        TestCertificates::make({QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}, &error);
    QVERIFY2(m_certs, qPrintable(error));
    m_otherCerts = TestCertificates::make({QStringLiteral("mail.other.test")}, &error);
    QVERIFY2(m_otherCerts, qPrintable(error));
}

SmtpSettings TestSmtpClient::settings(const SmtpTestServer &server, SmtpSecurity security) const {
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.security = security;
    s.username = QStringLiteral("user");
    s.password = QStringLiteral("secret");
    s.caFile = m_certs->caFile();
    // Every reply limit is 10 s, long enough that no normal step times out.
    s.limits = SmtpTimeLimits::uniform(10000);
    s.heloName = QStringLiteral("client.test");
    return s;
}

// The certificate and key in options are always overwritten with the chosen set, so any values a
// caller put there are ignored.
SmtpTestServer *TestSmtpClient::startServer(SmtpTestServer::Options options, bool otherHost) {
    const TestCertificates &c = otherHost ? *m_otherCerts : *m_certs;
    options.certFile = c.certFile();
    options.keyFile = c.keyFile();
    // operator[] creates an empty slot the first time a key is used.
    std::unique_ptr<SmtpTestServer> &server = m_servers[{options.tls, otherHost}];
    if (!server) {
        server = std::make_unique<SmtpTestServer>(options);
        // A server that fails to start is removed from the map, so the next call with this key
        // tries again.
        if (!server->start()) {
            qWarning("%s", qPrintable(server->errorText()));
            server.reset();
            return nullptr;
        }
        return server.get();
    }
    // An existing server takes the new options and the same pointer comes back, which
    // abortFreesTheClientAtOnce relies on.
    if (!server->reconfigure(options))
        return nullptr;
    return server.get();
}

void TestSmtpClient::securityFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<SmtpSecurity>("security");
    // Each known text maps to its kind; the last two rows show that anything else falls back to
    // None.
    QTest::newRow("BREZ") << QStringLiteral("BREZ") << SmtpSecurity::None;
    QTest::newRow("STARTTLS") << QStringLiteral("STARTTLS") << SmtpSecurity::StartTls;
    QTest::newRow("SSL/TLS") << QStringLiteral("SSL/TLS") << SmtpSecurity::ImplicitTls;
    // An old company row may hold nothing or something else: no TLS and no login.
    QTest::newRow("empty") << QString() << SmtpSecurity::None;
    QTest::newRow("other") << QStringLiteral("TLS") << SmtpSecurity::None;
}

void TestSmtpClient::securityFromText() {
    QFETCH(QString, text);
    QTEST(smtpSecurityFromText(text), "security");
}

void TestSmtpClient::successfulSends_data() {
    QTest::addColumn<Tls>("tls");
    QTest::addColumn<SmtpSecurity>("security");
    QTest::addColumn<QStringList>("mechs");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QStringList>("expectedAuth");
    QTest::addColumn<QStringList>("expectedCommands");

    // Under STARTTLS, EHLO is sent a second time once TLS is up; under implicit TLS only once.
    const QStringList starttlsCommands{"EHLO", "STARTTLS", "EHLO", "AUTH",
                                       "MAIL", "RCPT",     "DATA", "QUIT"};
    const QStringList implicitCommands{"EHLO", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"};
    // The server offers both PLAIN and LOGIN, but only the first in the client's order is used.
    QTest::newRow("STARTTLS with PLAIN")
        << Tls::StartTls << SmtpSecurity::StartTls << QStringList{"PLAIN", "LOGIN"} << "user"
        << QStringList{"PLAIN"} << starttlsCommands;
    QTest::newRow("SSL/TLS with LOGIN only")
        << Tls::Implicit << SmtpSecurity::ImplicitTls << QStringList{"LOGIN"} << "user"
        << QStringList{"LOGIN"} << implicitCommands;
    QTest::newRow("CRAM-MD5") << Tls::StartTls << SmtpSecurity::StartTls << QStringList{"CRAM-MD5"}
                              << "user" << QStringList{"CRAM-MD5"} << starttlsCommands;
    QTest::newRow("CRAM-SHA1") << Tls::Implicit << SmtpSecurity::ImplicitTls
                               << QStringList{"CRAM-SHA1"} << "user" << QStringList{"CRAM-SHA1"}
                               << implicitCommands;
    QTest::newRow("OTP") << Tls::Implicit << SmtpSecurity::ImplicitTls << QStringList{"OTP"}
                         << "user" << QStringList{"OTP"} << implicitCommands;
    QTest::newRow("SKEY") << Tls::Implicit << SmtpSecurity::ImplicitTls << QStringList{"SKEY"}
                          << "user" << QStringList{"SKEY"} << implicitCommands;
    QTest::newRow("DIGEST-MD5") << Tls::StartTls << SmtpSecurity::StartTls
                                << QStringList{"DIGEST-MD5"} << "user" << QStringList{"DIGEST-MD5"}
                                << starttlsCommands;
    // Without a user name PLAIN, LOGIN and CRAM-SHA1 are passed over; CRAM-MD5 and
    // DIGEST-MD5 go ahead with the empty one.
    QTest::newRow("no user name: CRAM-MD5")
        << Tls::Implicit << SmtpSecurity::ImplicitTls
        << QStringList{"PLAIN", "LOGIN", "CRAM-SHA1", "CRAM-MD5"} << "" << QStringList{"CRAM-MD5"}
        << implicitCommands;
    QTest::newRow("no user name: DIGEST-MD5")
        << Tls::Implicit << SmtpSecurity::ImplicitTls << QStringList{"PLAIN", "DIGEST-MD5"} << ""
        << QStringList{"DIGEST-MD5"} << implicitCommands;
}

void TestSmtpClient::successfulSends() {
    QFETCH(Tls, tls);
    QFETCH(SmtpSecurity, security);
    QFETCH(QStringList, mechs);
    QFETCH(QString, username);
    // The one-time mechanisms check against published values made with this pass phrase.
    const QString password = QStringLiteral("This is a test.");
    // The server is told which user, password and mechanisms to accept, so a wrong computation in
    // any mechanism fails the send.
    SmtpTestServer::Options o;
    o.tls = tls;
    o.mechs = mechs;
    o.user = username;
    o.password = password;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpSettings s = settings(*server, security);
    s.username = username;
    s.password = password;
    SmtpClient client;
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    QVERIFY2(r.ok, qPrintable(r.detail));
    QCOMPARE(r.error, SmtpError::None);
    // authMechanisms lists every AUTH attempt, so a single entry means the first mechanism tried
    // succeeded.
    QTEST(server->authMechanisms(), "expectedAuth");
    QTEST(server->commands(), "expectedCommands");
    QCOMPARE(server->messages(), QList<QByteArray>{kMessage});
    QCOMPARE(server->lastFrom(), kFrom);
    QCOMPARE(server->lastRecipients(), QStringList{kTo});
    // No connection remains once finished has fired.
    QVERIFY(!client.isConnected());
}

void TestSmtpClient::failures_data() {
    QTest::addColumn<SmtpTestServer::Options>("options");
    QTest::addColumn<bool>("otherHost");
    QTest::addColumn<SmtpSecurity>("security");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<SmtpError>("error");
    QTest::addColumn<QStringList>("commands");

    SmtpTestServer::Options starttls;
    starttls.tls = Tls::StartTls;
    SmtpTestServer::Options implicit;
    implicit.tls = Tls::Implicit;
    SmtpTestServer::Options plain;

    // Options is taken by value, so each row gets its own changed copy and the base values stay as
    // they were.
    auto with = [](SmtpTestServer::Options o, auto change) {
        change(o);
        return o;
    };
    // An empty mechanism list means the EHLO reply offers no AUTH; under STARTTLS this shows only
    // in the second EHLO, after which the client quits.
    const auto noAuth = [](SmtpTestServer::Options &o) { o.mechs.clear(); };

    // A secured connection without a login is refused even if the server would take the mail.
    QTest::newRow("STARTTLS, no AUTH offered")
        << with(starttls, noAuth) << false << SmtpSecurity::StartTls << "user"
        << "secret" << SmtpError::NoAuthMechanism
        << QStringList{"EHLO", "STARTTLS", "EHLO", "QUIT"};
    // Under implicit TLS the first EHLO already shows no AUTH, so QUIT follows it directly.
    QTest::newRow("SSL/TLS, no AUTH offered")
        << with(implicit, noAuth) << false << SmtpSecurity::ImplicitTls << "user"
        << "secret" << SmtpError::NoAuthMechanism << QStringList{"EHLO", "QUIT"};
    // Without a user name all three offered mechanisms are passed over, leaving nothing to try.
    QTest::newRow("SSL/TLS, only mechanisms that need a user name, none set")
        << with(implicit,
                [](SmtpTestServer::Options &o) {
                    o.mechs = {"PLAIN", "LOGIN", "CRAM-SHA1"};
                })
        << false << SmtpSecurity::ImplicitTls << ""
        << "secret" << SmtpError::NoAuthMechanism << QStringList{"EHLO", "QUIT"};
    // STARTTLS never goes on in plain text.
    QTest::newRow("STARTTLS not offered")
        << with(plain, [](SmtpTestServer::Options &o) { o.mechs = {"PLAIN"}; }) << false
        << SmtpSecurity::StartTls << "user"
        << "secret" << SmtpError::StartTlsUnavailable << QStringList{"EHLO", "QUIT"};
    // After STARTTLS is refused the client sends QUIT instead of going on in plain text.
    QTest::newRow("STARTTLS refused")
        << with(starttls, [](SmtpTestServer::Options &o) { o.refuseStartTls = true; }) << false
        << SmtpSecurity::StartTls << "user"
        << "secret" << SmtpError::StartTlsRefused << QStringList{"EHLO", "STARTTLS", "QUIT"};
    // The handshake fails after STARTTLS was accepted, so no QUIT is logged over the broken
    // channel.
    QTest::newRow("STARTTLS, certificate for another host")
        << starttls << true << SmtpSecurity::StartTls << "user"
        << "secret" << SmtpError::TlsFailed << QStringList{"EHLO", "STARTTLS"};
    // With implicit TLS the handshake fails before any command, so the server logs nothing.
    QTest::newRow("SSL/TLS, certificate for another host")
        << implicit << true << SmtpSecurity::ImplicitTls << "user"
        << "secret" << SmtpError::TlsFailed << QStringList{};
    // A plain server never completes a handshake, so the client fails in the same way.
    QTest::newRow("SSL/TLS against a plain server")
        << plain << false << SmtpSecurity::ImplicitTls << "user"
        << "secret" << SmtpError::TlsFailed << QStringList{};
    // The default server offers PLAIN and LOGIN; both are tried and refused, hence two AUTH
    // entries before QUIT.
    QTest::newRow("wrong password")
        << starttls << false << SmtpSecurity::StartTls << "user"
        << "wrong" << SmtpError::AuthFailed
        << QStringList{"EHLO", "STARTTLS", "EHLO", "AUTH", "AUTH", "QUIT"};
    // The refusal of MAIL ends the transaction before RCPT.
    QTest::newRow("sender refused")
        << with(implicit, [](SmtpTestServer::Options &o) { o.refuseMail = true; }) << false
        << SmtpSecurity::ImplicitTls << "user"
        << "secret" << SmtpError::SenderRefused << QStringList{"EHLO", "AUTH", "MAIL", "QUIT"};
    QTest::newRow("recipient refused")
        << with(implicit, [](SmtpTestServer::Options &o) { o.refuseRcpt = true; }) << false
        << SmtpSecurity::ImplicitTls << "user"
        << "secret" << SmtpError::RecipientRefused
        << QStringList{"EHLO", "AUTH", "MAIL", "RCPT", "QUIT"};
    // With security None and no credentials no login is attempted, so AUTH never appears.
    QTest::newRow("DATA refused") << with(plain,
                                          [](SmtpTestServer::Options &o) { o.refuseData = true; })
                                  << false << SmtpSecurity::None << ""
                                  << "" << SmtpError::DataRefused
                                  << QStringList{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"};
    // The whole content goes out before the refusal; failures() still checks that no message was
    // stored.
    QTest::newRow("message refused after its content")
        << with(starttls, [](SmtpTestServer::Options &o) { o.refuseMessage = true; }) << false
        << SmtpSecurity::StartTls << "user"
        << "secret" << SmtpError::MessageRefused
        << QStringList{"EHLO", "STARTTLS", "EHLO", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"};
}

void TestSmtpClient::failures() {
    QFETCH(SmtpTestServer::Options, options);
    QFETCH(bool, otherHost);
    QFETCH(SmtpSecurity, security);
    QFETCH(QString, username);
    QFETCH(QString, password);
    const auto server = startServer(options, otherHost);
    QVERIFY(server);
    SmtpSettings s = settings(*server, security);
    s.username = username;
    s.password = password;
    SmtpClient client;
    // accepted must never fire on a failed send.
    QSignalSpy accepted(&client, &SmtpClient::accepted);
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    QVERIFY(!r.ok);
    // Every failure carries a readable detail.
    QVERIFY(!r.detail.isEmpty());
    QTEST(r.error, "error");
    QCOMPARE(accepted.size(), 0);
    // Even when the content was sent, a refused message is not stored.
    QCOMPARE(server->messages(), QList<QByteArray>{});
    // Give the server a moment to log a QUIT that the client sent while closing.
    QFETCH(QStringList, commands);
    // QTRY keeps polling up to 2000 ms, because QUIT may reach the server's log after finished.
    QTRY_COMPARE_WITH_TIMEOUT(server->commands(), commands, 2000);
}

void TestSmtpClient::mechanismOrder_data() {
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("expectedAuth");
    QTest::newRow("PLAIN first") << QStringList{} << QStringList{"PLAIN"};
    QTest::newRow("PLAIN refused, LOGIN next")
        << QStringList{"PLAIN"} << QStringList{"PLAIN", "LOGIN"};
    QTest::newRow("then DIGEST-MD5")
        << QStringList{"PLAIN", "LOGIN"} << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5"};
    QTest::newRow("then OTP") << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5"}
                              << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP"};
    QTest::newRow("then SKEY") << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP"}
                               << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY"};
    QTest::newRow("then CRAM-MD5")
        << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY"}
        << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY", "CRAM-MD5"};
    QTest::newRow("CRAM-SHA1 last")
        << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY", "CRAM-MD5"}
        << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY", "CRAM-MD5", "CRAM-SHA1"};
    QTest::newRow("all refused fails")
        << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY", "CRAM-MD5", "CRAM-SHA1"}
        << QStringList{"PLAIN", "LOGIN", "DIGEST-MD5", "OTP", "SKEY", "CRAM-MD5", "CRAM-SHA1"};
}

void TestSmtpClient::mechanismOrder() {
    QFETCH(QStringList, refused);
    SmtpTestServer::Options o;
    o.tls = Tls::Implicit;
    // Offered in an order of the server's own; the client's order must win.
    o.mechs = {"CRAM-SHA1", "SKEY", "CRAM-MD5", "LOGIN", "OTP", "DIGEST-MD5", "PLAIN"};
    // Each listed mechanism's AUTH is rejected, so the client must move on to the next one in its
    // own order.
    o.refuseMechs = refused;
    o.password = QStringLiteral("This is a test.");
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    SmtpSettings s = settings(*server, SmtpSecurity::ImplicitTls);
    // The OTP and SKEY steps need the pass phrase the server checks.
    s.password = o.password;
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    // The last row refuses every mechanism of saslMechanismOrder; only then is the send expected
    // to fail, with AuthFailed.
    const bool allRefused = refused.size() == saslMechanismOrder().size();
    QCOMPARE(r.ok, !allRefused);
    if (allRefused)
        QCOMPARE(r.error, SmtpError::AuthFailed);
    // expectedAuth is the refused list plus the one accepted next.
    QTEST(server->authMechanisms(), "expectedAuth");
    QCOMPARE(server->messages().size(), allRefused ? 0 : 1);
}

void TestSmtpClient::trustedAuthorities_data() {
    QTest::addColumn<bool>("fromDeploySettings");
    QTest::addColumn<bool>("ok");
    QTest::newRow("CA from the deployment settings") << true << true;
    QTest::newRow("system authorities only") << false << false;
}

void TestSmtpClient::trustedAuthorities() {
    QFETCH(bool, fromDeploySettings);
    SmtpTestServer::Options o;
    o.tls = Tls::Implicit;
    const auto server = startServer(o);
    QVERIFY(server);
    DeploySettings deploy;
    // setCurrent changes process-wide settings that the client reads when no caFile is given.
    deploy.ca_file = fromDeploySettings ? m_certs->caFile() : QString();
    DeploySettings::setCurrent(deploy);
    SmtpSettings s = settings(*server, SmtpSecurity::ImplicitTls);
    // With caFile cleared, trust comes only from the deployment settings or the system store.
    s.caFile.clear();
    SmtpClient client;
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    // Reset before any check, so a failing check cannot leave the test CA in place for later
    // cases.
    DeploySettings::setCurrent({});
    QTEST(r.ok, "ok");
    if (!r.ok) {
        QCOMPARE(r.error, SmtpError::TlsFailed);
        // The connection is rejected during the implicit TLS handshake, before any command.
        QCOMPARE(server->commands(), QStringList{});
    }
}

void TestSmtpClient::tls12Server() {
    // A server that speaks TLS 1.2 and nothing newer.
    SmtpTestServer::Options o;
    o.tls = Tls::StartTls;
    o.certFile = m_certs->certFile();
    o.keyFile = m_certs->keyFile();
    o.extraArgs = {QStringLiteral("--tls-max=1.2")};
    SmtpTestServer server(o);
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    SmtpClient client;
    QStringList notes;
    // Only Text notes are kept, since the negotiated protocol version is read from them.
    connect(&client, &SmtpClient::stage, this, [&notes](SmtpStage stage, const QString &text) {
        if (stage == SmtpStage::Text)
            notes << text;
    });
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(server, SmtpSecurity::StartTls));
    QVERIFY2(r.ok, qPrintable(r.detail));
    QVERIFY2(notes.contains(QStringLiteral("TLS established (TLSv1.2)")),
             qPrintable(notes.join(u'|')));
}

void TestSmtpClient::plainSendsNoCredentials() {
    SmtpTestServer::Options o; // plain, offering PLAIN and LOGIN without TLS
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    // settings() still fills in user and password, yet none may be sent without TLS.
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY2(r.ok, qPrintable(r.detail));
    // No AUTH entry in the log.
    QCOMPARE(server->commands(), (QStringList{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
    QCOMPARE(server->messages().size(), 1);
}

void TestSmtpClient::ehloRefusedFallsBackToHelo() {
    SmtpTestServer::Options o;
    o.refuseEhlo = true;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY2(r.ok, qPrintable(r.detail));
    // After EHLO is refused, HELO follows on the same connection and the transaction goes on
    // normally.
    QCOMPARE(server->commands(), (QStringList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"}));
    QCOMPARE(server->messages(), QList<QByteArray>{kMessage});
}

void TestSmtpClient::dotStuffingKeepsLinesIntact() {
    // A lone "." would end the data early; a leading "." would be lost. Bare LF and bare CR
    // line ends are sent as CRLF, and a missing last line end is added.
    const QByteArray message = "Subject: pike\n\n.\n.vrstica\n..dve\nsredina . ne\r.\r\nkonec";
    const QByteArray expected =
        "Subject: pike\r\n\r\n.\r\n.vrstica\r\n..dve\r\nsredina . ne\r\n.\r\nkonec\r\n";
    SmtpTestServer::Options o;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    const SmtpResult r =
        sendAndWait(client, message, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY2(r.ok, qPrintable(r.detail));
    // messages() holds the content as the server received it after the data ended, so leading dots
    // must survive the round trip.
    QCOMPARE(server->messages(), QList<QByteArray>{expected});
}

void TestSmtpClient::stageSequenceOfSuccessfulSend() {
    SmtpTestServer::Options o;
    o.tls = Tls::StartTls;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    Recorder rec(client);
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(*server, SmtpSecurity::StartTls));
    QVERIFY2(r.ok, qPrintable(r.detail));
    // accepted arrives while still connected, before disconnecting, and finished comes last.
    QCOMPARE(rec.events, (QStringList{"resolving", "connecting", "connected", "transfer",
                                      "accepted", "disconnecting", "disconnected", "finished ok"}));
}

void TestSmtpClient::acceptedCarriesTheFinalReply_data() {
    QTest::addColumn<QString>("serverReply"); // empty: the server's own queue id
    QTest::addColumn<QString>("expected");    // empty: what the server logged
    QTest::newRow("queue id of the server") << QString() << QString();
    // In a multi-line reply the code is kept once and the line texts are joined with single
    // spaces.
    QTest::newRow("several lines joined") << QStringLiteral("250-2.0.0 Ok\r\n250 queued as 4F1A2B")
                                          << QStringLiteral("250 2.0.0 Ok queued as 4F1A2B");
}

// The reply to the final dot is the server's receipt for the message: handed on whole, once,
// before the connection closes.
void TestSmtpClient::acceptedCarriesTheFinalReply() {
    QFETCH(QString, serverReply);
    QFETCH(QString, expected);
    SmtpTestServer::Options o;
    o.acceptReply = serverReply;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    QStringList replies;
    bool connectedWhenAccepted = false;
    connect(&client, &SmtpClient::accepted, this, [&](const QString &reply) {
        replies << reply;
        connectedWhenAccepted = client.isConnected();
    });
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY2(r.ok, qPrintable(r.detail));
    // The server logs each receipt it sends; there must be exactly one.
    QCOMPARE(server->acceptReplies().size(), 1);
    if (expected.isEmpty()) {
        expected = server->acceptReplies().first();
        // "250 2.0.0 Ok: queued as " is 24 characters, so a longer string carries a non-empty
        // queue id.
        QVERIFY2(expected.startsWith(QStringLiteral("250 2.0.0 Ok: queued as ")) &&
                     expected.size() > 24,
                 qPrintable(expected));
    }
    QCOMPARE(replies, QStringList{expected});
    // accepted is emitted while the connection is still open.
    QVERIFY(connectedWhenAccepted);
}

void TestSmtpClient::stageSequenceOfRefusedSend() {
    SmtpTestServer::Options o;
    o.refuseMessage = true;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    Recorder rec(client);
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY(!r.ok);
    // The refusal's reply code is passed on in the result.
    QCOMPARE(r.replyCode, 554);
    // No accepted entry, but the disconnect is still reported before finished.
    QCOMPARE(rec.events, (QStringList{"resolving", "connecting", "connected", "transfer",
                                      "disconnecting", "disconnected", "finished failed"}));
}

void TestSmtpClient::silentServerTimesOut() {
    SmtpTestServer::Options o;
    // The server never answers EHLO.
    o.hang = {"EHLO"};
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpSettings s = settings(*server, SmtpSecurity::None);
    // A 300 ms limit makes the timeout come quickly.
    s.limits = SmtpTimeLimits::uniform(300);
    SmtpClient client;
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    QCOMPARE(r.error, SmtpError::ReplyTimeout);
    // After a timeout the client is free again.
    QVERIFY(!client.isBusy());
}

void TestSmtpClient::rfcLimitsByDefault() {
    // RFC 5321 4.5.3.2: 5 minutes for the greeting, MAIL and RCPT, 3 for DATA and for each
    // stretch of the content, 10 for the reply to the final dot.
    const SmtpTimeLimits l = SmtpSettings{}.limits;
    // In milliseconds: 300000 is 5 minutes, 180000 is 3 and 600000 is 10.
    QCOMPARE(l.greetingMs, 300000);
    QCOMPARE(l.commandMs, 300000);
    QCOMPARE(l.dataMs, 180000);
    QCOMPARE(l.dataBlockMs, 180000);
    QCOMPARE(l.dataEndMs, 600000);
}

void TestSmtpClient::replyLimits_data() {
    QTest::addColumn<QString>("step"); // the server's reply that comes late
    QTest::addColumn<bool>("withinItsLimit");
    // Two rows for each of six steps, twelve in all.
    for (const char *step : {"GREETING", "EHLO", "MAIL", "RCPT", "DATA", "DOT"}) {
        QTest::addRow("%s within its own limit", step) << QString(step) << true;
        QTest::addRow("%s beyond its own limit", step) << QString(step) << false;
    }
}

// Each reply is waited for with its own limit: a server that takes longer than a command's
// limit to accept the end of the message still gets its mail counted as sent.
void TestSmtpClient::replyLimits() {
    QFETCH(QString, step);
    QFETCH(bool, withinItsLimit);
    constexpr int kDelayMs = 2500;
    constexpr int kShortMs = 1000; // shorter than the delay
    constexpr int kLongMs = 10000; // far longer
    SmtpTestServer::Options o;
    // The delay is written in seconds, as in "DATA=2.5".
    o.delays = {QStringLiteral("%1=%2").arg(step).arg(kDelayMs / 1000.0)};
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpSettings s = settings(*server, SmtpSecurity::None);
    // The late reply's own limit decides: long, with every other limit shorter than the delay;
    // or short, with every other limit long.
    s.limits = SmtpTimeLimits::uniform(withinItsLimit ? kShortMs : kLongMs);
    const int own = withinItsLimit ? kLongMs : kShortMs;
    // EHLO, MAIL and RCPT share commandMs; DOT falls through to dataEndMs.
    if (step == u"GREETING")
        s.limits.greetingMs = own;
    else if (step == u"EHLO" || step == u"MAIL" || step == u"RCPT")
        s.limits.commandMs = own;
    else if (step == u"DATA")
        s.limits.dataMs = own;
    else
        s.limits.dataEndMs = own;
    SmtpClient client;
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    if (withinItsLimit) {
        QVERIFY2(r.ok, qPrintable(r.detail));
    } else {
        QCOMPARE(r.error, SmtpError::ReplyTimeout);
        QVERIFY(!r.ok);
    }
    // The server holds the message whenever the client got as far as the final dot.
    QCOMPARE(server->messages().size(), step == u"DOT" || withinItsLimit ? 1 : 0);
}

// Qt reports the lookup failure after the socket has already gone back to unconnected; that is
// no closed connection.
void TestSmtpClient::unresolvableHost() {
    SmtpSettings s;
    s.host = QStringLiteral("nonexistent.invalid"); // RFC 6761: never resolves
    s.port = 25;
    // The lookup must fail on its own, not through this connect timeout.
    s.connectTimeoutMs = 5000;
    SmtpClient client;
    Recorder rec(client);
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    QCOMPARE(r.error, SmtpError::HostNotFound);
    // The detail must carry a real reason.
    QVERIFY2(!r.detail.contains(QStringLiteral("Unknown error")), qPrintable(r.detail));
    // Neither connecting nor disconnected is reported: the lookup fails first.
    QCOMPARE(rec.events, (QStringList{"resolving", "finished failed"}));
}

void TestSmtpClient::closedPortFailsToConnect() {
    quint16 port = 0;
    {
        // The listener only claims a free port and is destroyed at the closing brace, so nothing
        // listens there afterwards.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutMs = 5000;
    SmtpClient client;
    Recorder rec(client);
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    // A refused connection is reported as ConnectFailed, not as a timeout.
    QCOMPARE(r.error, SmtpError::ConnectFailed);
    // No connection was made, so none is reported closed.
    QCOMPARE(rec.events, (QStringList{"resolving", "connecting", "finished failed"}));
}

void TestSmtpClient::connectTimeout() {
    // A listener whose queue is full and which accepts nobody: the kernel drops further
    // connection attempts, so connecting hangs until the client gives up.
    QTcpServer full;
    full.setListenBacklogSize(0);
    QVERIFY(full.listen(QHostAddress::LocalHost));
    full.pauseAccepting();
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, full.serverPort());
    // The filler must be connected first so that it, not the client, takes the listener's queue.
    QVERIFY(filler.waitForConnected(2000));
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = full.serverPort();
    // 300 ms, so the client gives up quickly.
    s.connectTimeoutMs = 300;
    SmtpClient client;
    Recorder rec(client);
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    QCOMPARE(r.error, SmtpError::ConnectTimeout);
    // Like a closed port, no connected or disconnected stage is reported.
    QCOMPARE(rec.events, (QStringList{"resolving", "connecting", "finished failed"}));
}

void TestSmtpClient::unsafeAddressNeverConnects() {
    SmtpTestServer::Options o;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    // The recipient embeds CRLF and a second RCPT command.
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, QStringLiteral("a@b.si>\r\nRCPT TO:<x@y.si"),
                    settings(*server, SmtpSecurity::None));
    QCOMPARE(r.error, SmtpError::InvalidArguments);
    // Nothing reached the server: the arguments are refused before any command is sent.
    QCOMPARE(server->commands(), QStringList{});
}

void TestSmtpClient::asynchronousSendReportsOnce() {
    SmtpTestServer::Options o;
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    QSignalSpy finished(&client, &SmtpClient::finished);
    client.send(kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    // send returns at once and the client stays busy until finished.
    QVERIFY(client.isBusy());
    // A second send while one runs is ignored.
    client.send(kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY(finished.wait(10000));
    // A short extra wait, so any second finished would still be counted.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished.at(0).at(0).value<SmtpResult>().ok);
    // The ignored second send stored no second message.
    QCOMPARE(server->messages().size(), 1);
}

void TestSmtpClient::malformedGreetings_data() {
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<bool>("thenClose");
    QTest::addColumn<SmtpError>("error");
    QTest::addColumn<QByteArray>("clientSent");
    // After a refused greeting the client sends only QUIT.
    QTest::newRow("service refused") << QByteArray("554 No service here\r\n") << false
                                     << SmtpError::GreetingRefused << QByteArray("QUIT\r\n");
    // A reply whose lines carry different codes is a protocol error, and the client sends nothing.
    QTest::newRow("codes differ within a reply")
        << QByteArray("220-first\r\n250 second\r\n") << false << SmtpError::ProtocolError
        << QByteArray();
    QTest::newRow("no code") << QByteArray("hello\r\n") << false << SmtpError::ProtocolError
                             << QByteArray();
    // Closing before the line's CRLF arrives is reported as ConnectionLost.
    QTest::newRow("closed mid-line")
        << QByteArray("220 read") << true << SmtpError::ConnectionLost << QByteArray();
    // A multi-line greeting is one reply: EHLO follows, and the silence after it times out.
    QTest::newRow("multi-line greeting")
        << QByteArray("220-one\r\n220-two\r\n220 three\r\n") << false << SmtpError::ReplyTimeout
        << QByteArray("EHLO client.test\r\n");
}

void TestSmtpClient::malformedGreetings() {
    QFETCH(QByteArray, greeting);
    QFETCH(bool, thenClose);
    QTcpServer fake;
    QVERIFY(fake.listen(QHostAddress::LocalHost));
    QByteArray received;
    // received collects everything the client writes to the accepted socket.
    connect(&fake, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *peer = fake.nextPendingConnection();
        connect(peer, &QIODevice::readyRead, this,
                [&received, peer] { received += peer->readAll(); });
        peer->write(greeting);
        // Closing right after writing leaves the greeting without its line end.
        if (thenClose)
            peer->disconnectFromHost();
    });
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = fake.serverPort();
    // Short limits make the timeout row finish quickly.
    s.limits = SmtpTimeLimits::uniform(300);
    s.heloName = QStringLiteral("client.test");
    SmtpClient client;
    const SmtpResult r = sendAndWait(client, kMessage, kFrom, kTo, s);
    QVERIFY(!r.ok);
    QTEST(r.error, "error");
    QFETCH(QByteArray, clientSent);
    // QTRY, because the client's bytes arrive through the event loop, possibly after finished.
    QTRY_COMPARE(received, clientSent);
}

void TestSmtpClient::oneClientManySends() {
    // The mail window keeps one client for the whole run: nothing of one send may leak into
    // the next, whatever the security kinds and outcomes.
    struct Step {
        Tls tls;
        bool otherHost;
        SmtpSecurity security;
        bool ok;
    };
    // The failing steps use the other host's certificate so that TLS fails; the kinds alternate so
    // that TLS or login state left from one send would break the next.
    const Step steps[] = {
        {Tls::Implicit, false, SmtpSecurity::ImplicitTls, true},
        {Tls::Plain, false, SmtpSecurity::None, true},
        {Tls::StartTls, true, SmtpSecurity::StartTls, false},
        {Tls::StartTls, false, SmtpSecurity::StartTls, true},
        {Tls::Implicit, true, SmtpSecurity::ImplicitTls, false},
        {Tls::Plain, false, SmtpSecurity::None, true},
        {Tls::Implicit, false, SmtpSecurity::ImplicitTls, true},
    };
    SmtpClient client;
    int i = 0;
    for (const Step &step : steps) {
        SmtpTestServer::Options o;
        o.tls = step.tls;
        const auto server = startServer(o, step.otherHost);
        // Each step starts or reuses the server cached for its key.
        QVERIFY(server);
        const SmtpResult r =
            sendAndWait(client, kMessage, kFrom, kTo, settings(*server, step.security));
        // The step index and detail show which send went wrong.
        QVERIFY2(r.ok == step.ok, qPrintable(QStringLiteral("send %1: %2").arg(i).arg(r.detail)));
        QCOMPARE(server->messages().size(), step.ok ? 1 : 0);
        // No connection remains after any send, whether it succeeded or failed.
        QVERIFY(!client.isConnected());
        ++i;
    }
}

void TestSmtpClient::abortFreesTheClientAtOnce() {
    SmtpTestServer::Options o;
    // The server never answers EHLO, so the client waits.
    o.hang = {"EHLO"};
    const auto server = startServer(o);
    QVERIFY(server);
    SmtpClient client;
    Recorder rec(client);
    client.send(kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    // Once EHLO is logged the client is connected and waiting for the reply.
    QTRY_VERIFY(server->commands().contains(QStringLiteral("EHLO")));
    client.abort();
    // abort acts at once: the client is free and every event, finished included, has been emitted
    // before it returns.
    QVERIFY(!client.isBusy());
    QCOMPARE(rec.events, (QStringList{"resolving", "connecting", "connected", "disconnecting",
                                      "disconnected", "finished failed"}));
    // Free for the next send at once.
    o.hang.clear();
    // The same key reconfigures the same server, so the pointer held in server still refers to it.
    QVERIFY(startServer(o));
    const SmtpResult r =
        sendAndWait(client, kMessage, kFrom, kTo, settings(*server, SmtpSecurity::None));
    QVERIFY2(r.ok, qPrintable(r.detail));
}

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
