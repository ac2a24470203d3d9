#include "skupina.h"

#include "listformat.h"
#include "makereport.h"
#include "varnedatoteke.h"
#include "vnos.h"
#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QString prikaz(const QByteArray &pot) {
    return QDir::toNativeSeparators(QFile::decodeName(pot));
}

// Each exit status with its word in the table and its key in JSON, from the best to the worst:
// a batch's exit status is the last one of them that any of its lists has.
struct OpisKode {
    int koda;
    const char16_t *besedilo;
    const char *kljuc;
};
constexpr OpisKode opisiKod[] = {
    {Uspeh, u"zapisano", "zapisano"},
    {RocniPopravek, u"ročni popravek", "rocni_popravek"},
    {Ustavljeno, u"ustavljeno", "ustavljeno"},
    {NapacnaRaba, u"zavrnjen", "zavrnjen"}, // the corrected list would overwrite its input
    {NeveljavenVhod, u"neberljiv", "neberljiv"},
    {NapakaSistema, u"premalo pomnilnika", "premalo_pomnilnika"},
    {NapakaPisanja, u"napaka pisanja", "napaka_pisanja"},
    {NapakaIzpisa, u"napaka pisanja", "napaka_pisanja"},
};

const OpisKode &opis(int koda) {
    const auto it = std::find_if(std::begin(opisiKod), std::end(opisiKod),
                                 [koda](const OpisKode &o) { return o.koda == koda; });
    return it == std::end(opisiKod) ? std::end(opisiKod)[-1] : *it;
}

// A stream that gathers in memory what is written to it.
class Zapisnik {
public:
    Zapisnik() : m_f(::open_memstream(&m_bajti, &m_velikost)) {
        if (!m_f)
            throw std::bad_alloc();
    }
    ~Zapisnik() {
        if (m_f)
            std::fclose(m_f);
        std::free(m_bajti);
    }
    Zapisnik(const Zapisnik &) = delete;
    Zapisnik &operator=(const Zapisnik &) = delete;
    std::FILE *tok() const { return m_f; }
    // Everything written; the stream is closed.
    QByteArray zakljuci() {
        const bool ok = std::fclose(std::exchange(m_f, nullptr)) == 0;
        if (!ok)
            throw std::bad_alloc(); // a memory stream fails only for want of memory
        return QByteArray(m_bajti, qsizetype(m_velikost));
    }

private:
    char *m_bajti = nullptr;
    size_t m_velikost = 0;
    std::FILE *m_f;
};

// Rows with at least one message: the blocks of the error list, one per row.
qsizetype vrsticSSporocili(const QStringList &napake) {
    std::vector<qsizetype> vrstice;
    for (const vnos::ZacetekBloka &b : vnos::blokiNapak(napake, 0))
        vrstice.push_back(b.vrstica);
    std::sort(vrstice.begin(), vrstice.end());
    return std::unique(vrstice.begin(), vrstice.end()) - vrstice.begin();
}

bool jeMapa(const QByteArray &pot) {
    struct stat st {};
    return ::stat(pot.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool imaKoncnicoSeznama(const QByteArray &ime) {
    const qsizetype pika = ime.lastIndexOf('.');
    return pika >= 0 && jeKoncnicaSeznama(QString::fromLatin1(ime.mid(pika)));
}

// One list of the batch.
struct Clan {
    QByteArray pot;
    QByteArray mapa; // its own output folder
    qint64 velikost = 0;
};

// The lists a folder holds: its regular files (links followed) named *.csv or *.dat in any
// case, hidden ones left out, in the order of their names' bytes. nullopt when it cannot be read.
std::optional<QList<QByteArray>> seznamiVMapi(const QByteArray &mapa) {
    DIR *d = ::opendir(mapa.constData());
    if (!d)
        return std::nullopt;
    QList<QByteArray> imena;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray ime(e->d_name);
        struct stat st {};
        if (ime.startsWith('.') || !imaKoncnicoSeznama(ime) ||
            ::fstatat(::dirfd(d), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        imena << ime;
    }
    ::closedir(d);
    std::sort(imena.begin(), imena.end());
    return imena;
}

// The name of a list's output folder: the list's name without its extension.
QByteArray imeMape(const QByteArray &pot) {
    QByteArray ime = zadnjiDel(pot);
    if (const qsizetype pika = ime.lastIndexOf('.'); pika > 0 && imaKoncnicoSeznama(ime))
        ime.truncate(pika);
    return ime.isEmpty() || ime == "." || ime == ".." ? QByteArrayLiteral("seznam") : ime;
}

struct Razsiritev {
    QList<Clan> clani;
    QString napaka; // the command line names a list twice
};

// The lists `vhodi` names, in order, a folder by its lists; each with a folder of its own in
// `izhod`, named after the list and, where names meet, numbered from the second one on ("-2").
Razsiritev razsiri(const QList<QByteArray> &vhodi, const QByteArray &izhod,
                   const Konzola &konzola) {
    Razsiritev r;
    QList<QByteArray> poti;
    for (const QByteArray &v : vhodi) {
        if (!jeMapa(v)) {
            poti << v;
            continue;
        }
        const std::optional<QList<QByteArray>> imena = seznamiVMapi(v);
        if (!imena) {
            poti << v; // refused as unreadable, with the system's reason, like a list
            continue;
        }
        if (imena->isEmpty())
            std::fputs(QStringLiteral("V mapi \"%1\" ni seznamov (*.csv, *.dat).\n")
                           .arg(prikaz(v))
                           .toUtf8()
                           .constData(),
                       konzola.napake);
        for (const QByteArray &ime : *imena)
            poti << zdruzi(v, ime);
    }

    // A list named twice would be checked twice into two folders: surely a slip.
    QSet<QByteArray> videni;
    QSet<QByteArray> zasedene;
    for (const QByteArray &pot : std::as_const(poti)) {
        struct stat st {};
        const bool obstaja = ::stat(pot.constData(), &st) == 0;
        const QByteArray kljuc = obstaja ? "i" + QByteArray::number(quint64(st.st_dev)) + ':' +
                                               QByteArray::number(quint64(st.st_ino))
                                         : "p" + pot;
        if (videni.contains(kljuc)) {
            r.napaka = QStringLiteral("Seznam \"%1\" je podan večkrat.").arg(prikaz(pot));
            return r;
        }
        videni.insert(kljuc);
        // Names that differ only in case meet on a file system that ignores it (a memory stick).
        const QByteArray osnova = imeMape(pot);
        QByteArray ime = osnova;
        for (int n = 2; zasedene.contains(ime.toLower()); ++n)
            ime = osnova + '-' + QByteArray::number(n);
        zasedene.insert(ime.toLower());
        r.clani.append({pot, zdruzi(izhod, ime), obstaja && S_ISREG(st.st_mode) ? st.st_size : 0});
    }
    return r;
}

QString zapisSkupaj(const IzidSeznama &i, QChar vejica) {
    if (!i.skupaj)
        return {};
    QString s = zapisiZnesek(*i.skupaj);
    s.replace(u',', vejica);
    return s;
}

QByteArray povzetekJson(const QList<Clan> &clani, const std::vector<IzidSeznama> &izidi) {
    QByteArray izhod;
    for (qsizetype i = 0; i < clani.size(); ++i) {
        const IzidSeznama &z = izidi[size_t(i)];
        const auto stevilo = [](const std::optional<qsizetype> &n) {
            return n ? QJsonValue(qint64(*n)) : QJsonValue(QJsonValue::Null);
        };
        QJsonObject o;
        o.insert(QLatin1String("seznam"), QFile::decodeName(clani[i].pot));
        o.insert(QLatin1String("mapa"), QFile::decodeName(clani[i].mapa));
        o.insert(QLatin1String("stanje"), QLatin1String(opis(z.koda).kljuc));
        o.insert(QLatin1String("koda"), z.koda);
        o.insert(QLatin1String("vrstic"), stevilo(z.vrstic));
        o.insert(QLatin1String("skupaj"),
                 z.skupaj ? QJsonValue(zapisSkupaj(z, u'.')) : QJsonValue(QJsonValue::Null));
        o.insert(QLatin1String("vrstic_s_sporocili"), stevilo(z.vrsticSSporocili));
        izhod += QJsonDocument(o).toJson(QJsonDocument::Compact);
        izhod += '\n';
    }
    return izhod;
}

QByteArray povzetekTabela(const QList<Clan> &clani, const std::vector<IzidSeznama> &izidi) {
    const QString ni = QStringLiteral("–");
    const auto stevilo = [&](const std::optional<qsizetype> &n) {
        return n ? QString::number(*n) : ni;
    };
    QList<QStringList> vrstice{{QStringLiteral("Seznam"), QStringLiteral("Vrstic"),
                                QStringLiteral("Skupaj"), QStringLiteral("Stanje"),
                                QStringLiteral("S sporočili")}};
    for (qsizetype i = 0; i < clani.size(); ++i) {
        const IzidSeznama &z = izidi[size_t(i)];
        vrstice.append({prikaz(clani[i].pot), stevilo(z.vrstic),
                        z.skupaj ? zapisSkupaj(z, u',') : ni,
                        QString::fromUtf16(opis(z.koda).besedilo), stevilo(z.vrsticSSporocili)});
    }
    // Names and words to the left, numbers to the right.
    constexpr bool desno[] = {false, true, true, false, true};
    qsizetype sirine[std::size(desno)] = {};
    for (const QStringList &v : std::as_const(vrstice))
        for (size_t s = 0; s < std::size(desno); ++s)
            sirine[s] = std::max(sirine[s], v.at(qsizetype(s)).size());
    QString izhod;
    for (const QStringList &v : std::as_const(vrstice)) {
        QString vrstica;
        for (size_t s = 0; s < std::size(desno); ++s) {
            if (s > 0)
                vrstica += QStringLiteral("  ");
            const QString &celica = v.at(qsizetype(s));
            vrstica +=
                desno[s] ? celica.rightJustified(sirine[s]) : celica.leftJustified(sirine[s]);
        }
        while (vrstica.endsWith(u' '))
            vrstica.chop(1);
        izhod += vrstica + u'\n';
    }
    return izhod.toUtf8();
}

} // namespace

int najhujsaKoda(int a, int b) {
    const auto mesto = [](int koda) { return &opis(koda) - std::begin(opisiKod); };
    return mesto(b) > mesto(a) ? b : a;
}

namespace {

// One list of a batch as its worker leaves it: the outcome, the messages as written to its
// folder, and the corrected list and report complete but not yet in place.
struct PreverjenSeznam {
    IzidSeznama izid;
    QByteArray sporocila;
    std::optional<SkupnoPisanje> nepostavljeno;
};

// A record, not a result: written in place, without waiting for the disk. False when it cannot
// be written; the messages then go into the summary's messages.
bool zapisiSporocila(const MoznostiObdelave &m, PreverjenSeznam &p) {
    const auto napaka = zapisiZapis(m.izhod, imeSporocil, p.sporocila);
    if (!napaka)
        return true;
    p.izid.koda = najhujsaKoda(p.izid.koda, NapakaPisanja);
    const QString razlog = napaka->vrsta == NapakaCilja::Vrsta::NiDatoteka
                               ? QStringLiteral("je povezava ali ni navadna datoteka")
                               : napaka->sistem;
    p.izid.napaka = QStringLiteral("Sporočil seznama \"%1\" ni mogoče zapisati v \"%2\" (%3):\n")
                        .arg(prikaz(m.seznam), prikaz(zdruzi(m.izhod, imeSporocil)), razlog) +
                    QString::fromUtf8(p.sporocila);
    return false;
}

// Checks the list `m.seznam` on the calling thread, with a state of its own and nothing shared
// with another thread: its output folder `m.izhod` (made when missing) gets the run's messages,
// and the corrected list and the report are left complete for postaviVse().
PreverjenSeznam preveriSeznam(MoznostiObdelave m) {
    PreverjenSeznam p;
    IzidSeznama &izid = p.izid;
    errno = 0;
    if (!ustvariMapo(m.izhod)) {
        izid.koda = NapakaPisanja;
        izid.napaka = QStringLiteral("Mape \"%1\" ni mogoče ustvariti (%2); seznam \"%3\" ni "
                                     "obdelan.")
                          .arg(prikaz(m.izhod), qt_error_string(errno != 0 ? errno : ENOTDIR),
                               prikaz(m.seznam));
        return p;
    }
    m.postaviPozneje = true;
    Zapisnik zapisnik;
    {
        WorkingState stanje;
        const Konzola konzola{zapisnik.tok(), zapisnik.tok(), {}};
        IzidUkaza ukaz = obdelajUkaz(m, konzola, stanje);
        izid.koda = ukaz.koda;
        if (izid.koda == Uspeh || izid.koda == RocniPopravek) {
            // The rows of the processed list, also when they are left for manual correction.
            izid.vrstic = ukaz.vrstic;
            izid.skupaj = ukaz.skupaj;
            izid.vrsticSSporocili = vrsticSSporocili(stanje.napake);
        }
        p.nepostavljeno = std::move(ukaz.nepostavljeno);
    }
    p.sporocila = zapisnik.zakljuci();
    zapisiSporocila(m, p);
    return p;
}

// Syncs every file system the folders of the lists `izbrani` lie on, each once.
void naDisk(const std::vector<PreverjenSeznam> &seznami, std::span<const qsizetype> izbrani) {
    std::vector<dev_t> sinhronizirani;
    for (const qsizetype i : izbrani) {
        const PreverjenSeznam &p = seznami[size_t(i)];
        struct stat st {};
        if (!p.nepostavljeno || ::fstat(p.nepostavljeno->mapa(), &st) != 0 ||
            std::find(sinhronizirani.begin(), sinhronizirani.end(), st.st_dev) !=
                sinhronizirani.end())
            continue;
        ::syncfs(p.nepostavljeno->mapa());
        sinhronizirani.push_back(st.st_dev);
    }
}

// Puts the written pairs of a batch in place. Each pair was waited for on its own before; a
// batch of many small lists would then wait for the disk a few times per list. Here the contents
// of all lists reach the disk at once, then every pair takes its place, then the new names reach
// the disk at once: a list's files are in place only with their whole contents, as when checked
// alone.
void postaviVse(const QList<Clan> &clani, std::vector<PreverjenSeznam> &seznami,
                std::span<const qsizetype> izbrani, const MoznostiObdelave &skupne) {
    naDisk(seznami, izbrani);
    for (const qsizetype i : izbrani) {
        PreverjenSeznam &p = seznami[size_t(i)];
        if (!p.nepostavljeno)
            continue;
        const std::optional<NapakaCilja> napaka = p.nepostavljeno->postavi(false);
        if (!napaka)
            continue;
        // The list's messages then end with why its files are not there.
        MoznostiObdelave m = skupne;
        m.seznam = clani[i].pot;
        m.izhod = clani[i].mapa;
        p.izid.koda = najhujsaKoda(p.izid.koda, NapakaPisanja);
        const QString opis = opisNapakeCilja(*napaka, m.izhod) + u'\n';
        p.sporocila += opis.toUtf8();
        if (p.izid.napaka.isEmpty())
            zapisiSporocila(m, p);
        else
            p.izid.napaka += opis; // the messages are in the summary's already
        p.nepostavljeno.reset();
    }
    naDisk(seznami, izbrani);
    for (const qsizetype i : izbrani)
        seznami[size_t(i)].nepostavljeno.reset(); // its folder closed
}

// How many lists make a group: a group's pairs wait to be put in place while the next group is
// checked, and each waiting pair holds its folder open. A process may open only so many files
// (often 1,024), of which the workers need a few more. Smaller groups let the waits for the
// disk overlap more of the checking; each costs two syncs.
size_t velikostSkupine() {
    rlimit r{};
    const rlim_t odprtih = ::getrlimit(RLIMIT_NOFILE, &r) == 0 ? r.rlim_cur : 1024;
    constexpr rlim_t Rezerva = 48;
    return size_t(std::clamp<rlim_t>(odprtih > Rezerva ? (odprtih - Rezerva) / 4 : 1, 1, 128));
}

// Puts the groups of a batch in place one after another on a thread of its own, while the
// workers check the next group.
class PostavljanjeSkupin {
public:
    PostavljanjeSkupin(const QList<Clan> &clani, std::vector<PreverjenSeznam> &seznami,
                       const MoznostiObdelave &skupne)
        : m_clani(clani), m_seznami(seznami), m_skupne(skupne) {}
    ~PostavljanjeSkupin() { pocakaj(); }
    PostavljanjeSkupin(const PostavljanjeSkupin &) = delete;
    PostavljanjeSkupin &operator=(const PostavljanjeSkupin &) = delete;

    // Starts on `skupina` once the group before is in place.
    void dodaj(std::span<const qsizetype> skupina) {
        pocakaj();
        try {
            m_nit = std::thread([this, skupina] { postavi(skupina); });
        } catch (const std::system_error &) {
            postavi(skupina); // no thread to be had: here, then
        }
    }
    void pocakaj() {
        if (m_nit.joinable())
            m_nit.join();
    }

private:
    void postavi(std::span<const qsizetype> skupina) {
        try {
            postaviVse(m_clani, m_seznami, skupina, m_skupne);
        } catch (const std::bad_alloc &) {
            for (const qsizetype i : skupina)
                m_seznami[size_t(i)].izid.koda =
                    najhujsaKoda(m_seznami[size_t(i)].izid.koda, NapakaSistema);
        }
    }

    const QList<Clan> &m_clani;
    std::vector<PreverjenSeznam> &m_seznami;
    const MoznostiObdelave &m_skupne;
    std::thread m_nit;
};

} // namespace

bool jeSkupina(const RazclenjeniUkaz &r) {
    return r.json || r.seznami.size() > 1 || (r.seznami.size() == 1 && jeMapa(r.seznami.first()));
}

int obdelajSkupino(const QList<QByteArray> &vhodi, const MoznostiObdelave &skupne, bool json,
                   const Konzola &konzola) {
    const auto sporoci = [&](const QString &besedilo) {
        std::fputs((besedilo + u'\n').toUtf8().constData(), konzola.napake);
        std::fflush(konzola.napake);
    };
    const Razsiritev r = razsiri(vhodi, skupne.izhod, konzola);
    if (!r.napaka.isEmpty()) {
        sporoci(r.napaka + QStringLiteral("\nZa pomoč: taborin-cli --help"));
        return NapacnaRaba;
    }
    struct stat st {};
    if (::stat(skupne.izhod.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        sporoci(QStringLiteral("Izhodna pot \"%1\" ni mapa.").arg(prikaz(skupne.izhod)));
        return NapacnaRaba;
    }
    if (!ustvariMapo(skupne.izhod)) {
        sporoci(QStringLiteral("Izhodne mape \"%1\" ni mogoče ustvariti (%2); nič ni zapisano.")
                    .arg(prikaz(skupne.izhod), qt_error_string(errno)));
        return NapakaPisanja;
    }

    const QList<Clan> &clani = r.clani;
    std::vector<PreverjenSeznam> preverjeni(size_t(clani.size()));
    // The largest lists first, so that no worker is left with a long one at the end.
    std::vector<qsizetype> vrstniRed(size_t(clani.size()));
    for (size_t i = 0; i < vrstniRed.size(); ++i)
        vrstniRed[i] = qsizetype(i);
    std::stable_sort(vrstniRed.begin(), vrstniRed.end(), [&](qsizetype a, qsizetype b) {
        return clani[a].velikost > clani[b].velikost;
    });
    // The lists in groups: a group's pairs are put in place together, beside the checking of
    // the next group.
    const size_t skupina = velikostSkupine();
    PostavljanjeSkupin postavljanje(clani, preverjeni, skupne);
    std::atomic<size_t> naslednji{0};
    size_t konecSkupine = 0;
    const auto delavec = [&] {
        for (size_t k; (k = naslednji.fetch_add(1)) < konecSkupine;) {
            const qsizetype i = vrstniRed[k];
            PreverjenSeznam &p = preverjeni[size_t(i)];
            try {
                MoznostiObdelave m = skupne;
                m.seznam = clani[i].pot;
                m.izhod = clani[i].mapa;
                p = preveriSeznam(m);
            } catch (const std::bad_alloc &) {
                p = PreverjenSeznam{};
                p.izid.koda = NapakaSistema;
            }
        }
    };
    for (size_t zacetek = 0; zacetek < vrstniRed.size(); zacetek = konecSkupine) {
        konecSkupine = std::min(vrstniRed.size(), zacetek + skupina);
        naslednji = zacetek;
        {
            const qsizetype niti =
                std::max<qsizetype>(1, std::min<qsizetype>(QThread::idealThreadCount(),
                                                           qsizetype(konecSkupine - zacetek)));
            std::vector<std::jthread> pomocniki;
            for (qsizetype n = 1; n < niti; ++n) {
                try {
                    pomocniki.emplace_back(delavec);
                } catch (const std::system_error &) {
                    break; // the threads there are do the work
                }
            }
            delavec();
        }
        postavljanje.dodaj(
            std::span<const qsizetype>(vrstniRed).subspan(zacetek, konecSkupine - zacetek));
    }
    postavljanje.pocakaj();
    std::vector<IzidSeznama> izidi;
    izidi.reserve(preverjeni.size());
    for (PreverjenSeznam &p : preverjeni)
        izidi.push_back(std::move(p.izid));

    int koda = Uspeh;
    for (size_t i = 0; i < izidi.size(); ++i) {
        koda = najhujsaKoda(koda, izidi[i].koda);
        if (izidi[i].koda == NapakaSistema && izidi[i].napaka.isEmpty())
            sporoci(prikaz(clani[qsizetype(i)].pot) + QStringLiteral(": ") +
                    QString::fromUtf8(premaloPomnilnika).trimmed());
        else if (!izidi[i].napaka.isEmpty())
            sporoci(izidi[i].napaka);
    }
    const QByteArray povzetek = json ? povzetekJson(clani, izidi) : povzetekTabela(clani, izidi);
    const bool izpisano = std::fwrite(povzetek.constData(), 1, size_t(povzetek.size()),
                                      konzola.izhod) == size_t(povzetek.size()) &&
                          std::fflush(konzola.izhod) == 0;
    if (!izpisano) {
        sporoci(QStringLiteral("Povzetka ni mogoče izpisati na standardni izhod (%1).")
                    .arg(qt_error_string(errno)));
        koda = NapakaIzpisa;
    }
    return koda;
}
