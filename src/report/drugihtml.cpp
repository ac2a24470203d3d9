#include "drugihtml.h"

#include "stevila.h"

#include <algorithm>
#include <vector>

namespace {

bool jeVImenu(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u':';
}

bool enako(QStringView a, QLatin1StringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
bool enako(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <std::size_t N> bool med(QStringView ime, const QLatin1StringView (&imena)[N]) {
    return std::any_of(std::begin(imena), std::end(imena),
                       [&](QLatin1StringView i) { return enako(ime, i); });
}

// Elements that hold nothing and have no end tag.
const QLatin1StringView prazni[] = {
    QLatin1StringView("area"),  QLatin1StringView("base"),   QLatin1StringView("br"),
    QLatin1StringView("col"),   QLatin1StringView("embed"),  QLatin1StringView("hr"),
    QLatin1StringView("img"),   QLatin1StringView("input"),  QLatin1StringView("link"),
    QLatin1StringView("meta"),  QLatin1StringView("param"),  QLatin1StringView("source"),
    QLatin1StringView("track"), QLatin1StringView("wbr"),    QLatin1StringView("basefont"),
    QLatin1StringView("frame"), QLatin1StringView("keygen"), QLatin1StringView("isindex")};
// Elements whose content is text up to their own end tag, never markup.
const QLatin1StringView surovi[] = {QLatin1StringView("script"), QLatin1StringView("style"),
                                    QLatin1StringView("textarea"), QLatin1StringView("title"),
                                    QLatin1StringView("xmp")};
// Elements of which only the text content is not shown.
const QLatin1StringView skriti[] = {QLatin1StringView("script"), QLatin1StringView("style"),
                                    QLatin1StringView("title")};
// Elements that begin and end a line of text.
const QLatin1StringView bloki[] = {
    QLatin1StringView("p"),          QLatin1StringView("div"),   QLatin1StringView("br"),
    QLatin1StringView("tr"),         QLatin1StringView("li"),    QLatin1StringView("table"),
    QLatin1StringView("h1"),         QLatin1StringView("h2"),    QLatin1StringView("h3"),
    QLatin1StringView("h4"),         QLatin1StringView("h5"),    QLatin1StringView("h6"),
    QLatin1StringView("ul"),         QLatin1StringView("ol"),    QLatin1StringView("dl"),
    QLatin1StringView("dt"),         QLatin1StringView("dd"),    QLatin1StringView("pre"),
    QLatin1StringView("blockquote"), QLatin1StringView("hr"),    QLatin1StringView("center"),
    QLatin1StringView("address"),    QLatin1StringView("body"),  QLatin1StringView("caption"),
    QLatin1StringView("form"),       QLatin1StringView("thead"), QLatin1StringView("tbody")};

// What the reader meets, one piece after the other.
struct Del {
    enum Vrsta { Besedilo, Zacetek, Konec, Nic } vrsta = Nic;
    QStringView vsebina; // the text, or the element's name
    bool zaprt = false;  // a start tag written as "<x/>"
};

// Splits a document into text and tags. Lenient as a browser is: what cannot be a tag is text.
class Razclenjevalnik {
public:
    explicit Razclenjevalnik(QStringView html) : m_s(html) {}

    Del naslednji() {
        if (!m_surovo.isEmpty())
            return surovaVsebina();
        const qsizetype n = m_s.size();
        if (m_i >= n)
            return {};
        if (m_s[m_i] != u'<' || m_i + 1 >= n)
            return besedilo();
        const QChar c = m_s[m_i + 1];
        if (c == u'!' || c == u'?') {
            // A comment, a declaration or a processing instruction: nothing to show.
            if (m_s.sliced(m_i).startsWith(u"<!--")) {
                const qsizetype konec = m_s.indexOf(u"-->", m_i + 4);
                m_i = konec < 0 ? n : konec + 3;
            } else {
                const qsizetype konec = m_s.indexOf(u'>', m_i + 2);
                m_i = konec < 0 ? n : konec + 1;
            }
            return naslednji();
        }
        const bool koncni = c == u'/';
        const qsizetype zacetek = m_i + (koncni ? 2 : 1);
        qsizetype j = zacetek;
        while (j < n && jeVImenu(m_s[j]))
            ++j;
        if (j == zacetek)
            return besedilo();
        Del d;
        d.vrsta = koncni ? Del::Konec : Del::Zacetek;
        d.vsebina = m_s.sliced(zacetek, j - zacetek);
        // The attributes up to the closing '>', values in quotes may hold one.
        QChar navednica;
        for (; j < n; ++j) {
            const QChar z = m_s[j];
            if (!navednica.isNull()) {
                if (z == navednica)
                    navednica = QChar();
            } else if (z == u'"' || z == u'\'') {
                navednica = z;
            } else if (z == u'>') {
                break;
            }
        }
        d.zaprt = j > zacetek && j < n && m_s[j - 1] == u'/';
        m_i = std::min(j + 1, n);
        if (d.vrsta == Del::Zacetek && !d.zaprt && med(d.vsebina, surovi))
            m_surovo = d.vsebina;
        return d;
    }

private:
    Del besedilo() {
        const qsizetype od = m_i;
        m_i = m_s.indexOf(u'<', m_i + 1);
        if (m_i < 0)
            m_i = m_s.size();
        return {Del::Besedilo, m_s.sliced(od, m_i - od)};
    }

    // The content of a script, style or title up to its end tag, which comes next.
    Del surovaVsebina() {
        const QString konec = QStringLiteral("</") + m_surovo.toString();
        qsizetype k = m_s.indexOf(konec, m_i, Qt::CaseInsensitive);
        if (k < 0)
            k = m_s.size();
        const Del d{Del::Besedilo, m_s.sliced(m_i, k - m_i)};
        m_i = k;
        m_surovo = {};
        return d;
    }

    QStringView m_s;
    qsizetype m_i = 0;
    QStringView m_surovo; // the element whose raw content comes next
};

// The open elements as a browser would hold them, with the tables among them counted.
class Sklad {
public:
    void odpri(QStringView ime) {
        // Cells, rows, list items and paragraphs left open end where the next one begins.
        if (enako(ime, QLatin1StringView("td")) || enako(ime, QLatin1StringView("th")))
            zapriDokler({QLatin1StringView("td"), QLatin1StringView("th")});
        else if (enako(ime, QLatin1StringView("tr")))
            zapriDokler(
                {QLatin1StringView("td"), QLatin1StringView("th"), QLatin1StringView("tr")});
        else if (enako(ime, QLatin1StringView("li")))
            zapriDokler({QLatin1StringView("li")});
        else if (enako(ime, QLatin1StringView("dt")) || enako(ime, QLatin1StringView("dd")))
            zapriDokler({QLatin1StringView("dt"), QLatin1StringView("dd")});
        else if (enako(ime, QLatin1StringView("p")))
            zapriDokler({QLatin1StringView("p")});
        else if (enako(ime, QLatin1StringView("option")))
            zapriDokler({QLatin1StringView("option")});
        m_imena.push_back(ime);
        if (enako(ime, QLatin1StringView("table")))
            ++m_tabel;
        m_g.elementov = std::max(m_g.elementov, int(m_imena.size()));
        m_g.tabel = std::max(m_g.tabel, m_tabel);
    }
    // An end tag closes its element and what is still open inside it; one with nothing open to
    // close is passed over.
    void zapri(QStringView ime) {
        const auto it = std::find_if(m_imena.rbegin(), m_imena.rend(),
                                     [&](QStringView odprt) { return enako(odprt, ime); });
        if (it == m_imena.rend())
            return;
        const auto ostane = m_imena.size() - size_t(it - m_imena.rbegin()) - 1;
        while (m_imena.size() > ostane)
            odstrani();
    }
    const GnezdenjeHtml &gnezdenje() const { return m_g; }

private:
    void zapriDokler(std::initializer_list<QLatin1StringView> imena) {
        while (!m_imena.empty() &&
               std::any_of(imena.begin(), imena.end(),
                           [&](QLatin1StringView i) { return enako(m_imena.back(), i); }))
            odstrani();
    }
    void odstrani() {
        if (enako(m_imena.back(), QLatin1StringView("table")))
            --m_tabel;
        m_imena.pop_back();
    }

    std::vector<QStringView> m_imena;
    int m_tabel = 0;
    GnezdenjeHtml m_g;
};

// One character reference after its '&' up to and including ';', or 0 when it is none.
char32_t referenca(QStringView ime) {
    if (ime.startsWith(u'#')) {
        const bool hex = ime.size() > 1 && (ime[1] == u'x' || ime[1] == u'X');
        const std::optional<quint64> cp =
            preberiStevke(ime.sliced(hex ? 2 : 1).toString(), 0x10FFFF, hex ? 16 : 10);
        return cp && (*cp < 0xD800 || *cp > 0xDFFF) ? char32_t(*cp) : 0;
    }
    static constexpr struct {
        const char16_t *ime;
        char32_t cp;
    } imena[] = {{u"amp", u'&'},  {u"lt", u'<'},    {u"gt", u'>'},
                 {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
    for (const auto &i : imena)
        if (ime == QStringView(i.ime))
            return i.cp;
    return 0;
}

// Text as a browser shows it: references decoded, white space as it collapses.
class Pisec {
public:
    void besedilo(QStringView t) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c.isSpace()) {
                m_presledek = true;
                continue;
            }
            if (m_presledek && !m_izpis.isEmpty() && !m_izpis.endsWith(u'\n') &&
                !m_izpis.endsWith(u'\t'))
                m_izpis += u' ';
            m_presledek = false;
            if (c == u'&') {
                const qsizetype podpicje = t.indexOf(u';', i + 1);
                if (podpicje > i && podpicje - i <= 10)
                    if (const char32_t cp = referenca(t.sliced(i + 1, podpicje - i - 1))) {
                        m_izpis += QString::fromUcs4(&cp, 1);
                        i = podpicje;
                        continue;
                    }
            }
            m_izpis += c;
        }
    }
    void vrstica() {
        m_presledek = false;
        while (m_izpis.endsWith(u' ') || m_izpis.endsWith(u'\t'))
            m_izpis.chop(1);
        if (!m_izpis.isEmpty() && !m_izpis.endsWith(u'\n'))
            m_izpis += u'\n';
    }
    void celica() {
        m_presledek = false;
        if (!m_izpis.isEmpty() && !m_izpis.endsWith(u'\n'))
            m_izpis += u'\t';
    }
    QString izpis() {
        vrstica();
        m_izpis.chop(m_izpis.endsWith(u'\n') ? 1 : 0);
        return m_izpis;
    }

private:
    QString m_izpis;
    bool m_presledek = false;
};

} // namespace

GnezdenjeHtml gnezdenjeHtml(QStringView html) {
    Razclenjevalnik r(html);
    Sklad sklad;
    for (Del d = r.naslednji(); d.vrsta != Del::Nic; d = r.naslednji()) {
        if (d.vrsta == Del::Zacetek && !d.zaprt && !med(d.vsebina, prazni))
            sklad.odpri(d.vsebina);
        else if (d.vrsta == Del::Konec)
            sklad.zapri(d.vsebina);
    }
    return sklad.gnezdenje();
}

bool prikazljivKotStran(qsizetype bajtov, QStringView html) {
    if (bajtov > najvecjiHtmlBajtov)
        return false;
    const GnezdenjeHtml g = gnezdenjeHtml(html);
    return g.elementov <= najvecjeGnezdenjeHtml && g.tabel <= najvecjeGnezdenjeTabel;
}

QString besediloHtml(QStringView html) {
    Razclenjevalnik r(html);
    Pisec p;
    bool skrito = false; // inside a script, a style or the title
    for (Del d = r.naslednji(); d.vrsta != Del::Nic; d = r.naslednji()) {
        switch (d.vrsta) {
        case Del::Besedilo:
            if (!skrito)
                p.besedilo(d.vsebina);
            break;
        case Del::Zacetek:
        case Del::Konec:
            skrito = d.vrsta == Del::Zacetek && !d.zaprt && med(d.vsebina, skriti);
            if (med(d.vsebina, bloki))
                p.vrstica();
            else if (d.vrsta == Del::Zacetek && (enako(d.vsebina, QLatin1StringView("td")) ||
                                                 enako(d.vsebina, QLatin1StringView("th"))))
                p.celica();
            break;
        case Del::Nic:
            break;
        }
    }
    return p.izpis();
}
