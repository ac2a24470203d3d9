/*
 * Sends one message to one recipient over SMTP: SmtpClient hands each send to an SmtpSession,
 * which owns the QSslSocket and walks the dialogue through its Step values: connect (with an
 * immediate handshake for implicit TLS), greeting, EHLO or HELO, optional STARTTLS, AUTH through
 * the sasl mechanisms, MAIL, RCPT, DATA, content and QUIT. onReadyRead assembles whole replies and
 * handleReply acts on them according to m_step, while sendCommand and expectReply set the next
 * step and arm the reply timer. Every failure goes through fail, which either ends a refused
 * dialogue with QUIT or cuts the line; closeConnection and finalize then end the send, and the
 * m_busy guard in finalize lets finished be emitted at most once per send. m_generation keeps
 * deferred callbacks of an earlier send from acting on a later one.
 */
#include "smtpclient.h"

#include "deploysettings.h"
#include "sasl.h"

#include <QHostInfo>
#include <QPointer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {

// Exactly TLS 1.2 is offered: older versions are refused and newer ones are not asked for.
constexpr QSsl::SslProtocol kTlsProtocol = QSsl::TlsV1_2;

// Bounds for what a server may send as one reply.
constexpr qsizetype kMaxReplyBytes = 64 * 1024;
// Together with kMaxReplyBytes this bounds one multi-line reply in onReadyRead, so a server cannot
// make the client buffer without end.
constexpr int kMaxReplyLines = 512;

// How long a closing connection may linger before it is cut.
constexpr int kCloseGraceMs = 2000;

// An address goes into "MAIL FROM:<...>" / "RCPT TO:<...>" as it is, so anything that could
// end the command or the angle brackets is refused.
bool isSafeAddress(const QString &address) {
    // CR and LF fall below 0x20, so neither can end the command line; an empty address passes
    // here, which is why start checks the recipient for emptiness separately.
    for (QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>')
            return false;
    }
    // The angle brackets are added by sendMailFrom and the Rcpt step, so the address itself must
    // carry none.
    return true;
}

// Decides in sendHello whether the EHLO name can be sent as it is; only the characters and the
// length (1 to 255) are checked, not how the labels are formed.
bool isSafeHostName(const QString &name) {
    if (name.isEmpty() || name.size() > 255)
        return false;
    for (QChar c : name) {
        // isLetterOrNumber alone would accept non-ASCII letters; the < 0x80 test keeps the name to
        // ASCII letters and digits.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// Line ends become CRLF (bare CR and bare LF included) and a line that starts with "." gets
// a second one, so the content can never end the data early.
QByteArray toWireData(const QByteArray &message) {
    QByteArray out;
    // A size hint only: one spare byte per 32 for added CRs and dots plus 8 for the terminator,
    // e.g. 3200 bytes reserve 3308; the array grows past it if needed.
    out.reserve(message.size() + message.size() / 32 + 8);
    bool lineStart = true;
    const qsizetype n = message.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = message[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is consumed as one line end, so it is not doubled; e.g. "a\n.b" becomes
            // "a\r\n..b\r\n.\r\n".
            if (c == '\r' && i + 1 < n && message[i + 1] == '\n')
                ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = false;
    }
    // A last line without a line end gets one, so the closing "." stands on its own line; an empty
    // message gives just ".\r\n".
    if (!lineStart)
        out += "\r\n";
    out += ".\r\n";
    return out;
}

} // namespace

// Matching is exact and case-sensitive: any other text, "starttls" included, means no TLS at all.
SmtpSecurity smtpSecurityFromText(const QString &secType) {
    if (secType == QLatin1String("STARTTLS"))
        return SmtpSecurity::StartTls;
    if (secType == QLatin1String("SSL/TLS"))
        return SmtpSecurity::ImplicitTls;
    return SmtpSecurity::None;
}

// One send: the socket, the dialogue's state and its timers.
class SmtpSession : public QObject {
public:
    explicit SmtpSession(SmtpClient *client);
    ~SmtpSession() override;

    void start(const QByteArray &message, const QString &from, const QString &recipient,
               const SmtpSettings &settings);
    void abort();
    bool busy() const { return m_busy; }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    // Each step names the reply awaited next; the comments give the codes handleReply accepts for
    // it.
    enum class Step {
        Idle,
        Connect,      // resolving and connecting
        Greeting,     // 220
        Ehlo,         // 250
        Helo,         // 250
        StartTls,     // 220
        TlsHandshake, // encrypted()
        Auth,         // 235, 334 or a refusal
        Mail,         // 250
        Rcpt,         // 250 / 251
        Data,         // 354
        Content,      // 250
        Quit,         // 221
    };

    struct Reply {
        int code = 0;
        QList<QByteArray> lines; // text after the code and separator
    };

    void onStateChanged(QAbstractSocket::SocketState state);
    void onConnected();
    void onEncrypted();
    void onSocketError(QAbstractSocket::SocketError error);
    void onReadyRead();
    void onReplyTimeout();
    void onConnectTimeout();

    void handleReply(const Reply &reply);
    void sendCommand(const QByteArray &line, Step next);
    int limitFor(Step step) const;
    void expectReply(Step step);
    void waitForHandshake();
    void sendHello(bool extended);
    void takeExtensions(const Reply &reply);
    void afterHello();
    void startTls();
    void startAuth();
    void tryNextMechanism();
    void sendMailFrom();
    void sendQuit();

    void note(const QString &text);
    void fail(SmtpError error, int code, const QString &detail, const QString &replyText = {});
    void closeConnection();
    void finalize();

    // The owning client; every stage, accepted and finished signal goes out through it.
    SmtpClient *q;
    QSslSocket m_socket;
    QTimer m_replyTimer;
    QTimer m_connectTimer;
    // Started when a disconnect is requested; if the server has not closed by then, the socket is
    // aborted.
    QTimer m_closeTimer;

    SmtpSettings m_settings;
    // The CRLF, dot-stuffed message with its terminator, ready to write after the 354; cleared in
    // finalize.
    QByteArray m_wireData;
    QByteArray m_from;
    QByteArray m_recipient;
    QByteArray m_heloName;

    bool m_busy = false;
    quint64 m_generation = 0; // tells a deferred report which send it belongs to
    // Set once the end of the send is decided; from then on replies, errors and timeouts leave the
    // outcome alone and only lead to finalize.
    bool m_finishing = false;
    // These two make the Connected and Disconnecting stages go out once per send; Disconnected is
    // emitted only if Connected was.
    bool m_connectedEmitted = false;
    bool m_disconnectingEmitted = false;
    bool m_tlsActive = false;
    Step m_step = Step::Idle;
    // True only while a reply is due: data arriving otherwise is a protocol error, and
    // bytesWritten restarts the reply timer only then.
    bool m_waiting = false;
    // Raw bytes not yet split into lines, the lines of a multi-line reply gathered so far, and
    // their byte count.
    QByteArray m_buffer;
    Reply m_partial;
    qsizetype m_partialBytes = 0;

    QHash<QByteArray, QByteArray> m_extensions; // keyword (upper case) -> parameters
    // Upper-cased AUTH mechanism names, duplicates dropped, in the order the server lists them.
    QList<QByteArray> m_authOffered;
    // The mechanisms still to try; tryNextMechanism takes them from the front.
    QList<QByteArray> m_candidates;
    std::unique_ptr<SaslMechanism> m_mechanism;
    QByteArray m_mechanismName;
    // The last refusal is kept so that AuthFailed reports the server's final answer rather than an
    // empty one.
    int m_lastAuthCode = 0;
    QString m_lastAuthText;
    QStringList m_sslErrors;

    SmtpResult m_result;
};

SmtpSession::SmtpSession(SmtpClient *client) : q(client) {
    m_replyTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    m_closeTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &SmtpSession::onReplyTimeout);
    connect(&m_connectTimer, &QTimer::timeout, this, &SmtpSession::onConnectTimeout);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] { m_socket.abort(); });
    connect(&m_socket, &QAbstractSocket::stateChanged, this, &SmtpSession::onStateChanged);
    connect(&m_socket, &QAbstractSocket::connected, this, &SmtpSession::onConnected);
    connect(&m_socket, &QSslSocket::encrypted, this, &SmtpSession::onEncrypted);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &SmtpSession::onSocketError);
    connect(&m_socket, &QIODevice::readyRead, this, &SmtpSession::onReadyRead);
    // The errors are collected, not ignored, so with peer verification the handshake still fails
    // and onSocketError appends them to the detail.
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            m_sslErrors << e.errorString();
    });
    // A large message keeps the line busy for a while: progress is not silence. Once the
    // content is all out, the wait for the final reply begins.
    connect(&m_socket, &QIODevice::bytesWritten, this, [this] {
        if (!m_waiting)
            return;
        // E.g. with dataBlockMs 30000 each chunk the socket writes restarts a 30 s limit; after
        // the last one the limit becomes dataEndMs through limitFor(Content). std::max keeps a
        // zero setting from firing at once.
        if (m_step == Step::Content && m_socket.bytesToWrite() > 0)
            m_replyTimer.start(std::max(1, m_settings.limits.dataBlockMs));
        else
            m_replyTimer.start(limitFor(m_step));
    });
}

SmtpSession::~SmtpSession() {
    // The socket's last state changes must not reach a client that is going away.
    disconnect(&m_socket, nullptr, this, nullptr);
    // The client owns the session through a unique_ptr, so this runs when the client is destroyed;
    // no finished signal follows.
    m_socket.abort();
}

void SmtpSession::start(const QByteArray &message, const QString &from, const QString &recipient,
                        const SmtpSettings &settings) {
    // Deferred lambdas capture the generation they were made in; after this increment those of an
    // earlier send find a mismatch and do nothing.
    ++m_generation;
    m_busy = true;
    m_finishing = false;
    m_connectedEmitted = false;
    m_disconnectingEmitted = false;
    m_tlsActive = false;
    m_step = Step::Idle;
    m_waiting = false;
    m_buffer.clear();
    m_partial = {};
    m_partialBytes = 0;
    m_extensions.clear();
    m_authOffered.clear();
    m_candidates.clear();
    m_mechanism.reset();
    m_lastAuthCode = 0;
    m_lastAuthText.clear();
    m_sslErrors.clear();
    m_result = {};
    m_settings = settings;

    // Checked before anything goes out; the failure is reported from the event loop like
    // every other outcome.
    std::optional<std::pair<SmtpError, QString>> invalid;
    // Checks run in this order and only the first failing one is reported.
    if (settings.host.trimmed().isEmpty())
        invalid = {SmtpError::InvalidArguments, QStringLiteral("no server host")};
    else if (recipient.trimmed().isEmpty() || !isSafeAddress(recipient))
        invalid = {SmtpError::InvalidArguments,
                   QStringLiteral("recipient address not usable: ") + recipient};
    else if (!isSafeAddress(from))
        invalid = {SmtpError::InvalidArguments,
                   QStringLiteral("sender address not usable: ") + from};
    else if (settings.security != SmtpSecurity::None && !QSslSocket::supportsSsl())
        invalid = {SmtpError::TlsFailed, QStringLiteral("the TLS library cannot be loaded")};
    if (invalid) {
        // The report waits for the event loop, so finished never comes from inside send(). With
        // m_step still Idle, fail cuts the line, the socket is already unconnected, and finalize
        // emits finished.
        QTimer::singleShot(0, this, [this, invalid, generation = m_generation] {
            if (generation == m_generation)
                fail(invalid->first, 0, invalid->second);
        });
        return;
    }

    // Conversion and copying happen only after validation has passed.
    m_wireData = toWireData(message);
    m_from = from.trimmed().toUtf8();
    m_recipient = recipient.trimmed().toUtf8();
    QString helo = settings.heloName;
    // A local host name that is still not a usable domain is replaced by an address literal in
    // sendHello.
    if (helo.isEmpty())
        helo = QHostInfo::localHostName();
    m_heloName = helo.toUtf8();

    if (settings.security != SmtpSecurity::None) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(kTlsProtocol);
        // A certificate that cannot be verified stops the handshake; the sslErrors handler only
        // records why.
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        const QString caFile =
            settings.caFile.isEmpty() ? DeploySettings::current().ca_file : settings.caFile;
        if (!caFile.isEmpty()) {
            // Setting the list replaces the system's; keep them and add the extra ones.
            // Reading the system's store takes a while; it is read once per run.
            static const QList<QSslCertificate> systemCas =
                QSslConfiguration::systemCaCertificates();
            QList<QSslCertificate> cas = systemCas;
            // A path that matches no file adds no certificates, leaving the system list as it was.
            cas += QSslCertificate::fromPath(caFile, QSsl::Pem);
            config.setCaCertificates(cas);
        }
        m_socket.setSslConfiguration(config);
        // The certificate is checked against the configured host name, trimmed as for the
        // connection itself.
        m_socket.setPeerVerifyName(settings.host.trimmed());
    }

    m_step = Step::Connect;
    // A limit of zero or less arms no connect timer; a hanging connect then ends only through a
    // socket error or abort().
    if (settings.connectTimeoutMs > 0)
        m_connectTimer.start(settings.connectTimeoutMs);
    // With implicit TLS the handshake runs straight after the TCP connect and encrypted() leads on
    // to the greeting; otherwise the greeting is read in plain text.
    if (settings.security == SmtpSecurity::ImplicitTls)
        m_socket.connectToHostEncrypted(settings.host.trimmed(), settings.port);
    else
        m_socket.connectToHost(settings.host.trimmed(), settings.port);
}

void SmtpSession::abort() {
    if (!m_busy)
        return;
    // An outcome already decided by fail, or a message already accepted, is kept; only an open
    // send becomes ConnectionLost "aborted".
    if (!m_finishing && !m_result.ok)
        m_result = SmtpResult{false, SmtpError::ConnectionLost, 0, QStringLiteral("aborted"), {}};
    m_finishing = true;
    m_waiting = false;
    m_replyTimer.stop();
    m_connectTimer.stop();
    m_mechanism.reset();
    if (m_connectedEmitted && !m_disconnectingEmitted) {
        m_disconnectingEmitted = true;
        Q_EMIT q->stage(SmtpStage::Disconnecting, QStringLiteral("Disconnecting"));
    }
    m_socket.abort();
    finalize(); // a no-op when the socket's state change has already done it
}

// Maps socket states to stage signals; the Unconnected state is also where a send started by the
// server or by closeConnection comes to its end.
void SmtpSession::onStateChanged(QAbstractSocket::SocketState state) {
    if (!m_busy)
        return;
    switch (state) {
    case QAbstractSocket::HostLookupState:
        Q_EMIT q->stage(SmtpStage::Resolving,
                        QStringLiteral("Resolving %1").arg(m_settings.host.trimmed()));
        break;
    case QAbstractSocket::ConnectingState:
        Q_EMIT q->stage(SmtpStage::Connecting, QStringLiteral("Connecting to %1:%2")
                                                   .arg(m_settings.host.trimmed())
                                                   .arg(m_settings.port));
        break;
    case QAbstractSocket::ConnectedState:
        m_connectedEmitted = true;
        Q_EMIT q->stage(SmtpStage::Connected,
                        QStringLiteral("Connected to %1").arg(m_socket.peerAddress().toString()));
        break;
    case QAbstractSocket::ClosingState:
        if (m_connectedEmitted && !m_disconnectingEmitted) {
            m_disconnectingEmitted = true;
            Q_EMIT q->stage(SmtpStage::Disconnecting, QStringLiteral("Disconnecting"));
        }
        break;
    case QAbstractSocket::UnconnectedState:
        if (!m_finishing && m_socket.error() == QAbstractSocket::UnknownSocketError) {
            // Qt reports some failures (a host name that does not resolve, among them) with
            // the state change first and the error right after it: wait for the error before
            // taking this for the server closing the connection.
            QTimer::singleShot(0, this, [this, generation = m_generation] {
                // By now Qt has usually set the real error; if it is still unknown, the server is
                // taken to have closed the connection.
                if (generation == m_generation && m_busy && !m_finishing)
                    onSocketError(m_socket.error() == QAbstractSocket::UnknownSocketError
                                      ? QAbstractSocket::RemoteHostClosedError
                                      : m_socket.error());
            });
        } else if (!m_finishing) {
            // The server (or the network) ended the connection before the dialogue did.
            onSocketError(m_socket.error());
        }
        // When the end was already decided (disconnect, abort, close timer), the socket reaching
        // Unconnected is what finalizes the send.
        if (m_finishing)
            finalize();
        break;
    default:
        break;
    }
}

void SmtpSession::onConnected() {
    // From here the reply timer takes over: it times the handshake for implicit TLS and the
    // greeting otherwise.
    m_connectTimer.stop();
    if (m_settings.security == SmtpSecurity::ImplicitTls) {
        note(QStringLiteral("TLS handshake"));
        waitForHandshake();
        return;
    }
    expectReply(Step::Greeting);
}

void SmtpSession::onEncrypted() {
    if (m_finishing)
        return;
    m_tlsActive = true;
    note(QStringLiteral("TLS established (%1)").arg(m_socket.sessionCipher().protocolString()));
    if (m_settings.security == SmtpSecurity::ImplicitTls) {
        expectReply(Step::Greeting);
        onReadyRead(); // the greeting may already be there
    } else {
        // After STARTTLS the extensions are asked for again over the encrypted line, and
        // takeExtensions replaces those learned before it.
        sendHello(true);
    }
}

// TLS causes are checked first, so e.g. an untrusted certificate becomes TlsFailed with the
// collected errors in the detail; then an unresolved name, a failure while connecting, and
// anything later counts as a lost connection.
void SmtpSession::onSocketError(QAbstractSocket::SocketError error) {
    if (!m_busy || m_finishing)
        return;
    QString detail = m_socket.errorString();
    if (!m_sslErrors.isEmpty())
        detail += QStringLiteral(" (") + m_sslErrors.join(QStringLiteral("; ")) + u')';
    SmtpError kind;
    if (m_step == Step::TlsHandshake || !m_sslErrors.isEmpty() ||
        error == QAbstractSocket::SslHandshakeFailedError ||
        error == QAbstractSocket::SslInternalError ||
        error == QAbstractSocket::SslInvalidUserDataError)
        kind = SmtpError::TlsFailed;
    else if (error == QAbstractSocket::HostNotFoundError)
        kind = SmtpError::HostNotFound;
    else if (m_step == Step::Connect)
        kind = SmtpError::ConnectFailed;
    else
        kind = SmtpError::ConnectionLost;
    fail(kind, 0, detail);
}

void SmtpSession::onConnectTimeout() {
    // The timer is stopped in onConnected; the step check keeps a late timeout from failing a
    // connected send.
    if (m_step == Step::Connect && !m_finishing)
        fail(SmtpError::ConnectTimeout, 0,
             QStringLiteral("no connection within %1 ms").arg(m_settings.connectTimeoutMs));
}

void SmtpSession::onReplyTimeout() {
    if (!m_finishing) {
        // A timeout while waiting for the handshake is reported as a TLS failure; during Quit,
        // fail keeps the outcome and just closes.
        fail(m_step == Step::TlsHandshake ? SmtpError::TlsFailed : SmtpError::ReplyTimeout, 0,
             QStringLiteral("no answer from the server within %1 ms").arg(m_replyTimer.interval()));
    } else {
        closeConnection();
    }
}

// Gives the reply limit for a step, e.g. Quit with commandMs 30000 waits min(30000, 2000) = 2000
// ms; std::max turns a zero or negative setting into 1 ms.
int SmtpSession::limitFor(Step step) const {
    const SmtpTimeLimits &l = m_settings.limits;
    int ms = l.commandMs;
    switch (step) {
    case Step::Greeting:
        ms = l.greetingMs;
        break;
    case Step::Data:
        ms = l.dataMs;
        break;
    case Step::Content:
        ms = l.dataEndMs;
        break;
    case Step::Quit:
        // The server's goodbye is awaited only briefly: nothing depends on it any more.
        ms = std::min(l.commandMs, kCloseGraceMs);
        break;
    case Step::Idle:
    case Step::Connect:
    case Step::Ehlo:
    case Step::Helo:
    case Step::StartTls:
    case Step::TlsHandshake:
    case Step::Auth:
    case Step::Mail:
    case Step::Rcpt:
        break;
    }
    return std::max(1, ms);
}

void SmtpSession::expectReply(Step step) {
    m_step = step;
    m_waiting = true;
    // A new start replaces any running reply timer, so only the latest command is timed.
    m_replyTimer.start(limitFor(step));
}

void SmtpSession::waitForHandshake() {
    // Timed like a reply, but bytes that arrive meanwhile are kept for the greeting.
    m_step = Step::TlsHandshake;
    // With m_waiting false, bytesWritten does not restart the timer, so handshake traffic does not
    // extend the limit.
    m_waiting = false;
    m_replyTimer.start(limitFor(Step::TlsHandshake));
}

void SmtpSession::sendCommand(const QByteArray &line, Step next) {
    // The step and timer are set before the bytes go out, so a reply or bytesWritten that follows
    // finds the new state.
    expectReply(next);
    m_socket.write(line + "\r\n");
}

void SmtpSession::onReadyRead() {
    m_buffer += m_socket.readAll();
    // One read may hold several lines or replies; the loop handles them all, stopping once the
    // send ends.
    while (m_busy && !m_finishing) {
        // Bytes that arrive before or during the handshake stay in m_buffer and are parsed once
        // the step changes.
        if (m_step == Step::TlsHandshake || m_step == Step::Connect)
            return; // kept until the handshake is done; nothing is answered meanwhile
        const qsizetype eol = m_buffer.indexOf('\n');
        if (eol < 0) {
            // Only a partial line is checked here; a complete reply is bounded by the per-reply
            // checks below.
            if (m_buffer.size() > kMaxReplyBytes)
                fail(SmtpError::ProtocolError, 0, QStringLiteral("reply line too long"));
            return;
        }
        QByteArray line = m_buffer.left(eol);
        m_buffer.remove(0, eol + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!m_waiting) {
            fail(SmtpError::ProtocolError, 0, QStringLiteral("unexpected data from the server"));
            return;
        }
        // E.g. "250-SIZE 1000" gives code 250, separator '-' and text "SIZE 1000"; a bare "250"
        // gets the default separator ' ' and an empty text.
        bool ok = line.size() >= 3;
        const int code = ok ? line.left(3).toInt(&ok) : 0;
        const char sep = line.size() > 3 ? line[3] : ' ';
        // Every line of a multi-line reply must repeat the code of its first line.
        if (!ok || code < 100 || code > 599 || (sep != ' ' && sep != '-') ||
            (!m_partial.lines.isEmpty() && code != m_partial.code)) {
            fail(SmtpError::ProtocolError, code,
                 QStringLiteral("malformed reply: ") + QString::fromUtf8(line.left(80)));
            return;
        }
        m_partial.code = code;
        m_partial.lines << line.mid(4);
        m_partialBytes += line.size();
        if (m_partial.lines.size() > kMaxReplyLines || m_partialBytes > kMaxReplyBytes) {
            fail(SmtpError::ProtocolError, code, QStringLiteral("reply too long"));
            return;
        }
        if (sep == '-')
            continue;
        // m_partial is reset for the next reply before handleReply may send another command.
        const Reply reply = std::exchange(m_partial, {});
        m_partialBytes = 0;
        m_waiting = false;
        m_replyTimer.stop();
        handleReply(reply);
    }
}

void SmtpSession::handleReply(const Reply &reply) {
    const int code = reply.code;
    // The reply text joins all lines with spaces; refuse puts it in the detail as "what: code
    // text" and passes it on as the reply text.
    const QString text = QString::fromUtf8(reply.lines.join(' '));
    auto refuse = [&](SmtpError error, const char *what) {
        fail(error, code, QLatin1String(what) + QStringLiteral(": %1 %2").arg(code).arg(text),
             text);
    };
    switch (m_step) {
    case Step::Greeting:
        if (code != 220)
            return refuse(SmtpError::GreetingRefused, "greeting");
        note(QStringLiteral("Server ready"));
        return sendHello(true);
    case Step::Ehlo:
        // Any EHLO refusal leads to one HELO attempt; a HELO refusal then fails the send.
        if (code != 250)
            return sendHello(false);
        takeExtensions(reply);
        return afterHello();
    case Step::Helo:
        if (code != 250)
            return refuse(SmtpError::HeloRefused, "HELO");
        // HELO announces no extensions, so STARTTLS mode fails as unavailable and a login finds no
        // mechanism.
        m_extensions.clear();
        m_authOffered.clear();
        return afterHello();
    case Step::StartTls:
        if (code != 220)
            return refuse(SmtpError::StartTlsRefused, "STARTTLS");
        return startTls();
    case Step::Auth:
        if (code == 235) {
            note(QStringLiteral("Logged in with %1").arg(QString::fromLatin1(m_mechanismName)));
            m_mechanism.reset();
            return sendMailFrom();
        }
        if (code == 334 && m_mechanism) {
            // Strict decoding: a challenge that is not valid Base64 cannot be answered and is
            // cancelled like one the mechanism declines; an empty challenge decodes to empty data.
            const auto decoded = QByteArray::fromBase64Encoding(
                reply.lines.value(0).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
            const std::optional<QByteArray> answer =
                decoded ? m_mechanism->respond(*decoded) : std::nullopt;
            if (!answer) {
                // RFC 4954: "*" cancels; the server's refusal then passes to the next one.
                m_mechanism.reset();
                // With the mechanism reset, a further 334 is treated as a protocol error below.
                return sendCommand("*", Step::Auth);
            }
            return sendCommand(answer->toBase64(), Step::Auth);
        }
        if (code == 334) // a challenge after the client cancelled: not a valid dialogue
            return refuse(SmtpError::ProtocolError, "AUTH");
        // Any other code, e.g. 535, refuses this mechanism only; the next candidate is tried.
        m_lastAuthCode = code;
        m_lastAuthText = text;
        note(QStringLiteral("%1 refused").arg(QString::fromLatin1(m_mechanismName)));
        return tryNextMechanism();
    case Step::Mail:
        if (code != 250)
            return refuse(SmtpError::SenderRefused, "MAIL FROM");
        return sendCommand("RCPT TO:<" + m_recipient + '>', Step::Rcpt);
    case Step::Rcpt:
        if (code != 250 && code != 251)
            return refuse(SmtpError::RecipientRefused, "RCPT TO");
        return sendCommand("DATA", Step::Data);
    case Step::Data:
        if (code != 354)
            return refuse(SmtpError::DataRefused, "DATA");
        // A handler of transferStarted may abort the send, so m_finishing is checked before any
        // content goes out.
        Q_EMIT q->transferStarted();
        if (m_finishing)
            return;
        expectReply(Step::Content);
        // The whole message is queued at once; the socket writes it out in chunks and bytesWritten
        // times the progress.
        m_socket.write(m_wireData);
        // While bytes are still queued the block limit applies; if all went out at once,
        // expectReply's dataEndMs limit stands.
        if (m_socket.bytesToWrite() > 0)
            m_replyTimer.start(std::max(1, m_settings.limits.dataBlockMs));
        return;
    case Step::Content: {
        if (code != 250)
            return refuse(SmtpError::MessageRefused, "message");
        m_result = SmtpResult{true, SmtpError::None, code, text, text};
        note(QStringLiteral("Message accepted"));
        // A handler of accepted may delete the client and with it this session; the QPointer tells
        // whether it is still there.
        const QPointer<SmtpSession> alive(this);
        Q_EMIT q->accepted(text.isEmpty() ? QString::number(code)
                                          : QString::number(code) + u' ' + text);
        if (!alive || m_finishing)
            return;
        return sendQuit();
    }
    case Step::Quit:
        // Any reply to QUIT ends the connection; the outcome was settled before it.
        return closeConnection();
    case Step::Idle:
    case Step::Connect:
    case Step::TlsHandshake:
        return;
    }
}

void SmtpSession::sendHello(bool extended) {
    if (extended)
        note(QStringLiteral("EHLO"));
    else
        note(QStringLiteral("EHLO not accepted, HELO"));
    QByteArray name = m_heloName;
    if (!isSafeHostName(QString::fromUtf8(name))) {
        // RFC 5321 wants a domain or an address literal.
        const QHostAddress local = m_socket.localAddress();
        name = local.protocol() == QAbstractSocket::IPv6Protocol
                   ? "[IPv6:" + local.toString().toLatin1() + ']'
                   : '[' + local.toString().toLatin1() + ']';
    }
    sendCommand((extended ? "EHLO " : "HELO ") + name, extended ? Step::Ehlo : Step::Helo);
}

void SmtpSession::takeExtensions(const Reply &reply) {
    m_extensions.clear();
    m_authOffered.clear();
    // The first line names the server; each further line is a keyword with parameters.
    for (qsizetype i = 1; i < reply.lines.size(); ++i) {
        const QByteArray line = reply.lines[i].trimmed();
        qsizetype split = line.indexOf(' ');
        // Some servers still announce "AUTH=LOGIN PLAIN".
        const qsizetype eq = line.indexOf('=');
        // The '=' must sit right after "AUTH", so the split falls at 4 and the parameters start
        // after it.
        if (line.toUpper().startsWith("AUTH=") && eq == 4)
            split = 4;
        const QByteArray keyword = (split < 0 ? line : line.left(split)).toUpper();
        const QByteArray params = split < 0 ? QByteArray() : line.mid(split + 1).trimmed();
        m_extensions.insert(keyword, params);
        if (keyword == "AUTH") {
            for (const QByteArray &m : params.simplified().split(' ')) {
                if (!m.isEmpty() && !m_authOffered.contains(m.toUpper()))
                    m_authOffered << m.toUpper();
            }
        }
    }
}

void SmtpSession::afterHello() {
    switch (m_settings.security) {
    case SmtpSecurity::None:
        // No login in plain text: the credentials never cross an unprotected line.
        return sendMailFrom();
    case SmtpSecurity::StartTls:
        // The second EHLO after the handshake comes back here with m_tlsActive set and goes on to
        // the login.
        if (!m_tlsActive) {
            if (!m_extensions.contains("STARTTLS"))
                return fail(SmtpError::StartTlsUnavailable, 0,
                            QStringLiteral("the server does not offer STARTTLS"));
            note(QStringLiteral("STARTTLS"));
            return sendCommand("STARTTLS", Step::StartTls);
        }
        return startAuth();
    case SmtpSecurity::ImplicitTls:
        return startAuth();
    }
}

void SmtpSession::startTls() {
    // Anything the server sent after its 220 was sent in plain text and is dropped.
    m_buffer.clear();
    note(QStringLiteral("TLS handshake"));
    // The step is TlsHandshake before encryption starts, so encrypted() or an error finds it set.
    waitForHandshake();
    m_socket.startClientEncryption();
}

void SmtpSession::startAuth() {
    m_candidates = saslCandidates(m_authOffered, m_settings.username);
    // The detail lists what the server offered when none of it is usable.
    if (m_candidates.isEmpty()) {
        return fail(SmtpError::NoAuthMechanism, 0,
                    m_authOffered.isEmpty() ? QStringLiteral("the server offers no login")
                                            : QStringLiteral("no usable login among: ") +
                                                  QString::fromLatin1(m_authOffered.join(' ')));
    }
    tryNextMechanism();
}

void SmtpSession::tryNextMechanism() {
    if (m_candidates.isEmpty()) {
        // Reached once every candidate was refused; the code and text of the last refusal are
        // reported.
        return fail(SmtpError::AuthFailed, m_lastAuthCode,
                    QStringLiteral("every login mechanism was refused"), m_lastAuthText);
    }
    m_mechanismName = m_candidates.takeFirst();
    // Each attempt gets a fresh mechanism object, so no state carries over from a refused one.
    m_mechanism = saslCreate(m_mechanismName,
                             {m_settings.username, m_settings.password, m_settings.host.trimmed()});
    note(QStringLiteral("Logging in with %1").arg(QString::fromLatin1(m_mechanismName)));
    QByteArray command = "AUTH " + m_mechanismName;
    if (const std::optional<QByteArray> initial = m_mechanism->initialResponse())
        command += ' ' + (initial->isEmpty() ? QByteArray("=") : initial->toBase64());
    sendCommand(command, Step::Auth);
}

void SmtpSession::sendMailFrom() {
    note(QStringLiteral("Sending the envelope"));
    // m_from may be empty, giving "MAIL FROM:<>".
    sendCommand("MAIL FROM:<" + m_from + '>', Step::Mail);
}

void SmtpSession::note(const QString &text) {
    Q_EMIT q->stage(SmtpStage::Text, text);
}

// Records the first failure and ends the send; later calls, and calls after the end was decided,
// do nothing.
void SmtpSession::fail(SmtpError error, int code, const QString &detail, const QString &replyText) {
    if (m_finishing || !m_busy)
        return;
    if (m_step == Step::Quit) {
        // Ending anyway: whatever goes wrong now leaves the outcome as it was.
        closeConnection();
        return;
    }
    // An acceptance already reported keeps the outcome a success, whatever fails afterwards.
    if (!m_result.ok) // after acceptance the outcome stays a success
        m_result = SmtpResult{false, error, code, detail, replyText};
    // After a refusal the dialogue is intact and ends with QUIT; otherwise the line is cut.
    bool polite = false;
    switch (error) {
    case SmtpError::GreetingRefused:
    case SmtpError::HeloRefused:
    case SmtpError::StartTlsUnavailable:
    case SmtpError::StartTlsRefused:
    case SmtpError::NoAuthMechanism:
    case SmtpError::AuthFailed:
    case SmtpError::SenderRefused:
    case SmtpError::RecipientRefused:
    case SmtpError::DataRefused:
    case SmtpError::MessageRefused:
        // After a 421 or once the line is down, no QUIT is sent and the connection is cut instead.
        polite = code != 421 && connected();
        break;
    default:
        break;
    }
    if (!polite) {
        closeConnection();
        return;
    }
    sendQuit();
}

void SmtpSession::sendQuit() {
    sendCommand("QUIT", Step::Quit);
}

// Ends the send in one of three ways: already unconnected, finalize at once; still resolving or
// connecting, abort and finalize; connected, ask the server to close and let the state change
// finalize.
void SmtpSession::closeConnection() {
    m_finishing = true;
    m_waiting = false;
    m_replyTimer.stop();
    m_connectTimer.stop();
    m_mechanism.reset();
    if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        finalize();
        return;
    }
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        m_socket.abort(); // still resolving or connecting
        // The abort may already have finalized through the state change; m_busy tells whether it
        // still has to be done.
        if (m_busy)
            finalize();
        return;
    }
    if (!m_disconnectingEmitted) {
        m_disconnectingEmitted = true;
        Q_EMIT q->stage(SmtpStage::Disconnecting, QStringLiteral("Disconnecting"));
    }
    // If the server keeps the line open, the close timer aborts it and the Unconnected state then
    // finalizes.
    m_closeTimer.start(kCloseGraceMs);
    m_socket.disconnectFromHost();
}

// Ends the send once; the result is copied first, since a handler of these signals may start the
// next send and reset m_result.
void SmtpSession::finalize() {
    if (!m_busy)
        return;
    m_busy = false;
    m_closeTimer.stop();
    m_replyTimer.stop();
    m_connectTimer.stop();
    m_step = Step::Idle;
    const bool wasConnected = m_connectedEmitted;
    m_connectedEmitted = false;
    m_wireData.clear();
    // The password is not kept past the send it was given for.
    m_settings.password.clear();
    const SmtpResult result = m_result;
    // Disconnected is reported before finished, and only if Connected was.
    if (wasConnected)
        Q_EMIT q->stage(SmtpStage::Disconnected, QStringLiteral("Disconnected"));
    Q_EMIT q->finished(result);
}

SmtpClient::SmtpClient(QObject *parent)
    : QObject(parent), m_session(std::make_unique<SmtpSession>(this)) {}

SmtpClient::~SmtpClient() = default;

void SmtpClient::send(const QByteArray &message, const QString &envelopeFrom,
                      const QString &recipient, const SmtpSettings &settings) {
    // A send while another is running is ignored without any signal.
    if (m_session->busy())
        return;
    m_session->start(message, envelopeFrom, recipient, settings);
}

void SmtpClient::abort() {
    m_session->abort();
}

bool SmtpClient::isBusy() const {
    return m_session->busy();
}

bool SmtpClient::isConnected() const {
    return m_session->connected();
}
