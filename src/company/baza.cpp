#include "baza.h"

#include "deploysettings.h"
#include "gesloshramba.h"
#include "surovutf16.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include <atomic>

QString EnDeCrypt(const QString &Value) {
    QString rezultat = Value;
    for (qsizetype i = 0; i < rezultat.size(); ++i)
        rezultat[i] = QChar(static_cast<char16_t>(~Value[i].unicode()));
    return rezultat;
}

namespace {

// The mail columns that a database of an earlier version may lack, in the order they are added.
struct DodatniStolpec {
    const char *ime;
    const char *stavek;
};
constexpr DodatniStolpec dodatniStolpci[] = {
    {"smtp", "ALTER TABLE podjetja ADD smtp nvarchar(40)"},
    {"user_required", "ALTER TABLE podjetja ADD user_required bit"},
    {"username", "ALTER TABLE podjetja ADD username nvarchar(40)"},
    {"pwd", "ALTER TABLE podjetja ADD pwd nvarchar(30)"},
    {"port", "ALTER TABLE podjetja ADD port smallint"},
    {"sec_type", "ALTER TABLE podjetja ADD sec_type nvarchar(8) DEFAULT'BREZ'"},
};

constexpr const char *vsiStolpci[] = {"ime",      "naslov",    "e_mail", "davcna",  "pogodba",
                                      "k_ime",    "k_priimek", "k_tel",  "smtp",    "user_required",
                                      "username", "pwd",       "port",   "sec_type"};

QString napakaPoizvedbe(const QSqlQuery &q) {
    const QString t = q.lastError().text();
    return t.isEmpty() ? QStringLiteral("Napaka zbirke podatkov.") : t;
}

// An SQLite file starts with this 16-byte header; anything else (an Access file, an empty file)
// is refused before SQLite may touch it.
bool jeDatotekaSQLite(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray glava("SQLite format 3\0", 16);
    const QByteArray zacetek = f.read(100);
    return zacetek.size() == 100 && zacetek.startsWith(glava);
}

QString besedilo(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}

// The stored password column: raw UTF-16 in a blob; text from other writers is read as it is.
QString prebranPwd(const QVariant &v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return izSurovihBajtov(v.toByteArray()).value_or(QString());
    return v.toString();
}

QVariant zapisanPwd(const QString &kodirano) {
    if (kodirano.isEmpty())
        return QVariant(QMetaType(QMetaType::QByteArray));
    return QVariant(vSuroveBajte(kodirano));
}

// Commits or rolls back one transaction; rolls back unless commit() succeeded.
class Transakcija {
public:
    explicit Transakcija(QSqlDatabase &db) : m_db(db), m_odprta(db.transaction()) {}
    ~Transakcija() {
        if (m_odprta)
            m_db.rollback();
    }
    Transakcija(const Transakcija &) = delete;
    Transakcija &operator=(const Transakcija &) = delete;
    bool odprta() const { return m_odprta; }
    bool commit() {
        if (!m_odprta)
            return false;
        m_odprta = false;
        if (m_db.commit())
            return true;
        m_db.rollback();
        return false;
    }

private:
    QSqlDatabase &m_db;
    bool m_odprta;
};

} // namespace

struct BazaPodjetij::Impl {
    GesloShramba *shramba = nullptr;
    std::unique_ptr<KeychainShramba> lastnaShramba;
    QString ime; // name of the Qt SQL connection
    QString pot;
    bool odprta = false;
    bool vShrambi = false;

    QSqlDatabase db() const { return QSqlDatabase::database(ime, false); }

    GesloShramba &shrambaGesel() {
        if (!shramba) {
            lastnaShramba = std::make_unique<KeychainShramba>();
            shramba = lastnaShramba.get();
        }
        return *shramba;
    }

    QStringList stolpci() const {
        QStringList imena;
        QSqlQuery q(db());
        if (q.exec(QStringLiteral("PRAGMA table_info(podjetja)"))) {
            while (q.next())
                imena << q.value(1).toString();
        }
        return imena;
    }

    // Only the owner may read the file once a password is kept in it; the rollback journal
    // holds earlier pages of it, so it is included.
    void samoLastnik() const {
        const auto lastnik = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QFile::setPermissions(pot, lastnik);
        if (const QString dnevnik = pot + QStringLiteral("-journal"); QFile::exists(dnevnik))
            QFile::setPermissions(dnevnik, lastnik);
    }

    bool imaZapisanaGesla() const {
        if (!stolpci().contains(QStringLiteral("pwd"), Qt::CaseInsensitive))
            return false;
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT 1 FROM podjetja WHERE length(pwd) > 0 LIMIT 1")) &&
               q.next();
    }

    std::optional<std::vector<Podjetje>> preberi(std::optional<qint64> samoId) {
        const QStringList obstojeci = stolpci();
        if (obstojeci.isEmpty())
            return std::nullopt;
        auto ima = [&](const char *s) {
            return obstojeci.contains(QLatin1String(s), Qt::CaseInsensitive);
        };
        // Columns missing in a database of an earlier version read as empty.
        QStringList izbor{QStringLiteral("ID")};
        for (const char *s : vsiStolpci)
            izbor << (ima(s) ? QString::fromLatin1(s) : QStringLiteral("NULL"));
        QString sql = QStringLiteral("SELECT %1 FROM podjetja").arg(izbor.join(u','));
        if (samoId)
            sql += QStringLiteral(" WHERE ID = ?");
        sql += QStringLiteral(" ORDER BY ID");
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return std::nullopt;
        if (samoId)
            q.addBindValue(*samoId);
        if (!q.exec())
            return std::nullopt;
        std::vector<Podjetje> vrstice;
        bool shrambaOdgovarja = vShrambi;
        while (q.next()) {
            Podjetje p;
            p.ID = q.value(0).toLongLong();
            p.ime = besedilo(q.value(1));
            p.naslov = besedilo(q.value(2));
            p.e_mail = besedilo(q.value(3));
            p.davcna = besedilo(q.value(4));
            p.pogodba = besedilo(q.value(5));
            p.k_ime = besedilo(q.value(6));
            p.k_priimek = besedilo(q.value(7));
            p.k_tel = besedilo(q.value(8));
            p.smtp = besedilo(q.value(9));
            p.user_required = q.value(10).toBool();
            p.username = besedilo(q.value(11));
            const QString stolpecPwd = prebranPwd(q.value(12));
            p.port = q.value(13).toInt();
            p.sec_type = besedilo(q.value(14));
            p.geslo = EnDeCrypt(stolpecPwd);
            if (shrambaOdgovarja) {
                const GesloShramba::Branje b = shrambaGesel().preberi(QString::number(p.ID));
                if (b.izid == GesloShramba::Izid::Uspeh)
                    p.geslo = b.geslo;
                // A store that stopped answering is not waited for once per row.
                shrambaOdgovarja = b.izid != GesloShramba::Izid::Napaka;
            }
            vrstice.push_back(std::move(p));
        }
        return vrstice;
    }

    // Moves passwords found in the file into the credential store and empties the column.
    void preseliGesla() {
        if (!vShrambi || !stolpci().contains(QStringLiteral("pwd"), Qt::CaseInsensitive))
            return;
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT ID, pwd FROM podjetja WHERE pwd IS NOT NULL AND "
                                   "length(pwd) > 0 ORDER BY ID")))
            return;
        std::vector<std::pair<qint64, QString>> najdena;
        while (q.next())
            najdena.emplace_back(q.value(0).toLongLong(), EnDeCrypt(prebranPwd(q.value(1))));
        q.finish();
        for (const auto &[id, geslo] : najdena) {
            if (!shrambaGesel().shrani(QString::number(id), geslo))
                continue; // stays in the file; tried again at the next open
            QSqlDatabase baza = db();
            Transakcija t(baza);
            QSqlQuery u(baza);
            u.prepare(QStringLiteral("UPDATE podjetja SET pwd = NULL WHERE ID = ?"));
            u.addBindValue(id);
            if (t.odprta() && u.exec())
                t.commit();
        }
    }
};

namespace {
std::atomic<int> stevecPovezav{0};
}

BazaPodjetij::BazaPodjetij(GesloShramba *shramba) : d(std::make_unique<Impl>()) {
    d->shramba = shramba;
    d->ime = QStringLiteral("taborin-baza-%1").arg(++stevecPovezav);
}

BazaPodjetij::~BazaPodjetij() {
    zapri();
}

bool BazaPodjetij::odprta() const {
    return d->odprta;
}
QString BazaPodjetij::pot() const {
    return d->pot;
}
bool BazaPodjetij::hraniVShrambi() const {
    return d->vShrambi;
}

IzidBaze BazaPodjetij::odpri(const QString &pot, NacinOdpiranja nacin) {
    zapri();
    const QFileInfo info(pot);
    if (!info.isFile())
        return {false, QStringLiteral("Datoteka %1 ne obstaja.").arg(pot)};
    if (!jeDatotekaSQLite(pot))
        return {false, QStringLiteral("Datoteka %1 ni zbirka podatkov.").arg(pot)};

    const QString absolutna = info.absoluteFilePath();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->ime);
        // mode=rw: SQLite must never create the file.
        db.setDatabaseName(QUrl::fromLocalFile(absolutna).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
        auto neuspeh = [&](const QString &sporocilo) {
            db.close();
            return IzidBaze{false, sporocilo.isEmpty() ? QStringLiteral("Napaka zbirke podatkov.")
                                                       : sporocilo};
        };
        if (!db.open())
            return neuspeh(db.lastError().text());
        QSqlQuery q(db);
        if (nacin == NacinOdpiranja::Izkljucno) {
            // Keep the lock for the whole run; BEGIN EXCLUSIVE takes it at once.
            if (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")))
                return neuspeh(napakaPoizvedbe(q));
            if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
                return neuspeh(napakaPoizvedbe(q));
        } else if (!q.exec(QStringLiteral("BEGIN"))) {
            return neuspeh(napakaPoizvedbe(q));
        }
        // Read-only checks inside the transaction: a damaged file or one without the two
        // tables is refused and left as it is.
        QString napaka;
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
            napaka = napakaPoizvedbe(q);
        } else if (q.value(0).toString() != QLatin1String("ok")) {
            napaka = QStringLiteral("Zbirka podatkov %1 je poškodovana.").arg(pot);
        } else if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                          "'table' AND name IN ('podjetja', 'datumi')")) ||
                   !q.next()) {
            napaka = napakaPoizvedbe(q);
        } else if (q.value(0).toInt() != 2) {
            napaka = QStringLiteral("Datoteka %1 ni zbirka podatkov podjetij.").arg(pot);
        }
        q.finish();
        if (!napaka.isEmpty()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return neuspeh(napaka);
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            return neuspeh(napakaPoizvedbe(q));
    }
    d->pot = absolutna;
    d->odprta = true;
    d->vShrambi = d->shrambaGesel().dosegljiva();
    if (d->vShrambi)
        d->preseliGesla();
    else if (d->imaZapisanaGesla())
        d->samoLastnik();
    return {true, {}};
}

void BazaPodjetij::zapri() {
    if (QSqlDatabase::contains(d->ime)) {
        {
            QSqlDatabase db = QSqlDatabase::database(d->ime, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(d->ime);
    }
    d->odprta = false;
    d->vShrambi = false;
    d->pot.clear();
}

IzidBaze BazaPodjetij::upgrade_db() {
    return upgrade_db(DeploySettings::current());
}

IzidBaze BazaPodjetij::upgrade_db(const DeploySettings &nastavitve) {
    if (!d->odprta)
        return {false, QStringLiteral("Zbirka podatkov ni odprta.")};
    const QStringList obstojeci = d->stolpci();
    if (obstojeci.isEmpty())
        return {false, QStringLiteral("Tabele podjetja ni mogoče prebrati.")};
    {
        QSqlDatabase db = d->db();
        Transakcija t(db);
        if (!t.odprta())
            return {false, db.lastError().text()};
        QSqlQuery q(db);
        for (const DodatniStolpec &s : dodatniStolpci) {
            if (obstojeci.contains(QLatin1String(s.ime), Qt::CaseInsensitive))
                continue;
            if (!q.exec(QLatin1String(s.stavek)))
                return {false, napakaPoizvedbe(q)};
        }
        if (!t.commit())
            return {false, db.lastError().text()};
    }

    // Companies on the preset mail server, under its current or former name (exact
    // comparison), get the current preset account. No preset host deployed: nothing matches.
    const QString &gostitelj = nastavitve.preset_smtp_host;
    const QString &prejsnji = nastavitve.preset_smtp_former_host;
    if (gostitelj.isEmpty())
        return {true, {}};
    auto vrstice = preberiVse();
    if (!vrstice)
        return {false, QStringLiteral("Tabele podjetja ni mogoče prebrati.")};
    for (Podjetje p : *vrstice) {
        if (p.smtp != gostitelj && (prejsnji.isEmpty() || p.smtp != prejsnji))
            continue;
        Podjetje novo = p;
        novo.smtp = gostitelj;
        novo.port = 25;
        novo.sec_type = QStringLiteral("BREZ");
        novo.user_required = true;
        novo.username = nastavitve.preset_smtp_user;
        novo.geslo = nastavitve.preset_smtp_password;
        if (novo == p)
            continue;
        if (!shrani(novo))
            return {false, QStringLiteral("Podjetja %1 ni mogoče shraniti.").arg(p.ime)};
    }
    return {true, {}};
}

std::optional<std::vector<Podjetje>> BazaPodjetij::preberiVse() {
    if (!d->odprta)
        return std::nullopt;
    return d->preberi(std::nullopt);
}

std::optional<Podjetje> BazaPodjetij::preberi(qint64 id) {
    if (!d->odprta)
        return std::nullopt;
    auto v = d->preberi(id);
    if (!v || v->empty())
        return std::nullopt;
    return std::move(v->front());
}

int BazaPodjetij::steviloPodjetij() {
    if (!d->odprta)
        return -1;
    QSqlQuery q(d->db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM podjetja")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

std::optional<qint64> BazaPodjetij::shrani(const Podjetje &p) {
    if (!d->odprta)
        return std::nullopt;
    QSqlDatabase db = d->db();
    Transakcija t(db);
    if (!t.odprta())
        return std::nullopt;
    QSqlQuery q(db);
    QString sql;
    if (p.ID == 0) {
        QStringList oznake;
        for (qsizetype i = 0; i < std::ssize(vsiStolpci); ++i)
            oznake << QStringLiteral("?");
        QStringList imena;
        for (const char *s : vsiStolpci)
            imena << QString::fromLatin1(s);
        sql = QStringLiteral("INSERT INTO podjetja (%1) VALUES (%2)")
                  .arg(imena.join(u','), oznake.join(u','));
    } else {
        QStringList dodelitve;
        for (const char *s : vsiStolpci)
            dodelitve << QString::fromLatin1(s) + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE podjetja SET %1 WHERE ID = ?").arg(dodelitve.join(u','));
    }
    if (!q.prepare(sql))
        return std::nullopt;
    const bool vShrambi = d->vShrambi;
    if (!vShrambi && !p.geslo.isEmpty())
        d->samoLastnik(); // before the password reaches the file or its journal
    for (const QString *s : {&p.ime, &p.naslov, &p.e_mail, &p.davcna, &p.pogodba, &p.k_ime,
                             &p.k_priimek, &p.k_tel, &p.smtp})
        q.addBindValue(*s);
    q.addBindValue(p.user_required);
    q.addBindValue(p.username);
    q.addBindValue(vShrambi ? zapisanPwd({}) : zapisanPwd(EnDeCrypt(p.geslo)));
    q.addBindValue(p.port);
    q.addBindValue(p.sec_type);
    if (p.ID != 0)
        q.addBindValue(p.ID);
    if (!q.exec())
        return std::nullopt;
    qint64 id = p.ID;
    if (id == 0) {
        id = q.lastInsertId().toLongLong();
    } else if (q.numRowsAffected() != 1) {
        return std::nullopt;
    }
    q.finish();

    if (!vShrambi) {
        if (!p.geslo.isEmpty())
            d->samoLastnik(); // the journal may have been created by this write
        return t.commit() ? std::optional<qint64>(id) : std::nullopt;
    }
    // The store entry follows the row: written before the commit, put back if it fails.
    GesloShramba &shramba = d->shrambaGesel();
    const QString kljuc = QString::number(id);
    const GesloShramba::Branje prej = shramba.preberi(kljuc);
    const bool zapisano =
        p.geslo.isEmpty() ? shramba.izbrisi(kljuc) : shramba.shrani(kljuc, p.geslo);
    if (!zapisano)
        return std::nullopt;
    if (t.commit())
        return id;
    if (prej.izid == GesloShramba::Izid::Uspeh)
        shramba.shrani(kljuc, prej.geslo);
    else if (prej.izid == GesloShramba::Izid::NiVnosa)
        shramba.izbrisi(kljuc);
    return std::nullopt;
}

bool BazaPodjetij::izbrisi(qint64 id) {
    if (!d->odprta)
        return false;
    QSqlDatabase db = d->db();
    Transakcija t(db);
    QSqlQuery q(db);
    if (!t.odprta() || !q.prepare(QStringLiteral("DELETE FROM podjetja WHERE ID = ?")))
        return false;
    q.addBindValue(id);
    if (!q.exec() || q.numRowsAffected() != 1 || !t.commit())
        return false;
    if (d->vShrambi)
        d->shrambaGesel().izbrisi(QString::number(id));
    return true;
}

int BazaPodjetij::sirinaStolpca(const QString &stolpec) {
    if (!d->odprta)
        return 0;
    QSqlQuery q(d->db());
    if (!q.exec(QStringLiteral("PRAGMA table_info(podjetja)")))
        return 0;
    static const QRegularExpression sirina(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    while (q.next()) {
        if (q.value(1).toString().compare(stolpec, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpressionMatch m = sirina.match(q.value(2).toString());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

Izid<int> BazaPodjetij::steviloDatumov(const QString &datum, const QString &davcna) {
    if (!d->odprta)
        return Izid<int>::napaka(QStringLiteral("Zbirka podatkov ni odprta."));
    QSqlQuery q(d->db());
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM datumi WHERE datum = ? AND davcna = ?")))
        return Izid<int>::napaka(q.lastError().text());
    q.addBindValue(datum);
    q.addBindValue(davcna);
    if (!q.exec() || !q.next())
        return Izid<int>::napaka(q.lastError().text());
    return q.value(0).toInt();
}

bool BazaPodjetij::dodajDatum(const QString &davcna, const QString &datum) {
    if (!d->odprta)
        return false;
    QSqlDatabase db = d->db();
    Transakcija t(db);
    QSqlQuery q(db);
    if (!t.odprta() ||
        !q.prepare(QStringLiteral("INSERT INTO datumi (davcna, datum) VALUES (?, ?)")))
        return false;
    q.addBindValue(davcna);
    q.addBindValue(datum);
    return q.exec() && t.commit();
}
