/*
 * Hands a raw mail to /usr/bin/python3 running beri_mail.py from MAIL_TEST_DIR and parses the JSON
 * that the script prints into an object.
 */
#include "beri_mail.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

QJsonObject beriMailDatoteko(const QString &pot) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(MAIL_TEST_DIR "/beri_mail.py"), pot});
    // A run longer than 30 seconds or a non-zero exit logs stderr and yields an empty object.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("beri_mail.py: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject beriMail(const QByteArray &surovo) {
    QTemporaryFile f;
    if (!f.open())
        return {};
    // The script takes a path, so the bytes are written to a temporary file first. That file is
    // removed when f goes out of scope, after the script has finished.
    f.write(surovo);
    f.close();
    return beriMailDatoteko(f.fileName());
}

QStringList nizi(const QJsonValue &v) {
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}
