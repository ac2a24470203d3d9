#include "makereport.h"

#include "imena.h"
#include "listformat.h"
#include "postavitevporocila.h"
#include "varnedatoteke.h"
#include "windows1250.h"
#include "workingstate.h"

#include <QBuffer>

#include <algorithm>
#include <vector>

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

// Collects the document in windows-1250 and hands it to the device in large pieces, so that a
// list of a million rows never has its whole report in memory.
class Pisec {
public:
    explicit Pisec(QIODevice &out) : m_out(out), m_buf(Velikost, Qt::Uninitialized) {}

    Pisec &markup(QStringView s) {
        if (prostor(s.size()))
            m_pos = windows1250::writeHtml(m_pos, s);
        else
            zunaj(s, false);
        return *this;
    }
    Pisec &ascii(QByteArrayView s) {
        if (prostor(s.size()))
            m_pos = std::copy_n(s.data(), s.size(), m_pos);
        return *this;
    }
    Pisec &besedilo(QStringView s) {
        if (prostor(s.size()))
            m_pos = windows1250::writeHtmlText(m_pos, s);
        else
            zunaj(s, true);
        return *this;
    }
    Pisec &stevilo(qsizetype n) {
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
    bool zakljuci() {
        izprazni();
        return m_ok;
    }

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
    }

    QIODevice &m_out;
    QByteArray m_buf;
    char *m_pos = m_buf.data();
    bool m_ok = true;
};

} // namespace

QString neberljivZnesekBesedilo() {
    return QStringLiteral("Znesek ni zapisan kot število, zato ni vštet v skupni znesek.");
}

void pripniNapake(QStringList &izpis, const QStringList &napake) {
    const qsizetype zadnja = izpis.size() - 1;
    for (qsizetype i = 0; i < napake.size(); ++i) {
        const QString &line = napake.at(i);
        if (!line.startsWith(u'#'))
            continue;
        // A block's head is "#n: "; a head that names no line, or has no message after it,
        // attaches nothing.
        const qsizetype dvopicje = line.indexOf(u':');
        if (dvopicje < 0 || i + 1 >= napake.size())
            continue;
        bool ok = false;
        const qlonglong n = QStringView(line).mid(1, dvopicje - 1).toLongLong(&ok);
        if (!ok || n < 0)
            continue;
        if (n > zadnja)
            break;
        QString &cilj = izpis[qsizetype(n)];
        cilj.append(u';');
        cilj.append(napake.at(i + 1));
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

ReportGlava reportGlava(const WorkingState &state, const QDate &danes) {
    return {state.firmaTxt, state.datum, state.placnik, state.davcna, state.pogodba, danes};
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

ReportIzid pisiReport(const ReportGlava &glava, const QStringList &izpis, QIODevice &out) {
    ReportIzid izid;
    const auto [skupaj, izpusceni] = vsotaZneskov(izpis);
    izid.skupaj = skupaj;
    izid.neberljivihZneskov = int(izpusceni.size());

    namespace pv = postavitev;
    Pisec p(out);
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
        .besedilo(zapisiZnesek(izid.skupaj))
        .ascii(pv::ZnesekKonec)
        .konecVrstice();
    for (const QString &l : pv::naslovnaTabela())
        p.vrstica(l);

    const QString neberljiv = neberljivZnesekBesedilo();
    auto naslednjiIzpusceni = izpusceni.cbegin();
    for (qsizetype r = 1; r < izpis.size(); ++r) {
        const Vrstica v = razdeli(izpis.at(r));
        const bool berljiv = naslednjiIzpusceni == izpusceni.end() || *naslednjiIzpusceni != r;
        if (!berljiv)
            ++naslednjiIzpusceni;
        const bool napaka = !v.napaka.isEmpty() || !berljiv;
        const bool senceno = r % 2 == 1;

        p.ascii(pv::odpiranjeVrstice(senceno, napaka)).konecVrstice();
        p.ascii(pv::CelicaStevilke).stevilo(r).ascii(pv::KonecCelice).konecVrstice();
        p.ascii(pv::CelicaDavcne).besedilo(v.davcna).ascii(pv::KonecCelice).konecVrstice();
        p.ascii(pv::CelicaZneska).besedilo(v.znesek).ascii(pv::KonecCelice).konecVrstice();
        p.ascii(pv::PresledekVrstice).konecVrstice();
        p.ascii(pv::CelicaNapak).besedilo(v.napaka);
        if (!berljiv) {
            if (!v.napaka.isEmpty())
                p.ascii(";");
            p.besedilo(neberljiv);
        }
        p.ascii(pv::KonecCelice).konecVrstice();
        p.ascii(pv::KonecVrstice).konecVrstice();
    }

    for (const QByteArrayView l : pv::Konec)
        p.ascii(l).konecVrstice();
    izid.zapisano = p.zakljuci();
    return izid;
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
