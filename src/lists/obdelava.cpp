#include "obdelava.h"

#include "koraki.h"
#include "listformat.h"
#include "workingstate.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

const QString napakaDolzine =
    QStringLiteral("Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem.");
const QString napakaDolzineRocno = QStringLiteral(
    "Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka se ročno odpravlja.");

// The callbacks in force: unset ones fall back to the program's message interface.
struct Klici {
    explicit Klici(const PovratniKlici &k) : k(k) {}
    Sporocila::Odgovor vprasanje(VrstaVprasanja vrsta, const QString &besedilo) const {
        return k.vprasanje ? k.vprasanje(vrsta, besedilo)
                           : sporocila().vprasanjeOSpremembi(vrsta, besedilo);
    }
    void sporocilo(const QString &besedilo) const {
        if (k.sporocilo)
            k.sporocilo(besedilo);
        else
            sporocila().sporocilo(besedilo);
    }
    const PovratniKlici &k;
};

// Reports progress about once per percent, so that a long list is not slowed down by repaints.
class Napredek {
public:
    explicit Napredek(const PovratniKlici &k) : m_klic(k.napredek) {}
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

// The messages of one row, all of them constants; a row draws at most two in either format, one
// on its tax number and one on its amount.
struct Blok {
    qsizetype vrstica = 0;
    std::array<const QString *, 2> sporocila{};
    int stevilo = 0;
    bool kontrolna = false; // the tax number fails its check digit
    void dodaj(const QString &s) { sporocila[static_cast<size_t>(stevilo++)] = &s; }
    bool prazen() const { return stevilo == 0; }
    // The tax number judged: its message, and whether the row needs manual correction.
    bool davcna(NapakaDavcne napaka) {
        if (const QString *s = sporociloDavcne(napaka))
            dodaj(*s);
        kontrolna = napaka == NapakaDavcne::KontrolnaStevka;
        return zahtevaPopravek(napaka);
    }
};

// The block at the row's final position; a row whose check digit fails is also listed.
void pripniBlok(QStringList &napake, qsizetype pozicija, const Blok &b,
                QList<qsizetype> &napacneKontrolne) {
    napake.append(u'#' + QString::number(pozicija) + QStringLiteral(": "));
    for (int i = 0; i < b.stevilo; ++i)
        napake.append(*b.sporocila[static_cast<size_t>(i)]);
    napake.append(QString());
    if (b.kontrolna)
        napacneKontrolne.append(pozicija);
}

// A list needs a header record: at least one line with something else than blanks.
bool imaGlavo(const QStringList &seznam) {
    if (seznam.isEmpty())
        return false;
    for (QChar c : seznam.first())
        if (c.unicode() > 32)
            return true;
    return false;
}

bool zavrniBrezGlave(const WorkingState &stanje, const Klici &k, RezultatObdelave &r) {
    if (imaGlavo(stanje.seznam))
        return false;
    k.sporocilo(besedila::prazenSeznam);
    r.doExit = true;
    return true;
}

// The header questions asked in turn. False: the user said No.
bool preveriGlavo(const GlavaSeznama &g, const WorkingState &s, const Klici &k) {
    for (const QString &vprasanje : vprasanjaGlave(g, s))
        if (k.vprasanje(VrstaVprasanja::Opozorilo, vprasanje) != Sporocila::Odgovor::Da)
            return false;
    return true;
}

void novaGlava(WorkingState &s, const ParametriObdelave &p) {
    s.index = QString::number(p.index + 1);
    s.seznam[0] = sestaviGlavo(s.davcna, p.datum, p.index + 1, p.tip, s.pogodba);
}

// Appends cents as euros, a comma and two digits of cents, written straight into the row.
void dodajEvre(QString &vrstica, qint64 stotini) {
    char16_t evri[24];
    int n = 0;
    qint64 e = stotini / 100;
    do {
        evri[n++] = static_cast<char16_t>(u'0' + e % 10);
        e /= 10;
    } while (e > 0);
    while (n > 0)
        vrstica += QChar(evri[--n]);
    const qint64 centi = stotini % 100;
    vrstica += u',';
    vrstica += QChar(static_cast<char16_t>(u'0' + centi / 10));
    vrstica += QChar(static_cast<char16_t>(u'0' + centi % 10));
}

// The row keeps the tax number and the amount only. When both stand in the line as "tax;amount"
// already (the amount is a view into the line), the line is cut in place instead of built anew.
void zapisiVrstico(QString &vrstica, const DavcnaVrstice &d, QStringView znesek) {
    const QChar *zacetek = vrstica.constData();
    if (d.velika.isNull() && !d.zapisana.isNull() && !znesek.isNull() &&
        znesek.data() == d.zapisana.data() + d.zapisana.size() + 1 && znesek.data() >= zacetek &&
        znesek.data() <= zacetek + vrstica.size()) {
        const qsizetype od = d.zapisana.data() - zacetek;
        const qsizetype do_ = znesek.data() + znesek.size() - zacetek;
        vrstica.truncate(do_);
        vrstica.remove(0, od);
        return;
    }
    const QStringView davcna = d.davcna();
    QString nova;
    nova.reserve(davcna.size() + 1 + znesek.size());
    nova += davcna;
    nova += u';';
    nova += znesek;
    vrstica = std::move(nova);
}

// Rows with a zero amount go; the blocks of this run follow their rows to the new positions (and
// so do the list of rows whose check digit fails and what followed each amount), and the block of
// a removed row goes with it.
void odstraniNicelneVrstice(WorkingState &s, const std::vector<Blok> &bloki, RezultatObdelave &r,
                            ZaZneskom &zaZneskom) {
    std::vector<qsizetype> odstranjene;
    QStringList &seznam = s.seznam;
    const qsizetype vseh = seznam.size();
    qsizetype odstranjenih = 0;
    size_t b = 0;
    qsizetype w = 1;
    for (qsizetype i = 1; i < vseh; ++i) {
        const bool odstrani = seznam[i].contains(QLatin1StringView(";0,00"));
        if (b < bloki.size() && bloki[b].vrstica == i) {
            if (!odstrani)
                pripniBlok(s.napake, i - odstranjenih, bloki[b], r.napacneKontrolne);
            ++b;
        }
        if (odstrani) {
            ++odstranjenih;
            odstranjene.push_back(i);
            continue;
        }
        if (w != i)
            seznam[w] = std::move(seznam[i]);
        ++w;
    }
    seznam.resize(w);
    zaZneskom.odstrani(odstranjene);
}

} // namespace

QString urediPodpicja(const QString &what) {
    // One pass that gives the result of the four cleaning steps done one after another: trailing
    // control characters and blanks cut, blanks removed, runs of ";" collapsed, and only then
    // quotation marks, ":" and "#" removed (so ";\";" stays ";;").
    qsizetype konec = what.size();
    while (konec > 0 && what.at(konec - 1).unicode() <= 32)
        --konec;
    const QChar *z = what.constData();
    bool spremeni = konec != what.size();
    for (qsizetype i = 0; i < konec && !spremeni; ++i) {
        const char16_t c = z[i].unicode();
        spremeni = c == u' ' || c == u'"' || c == u':' || c == u'#' ||
                   (c == u';' && i + 1 < konec && z[i + 1] == u';');
    }
    if (!spremeni)
        return what;
    QString r;
    r.reserve(konec);
    bool prejPodpicje = false;
    for (qsizetype i = 0; i < konec; ++i) {
        const char16_t c = z[i].unicode();
        if (c == u' ')
            continue;
        const bool podpicje = c == u';';
        if (podpicje && prejPodpicje)
            continue;
        prejPodpicje = podpicje;
        if (c == u'"' || c == u':' || c == u'#')
            continue;
        r += QChar(c);
    }
    return r;
}

QStringView ZaZneskom::at(qsizetype vrstica) const {
    const auto n = std::upper_bound(m_nizi.cbegin(), m_nizi.cend(), vrstica,
                                    [](qsizetype v, const Niz &niz) { return v < niz.od; });
    return n == m_nizi.cbegin() ? QStringView() : QStringView(std::prev(n)->besedilo);
}

void ZaZneskom::odstrani(const std::vector<qsizetype> &odstranjene) {
    if (odstranjene.empty() || m_nizi.empty())
        return;
    // A run starts at the same line after the move, less the lines removed before it; a run
    // whose lines all went gives way to the one after it.
    std::vector<Niz> nizi;
    auto pred = odstranjene.cbegin();
    for (Niz &niz : m_nizi) {
        while (pred != odstranjene.cend() && *pred < niz.od)
            ++pred;
        niz.od -= pred - odstranjene.cbegin();
        if (!nizi.empty() && nizi.back().od == niz.od)
            nizi.pop_back();
        if (nizi.empty() ? !niz.besedilo.isEmpty() : nizi.back().besedilo != niz.besedilo)
            nizi.push_back(std::move(niz));
    }
    m_nizi = std::move(nizi);
}

void zaRocniPopravek(WorkingState &s) {
    s.seznamFileExt = QStringLiteral(".csv");
}

QString vprasanjeKontrolnih(const QStringList &seznam, const QList<qsizetype> &vrstice) {
    // A list of thousands of rows would not fit the screen; the grid marks every one of them.
    constexpr qsizetype najvecNastetih = 10;
    QString t = QStringLiteral("Davčna številka v teh vrsticah nima pravilne kontrolne števke, "
                               "zato je verjetno napačno vpisana:\r");
    for (qsizetype i = 0; i < qMin(vrstice.size(), najvecNastetih); ++i) {
        const qsizetype v = vrstice.at(i);
        const QString &vrstica = seznam.value(v);
        t += QStringLiteral("vrstica ") + QString::number(v) + QStringLiteral(": ");
        t += QStringView(vrstica).left(vrstica.indexOf(u';'));
        t += u'\r';
    }
    if (vrstice.size() > najvecNastetih)
        t += QStringLiteral("…\rVseh takšnih vrstic je ") + QString::number(vrstice.size()) +
             QStringLiteral(".\r");
    return t + QStringLiteral("\rČe jih želite popraviti, izberite Ne: odpre se ročni vnos "
                              "podatkov.\rŽelite vseeno nadaljevati?");
}

MrezaVnosa vrsticeMreze(const QStringList &seznam, ZaZneskom zaZneskom) {
    return MrezaVnosa(seznam, std::move(zaZneskom));
}

RezultatObdelave obdelajCSV(WorkingState &s, const ParametriObdelave &p,
                            const PovratniKlici &klici) {
    const Klici k(klici);
    RezultatObdelave r;
    if (zavrniBrezGlave(s, k, r))
        return r;

    // The header is compared as read, before any cleaning.
    if (!preveriGlavo(preberiGlavoCSV(s.seznam.first()), s, k)) {
        r.doExit = true;
        return r;
    }

    QStringList &seznam = s.seznam;
    ZaZneskom zaZneskom; // for the grid: the row keeps only its tax number and amount
    ocistiSeznam(seznam, p.zaMrezo ? &zaZneskom : nullptr);

    const qsizetype vseh = seznam.size();
    Napredek napredek(klici);
    napredek.nastaviMaksimum(vseh - 1);
    novaGlava(s, p);
    napredek.porocaj(1, vseh, true);

    const Vprasanje vprasaj = [&k](VrstaVprasanja vrsta, const QString &besedilo) {
        return k.vprasanje(vrsta, besedilo);
    };
    std::vector<Blok> bloki;
    for (qsizetype j = 1; j < vseh; ++j) {
        Blok blok;
        blok.vrstica = j;
        QString &vrstica = seznam[j];

        const DavcnaVrstice davcna = davcnaVrstice(vrstica);
        if (blok.davcna(davcna.napaka()))
            r.error = true;

        const QStringView znesek = znesekVrstice(davcna.ostanek);
        const PopravekZneska popravek = popraviZnesek(davcna.davcna(), znesek, vprasaj);
        if (popravek.doExit) {
            r.doExit = true;
            for (const Blok &b : bloki)
                pripniBlok(s.napake, b.vrstica, b, r.napacneKontrolne);
            return r;
        }
        r.error = r.error || popravek.error;
        if (popravek.sporocilo)
            blok.dodaj(*popravek.sporocilo);

        if (j == 1)
            s.pokojninski_nacrt = nacrtVrstice(davcna.ostanek);

        zapisiVrstico(vrstica, davcna,
                      popravek.znesek.isNull() ? znesek : QStringView(popravek.znesek));

        if (!blok.prazen())
            bloki.push_back(blok);
        napredek.porocaj(j + 1, vseh, j + 1 == vseh);
    }

    odstraniNicelneVrstice(s, bloki, r, zaZneskom);
    r.mreza = vrsticeMreze(seznam, std::move(zaZneskom));
    return r;
}

RezultatObdelave obdelajDAT(WorkingState &s, const ParametriObdelave &p,
                            const PovratniKlici &klici) {
    const Klici k(klici);
    RezultatObdelave r;
    if (zavrniBrezGlave(s, k, r))
        return r;

    if (!preveriGlavo(preberiGlavoDAT(s.seznam.first()), s, k)) {
        r.doExit = true;
        return r;
    }

    QStringList &seznam = s.seznam;
    const qsizetype n = seznam.size();
    Napredek napredek(klici);
    // The bar keeps the maximum set before processing: the lines as loaded, minus the header.
    napredek.nastaviMaksimum(n - 1);
    novaGlava(s, p);
    napredek.porocaj(1, n, true);

    // Lines shorter than 3 characters go as they are met; later rows are numbered after them.
    qsizetype w = 1;
    // The plan code of a row left for correction by hand, shown beside its amount in the grid.
    ZaZneskom zaZneskom;
    for (qsizetype i = 1; i < n; ++i) {
        QString v = brezPresledkov(seznam[i]);
        if (v.size() < 3)
            continue;
        if (QStringView(v).left(3).compare(u"POD", Qt::CaseInsensitive) != 0)
            v = QStringLiteral("POD") + v + QStringLiteral("001");

        Blok blok;
        const QStringView vv(v);
        const QStringView davcna = vv.mid(3, 8);
        if (blok.davcna(preveriDavcno(davcna)))
            r.error = true;
        const QStringView ostanek = vv.mid(11);
        const QStringView nacrt = ostanek.right(3);
        s.pokojninski_nacrt = nacrt == u"001" ? QStringLiteral("01") : QStringLiteral("03");

        QString vrstica;
        vrstica.reserve(davcna.size() + 1 + qMax<qsizetype>(ostanek.size(), 24));
        vrstica += davcna;
        vrstica += u';';
        bool rocno = false; // the row is left for correction by hand
        if (nacrt == u"001" || nacrt == u"003") {
            QStringView stevke = ostanek.chopped(3);
            if (ostanek.size() > 18)
                stevke = stevke.right(15);
            if (const std::optional<qint64> stotini = preberiStotine(stevke)) {
                dodajEvre(vrstica, *stotini);
                if (ostanek.size() != 18)
                    blok.dodaj(napakaDolzine);
            } else {
                rocno = true;
                blok.dodaj(besedila::napakaStevila); // not a number of cents
            }
        } else {
            rocno = true;
            blok.dodaj(napakaDolzineRocno);
        }
        if (rocno) {
            r.error = true;
            // The amount field as read, and the plan code apart, so the grid shows two fields.
            vrstica += ostanek.chopped(nacrt.size());
        }
        if (p.zaMrezo)
            zaZneskom.nastavi(w, rocno ? nacrt : QStringView());
        seznam[w] = std::move(vrstica);

        if (!blok.prazen())
            pripniBlok(s.napake, w, blok, r.napacneKontrolne);
        const qsizetype vrstic = n - (i - w); // lines left after the removals so far
        napredek.porocaj(w + 1, vrstic, i + 1 == n);
        ++w;
    }
    seznam.resize(w);
    napredek.porocaj(w, w, true);

    r.mreza = vrsticeMreze(seznam, std::move(zaZneskom));
    if (r.error)
        zaRocniPopravek(s);
    return r;
}

RezultatObdelave obdelajSeznam(WorkingState &s, const ParametriObdelave &p,
                               const PovratniKlici &klici) {
    if (s.seznamFileExt == u".dat")
        return obdelajDAT(s, p, klici);
    if (s.seznamFileExt == u".csv")
        return obdelajCSV(s, p, klici);
    Klici(klici).sporocilo(besedila::niSeznam);
    RezultatObdelave r;
    r.doExit = true;
    return r;
}
