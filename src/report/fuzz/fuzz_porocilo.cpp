#include "beriporocilo.h"
#include "dekodiranjehtml.h"
#include "drugihtml.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

void preveri(bool pogoj) {
    if (!pogoj)
        std::abort();
}

// Every cell of every row can be taken, and a row's number is digits.
void preveriVrstice(const PrebranoPorocilo &p) {
    for (qsizetype i = 0; i < p.vrstic(); ++i) {
        const QStringView stevilka = p.celica(i, PrebranoPorocilo::Stevilka);
        preveri(!stevilka.isEmpty());
        for (const QChar c : stevilka)
            preveri(c >= u'0' && c <= u'9');
        for (int s = 0; s < PrebranoPorocilo::SteviloStolpcev; ++s)
            (void)p.celica(i, s).size();
    }
}

bool enaka(const PrebranoPorocilo &a, const PrebranoPorocilo &b) {
    if (a.glava().vrstice() != b.glava().vrstice() || a.vrstic() != b.vrstic())
        return false;
    for (qsizetype i = 0; i < a.vrstic(); ++i) {
        if (a.senceno(i) != b.senceno(i) || a.oznaceno(i) != b.oznaceno(i))
            return false;
        for (int s = 0; s < PrebranoPorocilo::SteviloStolpcev; ++s)
            if (a.celica(i, s) != b.celica(i, s))
                return false;
    }
    return true;
}

} // namespace

// Any bytes as a report file, as the report window and the archive window read one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const qsizetype kos = 1 + data[0] % 64;
    const QByteArray bajti(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    const std::optional<PrebranoPorocilo> izPomnilnika = preberiPorocilo(bajti);
    QBuffer naprava;
    naprava.setData(bajti);
    preveri(naprava.open(QIODevice::ReadOnly));
    const std::optional<PrebranoPorocilo> poKosih = preberiPorocilo(naprava, bajti.size(), kos);
    // Read in pieces of any size, the report is the one read from memory.
    preveri(izPomnilnika.has_value() == poKosih.has_value());
    const std::optional<GlavaPorocila> glava = preberiGlavoPorocila(bajti);
    if (izPomnilnika) {
        preveriVrstice(*izPomnilnika);
        preveri(enaka(*izPomnilnika, *poKosih));
        // The header alone is read as the whole report has it.
        preveri(glava && glava->vrstice() == izPomnilnika->glava().vrstice());
        return 0;
    }

    // Another layout: measured and turned into text in one pass each, never longer than it.
    const QString dokument = dekodirajHtml(bajti);
    const GnezdenjeHtml g = gnezdenjeHtml(dokument);
    // At most three open elements for each '<': a cell outside a table adds table and row.
    preveri(g.tabel >= 0 && g.tabel <= g.elementov && g.elementov <= 3 * dokument.count(u'<'));
    preveri(besediloHtml(dokument).size() <= dokument.size());
    (void)prikazljivKotStran(bajti.size(), dokument);
    return 0;
}
