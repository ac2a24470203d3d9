/*
 * Defines the one table that ties each company field to its column, its dialog control and its
 * members in Podjetje and the working state, plus two helpers over companies: finding the password
 * entry and sorting by name.
 */
#include "podjetje.h"

#include "workingstate.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {
// T is deduced from both member pointers, so pairing a company field with a working-state member
// of another type fails to compile instead of linking mismatched members.
template <class T>
constexpr decltype(PoljePodjetja::clan) clan(T Podjetje::*p, T WorkingState::*s) {
    return ClanPodjetja<T>{p, s};
}
} // namespace

const std::array<PoljePodjetja, 14> poljaPodjetja{{
    {"ime", "Naziv1", clan(&Podjetje::ime, &WorkingState::naziv), false},
    {"naslov", "Naslov1", clan(&Podjetje::naslov, &WorkingState::naslov), false},
    {"e_mail", "E_mail1", clan(&Podjetje::e_mail, &WorkingState::email), true},
    {"davcna", "Davcna1", clan(&Podjetje::davcna, &WorkingState::davcna), false},
    {"pogodba", "Pogodba1", clan(&Podjetje::pogodba, &WorkingState::pogodba), false},
    {"k_ime", "DBEdit1", clan(&Podjetje::k_ime, &WorkingState::k_ime), false},
    {"k_priimek", "DBEdit2", clan(&Podjetje::k_priimek, &WorkingState::k_priimek), false},
    {"k_tel", "DBEdit3", clan(&Podjetje::k_tel, &WorkingState::k_tel), false},
    {"smtp", "smtp1", clan(&Podjetje::smtp, &WorkingState::email_smtp), true},
    {"user_required", "user_required1",
     clan(&Podjetje::user_required, &WorkingState::email_user_required), true},
    {"username", "username1", clan(&Podjetje::username, &WorkingState::email_username), true},
    {"pwd", "pass1", clan(&Podjetje::geslo, &WorkingState::email_password), true},
    {"port", "port1", clan(&Podjetje::port, &WorkingState::email_port), true},
    {"sec_type", "sec_type1", clan(&Podjetje::sec_type, &WorkingState::email_sec_type), true},
}};

// Recognised by member pointer, not by column or control name, and only among the QString entries,
// so an entry of any other type never matches.
bool jeGeslo(const PoljePodjetja &p) {
    const auto *c = std::get_if<ClanPodjetja<QString>>(&p.clan);
    return c && c->podjetje == &Podjetje::geslo;
}

void urediPoImenu(std::vector<Podjetje> &podjetja) {
    // Names are compared by Slovenian collation rules rather than by code unit values; the
    // collator is built anew on each call.
    const QCollator slovensko(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    std::stable_sort(podjetja.begin(), podjetja.end(), [&](const Podjetje &a, const Podjetje &b) {
        return slovensko.compare(a.ime, b.ime) < 0;
    });
}
