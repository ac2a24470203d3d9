#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

// Database fixtures (the test links Qt Sql): databases are built here with plain SQL, as earlier
// versions of the program and other writers left them, and read back the same way.
namespace testi {

inline const QString nineColumns = QStringLiteral(
    "CREATE TABLE podjetja (ID INTEGER PRIMARY KEY AUTOINCREMENT, ime nvarchar(100), "
    "naslov nvarchar(100), e_mail nvarchar(60), davcna nvarchar(8), pogodba nvarchar(9), "
    "k_ime nvarchar(40), k_priimek nvarchar(40), k_tel nvarchar(30))");
inline const QString datumiTable =
    QStringLiteral("CREATE TABLE datumi (ID INTEGER PRIMARY KEY AUTOINCREMENT, davcna nvarchar(8), "
                   "datum nvarchar(10))");

// The register's identity as this version keeps it, already taken over from earlier versions.
inline const QString namestitevTable =
    QStringLiteral("CREATE TABLE namestitev (ID INTEGER PRIMARY KEY CHECK (ID = 1), oznaka "
                   "nvarchar(38) NOT NULL, stari_kljuci bit NOT NULL DEFAULT 0)");
inline const QString namestitevRow = QStringLiteral(
    "INSERT INTO namestitev (ID, oznaka) VALUES (1, 'c0ffee00-0000-4000-8000-000000000001')");

// The record of accepted submissions as this version makes it.
inline const QString oddajeTable = QStringLiteral(
    "CREATE TABLE oddaje (ID INTEGER PRIMARY KEY AUTOINCREMENT, davcna nvarchar(8) NOT NULL, "
    "datum nvarchar(10) NOT NULL, stevilka nvarchar(4) NOT NULL, datoteka nvarchar(255) NOT NULL, "
    "vrstic integer NOT NULL, znesek nvarchar(40) NOT NULL, sha256 nvarchar(64) NOT NULL, "
    "sha256_seznama nvarchar(64) NOT NULL, message_id nvarchar(255) NOT NULL, odgovor text NOT "
    "NULL, cas_utc nvarchar(20) NOT NULL, "
    "cas_lokalno nvarchar(25) NOT NULL, verzija nvarchar(20) NOT NULL, "
    "porocilo text NOT NULL DEFAULT '', kopija text NOT NULL DEFAULT '')");
inline const QString oddajeIndex =
    QStringLiteral("CREATE INDEX oddaje_seznam ON oddaje (davcna, sha256_seznama)");

// Text of every code unit from `od` to `do_` inclusive.
inline QString enote(char16_t od, char16_t do_) {
    QString s;
    for (char32_t u = od; u <= do_; ++u)
        s.append(QChar(static_cast<char16_t>(u)));
    return s;
}

// Runs statements on a file through a connection of its own, then closes it.
inline bool izvedi(const QString &pot, const QStringList &stavki) {
    static int n = 0;
    const QString ime = QStringLiteral("pomoc-%1").arg(++n);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(pot);
        ok = db.open();
        for (const QString &s : stavki) {
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(s);
            if (!ok)
                qWarning() << s << q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ime);
    return ok;
}

// Rows of a query, each as a list of values.
inline QList<QVariantList> poizvedba(const QString &pot, const QString &sql) {
    static int n = 0;
    const QString ime = QStringLiteral("pomoc-branje-%1").arg(++n);
    QList<QVariantList> vrstice;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(pot);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next()) {
                    QVariantList v;
                    for (int i = 0; i < q.record().count(); ++i)
                        v << q.value(i);
                    vrstice << v;
                }
            } else {
                qWarning() << sql << q.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ime);
    return vrstice;
}

} // namespace testi
