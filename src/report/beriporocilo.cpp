#include "beriporocilo.h"

#include "dekodiranjehtml.h"
#include "drugihtml.h"
#include "postavitevporocila.h"
#include "stevila.h"
#include "varnedatoteke.h"
#include "windows1250.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The document's fixed lines in windows-1250, as makeReport writes them.
QByteArray bajti(QStringView markup) {
    QByteArray b;
    windows1250::appendHtml(b, markup);
    return b;
}

namespace pv = postavitev;
static_assert(pv::SteviloStolpcev == PrebranoPorocilo::SteviloStolpcev);

struct Postavitev {
    std::vector<QByteArray> zacetek;  // the lines up to the header block's values
    std::array<QByteArray, 6> oznake; // the labels of the header block's lines
    QByteArray zneskaZacetek;         // the sum's line up to its value
    std::vector<QByteArray> naslovi;  // the headings' table and the data table's opening

    Postavitev() {
        for (const QString &l : pv::zacetekDokumenta())
            zacetek.push_back(bajti(l));
        for (size_t i = 0; i < oznake.size(); ++i)
            oznake[i] = bajti(pv::Oznake[i]);
        zneskaZacetek = pv::ZnesekZacetek.v().toByteArray() + bajti(pv::Oznake[6]);
        for (const QString &l : pv::naslovnaTabela())
            naslovi.push_back(bajti(l));
    }
};

const Postavitev &bajtiPostavitve() {
    static const Postavitev p;
    return p;
}

// The document's lines, each ending in CR LF: from memory, or read from a device piece by piece
// so that a large file is never in memory whole and its bytes are read while they are in cache.
class Vrstice {
public:
    explicit Vrstice(QByteArrayView d) : m_p(d.data()), m_konec(d.data() + d.size()) {}
    Vrstice(QIODevice &naprava, qsizetype kos)
        : m_naprava(&naprava), m_buf(std::max<qsizetype>(kos, 1), Qt::Uninitialized),
          m_p(m_buf.constData()), m_konec(m_p) {}

    // The next line without its CR LF, valid until the next call; std::nullopt at the end, when
    // the line does not end in CR LF, or when the device fails.
    std::optional<QByteArrayView> naslednja() {
        for (;;) {
            // An empty document has no data at all, and memchr must not be given none.
            const auto *lf =
                m_p == m_konec
                    ? nullptr
                    : static_cast<const char *>(std::memchr(m_p, '\n', size_t(m_konec - m_p)));
            if (lf) {
                if (lf == m_p || lf[-1] != '\r')
                    return std::nullopt;
                const QByteArrayView v(m_p, lf - 1 - m_p);
                m_p = lf + 1;
                return v;
            }
            if (!dopolni())
                return std::nullopt;
        }
    }
    bool naKoncu() { return m_p == m_konec && !dopolni(); }
    bool napakaBranja() const { return m_napaka; }

private:
    // Keeps the unread rest and reads more after it; false when there is nothing more.
    bool dopolni() {
        if (!m_naprava || m_napaka)
            return false;
        const qsizetype ostanek = m_konec - m_p;
        if (ostanek == m_buf.size()) {
            // One line longer than the buffer.
            const qsizetype od = m_p - m_buf.constData();
            m_buf.resize(m_buf.size() * 2);
            m_p = m_buf.constData() + od;
        }
        std::memmove(m_buf.data(), m_p, size_t(ostanek));
        const qint64 n = m_naprava->read(m_buf.data() + ostanek, m_buf.size() - ostanek);
        if (n < 0)
            m_napaka = true;
        m_p = m_buf.constData();
        m_konec = m_p + ostanek + std::max<qint64>(n, 0);
        return n > 0;
    }

    QIODevice *m_naprava = nullptr;
    QByteArray m_buf;
    const char *m_p;
    const char *m_konec;
    bool m_napaka = false;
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
        const std::optional<quint64> cp =
            preberiStevke(QString::fromLatin1(ime.sliced(hex ? 2 : 1)), 0x10FFFF, hex ? 16 : 10);
        if (!cp)
            return 0;
        if (*cp >= 0xD800 && *cp <= 0xDFFF)
            return 0; // half a surrogate pair is no character
        return char32_t(*cp);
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

// Decodes `b` into `out`, which has room for b.size() units: a reference takes at least four
// bytes and gives at most two units. The end of what was written; nullptr at markup or at a
// reference the reader does not know.
char16_t *dekodiraj(QByteArrayView b, char16_t *out) {
    const std::array<char16_t, 256> &znaki = windows1250::chars();
    const char *p = b.data();
    const char *const konec = p + b.size();
    while (p < konec) {
        const char c = *p;
        if (c == '<' || c == '>')
            return nullptr;
        if (c != '&') {
            *out++ = znaki[static_cast<unsigned char>(c)];
            ++p;
            continue;
        }
        const auto *podpicje = static_cast<const char *>(
            std::memchr(p, ';', size_t(std::min<qsizetype>(konec - p, 12))));
        if (!podpicje)
            return nullptr;
        const char32_t cp = referenca(QByteArrayView(p + 1, podpicje - p - 1));
        if (cp == 0)
            return nullptr;
        if (QChar::requiresSurrogates(cp)) {
            *out++ = QChar::highSurrogate(cp);
            *out++ = QChar::lowSurrogate(cp);
        } else {
            *out++ = char16_t(cp);
        }
        p = podpicje + 1;
    }
    return out;
}

std::optional<QString> dekodirano(QByteArrayView b) {
    QString s(b.size(), Qt::Uninitialized);
    char16_t *const zacetek = reinterpret_cast<char16_t *>(s.data());
    const char16_t *const konec = dekodiraj(b, zacetek);
    if (!konec)
        return std::nullopt;
    s.resize(konec - zacetek);
    return s;
}

// The rows' texts one after another, filled through a level of its own so that a cell costs no
// more than its characters.
class Zaloga {
public:
    Zaloga(QString &s, qsizetype ocena) : m_s(s) { m_s.resize(ocena); }

    bool dodaj(QByteArrayView b) {
        if (m_n + b.size() > m_s.size())
            m_s.resize(std::max(m_s.size() * 2, m_n + b.size() + 1024));
        char16_t *const z = reinterpret_cast<char16_t *>(m_s.data()) + m_n;
        const char16_t *const k = dekodiraj(b, z);
        if (!k)
            return false;
        m_n += k - z;
        return true;
    }
    qsizetype velikost() const { return m_n; }
    void zakljuci() {
        m_s.resize(m_n);
        m_s.squeeze();
    }

private:
    QString &m_s;
    qsizetype m_n = 0;
};

bool samoStevke(QByteArrayView b) {
    for (const char c : b)
        if (c < '0' || c > '9')
            return false;
    return !b.isEmpty();
}

} // namespace

namespace {

// The document's lines up to the end of its header block, the sum's line included.
std::optional<GlavaPorocila> beriGlavo(Vrstice &v) {
    const Postavitev &p = bajtiPostavitve();
    for (const QByteArray &z : p.zacetek)
        if (v.naslednja() != QByteArrayView(z))
            return std::nullopt;

    GlavaPorocila g;
    QString *const polja[] = {&g.podjetje,     &g.datumPlacila, &g.datumOddaje,
                              &g.vrstaPlacila, &g.davcna,       &g.pogodba};
    for (size_t i = 0; i < std::size(polja); ++i) {
        const auto line = v.naslednja();
        if (!line)
            return std::nullopt;
        // Every header line but the contract number's ends in a line break element.
        const bool zadnja = i + 1 == std::size(polja);
        const auto besedilo =
            med(*line, p.oznake[i], zadnja ? QByteArrayView() : pv::PrelomGlave.v());
        auto s = besedilo ? dekodirano(*besedilo) : std::nullopt;
        if (!s)
            return std::nullopt;
        *polja[i] = std::move(*s);
    }
    const auto znesek = v.naslednja();
    const auto skupaj = znesek ? med(*znesek, p.zneskaZacetek, pv::ZnesekKonec) : std::nullopt;
    auto s = skupaj ? dekodirano(*skupaj) : std::nullopt;
    if (!s)
        return std::nullopt;
    g.skupniZnesek = std::move(*s);
    return g;
}

} // namespace

// Reads the document; a friend of PrebranoPorocilo, so the rows are filled in place.
class BralecPorocila {
public:
    // `velikost`: the document's size in bytes, for the first guess of what the rows take.
    static std::optional<PrebranoPorocilo> beri(Vrstice &v, qint64 velikost) {
        const Postavitev &p = bajtiPostavitve();
        PrebranoPorocilo r;
        std::optional<GlavaPorocila> glava = beriGlavo(v);
        if (!glava)
            return std::nullopt;
        r.m_glava = std::move(*glava);
        for (const QByteArray &n : p.naslovi)
            if (v.naslednja() != QByteArrayView(n))
                return std::nullopt;

        // A data row takes about two hundred bytes of the file, and its texts about fifteen
        // characters.
        r.m_vrstice.reserve(size_t(velikost / 180 + 16));
        Zaloga zaloga(r.m_besedila, velikost / 12 + 64);
        for (;;) {
            const auto odpiranje = v.naslednja();
            if (!odpiranje)
                return std::nullopt;
            if (*odpiranje == pv::Konec[0])
                break;
            if (!beriVrstico(*odpiranje, v, r, zaloga))
                return std::nullopt;
        }
        if (v.naslednja() != pv::Konec[1] || v.naslednja() != pv::Konec[2] || !v.naKoncu())
            return std::nullopt;

        zaloga.zakljuci();
        if (r.m_vrstice.capacity() > r.m_vrstice.size() + r.m_vrstice.size() / 4)
            r.m_vrstice.shrink_to_fit();
        return r;
    }

private:
    // One data row after its opening line; each line is used before the next is read.
    static bool beriVrstico(QByteArrayView odpiranje, Vrstice &v, PrebranoPorocilo &r,
                            Zaloga &zaloga) {
        PrebranoPorocilo::Vrstica vr;
        if (odpiranje == pv::VrsticaSencena.v()) {
            vr.senceno = true;
        } else if (odpiranje == pv::VrsticaNapaka.v()) {
            vr.oznaceno = true;
        } else if (odpiranje == pv::VrsticaSencenaNapaka.v()) {
            vr.senceno = vr.oznaceno = true;
        } else if (odpiranje != pv::VrsticaNavadna.v()) {
            return false;
        }
        vr.zacetek = zaloga.velikost();

        const QByteArrayView celice[] = {pv::CelicaStevilke, pv::CelicaDavcne, pv::CelicaZneska};
        qsizetype prej = vr.zacetek;
        for (size_t i = 0; i < std::size(celice); ++i) {
            const auto line = v.naslednja();
            const auto besedilo = line ? med(*line, celice[i], pv::KonecCelice) : std::nullopt;
            if (!besedilo || (i == 0 && !samoStevke(*besedilo)) || !zaloga.dodaj(*besedilo) ||
                !dolzina(zaloga.velikost() - prej, vr.dolzine[i]))
                return false;
            prej = zaloga.velikost();
        }
        if (v.naslednja() != pv::PresledekVrstice.v())
            return false;
        const auto line = v.naslednja();
        const auto napake = line ? med(*line, pv::CelicaNapak, pv::KonecCelice) : std::nullopt;
        if (!napake || !zaloga.dodaj(*napake) || !dolzina(zaloga.velikost() - prej, vr.napake))
            return false;
        if (v.naslednja() != pv::KonecVrstice.v())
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
    const QString *const vrednosti[] = {&podjetje, &datumPlacila, &datumOddaje, &vrstaPlacila,
                                        &davcna,   &pogodba,      &skupniZnesek};
    QStringList l;
    for (size_t i = 0; i < std::size(vrednosti); ++i)
        l << QStringView(pv::Oznake[i]).toString() + *vrednosti[i];
    return l;
}

QString PrebranoPorocilo::naslov(int stolpec) {
    if (stolpec < 0 || stolpec >= SteviloStolpcev)
        return {};
    return QStringView(pv::Naslovi[size_t(stolpec)]).toString();
}

int PrebranoPorocilo::sirina(int stolpec) {
    return stolpec >= 0 && stolpec < SteviloStolpcev ? pv::Sirine[size_t(stolpec)] : 0;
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
    Vrstice v(dokument);
    return BralecPorocila::beri(v, dokument.size());
}

std::optional<QString> dekodirajBesedilo(QByteArrayView besedilo) {
    return dekodirano(besedilo);
}

std::optional<GlavaPorocila> preberiGlavoPorocila(QByteArrayView zacetek) {
    Vrstice v(zacetek);
    return beriGlavo(v);
}

std::optional<PrebranoPorocilo> preberiPorocilo(QIODevice &naprava, qint64 velikost,
                                                qsizetype kos) {
    Vrstice v(naprava, kos);
    auto p = BralecPorocila::beri(v, velikost);
    if (v.napakaBranja())
        return std::nullopt;
    return p;
}

Izid<NalozenoPorocilo> naloziPorocilo(const QByteArray &pot) {
    using I = Izid<NalozenoPorocilo>;
    VhodnaDatoteka vhod(pot, najvecjePorociloBajtov);
    if (vhod.stanje() != VhodnaDatoteka::Stanje::Odprta)
        return I::napaka(vhod.razlog());
    QFile f;
    if (!f.open(vhod.deskriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return I::napaka(f.errorString());
    NalozenoPorocilo n;
    auto p = preberiPorocilo(f, vhod.velikost());
    if (f.error() != QFileDevice::NoError)
        return I::napaka(f.errorString());
    if (p) {
        n.porocilo = std::make_shared<const PrebranoPorocilo>(std::move(*p));
        return n;
    }
    // Not ours.
    if (vhod.velikost() > najvecjeBesediloBajtov) {
        constexpr qint64 MiB = qint64(1) << 20;
        return I::napaka(QStringLiteral("Datoteka ni poročilo v obliki tega programa in je "
                                        "prevelika za prikaz: ima %1 MiB, prikaže se do %2 MiB.")
                             .arg((vhod.velikost() + MiB - 1) / MiB)
                             .arg(najvecjeBesediloBajtov / MiB));
    }
    const std::optional<QByteArray> bajti = vhod.preberiZacetek(najvecjeBesediloBajtov);
    if (!bajti)
        return I::napaka(qt_error_string(errno));
    n.dokument = dekodirajHtml(*bajti);
    if (prikazljivKotStran(bajti->size(), n.dokument)) {
        n.oblika = NalozenoPorocilo::Oblika::Stran;
    } else {
        n.oblika = NalozenoPorocilo::Oblika::Besedilo;
        n.dokument = besediloHtml(n.dokument);
    }
    return n;
}

Izid<NalozenoPorocilo> naloziPorocilo(const QString &pot) {
    return naloziPorocilo(QFile::encodeName(pot));
}
