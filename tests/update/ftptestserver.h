#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The test FTP server (ftpserver.py on pyftpdlib) on 127.0.0.1, a port chosen at run time. It
// serves a folder of its own; the destructor stops it.
class FtpTestServer {
public:
    struct Options {
        QString user = QStringLiteral("taborinupd");
        QString password = QStringLiteral("Ge5lo!x;");
        bool noSize = false;
        bool noRest = false;
        bool noExtended = false; // neither EPSV nor EPRT
        QStringList truncate;    // "NAME=BYTES": RETR of NAME sends only the first BYTES
        QStringList grow;        // "NAME=BYTES": RETR of NAME sends BYTES more after the file
        // Explicit FTP over TLS, required on the control and data connections (AUTH TLS, PROT
        // P): the server's certificate and key in PEM. Empty: plain FTP only.
        QString certFile;
        QString keyFile;
    };

    explicit FtpTestServer(Options options);
    FtpTestServer() : FtpTestServer(Options{}) {}
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    // False on failure; errorText() tells why.
    bool start();
    QString errorText() const { return m_error; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", as ftp_addr.
    QString address() const;
    const Options &options() const { return m_options; }

    // The folder the account sees.
    QString root() const;
    // Puts a file there.
    bool put(const QString &name, const QByteArray &content) const;

    // The commands received so far, as "VERB argument" ("RETR ver.dat"), the password left out.
    QStringList commands() const;
    // Only the verbs.
    QStringList verbs() const;
    void clearLog() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

// An HTTP proxy that only tunnels (proxy.py): CONNECT host:port, on 127.0.0.1.
class ProxyTestServer {
public:
    ProxyTestServer() = default;
    ~ProxyTestServer();
    ProxyTestServer(const ProxyTestServer &) = delete;
    ProxyTestServer &operator=(const ProxyTestServer &) = delete;

    bool start();
    QString errorText() const { return m_error; }
    quint16 port() const { return m_port; }
    // The tunnels asked for, "CONNECT host:port" each.
    QStringList tunnels() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
