/*
 * Implements the steps on payment rows: cleaning lines, splitting a row into tax number, amount
 * and what follows, correcting the amount through questions, and building the header's warning
 * questions. ocisti and the helpers of koraki.h work on raw units, char for windows-1250 and
 * char16_t for UTF-16. The QStringView functions reach them through the u16 and qv views, so the
 * views they return point into the caller's strings or into the given storage. ocistiSeznam cleans
 * and compacts a list in place. zaZneskomVrstice finds a payment's trailing text in the line as
 * read by counting the separators that the cleaning kept.
 */
#include "koraki.h"

#include "listformat.h"
#include "workingstate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether z[0, n) holds a unit that the cleaning removes: a blank, a quotation mark, ":", "#" or
// the second ";" of a pair. Sixteen bytes at a time where the processor can, for the many rows
// that need no cleaning.
template <typename Z> bool zaCiscenje(const Z *z, size_t n) {
    // Tests one unit. A ";" counts only when the next unit in range is also ";", since only the
    // later ones of a run are dropped.
    const auto enota = [z, n](size_t i) {
        const unsigned c = kodaZnaka(z[i]);
        return c == ' ' || c == '"' || c == ':' || c == '#' ||
               (c == ';' && i + 1 < n && z[i + 1] == Z(';'));
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Only byte units take this path, 16 to a register; UTF-16 units go to the plain loop.
    if constexpr (sizeof(Z) == 1) {
        // Each block of 16 with the byte after it, for the pairs of ";"; the last block overlaps
        // the one before so that no byte is left to the plain loop.
        const auto blok = [z](size_t od) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(z + od));
            // Loads the 16 bytes starting one further on, so lane k of y holds the byte after lane
            // k of x; the callers keep z[od + 16] inside the range.
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(z + od + 1));
            const __m128i podpicje = _mm_set1_epi8(';');
            __m128i m = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')),
                                     _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
            m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8(':')));
            m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8('#')));
            m = _mm_or_si128(
                m, _mm_and_si128(_mm_cmpeq_epi8(x, podpicje), _mm_cmpeq_epi8(y, podpicje)));
            // Any set lane bit means some byte of the block needs cleaning.
            return _mm_movemask_epi8(m) != 0;
        };
        // Needs 17 bytes, because each block reads one byte past its 16.
        if (n >= 17) {
            // For n = 40 the blocks at 0 and 16 check bytes 0 to 31, and the loop ends at i = 32.
            // Since 32 < 39, the block at 23 covers bytes 23 to 38, and byte 39 is left to enota.
            // For n = 33, i ends at 32 with no extra block, and only byte 32 is checked alone.
            for (; i + 17 <= n; i += 16)
                if (blok(i))
                    return true;
            // The last byte has no pair after it: checked alone below.
            return (i < n - 1 && blok(n - 17)) || enota(n - 1);
        }
    }
#endif
    // Reached without SSE2, for UTF-16 units, and for byte lines shorter than 17.
    for (; i < n; ++i)
        if (enota(i))
            return true;
    return false;
}

// Whether upper-casing leaves the text as it is (checked cheaply for the usual ASCII digits).
bool jeVelikimi(QStringView t) {
    // Any unit at or above 0x80 is left to toUpper, which may change it; an ASCII lower-case
    // letter always changes.
    for (QChar c : t)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return false;
    return true;
}

// Joins the parts with a single allocation, reserving their total length first.
QString sestavi(std::initializer_list<QStringView> deli) {
    qsizetype n = 0;
    for (QStringView d : deli)
        n += d.size();
    QString r;
    r.reserve(n);
    for (QStringView d : deli)
        r += d;
    return r;
}

// The amount read as cents: padded to three characters, a comma before the last two.
QString znesekVStotinih(QStringView znesek) {
    QString r;
    r.reserve(qMax<qsizetype>(3, znesek.size()) + 1);
    // Left-pads with zeros to three characters so that the comma has a digit before it: "5"
    // becomes "005" and then "0,05"; "1234" becomes "12,34".
    for (qsizetype i = znesek.size(); i < 3; ++i)
        r += u'0';
    r += znesek;
    r.insert(r.size() - 2, u',');
    return r;
}

} // namespace

QStringList vprasanjaGlave(const GlavaSeznama &g, const Pricakovano &s) {
    struct Preverba {
        bool ujema;
        QString vodilo, prebrano, oznaka, pricakovano, posledica;
    };
    // Each check carries its outcome with the texts of its question. The payer check goes through
    // kodaUstrezaPlacniku, so a header code "F0088" matches payer 0 or 1.
    const Preverba preverbe[] = {
        {g.davcna == s.davcna,
         QStringLiteral("Davčna številka podjetja (delodajalca) v uvoženi datoteki se ne ujema s "
                        "številko, ki ste jo shranili v Nastavitvah.\r\rDavčna številka v "
                        "datoteki: "),
         g.davcna, QStringLiteral("DAVČNA ŠTEVILKA V NASTAVITVAH: "), s.davcna,
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo davčna številka samodejno "
                        "spremenila v tisto, ki ste jo shranili v NASTAVITVAH.")},
        {g.datum == s.datum,
         QStringLiteral("Datum plačila v uvoženi datoteki se ne ujema z datumom, ki ste ga "
                        "izbrali!\r\rDatum v datoteki: "),
         g.datum, QStringLiteral("IZBRANI DATUM: "), s.datum,
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo datum samodejno spremenil v "
                        "tistega, ki ste ga IZBRALI.")},
        {kodaUstrezaPlacniku(g.koda, s.placnik),
         QStringLiteral("Vrsta plačila (plačnik) v uvoženi datoteki se ne ujema z vrsto plačila, "
                        "ki ste ga izbrali!\r\rVrsta plačila v datoteki: "),
         opisKodePlacnika(g.koda), QStringLiteral("IZBRANA VRSTA PLAČILA: "),
         besediloPlacnika(s.placnik),
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo vrsta plačila samodejno "
                        "spremenila v tisto, ki ste jo IZBRALI.")},
        {g.pogodba == s.pogodba,
         QStringLiteral("Številka pogodbe v uvoženi datoteki se na ujema s številko, ki ste jo "
                        "shranili v Nastavitvah.\r\rŠtevilka pogodbe v datoteki: "),
         g.pogodba, QStringLiteral("ŠTEVILKA POGODBE V NASTAVITVAH: "), s.pogodba,
         QStringLiteral("Če boste nadaljevali z oddajo seznama, se bo številka pogodbe samodejno "
                        "spremenila v tisto, ki ste jo shranili v NASTAVITVAH.")},
    };
    QStringList vprasanja;
    for (const Preverba &p : preverbe) {
        // Only mismatches yield a question, with its parts joined by "\r" as the leading texts
        // break their own lines.
        if (!p.ujema)
            vprasanja << p.vodilo + p.prebrano + u'\r' + p.oznaka + p.pricakovano + u'\r' + u'\r' +
                             p.posledica + u'\r' + QStringLiteral("Želite nadaljevati?");
    }
    return vprasanja;
}

QStringList vprasanjaGlave(const GlavaSeznama &g, const WorkingState &s) {
    // Takes the expected values from the state through pricakovanoIz and delegates.
    return vprasanjaGlave(g, pricakovanoIz(s));
}

void ocistiSeznam(QStringList &seznam, ZaZneskom *zaZneskom) {
    // Reset first so that indexes left from an earlier list do not remain.
    if (zaZneskom)
        *zaZneskom = {};
    // Cleaning and compacting in one pass keeps this linear however many lines go.
    const qsizetype n = seznam.size();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QString cist = urediPodpicja(seznam[i]);
        // The header at index 0 is always kept. A later line that cleans to 8 characters or fewer
        // is dropped: "1;5,00" (6) goes.
        if (i > 0 && cist.size() <= 8)
            continue;
        // Indexed by w, the line's place after compaction. The text is taken from the line as
        // read, before cist is moved into seznam[w], which for w == i replaces that line.
        if (zaZneskom && i > 0)
            zaZneskom->nastavi(w, zaZneskomVrstice(seznam[i], cist));
        seznam[w++] = std::move(cist);
    }
    // Cuts off the tail left by the compaction.
    seznam.resize(w);
}

template <typename Z>
std::basic_string_view<Z> ocisti(std::basic_string_view<Z> what, std::basic_string<Z> &r) {
    // One pass that gives the result of the four cleaning steps done one after another: trailing
    // control characters and blanks cut, blanks removed, runs of ";" collapsed, and only then
    // quotation marks, ":" and "#" removed (so ";\";" stays ";;").
    size_t konec = what.size();
    // Trailing units with code 32 or below go first, so the later blank removal never sees them.
    while (konec > 0 && kodaZnaka(what[konec - 1]) <= 32)
        --konec;
    const Z *z = what.data();
    // Fast path: nothing trailing was cut and no unit needs cleaning, so the input view itself is
    // returned and r stays untouched.
    if (konec == what.size() && !zaCiscenje(z, konec))
        return what;
    r.clear();
    // Blanks do not reset this, so "; ;" collapses to ";".
    bool prejPodpicje = false;
    for (size_t i = 0; i < konec; ++i) {
        const unsigned c = kodaZnaka(z[i]);
        if (c == ' ')
            continue;
        const bool podpicje = c == ';';
        if (podpicje && prejPodpicje)
            continue;
        // Set before quotation marks, ":" and "#" are skipped, so those still separate two ";" as
        // the four-step order does.
        prejPodpicje = podpicje;
        if (c == '"' || c == ':' || c == '#')
            continue;
        r.push_back(z[i]);
    }
    // A view into r, valid while r lives unchanged.
    return r;
}

// Explicit instantiations for windows-1250 bytes and UTF-16 units, the two forms the header
// declares.
template std::string_view ocisti(std::string_view, std::string &);
template std::u16string_view ocisti(std::u16string_view, std::u16string &);

namespace {

std::u16string_view u16(QStringView v) {
    // Reads the QChar units as char16_t without copying; the view lasts only as long as v's data.
    return std::u16string_view(v.utf16(), size_t(v.size()));
}

QStringView qv(std::u16string_view v) {
    return QStringView(v.data(), qsizetype(v.size()));
}

} // namespace

QString velikeCrke(QStringView f) {
    // Null when the field is already upper case, so DavcnaVrstice::davcna falls back to the field
    // as written.
    return jeVelikimi(f) ? QString() : f.toString().toUpper();
}

DavcnaVrstice davcnaVrstice(QStringView v) {
    const PoljaVrstice<char16_t> p = poljaVrstice(u16(v));
    DavcnaVrstice d;
    // A row without a ";" leaves zapisana null.
    if (p.imaDavcno)
        d.zapisana = qv(p.davcna);
    // Only a first field is upper-cased; a tax number after "POD" stays as written.
    if (p.velikeCrke)
        d.velika = velikeCrke(d.zapisana);
    d.ostanek = qv(p.ostanek);
    return d;
}

QStringView znesekVrstice(QStringView ostanek) {
    return qv(znesekOstanka(u16(ostanek)));
}

const QString *sporociloDavcne(NapakaDavcne napaka) {
    // The trailing return covers a value outside the listed enumerators, for which there is no
    // message.
    switch (napaka) {
    case NapakaDavcne::Brez:
        return nullptr;
    case NapakaDavcne::Dolzina:
        return &besedila::napakaDavcne;
    case NapakaDavcne::Znak:
        return &besedila::napakaZnakaDavcne;
    case NapakaDavcne::KontrolnaStevka:
        return &besedila::napakaKontrolneStevke;
    }
    return nullptr;
}

PopravekZneska popraviZnesek(QStringView davcna, QStringView znesek, const Vprasanje &vprasaj) {
    PopravekZneska r;
    // Marks the row for manual correction with the not-a-number message and returns the result as
    // it stands.
    const auto niStevilo = [&r] {
        r.error = true;
        r.sporocilo = &besedila::napakaStevila;
        return r;
    };
    // Only the exact text "0" is asked about. Yes continues with "0,00"; any other answer stops
    // the processing.
    if (znesek == u"0") {
        const QString vprasanje =
            sestavi({u"Znesek pri davčni številki '", davcna, u"' je 0! ", u"\r", u"\r",
                     u"V primeru da nadaljujete se vrstica zbriše! ", u"0,00", u"\r", u"\r",
                     u"Želite nadaljevati?"});
        if (vprasaj(VrstaVprasanja::Informacija, vprasanje) != Sporocila::Odgovor::Da) {
            r.doExit = true;
            return r;
        }
        r.znesek = QStringLiteral("0,00");
    }
    // Works on the corrected text when there is one, else on the amount as read.
    const QStringView zn = r.znesek.isNull() ? znesek : QStringView(r.znesek);
    // 0-based; the position counted from 1 is pv + 1
    const qsizetype pv = najdiZnak(std::u16string_view(zn.utf16(), size_t(zn.size())), ',');
    const qsizetype L = zn.size();
    // The cases by comma place, with L the length. No comma asks a question. With "12,5" (pv 2, L
    // 4), pv + 1 == L - 1, so "0" is appended. With "12,34" (L 5), pv + 1 == L - 2, which is
    // right. "12,345" and "12," need correction by hand.
    if (pv < 0) {
        // Neither answer would make a number of it.
        if (!jeZnesek(zn))
            return niStevilo();
        // The No answer: "5" becomes "0,05" and "1234" becomes "12,34"; Yes gives "1234,00".
        const QString alternativa = znesekVStotinih(zn);
        const QString vprasanje =
            sestavi({u"Znesek pri davčni številki '", davcna, u"' je brez stotinov! ", u"\r", u"\r",
                     u"Znesek v datoteki:  ", zn, u"\r", u"\r",
                     u"V primeru potrditve (YES) se bo znesek samodejno spremenil v: ", zn, u",00",
                     u"\r", u"V primeru zavrnitve (NO), se bo znesek samodejno spremenil v: ",
                     alternativa, u"\r", u"\r",
                     u"V kolikor noben ponujen popravek NE USTREZA, pred pošiljanjem POPRAVITE "
                     u"izvorno datoteko."});
        switch (vprasaj(VrstaVprasanja::Informacija, vprasanje)) {
        case Sporocila::Odgovor::Da:
            r.znesek = sestavi({zn, u",00"});
            break;
        case Sporocila::Odgovor::Ne:
            r.znesek = alternativa;
            break;
        case Sporocila::Odgovor::Preklici:
            r.doExit = true;
            return r;
        }
        r.sporocilo = &besedila::napakaStotinov;
    } else if (pv + 1 == L - 1) {
        r.znesek = sestavi({zn, u"0"});
        r.sporocilo = &besedila::napakaStotinov;
    } else if (pv + 1 != L - 2) {
        r.error = true;
        r.sporocilo = &besedila::napakaRocno;
        return r;
    }
    // The comma checks only look at positions, so the characters themselves are checked here on
    // the final text.
    if (!jeZnesek(r.znesek.isNull() ? zn : QStringView(r.znesek)))
        return niStevilo();
    return r;
}

QStringView zaZneskomVrstice(QStringView prebrana, QStringView ociscena) {
    const DavcnaVrstice d = davcnaVrstice(ociscena);
    const qsizetype pp = d.ostanek.indexOf(u';');
    // Without a ";" after it, or with an empty field before it, the amount is the whole rest.
    if (pp <= 0)
        return {};
    // Offset in the cleaned line just past the amount's ";": the rest's start plus pp + 1, valid
    // because the rest is a view into ociscena.
    const qsizetype zacetek = d.ostanek.data() - ociscena.data() + pp + 1;
    if (zacetek >= ociscena.size())
        return {};
    // When the line needed no cleaning both views are the same text, so the cleaned line answers
    // directly.
    if (prebrana.data() == ociscena.data() && prebrana.size() == ociscena.size())
        return ociscena.mid(zacetek).trimmed();
    // The separators before the trailing text in the cleaned line, e.g. 2 in
    // "12345678;5,00;AnaNovak".
    const qsizetype locil = ociscena.left(zacetek).count(u';');
    qsizetype konec = prebrana.size();
    // Trailing units up to code 32 are cut just as the cleaning cuts them.
    while (konec > 0 && prebrana.at(konec - 1).unicode() <= 32)
        --konec;
    qsizetype najdenih = 0;
    bool vNizu = false;
    for (qsizetype i = 0; i < konec; ++i) {
        const QChar c = prebrana.at(i);
        // A ";" starts a run, and blanks inside a run keep it going, so ";" then blank then ";"
        // counts once, matching the collapse. A blank outside a run is an ordinary unit.
        if (c == u';' || (vNizu && c == u' ')) {
            if (!vNizu && c == u';')
                ++najdenih;
            vNizu = true;
            continue;
        }
        vNizu = false;
        // The first ordinary unit after the locil-th run starts the text. In "1234 5678 ; 5,00 ;
        // Ana Novak" the second run ends before "A", so "Ana Novak" is returned with its blank.
        if (najdenih == locil)
            return prebrana.mid(i, konec - i).trimmed();
    }
    // No unit after enough separators: nothing followed the amount.
    return {};
}

QString nacrtVrstice(QStringView ostanek) {
    const qsizetype pn = ostanek.indexOf(u';');
    // With no field after the amount, the code is "03".
    if (pn < 0)
        return QStringLiteral("03");
    QString nacrt;
    // Separators and blanks are dropped from every later field: "5,00;0 1" gives "01", which gives
    // "01"; "5,00;1;2" gives "12", which gives "03".
    for (QChar c : ostanek.mid(pn + 1))
        if (c != u';' && c != u' ')
            nacrt += c;
    return nacrt == u"1" || nacrt == u"01" || nacrt == u"001" ? QStringLiteral("01")
                                                              : QStringLiteral("03");
}
