/*
 * Runs a Python SMTP server as a child process and reads back what it did. start() writes
 * config.json into a private temporary folder. It then launches the script with the TLS mode,
 * certificate, log and config paths, and records the port it reports. reconfigure() rewrites
 * config.json and deletes events.jsonl while the process keeps running. Every query re-reads
 * events.jsonl, one JSON object per line, and filters it by its "event" field, so each query shows
 * the log as it stands at that call. The destructor stops the process through
 * testi::ustaviStreznik.
 */
#include "smtptestserver.h"

#include "streznik.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

SmtpTestServer::SmtpTestServer(Options options) : m_options(std::move(options)) {}

SmtpTestServer::~SmtpTestServer() {
    testi::ustaviStreznik(m_process);
}

bool SmtpTestServer::start() {
    // If QTemporaryDir could not create its folder, there is nowhere to put the config and the
    // log, so start fails before launching anything.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return false;
    }
    const Options &o = m_options;
    QStringList args{QStringLiteral(TABORIN_SMTP_SERVER_SCRIPT)};
    // Each Tls value maps to one --tls word, and anything that is neither StartTls nor Implicit
    // goes out as plain.
    const char *tls = o.tls == Tls::StartTls   ? "starttls"
                      : o.tls == Tls::Implicit ? "implicit"
                                               : "plain";
    args << QStringLiteral("--tls") << QLatin1String(tls);
    // Certificate and key paths are passed only for the TLS modes. With Plain they are left out
    // even if they are set.
    if (o.tls != Tls::Plain)
        args << QStringLiteral("--cert") << o.certFile << QStringLiteral("--key") << o.keyFile;
    args << QStringLiteral("--log") << m_dir.filePath(QStringLiteral("events.jsonl"));
    args << QStringLiteral("--config") << m_dir.filePath(QStringLiteral("config.json"));
    args << o.extraArgs;
    // reconfigure is called with m_options itself, so config.json exists before the process
    // starts. If writing it fails, no process is started.
    if (!reconfigure(o))
        return false;

    // zazeniStreznik fills m_process and returns the listening port on success. On failure it
    // returns a message, which becomes errorText().
    const Izid<quint16> vrata = testi::zazeniStreznik(m_process, args);
    if (!vrata) {
        m_error = vrata.sporocilo();
        return false;
    }
    m_port = *vrata;
    return true;
}

bool SmtpTestServer::reconfigure(const Options &options) {
    // tls, certFile and keyFile are saved first and restored after the assignment, because the
    // running process was started with them and cannot take new ones.
    const Tls tls = m_options.tls;
    const QString cert = m_options.certFile, key = m_options.keyFile;
    // extraArgs is replaced along with the other options, but only start() reads it, so a new
    // value has no effect on a running server.
    m_options = options;
    m_options.tls = tls; // fixed for the life of the process
    m_options.certFile = cert;
    m_options.keyFile = key;
    const Options &o = m_options;
    // List options are written as single comma-joined strings, so an empty list becomes an empty
    // string.
    QJsonObject config{
        {QStringLiteral("mechs"), o.mechs.join(u',')},
        {QStringLiteral("user"), o.user},
        {QStringLiteral("password"), o.password},
        {QStringLiteral("refuse_mechs"), o.refuseMechs.join(u',')},
        {QStringLiteral("hang"), o.hang.join(u',')},
        {QStringLiteral("delay"), o.delays.join(u',')},
        {QStringLiteral("digest_host"), o.digestHost},
        {QStringLiteral("otp_challenge"), o.otpChallenge},
        {QStringLiteral("otp_expect"), o.otpExpect},
        {QStringLiteral("skey_challenge"), o.skeyChallenge},
        {QStringLiteral("skey_expect"), o.skeyExpect},
        {QStringLiteral("auth_in_plain"), o.authInPlain},
        {QStringLiteral("refuse_ehlo"), o.refuseEhlo},
        {QStringLiteral("refuse_starttls"), o.refuseStartTls},
        {QStringLiteral("refuse_mail"), o.refuseMail},
        {QStringLiteral("refuse_rcpt"), o.refuseRcpt},
        {QStringLiteral("refuse_data"), o.refuseData},
        {QStringLiteral("refuse_message"), o.refuseMessage},
        {QStringLiteral("accept_reply"), o.acceptReply},
    };
    // Deleting the log makes events(), and every query built on it, count only what happens after
    // this call. The result of the removal is ignored, so a missing log does not matter.
    QFile::remove(m_dir.filePath(QStringLiteral("events.jsonl")));
    QFile f(m_dir.filePath(QStringLiteral("config.json")));
    const QByteArray json = QJsonDocument(config).toJson();
    // A short write counts as a failure, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(json) != json.size()) {
        m_error = QStringLiteral("cannot write the server configuration");
        return false;
    }
    return true;
}

// A missing log gives an empty list. Lines that do not parse as a JSON object are skipped.
QList<QJsonObject> SmtpTestServer::events() const {
    QList<QJsonObject> out;
    QFile f(m_dir.filePath(QStringLiteral("events.jsonl")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.readLine());
        if (doc.isObject())
            out << doc.object();
    }
    return out;
}

QStringList SmtpTestServer::commands() const {
    QStringList out;
    for (const QJsonObject &e : events()) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("command"))
            out << e.value(QLatin1String("name")).toString();
    }
    return out;
}

QStringList SmtpTestServer::authMechanisms() const {
    QStringList out;
    for (const QJsonObject &e : events()) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("command") &&
            e.value(QLatin1String("name")).toString() == QLatin1String("AUTH"))
            out << e.value(QLatin1String("mechanism")).toString();
    }
    return out;
}

// The message content is stored base64-encoded in the log's data field, so raw bytes survive the
// JSON line. It is decoded back here.
QList<QByteArray> SmtpTestServer::messages() const {
    QList<QByteArray> out;
    for (const QJsonObject &e : events()) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("message"))
            out << QByteArray::fromBase64(e.value(QLatin1String("data")).toString().toLatin1());
    }
    return out;
}

// One reply per accepted message, in the same order as messages(), so index i of both lists refers
// to the same mail.
QStringList SmtpTestServer::acceptReplies() const {
    QStringList out;
    for (const QJsonObject &e : events()) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("message"))
            out << e.value(QLatin1String("reply")).toString();
    }
    return out;
}

// Every message event overwrites from, so the last one wins. With no message the result is empty.
QString SmtpTestServer::lastFrom() const {
    QString from;
    for (const QJsonObject &e : events()) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("message"))
            from = e.value(QLatin1String("from")).toString();
    }
    return from;
}

QStringList SmtpTestServer::lastRecipients() const {
    QStringList to;
    for (const QJsonObject &e : events()) {
        if (e.value(QLatin1String("event")).toString() == QLatin1String("message")) {
            // The list is cleared at each message so that recipients of earlier mails do not pile
            // up. Only the last message's recipients remain.
            to.clear();
            for (const QJsonValue &v : e.value(QLatin1String("to")).toArray())
                to << v.toString();
        }
    }
    return to;
}
