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

template <std::size_t N> bool med(QStringView ime, const QLatin1StringView (&imena)[N]) {
    return std::any_of(std::begin(imena), std::end(imena),
                       [&](QLatin1StringView i) { return enako(ime, i); });
}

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

// Splits a document into text and tags for its text. Lenient as a browser is: what cannot be a
// tag is text, and script and style hold text, not markup.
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
            return {Del::Besedilo, {}}; // nothing, and on with the next piece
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

// How deep the text engine nests a document, read as its own reader reads it, which is not as a
// browser does: every '<' opens a tag (blanks may follow it), a name or a value may be quoted,
// the rest of a tag up to '>' is passed over, and script and style hold markup like any element.
// Where the engine's rules are not followed in full, the count errs upward: an element it would
// close earlier stays open here, and a name that a character reference could spell is taken for
// a table.
class MeritevGnezdenja {
public:
    explicit MeritevGnezdenja(QStringView html) : m_s(html) {}

    GnezdenjeHtml izmeri() {
        while (m_i < m_s.size())
            if (m_s[m_i++] == u'<')
                oznaka();
        return m_g;
    }

private:
    bool je(QChar c) const { return m_i < m_s.size() && m_s[m_i] == c; }
    void presledki() {
        while (m_i < m_s.size() && m_s[m_i].isSpace() && m_s[m_i] != QChar::ParagraphSeparator)
            ++m_i;
    }
    void doKonca() {
        while (m_i < m_s.size() && m_s[m_i++] != u'>') {
        }
    }

    // One word of a tag, maybe quoted. `negotovo` is set when a character reference in it could
    // spell another word.
    QString beseda(bool &negotovo) {
        QString w;
        const qsizetype n = m_s.size();
        if (je(u'"')) {
            for (++m_i; m_i < n;) {
                const QChar c = m_s[m_i++];
                if (c == u'"')
                    break;
                negotovo = negotovo || c == u'&';
                w += c;
            }
        } else if (je(u'\'')) {
            // A quote after a backslash does not end it.
            for (++m_i; m_i < n;) {
                const QChar c = m_s[m_i++];
                if (c == u'\'' && m_s[m_i - 2] != u'\\')
                    break;
                w += c;
            }
        } else {
            for (; m_i < n; ++m_i) {
                const QChar c = m_s[m_i];
                if (c == u'>' || (c == u'/' && m_i + 1 < n && m_s[m_i + 1] == u'>') || c == u'<' ||
                    c == u'=' || c.isSpace())
                    break;
                negotovo = negotovo || c == u'&';
                w += c;
            }
        }
        return w;
    }

    void atributi() {
        bool nepomembno = false;
        while (m_i < m_s.size()) {
            presledki();
            if (je(u'>') || je(u'/') || beseda(nepomembno).isEmpty())
                return;
            presledki();
            if (je(u'=')) {
                ++m_i;
                presledki();
                beseda(nepomembno);
            }
        }
    }

    // After a '<'.
    void oznaka() {
        presledki();
        if (je(u'!')) {
            ++m_i;
            if (m_s.sliced(m_i).startsWith(u"--")) {
                const qsizetype konec = m_s.indexOf(u"-->", m_i + 2);
                m_i = konec < 0 ? m_s.size() : konec + 3;
            } else {
                doKonca();
            }
            return;
        }
        bool negotovo = false;
        if (je(u'/')) {
            ++m_i;
            const QString ime = beseda(negotovo).toLower().trimmed();
            doKonca();
            zapri(ime);
            return;
        }
        QString ime = beseda(negotovo).toLower();
        if (m_i < m_s.size() && m_s[m_i].isSpace())
            atributi();
        bool zaprt = false;
        for (; m_i < m_s.size() && m_s[m_i] != u'>'; ++m_i)
            zaprt = zaprt || m_s[m_i] == u'/';
        ++m_i;
        if (negotovo)
            ime = QStringLiteral("table");
        // An element without a name takes no children; nor do those that may have none.
        if (ime.isEmpty() || zaprt || ime == u"br" || ime == u"hr" || ime == u"img" ||
            ime == u"meta")
            return;
        odpri(ime);
    }

    bool odprt(std::initializer_list<const char16_t *> imena) const {
        return std::any_of(m_imena.begin(), m_imena.end(), [&](const QString &o) {
            return std::any_of(imena.begin(), imena.end(),
                               [&](const char16_t *i) { return o == QStringView(i); });
        });
    }
    // Closes elements until the innermost is one of `imena`, or none is open.
    void zapriDo(std::initializer_list<const char16_t *> imena) {
        while (!m_imena.empty() && std::none_of(imena.begin(), imena.end(), [&](const char16_t *i) {
            return m_imena.back() == QStringView(i);
        }))
            odstrani();
    }

    void odpri(const QString &ime) {
        // A cell or a row outside a table gets the table (and the row) it lacks.
        if ((ime == u"td" || ime == u"th") && !odprt({u"tr"})) {
            dodaj(QStringLiteral("table"));
            dodaj(QStringLiteral("tr"));
        } else if (ime == u"tr" && !odprt({u"table"})) {
            dodaj(QStringLiteral("table"));
        }
        // Paragraphs and list items do not nest in themselves; some elements belong only in
        // certain others.
        if ((ime == u"p" || ime == u"li") && !m_imena.empty() && m_imena.back() == ime)
            odstrani();
        if (ime == u"td" || ime == u"th")
            zapriDo({u"tr"});
        else if (ime == u"tr")
            zapriDo({u"table", u"thead", u"tbody", u"tfoot"});
        else if (ime == u"thead" || ime == u"tbody" || ime == u"tfoot" || ime == u"caption")
            zapriDo({u"table"});
        else if (ime == u"dd" || ime == u"dt")
            zapriDo({u"dl"});
        dodaj(ime);
    }

    // An end tag closes its element and what is still open inside it; one with nothing open to
    // close is passed over.
    void zapri(const QString &ime) {
        if (ime.isEmpty())
            return;
        const auto it = std::find(m_imena.rbegin(), m_imena.rend(), ime);
        if (it == m_imena.rend())
            return;
        const size_t ostane = m_imena.size() - size_t(it - m_imena.rbegin()) - 1;
        while (m_imena.size() > ostane)
            odstrani();
    }

    void dodaj(const QString &ime) {
        m_imena.push_back(ime);
        if (ime == u"table")
            ++m_tabel;
        m_g.elementov = std::max(m_g.elementov, int(m_imena.size()));
        m_g.tabel = std::max(m_g.tabel, m_tabel);
    }
    void odstrani() {
        if (m_imena.back() == u"table")
            --m_tabel;
        m_imena.pop_back();
    }

    QStringView m_s;
    qsizetype m_i = 0;
    std::vector<QString> m_imena;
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
    return MeritevGnezdenja(html).izmeri();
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
