#include "izbira.h"

#include "workingstate.h"

namespace izbira {

void kopiraj(const Podjetje &p, WorkingState &ws) {
    ws.naziv = p.ime;
    ws.naslov = p.naslov;
    ws.email = p.e_mail;
    ws.davcna = p.davcna;
    ws.pogodba = p.pogodba;
    ws.k_ime = p.k_ime;
    ws.k_priimek = p.k_priimek;
    ws.k_tel = p.k_tel;
    ws.email_smtp = p.smtp;
    ws.email_port = p.port;
    ws.email_sec_type = p.sec_type;
    ws.email_user_required = p.user_required;
    ws.email_username = p.username;
    ws.email_password = p.geslo;
}

bool pripravljeno(const WorkingState &ws) {
    return !ws.naziv.isEmpty() && !ws.naslov.isEmpty() && !ws.email.isEmpty() &&
           ws.davcna.size() == 8 && ws.pogodba.size() == 9 &&
           ws.pogodba != QLatin1String("000000000");
}

QString sporociloNepripravljeno(const QString &naziv) {
    return QStringLiteral("Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: ") + naziv;
}

} // namespace izbira
