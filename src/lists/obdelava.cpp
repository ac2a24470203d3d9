#include "obdelava.h"

#include "listformat.h"
#include "stevila.h"
#include "workingstate.h"

#include <array>
#include <vector>

namespace {

const QString napakaDavcne = QStringLiteral(
    "Dolžina davčne številke ni ustrezala kriterijem. Pravilna davčna številka je 8-mestna.");
const QString napakaStotinov =
    QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");
const QString napakaRocno = QStringLiteral("Napaka pri znesku. Napaka se ročno odpravlja.");
const QString napakaDolzine =
    QStringLiteral("Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem.");
const QString napakaDolzineRocno = QStringLiteral(
    "Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka se ročno odpravlja.");
const QString napakaStevk =
    QStringLiteral("Napaka pri znesku. Znesek ni zapisan s števkami. Napaka se ročno odpravlja.");

// The callbacks in force: unset ones fall back to the program's message interface.
struct Klici {
    explicit Klici(const PovratniKlici &k) : k(k) {}
    bool vprasanje(VrstaVprasanja vrsta, const QString &besedilo) const {
        return k.vprasanje ? k.vprasanje(vrsta, besedilo) : sporocila().vprasanje(vrsta, besedilo);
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

// The messages of one row; a row draws at most two in either format.
struct Blok {
    qsizetype vrstica = 0;
    std::array<const QString *, 2> sporocila{};
    int stevilo = 0;
    void dodaj(const QString &s) { sporocila[static_cast<size_t>(stevilo++)] = &s; }
    bool prazen() const { return stevilo == 0; }
};

void pripniBlok(QStringList &napake, qsizetype pozicija, const Blok &b) {
    napake.append(u'#' + QString::number(pozicija) + QStringLiteral(": "));
    for (int i = 0; i < b.stevilo; ++i)
        napake.append(*b.sporocila[static_cast<size_t>(i)]);
    napake.append(QString());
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

// The four header checks, each a warning question when the values differ. False: the user said No.
bool preveriGlavo(const GlavaSeznama &g, const WorkingState &s, const Klici &k) {
    struct Preverba {
        bool ujema;
        QString vodilo, prebrano, oznaka, pricakovano, posledica;
    };
    const Preverba preverbe[] = {
        {g.davcna == s.davcna,
         QStringLiteral("Davčna številka podjetja (delodajalca) v uvoženi datoteki se ne ujema s "
                        "številko, ki ste jo shranili v Nastavitvah.\r\rDavčna številka v "
                        "datoteki: "),
         g.davcna, QStringLiteral("DAVČNA ŠTEVILKA V NASTAVITVAH: "), s.davcna,
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo davčna številka samodejno "
                        "spremenila v tisto, ki ste jo shranili v NASTAVITVAH.")},
        {g.datum == s.datum,
         QStringLiteral("Datum plačila v uvoženi datoteki se ne ujema z datumom, ki ste ga "
                        "izbrali!\r\rDatum v datoteki: "),
         g.datum, QStringLiteral("IZBRANI DATUM: "), s.datum,
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo datum samodejno spremenil v "
                        "tistega, ki ste ga IZBRALI.")},
        {kodaUstrezaPlacniku(g.koda, s.placnik),
         QStringLiteral("Vrsta plačila (plačnik) v uvoženi datoteki se ne ujema z vrsto plačila, "
                        "ki ste ga izbrali!\r\rVrsta plačila v datoteki: "),
         opisKodePlacnika(g.koda), QStringLiteral("IZBRANA VRSTA PLAČILA: "),
         besediloPlacnika(s.placnik),
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo vrsta plačila samodejno "
                        "spremenila v tisto, ki ste jo IZBRALI.")},
        {g.pogodba == s.pogodba,
         QStringLiteral("Številka pogodbe v uvoženi datoteki se na ujema s številko, ki ste jo "
                        "shranili v Nastavitvah.\r\rŠtevilka pogodbe v datoteki: "),
         g.pogodba, QStringLiteral("ŠTEVILKA POGODBE V NASTAVITVAH: "), s.pogodba,
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo številka pogodbe samodejno "
                        "spremenila v tisto, ki ste jo shranili v NASTAVITVAH.")},
    };
    for (const Preverba &p : preverbe) {
        if (p.ujema)
            continue;
        const QString besedilo = p.vodilo + p.prebrano + u'\r' + p.oznaka + p.pricakovano + u'\r' +
                                 u'\r' + p.posledica + u'\r' +
                                 QStringLiteral("Želite nadaljevati?");
        if (!k.vprasanje(VrstaVprasanja::Opozorilo, besedilo))
            return false;
    }
    return true;
}

void novaGlava(WorkingState &s, const ParametriObdelave &p) {
    s.index = QString::number(p.index + 1);
    s.seznam[0] = sestaviGlavo(s.davcna, p.datum, p.index + 1, p.tip, s.pogodba);
}

// Whether upper-casing leaves the text as it is (checked cheaply for the usual ASCII digits).
bool jeVelikimi(QStringView t) {
    for (QChar c : t)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return false;
    return true;
}

QString sestavi(std::initializer_list<QStringView> deli) {
    qsizetype n = 0;
    for (QStringView d : deli)
        n += d.size();
    QString r;
    r.reserve(n);
    for (QStringView d : deli)
        r += d;
    return r;
}

bool jeNacrt01(QStringView t) {
    return t == u"1" || t == u"01" || t == u"001";
}

// The amount read as cents: padded to three characters, a comma before the last two.
QString znesekVStotinih(QStringView znesek) {
    QString r;
    r.reserve(qMax<qsizetype>(3, znesek.size()) + 1);
    for (qsizetype i = znesek.size(); i < 3; ++i)
        r += u'0';
    r += znesek;
    r.insert(r.size() - 2, u',');
    return r;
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

// Fills the grid rows unless the processing stopped.
void napolniMrezo(const QStringList &seznam, RezultatObdelave &r) {
    r.mreza = vrsticeMreze(seznam);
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

MrezaVnosa vrsticeMreze(const QStringList &seznam) {
    return MrezaVnosa(seznam);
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
    for (QString &v : seznam) {
        QString cist = urediPodpicja(v);
        if (cist.constData() != v.constData())
            v = std::move(cist);
    }

    // Lines of 8 characters or fewer are no records; compacting in one pass keeps this linear.
    qsizetype w = 1;
    for (qsizetype i = 1; i < seznam.size(); ++i)
        if (seznam[i].size() > 8) {
            if (w != i)
                seznam[w] = std::move(seznam[i]);
            ++w;
        }
    seznam.resize(w);

    const qsizetype vseh = seznam.size();
    Napredek napredek(klici);
    napredek.nastaviMaksimum(vseh - 1);
    novaGlava(s, p);
    napredek.porocaj(1, vseh, true);

    std::vector<Blok> bloki;
    for (qsizetype j = 1; j < vseh; ++j) {
        Blok blok;
        blok.vrstica = j;
        QString &vrstica = seznam[j];
        const QStringView v(vrstica);

        // Tax number, after an optional "POD" field.
        const qsizetype p1 = v.indexOf(u';');
        const QStringView f = p1 < 0 ? QStringView() : v.left(p1);
        QString davcnaVelika;
        QStringView davcna;
        QStringView ostanek;
        if (f.compare(u"POD", Qt::CaseInsensitive) == 0) {
            const QStringView za = v.mid(p1 + 1);
            const qsizetype p2 = za.indexOf(u';');
            davcna = p2 < 0 ? QStringView() : za.left(p2);
            ostanek = p2 < 0 ? za : za.mid(p2 + 1);
        } else {
            davcna = f;
            if (!jeVelikimi(f)) {
                davcnaVelika = f.toString().toUpper();
                davcna = davcnaVelika;
            }
            ostanek = p1 < 0 ? v : v.mid(p1 + 1);
        }
        if (davcna.size() != 8) {
            r.error = true;
            blok.dodaj(napakaDavcne);
        }

        // Amount: the field after the tax number, or the whole rest when that field is empty.
        const qsizetype pp = ostanek.indexOf(u';');
        QStringView znesek = pp > 0 ? ostanek.left(pp) : ostanek;
        const qsizetype prvaVejica = ostanek.indexOf(u',');
        if (prvaVejica >= 0 && prvaVejica == znesek.size() - 1)
            znesek.chop(1);

        QString popravljen;
        bool popraviti = false;
        if (znesek == u"0") {
            const QString vprasanje =
                sestavi({u"Znesek pri davčni številki '", davcna, u"' je 0! ", u"\r", u"\r",
                         u"V primeru da nadaljujete se vrstica zbriše! ", u"0,00", u"\r", u"\r",
                         u"Želite nadaljevati?"});
            if (!k.vprasanje(VrstaVprasanja::Informacija, vprasanje)) {
                r.doExit = true;
                for (const Blok &b : bloki)
                    pripniBlok(s.napake, b.vrstica, b);
                return r;
            }
            popravljen = QStringLiteral("0,00");
            popraviti = true;
        }
        const QStringView zn = popraviti ? QStringView(popravljen) : znesek;
        const qsizetype pv = zn.indexOf(u','); // 0-based; the position counted from 1 is pv + 1
        const qsizetype L = zn.size();
        if (pv < 0) {
            const QString alternativa = znesekVStotinih(zn);
            const QString vprasanje = sestavi(
                {u"Znesek pri davčni številki '", davcna, u"' je brez stotinov! ", u"\r", u"\r",
                 u"Znesek v datoteki:  ", zn, u"\r", u"\r",
                 u"V primeru potrditve (YES) se bo znesek samodejno spremenil v: ", zn, u",00",
                 u"\r", u"V primeru zavrnitve (NO), se bo znesek samodejno spremenil v: ",
                 alternativa, u"\r", u"\r",
                 u"V kolikor noben ponujen popravek NE USTREZA, pred pošiljanjem POPRAVITE "
                 u"izvorno datoteko."});
            if (k.vprasanje(VrstaVprasanja::Informacija, vprasanje))
                popravljen = sestavi({zn, u",00"});
            else
                popravljen = alternativa;
            popraviti = true;
            blok.dodaj(napakaStotinov);
        } else if (pv + 1 == L - 1) {
            popravljen = sestavi({zn, u"0"});
            popraviti = true;
            blok.dodaj(napakaStotinov);
        } else if (pv + 1 != L - 2) {
            r.error = true;
            blok.dodaj(napakaRocno);
        }
        const QStringView koncni = popraviti ? QStringView(popravljen) : zn;

        // Plan code, from the fields after the amount of the first row.
        if (j == 1) {
            const qsizetype pn = ostanek.indexOf(u';');
            QString nacrt;
            if (pn >= 0)
                for (QChar c : ostanek.mid(pn + 1))
                    if (c != u';' && c != u' ')
                        nacrt += c;
            s.pokojninski_nacrt =
                pn >= 0 && jeNacrt01(nacrt) ? QStringLiteral("01") : QStringLiteral("03");
        }

        // The row keeps the tax number and the amount only. When both stand in the line as
        // "tax;amount" already, the line is cut in place instead of built anew.
        const QChar *zacetek = v.data();
        const bool vVrstici = davcnaVelika.isNull() && !davcna.isNull() && !popraviti &&
                              !koncni.isNull() &&
                              koncni.data() == davcna.data() + davcna.size() + 1;
        if (vVrstici) {
            const qsizetype od = davcna.data() - zacetek;
            const qsizetype do_ = koncni.data() + koncni.size() - zacetek;
            vrstica.truncate(do_);
            vrstica.remove(0, od);
        } else {
            QString nova;
            nova.reserve(davcna.size() + 1 + koncni.size());
            nova += davcna;
            nova += u';';
            nova += koncni;
            vrstica = std::move(nova);
        }

        if (!blok.prazen())
            bloki.push_back(blok);
        napredek.porocaj(j + 1, vseh, j + 1 == vseh);
    }

    // Rows with a zero amount go; the blocks of this run follow their rows to the new positions.
    qsizetype odstranjenih = 0;
    size_t b = 0;
    w = 1;
    for (qsizetype i = 1; i < vseh; ++i) {
        const bool odstrani = seznam[i].contains(QLatin1StringView(";0,00"));
        if (b < bloki.size() && bloki[b].vrstica == i) {
            if (!odstrani)
                pripniBlok(s.napake, i - odstranjenih, bloki[b]);
            ++b;
        }
        if (odstrani) {
            ++odstranjenih;
            continue;
        }
        if (w != i)
            seznam[w] = std::move(seznam[i]);
        ++w;
    }
    seznam.resize(w);

    napolniMrezo(seznam, r);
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
    for (qsizetype i = 1; i < n; ++i) {
        QString v = brezPresledkov(seznam[i]);
        if (v.size() < 3)
            continue;
        if (QStringView(v).left(3).compare(u"POD", Qt::CaseInsensitive) != 0)
            v = QStringLiteral("POD") + v + QStringLiteral("001");

        Blok blok;
        const QStringView vv(v);
        const QStringView davcna = vv.mid(3, 8);
        const QStringView ostanek = vv.mid(11);
        const QStringView nacrt = ostanek.right(3);
        s.pokojninski_nacrt = nacrt == u"001" ? QStringLiteral("01") : QStringLiteral("03");

        QString vrstica;
        vrstica.reserve(davcna.size() + 1 + qMax<qsizetype>(ostanek.size(), 24));
        vrstica += davcna;
        vrstica += u';';
        if (nacrt == u"001" || nacrt == u"003") {
            QStringView stevke = ostanek.chopped(3);
            if (ostanek.size() > 18)
                stevke = stevke.right(15);
            // Cents as up to 15 decimal digits.
            if (const std::optional<quint64> stotini = preberiStevke(stevke, 999'999'999'999'999)) {
                dodajEvre(vrstica, static_cast<qint64>(*stotini));
                if (ostanek.size() != 18)
                    blok.dodaj(napakaDolzine);
            } else {
                // Not a number of cents: left as read for correction by hand.
                r.error = true;
                blok.dodaj(napakaStevk);
                vrstica += ostanek;
            }
        } else {
            r.error = true;
            blok.dodaj(napakaDolzineRocno);
            vrstica += ostanek;
        }
        seznam[w] = std::move(vrstica);

        if (!blok.prazen())
            pripniBlok(s.napake, w, blok);
        const qsizetype vrstic = n - (i - w); // lines left after the removals so far
        napredek.porocaj(w + 1, vrstic, i + 1 == n);
        ++w;
    }
    seznam.resize(w);
    napredek.porocaj(w, w, true);

    napolniMrezo(seznam, r);
    if (r.error)
        s.seznamFileExt = QStringLiteral(".csv");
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
