#pragma once

#include "certifikati.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The test SMTP server (smtpserver.py on aiosmtpd) on 127.0.0.1, a free port. Stopped by the
// destructor.
class SmtpTestServer {
public:
    enum class Tls { Plain, StartTls, Implicit };

    struct Options {
        Tls tls = Tls::Plain;
        QString certFile; // required for StartTls and Implicit
        QString keyFile;
        QStringList mechs{QStringLiteral("PLAIN"), QStringLiteral("LOGIN")}; // empty: no AUTH
        QString user = QStringLiteral("user");
        QString password = QStringLiteral("secret");
        QStringList refuseMechs;  // these mechanisms always fail
        bool authInPlain = false; // offer AUTH before STARTTLS too
        bool refuseEhlo = false;  // EHLO answered with 502
        bool refuseStartTls = false;
        bool refuseMail = false;
        bool refuseRcpt = false;
        bool refuseData = false;    // DATA answered with 554
        bool refuseMessage = false; // 554 after the message content
        // The reply to the final dot, lines separated by CR LF; empty: "250 2.0.0 Ok: queued as"
        // and a queue id of its own for every message.
        QString acceptReply;
        QStringList hang; // commands never answered (e.g. "EHLO")
        // Seconds before a reply: "GREETING=1.5", "EHLO=1", "MAIL=1", "RCPT=1", "DATA=1", and
        // "DOT=2" for the reply to the end of the message.
        QStringList delays;
        QString digestHost = QStringLiteral("127.0.0.1"); // expected in DIGEST-MD5's digest-uri
        // OTP and S/KEY: the challenge sent and the only answer taken (the defaults are the
        // published values for the pass phrase "This is a test.").
        QString otpChallenge = QStringLiteral("otp-md5 0 TeSt ext");
        QString otpExpect = QStringLiteral("word:INCH SEA ANNE LONG AHEM TOUR");
        QString skeyChallenge = QStringLiteral("0 test");
        QString skeyExpect = QStringLiteral("ROME MUG FRED SCAN LIVE LACE");
        QStringList extraArgs;
    };

    explicit SmtpTestServer(Options options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    // Starts the server and waits until it listens. False on failure (see errorText()).
    bool start();
    // Gives the running server new options for the connections that follow (all but tls,
    // certFile, keyFile and extraArgs, which stay as started) and empties its event log, so
    // one process can serve many test cases.
    bool reconfigure(const Options &options);
    quint16 port() const { return m_port; }
    QString errorText() const { return m_error; }

    // Everything the server logged so far, one object per event (see smtpserver.py).
    QList<QJsonObject> events() const;
    // The verbs of the commands received, in order ("EHLO", "AUTH", "MAIL", ...).
    QStringList commands() const;
    // The mechanisms of the AUTH commands received, in order.
    QStringList authMechanisms() const;
    // The contents of the messages accepted, as received (dot-stuffing undone by the server).
    QList<QByteArray> messages() const;
    // The replies the server gave to the final dot of the messages accepted, in order.
    QStringList acceptReplies() const;
    // The envelope of the last accepted message.
    QString lastFrom() const;
    QStringList lastRecipients() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
