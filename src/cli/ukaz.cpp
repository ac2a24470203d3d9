#include "ukaz.h"

#include "imena.h"
#include "listformat.h"
#include "makereport.h"
#include "obdelava.h"
#include "stevila.h"
#include "workingstate.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

void pisi(std::FILE *f, const QString &besedilo) {
    const QByteArray b = besedilo.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

bool soStevke(const QString &s, qsizetype dolzina) {
    return s.size() == dolzina && preberiStevke(s);
}

std::optional<bool> preberiOdgovor(QString s) {
    s = s.trimmed().toLower();
    if (s == u"da" || s == u"d" || s == u"ja")
        return true;
    if (s == u"ne" || s == u"n")
        return false;
    return std::nullopt;
}

// A question's \r is a line break on the terminal.
QString zaTerminal(QString besedilo) {
    besedilo.replace(u'\r', u'\n');
    return besedilo;
}

// The values the options take, in the order they are checked.
struct Opcija {
    const char16_t *ime;
    bool obvezna;
};
constexpr Opcija opcije[] = {
    {u"davcna", true},   {u"pogodba", true}, {u"datum", true},     {u"placnik", true},
    {u"oddanih", false}, {u"naziv", false},  {u"odgovori", false}, {u"izhod", false},
};

} // namespace

QString besediloPomoci() {
    return QStringLiteral(
        "Uporaba:\n"
        "  taborin-cli obdelaj SEZNAM --davcna DAVČNA --pogodba POGODBA --datum DD.MM.LLLL\n"
        "              --placnik VRSTA [--oddanih N] [--naziv \"Ime podjetja\"]\n"
        "              [--odgovori da,ne,...] [--izhod MAPA]\n"
        "\n"
        "Preveri in popravi seznam premij (*.csv ali *.dat) za podjetje, podano z davčno\n"
        "številko in številko kolektivne pogodbe. Popravljeni seznam zapiše v izhodno mapo pod\n"
        "imenom vhodne datoteke, poleg njega pa še poročilo Report.htm. Vhodne datoteke nikoli\n"
        "ne prepiše.\n"
        "\n"
        "Možnosti:\n"
        "  --davcna DAVČNA     davčna številka podjetja (8 števk)\n"
        "  --pogodba POGODBA   številka kolektivne pogodbe (9 števk)\n"
        "  --datum DATUM       datum plačila v obliki dd.mm.llll, npr. 15.02.2018\n"
        "  --placnik VRSTA     0 delodajalec, 1 odtegljaj od bruto plače,\n"
        "                      2 odtegljaj od neto plače (posameznik)\n"
        "  --oddanih N         število seznamov, ki so za ta datum že oddani (privzeto 0);\n"
        "                      zaporedna številka oddaje je N + 1\n"
        "  --naziv IME         ime podjetja, kot ga navede poročilo\n"
        "  --odgovori SEZNAM   odgovori na vprašanja po vrsti, ločeni z vejico: da ali ne;\n"
        "                      zadnji odgovor velja za vsa nadaljnja vprašanja. Brez te\n"
        "                      možnosti se vprašanja zastavijo na terminalu, brez terminala\n"
        "                      pa je odgovor ne.\n"
        "  --izhod MAPA        mapa za popravljeni seznam in poročilo (privzeto trenutna mapa)\n"
        "  -h, --help          izpiše to pomoč\n"
        "\n"
        "Vprašanja in sporočila se izpišejo na standardni izhod za napake, seznam napak\n"
        "(kot ga pošlje e-pošta) pa na standardni izhod.\n"
        "\n"
        "Izhodna koda:\n"
        "  0   popravljeni seznam in poročilo sta zapisana\n"
        "  1   vrstico je treba popraviti ročno; nič ni zapisano\n"
        "  2   obdelava je ustavljena z odgovorom ne; nič ni zapisano\n"
        "  64  napačna raba ukaza\n"
        "  65  vhodne datoteke ni mogoče prebrati ali ni veljaven seznam\n"
        "  73  popravljenega seznama ali poročila ni mogoče zapisati\n");
}

RazclenjeniUkaz razcleniUkaz(const QStringList &argumenti) {
    RazclenjeniUkaz r;
    if (argumenti.contains(u"--help") || argumenti.contains(u"-h")) {
        r.pomoc = true;
        return r;
    }
    if (argumenti.isEmpty()) {
        r.napaka = QStringLiteral("Manjka ukaz (obdelaj).");
        return r;
    }
    if (argumenti.first() != u"obdelaj") {
        r.napaka =
            QStringLiteral("Neznan ukaz \"%1\"; znan je le ukaz obdelaj.").arg(argumenti.first());
        return r;
    }

    QStringList polozajni;
    QHash<QString, QString> vrednosti;
    for (qsizetype i = 1; i < argumenti.size(); ++i) {
        const QString &a = argumenti.at(i);
        if (!a.startsWith(u"--")) {
            polozajni << a;
            continue;
        }
        QString ime = a.mid(2);
        QString vrednost;
        if (const qsizetype enacaj = ime.indexOf(u'='); enacaj >= 0) {
            vrednost = ime.mid(enacaj + 1);
            ime.truncate(enacaj);
        } else if (i + 1 < argumenti.size()) {
            vrednost = argumenti.at(++i);
        } else {
            r.napaka = QStringLiteral("Možnost --%1 nima vrednosti.").arg(ime);
            return r;
        }
        const bool znana = std::any_of(std::begin(opcije), std::end(opcije),
                                       [&](const Opcija &o) { return ime == o.ime; });
        if (!znana) {
            r.napaka = QStringLiteral("Neznana možnost --%1.").arg(ime);
            return r;
        }
        if (vrednosti.contains(ime)) {
            r.napaka = QStringLiteral("Možnost --%1 je podana večkrat.").arg(ime);
            return r;
        }
        vrednosti.insert(ime, vrednost);
    }
    if (polozajni.size() != 1) {
        r.napaka = polozajni.isEmpty() ? QStringLiteral("Manjka seznam, ki naj se obdela.")
                                       : QStringLiteral("Podan je lahko le en seznam.");
        return r;
    }
    for (const Opcija &o : opcije) {
        if (o.obvezna && !vrednosti.contains(QString::fromUtf16(o.ime))) {
            r.napaka = QStringLiteral("Manjka možnost --%1.").arg(QString::fromUtf16(o.ime));
            return r;
        }
    }

    MoznostiObdelave m;
    m.seznam = polozajni.first();
    m.davcna = vrednosti.value(QStringLiteral("davcna"));
    if (!soStevke(m.davcna, 8)) {
        r.napaka = QStringLiteral("Davčna številka mora imeti 8 števk.");
        return r;
    }
    m.pogodba = vrednosti.value(QStringLiteral("pogodba"));
    if (!soStevke(m.pogodba, 9)) {
        r.napaka = QStringLiteral("Številka kolektivne pogodbe mora imeti 9 števk.");
        return r;
    }
    m.datum = vrednosti.value(QStringLiteral("datum"));
    if (m.datum.size() != 10 ||
        !QDate::fromString(m.datum, QStringLiteral("dd.MM.yyyy")).isValid()) {
        r.napaka = QStringLiteral("Datum plačila mora biti veljaven datum v obliki dd.mm.llll.");
        return r;
    }
    const QString placnik = vrednosti.value(QStringLiteral("placnik"));
    if (placnik != u"0" && placnik != u"1" && placnik != u"2") {
        r.napaka = QStringLiteral("Vrsta plačnika je 0, 1 ali 2.");
        return r;
    }
    m.placnik = placnik.toInt();
    if (vrednosti.contains(QStringLiteral("oddanih"))) {
        const auto n = preberiStevke(vrednosti.value(QStringLiteral("oddanih")), 9999);
        m.oddanih = n ? static_cast<int>(*n) : 0;
        if (!n) {
            r.napaka =
                QStringLiteral("Število oddanih seznamov mora biti celo število od 0 do 9999.");
            return r;
        }
    }
    m.naziv = vrednosti.value(QStringLiteral("naziv"));
    if (vrednosti.contains(QStringLiteral("odgovori"))) {
        QList<bool> odgovori;
        for (const QString &o : vrednosti.value(QStringLiteral("odgovori")).split(u',')) {
            const auto odgovor = preberiOdgovor(o);
            if (!odgovor) {
                r.napaka = QStringLiteral("Odgovor \"%1\" ni da ali ne.").arg(o);
                return r;
            }
            odgovori << *odgovor;
        }
        m.odgovori = odgovori;
    }
    if (vrednosti.contains(QStringLiteral("izhod")))
        m.izhod = vrednosti.value(QStringLiteral("izhod"));
    if (m.izhod.isEmpty()) {
        r.napaka = QStringLiteral("Izhodna mapa ni podana.");
        return r;
    }
    r.moznosti = std::move(m);
    return r;
}

int obdelajUkaz(const MoznostiObdelave &m, const Konzola &konzola, WorkingState &stanje) {
    auto sporoci = [&](const QString &besedilo) { pisi(konzola.napake, besedilo + u'\n'); };

    const QFileInfo vhod(m.seznam);
    if (!vhod.isFile() || !vhod.isReadable()) {
        sporoci(QStringLiteral("Datoteke \"%1\" ni mogoče prebrati.").arg(m.seznam));
        return NeveljavenVhod;
    }
    const QString koncnica = vhod.suffix().isEmpty() ? QString() : u'.' + vhod.suffix();
    if (!jeKoncnicaSeznama(koncnica)) {
        sporoci(besedila::niSeznam);
        return NeveljavenVhod;
    }

    // The output folder, made when missing; the corrected list must never land on its input.
    const QFileInfo izhodInfo(m.izhod);
    if (izhodInfo.exists() && !izhodInfo.isDir()) {
        sporoci(QStringLiteral("Izhodna pot \"%1\" ni mapa.").arg(m.izhod));
        return NapacnaRaba;
    }
    const QString izhodnaMapa = QDir(m.izhod).absolutePath();
    {
        const QString cilj = QDir(izhodnaMapa).filePath(vhod.fileName());
        const QFileInfo ciljInfo(cilj);
        const QString kanonicniCilj =
            ciljInfo.exists() ? ciljInfo.canonicalFilePath()
                              : QDir(izhodnaMapa).canonicalPath() + u'/' + vhod.fileName();
        if (kanonicniCilj == vhod.canonicalFilePath()) {
            sporoci(QStringLiteral("Popravljeni seznam bi prepisal vhodno datoteko \"%1\". "
                                   "Izberite drugo izhodno mapo (--izhod).")
                        .arg(m.seznam));
            return NapacnaRaba;
        }
    }

    stanje.davcna = m.davcna;
    stanje.pogodba = m.pogodba;
    stanje.naziv = m.naziv;
    stanje.firmaTxt = m.naziv;
    stanje.datum = m.datum;
    stanje.placnik = m.placnik;
    stanje.tempPath = izhodnaMapa + u'/';

    const auto kodiranje = naloziSeznam(stanje, vhod.absoluteFilePath(), false);
    if (!kodiranje) {
        sporoci(QStringLiteral("Datoteke \"%1\" ni mogoče prebrati.").arg(m.seznam));
        return NeveljavenVhod;
    }
    if (const auto oznaka = opisOznakeDatoteke(vhod.absoluteFilePath()))
        sporoci(*oznaka);

    qsizetype naslednjiOdgovor = 0;
    bool odgovorNe = false;
    PovratniKlici klici;
    klici.sporocilo = sporoci;
    klici.vprasanje = [&](VrstaVprasanja, const QString &besedilo) {
        pisi(konzola.napake, zaTerminal(besedilo) + u'\n');
        bool odgovor = false;
        if (m.odgovori) {
            const QList<bool> &o = *m.odgovori;
            odgovor = o.at(qMin(naslednjiOdgovor++, o.size() - 1));
            pisi(konzola.napake,
                 odgovor ? QStringLiteral("Odgovor: da\n") : QStringLiteral("Odgovor: ne\n"));
        } else if (konzola.preberiVrstico) {
            for (;;) {
                pisi(konzola.napake, QStringLiteral("Odgovor (da/ne): "));
                const std::optional<QString> vrstica = konzola.preberiVrstico();
                if (!vrstica) {
                    pisi(konzola.napake, QStringLiteral("\n"));
                    break; // the end of input answers No
                }
                if (const auto o = preberiOdgovor(*vrstica)) {
                    odgovor = *o;
                    break;
                }
            }
        } else {
            pisi(konzola.napake, QStringLiteral("Odgovor: ne (ni terminala)\n"));
        }
        if (!odgovor)
            odgovorNe = true;
        return odgovor;
    };

    ParametriObdelave parametri;
    parametri.datum = QString(m.datum).remove(u'.');
    parametri.tip = tipPlacnika(m.placnik);
    parametri.index = m.oddanih;
    const RezultatObdelave rezultat = obdelajSeznam(stanje, parametri, klici);

    // The error list, exactly as the mail would carry it.
    {
        QByteArray izpis;
        for (const QString &v : std::as_const(stanje.napake)) {
            izpis += v.toUtf8();
            izpis += '\n';
        }
        std::fwrite(izpis.constData(), 1, size_t(izpis.size()), konzola.izhod);
        std::fflush(konzola.izhod);
    }

    if (rezultat.doExit) {
        if (odgovorNe) {
            sporoci(QStringLiteral("Obdelava je ustavljena; nič ni zapisano."));
            return Ustavljeno;
        }
        return NeveljavenVhod; // the list was refused with a message of its own
    }
    if (rezultat.error) {
        sporoci(QStringLiteral("Med obdelavo podatkov je prišlo do napake, ki se je ne da "
                               "avtomatsko popraviti! Vrstice popravite v izvornem seznamu; "
                               "nič ni zapisano."));
        return RocniPopravek;
    }

    if (!QDir().mkpath(izhodnaMapa) || !zakljuciSeznam(stanje, *kodiranje)) {
        sporoci(QStringLiteral("Popravljenega seznama ni mogoče zapisati v \"%1\".")
                    .arg(QDir::toNativeSeparators(stanje.tempPath + stanje.seznamFileName)));
        return NapakaPisanja;
    }
    if (!makeReport(stanje)) {
        sporoci(QStringLiteral("Poročila ni mogoče zapisati v \"%1\".")
                    .arg(QDir::toNativeSeparators(stanje.tempPath + imena::porocilo)));
        return NapakaPisanja;
    }
    sporoci(QStringLiteral("Obdelava se je uspešno izvedla."));
    return Uspeh;
}

int zazeni(const QStringList &argumenti, const Konzola &konzola, WorkingState &stanje) {
    const RazclenjeniUkaz r = razcleniUkaz(argumenti);
    if (r.pomoc) {
        pisi(konzola.izhod, besediloPomoci());
        return Uspeh;
    }
    if (!r.moznosti) {
        pisi(konzola.napake, r.napaka + QStringLiteral("\nZa pomoč: taborin-cli --help\n"));
        return NapacnaRaba;
    }
    return obdelajUkaz(*r.moznosti, konzola, stanje);
}
