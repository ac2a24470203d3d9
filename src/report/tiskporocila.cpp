/*
 * Lays out a read-back report on a paint device and paints it one page at a time. The constructor
 * scales the report's font and pixel measures to the device's width. zacetekStrani finds page
 * starts lazily: it fills each page with row heights from mera, which measures rows in order and
 * caches every Mera in m_mere. narisiStran applies the same fill rule to the cached measures, so
 * it breaks pages where zacetekStrani did. natisni runs narisiStran over a page range on a paged
 * device and reports progress after each page.
 */
#include "tiskporocila.h"

#include "modelporocila.h"
#include "postavitevporocila.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

namespace pv = postavitev;

// Characters that row numbers, tax numbers and amounts are written with: their width is known
// without laying the text out.
bool stevilcno(QStringView s) {
    // An empty string counts as numeric; callers test for emptiness first.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u',' || u == u'.' || u == u'-' || u == u'+'))
            return false;
    }
    return true;
}

Qt::Alignment poravnava(int stolpec) {
    // Only the amount column is right-aligned.
    return stolpec == PrebranoPorocilo::Znesek ? Qt::AlignRight : Qt::AlignLeft;
}

QTextOption ovijanje(Qt::Alignment a) {
    QTextOption o(a);
    // Breaks inside a word when the word alone is wider than the column, so an unspaced run still
    // fits.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

int vrsticOvitih(const QString &besedilo, const QFont &pisava, const QPaintDevice &naprava,
                 qreal sirina) {
    QTextLayout layout(besedilo, pisava, &naprava);
    layout.setTextOption(ovijanje(Qt::AlignLeft));
    layout.beginLayout();
    int n = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(sirina);
        ++n;
    }
    layout.endLayout();
    // At least one line, so even an empty layout takes a row's height.
    return std::max(n, 1);
}

// Lines `besedilo` takes in `sirina` device units; `mere` are those of `pisava` on `naprava`.
int vrsticV(const QString &besedilo, const QFont &pisava, const QFontMetricsF &mere,
            const QPaintDevice &naprava, qreal sirina) {
    // Text whose advance fits the width takes one line without being laid out.
    if (besedilo.isEmpty() || mere.horizontalAdvance(besedilo) <= sirina)
        return 1;
    return vrsticOvitih(besedilo, pisava, naprava, sirina);
}

// The report's font at the size it takes on `naprava`, where its table fills the width.
QFont pisavaNa(const QFont &pisava, const QPaintDevice &naprava, bool krepka) {
    // Resolves the font for the device's resolution before its pixel size is set.
    QFont f(pisava, &naprava);
    const qreal merilo = qreal(naprava.width()) / pv::SirinaTabele;
    // With SirinaTabele 800 and PisavaPik 12, a device 4800 units wide gives a scale of 6 and a
    // 72-pixel font; the size is kept at least 1, since a pixel size must be positive.
    f.setPixelSize(std::max(1, qRound(pv::PisavaPik * merilo)));
    f.setBold(krepka);
    return f;
}

} // namespace

TiskPorocila::TiskPorocila(std::shared_ptr<const PrebranoPorocilo> porocilo,
                           const QPaintDevice &naprava, const QFont &pisava)
    : m_porocilo(std::move(porocilo)), m_naprava(naprava),
      m_navadna(pisavaNa(pisava, naprava, false)), m_krepka(pisavaNa(pisava, naprava, true)),
      m_mereNavadne(m_navadna, &naprava), m_mereKrepke(m_krepka, &naprava) {
    m_sirina = naprava.width();
    m_visina = naprava.height();
    // The report's table fills the page's width; its columns fill the table's width in
    // proportion, as in a browser.
    m_merilo = m_sirina / pv::SirinaTabele;
    m_stolpci = m_sirina / pv::SirinaStolpcev;
    // Each row is padded by one report pixel above and below its text.
    m_vrstica = m_mereNavadne.lineSpacing() + 2 * m_merilo;
    m_krepkaVrstica = m_mereKrepke.lineSpacing() + 2 * m_merilo;
    m_odmik = 2 * m_merilo;
    // Iterating the literal includes its terminating zero, which the test skips.
    for (const char16_t c : u"0123456789,.-+")
        if (c)
            m_stevka = std::max(m_stevka, m_mereNavadne.horizontalAdvance(QChar(c)));
}

qreal TiskPorocila::levo(int stolpec) const {
    return pv::levo(stolpec) * m_stolpci;
}

qreal TiskPorocila::sirinaStolpca(int stolpec) const {
    return PrebranoPorocilo::sirina(stolpec) * m_stolpci;
}

int TiskPorocila::vrsticBesedila(QStringView besedilo, int stolpec) const {
    // The cell's width less the padding on both sides.
    const qreal sirina = sirinaStolpca(stolpec) - 2 * m_odmik;
    // An upper bound that avoids a layout: 10 characters at a widest 12 units need at most 120,
    // which fits a 130-unit cell on one line.
    if (besedilo.isEmpty() || (stevilcno(besedilo) && besedilo.size() * m_stevka <= sirina))
        return 1;
    return vrsticV(besedilo.toString(), m_navadna, m_mereNavadne, m_naprava, sirina);
}

TiskPorocila::Mera TiskPorocila::izmeri(qsizetype i) const {
    Mera m;
    for (int c = 0; c < PrebranoPorocilo::SteviloStolpcev; ++c) {
        // The Presledek column is never measured, so it never raises a row's height or sets a wrap
        // bit.
        if (c == PrebranoPorocilo::Presledek)
            continue;
        const int n = vrsticBesedila(m_porocilo->celica(i, c), c);
        // narisiStran uses this bit to choose between single-line and wrapped drawing for the
        // cell.
        if (n > 1)
            m.ovite |= quint8(1u << c);
        m.vrstic = std::max(m.vrstic, n);
    }
    return m;
}

qreal TiskPorocila::visina(const Mera &m) const {
    // The padding counts once per row, not once per line: with line spacing 20 and a scale of 2, a
    // three-line row is 3 * 20 + 4 = 64, not 3 * 24.
    return m.vrstic * (m_vrstica - 2 * m_merilo) + 2 * m_merilo;
}

const TiskPorocila::Mera &TiskPorocila::mera(qsizetype i) {
    // Rows are measured in order, from page to page, each only once.
    while (!izmerjena(i))
        m_mere.push_back(izmeri(qsizetype(m_mere.size())));
    // The reference holds only until the cache grows again, because push_back can reallocate;
    // callers use it before measuring another row.
    return *izmerjena(i);
}

const TiskPorocila::Mera *TiskPorocila::izmerjena(qsizetype i) const {
    return i < qsizetype(m_mere.size()) ? &m_mere[size_t(i)] : nullptr;
}

qreal TiskPorocila::visinaVrstice(qsizetype i) const {
    const Mera *m = izmerjena(i);
    // Being const, this measures an uncached row afresh and does not store the result.
    return visina(m ? *m : izmeri(i));
}

qreal TiskPorocila::zgorajPodatkov(int stran) const {
    qreal y = 0;
    if (stran == 1) {
        // The header block, a paragraph's space below it.
        for (const QString &v : m_porocilo->glava().vrstice())
            y += vrsticV(v, m_krepka, m_mereKrepke, m_naprava, m_sirina) * m_krepkaVrstica;
        y += m_krepkaVrstica;
    }
    // The headings, their rule and half a line's space.
    return y + m_krepkaVrstica + m_merilo + m_vrstica / 2;
}

qreal TiskPorocila::spodajPodatkov() const {
    // Room for the page number, with half a line above it.
    return m_visina - 1.5 * m_vrstica;
}

std::optional<qsizetype> TiskPorocila::zacetekStrani(int stran) {
    if (stran < 1)
        return std::nullopt;
    const qsizetype n = m_porocilo->vrstic();
    const qreal spodaj = spodajPodatkov();
    // m_zacetki starts as {0}, so page 1 always exists; each pass finds where the next page
    // starts.
    while (!m_strani && qsizetype(m_zacetki.size()) < stran) {
        // Fills the last page found so far; where it ends, the next one begins.
        const int zadnja = int(m_zacetki.size());
        const qsizetype prva = m_zacetki.back();
        qsizetype i = prva;
        qreal y = zgorajPodatkov(zadnja);
        for (; i < n; ++i) {
            const qreal h = visina(mera(i));
            // A row taller than a whole page still gets a page of its own.
            if (y + h > spodaj && i > prva)
                break;
            y += h;
        }
        // Running out of rows fixes the page count; an empty report ends here with one page.
        if (i >= n)
            m_strani = zadnja;
        else
            m_zacetki.push_back(i);
    }
    // Once the count is known, any page past it has no start.
    if (stran > qsizetype(m_zacetki.size()))
        return std::nullopt;
    return m_zacetki[size_t(stran - 1)];
}

int TiskPorocila::steviloStrani() {
    while (!m_strani)
        zacetekStrani(int(m_zacetki.size()) + 1);
    return *m_strani;
}

void TiskPorocila::narisiStran(QPainter &p, int stran) {
    const auto zacetek = zacetekStrani(stran);
    if (!zacetek)
        return;
    const PrebranoPorocilo &r = *m_porocilo;
    // The footer needs the total, so painting even the first page measures the whole report.
    const int strani = steviloStrani();
    const qreal sirinaTabele = m_sirina;
    p.save();
    p.setPen(Qt::black);

    qreal y = 0;
    p.setFont(m_krepka);
    if (stran == 1) {
        for (const QString &v : r.glava().vrstice()) {
            const qreal h =
                vrsticV(v, m_krepka, m_mereKrepke, m_naprava, m_sirina) * m_krepkaVrstica;
            p.drawText(QRectF(0, y, m_sirina, h), v, ovijanje(Qt::AlignLeft));
            y += h;
        }
        y += m_krepkaVrstica;
    }
    for (int c = 0; c < PrebranoPorocilo::SteviloStolpcev; ++c)
        p.drawText(QRectF(levo(c) + m_odmik, y, sirinaStolpca(c) - 2 * m_odmik, m_krepkaVrstica),
                   int(Qt::TextSingleLine | Qt::AlignVCenter | poravnava(c)),
                   PrebranoPorocilo::naslov(c));
    y += m_krepkaVrstica;
    p.fillRect(QRectF(0, y, sirinaTabele, m_merilo), Qt::black);
    y += m_merilo + m_vrstica / 2;

    p.setFont(m_navadna);
    const qreal spodaj = spodajPodatkov();
    const qsizetype n = r.vrstic();
    for (qsizetype i = *zacetek; i < n; ++i) {
        const Mera &m = mera(i);
        const qreal h = visina(m);
        // The same break rule as zacetekStrani, so the page ends where the layout said it would.
        if (y + h > spodaj && i > *zacetek)
            break;
        if (r.senceno(i))
            p.fillRect(QRectF(0, y, sirinaTabele, h), ModelPorocila::barvaSencenja());
        // Set for each row, so a marked row's error colour does not carry over to the next one.
        p.setPen(r.oznaceno(i) ? ModelPorocila::barvaNapake() : QColor(Qt::black));
        for (int c = 0; c < PrebranoPorocilo::SteviloStolpcev; ++c) {
            const QStringView besedilo = r.celica(i, c);
            if (besedilo.isEmpty())
                continue;
            // Inset by the cell padding and by one report pixel top and bottom, matching the
            // padding in visina.
            const QRectF okvir(levo(c) + m_odmik, y + m_merilo, sirinaStolpca(c) - 2 * m_odmik,
                               h - 2 * m_merilo);
            if (!(m.ovite & (1u << c)))
                p.drawText(okvir, int(Qt::TextSingleLine | Qt::AlignVCenter | poravnava(c)),
                           besedilo.toString());
            else
                p.drawText(okvir, besedilo.toString(), ovijanje(poravnava(c)));
        }
        y += h;
    }

    p.setPen(Qt::black);
    p.drawText(QRectF(0, m_visina - m_vrstica, m_sirina, m_vrstica),
               int(Qt::TextSingleLine | Qt::AlignRight | Qt::AlignVCenter),
               QStringLiteral("Stran %1 od %2").arg(stran).arg(strani));
    p.restore();
}

TiskPorocila::Izid TiskPorocila::natisni(QPagedPaintDevice &naprava, int od, int do_,
                                         const Napredek &napredek) {
    Izid izid;
    const int vseh = steviloStrani();
    // od 0 means the first page and do_ 0 the last; do_ is capped at the count, so od 5 with three
    // pages gives 5 > 3 and no job.
    const int prva = od > 0 ? od : 1;
    const int zadnja = do_ > 0 ? std::min(do_, vseh) : vseh;
    if (prva > zadnja) {
        izid.zacet = true; // nothing asked for that the report has: no job at all
        return izid;
    }
    QPainter p;
    // A device the painter cannot start on leaves zacet false.
    if (!p.begin(&naprava))
        return izid;
    izid.zacet = true;
    for (int s = prva; s <= zadnja; ++s) {
        // begin already supplies the first page, so new pages are asked for only between pages.
        if (s > prva && !naprava.newPage()) {
            izid.napakaStrani = true;
            break;
        }
        narisiStran(p, s);
        ++izid.strani;
        // Counts within the range: for pages 2 to 4, page 3 reports (2, 3).
        if (napredek && !napredek(s - prva + 1, zadnja - prva + 1)) {
            izid.preklicano = true;
            break;
        }
    }
    // Ends the painter on cancel and on a refused page as well.
    p.end();
    return izid;
}
