#include "posodobitev.h"

#include "curlknjiznica.h"
#include "deploysettings.h"
#include "ftpodjemalec.h"
#include "imena.h"
#include "inifile.h"
#include "novprogram.h"
#include "podpis.h"
#include "prekinitev.h"
#include "tlsknjiznice.h"
#include "verzija.h"
#include "workingstate.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kFtp = QStringLiteral("FTP");
const QString kPassive = QStringLiteral("passive");
// A .sig file is one line of base64; anything much longer is not one.
constexpr qsizetype najvecPodpis = 4096;
// No file the server offers is larger; one whose size the server does not tell stops here.
constexpr qint64 najvecjaDatoteka = qint64(512) << 20;

Prikaz samoBesedilo(const QString &napredek) {
    Prikaz p;
    p.napredek = napredek;
    return p;
}

// Status1 emptied, ProgressTxt1 telling that files are being put in place.
Prikaz posodabljanje() {
    Prikaz p;
    p.status = QString();
    p.napredek = QStringLiteral("posodabljanje...");
    return p;
}

QString imeDatoteke(const QString &pot) {
    return QFileInfo(pot).fileName();
}

// With a trailing '/'.
QString mapaDatoteke(const QString &pot) {
    return QFileInfo(pot).absolutePath() + u'/';
}

// A sentence of ours, then the failing layer's own words on a line of their own.
QString sSporocilom(const QString &stavek, const QString &sporocilo) {
    return sporocilo.isEmpty() ? stavek : stavek + u'\n' + sporocilo;
}

QString neZapise(const QString &ime, const QString &mapa, const QString &sporocilo) {
    return sSporocilom(QStringLiteral("Datoteke %1 ni mogoče zapisati v mapo %2, zato ni nameščeno "
                                      "nič.")
                           .arg(ime, mapa),
                       sporocilo);
}

} // namespace

PosodobitevNastavitve PosodobitevNastavitve::iz(const DeploySettings &d) {
    PosodobitevNastavitve n;
    n.ftp_addr = d.ftp_addr;
    n.ftp_user = d.ftp_user;
    n.ftp_pass = d.ftp_pass;
    n.ftp_path = d.ftp_path;
    n.publisher_key = d.publisher_key;
    // Only an explicit "no" sends the password in clear; a missing or mistyped value does not.
    n.tls = d.ftp_tls.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0;
    n.ca_file = d.ca_file;
    return n;
}

PosodobitevMape PosodobitevMape::iz(const WorkingState &s) {
    PosodobitevMape m;
    m.program = s.completeName;
    m.pathName = s.pathName;
    m.tempPath = s.tempPath;
    if (s.pEnabled && !s.pHost.isEmpty()) {
        m.proxyHost = s.pHost;
        m.proxyPort = s.pPort;
    }
    return m;
}

bool pasivniNacin(const IniFile &ini, bool dosedanji) {
    if (!ini.valueExists(kFtp, kPassive))
        return dosedanji;
    return ini.readBool(kFtp, kPassive, true);
}

void izbrisiNedokoncanePosodobitve(const PosodobitevMape &mape) {
    const QStringList imena{imeDatoteke(mape.program), tlsknjiznice::libssl,
                            tlsknjiznice::libcrypto, imena::baza, imeSpomina};
    izbrisiNedokoncane(mapaDatoteke(mape.program), imena);
    if (mapaDatoteke(mape.program) != mape.pathName)
        izbrisiNedokoncane(mape.pathName, imena);
}

Izid<void> vrniPrejsnjiProgram(const QString &program) {
    return vrniPrejsnjo(program, program + QStringLiteral(".old"));
}

Posodobitev::Posodobitev(PosodobitevMape mape)
    : m_mape(std::move(mape)), m_prekinitev(std::make_shared<Prekinitev>()) {}

Posodobitev::~Posodobitev() = default;

void Posodobitev::prekini() {
    m_prekinitev->sprozi();
}

void Posodobitev::prikazi(const Prikaz &p) const {
    if (obPrikazu)
        obPrikazu(p);
}

IzidPosodobitve Posodobitev::zavrni(QString zakaj) {
    razlog = std::move(zakaj);
    return IzidPosodobitve::Zavrnjeno;
}

IzidPosodobitve Posodobitev::preveriPosodobitev(const PosodobitevNastavitve &nastavitve,
                                                bool pasivno) {
    razlog.clear();
    obvestilo.clear();
    knjizniceZamenjane = false;
    ftpVer.clear();
    // A file that cannot be read for its version is the running program all the same.
    appVer = verzijaDatoteke(m_mape.program).value_or(verzijaPrograma());
    dllVer = verzijaTlsKnjiznic(m_mape.pathName);

    // Without the publisher's key nothing could be trusted, so nothing is fetched.
    const std::optional<QByteArray> kljuc = javniKljuc(nastavitve.publisher_key);
    if (!kljuc)
        return zavrni(
            QStringLiteral("Posodobitve ni mogoče preveriti, ker v nastavitvah namestitve "
                           "ni veljavnega ključa izdajatelja (%1).")
                .arg(QLatin1String("publisher_key")));
    m_kljuc = *kljuc;

    FtpOdjemalec::Nastavitve n;
    n.streznik = nastavitve.ftp_addr;
    n.uporabnik = nastavitve.ftp_user;
    n.geslo = nastavitve.ftp_pass;
    n.mapa = nastavitve.ftp_path;
    n.pasivno = pasivno;
    n.tls = nastavitve.tls;
    n.caFile = nastavitve.ca_file;
    n.mejaCakanja = nastavitve.mejaCakanja;
    n.proxyHost = m_mape.proxyHost;
    n.proxyPort = m_mape.proxyPort;

    FtpOdjemalec::Dogodki d;
    d.stanje = [this](FtpStanje s) {
        Prikaz p;
        p.status = besediloStanja(s);
        prikazi(p);
    };
    d.zacetekPrenosa = [this] { prikazi(prikazZacetka(fileSize)); };
    d.napredek = [this](qint64 prejeto) { prikazi(prikazNapredka(prejeto, fileSize)); };
    d.konecPrenosa = [this] { prikazi(prikazKonca(fileSize)); };

    FtpOdjemalec ftp(std::move(n), std::move(d), m_prekinitev);
    m_ftp = &ftp;
    IzidPosodobitve izid;
    if (const FtpIzid p = ftp.povezi(); !p)
        izid = izidPrenosa(p.napaka(), QString());
    else
        izid = primerjajVerzije();
    ftp.prekini();
    m_ftp = nullptr;
    return izid;
}

IzidPosodobitve Posodobitev::izidPrenosa(const FtpNapaka &napaka, const QString &ime) {
    switch (napaka.vrsta) {
    case FtpNapaka::Vrsta::Povezava:
    case FtpNapaka::Vrsta::Streznik:
    case FtpNapaka::Vrsta::NiDatoteke:
        return IzidPosodobitve::NapakaPovezave;
    case FtpNapaka::Vrsta::Prekinjeno:
        return IzidPosodobitve::Prekinjeno;
    case FtpNapaka::Vrsta::BrezTls:
        return zavrni(QStringLiteral("Strežnik za posodobitve ne omogoča šifrirane povezave (FTP "
                                     "prek TLS), ki jo zahtevajo nastavitve namestitve (ftp_tls), "
                                     "zato posodobitve ni mogoče preveriti."));
    case FtpNapaka::Vrsta::Tls:
        return zavrni(sSporocilom(
            QStringLiteral("Šifrirane povezave s strežnikom za posodobitve ni bilo mogoče "
                           "vzpostaviti, ker njegovega potrdila ni mogoče preveriti."),
            napaka.opis));
    case FtpNapaka::Vrsta::Nepopolna:
        return zavrni(QStringLiteral("Datoteka %1 s strežnika za posodobitve ni prispela cela, "
                                     "zato ni nameščeno nič.")
                          .arg(ime));
    case FtpNapaka::Vrsta::Prevelika:
        return zavrni(QStringLiteral("Strežnik za posodobitve je za datoteko %1 poslal več "
                                     "podatkov, kot jih je napovedal, zato je prenos ustavljen in "
                                     "ni nameščeno nič.")
                          .arg(ime));
    case FtpNapaka::Vrsta::Naslov:
        return zavrni(QStringLiteral("Naslov strežnika za posodobitve v nastavitvah namestitve "
                                     "(ftp_addr) ni veljaven."));
    case FtpNapaka::Vrsta::BrezKnjiznice:
        return zavrni(QStringLiteral("Posodobitve ni mogoče preveriti, ker v sistemu ni knjižnice "
                                     "libcurl (%1).")
                          .arg(QLatin1String(curlImeKnjiznice)));
    case FtpNapaka::Vrsta::Lokalno:
        break;
    }
    return zavrni(
        sSporocilom(QStringLiteral("Prenosa s strežnika za posodobitve ni bilo mogoče dokončati."),
                    napaka.opis));
}

IzidPosodobitve Posodobitev::primerjajVerzije() {
    // The folder was entered when connecting. The version list comes first: it names the
    // digest of every file fetched after it, the database included.
    if (const Konec k = prenesiSeznam())
        return *k;
    if (!QFile::exists(m_mape.pathName + imena::baza)) {
        if (const Konec k = prenesiBazo())
            return *k;
    }
    if (ftpVer[1] != dllVer) {
        if (const Konec k = posodobiSSL())
            return *k;
    }
    if (ftpVer[0] != appVer) {
        if (const Konec k = posodobiProgram())
            return *k;
        return IzidPosodobitve::ProgramZamenjan;
    }
    prikazi(samoBesedilo(QStringLiteral("trenutno ni nove verzije aplikacije")));
    return IzidPosodobitve::NiNoveVerzije;
}

Posodobitev::Konec Posodobitev::prenesiSeznam() {
    const FtpOdjemalec::Vsebina v = m_ftp->prenesiVPomnilnik(imena::verzije, najvecSeznam);
    if (!v.izid) {
        if (v.izid.napaka().vrsta == FtpNapaka::Vrsta::Prevelika)
            return zavrni(QStringLiteral("Seznam verzij na strežniku za posodobitve je večji od "
                                         "64 KiB, zato ni nameščeno nič."));
        return izidPrenosa(v.izid.napaka(), imena::verzije);
    }
    // Kept in the temporary folder while the window is open, as a record of what was offered;
    // what follows reads only the bytes checked here.
    zapisiNovo(m_mape.tempPath + imena::verzije, v.podatki);

    const QString nepodpisan = QStringLiteral("Seznam verzij na strežniku za posodobitve ni "
                                              "podpisan s ključem izdajatelja, zato ni nameščeno "
                                              "nič.");
    const FtpOdjemalec::Vsebina sig =
        m_ftp->prenesiVPomnilnik(imena::verzije + QStringLiteral(".sig"), najvecPodpis);
    if (!sig.izid) {
        const FtpNapaka::Vrsta vrsta = sig.izid.napaka().vrsta;
        if (vrsta == FtpNapaka::Vrsta::NiDatoteke || vrsta == FtpNapaka::Vrsta::Prevelika)
            return zavrni(nepodpisan);
        return izidPrenosa(sig.izid.napaka(), imena::verzije + QStringLiteral(".sig"));
    }
    const std::optional<QByteArray> podpis = podpisIzBesedila(sig.podatki);
    if (!podpis || !podpisVelja(v.podatki, *podpis, m_kljuc))
        return zavrni(nepodpisan);

    Izid<SeznamVerzij> seznam = SeznamVerzij::iz(v.podatki);
    if (!seznam)
        return zavrni(sSporocilom(QStringLiteral("Seznam verzij na strežniku za posodobitve ni "
                                                 "v pravilni obliki, zato ni nameščeno nič."),
                                  seznam.sporocilo()));
    // A list older than one accepted before is a replay: it could bring back a known-bad
    // program. The publisher goes back with a newer list that names the older program.
    const QString potSpomina = m_mape.pathName + imeSpomina;
    SpominPosodobitev spomin = SpominPosodobitev::beri(potSpomina);
    if (seznam->zaporedje < spomin.zaporedje)
        return zavrni(QStringLiteral("Strežnik za posodobitve ponuja starejši seznam verzij "
                                     "(zaporedna številka %1), kot je bil že sprejet (%2), zato ni "
                                     "nameščeno nič.")
                          .arg(seznam->zaporedje)
                          .arg(spomin.zaporedje));
    // One past its last day could be served for ever, so that no fix ever arrives.
    if (QDateTime::currentDateTimeUtc().date() > seznam->veljaDo)
        return zavrni(QStringLiteral("Strežnik za posodobitve ponuja zastarel seznam verzij "
                                     "(veljal je do %1), zato ni nameščeno nič.")
                          .arg(seznam->veljaDo.toString(QStringLiteral("dd.MM.yyyy"))));
    if (seznam->zaporedje > spomin.zaporedje) {
        spomin.zaporedje = seznam->zaporedje;
        // Not kept, the list is still good for this check.
        spomin.zapisi(potSpomina);
    }
    m_seznam = std::move(*seznam);
    ftpVer = m_seznam.vrstice;
    return std::nullopt;
}

Posodobitev::Prenos Posodobitev::prenesiPreverjeno(const QString &ime, const QString &cilj,
                                                   mode_t dovoljenja, bool velikostZaPrikaz) {
    const auto povzetek = m_seznam.povzetki.constFind(ime);
    if (povzetek == m_seznam.povzetki.cend())
        return zavrni(QStringLiteral("Datoteke %1 ni v podpisanem seznamu verzij, zato ni "
                                     "nameščena.")
                          .arg(ime));
    Izid<NovaDatoteka> nova = NovaDatoteka::ustvari(cilj);
    if (!nova)
        return zavrni(neZapise(ime, mapaDatoteke(cilj), nova.sporocilo()));

    const std::optional<qint64> velikost = m_ftp->velikost(ime);
    if (velikostZaPrikaz)
        fileSize = velikost ? tisociBajtov(*velikost) : 0;
    Izid<void> zapis;
    const FtpIzid p = m_ftp->prenesi(
        ime,
        [&](QByteArrayView kos) {
            zapis = nova->pisi(kos);
            return zapis.uspeh();
        },
        qMin(velikost.value_or(najvecjaDatoteka), najvecjaDatoteka));
    if (!zapis)
        return zavrni(neZapise(ime, mapaDatoteke(cilj), zapis.sporocilo()));
    if (!p)
        return izidPrenosa(p.napaka(), ime);
    if (const Izid<void> k = nova->dokoncaj(dovoljenja); !k)
        return zavrni(neZapise(ime, mapaDatoteke(cilj), k.sporocilo()));
    if (sha256Datoteke(nova->pot()) != *povzetek)
        return zavrni(QStringLiteral("Datoteka %1 s strežnika za posodobitve se ne ujema s "
                                     "podpisanim seznamom verzij, zato ni nameščeno nič.")
                          .arg(ime));
    return std::move(*nova);
}

Posodobitev::Konec Posodobitev::postavi(const std::vector<Zamenjava> &zamenjave,
                                        std::vector<NovaDatoteka> &nove) {
    if (predZamenjavo) {
        QStringList poti;
        for (const NovaDatoteka &n : nove)
            poti << n.pot();
        predZamenjavo(poti);
    }
    if (m_prekinitev->sprozena())
        return IzidPosodobitve::Prekinjeno;
    // What stands in place now must still be what was checked; else the old files come back.
    bool spremenjena = false;
    const Izid<void> z = zamenjaj(zamenjave, preimenuj, [&]() -> Izid<void> {
        for (const Zamenjava &zm : zamenjave) {
            if (sha256Datoteke(zm.cilj) != m_seznam.povzetki.value(imeDatoteke(zm.cilj))) {
                spremenjena = true;
                return Izid<void>::napaka(QStringLiteral("Datoteka %1 se je po preverjanju "
                                                         "spremenila, zato ni nameščeno nič.")
                                              .arg(imeDatoteke(zm.cilj)));
            }
        }
        return {};
    });
    if (!z)
        return zavrni(spremenjena ? z.sporocilo()
                                  : sSporocilom(QStringLiteral("Novih datotek ni bilo mogoče "
                                                               "postaviti na mesto; ostajajo "
                                                               "prejšnje."),
                                                z.sporocilo()));
    for (NovaDatoteka &n : nove)
        n.predana();
    return std::nullopt;
}

Posodobitev::Konec Posodobitev::prenesiBazo() {
    const QString cilj = m_mape.pathName + imena::baza;
    // The database holds the companies' mail accounts: private to the user.
    Prenos p = prenesiPreverjeno(imena::baza, cilj, 0600, false);
    if (const IzidPosodobitve *k = std::get_if<IzidPosodobitve>(&p))
        return *k;
    std::vector<NovaDatoteka> nove;
    nove.push_back(std::move(std::get<NovaDatoteka>(p)));
    return postavi({{nove.back().pot(), cilj, cilj + QStringLiteral(".old"), false}}, nove);
}

Posodobitev::Konec Posodobitev::posodobiSSL() {
    prikazi(posodabljanje());
    std::vector<NovaDatoteka> nove;
    std::vector<Zamenjava> zamenjave;
    for (const QString &ime : {tlsknjiznice::libssl, tlsknjiznice::libcrypto}) {
        const QString cilj = m_mape.pathName + ime;
        Prenos p = prenesiPreverjeno(ime, cilj, dovoljenjaDatoteke(cilj, 0644), true);
        if (const IzidPosodobitve *k = std::get_if<IzidPosodobitve>(&p))
            return *k;
        nove.push_back(std::move(std::get<NovaDatoteka>(p)));
        zamenjave.push_back({nove.back().pot(), cilj, cilj + QStringLiteral(".old"), false});
    }
    // Both libraries or neither: a libssl of one build with a libcrypto of another may not load.
    if (const Konec k = postavi(zamenjave, nove))
        return k;
    // Only now: the restart that follows is for libraries really in place.
    knjizniceZamenjane = true;
    return std::nullopt;
}

IzidPosodobitve Posodobitev::mapaSamoZaBranje(const QString &mapa) {
    // Said once for each version offered, not at every start; then the program goes on.
    const QString oznaka = QString(mapa + u' ' + ftpVer[0]).replace(u'\n', u' ');
    const QString potSpomina = m_mape.pathName + imeSpomina;
    SpominPosodobitev spomin = SpominPosodobitev::beri(potSpomina);
    if (spomin.obvestilo != oznaka) {
        obvestilo = QStringLiteral("Na strežniku za posodobitve je nova verzija programa (%1), "
                                   "vendar se program ne more sam posodobiti, ker ne sme pisati v "
                                   "svojo mapo %2. Novo verzijo namestite tako, kot ste namestili "
                                   "to.")
                        .arg(ftpVer[0], mapa);
        spomin.obvestilo = oznaka;
        spomin.zapisi(potSpomina);
    }
    return IzidPosodobitve::NiNoveVerzije;
}

Posodobitev::Konec Posodobitev::posodobiProgram() {
    const QString program = m_mape.program;
    // The new program is written beside the old one and renamed over it; the old one stays as
    // "<program>.old" until the next start. A folder the user may not write (an installed
    // program) cannot take it: nothing is fetched in vain.
    if (::access(QFile::encodeName(mapaDatoteke(program)).constData(), W_OK) != 0)
        return mapaSamoZaBranje(mapaDatoteke(program));

    Prenos p =
        prenesiPreverjeno(imeDatoteke(program), program, dovoljenjaDatoteke(program, 0755), true);
    if (const IzidPosodobitve *k = std::get_if<IzidPosodobitve>(&p))
        return *k;
    std::vector<NovaDatoteka> nove;
    nove.push_back(std::move(std::get<NovaDatoteka>(p)));
    prikazi(posodabljanje());
    // A signed file that does not start is never put in place of one that does.
    PreveriProgram preveri;
    preveri.program = nove.back().pot();
    preveri.verzija = ftpVer[0];
    preveri.mejaSekund = mejaZagona;
    preveri.prekinjeno = [this] { return m_prekinitev->sprozena(); };
    if (const Izid<void> k = preveri(); !k)
        return m_prekinitev->sprozena() ? IzidPosodobitve::Prekinjeno : zavrni(k.sporocilo());
    if (const Konec k =
            postavi({{nove.back().pot(), program, program + QStringLiteral(".old"), true}}, nove))
        return k;
    m_ftp->prekini();

    knjizniceZamenjane = false; // the restart that follows covers the libraries too
    try {
        IniFile ini(m_mape.pathName + imena::nastavitve);
        ini.writeBool(QStringLiteral("Agreement"), QStringLiteral("show"), true);
        ini.updateFile();
    } catch (const IniWriteError &) {
        // The new program is in place all the same; it starts without showing the terms.
    }
    prikazi(samoBesedilo(QStringLiteral("posodobitev OK")));
    return std::nullopt;
}
