#include "makereport.h"

#include "imena.h"
#include "listformat.h"
#include "postavitevporocila.h"
#include "varnedatoteke.h"
#include "windows1250.h"
#include "workingstate.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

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
    explicit Html(QIODevice &out) : m_out(out), m_buf(Velikost, Qt::Uninitialized) {}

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
    Html &besedilo(const Polje &p) {
        if (!p.jeBajti())
            return besedilo(p.znaki());
        if (prostor(p.size()))
            m_pos = windows1250::writeHtmlText(m_pos, p.bajti());
        else
            besedilo(p.toString());
        return *this;
    }
    Html &stevilo(qsizetype n) {
        if (prostor(1)) {
            char cifre[24];
            int k = 0;
            do {
                cifre[k++] = char('0' + n % 10);
                n /= 10;
            } while (n > 0);
            while (k > 0)
                *m_pos++ = cifre[--k];
        }
        return *this;
    }
    void konecVrstice() { ascii("\r\n"); }
    void vrstica(QStringView s) {
        markup(s);
        konecVrstice();
    }
    // Hands everything so far to the device; false when a write failed.
    bool zakljuci() {
        izprazni();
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
        pisi(b.constData(), b.size());
    }
    void izprazni() {
        pisi(m_buf.constData(), m_pos - m_buf.constData());
        m_pos = m_buf.data();
    }
    void pisi(const char *data, qsizetype n) {
        if (m_ok && n > 0)
            m_ok = m_out.write(data, n) == n;
        m_bajtov += n;
    }

    QIODevice &m_out;
    QByteArray m_buf;
    char *m_pos = m_buf.data();
    bool m_ok = true;
    qint64 m_bajtov = 0;
};

namespace {

// Appends the first `n` bytes of `iz` to `v`: by the system when both are files, else a piece
// at a time.
bool prepisi(QIODevice &iz, qint64 n, QIODevice &v) {
    qint64 prepisano = 0;
    auto *fi = qobject_cast<QFileDevice *>(&iz);
    auto *fv = qobject_cast<QFileDevice *>(&v);
    if (fi && fv && fi->handle() >= 0 && fv->handle() >= 0 && fi->flush() && fv->flush()) {
        const qint64 zacetek = fv->pos();
        loff_t od = 0;
        while (prepisano < n) {
            const ssize_t k = ::copy_file_range(fi->handle(), &od, fv->handle(), nullptr,
                                                size_t(n - prepisano), 0);
            if (k < 0 && errno == EINTR)
                continue;
            if (k <= 0)
                break; // another file system, or none that copies: the pieces below
            prepisano += k;
        }
        // The device's own position follows what the system wrote.
        if (!fv->seek(zacetek + prepisano))
            return false;
    }
    if (prepisano == n)
        return true;
    if (!iz.seek(prepisano))
        return false;
    QByteArray kos(qMin<qint64>(n - prepisano, 1 << 20), Qt::Uninitialized);
    while (prepisano < n) {
        const qint64 r = iz.read(kos.data(), qMin<qint64>(kos.size(), n - prepisano));
        if (r <= 0 || v.write(kos.constData(), r) != r)
            return false;
        prepisano += r;
    }
    return true;
}

} // namespace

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

PisecPorocila::PisecPorocila(QIODevice &telo)
    : m_telo(telo), m_pisec(std::make_unique<Html>(telo)) {}

PisecPorocila::~PisecPorocila() = default;

void PisecPorocila::zacni(QStringView, QStringView) {
    m_telo.seek(0);
    m_pisec = std::make_unique<Html>(m_telo);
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
    p.ascii(pv::odpiranjeVrstice(r % 2 == 1, !napaka.prazna() || !berljiv)).konecVrstice();
    p.ascii(pv::CelicaStevilke).stevilo(r).ascii(pv::KonecCelice).konecVrstice();
    p.ascii(pv::CelicaDavcne).besedilo(davcna).ascii(pv::KonecCelice).konecVrstice();
    p.ascii(pv::CelicaZneska).besedilo(znesek).ascii(pv::KonecCelice).konecVrstice();
    p.ascii(pv::PresledekVrstice).konecVrstice();
    p.ascii(pv::CelicaNapak);
    if (napaka.besedila) {
        for (qsizetype i = 0; i < napaka.besedila->size(); ++i) {
            if (i > 0)
                p.ascii(";");
            p.besedilo(*napaka.besedila->at(i));
        }
    } else {
        p.besedilo(napaka.besedilo);
    }
    if (!berljiv) {
        if (!napaka.prazna())
            p.ascii(";");
        p.besedilo(neberljivZnesekBesedilo());
    }
    p.ascii(pv::KonecCelice).konecVrstice();
    p.ascii(pv::KonecVrstice).konecVrstice();
}

ReportIzid PisecPorocila::zakljuci(const ReportGlava &glava, QIODevice &cilj) {
    namespace pv = postavitev;
    ReportIzid izid;
    izid.skupaj = m_skupaj;
    izid.neberljivihZneskov = m_neberljivih;
    const bool vrstice = m_pisec->zakljuci();

    Html p(cilj);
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
        .besedilo(zapisiZnesek(m_skupaj))
        .ascii(pv::ZnesekKonec)
        .konecVrstice();
    for (const QString &l : pv::naslovnaTabela())
        p.vrstica(l);
    const bool glavaZapisana = p.zakljuci();
    const bool vsebina = vrstice && glavaZapisana && prepisi(m_telo, m_pisec->bajtov(), cilj);
    for (const QByteArrayView l : pv::Konec)
        p.ascii(l).konecVrstice();
    izid.zapisano = p.zakljuci() && vsebina;
    return izid;
}

ReportIzid pisiReport(const ReportGlava &glava, const QStringList &izpis, QIODevice &out) {
    QByteArray telo;
    QBuffer b(&telo);
    b.open(QIODevice::ReadWrite);
    PisecPorocila pisec(b);
    for (qsizetype r = 1; r < izpis.size(); ++r)
        pisec.vrsticaIzpisa(r, izpis.at(r));
    return pisec.zakljuci(glava, out);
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
