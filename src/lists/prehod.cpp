#include "prehod.h"

#include "koraki.h"
#include "pravila.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

template <typename Z> using Pogled = std::basic_string_view<Z>;

const QString napakaDolzine =
    QStringLiteral("Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem.");
const QString napakaDolzineRocno = QStringLiteral(
    "Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka se ročno odpravlja.");

// The callbacks in force: unset ones fall back to the program's message interface. Every answer
// is kept, so that the pass can be run again the same way.
class Klici {
public:
    Klici(const PovratniKlici &k, std::vector<Sporocila::Odgovor> &odgovori)
        : m_k(k), m_odgovori(odgovori) {}
    Sporocila::Odgovor vprasanje(VrstaVprasanja vrsta, const QString &besedilo) const {
        const Sporocila::Odgovor o = m_k.vprasanje
                                         ? m_k.vprasanje(vrsta, besedilo)
                                         : sporocila().vprasanjeOSpremembi(vrsta, besedilo);
        m_odgovori.push_back(o);
        return o;
    }
    void sporocilo(const QString &besedilo) const {
        if (m_k.sporocilo)
            m_k.sporocilo(besedilo);
        else
            sporocila().sporocilo(besedilo);
    }
    const PovratniKlici &klici() const { return m_k; }

private:
    const PovratniKlici &m_k;
    std::vector<Sporocila::Odgovor> &m_odgovori;
};

// Reports progress about once per percent, so that a long list is not slowed down by repaints.
class Napredek {
public:
    explicit Napredek(const PovratniKlici &k) : m_klic(k.napredek) {}
    // Someone follows the progress: only then are the rows counted before the pass.
    bool zeli() const { return bool(m_klic); }
    void nastaviMaksimum(qsizetype maksimum) { m_maksimum = maksimum; }
    void porocaj(qsizetype pozicija, qsizetype vseh, bool vedno = false) {
        if (!m_klic)
            return;
        const qsizetype odstotek = m_maksimum > 0 ? pozicija * 100 / m_maksimum : 100;
        if ((!vedno && odstotek == m_odstotek) || (pozicija == m_pozicija && vseh == m_vseh))
            return;
        m_odstotek = odstotek;
        m_pozicija = pozicija;
        m_vseh = vseh;
        m_klic(pozicija, m_maksimum, QString::number(pozicija) + u'/' + QString::number(vseh));
    }

private:
    const std::function<void(qsizetype, qsizetype, const QString &)> &m_klic;
    qsizetype m_maksimum = 0;
    qsizetype m_odstotek = -1;
    qsizetype m_pozicija = -1;
    qsizetype m_vseh = -1;
};

// A field as UTF-16, for the rules that judge it: the list's own units, or windows-1250 bytes
// decoded into a buffer of its own (on the stack for the short fields of a row).
class Znaki {
public:
    explicit Znaki(std::string_view b) {
        const std::array<char16_t, 256> &t = znaki1250();
        char16_t *d = m_kratko;
        if (b.size() > std::size(m_kratko)) {
            m_dolgo.resize(qsizetype(b.size()));
            d = reinterpret_cast<char16_t *>(m_dolgo.data());
        }
        for (size_t i = 0; i < b.size(); ++i)
            d[i] = t[static_cast<unsigned char>(b[i])];
        m_v = QStringView(d, qsizetype(b.size()));
    }
    explicit Znaki(std::u16string_view z) : m_v(z.data(), qsizetype(z.size())) {}
    explicit Znaki(QStringView z) : m_v(z) {}
    Znaki(const Znaki &) = delete;
    Znaki &operator=(const Znaki &) = delete;
    QStringView v() const { return m_v; }

private:
    char16_t m_kratko[40];
    QString m_dolgo;
    QStringView m_v;
};

template <typename Z> bool enako(Pogled<Z> t, std::string_view ascii) {
    if (t.size() != ascii.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (kodaZnaka(t[i]) != static_cast<unsigned char>(ascii[i]))
            return false;
    return true;
}

// The messages of one row, all of them constants; a row draws at most two in either format, one
// on its tax number and one on its amount.
struct Blok {
    qsizetype vrstica = 0;   // the row's number as the rows went (before zero rows went)
    qsizetype pozicija = -1; // its position in the processed list; -1 when the row went
    std::array<const QString *, 2> sporocila{};
    int stevilo = 0;
    bool kontrolna = false; // the tax number fails its check digit
    void dodaj(const QString &s) { sporocila[static_cast<size_t>(stevilo++)] = &s; }
    // As new, field by field: a whole new block copied over the old one makes the processor
    // wait for its own stores, once per row.
    void pocisti() {
        vrstica = 0;
        pozicija = -1;
        stevilo = 0;
        kontrolna = false;
    }
    bool prazen() const { return stevilo == 0; }
    // The tax number judged: its message, and whether the row needs manual correction.
    bool davcna(NapakaDavcne napaka) {
        if (const QString *s = sporociloDavcne(napaka))
            dodaj(*s);
        kontrolna = napaka == NapakaDavcne::KontrolnaStevka;
        return zahtevaPopravek(napaka);
    }
};

void pripniBlok(QStringList &napake, qsizetype stevilka, const Blok &b) {
    napake.append(u'#' + QString::number(stevilka) + QStringLiteral(": "));
    for (int i = 0; i < b.stevilo; ++i)
        napake.append(*b.sporocila[static_cast<size_t>(i)]);
    napake.append(QString());
}

// A CSV payment row as processing leaves it.
template <typename Z> struct VrsticaCSV {
    PoljaVrstice<Z> polja;
    QString velika;          // the tax number upper-cased, when that changes it
    PopravekZneska popravek; // the corrected amount, when it was corrected
    Polje davcna;
    Polje znesek;
    Blok blok;
    bool error = false;
};

// False: a question stopped the processing.
template <typename Z>
bool obdelajVrsticoCSV(Pogled<Z> ociscena, const Vprasanje &vprasaj, VrsticaCSV<Z> &v) {
    // One row object serves every row of a pass (clearing a fresh one per row costs more than
    // the row's checks): every field is set anew.
    v.blok.pocisti();
    v.velika = QString();
    v.polja = poljaVrstice(ociscena);
    if (v.polja.velikeCrke) {
        const Znaki prvo(v.polja.davcna);
        v.velika = velikeCrke(prvo.v());
    }
    const Znaki davcna = v.velika.isNull() ? Znaki(v.polja.davcna) : Znaki(QStringView(v.velika));
    v.davcna = v.velika.isNull() ? Polje(v.polja.davcna) : Polje(QStringView(v.velika));
    v.error = v.blok.davcna(preveriDavcno(davcna.v()));

    const Pogled<Z> znesek = znesekOstanka(v.polja.ostanek);
    const Znaki zn(znesek);
    v.popravek = popraviZnesek(davcna.v(), zn.v(), vprasaj);
    if (v.popravek.doExit)
        return false;
    v.error = v.error || v.popravek.error;
    if (v.popravek.sporocilo)
        v.blok.dodaj(*v.popravek.sporocilo);
    v.znesek = v.popravek.znesek.isNull() ? Polje(znesek) : Polje(QStringView(v.popravek.znesek));
    return true;
}

// A row with a zero amount goes: its line holds ";0,00" (the tax number holds no ";").
bool nicelna(const Polje &znesek) {
    return znesek.startsWith("0,00") || znesek.indexOf(";0,00") >= 0;
}

// The line without its blanks: a view of it when it has none, else of `hramba`.
template <typename Z> Pogled<Z> brezPresledkov(Pogled<Z> v, std::basic_string<Z> &hramba) {
    if (v.find(Z(' ')) == Pogled<Z>::npos)
        return v;
    hramba.clear();
    for (Z c : v)
        if (c != Z(' '))
            hramba.push_back(c);
    return hramba;
}

// A DAT payment row as processing leaves it; `v` is the line without its blanks, 3 characters
// or more.
template <typename Z> struct VrsticaDAT {
    std::basic_string<Z> hramba; // the line with the tag and the plan code it lacked
    Polje davcna;
    Polje znesek;
    Pogled<Z> nacrt;
    std::array<Z, 32> evri{};
    Blok blok;
    bool error = false;
    bool rocno = false; // the row is left for correction by hand
};

template <typename Z> void obdelajVrsticoDAT(Pogled<Z> v, VrsticaDAT<Z> &r) {
    if (!jePOD(v.substr(0, 3))) {
        static constexpr Z pod[] = {Z('P'), Z('O'), Z('D')};
        static constexpr Z prvi[] = {Z('0'), Z('0'), Z('1')};
        r.hramba.assign(pod, 3);
        r.hramba.append(v);
        r.hramba.append(prvi, 3);
        v = r.hramba;
    }
    const Pogled<Z> davcna = v.substr(3, 8);
    r.davcna = Polje(davcna);
    {
        const Znaki d(davcna);
        r.error = r.blok.davcna(preveriDavcno(d.v()));
    }
    const Pogled<Z> ostanek = v.size() > 11 ? v.substr(11) : Pogled<Z>();
    r.nacrt = ostanek.substr(ostanek.size() - std::min<size_t>(3, ostanek.size()));
    if (enako(r.nacrt, "001") || enako(r.nacrt, "003")) {
        Pogled<Z> stevke = ostanek.substr(0, ostanek.size() - 3);
        if (ostanek.size() > 18)
            stevke = stevke.substr(stevke.size() - 15);
        const Znaki s(stevke);
        if (const std::optional<qint64> stotini = preberiStotine(s.v())) {
            // Euros, a comma and two digits of cents.
            size_t n = r.evri.size();
            const qint64 centi = *stotini % 100;
            r.evri[--n] = Z('0' + centi % 10);
            r.evri[--n] = Z('0' + centi / 10);
            r.evri[--n] = Z(',');
            qint64 e = *stotini / 100;
            do {
                r.evri[--n] = Z('0' + e % 10);
                e /= 10;
            } while (e > 0);
            r.znesek = Polje(Pogled<Z>(r.evri.data() + n, r.evri.size() - n));
            if (ostanek.size() != 18)
                r.blok.dodaj(napakaDolzine);
        } else {
            r.rocno = true;
            r.blok.dodaj(besedila::napakaStevila); // not a number of cents
        }
    } else {
        r.rocno = true;
        r.blok.dodaj(napakaDolzineRocno);
    }
    if (r.rocno) {
        r.error = true;
        // The amount field as read, and the plan code apart, so the grid shows two fields.
        r.znesek = Polje(ostanek.substr(0, ostanek.size() - r.nacrt.size()));
    }
}

// The plan code a DAT row gives.
template <typename Z> QString nacrtDAT(Pogled<Z> nacrt) {
    return enako(nacrt, "001") ? QStringLiteral("01") : QStringLiteral("03");
}

// The last line from `od` on with 3 or more characters besides blanks: the DAT row that decides
// the list's plan code. Empty when there is none.
template <typename Z> std::optional<Pogled<Z>> zadnjaVrsticaDAT(Pogled<Z> t, size_t od) {
    size_t konec = t.size();
    while (konec > od) {
        size_t i = konec;
        while (i > od && t[i - 1] != Z('\r') && t[i - 1] != Z('\n'))
            --i;
        const Pogled<Z> v = t.substr(i, konec - i);
        if (v.size() - size_t(std::count(v.begin(), v.end(), Z(' '))) >= 3)
            return v;
        if (i == od)
            break;
        konec = i - 1;
        if (t[konec] == Z('\n') && konec > od && t[konec - 1] == Z('\r'))
            --konec;
    }
    return std::nullopt;
}

template <typename Z> class Prehod {
public:
    Prehod(Pogled<Z> besedilo, const OkvirObdelave &okvir, const PovratniKlici &klici,
           std::vector<PrejemnikVrstic *> prejemniki, RezultatObdelave &r)
        : m_besedilo(besedilo), m_okvir(okvir), m_klici(klici, r.odgovori),
          m_prejemniki(std::move(prejemniki)), m_r(r), m_prej(okvir.prejsnjeNapake),
          m_napredek(klici) {}

    // A pass given the rows a second time: the list's last row is known.
    void ponovitev(qsizetype zadnja) {
        m_ponovitev = true;
        m_prej.nastaviZadnjo(zadnja);
    }

    void izvedi() {
        Vrstice<Z> vrstice(m_besedilo);
        Pogled<Z> prva;
        qsizetype zacetek = 0;
        const bool imaPrvo = vrstice.naslednja(prva, zacetek);
        if (!glava(imaPrvo, prva))
            return;
        napovejVsoto(vrstice);
        if (m_okvir.dat)
            dat(vrstice);
        else
            csv(vrstice);
    }

private:
    QString besedilo(Pogled<Z> v) const { return Znaki(v).v().toString(); }

    // The header record: the list refused without one, the questions on its values, the new one
    // built. False: processing stopped.
    bool glava(bool imaPrvo, Pogled<Z> prva) {
        const QString prebrana =
            m_okvir.glava ? *m_okvir.glava : (imaPrvo ? besedilo(prva) : QString());
        const bool imaGlavo =
            (m_okvir.glava || imaPrvo) && std::any_of(prebrana.cbegin(), prebrana.cend(),
                                                      [](QChar c) { return c.unicode() > 32; });
        if (!imaGlavo) {
            m_klici.sporocilo(besedila::prazenSeznam);
            m_r.doExit = true;
            return false;
        }
        const GlavaSeznama g = m_okvir.dat ? preberiGlavoDAT(prebrana) : preberiGlavoCSV(prebrana);
        for (const QString &vprasanje : vprasanjaGlave(g, m_okvir.pricakovano)) {
            if (m_klici.vprasanje(VrstaVprasanja::Opozorilo, vprasanje) != Sporocila::Odgovor::Da) {
                m_r.doExit = true;
                return false;
            }
        }
        const ParametriObdelave &p = m_okvir.parametri;
        m_r.index = QString::number(p.index + 1);
        m_r.glava = sestaviGlavo(m_okvir.pricakovano.davcna, p.datum, p.index + 1, p.tip,
                                 m_okvir.pricakovano.pogodba);
        m_zacetekVrstic = imaPrvo ? prva.data() + prva.size() - m_besedilo.data() : 0;
        return true;
    }

    void zacni(QStringView nacrt) {
        for (PrejemnikVrstic *p : m_prejemniki)
            p->zacni(m_r.glava, nacrt);
    }

    // Hands a kept row to the takers, with the texts the report attaches to it.
    void oddaj(VrsticaPrehoda &v, const Blok &b) {
        m_prej.zaVrstico(v.pozicija, v.besedila);
        if (m_prej.brezUstavitve() && !b.prazen())
            v.besedila.append(b.sporocila[0]);
        for (PrejemnikVrstic *p : m_prejemniki)
            p->vrstica(v);
        if (m_ponovitev || !b.kontrolna)
            return;
        m_r.napacneKontrolne.append(v.pozicija);
        if (m_r.davcneKontrolnih.size() < najvecNastetihKontrolnih)
            m_r.davcneKontrolnih.append(v.davcna.toString());
    }

    // The rows are all out: the takers that attach texts get them again when a block of an
    // earlier processing names a row beyond the list's end.
    void koncaj(qsizetype vrstic) {
        m_r.vrstic = vrstic;
        for (PrejemnikVrstic *p : m_prejemniki)
            p->koncaj(vrstic);
        if (m_ponovitev)
            return;
        m_prej.nastaviZadnjo(vrstic);
        std::vector<PrejemnikVrstic *> zBesedili;
        for (PrejemnikVrstic *p : m_prejemniki)
            if (p->zBesedili())
                zBesedili.push_back(p);
        if (m_prej.brezUstavitve() || zBesedili.empty())
            return;
        const std::vector<Sporocila::Odgovor> odgovori = m_r.odgovori;
        size_t naslednji = 0;
        PovratniKlici k;
        k.vprasanje = [&](VrstaVprasanja, const QString &) {
            return naslednji < odgovori.size() ? odgovori[naslednji++]
                                               : Sporocila::Odgovor::Preklici;
        };
        k.sporocilo = [](const QString &) {};
        RezultatObdelave drugic;
        Prehod ponovno(m_besedilo, m_okvir, k, std::move(zBesedili), drugic);
        ponovno.ponovitev(vrstic);
        ponovno.izvedi();
    }

    // The sum foretold to the takers that want it: the amounts of the rows that processing would
    // keep, corrected as every question answered Yes would correct them (a number without cents
    // reads as whole euros alike), rows left for correction by hand counting nothing.
    void napovejVsoto(Vrstice<Z> vrstice) {
        if (std::none_of(m_prejemniki.begin(), m_prejemniki.end(),
                         [](const PrejemnikVrstic *p) { return p->zeliVsotoVnaprej(); }))
            return;
        Desettisocinke vsota = 0;
        std::basic_string<Z> hramba;
        Pogled<Z> vrstica;
        qsizetype zacetek = 0;
        const auto preberi = [](const Polje &p) {
            return p.jeBajti() ? preberiZnesek(p.bajti()) : preberiZnesek(p.znaki());
        };
        while (vrstice.naslednja(vrstica, zacetek)) {
            std::optional<Desettisocinke> z;
            if (m_okvir.dat) {
                const Pogled<Z> v = brezPresledkov(vrstica, hramba);
                if (v.size() < 3)
                    continue;
                VrsticaDAT<Z> r;
                obdelajVrsticoDAT(v, r);
                if (!r.rocno)
                    z = preberi(r.znesek);
            } else {
                const Pogled<Z> v = ocisti(vrstica, hramba);
                if (v.size() <= 8)
                    continue;
                z = preberi(Polje(znesekOstanka(poljaVrstice(v).ostanek)));
            }
            Desettisocinke nova = 0;
            if (z && !__builtin_add_overflow(vsota, *z, &nova))
                vsota = nova;
        }
        for (PrejemnikVrstic *p : m_prejemniki)
            if (p->zeliVsotoVnaprej())
                p->vsotaVnaprej(vsota);
    }

    // The lines left in `vrstice` that `steje` takes, for the progress bar; none when no one
    // follows the progress.
    template <typename F> qsizetype prestej(Vrstice<Z> vrstice, F steje) const {
        qsizetype n = 0;
        if (!m_napredek.zeli())
            return n;
        Pogled<Z> v;
        qsizetype z = 0;
        while (vrstice.naslednja(v, z))
            n += steje(v);
        return n;
    }

    // The line's start in the text.
    qsizetype zacetekVrstice(Pogled<Z> v) const { return v.data() - m_besedilo.data(); }

    void csv(Vrstice<Z> vrstice) {
        // The rows as the progress counts them: lines longer than 8 characters, nearly always
        // the lines that the cleaning keeps; one that it drops lowers the count when it comes.
        qsizetype vseh = 1 + prestej(vrstice, [](Pogled<Z> v) { return v.size() > 8; });
        m_napredek.nastaviMaksimum(vseh - 1);
        m_napredek.porocaj(1, vseh, true);

        std::basic_string<Z> hramba;
        std::vector<Blok> bloki;
        VrsticaCSV<Z> v;
        qsizetype j = 0, obdrzanih = 0;
        Pogled<Z> vrstica;
        qsizetype zacetek = 0;
        while (vrstice.naslednja(vrstica, zacetek)) {
            const Pogled<Z> ociscena = ocisti(vrstica, hramba);
            if (ociscena.size() <= 8) {
                vseh -= vrstica.size() > 8;
                continue;
            }
            ++j;
            const size_t odgovorov = m_r.odgovori.size();
            if (!obdelajVrsticoCSV(ociscena, m_vprasaj, v)) {
                m_r.doExit = true;
                m_r.napacneKontrolne.clear();
                m_r.davcneKontrolnih.clear();
                for (const Blok &b : bloki)
                    pripniBlok(m_r.napake, b.vrstica, b);
                return;
            }
            m_r.error = m_r.error || v.error;
            if (j == 1) {
                const QString nacrt = nacrtVrstice(Znaki(v.polja.ostanek).v());
                m_r.pokojninskiNacrt = nacrt;
                zacni(nacrt);
            }
            v.blok.vrstica = j;
            if (!nicelna(v.znesek)) {
                VrsticaPrehoda p;
                p.pozicija = v.blok.pozicija = ++obdrzanih;
                p.davcna = v.davcna;
                p.znesek = v.znesek;
                p.zacetek = zacetek;
                if (m_r.odgovori.size() > odgovorov)
                    p.stotini = m_r.odgovori.back() == Sporocila::Odgovor::Da;
                oddaj(p, v.blok);
            }
            if (!v.blok.prazen() && !m_ponovitev)
                bloki.push_back(v.blok);
            m_napredek.porocaj(j + 1, vseh);
        }
        if (j == 0)
            zacni({});
        m_napredek.porocaj(j + 1, j + 1, true);
        if (!m_ponovitev)
            for (const Blok &b : bloki)
                if (b.pozicija > 0)
                    pripniBlok(m_r.napake, b.pozicija, b);
        koncaj(obdrzanih);
    }

    void dat(Vrstice<Z> vrstice) {
        // The bar keeps the maximum set before processing: the lines as read, minus the header.
        const qsizetype n = 1 + prestej(vrstice, [](Pogled<Z>) { return true; });
        m_napredek.nastaviMaksimum(n - 1);
        m_napredek.porocaj(1, n, true);

        // Every payment line carries the plan code of the last row.
        std::basic_string<Z> hramba;
        if (const auto zadnja = zadnjaVrsticaDAT(m_besedilo, size_t(m_zacetekVrstic))) {
            VrsticaDAT<Z> v;
            obdelajVrsticoDAT(brezPresledkov(*zadnja, hramba), v);
            const QString nacrt = nacrtDAT(v.nacrt);
            m_r.pokojninskiNacrt = nacrt;
            zacni(nacrt);
        } else {
            zacni({});
        }

        // Lines shorter than 3 characters go as they are met; later rows are numbered after
        // them.
        qsizetype i = 0, w = 1;
        Pogled<Z> vrstica;
        qsizetype zacetek = 0;
        while (vrstice.naslednja(vrstica, zacetek)) {
            ++i;
            const Pogled<Z> v = brezPresledkov(vrstica, hramba);
            if (v.size() < 3)
                continue;
            VrsticaDAT<Z> r;
            obdelajVrsticoDAT(v, r);
            m_r.error = m_r.error || r.error;
            VrsticaPrehoda p;
            p.pozicija = w;
            p.davcna = r.davcna;
            p.znesek = r.znesek;
            p.zacetek = zacetek;
            oddaj(p, r.blok);
            if (!r.blok.prazen() && !m_ponovitev)
                pripniBlok(m_r.napake, w, r.blok);
            const qsizetype vrstic = n - (i - w); // lines left after the removals so far
            m_napredek.porocaj(w + 1, vrstic, i + 1 == n);
            ++w;
        }
        m_napredek.porocaj(w, w, true);
        koncaj(w - 1);
    }

    const Pogled<Z> m_besedilo;
    const OkvirObdelave &m_okvir;
    const Klici m_klici;
    const Vprasanje m_vprasaj = [this](VrstaVprasanja vrsta, const QString &besedilo) {
        return m_klici.vprasanje(vrsta, besedilo);
    };
    std::vector<PrejemnikVrstic *> m_prejemniki;
    RezultatObdelave &m_r;
    PripetaBesedila m_prej;
    Napredek m_napredek;
    qsizetype m_zacetekVrstic = 0; // where the lines after the header start in the text
    bool m_ponovitev = false;
};

template <typename Z>
RezultatObdelave izvediZ(Pogled<Z> besedilo, const OkvirObdelave &okvir, const PovratniKlici &klici,
                         const std::vector<PrejemnikVrstic *> &prejemniki) {
    RezultatObdelave r;
    Prehod<Z>(besedilo, okvir, klici, std::vector<PrejemnikVrstic *>(prejemniki), r).izvedi();
    return r;
}

} // namespace

namespace prehod {

RezultatObdelave izvedi(std::string_view besedilo, const OkvirObdelave &okvir,
                        const PovratniKlici &klici,
                        const std::vector<PrejemnikVrstic *> &prejemniki) {
    return izvediZ(besedilo, okvir, klici, prejemniki);
}

RezultatObdelave izvedi(std::u16string_view besedilo, const OkvirObdelave &okvir,
                        const PovratniKlici &klici,
                        const std::vector<PrejemnikVrstic *> &prejemniki) {
    return izvediZ(besedilo, okvir, klici, prejemniki);
}

VrsticaZaMrezo vrsticaZaMrezo(QStringView prebrana, bool dat, std::optional<bool> stotini) {
    const std::u16string_view v(prebrana.utf16(), size_t(prebrana.size()));
    std::u16string hramba;
    VrsticaZaMrezo m;
    if (dat) {
        VrsticaDAT<char16_t> r;
        obdelajVrsticoDAT(brezPresledkov(v, hramba), r);
        m.vrstica = r.davcna.toString() + u';' + r.znesek.toString();
        if (r.rocno)
            m.zaZneskom = Polje(r.nacrt).toString();
        return m;
    }
    const std::u16string_view ociscena = ocisti(v, hramba);
    VrsticaCSV<char16_t> r;
    const Vprasanje odgovor = [stotini](VrstaVprasanja, const QString &) {
        return stotini.value_or(true) ? Sporocila::Odgovor::Da : Sporocila::Odgovor::Ne;
    };
    obdelajVrsticoCSV(ociscena, odgovor, r);
    m.vrstica = r.davcna.toString() + u';' + r.znesek.toString();
    m.zaZneskom =
        zaZneskomVrstice(prebrana, QStringView(ociscena.data(), qsizetype(ociscena.size())))
            .toString();
    return m;
}

} // namespace prehod
