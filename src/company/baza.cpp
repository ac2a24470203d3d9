#include "baza.h"

#include "deploysettings.h"
#include "gesloshramba.h"
#include "surovutf16.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <type_traits>
#include <variant>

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

// SQLite may fail without a message; the user is never shown a blank one.
QString besediloNapake(const QSqlError &napaka) {
    const QString t = napaka.text();
    return t.isEmpty() ? napakaZbirke : t;
}

QString napakaPoizvedbe(const QSqlQuery &q) {
    return besediloNapake(q.lastError());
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

// One column's value into the company, and the company's value for the column; the password
// column is handled by its caller.
void vPodjetje(const PoljePodjetja &polje, const QVariant &v, Podjetje &p) {
    std::visit(
        [&](const auto &c) {
            using T = std::decay_t<decltype(p.*c.podjetje)>;
            if constexpr (std::is_same_v<T, QString>)
                p.*c.podjetje = besedilo(v);
            else if constexpr (std::is_same_v<T, bool>)
                p.*c.podjetje = v.toBool();
            else
                p.*c.podjetje = v.toInt();
        },
        polje.clan);
}

QVariant izPodjetja(const PoljePodjetja &polje, const Podjetje &p) {
    return std::visit([&](const auto &c) { return QVariant::fromValue(p.*c.podjetje); },
                      polje.clan);
}

// The one-row table of this register's identity: the random identifier that keys its entries in
// the credential store, and whether entries an earlier version keyed by the company ID alone are
// still to be taken over.
constexpr const char *tabelaNamestitve =
    "CREATE TABLE IF NOT EXISTS namestitev (ID INTEGER PRIMARY KEY CHECK (ID = 1), "
    "oznaka nvarchar(38) NOT NULL, stari_kljuci bit NOT NULL DEFAULT 0)";

// The record of accepted submissions, newest looked up by company and content. Made by
// upgrade_db, and before the first record goes into a register opened without the upgrade (one
// fetched during the update check).
constexpr const char *tabelaOddaj =
    "CREATE TABLE IF NOT EXISTS oddaje (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "davcna nvarchar(8) NOT NULL, datum nvarchar(10) NOT NULL, stevilka nvarchar(4) NOT NULL, "
    "datoteka nvarchar(255) NOT NULL, vrstic integer NOT NULL, znesek nvarchar(40) NOT NULL, "
    "sha256 nvarchar(64) NOT NULL, sha256_seznama nvarchar(64) NOT NULL, "
    "message_id nvarchar(255) NOT NULL, odgovor text NOT NULL, "
    "cas_utc nvarchar(20) NOT NULL, cas_lokalno nvarchar(25) NOT NULL, "
    "verzija nvarchar(20) NOT NULL, porocilo text NOT NULL DEFAULT '', "
    "kopija text NOT NULL DEFAULT '')";
constexpr const char *indeksOddaj =
    "CREATE INDEX IF NOT EXISTS oddaje_seznam ON oddaje (davcna, sha256_seznama)";
constexpr const char *stolpciOddaj =
    "ID, davcna, datum, stevilka, datoteka, vrstic, znesek, sha256, sha256_seznama, message_id, "
    "odgovor, cas_utc, cas_lokalno, verzija, porocilo, kopija";

Oddaja preberiOddajo(const QSqlQuery &q) {
    Oddaja o;
    o.ID = q.value(0).toLongLong();
    o.davcna = besedilo(q.value(1));
    o.datum = besedilo(q.value(2));
    o.stevilka = besedilo(q.value(3));
    o.datoteka = besedilo(q.value(4));
    o.vrstic = q.value(5).toLongLong();
    o.znesek = besedilo(q.value(6));
    o.sha256 = besedilo(q.value(7));
    o.sha256Seznama = besedilo(q.value(8));
    o.messageId = besedilo(q.value(9));
    o.odgovor = besedilo(q.value(10));
    o.cas = QDateTime::fromString(besedilo(q.value(11)), Qt::ISODate).toUTC();
    o.lokalno = QDateTime::fromString(besedilo(q.value(12)), Qt::ISODate);
    o.verzija = besedilo(q.value(13));
    o.porocilo = besedilo(q.value(14));
    o.kopija = besedilo(q.value(15));
    return o;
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
    QString oznaka;           // the register's identifier in store keys
    bool stariKljuci = false; // entries keyed by the company ID alone still to be taken over
    // For the whole run, across reopening: a store that failed is not asked again, and the
    // note about passwords in the file is given once.
    bool shrambaOdpovedala = false;
    bool opombaDana = false;
    const std::function<void(const QString &)> *obOpombi = nullptr;

    QSqlDatabase db() const { return QSqlDatabase::database(ime, false); }

    bool imaTabelo(const QString &tabela) const {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        q.addBindValue(tabela);
        return q.exec() && q.next();
    }

    // The records of a company that match `pogoj` (with its one bound value after the tax
    // number), the newest first; at most `najvec` of them (0: all).
    Izid<std::vector<Oddaja>> oddaje(const QString &davcna, const QString &pogoj,
                                     const QVariant &vrednost, int najvec) {
        using I = Izid<std::vector<Oddaja>>;
        if (!odprta)
            return I::napaka(zbirkaNiOdprta);
        std::vector<Oddaja> vrstice;
        if (!imaTabelo(QStringLiteral("oddaje")))
            return vrstice; // nothing was sent since this register was made
        QString sql = QStringLiteral("SELECT %1 FROM oddaje WHERE davcna = ?%2 ORDER BY ID DESC")
                          .arg(QLatin1String(stolpciOddaj), pogoj);
        if (najvec > 0)
            sql += QStringLiteral(" LIMIT %1").arg(najvec);
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return I::napaka(napakaPoizvedbe(q));
        q.addBindValue(davcna);
        if (!pogoj.isEmpty())
            q.addBindValue(vrednost);
        if (!q.exec())
            return I::napaka(napakaPoizvedbe(q));
        while (q.next())
            vrstice.push_back(preberiOddajo(q));
        return vrstice;
    }

    GesloShramba &shrambaGesel() {
        if (!shramba) {
            lastnaShramba = std::make_unique<KeychainShramba>();
            shramba = lastnaShramba.get();
        }
        return *shramba;
    }

    QString kljuc(qint64 id) const { return oznaka + u'/' + QString::number(id); }

    void opomba() {
        if (opombaDana)
            return;
        opombaDana = true;
        if (obOpombi && *obOpombi)
            (*obOpombi)(BazaPodjetij::opombaBrezShrambe);
    }

    // The store failed, was cancelled or did not answer in time: passwords go into the file
    // from now on, and the store is left alone for the rest of the run.
    void odpoved() {
        vShrambi = false;
        shrambaOdpovedala = true;
        opomba();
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
        // Columns missing in a database of an earlier version read as empty.
        QStringList izbor{QStringLiteral("ID")};
        for (const PoljePodjetja &polje : poljaPodjetja) {
            const QString s = QString::fromLatin1(polje.stolpec);
            izbor << (obstojeci.contains(s, Qt::CaseInsensitive) ? s : QStringLiteral("NULL"));
        }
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
        while (q.next()) {
            Podjetje p;
            p.ID = q.value(0).toLongLong();
            int i = 1;
            for (const PoljePodjetja &polje : poljaPodjetja) {
                const QVariant v = q.value(i++);
                if (jeGeslo(polje))
                    p.geslo = EnDeCrypt(prebranPwd(v));
                else
                    vPodjetje(polje, v, p);
            }
            if (vShrambi) {
                const GesloShramba::Branje b = shrambaGesel().preberi(kljuc(p.ID));
                if (b.izid == GesloShramba::Izid::Uspeh)
                    p.geslo = b.geslo;
                else if (b.izid == GesloShramba::Izid::Napaka)
                    odpoved();
            }
            vrstice.push_back(std::move(p));
        }
        return vrstice;
    }

    // Takes over, once, the entries an earlier version kept under the company ID alone. They
    // are only read: another register may still use them.
    void prevzemiStareKljuce() {
        if (!vShrambi || !stariKljuci)
            return;
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT ID FROM podjetja ORDER BY ID")))
            return;
        std::vector<qint64> idji;
        while (q.next())
            idji.push_back(q.value(0).toLongLong());
        q.finish();
        GesloShramba &shramba = shrambaGesel();
        for (const qint64 id : idji) {
            const GesloShramba::Branje novo = shramba.preberi(kljuc(id));
            if (novo.izid == GesloShramba::Izid::Uspeh)
                continue;
            const GesloShramba::Branje staro = novo.izid == GesloShramba::Izid::NiVnosa
                                                   ? shramba.preberi(QString::number(id))
                                                   : novo;
            if (staro.izid == GesloShramba::Izid::Napaka ||
                (staro.izid == GesloShramba::Izid::Uspeh &&
                 !shramba.shrani(kljuc(id), staro.geslo))) {
                odpoved(); // taken over at a later run
                return;
            }
        }
        QSqlDatabase baza = db();
        Transakcija t(baza);
        QSqlQuery u(baza);
        if (t.odprta() && u.exec(QStringLiteral("UPDATE namestitev SET stari_kljuci = 0")))
            t.commit();
        stariKljuci = false;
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
            if (!shrambaGesel().shrani(kljuc(id), geslo)) {
                odpoved(); // stays in the file; tried again at a later run
                return;
            }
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

const QString BazaPodjetij::opombaBrezShrambe =
    QStringLiteral("Shramba gesel ni na voljo, zato se gesla shranjujejo v zbirko podatkov.");

BazaPodjetij::BazaPodjetij(GesloShramba *shramba) : d(std::make_unique<Impl>()) {
    d->shramba = shramba;
    d->obOpombi = &obOpombi;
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
QString BazaPodjetij::oznakaNamestitve() const {
    return d->oznaka;
}

Izid<void> BazaPodjetij::odpri(const QString &pot, NacinOdpiranja nacin) {
    zapri();
    const QFileInfo info(pot);
    if (!info.isFile())
        return Izid<void>::napaka(QStringLiteral("Datoteka %1 ne obstaja.").arg(pot));
    if (!jeDatotekaSQLite(pot))
        return Izid<void>::napaka(QStringLiteral("Datoteka %1 ni zbirka podatkov.").arg(pot));

    const QString absolutna = info.absoluteFilePath();
    QString oznaka;
    bool stariKljuci = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->ime);
        // mode=rw (ro for reading only): SQLite must never create the file.
        const bool samoBranje = nacin == NacinOdpiranja::Branje;
        db.setDatabaseName(QUrl::fromLocalFile(absolutna).toString(QUrl::FullyEncoded) +
                           (samoBranje ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(samoBranje
                                 ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0;"
                                                  "QSQLITE_OPEN_READONLY")
                                 : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
        auto neuspeh = [&](const QString &sporocilo) {
            db.close();
            return Izid<void>::napaka(sporocilo);
        };
        if (!db.open())
            return neuspeh(besediloNapake(db.lastError()));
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
        // The register's identifier, made on first use. This write also finds a file that may
        // only be read: SQLite opens such a file without complaint, cannot hold it exclusively,
        // and refuses only the first write.
        if (napaka.isEmpty() && !samoBranje) {
            QSqlQuery n(db);
            const bool zapisano =
                n.exec(QLatin1String(tabelaNamestitve)) &&
                n.prepare(QStringLiteral("INSERT OR IGNORE INTO namestitev (ID, oznaka, "
                                         "stari_kljuci) VALUES (1, ?, (SELECT count(*) > 0 FROM "
                                         "podjetja))"));
            if (zapisano)
                n.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
            if (!zapisano || !n.exec()) {
                napaka = QStringLiteral("V datoteko %1 ni mogoče pisati (%2).")
                             .arg(pot, napakaPoizvedbe(n));
            } else if (!n.exec(QStringLiteral("SELECT oznaka, stari_kljuci FROM namestitev")) ||
                       !n.next()) {
                napaka = napakaPoizvedbe(n);
            } else {
                oznaka = n.value(0).toString();
                stariKljuci = n.value(1).toBool();
            }
        }
        if (!napaka.isEmpty()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return neuspeh(napaka);
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            return neuspeh(napakaPoizvedbe(q));
    }
    d->pot = absolutna;
    d->odprta = true;
    d->oznaka = oznaka;
    d->stariKljuci = stariKljuci;
    if (nacin == NacinOdpiranja::Branje)
        return {}; // passwords, if read at all, only from the file
    if (!d->shrambaOdpovedala) {
        d->vShrambi = d->shrambaGesel().dosegljiva();
        // A store that does not answer now is not asked again in this run.
        d->shrambaOdpovedala = !d->vShrambi;
    }
    d->prevzemiStareKljuce();
    d->preseliGesla();
    if (!d->vShrambi && d->imaZapisanaGesla())
        d->samoLastnik();
    return {};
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
    d->oznaka.clear();
    d->stariKljuci = false;
}

Izid<void> BazaPodjetij::upgrade_db() {
    return upgrade_db(DeploySettings::current());
}

Izid<void> BazaPodjetij::upgrade_db(const DeploySettings &nastavitve) {
    if (!d->odprta)
        return Izid<void>::napaka(zbirkaNiOdprta);
    const QStringList obstojeci = d->stolpci();
    if (obstojeci.isEmpty())
        return Izid<void>::napaka(QStringLiteral("Tabele podjetja ni mogoče prebrati."));
    {
        QSqlDatabase db = d->db();
        Transakcija t(db);
        if (!t.odprta())
            return Izid<void>::napaka(besediloNapake(db.lastError()));
        QSqlQuery q(db);
        for (const DodatniStolpec &s : dodatniStolpci) {
            if (obstojeci.contains(QLatin1String(s.ime), Qt::CaseInsensitive))
                continue;
            if (!q.exec(QLatin1String(s.stavek)))
                return Izid<void>::napaka(napakaPoizvedbe(q));
        }
        if (!q.exec(QLatin1String(tabelaOddaj)) || !q.exec(QLatin1String(indeksOddaj)))
            return Izid<void>::napaka(napakaPoizvedbe(q));
        if (!t.commit())
            return Izid<void>::napaka(besediloNapake(db.lastError()));
    }

    // Companies on the preset mail server, under its current or former name (exact
    // comparison), get the current preset account. No preset host deployed: nothing matches.
    const QString &gostitelj = nastavitve.preset_smtp_host;
    const QString &prejsnji = nastavitve.preset_smtp_former_host;
    if (gostitelj.isEmpty())
        return {};
    auto vrstice = preberiVse();
    if (!vrstice)
        return Izid<void>::napaka(QStringLiteral("Tabele podjetja ni mogoče prebrati."));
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
        if (const Izid<qint64> shranjeno = shrani(novo); !shranjeno)
            return Izid<void>::napaka(QStringLiteral("Podjetja %1 ni mogoče shraniti: %2")
                                          .arg(p.ime, shranjeno.sporocilo()));
    }
    return {};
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

Izid<qint64> BazaPodjetij::shrani(const Podjetje &p) {
    using I = Izid<qint64>;
    if (!d->odprta)
        return I::napaka(zbirkaNiOdprta);
    QSqlDatabase db = d->db();
    Transakcija t(db);
    if (!t.odprta())
        return I::napaka(besediloNapake(db.lastError()));
    QStringList imena;
    QStringList oznake;
    QStringList dodelitve;
    for (const PoljePodjetja &polje : poljaPodjetja) {
        imena << QString::fromLatin1(polje.stolpec);
        oznake << QStringLiteral("?");
        dodelitve << imena.back() + QStringLiteral(" = ?");
    }
    const QString sql =
        p.ID == 0 ? QStringLiteral("INSERT INTO podjetja (%1) VALUES (%2)")
                        .arg(imena.join(u','), oznake.join(u','))
                  : QStringLiteral("UPDATE podjetja SET %1 WHERE ID = ?").arg(dodelitve.join(u','));
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return I::napaka(napakaPoizvedbe(q));
    if (!d->vShrambi && !p.geslo.isEmpty())
        d->samoLastnik(); // before the password reaches the file or its journal
    for (const PoljePodjetja &polje : poljaPodjetja) {
        if (jeGeslo(polje))
            q.addBindValue(d->vShrambi ? zapisanPwd({}) : zapisanPwd(EnDeCrypt(p.geslo)));
        else
            q.addBindValue(izPodjetja(polje, p));
    }
    if (p.ID != 0)
        q.addBindValue(p.ID);
    if (!q.exec())
        return I::napaka(napakaPoizvedbe(q));
    qint64 id = p.ID;
    if (id == 0) {
        id = q.lastInsertId().toLongLong();
    } else if (q.numRowsAffected() != 1) {
        return I::napaka(QStringLiteral("Podjetja ni več v zbirki podatkov."));
    }
    q.finish();

    // The store entry follows the row: written before the commit, put back if the commit fails.
    // A store that fails is left for the rest of the run, and the password joins the row.
    std::optional<GesloShramba::Branje> prej;
    if (d->vShrambi) {
        GesloShramba &shramba = d->shrambaGesel();
        const QString kljuc = d->kljuc(id);
        const GesloShramba::Branje b = shramba.preberi(kljuc);
        const bool zapisano =
            b.izid != GesloShramba::Izid::Napaka &&
            (p.geslo.isEmpty() ? shramba.izbrisi(kljuc) : shramba.shrani(kljuc, p.geslo));
        if (zapisano) {
            prej = b;
        } else {
            d->odpoved();
            if (!p.geslo.isEmpty()) {
                d->samoLastnik();
                QSqlQuery u(db);
                u.prepare(QStringLiteral("UPDATE podjetja SET pwd = ? WHERE ID = ?"));
                u.addBindValue(zapisanPwd(EnDeCrypt(p.geslo)));
                u.addBindValue(id);
                if (!u.exec())
                    return I::napaka(napakaPoizvedbe(u));
            }
        }
    }
    if (!d->vShrambi && !p.geslo.isEmpty()) {
        d->samoLastnik(); // the journal may have been created by this write
        d->opomba();
    }
    if (t.commit())
        return id;
    const QString napaka = besediloNapake(db.lastError());
    if (prej) {
        GesloShramba &shramba = d->shrambaGesel();
        if (prej->izid == GesloShramba::Izid::Uspeh)
            shramba.shrani(d->kljuc(id), prej->geslo);
        else
            shramba.izbrisi(d->kljuc(id));
    }
    return I::napaka(napaka);
}

Izid<void> BazaPodjetij::izbrisi(qint64 id) {
    if (!d->odprta)
        return Izid<void>::napaka(zbirkaNiOdprta);
    QSqlDatabase db = d->db();
    Transakcija t(db);
    if (!t.odprta())
        return Izid<void>::napaka(besediloNapake(db.lastError()));
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM podjetja WHERE ID = ?")))
        return Izid<void>::napaka(napakaPoizvedbe(q));
    q.addBindValue(id);
    if (!q.exec())
        return Izid<void>::napaka(napakaPoizvedbe(q));
    if (q.numRowsAffected() != 1)
        return Izid<void>::napaka(QStringLiteral("Podjetja ni več v zbirki podatkov."));
    if (!t.commit())
        return Izid<void>::napaka(besediloNapake(db.lastError()));
    // An entry left behind when the store fails belongs to an ID that is never given again.
    if (d->vShrambi && !d->shrambaGesel().izbrisi(d->kljuc(id)))
        d->odpoved();
    return {};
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
        return Izid<int>::napaka(zbirkaNiOdprta);
    QSqlQuery q(d->db());
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM datumi WHERE datum = ? AND davcna = ?")))
        return Izid<int>::napaka(napakaPoizvedbe(q));
    q.addBindValue(datum);
    q.addBindValue(davcna);
    if (!q.exec() || !q.next())
        return Izid<int>::napaka(napakaPoizvedbe(q));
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

Izid<qint64> BazaPodjetij::zapisiOddajo(const Oddaja &o) {
    using I = Izid<qint64>;
    if (!d->odprta)
        return I::napaka(zbirkaNiOdprta);
    QSqlDatabase db = d->db();
    Transakcija transakcija(db);
    if (!transakcija.odprta())
        return I::napaka(besediloNapake(db.lastError()));
    QSqlQuery q(db);
    if (!q.exec(QLatin1String(tabelaOddaj)) || !q.exec(QLatin1String(indeksOddaj)))
        return I::napaka(napakaPoizvedbe(q));
    if (!q.prepare(QStringLiteral("INSERT INTO datumi (davcna, datum) VALUES (?, ?)")))
        return I::napaka(napakaPoizvedbe(q));
    q.addBindValue(o.davcna);
    q.addBindValue(o.datum);
    if (!q.exec())
        return I::napaka(napakaPoizvedbe(q));
    if (!q.prepare(QStringLiteral("INSERT INTO oddaje (%1) VALUES "
                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(QLatin1String(stolpciOddaj).mid(4)))) // all but ID
        return I::napaka(napakaPoizvedbe(q));
    // The local time keeps the offset it had, whatever the zone of a later run.
    const QDateTime lokalno = o.lokalno.toOffsetFromUtc(o.lokalno.offsetFromUtc());
    // An empty text is stored as one: a null one would be taken for NULL.
    const auto neNull = [](const QString &b) {
        return QVariant(b.isNull() ? QStringLiteral("") : b);
    };
    for (const QVariant &v :
         {neNull(o.davcna), neNull(o.datum), neNull(o.stevilka), neNull(o.datoteka),
          QVariant(o.vrstic), neNull(o.znesek), neNull(o.sha256), neNull(o.sha256Seznama),
          neNull(o.messageId), neNull(o.odgovor), neNull(o.cas.toUTC().toString(Qt::ISODate)),
          neNull(lokalno.toString(Qt::ISODate)), neNull(o.verzija), neNull(o.porocilo),
          neNull(o.kopija)})
        q.addBindValue(v);
    if (!q.exec())
        return I::napaka(napakaPoizvedbe(q));
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    if (!transakcija.commit())
        return I::napaka(besediloNapake(db.lastError()));
    return id;
}

Izid<std::vector<Oddaja>> BazaPodjetij::oddaje(const QString &davcna) {
    return d->oddaje(davcna, {}, {}, 0);
}

Izid<std::optional<Oddaja>> BazaPodjetij::zadnjaOddaja(const QString &davcna,
                                                       const QString &sha256Seznama) {
    using I = Izid<std::optional<Oddaja>>;
    auto najdene = d->oddaje(davcna, QStringLiteral(" AND sha256_seznama = ?"), sha256Seznama, 1);
    if (!najdene)
        return I::napaka(najdene.sporocilo());
    if (najdene->empty())
        return std::optional<Oddaja>();
    return std::optional<Oddaja>(std::move(najdene->front()));
}
