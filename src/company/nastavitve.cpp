#include "nastavitve.h"

#include "deploysettings.h"
#include "stevila.h"
#include "workingstate.h"

namespace nastavitve {

const QString sporociloNepopolno =
    QStringLiteral("Prosim vpišite vse potrebne podatke!\r\rPotrebni podatki:\r(naziv, naslov, "
                   "elektronski naslov, davčna številka in številka pogodbe, SMTP naslov, ...)");

const QString vprasanjePrivzeto = QStringLiteral(
    "Nastavitve za pošiljanje elektronske pošte se nastavijo privzete. Ste prepričani?");

const QString vprasanjeNeshranjeno =
    QStringLiteral("Podatki podjetja so spremenjeni. Želite spremembe shraniti?");

QString vprasanjeBrisanje(const QString &ime) {
    return QStringLiteral("Ste prepričani da želite brisati podjetje '") + ime +
           QStringLiteral("'?");
}

Omogoceno omogoceno(const Okoliscine &o) {
    Omogoceno r;
    r.novo = o.tabelaOdprta;
    r.zbrisi = o.tabelaOdprta && o.vrstic > 0;
    r.shrani = o.stanje != StanjeVrstice::Prikaz && !o.polja.ime.isEmpty() &&
               !o.polja.naslov.isEmpty() && !o.polja.e_mail.isEmpty();
    r.vRedu = o.vrstic > 0;
    // Exact comparison: the preset account is recognised only by its own host names.
    r.test = o.polja.smtp != o.privzetiStreznik && o.polja.smtp != o.prejsnjiStreznik;
    r.prijava = o.polja.user_required;
    // Without a deployed preset account the button would only blank the mail settings.
    r.privzeto = !o.privzetiStreznik.isEmpty();
    return r;
}

bool podatkiPopolni(const Podjetje &p, const QString &vrata) {
    return !p.ime.isEmpty() && !p.naslov.isEmpty() && !p.e_mail.isEmpty() && p.davcna.size() == 8 &&
           p.pogodba.size() == 9 && p.pogodba != QLatin1String("000000000") && p.smtp.size() > 3 &&
           vrata.size() >= 2 && vrataIzBesedila(vrata).has_value();
}

QString dopolniPogodbo(const QString &pogodba) {
    return pogodba.size() < 9 ? pogodba.rightJustified(9, u'0') : pogodba;
}

QString besediloVrat(int vrata) {
    return vrata == 0 ? QString() : QString::number(vrata);
}

std::optional<int> vrataIzBesedila(QStringView besedilo) {
    const std::optional<quint64> vrata = preberiStevke(besedilo, 65535);
    if (!vrata || *vrata == 0)
        return std::nullopt;
    return int(*vrata);
}

Podjetje zaShranjevanje(Podjetje p) {
    if (p.sec_type.isEmpty())
        p.sec_type = QStringLiteral("BREZ");
    return p;
}

Podjetje novoPodjetje() {
    Podjetje p;
    p.sec_type = QStringLiteral("BREZ");
    p.port = 25;
    p.user_required = false;
    return p;
}

void vpisiPrivzetiRacun(Podjetje &p, const DeploySettings &d) {
    p.smtp = d.preset_smtp_host;
    p.port = 25;
    p.sec_type = QStringLiteral("BREZ");
    p.user_required = true;
    p.username = d.preset_smtp_user;
    p.geslo = d.preset_smtp_password;
}

void predajZaTest(const Podjetje &p, WorkingState &ws) {
    for (const PoljePodjetja &polje : poljaPodjetja) {
        if (polje.zaTestniMail)
            std::visit([&](const auto &c) { ws.*c.stanje = p.*c.podjetje; }, polje.clan);
    }
    if (!p.user_required) {
        ws.email_username.clear();
        ws.email_password.clear();
    }
}

} // namespace nastavitve
