#pragma once

#include "podjetje.h"

#include <QString>
#include <QStringView>

#include <optional>

#include <vector>

class WorkingState;
struct DeploySettings;

// Logic of the company settings dialog that needs no widgets: which commands are available,
// whether the shown company may be left, the contract-number padding and the mail-account
// presets.
namespace nastavitve {

// The state of the row the dialog shows.
enum class StanjeVrstice {
    Prikaz,   // shown, unchanged
    Urejanje, // a field was changed
    Dodajanje // a new row, not saved yet
};

// What the enable rules look at.
struct Okoliscine {
    bool tabelaOdprta = false; // the register is open and can be changed
    int vrstic = 0;            // rows saved in the register
    StanjeVrstice stanje = StanjeVrstice::Prikaz;
    Podjetje polja;           // what the fields show
    QString privzetiStreznik; // the preset mail server host
    QString prejsnjiStreznik; // the host the preset account used before
};

struct Omogoceno {
    bool novo = false;
    bool zbrisi = false;
    bool shrani = false;
    bool vRedu = false;
    bool test = false;
    bool prijava = false;  // user name and password fields
    bool privzeto = false; // "privzeta nastavitev": only when a preset account is deployed

    bool operator==(const Omogoceno &) const = default;
};

Omogoceno omogoceno(const Okoliscine &o);

// A field that keeps the dialog from closing: its control (named as in poljaPodjetja) and what
// it lacks.
struct NepopolnoPolje {
    const char *kontrola;
    QString razlog;
};
// The first such field in the dialog's order; nullopt when the fields hold everything a company
// needs before the dialog may close. `vrata` is the port field's text: at least two characters
// and a port from 1 to 65535.
std::optional<NepopolnoPolje> prvoNepopolno(const Podjetje &polja, const QString &vrata);
bool podatkiPopolni(const Podjetje &polja, const QString &vrata);
// The refusal: the general sentence, then the field and what it lacks.
QString sporociloNepopolnoPolje(const NepopolnoPolje &polje);

// Another company of `vrstice` (not the one with `razenID`) that has the tax number; null when
// none has.
const Podjetje *zDavcno(const std::vector<Podjetje> &vrstice, const QString &davcna,
                        qint64 razenID);
// Asked before saving a company whose tax number `drugo` already has.
QString vprasanjeIsteDavcne(const QString &davcna, const QString &drugo);

// The contract number with zeros in front up to 9 characters; longer values stay as they are.
QString dopolniPogodbo(const QString &pogodba);

// The port field's text for a stored port: 0 (an empty column) is an empty field.
QString besediloVrat(int vrata);
// The port in the field's text: ASCII digits only (leading zeros allowed), from 1 to 65535.
std::optional<int> vrataIzBesedila(QStringView besedilo);

// The company as "&Shrani" writes it: an empty security kind becomes "BREZ".
Podjetje zaShranjevanje(Podjetje p);

// Presets of a new company.
Podjetje novoPodjetje();

// Writes the preset mail account into the fields.
void vpisiPrivzetiRacun(Podjetje &p, const DeploySettings &d);

// Hands the mail settings of the fields to the shared state for a test mail; without a login
// the user name and password go empty.
void predajZaTest(const Podjetje &p, WorkingState &ws);

QString vprasanjeBrisanje(const QString &ime);
extern const QString sporociloNepopolno;
extern const QString vprasanjePrivzeto;
// Asked when the dialog is closed other than through "V redu" while a row has unsaved changes.
extern const QString vprasanjeNeshranjeno;

} // namespace nastavitve
