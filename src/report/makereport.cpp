#include "makereport.h"

#include "imena.h"
#include "listformat.h"
#include "pisanjevozadju.h"
#include "postavitevporocila.h"
#include "varnedatoteke.h"
#include "windows1250.h"
#include "workingstate.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>

namespace {

// The parts of one payment line of izpis: tax number, amount and the attached error texts.
struct Vrstica {
    QStringView davcna;
    QStringView znesek;
    QStringView napaka;
};

Vrstica razdeli(QStringView line) {
    Vrstica v;
    const qsizetype prvo = line.indexOf(u';');
    if (prvo < 0) {
        v.znesek = line;
        return v;
    }
    v.davcna = line.left(prvo);
    const QStringView ostalo = line.mid(prvo + 1);
    const qsizetype drugo = ostalo.indexOf(u';');
    if (drugo < 0) {
        v.znesek = ostalo;
        return v;
    }
    v.znesek = ostalo.left(drugo);
    v.napaka = ostalo.mid(drugo + 1);
    return v;
}

} // namespace

// Collects the document in windows-1250 and hands it to the device in large pieces, so that a
// list of a million rows never has its whole report in memory.
class PisecPorocila::Html {
public:
    // With `vOzadju` the pieces are written on a thread of their own (the many rows of a list).
    explicit Html(QIODevice &out, bool vOzadju = false)
        : m_out(out), m_buf(Velikost, Qt::Uninitialized) {
        if (vOzadju)
            m_ozadje.emplace(out);
    }

    Html &markup(QStringView s) {
        if (prostor(s.size()))
            m_pos = windows1250::writeHtml(m_pos, s);
        else
            zunaj(s, false);
        return *this;
    }
    Html &ascii(QByteArrayView s) {
        if (prostor(s.size()))
            m_pos = std::copy_n(s.data(), s.size(), m_pos);
        return *this;
    }
    Html &besedilo(QStringView s) {
        if (prostor(s.size()))
            m_pos = windows1250::writeHtmlText(m_pos, s);
        else
            zunaj(s, true);
        return *this;
    }
    void konecVrstice() { ascii("\r\n"); }

    // Room for a whole row at once: after it the row's pieces go in without a check each. A row
    // larger than the buffer (a field of megabytes) gets a buffer of its size.
    void prostorZaVrstico(qsizetype bajtov) {
        if (m_pos + bajtov <= m_buf.data() + m_buf.size())
            return;
        izprazni();
        if (bajtov > m_buf.size()) {
            m_buf.resize(bajtov);
            m_pos = m_buf.data();
        }
    }
    void vstavi(QByteArrayView s) { m_pos = std::copy_n(s.data(), s.size(), m_pos); }
    void vstaviStevilo(qsizetype n) {
        char cifre[24];
        int k = 0;
        do {
            cifre[k++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (k > 0)
            *m_pos++ = cifre[--k];
    }
    void vstaviBesedilo(const Polje &p) {
        m_pos = p.jeBajti() ? windows1250::writeHtmlText(m_pos, p.bajti())
                            : windows1250::writeHtmlText(m_pos, p.znaki());
    }
    void vstaviBesedilo(QStringView s) { m_pos = windows1250::writeHtmlText(m_pos, s); }
    void vrstica(QStringView s) {
        markup(s);
        konecVrstice();
    }
    // Hands everything so far to the device; false when a write failed.
    bool zakljuci() {
        if (m_ozadje) {
            const qsizetype n = m_pos - m_buf.constData();
            m_ok = m_ozadje->zadnji(m_buf.constData(), n) && m_ok;
            m_bajtov += n;
        } else {
            izprazni();
        }
        m_pos = m_buf.data();
        return m_ok;
    }
    // The bytes handed to the device so far.
    qint64 bajtov() const { return m_bajtov; }

private:
    static constexpr qsizetype Velikost = 1 << 20;
    // Room for literal text and numbers beyond what the texts take.
    static constexpr qsizetype Rezerva = 256;

    // Makes room for `znakov` units of text; false when they cannot fit even in an empty buffer.
    bool prostor(qsizetype znakov) {
        const qsizetype treba = znakov * windows1250::NajvecNaZnak + Rezerva;
        if (m_pos + treba > m_buf.data() + m_buf.size())
            izprazni();
        return treba <= m_buf.size();
    }
    // A text too long for the buffer is encoded on its own.
    void zunaj(QStringView s, bool besedilo) {
        QByteArray b;
        if (besedilo)
            windows1250::appendHtmlText(b, s);
        else
            windows1250::appendHtml(b, s);
        izprazni();
        const qsizetype n = b.size();
        if (m_ozadje) {
            m_ozadje->oddaj(std::move(b), n);
            m_bajtov += n;
        } else {
            pisi(b.constData(), n);
        }
    }
    void izprazni() {
        const qsizetype n = m_pos - m_buf.constData();
        if (m_ozadje && n > 0) {
            m_buf = m_ozadje->oddaj(std::move(m_buf), n);
            m_bajtov += n;
        } else {
            pisi(m_buf.constData(), n);
        }
        m_pos = m_buf.data();
    }
    void pisi(const char *data, qsizetype n) {
        if (m_ok && n > 0)
            m_ok = m_out.write(data, n) == n;
        m_bajtov += n;
    }

    QIODevice &m_out;
    QByteArray m_buf;
    std::optional<PisanjeVOzadju> m_ozadje;
    char *m_pos = m_buf.data();
    bool m_ok = true;
    qint64 m_bajtov = 0;
};

namespace {

// Moves the `n` bytes at `od` to `na` within the device, a piece at a time: from the end when
// they move on, so that no piece overwrites bytes still to be moved.
bool premakni(QIODevice &d, qint64 od, qint64 na, qint64 n) {
    constexpr qint64 Kos = 1 << 20;
    QByteArray kos(qMin(n, Kos), Qt::Uninitialized);
    for (qint64 premaknjeno = 0; premaknjeno < n;) {
        const qint64 k = qMin(Kos, n - premaknjeno);
        const qint64 zamik = na > od ? n - premaknjeno - k : premaknjeno;
        if (!d.seek(od + zamik) || d.read(kos.data(), k) != k || !d.seek(na + zamik) ||
            d.write(kos.constData(), k) != k)
            return false;
        premaknjeno += k;
    }
    return true;
}

// Cuts the device's content at `n` bytes: a file or a buffer.
bool skrajsaj(QIODevice &d, qint64 n) {
    if (auto *f = qobject_cast<QFileDevice *>(&d))
        return f->resize(n);
    if (auto *b = qobject_cast<QBuffer *>(&d)) {
        b->buffer().truncate(n);
        return true;
    }
    return false;
}

} // namespace

// The document's head: the company, the payment and the sum, then the table's heading.
QByteArray PisecPorocila::glavaDokumenta(const ReportGlava &glava, Desettisocinke skupaj) {
    namespace pv = postavitev;
    QByteArray b;
    QBuffer naprava(&b);
    naprava.open(QIODevice::WriteOnly);
    Html p(naprava);
    for (const QString &l : pv::zacetekDokumenta())
        p.vrstica(l);
    const QString placnik = besediloPlacnika(glava.placnik);
    const QString oddaja = glava.danes.toString(QStringLiteral("dd.MM.yyyy"));
    const QStringView vrednosti[] = {glava.firmaTxt, glava.datum,  oddaja,
                                     placnik,        glava.davcna, glava.pogodba};
    // The contract number's line ends without a break; the sum's line has markup of its own.
    for (size_t i = 0; i < std::size(vrednosti); ++i) {
        p.markup(pv::Oznake[i]).besedilo(vrednosti[i]);
        if (i + 1 < std::size(vrednosti))
            p.ascii(pv::PrelomGlave);
        p.konecVrstice();
    }
    p.ascii(pv::ZnesekZacetek)
        .markup(pv::Oznake[6])
        .besedilo(zapisiZnesek(skupaj))
        .ascii(pv::ZnesekKonec)
        .konecVrstice();
    for (const QString &l : pv::naslovnaTabela())
        p.vrstica(l);
    p.zakljuci();
    return b;
}

QString neberljivZnesekBesedilo() {
    return QStringLiteral("Znesek ni zapisan kot število, zato ni vštet v skupni znesek.");
}

void pripniNapake(QStringList &izpis, const QStringList &napake) {
    PripetaBesedila besedila(napake);
    besedila.nastaviZadnjo(izpis.size() - 1);
    QVarLengthArray<const QString *, 2> t;
    for (qsizetype r = 0; r < izpis.size(); ++r) {
        t.clear();
        besedila.zaVrstico(r, t);
        for (const QString *b : t) {
            izpis[r].append(u';');
            izpis[r].append(*b);
        }
    }
}

QString zapisiZnesek(Desettisocinke desettisocinke) {
    __extension__ typedef unsigned __int128 Brez;
    const bool negativno = desettisocinke < 0;
    // Rounding to cents, half away from zero; the magnitude of the most negative value still fits
    // the unsigned type, and adding 50 cannot overflow it.
    const Brez absolutno = negativno ? Brez(0) - Brez(desettisocinke) : Brez(desettisocinke);
    Brez centi = (absolutno + 50) / 100;
    const bool nic = centi == 0;
    // Digits from the last one: two of cents, the comma, then the euros.
    char16_t znaki[48];
    qsizetype n = 0;
    for (int k = 0; k < 2; ++k) {
        znaki[n++] = char16_t(u'0' + int(centi % 10));
        centi /= 10;
    }
    znaki[n++] = u',';
    do {
        znaki[n++] = char16_t(u'0' + int(centi % 10));
        centi /= 10;
    } while (centi > 0);
    if (negativno && !nic)
        znaki[n++] = u'-';
    std::reverse(znaki, znaki + n);
    return QString(reinterpret_cast<const QChar *>(znaki), n);
}

// The error text of a row: one text, or texts joined by ";".
struct PisecPorocila::Napaka {
    QStringView besedilo;
    const QVarLengthArray<const QString *, 2> *besedila = nullptr;
    bool prazna() const {
        if (!besedila)
            return besedilo.isEmpty();
        return besedila->isEmpty() || (besedila->size() == 1 && besedila->front()->isEmpty());
    }
};

PisecPorocila::PisecPorocila(QIODevice &cilj, std::function<ReportGlava()> glava)
    : m_cilj(cilj), m_glava(std::move(glava)) {
    zacni({}, {});
}

PisecPorocila::~PisecPorocila() = default;

void PisecPorocila::vsotaVnaprej(Desettisocinke vsota) {
    m_prostor = glavaDokumenta(m_glava(), vsota).size();
}

void PisecPorocila::zacni(QStringView, QStringView) {
    m_pisec.reset(); // rows of an earlier start are written before the device moves
    m_cilj.seek(m_prostor);
    // A file takes the many rows of a long list on a thread of its own.
    m_pisec = std::make_unique<Html>(m_cilj, qobject_cast<QFileDevice *>(&m_cilj) != nullptr);
    m_skupaj = 0;
    m_neberljivih = 0;
}

void PisecPorocila::vrstica(const VrsticaPrehoda &v) {
    if (v.davcna.indexOf(";") < 0 && v.znesek.indexOf(";") < 0) {
        pisiVrstico(v.pozicija, v.davcna, v.znesek, Napaka{{}, &v.besedila});
        return;
    }
    // A field that holds a ";" is split as the line of the processed list it makes.
    QString vrstica = v.davcna.toString() + u';' + v.znesek.toString();
    for (const QString *t : v.besedila)
        vrstica += u';' + *t;
    vrsticaIzpisa(v.pozicija, vrstica);
}

VsotaZneskov vsotaZneskov(const QStringList &izpis) {
    VsotaZneskov v;
    for (qsizetype r = 1; r < izpis.size(); ++r) {
        const auto z = preberiZnesek(razdeli(izpis.at(r)).znesek);
        Desettisocinke vsota = 0;
        if (z && !__builtin_add_overflow(v.skupaj, *z, &vsota))
            v.skupaj = vsota;
        else
            v.izpusceni.push_back(r);
    }
    return v;
}

void PisecPorocila::vrsticaIzpisa(qsizetype r, QStringView vrstica) {
    const Vrstica d = razdeli(vrstica);
    pisiVrstico(r, Polje(d.davcna), Polje(d.znesek), Napaka{d.napaka, nullptr});
}

void PisecPorocila::pisiVrstico(qsizetype r, const Polje &davcna, const Polje &znesek,
                                const Napaka &napaka) {
    namespace pv = postavitev;
    // An amount that is no number, or so large that the sum would no longer be exact, is left
    // out of the sum.
    const std::optional<Desettisocinke> z =
        znesek.jeBajti() ? preberiZnesek(znesek.bajti()) : preberiZnesek(znesek.znaki());
    Desettisocinke vsota = 0;
    const bool berljiv = z && !__builtin_add_overflow(m_skupaj, *z, &vsota);
    if (berljiv)
        m_skupaj = vsota;
    else
        ++m_neberljivih;

    Html &p = *m_pisec;
    const QByteArrayView odpiranje = pv::odpiranjeVrstice(r % 2 == 1, !napaka.prazna() || !berljiv);
    // The row's fixed text between its values, put together once.
    static constexpr auto kv = pv::Niz("\r\n");
    static constexpr auto poStevilki = pv::KonecCelice + kv + pv::CelicaDavcne;
    static constexpr auto poDavcni = pv::KonecCelice + kv + pv::CelicaZneska;
    static constexpr auto poZnesku =
        pv::KonecCelice + kv + pv::PresledekVrstice + kv + pv::CelicaNapak;
    static constexpr auto konec = pv::KonecCelice + kv + pv::KonecVrstice + kv;
    static const QString neberljiv = neberljivZnesekBesedilo();
    qsizetype besedil = davcna.size() + znesek.size() + (berljiv ? 0 : neberljiv.size() + 1);
    if (napaka.besedila) {
        for (const QString *t : *napaka.besedila)
            besedil += t->size() + 1;
    } else {
        besedil += napaka.besedilo.size();
    }
    const qsizetype bajtov = odpiranje.size() + 2 + pv::CelicaStevilke.v().size() + 24 +
                             poStevilki.v().size() + poDavcni.v().size() + poZnesku.v().size() +
                             konec.v().size() + besedil * windows1250::NajvecNaZnak;
    p.prostorZaVrstico(bajtov);
    p.vstavi(odpiranje);
    p.vstavi("\r\n");
    p.vstavi(pv::CelicaStevilke);
    p.vstaviStevilo(r);
    p.vstavi(poStevilki);
    p.vstaviBesedilo(davcna);
    p.vstavi(poDavcni);
    p.vstaviBesedilo(znesek);
    p.vstavi(poZnesku);
    if (napaka.besedila) {
        for (qsizetype i = 0; i < napaka.besedila->size(); ++i) {
            if (i > 0)
                p.vstavi(";");
            p.vstaviBesedilo(*napaka.besedila->at(i));
        }
    } else {
        p.vstaviBesedilo(napaka.besedilo);
    }
    if (!berljiv) {
        if (!napaka.prazna())
            p.vstavi(";");
        p.vstaviBesedilo(neberljiv);
    }
    p.vstavi(konec);
}

ReportIzid PisecPorocila::zakljuci(const ReportGlava &glava) {
    namespace pv = postavitev;
    ReportIzid izid;
    izid.skupaj = m_skupaj;
    izid.neberljivihZneskov = m_neberljivih;
    bool ok = m_pisec->zakljuci();
    const qint64 telo = m_pisec->bajtov();
    const QByteArray glavaB = glavaDokumenta(glava, m_skupaj);
    const qint64 zacetekVrstic = glavaB.size();
    if (ok && zacetekVrstic != m_prostor)
        ok = premakni(m_cilj, m_prostor, zacetekVrstic, telo);
    ok = ok && m_cilj.seek(0) && m_cilj.write(glavaB) == glavaB.size() &&
         m_cilj.seek(zacetekVrstic + telo);
    Html p(m_cilj);
    for (const QByteArrayView l : pv::Konec)
        p.ascii(l).konecVrstice();
    ok = p.zakljuci() && ok;
    // Rows moved back leave bytes of their old place after the end.
    if (ok && zacetekVrstic < m_prostor)
        ok = skrajsaj(m_cilj, zacetekVrstic + telo + p.bajtov());
    izid.zapisano = ok;
    return izid;
}

ReportIzid pisiReport(const ReportGlava &glava, const QStringList &izpis, QIODevice &out) {
    PisecPorocila pisec(out, [&] { return glava; });
    pisec.vsotaVnaprej(vsotaZneskov(izpis).skupaj);
    pisec.zacni({}, {});
    for (qsizetype r = 1; r < izpis.size(); ++r)
        pisec.vrsticaIzpisa(r, izpis.at(r));
    return pisec.zakljuci(glava);
}

ReportGlava reportGlava(const WorkingState &state, const QDate &danes) {
    return {state.firmaTxt, state.datum, state.placnik, state.davcna, state.pogodba, danes};
}

QByteArray makeReportDocument(WorkingState &state, const QDate &danes) {
    pripniNapake(state.izpis, state.napake);
    QByteArray doc;
    QBuffer buffer(&doc);
    buffer.open(QIODevice::WriteOnly);
    pisiReport(reportGlava(state, danes), state.izpis, buffer);
    return doc;
}

Izid<void> makeReport(WorkingState &state, const QDate &danes) {
    pripniNapake(state.izpis, state.napake);
    const ReportGlava glava = reportGlava(state, danes);
    return zapisiZasebno(state.tempPath + imena::porocilo,
                         [&](QIODevice &d) { return pisiReport(glava, state.izpis, d).zapisano; });
}
