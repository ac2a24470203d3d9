/*
 * Reads and writes payment lists as bytes. A leading byte-order mark picks the encoding,
 * windows-1250 when none matches; the mark is cut off, the rest decoded, and the text split into
 * lines at CR, LF or CRLF. Writing goes back through kodirajVrstice, which writes the mark, then
 * each line followed by CRLF, in slices of about 64 Ki units. The output is a byte array
 * (sestaviSeznam) or a device (pisiSeznam, shraniSeznam through zapisiZasebno). windows-1250 has
 * its own paths both ways: the 256-entry table of znaki1250 for decoding, and dodaj1250, which
 * copies ASCII runs and hands only the rest to the encoder. Header records are read in CSV and DAT
 * form, payer kinds are mapped to texts and codes, and a read list is moved into a WorkingState.
 */
#include "listformat.h"

#include "varnedatoteke.h"
#include "workingstate.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

// One known mark: the encoding it selects, its bytes, and the converter name passed to
// QStringDecoder and QStringEncoder.
struct Oznaka {
    KodiranjeSeznama kodiranje;
    QByteArrayView bajti;
    const char *ime;
};

// Longer marks first: FF FE 00 00 must not be taken for FF FE.
constexpr Oznaka oznake[] = {
    {KodiranjeSeznama::Utf32LE, QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {KodiranjeSeznama::Utf32BE, QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {KodiranjeSeznama::Utf8, QByteArrayView("\xEF\xBB\xBF", 3), "UTF-8"},
    {KodiranjeSeznama::Utf16LE, QByteArrayView("\xFF\xFE", 2), "UTF-16LE"},
    {KodiranjeSeznama::Utf16BE, QByteArrayView("\xFE\xFF", 2), "UTF-16BE"},
};

// windows-1250 has no entry, so it yields nullptr, and the callers fall back to it by name.
const Oznaka *oznakaZa(KodiranjeSeznama k) {
    for (const auto &o : oznake)
        if (o.kodiranje == k)
            return &o;
    return nullptr;
}

QStringDecoder dekoder(KodiranjeSeznama k) {
    const Oznaka *o = oznakaZa(k);
    // The mark is cut off beforehand; a second one is text and stays. The whole file is decoded
    // at once, so a sequence cut short at its end must show as a replacement character.
    return QStringDecoder(o ? o->ime : "windows-1250", QStringConverter::Flag::ConvertInitialBom |
                                                           QStringConverter::Flag::Stateless);
}

} // namespace

QStringEncoder koder(KodiranjeSeznama k) {
    const Oznaka *o = oznakaZa(k);
    // Without the WriteBom flag the encoder adds no mark; kodirajVrstice writes the mark itself.
    return QStringEncoder(o ? o->ime : "windows-1250", QStringConverter::Flag::Stateless);
}

QByteArrayView oznaka(KodiranjeSeznama k) {
    const Oznaka *o = oznakaZa(k);
    // An empty view for windows-1250, which has no mark.
    return o ? o->bajti : QByteArrayView();
}

// windows-1250 is a single-byte code page: each byte decodes on its own, so a table taken once
// from the system's converter decodes a long list far faster than the converter itself.
const std::array<char16_t, 256> &znaki1250() {
    // Built once, on first use; a function-local static is initialized only once, even across
    // threads.
    static const std::array<char16_t, 256> tabela = [] {
        std::array<char16_t, 256> t{};
        // The lower half is ASCII; only the upper half needs the converter.
        for (int b = 0; b < 0x80; ++b)
            t[static_cast<size_t>(b)] = static_cast<char16_t>(b);
        for (int b = 0x80; b < 256; ++b) {
            // A fresh decoder for each byte, so no state from one byte carries into the next.
            QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
            const char bajt = static_cast<char>(b);
            const QString z = dec.decode(QByteArrayView(&bajt, 1));
            // A byte that does not decode to exactly one unit maps to U+FFFD.
            t[static_cast<size_t>(b)] = z.size() == 1 ? z.at(0).unicode() : char16_t(0xFFFD);
        }
        return t;
    }();
    return tabela;
}

namespace {

// Decodes and splits in one pass, without holding the whole text decoded.
QStringList vrstice1250(QByteArrayView bajti) {
    const std::array<char16_t, 256> &t = znaki1250();
    const auto *b = reinterpret_cast<const unsigned char *>(bajti.data());
    const qsizetype n = bajti.size();
    QStringList vrstice;
    vrstice.reserve(n / 24 + 1);
    auto dodaj = [&](qsizetype od, qsizetype do_) {
        // Sized up front and filled by table lookups, with no converter call per line.
        QString v(do_ - od, Qt::Uninitialized);
        char16_t *d = reinterpret_cast<char16_t *>(v.data());
        for (qsizetype i = od; i < do_; ++i)
            *d++ = t[b[i]];
        vrstice.append(std::move(v));
    };
    qsizetype zacetek = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = b[i];
        if (c != '\r' && c != '\n')
            continue;
        dodaj(zacetek, i);
        // CRLF ends one line, and a lone CR or LF also ends one, so "a\r\rb" gives "a", "" and
        // "b".
        if (c == '\r' && i + 1 < n && b[i + 1] == '\n')
            ++i;
        zacetek = i + 1;
    }
    // A last line without an ending is kept; a text that ends in a line break adds no empty line.
    if (zacetek < n)
        dodaj(zacetek, n);
    return vrstice;
}

} // namespace

void dodaj1250(QStringView v, QByteArray &out, QStringEncoder &enc) {
    const QChar *z = v.data();
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        // Runs alternate. Units below 0x80 are copied as single bytes, since windows-1250 agrees
        // with ASCII there.
        while (j < n && z[j].unicode() < 0x80)
            ++j;
        if (j > i) {
            const qsizetype prej = out.size();
            out.resize(prej + (j - i));
            char *d = out.data() + prej;
            for (qsizetype k = i; k < j; ++k)
                *d++ = static_cast<char>(z[k].unicode());
            i = j;
        }
        while (j < n && z[j].unicode() >= 0x80)
            ++j;
        if (j > i) {
            // Only a run of units at or above 0x80 goes through the encoder. Both halves of a
            // surrogate pair fall in such a run, so a pair is never split between calls.
            out.append(enc.encode(v.sliced(i, j - i)));
            i = j;
        }
    }
}

namespace {

// Encodes lines in slices so that a long list is never held as one large text.
template <typename Izhod>
bool kodirajVrstice(const QStringList &vrstice, KodiranjeSeznama k, Izhod &&izhod) {
    // The mark comes first, and an output that refuses it stops the writing.
    if (!oznaka(k).isEmpty() && !izhod(oznaka(k)))
        return false;
    QStringEncoder enc = koder(k);
    if (!enc.isValid())
        return false;
    // A slice is flushed once it reaches 65536, so each holds whole lines and may run past that
    // size.
    constexpr qsizetype rezina = 1 << 16;
    if (k == KodiranjeSeznama::Windows1250) {
        QByteArray kos;
        kos.reserve(rezina + 256);
        for (const QString &v : vrstice) {
            dodaj1250(v, kos, enc);
            kos.append("\r\n", 2);
            if (kos.size() >= rezina) {
                if (!izhod(QByteArrayView(kos)))
                    return false;
                kos.resize(0);
            }
        }
        // Writes the last, partial slice; an empty list writes nothing here.
        return kos.isEmpty() || izhod(QByteArrayView(kos));
    }
    QString kos;
    kos.reserve(rezina + 256);
    // Encodes the slice gathered so far and empties it. Slices end at line ends, so a surrogate
    // pair inside a line is never split.
    auto izprazni = [&]() -> bool {
        const QByteArray b = enc.encode(kos);
        kos.resize(0);
        return izhod(QByteArrayView(b));
    };
    for (const QString &v : vrstice) {
        kos += v;
        kos += QLatin1StringView("\r\n");
        if (kos.size() >= rezina && !izprazni())
            return false;
    }
    return kos.isEmpty() || izprazni();
}

void odreziDoPodpicja(QStringView &s) {
    const qsizetype p = s.indexOf(u';');
    // Without a ";" the view stays as it was.
    if (p >= 0)
        s = s.mid(p + 1);
}

QStringView predPodpicjem(QStringView s) {
    const qsizetype p = s.indexOf(u';');
    // A null view when there is no ";".
    return p < 0 ? QStringView() : s.left(p);
}

// "15022018" -> "15.02.2018"; a shorter text gets its points at its end.
QString vstaviPike(QStringView d) {
    QString s = d.toString();
    // A shorter text such as "1502" becomes "15.02" and then "15.02.", since each point goes no
    // further than the text's end.
    s.insert(qMin<qsizetype>(2, s.size()), u'.');
    s.insert(qMin<qsizetype>(5, s.size()), u'.');
    return s;
}

// Every ";" and "0" removed, "00" inserted after the first character: "F;0088" -> "F0088".
QString normalizirajKodo(QStringView s) {
    QString k;
    k.reserve(s.size() + 2);
    for (QChar c : s)
        if (c != u';' && c != u'0')
            k += c;
    // E.g. "P;0087" gives "P87" and then "P0087", and "F;1000" gives "F1" and then "F001": every
    // zero goes, and two come back.
    k.insert(qMin<qsizetype>(1, k.size()), QStringLiteral("00"));
    return k;
}

} // namespace

QString brezPresledkov(const QString &s) {
    // Returns s itself, sharing its data, when there is no blank to drop.
    if (!s.contains(u' '))
        return s;
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c != u' ')
            r += c;
    return r;
}

KodiranjeSeznama kodiranjeOznake(QByteArrayView bajti) {
    // The order of oznake decides here: the first mark that prefixes the bytes wins.
    for (const auto &o : oznake)
        if (bajti.startsWith(o.bajti))
            return o.kodiranje;
    return KodiranjeSeznama::Windows1250;
}

KodiranjeSeznama kodiranjeDatoteke(const QString &pot) {
    QFile f(pot);
    // A file that cannot be opened counts as windows-1250. A file shorter than four bytes is
    // matched on the bytes it has.
    if (!f.open(QIODevice::ReadOnly))
        return KodiranjeSeznama::Windows1250;
    return kodiranjeOznake(f.read(4));
}

QStringList razdeliVrstice(QStringView besedilo) {
    QStringList vrstice;
    const QChar *z = besedilo.data();
    const qsizetype n = besedilo.size();
    // A rough guess of the line count keeps the list from growing step by step.
    vrstice.reserve(n / 24 + 1);
    qsizetype zacetek = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = z[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        // Copies each line out of the decoded text. CR, LF and CRLF end lines exactly as in
        // vrstice1250.
        vrstice.append(QString(z + zacetek, i - zacetek));
        if (c == u'\r' && i + 1 < n && z[i + 1] == u'\n')
            ++i;
        zacetek = i + 1;
    }
    if (zacetek < n)
        vrstice.append(QString(z + zacetek, n - zacetek));
    return vrstice;
}

QByteArrayView brezOznake(QByteArrayView bajti, KodiranjeSeznama kodiranje) {
    const Oznaka *o = oznakaZa(kodiranje);
    // Expects the bytes to begin with that mark, as razberiSeznam ensures by taking the encoding
    // from these same bytes.
    return o ? bajti.sliced(o->bajti.size()) : bajti;
}

QString dekodiraj(QByteArrayView bajti, KodiranjeSeznama kodiranje) {
    QStringDecoder dec = dekoder(kodiranje);
    return dec.decode(bajti);
}

PrebraniSeznam razberiSeznam(QByteArrayView bajti) {
    PrebraniSeznam r;
    r.kodiranje = kodiranjeOznake(bajti);
    bajti = brezOznake(bajti, r.kodiranje);
    // windows-1250 decodes and splits in one pass; the other encodings decode the whole text first
    // and then split it.
    if (r.kodiranje == KodiranjeSeznama::Windows1250)
        r.vrstice = vrstice1250(bajti);
    else
        r.vrstice = razdeliVrstice(dekodiraj(bajti, r.kodiranje));
    return r;
}

QString razlogNeberljivosti(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString().isEmpty() ? QStringLiteral("?") : f.errorString();
    if (f.size() > najvecjiSeznamBajtov)
        return QStringLiteral("Seznam je večji od 1 GiB.");
    // A null text means the file opens and is within the size limit.
    return QString();
}

std::optional<QByteArray> preberiDatotekoSeznama(const QString &pot) {
    QFile f(pot);
    // A file larger than najvecjiSeznamBajtov is refused before anything is read.
    if (!f.open(QIODevice::ReadOnly) || f.size() > najvecjiSeznamBajtov)
        return std::nullopt;
    QByteArray bajti = f.readAll();
    // A read error after opening also yields no list rather than part of one.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bajti;
}

std::optional<PrebraniSeznam> preberiSeznam(const QString &pot) {
    const std::optional<QByteArray> bajti = preberiDatotekoSeznama(pot);
    if (!bajti)
        return std::nullopt;
    return razberiSeznam(*bajti);
}

QByteArray sestaviSeznam(const QStringList &vrstice, KodiranjeSeznama kodiranje) {
    QByteArray out;
    // The collector always succeeds, so the output is complete whenever the encoder is valid.
    kodirajVrstice(vrstice, kodiranje, [&](QByteArrayView b) {
        out.append(b);
        return true;
    });
    return out;
}

bool pisiSeznam(QIODevice &izhod, const QStringList &vrstice, KodiranjeSeznama kodiranje) {
    return kodirajVrstice(vrstice, kodiranje, [&](QByteArrayView b) {
        // A short write counts as a failure and stops the encoding.
        return izhod.write(b.data(), b.size()) == b.size();
    });
}

bool zapisiSeznam(const QString &pot, const QStringList &vrstice, KodiranjeSeznama kodiranje) {
    // Keeps only whether the save succeeded.
    return shraniSeznam(pot, vrstice, kodiranje).uspeh();
}

Izid<void> shraniSeznam(const QString &pot, const QStringList &vrstice,
                        KodiranjeSeznama kodiranje) {
    return zapisiZasebno(pot, [&](QIODevice &d) { return pisiSeznam(d, vrstice, kodiranje); });
}

std::optional<QString> opisOznake(QByteArrayView zacetek) {
    // Bytes missing in a shorter file count as 0.
    unsigned char b[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < 4 && i < zacetek.size(); ++i)
        b[i] = static_cast<unsigned char>(zacetek[i]);
    // Tested in the same order of precedence, so the four-byte little-endian mark is matched
    // before its two-byte prefix.
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QStringLiteral("UTF-8");
    if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
        return QStringLiteral("UTF-32, little endian (unicode)");
    if (b[0] == 0xFF && b[1] == 0xFE)
        return QStringLiteral("UTF-16, little endian (unicode)");
    if (b[0] == 0xFE && b[1] == 0xFF)
        return QStringLiteral("UTF-16, big endian (unicode)");
    if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
        return QStringLiteral("UTF-32, big-endian (unicode)");
    return std::nullopt;
}

std::optional<QString> opisOznakeDatoteke(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return opisOznake(f.read(4));
}

QString besediloPlacnika(int placnik) {
    switch (placnik) {
    case 0:
        return QStringLiteral("delodajalec");
    case 1:
        return QStringLiteral("odtegljaj od bruto plače");
    case 2:
        return QStringLiteral("odtegljaj od neto plače (posameznik)");
    // Any other payer number gives a null text.
    default:
        return QString();
    }
}

QString tipPlacnika(int placnik) {
    if (placnik == 0 || placnik == 1)
        return QStringLiteral("F;0088");
    if (placnik == 2)
        return QStringLiteral("P;0087");
    return QString();
}

QString opisKodePlacnika(QStringView koda) {
    // Codes are in the form normalizirajKodo gives, without ";", so "F;0088" is compared as
    // "F0088".
    if (koda == u"F0088")
        return besediloPlacnika(0) + QStringLiteral(", ") + besediloPlacnika(1);
    if (koda == u"P0087")
        return besediloPlacnika(2);
    return QStringLiteral("neznan");
}

bool kodaUstrezaPlacniku(QStringView koda, int placnik) {
    if (koda == u"F0088")
        return placnik == 0 || placnik == 1;
    if (koda == u"P0087")
        return placnik == 2;
    return false;
}

GlavaSeznama preberiGlavoCSV(QStringView vrstica) {
    GlavaSeznama g;
    // Traced on "QXZ;12345678;15022018;01;F;0088123456789". The first cut leaves the tax number
    // "12345678" in front. The next leaves the date, which becomes "15.02.2018". Two more cuts
    // skip the number field, and "F;0088" gives the code "F0088". The last nine characters,
    // "123456789", are the contract.
    QStringView s = vrstica;
    odreziDoPodpicja(s);
    g.davcna = predPodpicjem(s).toString();
    odreziDoPodpicja(s);
    g.datum = vstaviPike(predPodpicjem(s));
    odreziDoPodpicja(s);
    odreziDoPodpicja(s);
    g.koda = normalizirajKodo(s.left(6));
    // Taken from the end, so the contract needs no separator before it.
    g.pogodba = s.right(9).toString();
    return g;
}

GlavaSeznama preberiGlavoDAT(QStringView vrstica) {
    // Blanks go first, so the fixed offsets count only the other characters.
    const QString s = brezPresledkov(vrstica.toString());
    const QStringView v(s);
    GlavaSeznama g;
    // Fixed places: the tax number at 3 for 8, the date at 11 for 8, the code at 21 for 5, the
    // contract at 26 for 9. mid stays within the text, so a short line gives shorter or empty
    // fields.
    g.davcna = v.mid(3, 8).toString();
    g.datum = vstaviPike(v.mid(11, 8));
    g.koda = normalizirajKodo(v.mid(21, 5));
    g.pogodba = v.mid(26, 9).toString();
    return g;
}

QString sestaviGlavo(const QString &davcna, const QString &datum, int stevilka, const QString &tip,
                     const QString &pogodba) {
    // E.g. ("12345678", "15022018", 1, "F;0088", "123456789") gives
    // "QXZ;12345678;15022018;01;F;0088123456789", the form that preberiGlavoCSV reads back; a 12
    // is written as "012".
    return QStringLiteral("QXZ;") + davcna + u';' + datum + QStringLiteral(";0") +
           QString::number(stevilka) + u';' + tip + pogodba;
}

bool jeKoncnicaSeznama(QStringView koncnica) {
    // Letter case does not matter, so ".CSV" counts.
    return koncnica.compare(u".csv", Qt::CaseInsensitive) == 0 ||
           koncnica.compare(u".dat", Qt::CaseInsensitive) == 0;
}

std::optional<KodiranjeSeznama> naloziSeznam(WorkingState &stanje, const QString &fName,
                                             bool ponovitev) {
    // Cleared first, so a failed read leaves the state with no lines.
    stanje.seznam.clear();
    std::optional<PrebraniSeznam> prebran = preberiSeznam(fName);
    if (!prebran)
        return std::nullopt;
    return prevzemiSeznam(stanje, std::move(*prebran), fName, ponovitev);
}

KodiranjeSeznama prevzemiSeznam(WorkingState &stanje, PrebraniSeznam prebran, const QString &fName,
                                bool ponovitev) {
    // Must run before the lines are moved in, because it clears seznam.
    prevzemiImeSeznama(stanje, fName, ponovitev);
    stanje.seznam = std::move(prebran.vrstice);
    return prebran.kodiranje;
}

void oznaciPlacila(QStringList &seznam, const QString &pokojninskiNacrt) {
    // Starts at 1, so the header stays as it is.
    for (qsizetype i = 1; i < seznam.size(); ++i) {
        QString &v = seznam[i];
        QString nova;
        // Room for "POD;", the closing ";" and the plan code, so each line is built with one
        // allocation.
        nova.reserve(v.size() + 5 + pokojninskiNacrt.size());
        nova += QLatin1StringView("POD;");
        nova += v;
        nova += u';';
        nova += pokojninskiNacrt;
        v = std::move(nova);
    }
}

void oznaciZakljucenSeznam(WorkingState &stanje) {
    // Keeps a copy of the lines in izpis before they are marked.
    stanje.izpis = stanje.seznam;
    oznaciPlacila(stanje.seznam, stanje.pokojninski_nacrt);
}

Izid<void> zakljuciSeznam(WorkingState &stanje, KodiranjeSeznama kodiranje) {
    oznaciZakljucenSeznam(stanje);
    // Marks the lines first, then saves them under tempPath joined with the list's file name.
    return shraniSeznam(stanje.tempPath + stanje.seznamFileName, stanje.seznam, kodiranje);
}

void prevzemiImeSeznama(WorkingState &stanje, const QString &fName, bool ponovitev) {
    stanje.seznam.clear();
    stanje.seznamFullName = fName;
    stanje.seznamFileName = QFileInfo(fName).fileName();
    // A repeat keeps the extension and the error lines from the earlier load.
    if (!ponovitev) {
        const qsizetype pika = stanje.seznamFileName.lastIndexOf(u'.');
        // The extension includes its point and is lower-cased, so "Seznam.CSV" gives ".csv". A
        // name without a point gives a null extension.
        stanje.seznamFileExt = pika < 0 ? QString() : stanje.seznamFileName.mid(pika).toLower();
        stanje.napake.clear();
    }
}
