#pragma once

#include "beriporocilo.h"

#include <QFont>
#include <QFontMetricsF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The pages of a report read back, laid out from its rows as they are asked for: the header block
// on the first page, the column headings on every page and the page number at the foot. The
// report's 800 pixels fill the page's width. Only the rows before a page are measured to find
// it, and only the pages asked for are painted, so a report of any size prints page by page.
// Each row is measured once: what finding the pages learnt is kept for painting them.
class TiskPorocila {
public:
    // Pages the size of `naprava`'s paint area.
    TiskPorocila(std::shared_ptr<const PrebranoPorocilo> porocilo, const QPaintDevice &naprava,
                 const QFont &pisava = QFont());

    // The first data row (from 0) of page `stran` (from 1); std::nullopt when there is no such
    // page. The first page always exists: it carries the header block.
    std::optional<qsizetype> zacetekStrani(int stran);
    int steviloStrani();

    // Paints page `stran`, which must exist, with the painter active on the device.
    void narisiStran(QPainter &p, int stran);

    // After every painted page: its number and the number of pages; false stops the run.
    using Napredek = std::function<bool(int stran, int strani)>;

    struct Izid {
        bool zacet = false;        // the painter could start on the device
        int strani = 0;            // pages painted
        bool preklicano = false;   // stopped through the progress callback
        bool napakaStrani = false; // the device refused a new page
    };
    // Paints pages `od` to `do_` (from 1; 0 for both means all of them) on `naprava`, which
    // must be the device the pages were laid out for.
    Izid natisni(QPagedPaintDevice &naprava, int od, int do_, const Napredek &napredek = {});

    // The height of data row `i` in device units.
    qreal visinaVrstice(qsizetype i) const;

private:
    // A row's measure: the lines its tallest cell takes, and which cells take more than one.
    struct Mera {
        int vrstic = 1;
        quint8 ovite = 0; // bit c: column c wraps
    };
    Mera izmeri(qsizetype i) const;
    const Mera &mera(qsizetype i);            // measures the rows up to `i` that are not yet
    const Mera *izmerjena(qsizetype i) const; // null when row `i` is not measured yet
    qreal visina(const Mera &m) const;
    qreal zgorajPodatkov(int stran) const; // where the first row of a page begins
    qreal spodajPodatkov() const;          // where the rows of every page must end
    int vrsticBesedila(QStringView besedilo, int stolpec) const;
    qreal levo(int stolpec) const;
    qreal sirinaStolpca(int stolpec) const;

    std::shared_ptr<const PrebranoPorocilo> m_porocilo;
    const QPaintDevice &m_naprava;
    QFont m_navadna;
    QFont m_krepka;
    QFontMetricsF m_mereNavadne;
    QFontMetricsF m_mereKrepke;
    qreal m_merilo = 1;  // device units per report pixel
    qreal m_stolpci = 1; // device units per pixel of a column's width
    qreal m_sirina = 0;  // of the page's paint area
    qreal m_visina = 0;
    qreal m_vrstica = 0; // line spacing of the rows' font
    qreal m_krepkaVrstica = 0;
    qreal m_odmik = 0;  // horizontal room inside a cell
    qreal m_stevka = 0; // the widest of the characters that numbers and amounts use
    std::vector<qsizetype> m_zacetki{0}; // the first rows of the pages found so far
    std::vector<Mera> m_mere;            // of the rows from the first, as far as measured
    std::optional<int> m_strani;
};
