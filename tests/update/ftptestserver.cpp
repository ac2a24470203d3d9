/*
 * Drives two helper server processes for update tests: an FTP server and a proxy that only
 * tunnels. Each is launched by testi::zazeniStreznik from a script path plus a log file in its own
 * temporary folder, and is stopped in its destructor. start() must run first, because until then
 * port() is 0 and there is no log. The FTP options become command-line flags, and its JSON-lines
 * log is read back as "VERB argument" strings, while the proxy log is read as plain lines.
 */
#include "ftptestserver.h"

#include "streznik.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// On success copies the port out of izid, otherwise its message into napaka; the bool tells
// start() which case happened.
bool prevzemi(const Izid<quint16> &izid, quint16 &port, QString &napaka) {
    if (!izid) {
        napaka = izid.sporocilo();
        return false;
    }
    port = *izid;
    return true;
}
} // namespace

FtpTestServer::FtpTestServer(Options options) : m_options(std::move(options)) {}

FtpTestServer::~FtpTestServer() {
    testi::ustaviStreznik(m_process);
}

QString FtpTestServer::root() const {
    return m_dir.filePath(QStringLiteral("root"));
}

QString FtpTestServer::address() const {
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

bool FtpTestServer::put(const QString &name, const QByteArray &content) const {
    QFile f(QDir(root()).filePath(name));
    // True only when every byte was written; WriteOnly truncates any existing file of that name.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

bool FtpTestServer::start() {
    // The root folder has to exist before the script receives it as --root.
    if (!m_dir.isValid() || !QDir().mkpath(root())) {
        m_error = QStringLiteral("no folder for the server");
        return false;
    }
    const Options &o = m_options;
    QStringList args{QStringLiteral(TABORIN_FTP_SERVER_SCRIPT),
                     QStringLiteral("--root"),
                     root(),
                     QStringLiteral("--user"),
                     o.user,
                     QStringLiteral("--password"),
                     o.password,
                     QStringLiteral("--log"),
                     m_dir.filePath(QStringLiteral("log.jsonl"))};
    if (o.noSize)
        args << QStringLiteral("--no-size");
    if (o.noRest)
        args << QStringLiteral("--no-rest");
    if (o.noExtended)
        args << QStringLiteral("--no-extended");
    for (const QString &t : o.truncate)
        args << QStringLiteral("--truncate") << t;
    for (const QString &t : o.grow)
        args << QStringLiteral("--grow") << t;
    // The TLS flags go out only when certFile is set; keyFile is then passed as it stands.
    if (!o.certFile.isEmpty())
        args << QStringLiteral("--cert") << o.certFile << QStringLiteral("--key") << o.keyFile;

    return prevzemi(testi::zazeniStreznik(m_process, args), m_port, m_error);
}

QStringList FtpTestServer::commands() const {
    QStringList out;
    QFile f(m_dir.filePath(QStringLiteral("log.jsonl")));
    // A missing log file, as after clearLog(), gives an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        // A line that is not a JSON object gives empty cmd and arg, so it shows up as an empty
        // string.
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        const QString arg = o.value(QLatin1String("arg")).toString();
        // {"cmd":"RETR","arg":"ver.dat"} becomes "RETR ver.dat"; with no arg it is just "RETR".
        out << (o.value(QLatin1String("cmd")).toString() +
                (arg.isEmpty() ? QString() : u' ' + arg));
    }
    return out;
}

QStringList FtpTestServer::verbs() const {
    QStringList out;
    for (const QString &c : commands())
        out << c.section(u' ', 0, 0);
    return out;
}

void FtpTestServer::clearLog() const {
    // commands() is then empty until the server writes to the log again.
    QFile::remove(m_dir.filePath(QStringLiteral("log.jsonl")));
}

ProxyTestServer::~ProxyTestServer() {
    testi::ustaviStreznik(m_process);
}

bool ProxyTestServer::start() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no folder for the proxy");
        return false;
    }
    return prevzemi(testi::zazeniStreznik(m_process, {QStringLiteral(TABORIN_PROXY_SCRIPT),
                                                      QStringLiteral("--log"),
                                                      m_dir.filePath(QStringLiteral("log"))}),
                    m_port, m_error);
}

QStringList ProxyTestServer::tunnels() const {
    QFile f(m_dir.filePath(QStringLiteral("log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One entry per non-empty line, read as Latin-1.
    return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
