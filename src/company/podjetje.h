#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <variant>
#include <vector>

class WorkingState;

// One row of the company table `podjetja`, every column. The password is held in plain form;
// where it is kept (the credential store or the `pwd` column) is the database's business.
struct Podjetje {
    qint64 ID = 0; // assigned by the database; 0 for a company not saved yet
    QString ime;
    QString naslov;
    QString e_mail;
    QString davcna;
    QString pogodba;
    QString k_ime;
    QString k_priimek;
    QString k_tel;
    QString smtp;
    bool user_required = false;
    QString username;
    QString geslo; // plain password (the column `pwd` holds it encoded, or nothing)
    int port = 0;
    QString sec_type;

    bool operator==(const Podjetje &) const = default;
};

// A field of the same type in a company and in the working state, which holds the chosen one.
template <class T> struct ClanPodjetja {
    T Podjetje::*podjetje;
    T WorkingState::*stanje;
};

// Where one of a company's fields lives: its column in `podjetja`, its member in Podjetje and in
// the working state, and the control of the settings dialog that shows it.
struct PoljePodjetja {
    const char *stolpec;
    const char *kontrola;
    std::variant<ClanPodjetja<QString>, ClanPodjetja<bool>, ClanPodjetja<int>> clan;
    bool zaTestniMail; // handed to the mail window for a test mail
};

// Every field but ID, in the column order of `podjetja`. The SQL, the copy of the chosen company
// into the working state and the settings dialog's fields all follow this one table.
extern const std::array<PoljePodjetja, 14> poljaPodjetja;

// The password field: its column holds the encoded form, or nothing while a store keeps it.
bool jeGeslo(const PoljePodjetja &p);

// Sorts companies by name as a Slovenian reader expects (Č after C, Š after S, Ž after Z); ties
// keep their order.
void urediPoImenu(std::vector<Podjetje> &podjetja);
