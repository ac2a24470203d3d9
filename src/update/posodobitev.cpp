#include "posodobitev.h"

#include "ftpodjemalec.h"
#include "imena.h"
#include "inifile.h"
#include "podpis.h"
#include "tlsknjiznice.h"
#include "verzija.h"
#include "workingstate.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kFtp = QStringLiteral("FTP");
const QString kPassive = QStringLiteral("passive");
// A .sig file is one line of base64; anything much longer is not one.
constexpr qsizetype najvecPodpis = 4096;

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

QByteArray preberi(const QString &pot) {
    QFile f(pot);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QStringList vrsticeVerzij(const QByteArray &vsebina) {
    QString t = QString::fromLatin1(vsebina);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.endsWith(u'\n'))
        t.chop(1);
    if (t.isEmpty() && vsebina.isEmpty())
        return {};
    return t.split(u'\n');
}

bool pasivniNacin(const IniFile &ini, bool dosedanji) {
    if (!ini.valueExists(kFtp, kPassive))
        return dosedanji;
    return ini.readBool(kFtp, kPassive, true);
}

void Posodobitev::prikazi(const Prikaz &p) const {
    if (obPrikazu)
        obPrikazu(p);
}

IzidPosodobitve Posodobitev::preveriPosodobitev(const PosodobitevNastavitve &nastavitve,
                                                bool pasivno) {
    m_publisherKey = nastavitve.publisher_key;
    FtpOdjemalec::Nastavitve n;
    n.streznik = nastavitve.ftp_addr;
    n.uporabnik = nastavitve.ftp_user;
    n.geslo = nastavitve.ftp_pass;
    n.mapa = nastavitve.ftp_path;
    n.pasivno = pasivno;
    n.mejaCakanja = nastavitve.mejaCakanja;
    if (m_stanje.pEnabled && !m_stanje.pHost.isEmpty()) {
        n.proxyHost = m_stanje.pHost;
        n.proxyPort = m_stanje.pPort;
    }

    FtpOdjemalec::Dogodki d;
    d.stanje = [this](FtpStanje s) {
        Prikaz p;
        p.status = besediloStanja(s);
        prikazi(p);
    };
    d.zacetekPrenosa = [this] { prikazi(prikazZacetka(fileSize)); };
    d.napredek = [this](qint64 prejeto) { prikazi(prikazNapredka(prejeto, fileSize)); };
    d.konecPrenosa = [this] { prikazi(prikazKonca(fileSize)); };
    d.utrip = [this] {
        if (obUtripu)
            obUtripu();
    };

    // A file that cannot be read for its version is the running program all the same.
    appVer = verzijaDatoteke(m_stanje.completeName).value_or(verzijaPrograma());
    dllVer = verzijaTlsKnjiznic(m_stanje.pathName);
    ftpVer.clear();

    FtpOdjemalec ftp(std::move(n), std::move(d));
    m_ftp = &ftp;
    IzidPosodobitve izid;
    if (const FtpIzid p = ftp.povezi(); !p)
        izid = izidPrenosa(p.napaka());
    else
        izid = primerjajVerzije();
    ftp.prekini();
    m_ftp = nullptr;
    return izid;
}

IzidPosodobitve Posodobitev::izidPrenosa(const FtpNapaka &napaka) {
    switch (napaka.vrsta) {
    case FtpNapaka::Vrsta::Povezava:
    case FtpNapaka::Vrsta::Streznik:
    case FtpNapaka::Vrsta::NiDatoteke:
        return IzidPosodobitve::NapakaPovezave;
    case FtpNapaka::Vrsta::Nadaljevanje:
    case FtpNapaka::Vrsta::Prekinjeno:
    case FtpNapaka::Vrsta::Lokalno:
        break;
    }
    return IzidPosodobitve::TihaNapaka;
}

IzidPosodobitve Posodobitev::primerjajVerzije() {
    // The folder was entered when connecting.
    if (!QFile::exists(m_stanje.pathName + imena::baza)) {
        if (const Konec k = prenesiBazo())
            return *k;
    }

    const QString verPot = m_stanje.tempPath + imena::verzije;
    if (const FtpIzid v = m_ftp->prenesi(imena::verzije, verPot); !v)
        return izidPrenosa(v.napaka());
    ftpVer = vrsticeVerzij(preberi(verPot));
    if (ftpVer.size() < 2)
        return IzidPosodobitve::TihaNapaka;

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

Posodobitev::Konec Posodobitev::prenesiPodpisano(const QString &ime, const QString &cilj,
                                                 std::optional<qint64> velikost, bool nadaljuj,
                                                 const std::function<void()> &predPreverjanjem) {
    // Without the publisher's key nothing can be trusted, so nothing is fetched.
    const std::optional<QByteArray> kljuc = javniKljuc(m_publisherKey);
    if (!kljuc)
        return IzidPosodobitve::TihaNapaka;

    const FtpOdjemalec::Vsebina sig =
        m_ftp->prenesiVPomnilnik(ime + QStringLiteral(".sig"), najvecPodpis);
    if (!sig.izid) {
        // A file the publisher did not sign is not a server failure but a refusal.
        if (sig.izid.napaka().vrsta == FtpNapaka::Vrsta::NiDatoteke)
            return IzidPosodobitve::TihaNapaka;
        return izidPrenosa(sig.izid.napaka());
    }
    const std::optional<QByteArray> podpis = podpisIzBesedila(sig.podatki);
    if (!podpis)
        return IzidPosodobitve::TihaNapaka;

    if (const FtpIzid p = m_ftp->prenesi(ime, cilj, nadaljuj); !p) {
        const FtpNapaka::Vrsta v = p.napaka().vrsta;
        const bool zaNadaljevanje =
            nadaljuj && (v == FtpNapaka::Vrsta::Povezava || v == FtpNapaka::Vrsta::Nadaljevanje);
        if (!zaNadaljevanje)
            QFile::remove(cilj);
        return izidPrenosa(p.napaka());
    }
    if (predPreverjanjem)
        predPreverjanjem();
    // A file shorter or longer than the server announced is not the file that was signed.
    const bool celota = !velikost || QFileInfo(cilj).size() == *velikost;
    if (!celota || !podpisVelja(cilj, *podpis, *kljuc)) {
        QFile::remove(cilj);
        return IzidPosodobitve::TihaNapaka;
    }
    return std::nullopt;
}

Posodobitev::Konec Posodobitev::prenesiBazo() {
    const QString cilj = m_stanje.pathName + imena::baza;
    Izid<NovaDatoteka> nova = NovaDatoteka::ustvari(cilj);
    if (!nova)
        return IzidPosodobitve::TihaNapaka;
    if (const Konec k = prenesiPodpisano(imena::baza, nova->pot(), std::nullopt, false))
        return k;
    // The database holds the companies' mail accounts: private to the user.
    if (!nova->dokoncaj(0600) ||
        !zamenjaj({{nova->pot(), cilj, cilj + QStringLiteral(".old"), false}}, preimenuj))
        return IzidPosodobitve::TihaNapaka;
    return std::nullopt;
}

Posodobitev::Konec Posodobitev::posodobiSSL() {
    prikazi(posodabljanje());
    std::vector<NovaDatoteka> nove;
    std::vector<Zamenjava> zamenjave;
    for (const QString &ime : {tlsknjiznice::libssl, tlsknjiznice::libcrypto}) {
        const QString cilj = m_stanje.pathName + ime;
        const std::optional<qint64> velikost = m_ftp->velikost(ime);
        fileSize = velikost ? tisociBajtov(*velikost) : 0;
        Izid<NovaDatoteka> nova = NovaDatoteka::ustvari(cilj);
        if (!nova)
            return IzidPosodobitve::TihaNapaka;
        if (const Konec k = prenesiPodpisano(ime, nova->pot(), velikost, false))
            return k;
        if (!nova->dokoncaj(dovoljenjaDatoteke(cilj, 0644)))
            return IzidPosodobitve::TihaNapaka;
        zamenjave.push_back({nova->pot(), cilj, cilj + QStringLiteral(".old"), false});
        nove.push_back(std::move(*nova));
    }
    // Both libraries or neither: a libssl of one build with a libcrypto of another may not load.
    if (!zamenjaj(zamenjave, preimenuj))
        return IzidPosodobitve::TihaNapaka;
    // Only now: the restart that follows is for libraries really in place.
    m_stanje.reboot_required = true;
    return std::nullopt;
}

Posodobitev::Konec Posodobitev::posodobiProgram() {
    const QString program = m_stanje.completeName;
    const QString ime = QFileInfo(program).fileName();
    const QString prenesena = m_stanje.tempPath + ime + QStringLiteral(".new");

    // The new program is written beside the old one and renamed over it; the old one stays as
    // "<program>.old" until the next start. The file is made before anything is fetched: where
    // the program folder cannot be written (an installed package) nothing is downloaded in vain.
    Izid<NovaDatoteka> nova = NovaDatoteka::ustvari(program);
    if (!nova)
        return IzidPosodobitve::TihaNapaka;

    const std::optional<qint64> velikost = m_ftp->velikost(ime);
    fileSize = velikost ? tisociBajtov(*velikost) : 0;
    // An earlier partial download is continued where the server allows it.
    if (const Konec k =
            prenesiPodpisano(ime, prenesena, velikost, true, [this] { prikazi(posodabljanje()); }))
        return k;

    const bool namescen =
        nova->kopirajIz(prenesena) && nova->dokoncaj(dovoljenjaDatoteke(program, 0755)) &&
        zamenjaj({{nova->pot(), program, program + QStringLiteral(".old"), true}}, preimenuj);
    QFile::remove(prenesena);
    if (!namescen)
        return IzidPosodobitve::TihaNapaka;
    m_ftp->prekini();

    m_stanje.reboot_required = false; // the restart that follows covers the libraries too
    try {
        IniFile ini(m_stanje.pathName + imena::nastavitve);
        ini.writeBool(QStringLiteral("Agreement"), QStringLiteral("show"), true);
        ini.updateFile();
    } catch (const IniWriteError &) {
        // The new program is in place all the same; it starts without showing the terms.
    }
    prikazi(samoBesedilo(QStringLiteral("posodobitev OK")));
    return std::nullopt;
}
