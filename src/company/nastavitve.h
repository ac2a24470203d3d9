#pragma once

#include "podjetje.h"

#include <QString>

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

// The texts of the dialog's fields as the user sees them.
struct Polja {
    QString naziv;
    QString naslov;
    QString email;
    QString davcna;
    QString pogodba;
    QString k_ime;
    QString k_priimek;
    QString k_tel;
    QString smtp;
    QString port;
    QString sec_type;
    bool user_required = false;
    QString username;
    QString geslo; // plain, as typed in the masked field

    bool operator==(const Polja &) const = default;
};

// What the enable rules look at.
struct Okoliscine {
    bool tabelaOdprta = false; // the register is open and can be changed
    int vrstic = 0;            // rows saved in the register
    StanjeVrstice stanje = StanjeVrstice::Prikaz;
    Polja polja;
    QString privzetiStreznik; // the preset mail server host
    QString prejsnjiStreznik; // the host the preset account used before
};

struct Omogoceno {
    bool novo = false;
    bool zbrisi = false;
    bool shrani = false;
    bool vRedu = false;
    bool test = false;
    bool prijava = false; // user name and password fields

    bool operator==(const Omogoceno &) const = default;
};

Omogoceno omogoceno(const Okoliscine &o);

// True when the fields hold everything a company needs before the dialog may close.
bool podatkiPopolni(const Polja &p);

// The contract number with zeros in front up to 9 characters; longer values stay as they are.
QString dopolniPogodbo(const QString &pogodba);

// The fields showing a company, and a company made of the fields. A port of 0 (an empty column)
// shows as an empty field; an empty security kind is saved as "BREZ".
Polja izPodjetja(const Podjetje &p);
Podjetje vPodjetje(const Polja &p, qint64 id);

// Presets of a new company.
Polja novoPodjetje();

// Writes the preset mail account into the fields.
void vpisiPrivzetiRacun(Polja &p, const DeploySettings &d);

// Hands the mail settings of the fields to the shared state for a test mail.
void predajZaTest(const Polja &p, WorkingState &ws);

QString vprasanjeBrisanje(const QString &ime);
extern const QString sporociloNepopolno;
extern const QString vprasanjePrivzeto;

} // namespace nastavitve
