/*
 * Widget-free rules of the company settings dialog: which buttons are enabled, the ordered
 * completeness check that names the first lacking field, the duplicate tax-number lookup, the port
 * text conversions and the presets written for a new company or the preset mail account. The
 * dialog builds an Okoliscine from its controls and gets back an Omogoceno. prvoNepopolno decides
 * whether the dialog may close. predajZaTest moves the field values into WorkingState for the
 * test-mail path.
 */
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

// Each flag is computed on its own from the snapshot in o; no flag depends on another.
Omogoceno omogoceno(const Okoliscine &o) {
    Omogoceno r;
    r.novo = o.tabelaOdprta;
    r.zbrisi = o.tabelaOdprta && o.vrstic > 0;
    // Saving needs a changed or new row and the three text fields; the tax and contract numbers
    // are checked only by prvoNepopolno when the dialog closes.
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

// Checks run top to bottom and the first failure wins, so the dialog focuses the highest lacking
// field. Example: an empty name and a bad port give "Naziv1".
std::optional<NepopolnoPolje> prvoNepopolno(const Podjetje &p, const QString &vrata) {
    const auto dolzina = [](const QString &vrednost) { return QString::number(vrednost.size()); };
    if (p.ime.isEmpty())
        return NepopolnoPolje{"Naziv1", QStringLiteral("Naziv podjetja ni vpisan.")};
    if (p.naslov.isEmpty())
        return NepopolnoPolje{"Naslov1", QStringLiteral("Naslov podjetja ni vpisan.")};
    if (p.e_mail.isEmpty())
        return NepopolnoPolje{"E_mail1", QStringLiteral("E-mail naslov ni vpisan.")};
    if (p.davcna.isEmpty())
        return NepopolnoPolje{"Davcna1", QStringLiteral("Davčna št. podjetja ni vpisana.")};
    if (p.davcna.size() != 8)
        return NepopolnoPolje{"Davcna1",
                              QStringLiteral("Davčna št. podjetja mora imeti 8 znakov (vpisanih: "
                                             "%1).")
                                  .arg(dolzina(p.davcna))};
    if (p.pogodba.isEmpty())
        return NepopolnoPolje{"Pogodba1", QStringLiteral("Št. kolektivne pogodbe ni vpisana.")};
    if (p.pogodba.size() != 9)
        return NepopolnoPolje{"Pogodba1",
                              QStringLiteral("Št. kolektivne pogodbe mora imeti 9 znakov "
                                             "(vpisanih: %1).")
                                  .arg(dolzina(p.pogodba))};
    if (p.pogodba == QLatin1String("000000000"))
        return NepopolnoPolje{"Pogodba1",
                              QStringLiteral("Št. kolektivne pogodbe ne sme biti 000000000.")};
    if (p.smtp.isEmpty())
        return NepopolnoPolje{"smtp1",
                              QStringLiteral("Strežnik za odhodno pošto (SMTP) ni vpisan.")};
    // At least 4 characters are needed: "a.bc" passes, "a.b" fails with "(vpisanih: 3)".
    if (p.smtp.size() <= 3)
        return NepopolnoPolje{"smtp1",
                              QStringLiteral("Strežnik za odhodno pošto (SMTP) mora imeti več "
                                             "kot 3 znake (vpisanih: %1).")
                                  .arg(dolzina(p.smtp))};
    if (vrata.isEmpty())
        return NepopolnoPolje{"port1", QStringLiteral("Vrata za odhodni strežnik niso vpisana.")};
    // The length test comes first, so "8" is refused even though port 8 is within range.
    if (vrata.size() < 2 || !vrataIzBesedila(vrata))
        return NepopolnoPolje{"port1",
                              QStringLiteral("Vrata za odhodni strežnik morajo biti število od 1 "
                                             "do 65535, zapisano z vsaj dvema števkama.")};
    return std::nullopt;
}

bool podatkiPopolni(const Podjetje &p, const QString &vrata) {
    return !prvoNepopolno(p, vrata);
}

QString sporociloNepopolnoPolje(const NepopolnoPolje &polje) {
    return sporociloNepopolno + QStringLiteral("\r\r") + polje.razlog;
}

// Linear scan that returns the first match. Skipping razenID keeps a company being edited from
// matching its own stored row.
const Podjetje *zDavcno(const std::vector<Podjetje> &vrstice, const QString &davcna,
                        qint64 razenID) {
    for (const Podjetje &p : vrstice)
        if (p.ID != razenID && p.davcna == davcna)
            return &p;
    return nullptr;
}

QString vprasanjeIsteDavcne(const QString &davcna, const QString &drugo) {
    return QStringLiteral("Davčno številko %1 ima v registru že podjetje '%2'.\rŽelite podjetje "
                          "vseeno shraniti?")
        .arg(davcna, drugo);
}

QString dopolniPogodbo(const QString &pogodba) {
    // Example: "1234" becomes "000001234"; "1234567890" stays as it is; an empty value becomes
    // "000000000", which prvoNepopolno then refuses.
    return pogodba.size() < 9 ? pogodba.rightJustified(9, u'0') : pogodba;
}

QString besediloVrat(int vrata) {
    return vrata == 0 ? QString() : QString::number(vrata);
}

std::optional<int> vrataIzBesedila(QStringView besedilo) {
    // preberiStevke is given 65535 as its upper limit. Zero is refused here, so "0" and "00" give
    // nullopt, and the validator and vrednost treat them as no port.
    const std::optional<quint64> vrata = preberiStevke(besedilo, 65535);
    if (!vrata || *vrata == 0)
        return std::nullopt;
    return int(*vrata);
}

Podjetje zaShranjevanje(Podjetje p) {
    // Only an empty security kind is replaced; any other text is kept unchanged.
    if (p.sec_type.isEmpty())
        p.sec_type = QStringLiteral("BREZ");
    return p;
}

// The other members keep their defaults from Podjetje, so name, address and numbers start empty.
Podjetje novoPodjetje() {
    Podjetje p;
    p.sec_type = QStringLiteral("BREZ");
    p.port = 25;
    p.user_required = false;
    return p;
}

// Only the mail members are overwritten; name, address, tax and contract numbers and contact
// fields are kept.
void vpisiPrivzetiRacun(Podjetje &p, const DeploySettings &d) {
    p.smtp = d.preset_smtp_host;
    p.port = 25;
    p.sec_type = QStringLiteral("BREZ");
    p.user_required = true;
    p.username = d.preset_smtp_user;
    p.geslo = d.preset_smtp_password;
}

// Only table entries marked zaTestniMail are copied. The login values are cleared afterwards, so a
// test without login never carries a user name or password left in the fields.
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
