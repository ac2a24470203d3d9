#include "nastavitve.h"

#include "deploysettings.h"
#include "workingstate.h"

namespace nastavitve {

const QString sporociloNepopolno =
    QStringLiteral("Prosim vpišite vse potrebne podatke!\r\rPotrebni podatki:\r(naziv, naslov, "
                   "elektronski naslov, davčna številka in številka pogodbe, SMTP naslov, ...)");

const QString vprasanjePrivzeto = QStringLiteral(
    "Nastavitve za pošiljanje elektronske pošte se nastavijo privzete. Ste prepričani?");

QString vprasanjeBrisanje(const QString &ime) {
    return QStringLiteral("Ste prepričani da želite brisati podjetje '") + ime +
           QStringLiteral("'?");
}

Omogoceno omogoceno(const Okoliscine &o) {
    Omogoceno r;
    r.novo = o.tabelaOdprta;
    r.zbrisi = o.tabelaOdprta && o.vrstic > 0;
    r.shrani = o.stanje != StanjeVrstice::Prikaz && !o.polja.naziv.isEmpty() &&
               !o.polja.naslov.isEmpty() && !o.polja.email.isEmpty();
    r.vRedu = o.vrstic > 0;
    // Exact comparison: the preset account is recognised only by its own host names.
    r.test = o.polja.smtp != o.privzetiStreznik && o.polja.smtp != o.prejsnjiStreznik;
    r.prijava = o.polja.user_required;
    return r;
}

bool podatkiPopolni(const Polja &p) {
    return !p.naziv.isEmpty() && !p.naslov.isEmpty() && !p.email.isEmpty() &&
           p.davcna.size() == 8 && p.pogodba.size() == 9 &&
           p.pogodba != QLatin1String("000000000") && p.smtp.size() > 3 && p.port.size() >= 2;
}

QString dopolniPogodbo(const QString &pogodba) {
    return pogodba.size() < 9 ? pogodba.rightJustified(9, u'0') : pogodba;
}

Polja izPodjetja(const Podjetje &p) {
    Polja r;
    r.naziv = p.ime;
    r.naslov = p.naslov;
    r.email = p.e_mail;
    r.davcna = p.davcna;
    r.pogodba = p.pogodba;
    r.k_ime = p.k_ime;
    r.k_priimek = p.k_priimek;
    r.k_tel = p.k_tel;
    r.smtp = p.smtp;
    r.port = p.port == 0 ? QString() : QString::number(p.port);
    r.sec_type = p.sec_type;
    r.user_required = p.user_required;
    r.username = p.username;
    r.geslo = p.geslo;
    return r;
}

Podjetje vPodjetje(const Polja &p, qint64 id) {
    Podjetje r;
    r.ID = id;
    r.ime = p.naziv;
    r.naslov = p.naslov;
    r.e_mail = p.email;
    r.davcna = p.davcna;
    r.pogodba = p.pogodba;
    r.k_ime = p.k_ime;
    r.k_priimek = p.k_priimek;
    r.k_tel = p.k_tel;
    r.smtp = p.smtp;
    r.user_required = p.user_required;
    r.username = p.username;
    r.geslo = p.geslo;
    r.port = p.port.toInt();
    r.sec_type = p.sec_type.isEmpty() ? QStringLiteral("BREZ") : p.sec_type;
    return r;
}

Polja novoPodjetje() {
    Polja p;
    p.sec_type = QStringLiteral("BREZ");
    p.port = QStringLiteral("25");
    p.user_required = false;
    return p;
}

void vpisiPrivzetiRacun(Polja &p, const DeploySettings &d) {
    p.smtp = d.preset_smtp_host;
    p.port = QStringLiteral("25");
    p.sec_type = QStringLiteral("BREZ");
    p.user_required = true;
    p.username = d.preset_smtp_user;
    p.geslo = d.preset_smtp_password;
}

void predajZaTest(const Polja &p, WorkingState &ws) {
    ws.email = p.email;
    ws.email_smtp = p.smtp;
    ws.email_port = p.port.toInt();
    ws.email_sec_type = p.sec_type;
    ws.email_user_required = p.user_required;
    ws.email_username = p.user_required ? p.username : QString();
    ws.email_password = p.user_required ? p.geslo : QString();
}

} // namespace nastavitve
