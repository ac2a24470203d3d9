#pragma once

#include "izid.h"
#include "podjetje.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class GesloShramba;
struct DeploySettings;

// Complement of every UTF-16 code unit; its own inverse. The one encoding of the `pwd` column.
QString EnDeCrypt(const QString &Value);

// The outcome of an operation that can fail; `sporocilo` carries the database layer's message.
struct IzidBaze {
    bool uspeh = false;
    QString sporocilo;
    explicit operator bool() const { return uspeh; }
};

// How the database is opened: exclusively at the main window's creation (no other process can
// open the file while it stays open, and the open fails while another process holds it), or for
// reading and writing at activation.
enum class NacinOdpiranja { Izkljucno, BranjePisanje };

// The company database data.mdb (SQLite): the company table `podjetja` and the payment-date
// register `datumi`. It never creates the file or its tables; it only adds missing columns.
// Every write is one transaction. Mail passwords go to the credential store while one answers;
// otherwise into `pwd` encoded with EnDeCrypt, the file then kept readable by its owner only.
class BazaPodjetij {
public:
    // `shramba`: the credential store; null means the system's (QtKeychain). Not owned.
    explicit BazaPodjetij(GesloShramba *shramba = nullptr);
    ~BazaPodjetij();
    BazaPodjetij(const BazaPodjetij &) = delete;
    BazaPodjetij &operator=(const BazaPodjetij &) = delete;

    // Opens an existing SQLite file with both tables. A missing file, a file that is not an
    // SQLite database, a damaged or locked one fails, and the file is left untouched.
    IzidBaze odpri(const QString &pot, NacinOdpiranja nacin);
    void zapri();
    bool odprta() const;
    QString pot() const;

    // Adds the missing mail columns and refreshes the companies that use the preset mail account.
    IzidBaze upgrade_db(const DeploySettings &nastavitve);
    IzidBaze upgrade_db(); // with DeploySettings::current()

    // The company table in ID order, passwords in plain form; nullopt on a database error.
    std::optional<std::vector<Podjetje>> preberiVse();
    std::optional<Podjetje> preberi(qint64 id);
    // Number of companies; -1 when the database is not open or fails.
    int steviloPodjetij();
    // Inserts (ID 0) or updates (by ID) one company in one transaction; returns its ID.
    std::optional<qint64> shrani(const Podjetje &podjetje);
    bool izbrisi(qint64 id);
    // Declared width of a text column of `podjetja` ("nvarchar(40)" gives 40); 0 when unlimited.
    int sirinaStolpca(const QString &stolpec);

    // The payment-date register: rows with this date ("dd.MM.yyyy") and tax number, or the
    // database's message.
    Izid<int> steviloDatumov(const QString &datum, const QString &davcna);
    // Records one sent list.
    bool dodajDatum(const QString &davcna, const QString &datum);

    // The current row that the company choice and the settings dialog share (0: none yet),
    // and whether the settings dialog has sorted the table by name since it was last read.
    qint64 trenutniID = 0;
    bool poImenu = false;

    // Whether passwords go to the credential store (false: into `pwd`); known after odpri().
    bool hraniVShrambi() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
