#pragma once

#include "izid.h"
#include "oddaja.h"
#include "podjetje.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GesloShramba;
struct DeploySettings;

// Complement of every UTF-16 code unit; its own inverse. The one encoding of the `pwd` column.
QString EnDeCrypt(const QString &Value);

// Sentences put before the database's own message when it is shown to the user.
inline const QString niMogoceOdpreti = QStringLiteral("Zbirke podatkov ni mogoče odpreti: ");
inline const QString niMogoceShraniti = QStringLiteral("Podatkov ni mogoče shraniti: ");
// Stands in for the database's own message when that message is empty.
inline const QString napakaZbirke = QStringLiteral("Napaka zbirke podatkov.");
inline const QString zbirkaNiOdprta = QStringLiteral("Zbirka podatkov ni odprta.");

// How the database is opened: exclusively at start-up (no other process can
// open the file while it stays open, and the open fails while another process holds it), for
// reading and writing at activation, or only for reading (by the command-line checker): then
// nothing is written, not even the register's identifier, and the credential store is not asked.
enum class NacinOdpiranja { Izkljucno, BranjePisanje, Branje };

// The company database data.mdb (SQLite): the company table `podjetja`, the payment-date
// register `datumi` and the record of accepted submissions `oddaje`. It never creates the file;
// it adds missing columns and tables, among them the one-row table `namestitev` with the random
// identifier of this register. Every write is one transaction.
// Mail passwords go to the credential store, keyed by that identifier and the company ID, while
// the store answers; otherwise into `pwd` encoded with EnDeCrypt, the file then kept readable by
// its owner only. A store that fails once is not asked again for the rest of the run.
class BazaPodjetij {
public:
    // `shramba`: the credential store; null means the system's (QtKeychain). Not owned.
    explicit BazaPodjetij(GesloShramba *shramba = nullptr);
    ~BazaPodjetij();
    BazaPodjetij(const BazaPodjetij &) = delete;
    BazaPodjetij &operator=(const BazaPodjetij &) = delete;

    // Opens an existing SQLite file with both tables for reading and writing. A missing file, a
    // file that is not an SQLite database, a damaged or locked one, and one that may only be
    // read fail, and the file is left untouched. Opened for reading only (Branje), a file that
    // may only be read is fine, and the file is never changed.
    Izid<void> odpri(const QString &pot, NacinOdpiranja nacin);
    void zapri();
    bool odprta() const;
    QString pot() const;

    // Adds the missing mail columns and the record of submissions, and refreshes the companies
    // that use the preset mail account.
    Izid<void> upgrade_db(const DeploySettings &nastavitve);
    Izid<void> upgrade_db(); // with DeploySettings::current()

    // The company table in ID order, passwords in plain form; nullopt on a database error.
    std::optional<std::vector<Podjetje>> preberiVse();
    std::optional<Podjetje> preberi(qint64 id);
    // Number of companies; -1 when the database is not open or fails.
    int steviloPodjetij();
    // Inserts (ID 0) or updates (by ID) one company in one transaction; returns its ID. A store
    // that fails here does not stop the save: the password goes into `pwd`.
    Izid<qint64> shrani(const Podjetje &podjetje);
    Izid<void> izbrisi(qint64 id);
    // Declared width of a text column of `podjetja` ("nvarchar(40)" gives 40); 0 when unlimited.
    int sirinaStolpca(const QString &stolpec);

    // The payment-date register: rows with this date ("dd.MM.yyyy") and tax number, or the
    // database's message.
    Izid<int> steviloDatumov(const QString &datum, const QString &davcna);
    // Records one sent list.
    bool dodajDatum(const QString &davcna, const QString &datum);

    // A list the server accepted: its row of the payment-date register and its record of
    // submission, both or neither. The record's ID.
    Izid<qint64> zapisiOddajo(const Oddaja &oddaja);
    // The records of submission of a company, the newest first.
    Izid<std::vector<Oddaja>> oddaje(const QString &davcna);
    // The newest record of a company of a list with this digest (Oddaja::sha256Seznama); none
    // when no such list was sent.
    Izid<std::optional<Oddaja>> zadnjaOddaja(const QString &davcna, const QString &sha256Seznama);

    // The current row that the company choice and the settings dialog share (0: none yet),
    // and whether the settings dialog has sorted the table by name since it was last read.
    qint64 trenutniID = 0;
    bool poImenu = false;

    // Whether passwords go to the credential store (false: into `pwd`); known after odpri().
    bool hraniVShrambi() const;
    // The random identifier of this register that keys its entries in the store; empty while
    // the database is closed.
    QString oznakaNamestitve() const;

    // Told once per run, for the status bar, when a password is kept in the database file
    // because the credential store is missing or failed.
    std::function<void(const QString &opomba)> obOpombi;
    static const QString opombaBrezShrambe;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
