#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The security of the connection to the company's mail server.
enum class SmtpSecurity {
    None,        // "BREZ": plain text, no login at all
    StartTls,    // "STARTTLS": plain greeting, STARTTLS, TLS, EHLO again, SASL login
    ImplicitTls, // "SSL/TLS": TLS from the first byte, SASL login
};

// Maps the company's `email_sec_type`; any other text (also an empty one from an old company
// row) is treated as "BREZ", so an unknown value never reuses the choices of an earlier send.
SmtpSecurity smtpSecurityFromText(const QString &secType);

// The longest waits for the server, in ms. The defaults are the minimums of RFC 5321 section
// 4.5.3.2: a busy server may take that long and still deliver, and a client that gives up
// earlier reports a failure for a mail that may have been accepted, so the user sends it twice.
struct SmtpTimeLimits {
    int greetingMs = 5 * 60 * 1000; // the 220 greeting
    // EHLO or HELO, STARTTLS and the TLS handshake, each step of AUTH, MAIL FROM and RCPT TO.
    int commandMs = 5 * 60 * 1000;
    int dataMs = 3 * 60 * 1000; // the reply to DATA
    // The message content going out: the longest time without progress in sending it.
    int dataBlockMs = 3 * 60 * 1000;
    int dataEndMs = 10 * 60 * 1000; // the reply to the final dot, once the content is out

    // The same limit for every wait.
    static SmtpTimeLimits uniform(int ms) { return {ms, ms, ms, ms, ms}; }
};

// Everything the client needs for one send. Set anew before every send.
struct SmtpSettings {
    QString host; // `email_smtp`: connected to and matched against the server certificate
    quint16 port = 25;
    SmtpSecurity security = SmtpSecurity::None;
    // SASL credentials; both empty when the company needs no login. Never used with
    // SmtpSecurity::None.
    QString username;
    QString password;
    // Gives up connecting (resolving plus TCP connect) after this many ms; 0 = no limit of our
    // own (the system's applies). The list mail uses 5000, the test mail 0.
    int connectTimeoutMs = 0;
    // The waits for each reply of the server and for the TLS handshake, so a silent server
    // never holds a send for good.
    SmtpTimeLimits limits;
    // Extra trusted CA certificates (PEM) besides the system's. Empty: the deployment
    // setting `ca_file` is used when it names a file.
    QString caFile;
    // Name given in EHLO/HELO; empty: the local host name.
    QString heloName;
};

// A connection stage, one to one with the mail window's status lines.
enum class SmtpStage {
    Resolving,     // looking up the host name
    Connecting,    // TCP connect in progress
    Connected,     // TCP connection up
    Disconnecting, // closing the connection (only after Connected)
    Disconnected,  // connection closed (only after Connected)
    Text,          // any other progress note of the client (its text is informative only)
};

enum class SmtpError {
    None,
    InvalidArguments,    // empty host or an address that cannot go on the SMTP command line
    HostNotFound,        // name resolution failed
    ConnectFailed,       // refused, unreachable, ...
    ConnectTimeout,      // connectTimeoutMs ran out
    ReplyTimeout,        // a limit of SmtpTimeLimits ran out waiting for the server
    ConnectionLost,      // the server closed the connection or a socket error mid-dialogue
    TlsFailed,           // handshake failed or the certificate did not verify for the host
    ProtocolError,       // a malformed reply
    GreetingRefused,     // the server's greeting was not 220
    HeloRefused,         // neither EHLO nor HELO was answered with 250
    StartTlsUnavailable, // STARTTLS asked for but not offered by the server
    StartTlsRefused,     // the server answered STARTTLS with an error
    NoAuthMechanism,     // no usable login mechanism offered (or no user name for them)
    AuthFailed,          // every mechanism tried was refused
    SenderRefused,       // MAIL FROM refused
    RecipientRefused,    // RCPT TO refused
    DataRefused,         // DATA not answered with 354
    MessageRefused,      // the message content was refused after it went out
};

// The outcome of one send. `ok` is true exactly when the server accepted the message; a
// failure after that (QUIT refused, connection lost while closing) does not undo it.
struct SmtpResult {
    bool ok = false;
    SmtpError error = SmtpError::None;
    int replyCode = 0; // the server's reply code behind the error, 0 when none
    QString detail;    // a technical description for diagnostics; never holds credentials
    // The text of the server's reply behind the error (its lines joined by blanks), empty when
    // the server gave none. The server's own words: shown only with credentials masked.
    QString replyText;
};

class SmtpSession;

// An SMTP client on QSslSocket, for one message to one recipient at a time.
//
// Asynchronous: send() returns at once, the caller's event loop serves the connection and the
// signals report the dialogue, so windows keep painting and taking input while a send runs.
// No wait is unbounded: connecting has its own limit, every reply and the TLS handshake have
// theirs (SmtpTimeLimits), closing has a short grace period.
//
// TLS (both secured kinds): exactly TLS 1.2 is offered, the server certificate verified against
// the system's authorities (plus an extra CA file, see SmtpSettings::caFile) and the host name.
// "STARTTLS" never continues in plain text. Logins are SASL only, and only over TLS.
//
// Do not delete the client from one of its own slots; use deleteLater(). Deleting it while a
// send runs cuts the connection without any further signal.
class SmtpClient : public QObject {
    Q_OBJECT
public:
    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    // Sends `message` (a complete RFC 5322 message; lines ended by CRLF or LF, sent as CRLF,
    // with dot-stuffing applied here) from envelope sender `envelopeFrom` to `recipient`.
    // Ignored while a send is running (isBusy()).
    void send(const QByteArray &message, const QString &envelopeFrom, const QString &recipient,
              const SmtpSettings &settings);

    // Cuts a running send at once: finished() (with ConnectionLost, unless the message was
    // already accepted) is emitted before abort() returns, and the client is free again.
    void abort();

    bool isBusy() const;
    // The connection is up (between Connected and Disconnected).
    bool isConnected() const;

Q_SIGNALS:
    // A connection stage; `text` is the client's own description (English, technical).
    void stage(SmtpStage stage, const QString &text);
    // DATA was accepted and the message content is about to go out.
    void transferStarted();
    // The server accepted the message (its positive reply to the end of the data). `reply` is
    // that reply as the server gave it, code and text ("250 2.0.0 Ok: queued as 4F1A2B"; the
    // lines of a reply of several joined by blanks): the server's receipt for this message.
    // Emitted before the connection is closed; slots connected directly run before QUIT is sent.
    void accepted(const QString &reply);
    // The send has ended and the connection is closed.
    void finished(const SmtpResult &result);

private:
    std::unique_ptr<SmtpSession> m_session;
};
