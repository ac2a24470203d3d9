#include "smtpclient.h"

#include <QEventLoop>

SmtpSecurity smtpSecurityFromText(const QString &secType) {
    if (secType == QLatin1String("STARTTLS"))
        return SmtpSecurity::StartTls;
    if (secType == QLatin1String("SSL/TLS"))
        return SmtpSecurity::ImplicitTls;
    return SmtpSecurity::None;
}

class SmtpSession {};

SmtpClient::SmtpClient(QObject *parent) : QObject(parent) {}
SmtpClient::~SmtpClient() = default;

void SmtpClient::send(const QByteArray &, const QString &, const QString &, const SmtpSettings &) {
    // The dialogue itself follows in the next change.
    Q_EMIT finished(SmtpResult{false, SmtpError::ConnectFailed, 0, QStringLiteral("not built")});
}

SmtpResult SmtpClient::sendAndWait(const QByteArray &message, const QString &envelopeFrom,
                                   const QString &recipient, const SmtpSettings &settings) {
    SmtpResult result;
    QEventLoop loop;
    connect(this, &SmtpClient::finished, &loop, [&](const SmtpResult &r) {
        result = r;
        loop.quit();
    });
    send(message, envelopeFrom, recipient, settings);
    return result;
}

void SmtpClient::abort() {}
bool SmtpClient::isBusy() const {
    return false;
}
bool SmtpClient::isConnected() const {
    return false;
}
