/*
 * Creates, at test time, a throwaway certificate authority and one server certificate it signs, by
 * running the openssl command-line tool in a temporary folder that the returned object owns. make
 * first writes an extension file for the server certificate. It then runs three openssl steps in a
 * fixed order: a self-signed CA, a server key with a signing request, and the CA's signature over
 * that request. Each step reads files the one before it wrote, and the chain stops at the first
 * failure. The accessors only build paths inside that folder, so the files exist only while the
 * object lives.
 */
#pragma once

// Certificates for TLS test servers (SMTP, FTP), made with the openssl tool at test time.

#include "datoteke.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A certificate authority and one server certificate made with the openssl tool, for TLS
// servers in tests. Files live in a temporary folder owned by this object.
class TestCertificates {
public:
    // Makes the CA and a server certificate valid for the given names (DNS names or IP
    // addresses). Returns null when openssl fails; `error` then tells why.
    static std::unique_ptr<TestCertificates> make(const QStringList &serverNames,
                                                  QString *error = nullptr);

    QString caFile() const;   // PEM certificate of the CA, to add to the trusted ones
    QString certFile() const; // PEM server certificate
    QString keyFile() const;  // PEM server key

private:
    // Private, so that instances come only from make, which returns one only after every openssl
    // step has succeeded.
    TestCertificates() = default;
    // Holds the keys, the certificates and the signing request; the folder and everything in it go
    // away with the object.
    QTemporaryDir m_dir;
};

namespace testi {

// Fails on a run longer than 30 seconds, a crash or a nonzero exit status; a program that never
// starts also fails, because waitForFinished returns false. The error text is the joined command
// line followed by openssl's standard error.
inline bool runOpenssl(const QStringList &args, const QString &workDir, QString *error) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1: %2")
                         .arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace testi

inline std::unique_ptr<TestCertificates> TestCertificates::make(const QStringList &serverNames,
                                                                QString *error) {
    // Made before any file exists, so the temporary folder can hold every file that openssl
    // writes.
    std::unique_ptr<TestCertificates> c(new TestCertificates);
    if (!c->m_dir.isValid())
        return nullptr;
    const QString dir = c->m_dir.path();
    QStringList san;
    for (const QString &name : serverNames) {
        const bool ip = !name.isEmpty() && name.at(0).isDigit() && name.contains(u'.');
        san << (ip ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name;
    }
    const QByteArray ext = "basicConstraints=CA:FALSE\n"
                           "keyUsage=critical,digitalSignature,keyEncipherment\n"
                           "extendedKeyUsage=serverAuth\n"
                           "subjectAltName=" +
                           san.join(u',').toLatin1() + "\n";
    if (!testi::zapisi(dir + QStringLiteral("/server.ext"), ext))
        return nullptr;
    // Each of the two keys is a new P-256 key written without a passphrase (-nodes), so a test
    // server can load it without a prompt.
    const QStringList ecKey{
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The && chain runs the steps in order and stops at the first failure, which fills `error`.
    // The second step names its subject after the first server name, and an empty list gives an
    // empty common name. -CAcreateserial lets the signing step make its own serial file next to
    // the CA. Both certificates are valid for two days.
    const bool ok =
        testi::runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                              QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                          QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                          QStringLiteral("-days"), QStringLiteral("2"),
                                          QStringLiteral("-subj"), QStringLiteral("/CN=Test CA"),
                                          QStringLiteral("-addext"),
                                          QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                          QStringLiteral("-addext"),
                                          QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                          dir, error) &&
        testi::runOpenssl(QStringList{QStringLiteral("req")} + ecKey +
                              QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                          QStringLiteral("-out"), QStringLiteral("server.csr"),
                                          QStringLiteral("-subj"),
                                          QStringLiteral("/CN=") + serverNames.value(0)},
                          dir, error) &&
        testi::runOpenssl(QStringList{QStringLiteral("x509"), QStringLiteral("-req"),
                                      QStringLiteral("-in"), QStringLiteral("server.csr"),
                                      QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                                      QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                                      QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                                      QStringLiteral("server.pem"), QStringLiteral("-days"),
                                      QStringLiteral("2"), QStringLiteral("-extfile"),
                                      QStringLiteral("server.ext")},
                          dir, error);
    if (!ok)
        return nullptr;
    return c;
}

// The accessors only join a file name to the folder path and do not check that the file exists.
inline QString TestCertificates::caFile() const {
    return m_dir.filePath(QStringLiteral("ca.pem"));
}
inline QString TestCertificates::certFile() const {
    return m_dir.filePath(QStringLiteral("server.pem"));
}
inline QString TestCertificates::keyFile() const {
    return m_dir.filePath(QStringLiteral("server.key"));
}
