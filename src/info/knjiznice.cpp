/*
 * Collects each library's version for the about box. Where SQLite's driver, curl or OpenSSL cannot
 * be used, a sentence saying so takes the place of the version. Qt and libsodium report through
 * their own calls, and SQLite is asked through a short-lived in-memory connection.
 */
#include "knjiznice.h"

#include "ftpodjemalec.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QUuid>

#include <sodium.h>

namespace {

// Asked of SQLite itself through the driver the company database is opened with.
QString verzijaSqlite() {
    // A fresh UUID makes the connection name unique, so it never replaces or reuses another
    // connection of the same name.
    const QString ime = QStringLiteral("taborin-verzija-") + QUuid::createUuid().toString();
    QString verzija;
    {
        QSqlDatabase baza = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        baza.setDatabaseName(QStringLiteral(":memory:"));
        if (baza.isValid() && baza.open()) {
            QSqlQuery poizvedba(baza);
            if (poizvedba.exec(QStringLiteral("SELECT sqlite_version()")) && poizvedba.next())
                verzija = poizvedba.value(0).toString();
            baza.close();
        }
    }
    // Called after the block closes, once baza and the query no longer exist, so no handle to the
    // connection is still alive when it is removed.
    QSqlDatabase::removeDatabase(ime);
    return verzija.isEmpty() ? QStringLiteral("gonilnika za SQLite ni mogoče naložiti") : verzija;
}

} // namespace

VerzijeKnjiznic verzijeKnjiznic() {
    VerzijeKnjiznic v;
    v.qt = QString::fromLatin1(qVersion());
    v.sqlite = verzijaSqlite();
    v.curl = verzijaCurl().value_or(
        QStringLiteral("ni nameščena, zato program ne more preveriti posodobitev"));
    v.sodium = QString::fromLatin1(sodium_version_string());
    v.openssl = QSslSocket::supportsSsl()
                    ? QSslSocket::sslLibraryVersionString()
                    : QStringLiteral("ni nameščen, zato pošta ne more biti zaščitena");
    return v;
}
