/*
 * Runs the list pass (prehod::izvedi) over a list's text, held either as windows-1250 bytes or as
 * UTF-16 characters, and ties its result to WorkingState and to the input grid. obdelaj runs the
 * pass once with the caller's receivers. When a grid is wanted, it hands IzvorObdelave the source
 * and the answers that were given. On the grid's first row request, IzvorObdelave replays the pass
 * with those answers to learn where each row starts, and afterwards reads rows straight from the
 * text. obdelajSeznam and obdelajVrstice feed the pass from a source or from the state's lines,
 * then write the index, plan, messages and collected lines back into the state.
 */
#include "obdelava.h"

#include "koraki.h"
#include "prehod.h"
#include "workingstate.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

// The lines of a list held in memory: line 0 stands for the header.
class IzvorSeznama : public MrezaVnosa::Izvor {
public:
    IzvorSeznama(QStringList seznam, ZaZneskom zaZneskom)
        : m_seznam(std::move(seznam)), m_zaZneskom(std::move(zaZneskom)) {}
    qsizetype size() const override { return m_seznam.isEmpty() ? 0 : m_seznam.size() - 1; }
    QString vrstica(qsizetype i) const override { return m_seznam.at(i + 1); }
    // ZaZneskom is indexed by list line, so row i reads line i + 1, the same as vrstica.
    QString zaZneskom(qsizetype i) const override { return m_zaZneskom.at(i + 1).toString(); }

private:
    QStringList m_seznam;
    ZaZneskom m_zaZneskom;
};

// The processed list as lines: the header record, then "tax number;amount" per payment row.
class ZbiralnikVrstic : public PrejemnikVrstic {
public:
    // The header starts a fresh list, so a second pass over the same receiver does not append to
    // the first one's lines.
    void zacni(QStringView glava, QStringView) override { vrstice = QStringList{glava.toString()}; }
    void vrstica(const VrsticaPrehoda &v) override {
        vrstice.append(v.davcna.toString() + u';' + v.znesek.toString());
    }
    QStringList vrstice;
};

// Where each row of the processed list stands in the list's text, and how the questions on its
// cents were answered.
class KazaloVrstic : public PrejemnikVrstic {
public:
    // Every row's start is recorded. A cents answer is kept only for rows that were asked about,
    // keyed by pozicija - 1. razberi searches these with lower_bound, so they must arrive in
    // rising row order.
    void vrstica(const VrsticaPrehoda &v) override {
        zacetki.push_back(v.zacetek);
        if (v.stotini)
            stotini.emplace_back(v.pozicija - 1, *v.stotini);
    }
    std::vector<qsizetype> zacetki;
    std::vector<std::pair<qsizetype, bool>> stotini; // by row
};

// The rows of a processed list, read from its text. Where each row stands is found by running
// the pass again with the answers it was given, when the grid first asks for a row.
class IzvorObdelave : public MrezaVnosa::Izvor {
public:
    // Only the row count and the answers are taken from the first run; row positions are found
    // later, in poisci.
    IzvorObdelave(VirSeznama vir, const OkvirObdelave &okvir, const RezultatObdelave &r)
        : m_vir(std::move(vir)), m_okvir(okvir), m_odgovori(r.odgovori), m_vrstic(r.vrstic) {
        // The grid shows the rows; it attaches no texts.
        m_okvir.prejsnjeNapake.clear();
    }
    qsizetype size() const override { return m_vrstic; }
    QString vrstica(qsizetype i) const override { return razberi(i).vrstica; }
    QString zaZneskom(qsizetype i) const override { return razberi(i).zaZneskom; }

private:
    // call_once runs the replay a single time, even when rows are requested from several threads.
    // The cents answer is then found by binary search: with entries (2,true) and (5,false), i = 5
    // gives false, while i = 3 lands on (5,…) and gives nullopt.
    prehod::VrsticaZaMrezo razberi(qsizetype i) const {
        std::call_once(m_poiskano, [this] { poisci(); });
        // at() throws when the replay indexed fewer rows than the first run counted.
        const qsizetype od = m_kazalo.zacetki.at(size_t(i));
        const auto s = std::lower_bound(
            m_kazalo.stotini.cbegin(), m_kazalo.stotini.cend(), i,
            [](const std::pair<qsizetype, bool> &a, qsizetype v) { return a.first < v; });
        const std::optional<bool> stotini = s != m_kazalo.stotini.cend() && s->first == i
                                                ? std::optional<bool>(s->second)
                                                : std::nullopt;
        return prehod::vrsticaZaMrezo(prebrana(od), m_okvir.dat, stotini);
    }

    // The line that starts at `od`, as text.
    QString prebrana(qsizetype od) const {
        // Reads the single line starting at `od`; the length filled into `z` is not needed here.
        if (m_vir.jeUtf16()) {
            Vrstice<char16_t> v(m_vir.znaki(), od);
            std::u16string_view vrstica;
            qsizetype z = 0;
            v.naslednja(vrstica, z);
            return QString(reinterpret_cast<const QChar *>(vrstica.data()),
                           qsizetype(vrstica.size()));
        }
        Vrstice<char> v(m_vir.bajti(), od);
        std::string_view vrstica;
        qsizetype z = 0;
        v.naslednja(vrstica, z);
        // Byte sources are decoded through the windows-1250 table in Polje::toString.
        return Polje(vrstica).toString();
    }

    // The replay must put the same questions in the same order as the first run, so each recorded
    // answer meets its own question. A question beyond the recorded answers is cancelled, and
    // messages are dropped.
    void poisci() const {
        size_t naslednji = 0;
        PovratniKlici k;
        k.vprasanje = [&](VrstaVprasanja, const QString &) {
            return naslednji < m_odgovori.size() ? m_odgovori[naslednji++]
                                                 : Sporocila::Odgovor::Preklici;
        };
        k.sporocilo = [](const QString &) {};
        if (m_vir.jeUtf16())
            prehod::izvedi(m_vir.znaki(), m_okvir, k, {&m_kazalo});
        else
            prehod::izvedi(m_vir.bajti(), m_okvir, k, {&m_kazalo});
    }

    VirSeznama m_vir;
    OkvirObdelave m_okvir;
    std::vector<Sporocila::Odgovor> m_odgovori;
    qsizetype m_vrstic;
    // The once_flag and the mutable index let razberi, a const method, fill the index on first
    // use.
    mutable std::once_flag m_poiskano;
    mutable KazaloVrstic m_kazalo;
};

} // namespace

namespace {

// Where `ascii` first stands in t[od, n), -1 when it does not. The fields of a row are a few
// characters long: a plain loop is the quickest.
template <typename Z>
qsizetype najdiAscii(const Z *t, qsizetype n, std::string_view ascii, qsizetype od) {
    // ascii must not be empty, because ascii[0] is read; Polje::indexOf handles that case before
    // calling. The bound i + k <= n keeps t[i + j] inside t. Example: t = "12;345", ascii = ";",
    // od = 0 gives 2.
    const qsizetype k = qsizetype(ascii.size());
    const auto prvi = Z(static_cast<unsigned char>(ascii[0]));
    for (qsizetype i = od; i + k <= n; ++i) {
        if (t[i] != prvi)
            continue;
        qsizetype j = 1;
        while (j < k && t[i + j] == Z(static_cast<unsigned char>(ascii[size_t(j)])))
            ++j;
        if (j == k)
            return i;
    }
    return -1;
}

} // namespace

qsizetype Polje::indexOf(std::string_view ascii, qsizetype od) const {
    // An empty needle is found at `od` itself, as long as `od` does not pass the field's end.
    if (ascii.empty())
        return od <= m_n ? od : -1;
    return jeBajti() ? najdiAscii(m_bajti, m_n, ascii, od) : najdiAscii(m_znaki, m_n, ascii, od);
}

bool Polje::startsWith(std::string_view ascii) const {
    if (m_n < qsizetype(ascii.size()))
        return false;
    for (size_t k = 0; k < ascii.size(); ++k)
        if (koda(qsizetype(k)) != static_cast<unsigned char>(ascii[k]))
            return false;
    return true;
}

// A byte field decodes to one character per byte through the 256-entry table, so the text keeps
// length m_n. Every position is written, which is why the string can start uninitialized.
QString Polje::toString() const {
    if (!jeBajti())
        return znaki().toString();
    const std::array<char16_t, 256> &t = znaki1250();
    QString s(m_n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < m_n; ++i)
        d[i] = t[static_cast<unsigned char>(m_bajti[i])];
    return s;
}

// Empty defaults, so a receiver overrides only the calls it needs.
void PrejemnikVrstic::zacni(QStringView, QStringView) {}
void PrejemnikVrstic::koncaj(qsizetype) {}

// Each block head "#n:" records row n, its place among the blocks, and the index of the message
// line that follows it. For example, "#12: " at index 3 gives row 12 with text index 4. A head on
// the last line has no message and is skipped.
PripetaBesedila::PripetaBesedila(QStringList napake) : m_napake(std::move(napake)) {
    for (qsizetype i = 0; i < m_napake.size(); ++i) {
        const QString &line = m_napake.at(i);
        if (!line.startsWith(u'#'))
            continue;
        // A block's head is "#n: "; a head that names no row, or has no message after it,
        // attaches nothing and stops nothing.
        const qsizetype dvopicje = line.indexOf(u':');
        if (dvopicje < 0 || i + 1 >= m_napake.size())
            continue;
        bool ok = false;
        // Takes the characters between '#' and ':'; "#:" is empty, fails to parse and is skipped.
        const qlonglong n = QStringView(line).mid(1, dvopicje - 1).toLongLong(&ok);
        if (!ok || n < 0)
            continue;
        m_bloki.push_back({qsizetype(n), qsizetype(m_bloki.size()), i + 1});
    }
    m_ustavitev = qsizetype(m_bloki.size());
    // The blocks are sorted by row for zaVrstico. The sort is stable, so blocks for the same row
    // keep the order they had in the messages.
    m_poVrsticah = m_bloki;
    std::stable_sort(m_poVrsticah.begin(), m_poVrsticah.end(),
                     [](const Blok &a, const Blok &b) { return a.vrstica < b.vrstica; });
}

// Stops at the first block, in message order, whose row is past `zadnja`, and every later block
// stops with it. Rows 3, 9, 4 with zadnja = 5 stop at index 1, so the block for row 4 is dropped
// as well.
void PripetaBesedila::nastaviZadnjo(qsizetype zadnja) {
    const auto prek = std::find_if(m_bloki.cbegin(), m_bloki.cend(),
                                   [zadnja](const Blok &b) { return b.vrstica > zadnja; });
    m_ustavitev = prek - m_bloki.cbegin();
}

// m_naslednji only moves forward, so calls must come with rows that never decrease. The pointers
// appended refer into m_napake and stay valid while this object lives.
void PripetaBesedila::zaVrstico(qsizetype r, QVarLengthArray<const QString *, 2> &besedila) {
    while (m_naslednji < m_poVrsticah.size() && m_poVrsticah[m_naslednji].vrstica < r)
        ++m_naslednji;
    for (; m_naslednji < m_poVrsticah.size() && m_poVrsticah[m_naslednji].vrstica == r;
         ++m_naslednji) {
        const Blok &b = m_poVrsticah[m_naslednji];
        if (b.vrstniRed < m_ustavitev)
            besedila.append(&m_napake.at(b.besedilo));
    }
}

QStringView ZaZneskom::at(qsizetype vrstica) const {
    const auto n = std::upper_bound(m_nizi.cbegin(), m_nizi.cend(), vrstica,
                                    [](qsizetype v, const Niz &niz) { return v < niz.od; });
    return n == m_nizi.cbegin() ? QStringView() : QStringView(std::prev(n)->besedilo);
}

// `odstranjene` must be ascending, because `pred` walks it once alongside the runs.
void ZaZneskom::odstrani(const std::vector<qsizetype> &odstranjene) {
    if (odstranjene.empty() || m_nizi.empty())
        return;
    // A run starts at the same line after the move, less the lines removed before it; a run
    // whose lines all went gives way to the one after it.
    std::vector<Niz> nizi;
    auto pred = odstranjene.cbegin();
    for (Niz &niz : m_nizi) {
        while (pred != odstranjene.cend() && *pred < niz.od)
            ++pred;
        // Each run moves back by the number of removed lines before its start. With runs at 0, 5,
        // 9 and removed lines {2, 3, 6}, they move to 0, 3 and 6.
        niz.od -= pred - odstranjene.cbegin();
        if (!nizi.empty() && nizi.back().od == niz.od)
            nizi.pop_back();
        // A run with the same text as the previous run is merged into it. A leading empty-text run
        // is dropped, since at() already gives empty before the first run.
        if (nizi.empty() ? !niz.besedilo.isEmpty() : nizi.back().besedilo != niz.besedilo)
            nizi.push_back(std::move(niz));
    }
    m_nizi = std::move(nizi);
}

MrezaVnosa::MrezaVnosa(QStringList seznam, ZaZneskom zaZneskom)
    : m_izvor(std::make_shared<IzvorSeznama>(std::move(seznam), std::move(zaZneskom))) {}

MrezaVnosa vrsticeMreze(const QStringList &seznam, ZaZneskom zaZneskom) {
    return MrezaVnosa(seznam, std::move(zaZneskom));
}

VrsticaMreze MrezaVnosa::operator[](qsizetype i) const {
    QString v = vrstica(i);
    // An index of -1 means the line has no ';'.
    const qsizetype podpicje = v.indexOf(u';');
    return VrsticaMreze{std::move(v), podpicje};
}

QString urediPodpicja(const QString &what) {
    std::u16string hramba;
    const std::u16string_view v(reinterpret_cast<const char16_t *>(what.utf16()),
                                size_t(what.size()));
    const std::u16string_view c = ocisti(v, hramba);
    // ocisti either returns the input unchanged or builds its result in `hramba`; when the view is
    // unchanged, `what` itself is returned.
    if (c.data() == v.data() && c.size() == v.size())
        return what;
    return QString(reinterpret_cast<const QChar *>(c.data()), qsizetype(c.size()));
}

RezultatObdelave obdelaj(const VirSeznama &vir, const OkvirObdelave &okvir,
                         const PovratniKlici &klici,
                         const std::vector<PrejemnikVrstic *> &prejemniki) {
    RezultatObdelave r = vir.jeUtf16() ? prehod::izvedi(vir.znaki(), okvir, klici, prejemniki)
                                       : prehod::izvedi(vir.bajti(), okvir, klici, prejemniki);
    // A grid is built only for a finished pass that has rows and was asked to build one, and it
    // reads from `vir` later.
    if (!r.doExit && r.vrstic > 0 && okvir.parametri.zaMrezo)
        r.mreza = MrezaVnosa(std::make_shared<IzvorObdelave>(vir, okvir, r));
    return r;
}

Pricakovano pricakovanoIz(const WorkingState &s) {
    return {s.davcna, s.pogodba, s.datum, s.placnik};
}

namespace {

// The previous index and plan are kept when the pass yields none, while messages are appended. A
// finished pass leaves only the header in `seznam` for receivers to extend, and a DAT list with an
// error is switched to CSV for manual correction.
RezultatObdelave obdelajZa(WorkingState &s, bool dat, const VirSeznama &vir,
                           const ParametriObdelave &parametri, const PovratniKlici &klici,
                           const std::vector<PrejemnikVrstic *> &prejemniki,
                           std::optional<QString> glava) {
    OkvirObdelave okvir;
    okvir.dat = dat;
    okvir.pricakovano = pricakovanoIz(s);
    okvir.parametri = parametri;
    okvir.glava = std::move(glava);
    okvir.prejsnjeNapake = s.napake;
    RezultatObdelave r = obdelaj(vir, okvir, klici, prejemniki);
    if (!r.index.isEmpty())
        s.index = r.index;
    if (r.pokojninskiNacrt)
        s.pokojninski_nacrt = *r.pokojninskiNacrt;
    s.napake += r.napake;
    if (!r.doExit) {
        s.seznam = QStringList{r.glava};
        if (dat && r.error)
            zaRocniPopravek(s);
    }
    return r;
}

RezultatObdelave obdelajVrstice(WorkingState &s, bool dat, const ParametriObdelave &parametri,
                                const PovratniKlici &klici) {
    // The state's lines are joined with LF into one source, declared windows-1250.
    const VirSeznama vir(s.seznam.join(u'\n'), KodiranjeSeznama::Windows1250);
    ZbiralnikVrstic zbiralnik;
    RezultatObdelave r = obdelajZa(s, dat, vir, parametri, klici, {&zbiralnik}, std::nullopt);
    if (!r.doExit) {
        // The collected lines replace the header-only list set by obdelajZa. When no grid was
        // built, a grid over these lines, with no amount texts, takes its place.
        s.seznam = std::move(zbiralnik.vrstice);
        if (r.mreza.isEmpty())
            r.mreza = vrsticeMreze(s.seznam);
    }
    return r;
}

void niSeznam(const PovratniKlici &klici) {
    // Uses the caller's message callback when one is set, and the global messages otherwise.
    if (klici.sporocilo)
        klici.sporocilo(besedila::niSeznam);
    else
        sporocila().sporocilo(besedila::niSeznam);
}

} // namespace

RezultatObdelave obdelajSeznam(WorkingState &s, const VirSeznama &vir,
                               const ParametriObdelave &parametri, const PovratniKlici &klici,
                               const std::vector<PrejemnikVrstic *> &prejemniki,
                               std::optional<QString> glava) {
    // Matches only ".dat" and ".csv" exactly, in the lower case that prevzemiImeSeznama stores;
    // any other extension is reported and ends with doExit.
    if (s.seznamFileExt != u".dat" && s.seznamFileExt != u".csv") {
        niSeznam(klici);
        RezultatObdelave r;
        r.doExit = true;
        return r;
    }
    return obdelajZa(s, s.seznamFileExt == u".dat", vir, parametri, klici, prejemniki,
                     std::move(glava));
}

RezultatObdelave obdelajSeznam(WorkingState &s, const ParametriObdelave &parametri,
                               const PovratniKlici &klici) {
    if (s.seznamFileExt != u".dat" && s.seznamFileExt != u".csv") {
        niSeznam(klici);
        RezultatObdelave r;
        r.doExit = true;
        return r;
    }
    return obdelajVrstice(s, s.seznamFileExt == u".dat", parametri, klici);
}

RezultatObdelave obdelajCSV(WorkingState &s, const ParametriObdelave &parametri,
                            const PovratniKlici &klici) {
    // The format is fixed here regardless of the extension.
    return obdelajVrstice(s, false, parametri, klici);
}

RezultatObdelave obdelajDAT(WorkingState &s, const ParametriObdelave &parametri,
                            const PovratniKlici &klici) {
    return obdelajVrstice(s, true, parametri, klici);
}

void zaRocniPopravek(WorkingState &s) {
    // After a manual correction the list is read as CSV.
    s.seznamFileExt = QStringLiteral(".csv");
}

namespace {

// A list of thousands of rows would not fit the screen; the grid marks every one of them.
QString vprasanjeKontrolnih(const QList<qsizetype> &vrstice, const QStringList &davcne) {
    QString t = QStringLiteral("Davčna številka v teh vrsticah nima pravilne kontrolne števke, "
                               "zato je verjetno napačno vpisana:\r");
    // Only pairs present in both lists are written out; the rest are counted. With 30 rows and 10
    // tax numbers, 10 are listed, then "…" and the total of 30.
    const qsizetype nastetih = qMin(vrstice.size(), davcne.size());
    for (qsizetype i = 0; i < nastetih; ++i) {
        t += QStringLiteral("vrstica ") + QString::number(vrstice.at(i)) + QStringLiteral(": ") +
             davcne.at(i) + u'\r';
    }
    if (vrstice.size() > nastetih)
        t += QStringLiteral("…\rVseh takšnih vrstic je ") + QString::number(vrstice.size()) +
             QStringLiteral(".\r");
    return t + QStringLiteral("\rČe jih želite popraviti, izberite Ne: odpre se ročni vnos "
                              "podatkov.\rŽelite vseeno nadaljevati?");
}

} // namespace

QString vprasanjeKontrolnih(const RezultatObdelave &r) {
    return vprasanjeKontrolnih(r.napacneKontrolne, r.davcneKontrolnih);
}

QString vprasanjeKontrolnih(const QStringList &seznam, const QList<qsizetype> &vrstice) {
    QStringList davcne;
    // Takes at most najvecNastetihKontrolnih tax numbers. value() gives an empty line for an index
    // out of range, and left(-1) keeps the whole line when it has no ';'.
    for (qsizetype i = 0; i < qMin(vrstice.size(), najvecNastetihKontrolnih); ++i) {
        const QString &vrstica = seznam.value(vrstice.at(i));
        davcne << vrstica.left(vrstica.indexOf(u';'));
    }
    return vprasanjeKontrolnih(vrstice, davcne);
}
