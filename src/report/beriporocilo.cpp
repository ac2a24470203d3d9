#include "beriporocilo.h"

#include "windows1250.h"

#include <QFile>

#include <array>
#include <cstring>
#include <limits>

namespace {

// The document's fixed lines in windows-1250, as makeReport writes them.
QByteArray bajti(QStringView markup) {
    QByteArray b;
    windows1250::appendHtml(b, markup);
    return b;
}

struct Postavitev {
    std::array<QByteArray, 14> zacetek; // lines 1 to 14
    std::array<QByteArray, 6> oznake;   // the labels of lines 15 to 20
    QByteArray zneskaZacetek = "<br><b>Skupni znesek: ";
    QByteArray zneskaKonec = "</b>";
    QByteArray br = "<br>";
    std::array<QByteArray, 11> naslovi; // lines 22 to 32, and the data table's opening
    QByteArray tabela;

    Postavitev() {
        const char16_t *const z[] = {
            u"<html>",
            u"<head>",
            u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\" />",
            u"<title>Poročilo in popravki</title>",
            u"<style type=\"text/css\">",
            u"<!--",
            u".fontsize {font-size: 12px}",
            u".fontnapaka {font-size: 12px; color:#FF0000}",
            u".prvavrstica {font-size: 12px; font-weight: bold;}",
            u"-->",
            u"</style>",
            u"</head>",
            u"<body>",
            u"<p><b>",
        };
        for (size_t i = 0; i < zacetek.size(); ++i)
            zacetek[i] = bajti(z[i]);
        const char16_t *const o[] = {u"Podjetje: ",        u"Datum plačila: ",
                                     u"Datum oddaje: ",    u"Vrsta plačila: ",
                                     u"Davčna številka: ", u"Številka kolektivne pogodbe: "};
        for (size_t i = 0; i < oznake.size(); ++i)
            oznake[i] = bajti(o[i]);
        const char16_t *const n[] = {
            u"</b></p>",
            u"<table width=\"800\" border=\"1\" bordercolor=\"#FFFFFF\" cellspacing=\"0\" "
            u"cellpadding=\"0\" class=\"prvavrstica\" style=\"border-bottom-color:#000000\">",
            u"  <tr>",
            u"    <td width=\"75\">št. vrstice</td>",
            u"    <td width=\"65\">davčna št. </td>",
            u"    <td width=\"115\" align=\"right\">znesek</td>",
            u"    <td width=\"55\">&nbsp;</td>",
            u"    <td width=\"420\">napake</td>",
            u"  </tr>",
            u"</table>",
            u"<br>",
        };
        for (size_t i = 0; i < naslovi.size(); ++i)
            naslovi[i] = bajti(n[i]);
        tabela = bajti(u"<table width=\"800\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                       u"class=\"fontsize\">");
    }
};

const Postavitev &postavitev() {
    static const Postavitev p;
    return p;
}

// The lines of a data row that do not vary, and the cells' openings and closing.
constexpr QByteArrayView VrsticaNavadna = "  <tr >";
constexpr QByteArrayView VrsticaSencena = "  <tr bgcolor=\"#E0E0E0\">";
constexpr QByteArrayView VrsticaNapaka = "  <tr class=\"fontnapaka\">";
constexpr QByteArrayView VrsticaSencenaNapaka = "  <tr bgcolor=\"#E0E0E0\" class=\"fontnapaka\">";
constexpr QByteArrayView CelicaStevilke = "    <td width=\"75\">";
constexpr QByteArrayView CelicaDavcne = "    <td width=\"65\">";
constexpr QByteArrayView CelicaZneska = "    <td width=\"115\" align=\"right\">";
constexpr QByteArrayView CelicaPresledka = "    <td width=\"55\">&nbsp;</td>";
constexpr QByteArrayView CelicaNapak = "    <td width=\"420\">";
constexpr QByteArrayView KonecCelice = "</td>";
constexpr QByteArrayView KonecVrstice = "  </tr>";

// The document's lines, each ending in CR LF.
class Vrstice {
public:
    explicit Vrstice(QByteArrayView d) : m_p(d.data()), m_konec(d.data() + d.size()) {}

    // The next line without its CR LF; std::nullopt at the end, or when the line does not end
    // in CR LF.
    std::optional<QByteArrayView> naslednja() {
        if (m_p == m_konec)
            return std::nullopt;
        const auto *lf = static_cast<const char *>(std::memchr(m_p, '\n', size_t(m_konec - m_p)));
        if (!lf || lf == m_p || lf[-1] != '\r')
            return std::nullopt;
        const QByteArrayView v(m_p, lf - 1 - m_p);
        m_p = lf + 1;
        return v;
    }
    bool naKoncu() const { return m_p == m_konec; }

private:
    const char *m_p;
    const char *m_konec;
};

// The text between a line's fixed opening and closing; std::nullopt when the line has other ones.
std::optional<QByteArrayView> med(QByteArrayView vrstica, QByteArrayView zacetek,
                                  QByteArrayView konec) {
    if (vrstica.size() < zacetek.size() + konec.size() || !vrstica.startsWith(zacetek) ||
        !vrstica.endsWith(konec))
        return std::nullopt;
    return vrstica.sliced(zacetek.size(), vrstica.size() - zacetek.size() - konec.size());
}

// One character reference after its '&' up to and including ';'; the code point, or 0 when it is
// not one the reader knows.
char32_t referenca(QByteArrayView ime) {
    if (ime.startsWith('#')) {
        const bool hex = ime.size() > 1 && (ime[1] == 'x' || ime[1] == 'X');
        const QByteArrayView stevke = ime.sliced(hex ? 2 : 1);
        if (stevke.isEmpty() || stevke.size() > 8)
            return 0;
        char32_t cp = 0;
        for (const char c : stevke) {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                return 0;
            cp = cp * (hex ? 16 : 10) + char32_t(d);
            if (cp > 0x10FFFF)
                return 0;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF)
            return 0; // half a surrogate pair is no character
        return cp;
    }
    static constexpr struct {
        QByteArrayView ime;
        char32_t cp;
    } imena[] = {{"amp", u'&'},  {"lt", u'<'},    {"gt", u'>'},
                 {"quot", u'"'}, {"apos", u'\''}, {"nbsp", 0xA0}};
    for (const auto &i : imena)
        if (ime == i.ime)
            return i.cp;
    return 0;
}

// Appends decoded text to `cilj`. False at markup or at a reference the reader does not know.
bool dodajBesedilo(QByteArrayView b, QString &cilj) {
    const qsizetype zacetek = cilj.size();
    // A reference takes at least four bytes and gives at most two units, so the text never
    // grows beyond one unit per byte.
    cilj.resize(zacetek + b.size());
    char16_t *out = reinterpret_cast<char16_t *>(cilj.data()) + zacetek;
    const char16_t *const prvi = out;
    const char *p = b.data();
    const char *const konec = p + b.size();
    while (p < konec) {
        const char c = *p;
        if (c == '<' || c == '>')
            return false;
        if (c != '&') {
            *out++ = windows1250::charFor(c);
            ++p;
            continue;
        }
        const auto *podpicje = static_cast<const char *>(
            std::memchr(p, ';', size_t(std::min<qsizetype>(konec - p, 12))));
        if (!podpicje)
            return false;
        const char32_t cp = referenca(QByteArrayView(p + 1, podpicje - p - 1));
        if (cp == 0)
            return false;
        if (QChar::requiresSurrogates(cp)) {
            *out++ = QChar::highSurrogate(cp);
            *out++ = QChar::lowSurrogate(cp);
        } else {
            *out++ = char16_t(cp);
        }
        p = podpicje + 1;
    }
    cilj.resize(zacetek + (out - prvi));
    return true;
}

bool samoStevke(QByteArrayView b) {
    for (const char c : b)
        if (c < '0' || c > '9')
            return false;
    return !b.isEmpty();
}

} // namespace

// Reads the document; a friend of PrebranoPorocilo, so the rows are filled in place.
class BralecPorocila {
public:
    static std::optional<PrebranoPorocilo> beri(QByteArrayView dokument) {
        const Postavitev &p = postavitev();
        Vrstice v(dokument);
        PrebranoPorocilo r;
        for (const QByteArray &z : p.zacetek)
            if (v.naslednja() != QByteArrayView(z))
                return std::nullopt;

        QString *const polja[] = {&r.m_glava.podjetje,    &r.m_glava.datumPlacila,
                                  &r.m_glava.datumOddaje, &r.m_glava.vrstaPlacila,
                                  &r.m_glava.davcna,      &r.m_glava.pogodba};
        for (size_t i = 0; i < std::size(polja); ++i) {
            const auto line = v.naslednja();
            if (!line)
                return std::nullopt;
            // Every header line but the contract number's ends in a line break element.
            const bool zadnja = i + 1 == std::size(polja);
            const auto besedilo = med(*line, p.oznake[i], zadnja ? QByteArrayView() : p.br);
            if (!besedilo || !dodajBesedilo(*besedilo, *polja[i]))
                return std::nullopt;
        }
        const auto znesek = v.naslednja();
        const auto skupaj = znesek ? med(*znesek, p.zneskaZacetek, p.zneskaKonec) : std::nullopt;
        if (!skupaj || !dodajBesedilo(*skupaj, r.m_glava.skupniZnesek))
            return std::nullopt;
        for (const QByteArray &n : p.naslovi)
            if (v.naslednja() != QByteArrayView(n))
                return std::nullopt;
        if (v.naslednja() != QByteArrayView(p.tabela))
            return std::nullopt;

        // A data row takes about two hundred bytes of the file.
        r.m_vrstice.reserve(size_t(dokument.size() / 180 + 16));
        r.m_besedila.reserve(dokument.size() / 10 + 64);
        for (;;) {
            const auto odpiranje = v.naslednja();
            if (!odpiranje)
                return std::nullopt;
            if (*odpiranje == "</table>")
                break;
            if (!beriVrstico(*odpiranje, v, r))
                return std::nullopt;
        }
        if (v.naslednja() != "</body>" || v.naslednja() != "</html>" || !v.naKoncu())
            return std::nullopt;

        if (r.m_vrstice.capacity() > r.m_vrstice.size() + r.m_vrstice.size() / 4)
            r.m_vrstice.shrink_to_fit();
        r.m_besedila.squeeze();
        return r;
    }

private:
    static bool beriVrstico(QByteArrayView odpiranje, Vrstice &v, PrebranoPorocilo &r) {
        PrebranoPorocilo::Vrstica vr;
        if (odpiranje == VrsticaSencena) {
            vr.senceno = true;
        } else if (odpiranje == VrsticaNapaka) {
            vr.oznaceno = true;
        } else if (odpiranje == VrsticaSencenaNapaka) {
            vr.senceno = vr.oznaceno = true;
        } else if (odpiranje != VrsticaNavadna) {
            return false;
        }
        vr.zacetek = r.m_besedila.size();

        const QByteArrayView celice[] = {CelicaStevilke, CelicaDavcne, CelicaZneska};
        qsizetype prej = vr.zacetek;
        for (size_t i = 0; i < std::size(celice); ++i) {
            const auto line = v.naslednja();
            const auto besedilo = line ? med(*line, celice[i], KonecCelice) : std::nullopt;
            if (!besedilo || (i == 0 && !samoStevke(*besedilo)) ||
                !dodajBesedilo(*besedilo, r.m_besedila))
                return false;
            if (!dolzina(r.m_besedila.size() - prej, vr.dolzine[i]))
                return false;
            prej = r.m_besedila.size();
        }
        if (v.naslednja() != CelicaPresledka)
            return false;
        const auto line = v.naslednja();
        const auto napake = line ? med(*line, CelicaNapak, KonecCelice) : std::nullopt;
        if (!napake || !dodajBesedilo(*napake, r.m_besedila) ||
            !dolzina(r.m_besedila.size() - prej, vr.napake))
            return false;
        if (v.naslednja() != KonecVrstice)
            return false;
        r.m_vrstice.push_back(vr);
        return true;
    }

    static bool dolzina(qsizetype n, quint32 &cilj) {
        if (n > qsizetype(std::numeric_limits<quint32>::max()))
            return false;
        cilj = quint32(n);
        return true;
    }
};

QStringList GlavaPorocila::vrstice() const {
    return {
        QStringLiteral("Podjetje: ") + podjetje,
        QStringLiteral("Datum plačila: ") + datumPlacila,
        QStringLiteral("Datum oddaje: ") + datumOddaje,
        QStringLiteral("Vrsta plačila: ") + vrstaPlacila,
        QStringLiteral("Davčna številka: ") + davcna,
        QStringLiteral("Številka kolektivne pogodbe: ") + pogodba,
        QStringLiteral("Skupni znesek: ") + skupniZnesek,
    };
}

QString PrebranoPorocilo::naslov(int stolpec) {
    switch (stolpec) {
    case Stevilka:
        return QStringLiteral("št. vrstice");
    case Davcna:
        return QStringLiteral("davčna št. ");
    case Znesek:
        return QStringLiteral("znesek");
    case Napake:
        return QStringLiteral("napake");
    default:
        return {};
    }
}

int PrebranoPorocilo::sirina(int stolpec) {
    static constexpr int sirine[SteviloStolpcev] = {75, 65, 115, 55, 420};
    return stolpec >= 0 && stolpec < SteviloStolpcev ? sirine[stolpec] : 0;
}

QStringView PrebranoPorocilo::celica(qsizetype i, int stolpec) const {
    const Vrstica &v = m_vrstice[size_t(i)];
    qsizetype od = v.zacetek;
    switch (stolpec) {
    case Stevilka:
        return QStringView(m_besedila).sliced(od, v.dolzine[0]);
    case Davcna:
        od += v.dolzine[0];
        return QStringView(m_besedila).sliced(od, v.dolzine[1]);
    case Znesek:
        od += v.dolzine[0] + v.dolzine[1];
        return QStringView(m_besedila).sliced(od, v.dolzine[2]);
    case Napake:
        od += qsizetype(v.dolzine[0]) + v.dolzine[1] + v.dolzine[2];
        return QStringView(m_besedila).sliced(od, v.napake);
    default:
        return {};
    }
}

std::optional<PrebranoPorocilo> preberiPorocilo(QByteArrayView dokument) {
    return BralecPorocila::beri(dokument);
}

std::optional<QString> dekodirajBesedilo(QByteArrayView besedilo) {
    QString s;
    if (!dodajBesedilo(besedilo, s))
        return std::nullopt;
    return s;
}

Izid<NalozenoPorocilo> naloziPorocilo(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return Izid<NalozenoPorocilo>::napaka(f.errorString());
    QByteArray vsebina = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Izid<NalozenoPorocilo>::napaka(f.errorString());
    NalozenoPorocilo n;
    if (auto p = preberiPorocilo(vsebina))
        n.porocilo = std::make_shared<const PrebranoPorocilo>(std::move(*p));
    else
        n.html = std::move(vsebina);
    return n;
}
