/*
 * Parses the checker's command line and runs one payment list through processing. zazeni passes
 * the arguments to razcleniUkaz and answers --help or --version. With --podjetje it fills the
 * company from the register. It then hands a batch to obdelajSkupino or runs obdelajUkaz for a
 * single list. obdelajUkaz checks the input and the output folder and opens both output files
 * together. It reads the list into WorkingState and processes it, answering questions from
 * --odgovori or the terminal. The two files are settled before the error list goes to
 * `konzola.izhod`; messages go to `konzola.napake`.
 */
#include "ukaz.h"

#include "imena.h"
#include "izregistra.h"
#include "listformat.h"
#include "makereport.h"
#include "obdelava.h"
#include "pisecseznama.h"
#include "skupina.h"
#include "stevila.h"
#include "varnedatoteke.h"
#include "verzija.h"
#include "workingstate.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace {

// Writes and flushes; false when the stream did not take it all.
bool pisiBajte(std::FILE *f, const QByteArray &b) {
    // The flush is attempted even after a short write, so whatever was taken still leaves the
    // buffer.
    const bool ok = std::fwrite(b.constData(), 1, size_t(b.size()), f) == size_t(b.size());
    return std::fflush(f) == 0 && ok;
}

// Messages and questions: a failure to show one changes nothing that follows.
void pisi(std::FILE *f, const QString &besedilo) {
    // The result is ignored on purpose, as the comment above says.
    pisiBajte(f, besedilo.toUtf8());
}

QString prikaz(const QByteArray &pot) {
    return QDir::toNativeSeparators(QFile::decodeName(pot));
}

// The length must be exactly `dolzina` and the text must be accepted by preberiStevke. With 8,
// "1234567" and "123456789" both fail.
bool soStevke(const QString &s, qsizetype dolzina) {
    return s.size() == dolzina && preberiStevke(s);
}

std::optional<bool> preberiOdgovor(QString s) {
    s = s.trimmed().toLower();
    // Case and surrounding spaces are ignored: " DA " gives true and "N" gives false. Anything
    // else, such as "yes" or an empty line, gives nullopt.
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
    bool zastavica = false; // takes no value
};
// Checked in this order after parsing, so the first missing required option is reported in the
// order davcna, pogodba, datum, placnik. json is the only flag.
constexpr Opcija opcije[] = {
    {u"davcna", true},    {u"pogodba", true},     {u"datum", true},     {u"placnik", true},
    {u"oddanih", false},  {u"naziv", false},      {u"odgovori", false}, {u"izhod", false},
    {u"podjetje", false}, {u"json", false, true},
};

// An option where a value should stand: the value was left out ("--izhod --json").
bool jeOpcija(const QByteArray &a) {
    // Only names the parser knows count here. "--izhod -h" therefore takes "-h" as the folder, and
    // "--naziv --x" takes "--x" as the name.
    if (!a.startsWith("--"))
        return false;
    const qsizetype enacaj = a.indexOf('=');
    const QString ime = QString::fromLocal8Bit(enacaj < 0 ? a.mid(2) : a.mid(2, enacaj - 2));
    return ime == u"help" || ime == u"version" ||
           std::any_of(std::begin(opcije), std::end(opcije),
                       [&](const Opcija &o) { return ime == o.ime; });
}

// The company's own numbers, which the register gives instead.
bool dajeRegister(QStringView ime) {
    // With --podjetje these two come from the register, so they are neither required nor allowed.
    return ime == u"davcna" || ime == u"pogodba";
}

} // namespace

QString besediloPomoci() {
    return QStringLiteral(
        "Uporaba:\n"
        "  taborin-cli obdelaj SEZNAM --davcna DAVČNA --pogodba POGODBA --datum DD.MM.LLLL\n"
        "              --placnik VRSTA [--oddanih N] [--naziv \"Ime podjetja\"]\n"
        "              [--odgovori da,ne,...] [--izhod MAPA]\n"
        "  taborin-cli obdelaj SEZNAM|MAPA... (--davcna DAVČNA --pogodba POGODBA |\n"
        "              --podjetje DAVČNA) --datum DD.MM.LLLL --placnik VRSTA [--json] ...\n"
        "\n"
        "Preveri in popravi seznam premij (*.csv ali *.dat) za podjetje, podano z davčno\n"
        "številko in številko kolektivne pogodbe. Popravljeni seznam zapiše v izhodno mapo pod\n"
        "imenom vhodne datoteke, poleg njega pa še poročilo Report.htm. Obe datoteki zapiše\n"
        "hkrati: ali sta zapisani obe ali pa ostaneta prejšnji nespremenjeni. Vhodne datoteke\n"
        "nikoli ne prepiše, skozi simbolno povezavo pa ne piše. Seznam je lahko velik največ\n"
        "1 GiB; med obdelavo je v pomnilniku enkrat (seznam v kodiranju Unicode razširjen,\n"
        "največ dvakrat toliko, kot je velika datoteka).\n"
        "\n"
        "Možnosti:\n"
        "  --davcna DAVČNA     davčna številka podjetja (8 števk)\n"
        "  --pogodba POGODBA   številka kolektivne pogodbe (9 števk)\n"
        "  --podjetje DAVČNA   podjetje z to davčno številko iz registra podjetij programa\n"
        "                      Taborin (data.mdb, ki ga odpre samo za branje): številka\n"
        "                      pogodbe, ime in, brez --oddanih, število seznamov, ki so za\n"
        "                      datum plačila že oddani; namesto --davcna in --pogodba\n"
        "  --datum DATUM       datum plačila v obliki dd.mm.llll, npr. 15.02.2018\n"
        "  --placnik VRSTA     0 delodajalec, 1 odtegljaj od bruto plače,\n"
        "                      2 odtegljaj od neto plače (posameznik)\n"
        "  --oddanih N         število seznamov, ki so za ta datum že oddani (privzeto 0);\n"
        "                      zaporedna številka oddaje je N + 1\n"
        "  --naziv IME         ime podjetja, kot ga navede poročilo\n"
        "  --odgovori SEZNAM   odgovori na vprašanja po vrsti, ločeni z vejico: da ali ne;\n"
        "                      zadnji odgovor velja za vsa nadaljnja vprašanja. Brez te\n"
        "                      možnosti se vprašanja zastavijo na terminalu; vprašanje brez\n"
        "                      odgovora (brez terminala ali ob koncu vnosa) obdelavo ustavi.\n"
        "  --izhod MAPA        mapa za popravljeni seznam in poročilo (privzeto trenutna mapa)\n"
        "  --json              povzetek več seznamov v obliki JSON Lines (glej spodaj)\n"
        "  --                  konec možnosti: kar sledi, je ime seznama, tudi če se začne z -\n"
        "  -h, --help          izpiše to pomoč\n"
        "  --version           izpiše različico programa\n"
        "\n"
        "Vprašanja in sporočila se izpišejo na standardni izhod za napake, seznam napak\n"
        "(kot ga pošlje e-pošta) pa na standardni izhod, ko sta datoteki že zapisani.\n"
        "Vrstice z napačno kontrolno števko davčne številke so v seznamu napak in v povzetku\n"
        "na koncu; obdelave ne ustavijo.\n"
        "\n"
        "Več seznamov:\n"
        "Ob več seznamih, mapi (obdela njene datoteke *.csv in *.dat razen skritih) ali\n"
        "možnosti --json obdela sezname vzporedno, po enega na jedro, vsakega z istimi\n"
        "možnostmi in odgovori. Vsak seznam dobi v izhodni mapi svojo podmapo z imenom\n"
        "seznama brez končnice (enaka imena dobijo pripono -2, -3 ...), v njej popravljeni\n"
        "seznam in poročilo kot pri enem seznamu ter vedno Sporocila.txt: sporočila,\n"
        "vprašanja z odgovori in seznam napak. Na terminalu ne vpraša: vprašanje brez\n"
        "odgovora ta seznam ustavi. Na standardni izhod izpiše povzetek, vrstico za vsak\n"
        "seznam: seznam, število vrstic, vsoto zneskov, stanje (zapisano, ročni popravek,\n"
        "ustavljeno, zavrnjen, neberljiv, premalo pomnilnika, napaka pisanja) in število\n"
        "vrstic s sporočili. Z --json je vsaka vrstica predmet JSON s ključi seznam, mapa,\n"
        "stanje (zapisano, rocni_popravek, ustavljeno, zavrnjen, neberljiv,\n"
        "premalo_pomnilnika, napaka_pisanja), koda (izhodna koda seznama), vrstic, skupaj\n"
        "(besedilo, npr. \"1234.50\") in vrstic_s_sporocili; zadnji trije so null, ko\n"
        "seznam ni obdelan do konca. Izhodna koda je najhujša med kodami seznamov, po vrsti\n"
        "0, 1, 2, 64, 65, 71, 73, 74 (74 tudi, ko povzetka ni mogoče izpisati).\n"
        "\n"
        "Izhodna koda:\n"
        "  0   popravljeni seznam in poročilo sta zapisana\n"
        "  1   vrstico je treba popraviti ročno; nič ni zapisano\n"
        "  2   obdelava je ustavljena z odgovorom ne ali brez odgovora; nič ni zapisano\n"
        "  64  napačna raba ukaza\n"
        "  65  vhodne datoteke ni mogoče prebrati, je večja od 1 GiB ali ni veljaven seznam,\n"
        "      ali pa podjetja ni mogoče prebrati iz registra podjetij\n"
        "  71  za obdelavo ni dovolj pomnilnika; nič ni zapisano\n"
        "  73  popravljenega seznama ali poročila ni mogoče zapisati; nič ni zapisano\n"
        "  74  seznama napak ni mogoče izpisati na standardni izhod\n");
}

// A single pass sorts the arguments into positional words and a name-to-value map. It then checks
// the command word, each option's presence and conflicts, and each value's form. It returns with
// `moznosti` set only when every check passes; otherwise `napaka` holds the first fault.
RazclenjeniUkaz razcleniUkaz(const QList<QByteArray> &argumenti) {
    RazclenjeniUkaz r;
    QList<QByteArray> polozajni;
    QHash<QString, QByteArray> vrednosti;
    // The first fault is reported; the scan goes on, since --help anywhere wins.
    auto napaka = [&r](QString besedilo) {
        if (r.napaka.isEmpty())
            r.napaka = std::move(besedilo);
    };
    // After "--" every argument is a name, even "--help".
    bool leImena = false;
    for (qsizetype i = 0; i < argumenti.size(); ++i) {
        const QByteArray &a = argumenti.at(i);
        // A lone "-" is a positional argument, not an option.
        if (leImena || !a.startsWith("-") || a == "-") {
            polozajni << a;
            continue;
        }
        if (a == "--") {
            leImena = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            r.pomoc = true;
            return r;
        }
        if (a == "--version") {
            r.verzija = true;
            continue; // --help later on still wins
        }
        // Single-dash options other than -h are unknown.
        if (!a.startsWith("--")) {
            napaka(QStringLiteral("Neznana možnost %1.").arg(QString::fromLocal8Bit(a)));
            continue;
        }
        const qsizetype enacaj = a.indexOf('=');
        // The name runs from after "--" to the first '=', so "--datum=15.02.2018" gives "datum".
        const QString ime = QString::fromLocal8Bit(enacaj < 0 ? a.mid(2) : a.mid(2, enacaj - 2));
        const auto opcija = std::find_if(std::begin(opcije), std::end(opcije),
                                         [&](const Opcija &o) { return ime == o.ime; });
        QByteArray vrednost;
        if (opcija != std::end(opcije) && opcija->zastavica) {
            if (enacaj >= 0) {
                napaka(QStringLiteral("Možnost --%1 ne sprejme vrednosti.").arg(ime));
                continue;
            }
        } else if (enacaj >= 0) {
            // "--naziv=" gives an empty value, unlike a bare "--naziv" at the end.
            vrednost = a.mid(enacaj + 1);
        } else if (i + 1 < argumenti.size() && !jeOpcija(argumenti.at(i + 1))) {
            // The next argument is consumed as the value, so an unknown "--foo bar" also swallows
            // "bar" before being reported.
            vrednost = argumenti.at(++i);
        } else {
            napaka(QStringLiteral("Možnost --%1 nima vrednosti.").arg(ime));
            continue;
        }
        if (opcija == std::end(opcije))
            napaka(QStringLiteral("Neznana možnost --%1.").arg(ime));
        else if (vrednosti.contains(ime))
            napaka(QStringLiteral("Možnost --%1 je podana večkrat.").arg(ime));
        else
            vrednosti.insert(ime, vrednost);
    }
    // With --version and no fault the rest of the checks are skipped. zazeni prints the version
    // only when `napaka` is empty.
    if (!r.napaka.isEmpty() || r.verzija)
        return r;
    if (polozajni.isEmpty()) {
        r.napaka = QStringLiteral("Manjka ukaz (obdelaj).");
        return r;
    }
    if (polozajni.first() != "obdelaj") {
        r.napaka = QStringLiteral("Neznan ukaz \"%1\"; znan je le ukaz obdelaj.")
                       .arg(QString::fromLocal8Bit(polozajni.first()));
        return r;
    }
    // Everything after the command word is a list or folder to process.
    polozajni.removeFirst();
    if (polozajni.isEmpty()) {
        r.napaka = QStringLiteral("Manjka seznam, ki naj se obdela.");
        return r;
    }
    const bool zRegistrom = vrednosti.contains(QStringLiteral("podjetje"));
    for (const Opcija &o : opcije) {
        // The conflict check comes before the required check, so "--podjetje X --davcna Y" reports
        // the conflict.
        if (zRegistrom && dajeRegister(o.ime) && vrednosti.contains(QString::fromUtf16(o.ime))) {
            r.napaka = QStringLiteral("Možnosti --podjetje in --%1 ne gresta skupaj: podjetje da "
                                      "register.")
                           .arg(QString::fromUtf16(o.ime));
            return r;
        }
        if (o.obvezna && !(zRegistrom && dajeRegister(o.ime)) &&
            !vrednosti.contains(QString::fromUtf16(o.ime))) {
            r.napaka = QStringLiteral("Manjka možnost --%1.").arg(QString::fromUtf16(o.ime));
            return r;
        }
    }
    // A missing option gives an empty string.
    const auto besedilo = [&](const char *ime) {
        return QString::fromLocal8Bit(vrednosti.value(QLatin1String(ime)));
    };

    MoznostiObdelave m;
    // `m.seznam` is the first list; `r.seznami` keeps them all for a batch.
    m.seznam = polozajni.first();
    r.seznami = polozajni;
    r.json = vrednosti.contains(QStringLiteral("json"));
    if (zRegistrom) {
        IzRegistra z;
        z.davcna = besedilo("podjetje");
        // The name and the count come from the register only when the command line does not give
        // them.
        z.naziv = !vrednosti.contains(QStringLiteral("naziv"));
        z.oddanih = !vrednosti.contains(QStringLiteral("oddanih"));
        if (!soStevke(z.davcna, 8)) {
            r.napaka = QStringLiteral("Davčna številka podjetja (--podjetje) mora imeti 8 števk.");
            return r;
        }
        r.izRegistra = std::move(z);
    } else {
        m.davcna = besedilo("davcna");
        if (!soStevke(m.davcna, 8)) {
            r.napaka = QStringLiteral("Davčna številka mora imeti 8 števk.");
            return r;
        }
        m.pogodba = besedilo("pogodba");
        if (!soStevke(m.pogodba, 9)) {
            r.napaka = QStringLiteral("Številka kolektivne pogodbe mora imeti 9 števk.");
            return r;
        }
    }
    m.datum = besedilo("datum");
    // The length test demands the full form. "15.02.2018" passes, while "31.02.2018" fails as an
    // invalid date.
    if (m.datum.size() != 10 ||
        !QDate::fromString(m.datum, QStringLiteral("dd.MM.yyyy")).isValid()) {
        r.napaka = QStringLiteral("Datum plačila mora biti veljaven datum v obliki dd.mm.llll.");
        return r;
    }
    const QString placnik = besedilo("placnik");
    // Only the exact strings are accepted; " 1" or "01" are refused.
    if (placnik != u"0" && placnik != u"1" && placnik != u"2") {
        r.napaka = QStringLiteral("Vrsta plačnika je 0, 1 ali 2.");
        return r;
    }
    m.placnik = placnik.toInt();
    if (vrednosti.contains(QStringLiteral("oddanih"))) {
        // preberiStevke is given the bound 9999. A value it refuses ends with the error below.
        const auto n = preberiStevke(besedilo("oddanih"), 9999);
        m.oddanih = n ? static_cast<int>(*n) : 0;
        if (!n) {
            r.napaka =
                QStringLiteral("Število oddanih seznamov mora biti celo število od 0 do 9999.");
            return r;
        }
    }
    m.naziv = besedilo("naziv");
    if (vrednosti.contains(QStringLiteral("odgovori"))) {
        QList<bool> odgovori;
        // Every comma-separated entry must parse. "da,,ne" and a trailing "da," hold an empty
        // entry and are refused, so a stored list always holds at least one answer.
        for (const QString &o : besedilo("odgovori").split(u',')) {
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
    // An explicitly empty value such as "--izhod=" ends here with an error.
    if (m.izhod.isEmpty()) {
        r.napaka = QStringLiteral("Izhodna mapa ni podana.");
        return r;
    }
    r.moznosti = std::move(m);
    return r;
}

// Turns a target failure into a Slovenian message. A folder failure names the folder. A write
// failure names the report or the corrected list, chosen by comparing the file name with the
// report's name. A link or non-file target and a failed replacement name the file's full path.
QString opisNapakeCilja(const NapakaCilja &n, const QByteArray &mapa) {
    const QString pot = prikaz(zdruzi(mapa, n.ime));
    switch (n.vrsta) {
    case NapakaCilja::Vrsta::Mapa:
        return QStringLiteral("Izhodne mape \"%1\" ni mogoče odpreti (%2); nič ni zapisano.")
            .arg(prikaz(mapa), n.sistem);
    case NapakaCilja::Vrsta::NiDatoteka:
        return QStringLiteral("\"%1\" je simbolna povezava ali ni navadna datoteka; program je ne "
                              "zamenja. Nič ni zapisano.")
            .arg(pot);
    case NapakaCilja::Vrsta::Pisanje:
        return (n.ime == imena::porocilo.toUtf8()
                    ? QStringLiteral("Poročila ni mogoče zapisati v \"%1\" (%2); nič ni zapisano.")
                    : QStringLiteral("Popravljenega seznama ni mogoče zapisati v \"%1\" (%2); nič "
                                     "ni zapisano."))
            .arg(pot, n.sistem);
    case NapakaCilja::Vrsta::Zamenjava:
        // Falls through to the replacement message after the switch.
        break;
    }
    return QStringLiteral("Datoteke \"%1\" ni mogoče postaviti na njeno mesto (%2); prejšnji "
                          "datoteki sta ostali nespremenjeni.")
        .arg(pot, n.sistem);
}

// Runs one list: it validates the input, prepares the output folder and the two files, and
// processes with question callbacks. It finishes the files and prints the error list. The result
// carries the exit status, and on success also the row count and sum. When `m.postaviPozneje` is
// set, it also carries the pair that is not yet in place.
IzidUkaza obdelajUkaz(const MoznostiObdelave &m, const Konzola &konzola, WorkingState &stanje) {
    auto sporoci = [&](const QString &besedilo) { pisi(konzola.napake, besedilo + u'\n'); };

    // The file is opened with a size limit. Its state decides the first three refusals in order:
    // unreadable, not a list extension, then too large. A too-large file with a wrong extension is
    // reported as not a list.
    VhodnaDatoteka vhod(m.seznam, najvecjiSeznamBajtov);
    if (vhod.stanje() == VhodnaDatoteka::Stanje::Neberljiva ||
        vhod.stanje() == VhodnaDatoteka::Stanje::NiDatoteka) {
        sporoci(QStringLiteral("Datoteke \"%1\" ni mogoče prebrati.").arg(prikaz(m.seznam)));
        return NeveljavenVhod;
    }
    const QByteArray ime = zadnjiDel(m.seznam);
    const qsizetype pika = ime.lastIndexOf('.');
    // The extension runs from the last dot and includes it; a name with no dot gives an empty
    // extension.
    const QString koncnica = pika < 0 ? QString() : QString::fromLatin1(ime.mid(pika));
    if (!jeKoncnicaSeznama(koncnica)) {
        sporoci(besedila::niSeznam);
        return NeveljavenVhod;
    }
    if (vhod.stanje() == VhodnaDatoteka::Stanje::Prevelika) {
        sporoci(QStringLiteral("Datoteka \"%1\" je večja od 1 GiB; tako velikega seznama program "
                               "ne obdela.")
                    .arg(prikaz(m.seznam)));
        return NeveljavenVhod;
    }

    // The output folder, made when missing; the corrected list must never land on its input,
    // whatever path leads to it, and nothing is written through a link.
    struct stat mapaInfo {};
    // stat follows links, so a link to a folder is accepted as the folder.
    const bool mapaObstaja = ::stat(m.izhod.constData(), &mapaInfo) == 0;
    if (mapaObstaja && !S_ISDIR(mapaInfo.st_mode)) {
        sporoci(QStringLiteral("Izhodna pot \"%1\" ni mapa.").arg(prikaz(m.izhod)));
        return NapacnaRaba;
    }
    const QByteArray porocilo = imena::porocilo.toUtf8();
    const auto prepisalBiVhod = [&] {
        // Compares the file's identity, not its path text, so "./a.csv" and "a.csv" in the same
        // folder are caught.
        return istovetnostPoti(zdruzi(m.izhod, ime)) == vhod.istovetnost();
    };
    const auto sporociNapakoCilja = [&](const NapakaCilja &n) {
        sporoci(opisNapakeCilja(n, m.izhod));
        return NapakaPisanja;
    };
    const auto prepisVhoda = [&] {
        sporoci(QStringLiteral("Popravljeni seznam bi prepisal vhodno datoteko \"%1\". "
                               "Izberite drugo izhodno mapo (--izhod).")
                    .arg(prikaz(m.seznam)));
        return NapacnaRaba;
    };
    if (mapaObstaja && prepisalBiVhod())
        return prepisVhoda();

    // Processing writes the corrected list and the report as it goes, into files of their own in
    // the output folder (made now when missing, and removed again when nothing is written) that
    // take their places together only at the end; the names are checked before any question.
    NovaMapa novaMapa;
    if (!mapaObstaja) {
        if (!novaMapa.ustvari(m.izhod)) {
            sporoci(QStringLiteral("Izhodne mape \"%1\" ni mogoče ustvariti; nič ni zapisano.")
                        .arg(prikaz(m.izhod)));
            return NapakaPisanja;
        }
        // The check is repeated once a missing folder has been made, because only then does the
        // target path exist to be compared.
        if (prepisalBiVhod())
            return prepisVhoda();
    }
    // Index 0 is the corrected list and index 1 is the report, in the order the names are passed
    // to odpri.
    SkupnoPisanje pisanje(m.izhod);
    if (auto napaka = pisanje.odpri({ime, porocilo}))
        return sporociNapakoCilja(*napaka);

    std::optional<VirSeznama> vir;
    {
        // The raw bytes live only in this block and are moved into `vir`, so the list is held in
        // memory once.
        std::optional<QByteArray> bajti = vhod.preberi();
        if (!bajti) {
            sporoci(QStringLiteral("Datoteke \"%1\" ni mogoče prebrati.").arg(prikaz(m.seznam)));
            return NeveljavenVhod;
        }
        // At most the first four bytes are passed; a file shorter than four bytes passes all it
        // has.
        if (const auto oznaka = opisOznake(QByteArrayView(*bajti).first(qMin(bajti->size(), 4))))
            sporoci(*oznaka);
        vir.emplace(std::move(*bajti));
    }
    prevzemiImeSeznama(stanje, QFile::decodeName(m.seznam), false);

    stanje.davcna = m.davcna;
    stanje.pogodba = m.pogodba;
    stanje.naziv = m.naziv;
    stanje.firmaTxt = m.naziv;
    stanje.datum = m.datum;
    stanje.placnik = m.placnik;
    // Given with a trailing slash.
    stanje.tempPath = QFile::decodeName(m.izhod) + u'/';

    PisecSeznama pisecSeznama(pisanje.datoteka(0), vir->kodiranje());
    // The header is built lazily here, and built again when the report is finished.
    PisecPorocila pisecPorocila(pisanje.datoteka(1),
                                [&] { return reportGlava(stanje, QDate::currentDate()); });

    qsizetype naslednjiOdgovor = 0;
    bool odgovorNe = false; // a question was answered No or not at all
    PovratniKlici klici;
    klici.sporocilo = sporoci;
    // A question nobody answers stops the processing: the No of a question on an amount would
    // change it too.
    klici.vprasanje = [&](VrstaVprasanja, const QString &besedilo) {
        const QString vprasanje = zaTerminal(besedilo) + u'\n';
        if (m.odgovori) {
            const QList<bool> &o = *m.odgovori;
            // Past the last answer the last one repeats: with "da,ne" the first question gets Da
            // and every later one Ne.
            const bool da = o.at(qMin(naslednjiOdgovor++, o.size() - 1));
            // The question with its answer in one write: a long list may ask thousands of times.
            pisi(konzola.napake, vprasanje + (da ? QStringLiteral("Odgovor: da\n")
                                                 : QStringLiteral("Odgovor: ne\n")));
            if (da)
                return Sporocila::Odgovor::Da;
            odgovorNe = true;
            return Sporocila::Odgovor::Ne;
        }
        pisi(konzola.napake, vprasanje);
        std::optional<bool> odgovor;
        // preberiVrstico is set only when standard input is a terminal, and never for a list in a
        // batch. A reply that is not da or ne asks again, until a valid answer or end of input.
        if (konzola.preberiVrstico) {
            while (!odgovor) {
                pisi(konzola.napake, QStringLiteral("Odgovor (da/ne): "));
                const std::optional<QString> vrstica = konzola.preberiVrstico();
                if (!vrstica) {
                    pisi(konzola.napake, QStringLiteral("\nNi odgovora.\n"));
                    break;
                }
                odgovor = preberiOdgovor(*vrstica);
            }
        } else {
            pisi(konzola.napake, QStringLiteral("Ni odgovora (ni terminala).\n"));
        }
        if (odgovor == true)
            return Sporocila::Odgovor::Da;
        odgovorNe = true;
        // An explicit No returns Ne, while no answer at all returns Preklici; both mark the run as
        // stopped.
        return odgovor ? Sporocila::Odgovor::Ne : Sporocila::Odgovor::Preklici;
    };

    ParametriObdelave parametri;
    // "15.02.2018" becomes "15022018".
    parametri.datum = QString(m.datum).remove(u'.');
    parametri.tip = tipPlacnika(m.placnik);
    parametri.index = m.oddanih;
    const RezultatObdelave rezultat =
        obdelajSeznam(stanje, *vir, parametri, klici, {&pisecSeznama, &pisecPorocila});

    // The files first: whoever reads the error list (and may stop reading early) finds them.
    int koda = Uspeh;
    QString zakljucek;
    // A stop counts as stopped only if some question was answered No or not at all. Otherwise the
    // list refused itself and its message is already shown.
    if (rezultat.doExit) {
        if (odgovorNe) {
            zakljucek = QStringLiteral("Obdelava je ustavljena; nič ni zapisano.");
            koda = Ustavljeno;
        } else {
            koda = NeveljavenVhod; // the list was refused with a message of its own
        }
    } else if (rezultat.error) {
        zakljucek = QStringLiteral("Med obdelavo podatkov je prišlo do napake, ki se je ne da "
                                   "avtomatsko popraviti! Vrstice popravite v izvornem seznamu; "
                                   "nič ni zapisano.");
        koda = RocniPopravek;
    } else if (prepisalBiVhod()) {
        koda = prepisVhoda();
    } else {
        QFile &datotekaPorocila = pisanje.datoteka(1);
        // The report is finished with a fresh header. A failure of either writer is reported
        // against its own file, the list's first.
        const bool porociloZapisano =
            pisecPorocila.zakljuci(reportGlava(stanje, QDate::currentDate())).zapisano;
        std::optional<NapakaCilja> napaka;
        if (!pisecSeznama.zapisano())
            napaka =
                NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, pisanje.datoteka(0).errorString()};
        else if (!porociloZapisano)
            napaka =
                NapakaCilja{NapakaCilja::Vrsta::Pisanje, porocilo, datotekaPorocila.errorString()};
        else if (m.postaviPozneje)
            napaka = pisanje.dokoncaj(false);
        else
            napaka = pisanje.zakljuci();
        if (napaka) {
            koda = sporociNapakoCilja(*napaka);
        } else {
            // A folder made by this run is kept only when the files were written; otherwise
            // NovaMapa removes it again.
            novaMapa.obdrzi();
            zakljucek = QStringLiteral("Obdelava se je uspešno izvedla.");
        }
    }

    // Then the error list, exactly as the mail would carry it.
    QByteArray izpis;
    // Each line ends with '\n', even the last.
    for (const QString &v : std::as_const(stanje.napake)) {
        izpis += v.toUtf8();
        izpis += '\n';
    }
    if (!pisiBajte(konzola.izhod, izpis)) {
        // Saved at once, since writing the message below may change errno.
        const int napaka = errno;
        sporoci(QStringLiteral("Seznama napak ni mogoče izpisati na standardni izhod (%1).")
                    .arg(qt_error_string(napaka)));
        // Only outcomes without a failure of their own turn into the output error; a write or
        // usage failure keeps its status.
        if (koda == Uspeh || koda == RocniPopravek || koda == Ustavljeno)
            koda = NapakaIzpisa;
    }
    if (!zakljucek.isEmpty())
        sporoci(zakljucek);
    // Shown only when processing ran to its end.
    if (!rezultat.doExit && !rezultat.napacneKontrolne.isEmpty())
        sporoci(QStringLiteral("Vrstic z napačno kontrolno števko davčne številke: %1.")
                    .arg(rezultat.napacneKontrolne.size()));
    if (rezultat.doExit)
        return koda;
    // Rows and the report's sum are reported even for manual correction, so the batch summary can
    // show them.
    IzidUkaza izid(koda, rezultat.vrstic, pisecPorocila.skupaj());
    // The completed pair leaves with the result only on success in a batch; otherwise it ends with
    // `pisanje` here.
    if (m.postaviPozneje && koda == Uspeh)
        izid.nepostavljeno = std::move(pisanje);
    return izid;
}

// Turns arguments into an exit status: help, version, usage error, register lookup, then a batch
// or a single list.
int zazeni(const QList<QByteArray> &argumenti, const Konzola &konzola, WorkingState &stanje) {
    const RazclenjeniUkaz r = razcleniUkaz(argumenti);
    if (r.pomoc) {
        if (!pisiBajte(konzola.izhod, besediloPomoci().toUtf8())) {
            pisi(konzola.napake,
                 QStringLiteral("Pomoči ni mogoče izpisati na standardni izhod.\n"));
            return NapakaIzpisa;
        }
        return Uspeh;
    }
    // A version request together with a fault falls through to the usage error below.
    if (r.verzija && r.napaka.isEmpty()) {
        if (!pisiBajte(konzola.izhod,
                       QStringLiteral("taborin-cli %1\n").arg(verzijaPrograma()).toUtf8())) {
            pisi(konzola.napake,
                 QStringLiteral("Različice ni mogoče izpisati na standardni izhod.\n"));
            return NapakaIzpisa;
        }
        return Uspeh;
    }
    // Any parse fault lands here with a pointer to --help.
    if (!r.moznosti) {
        pisi(konzola.napake, r.napaka + QStringLiteral("\nZa pomoč: taborin-cli --help\n"));
        return NapacnaRaba;
    }
    MoznostiObdelave m = *r.moznosti;
    if (r.izRegistra) {
        // The register fills `m` before the batch test, so every list of a batch uses the same
        // company.
        if (const Izid<void> izid = dopolniIzRegistra(m, *r.izRegistra, potRegistra()); !izid) {
            pisi(konzola.napake, izid.sporocilo() + u'\n');
            return NeveljavenVhod;
        }
    }
    if (jeSkupina(r))
        return obdelajSkupino(r.seznami, m, r.json, konzola);
    return obdelajUkaz(m, konzola, stanje).koda;
}
