#pragma once

// The text of one list file, read once into one buffer: processing reads its lines and fields as
// views into it, and the manual entry grid reads its rows from it when it is shown.

#include "listformat.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class VirSeznama {
public:
    // A list without lines.
    VirSeznama() = default;
    // The bytes of a list file: a byte-order mark selects the encoding and is dropped. A list in
    // windows-1250 stays as its bytes; a list in a Unicode encoding is decoded once to UTF-16.
    explicit VirSeznama(QByteArray bajti);
    // Text already decoded (the lines of a list held in memory, joined by line ends); it would be
    // written in `kodiranje`.
    VirSeznama(QString besedilo, KodiranjeSeznama kodiranje)
        : m_znaki(std::move(besedilo)), m_kodiranje(kodiranje), m_utf16(true) {}

    KodiranjeSeznama kodiranje() const { return m_kodiranje; }
    // The text is UTF-16 (znaki()) rather than windows-1250 bytes (bajti()).
    bool jeUtf16() const { return m_utf16; }
    std::string_view bajti() const {
        return std::string_view(m_bajti.constData(), size_t(m_bajti.size()));
    }
    std::u16string_view znaki() const {
        return std::u16string_view(reinterpret_cast<const char16_t *>(m_znaki.utf16()),
                                   size_t(m_znaki.size()));
    }
    // The lines as read (the rules of razdeliVrstice), counted when asked.
    qsizetype steviloVrstic() const;

private:
    QByteArray m_bajti; // windows-1250
    QString m_znaki;    // any other encoding, decoded
    KodiranjeSeznama m_kodiranje = KodiranjeSeznama::Windows1250;
    bool m_utf16 = false;
};

// Reads a list file; nullopt when it cannot be opened or read, or is larger than
// najvecjiSeznamBajtov.
std::optional<VirSeznama> preberiVir(const QString &pot);

// The first CR or LF in b[i, n), or n. Sixteen bytes at a time where the processor can: lines of a
// list are short, and finding their ends is most of what reading them costs.
template <typename Z> inline qsizetype konecVrstice(const Z *b, qsizetype i, qsizetype n) {
#if defined(__SSE2__)
    constexpr bool bajti = sizeof(Z) == 1;
    constexpr qsizetype naenkrat = 16 / qsizetype(sizeof(Z));
    const __m128i cr = bajti ? _mm_set1_epi8('\r') : _mm_set1_epi16('\r');
    const __m128i lf = bajti ? _mm_set1_epi8('\n') : _mm_set1_epi16('\n');
    for (; i + naenkrat <= n; i += naenkrat) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i konca = bajti ? _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))
                                    : _mm_or_si128(_mm_cmpeq_epi16(x, cr), _mm_cmpeq_epi16(x, lf));
        if (const int m = _mm_movemask_epi8(konca); m != 0)
            return i + __builtin_ctz(unsigned(m)) / qsizetype(sizeof(Z));
    }
#endif
    while (i < n && b[i] != Z('\r') && b[i] != Z('\n'))
        ++i;
    return i;
}

// Lines of a text: a line ends at CR LF, a lone LF or a lone CR; a final line end adds no empty
// line. `Z` is char (windows-1250 bytes) or char16_t.
template <typename Z> class Vrstice {
public:
    using Pogled = std::basic_string_view<Z>;
    explicit Vrstice(Pogled besedilo, qsizetype od = 0) : m_t(besedilo), m_p(od) {}
    // The next line and where it starts; false after the last one.
    bool naslednja(Pogled &vrstica, qsizetype &zacetek) {
        const qsizetype n = qsizetype(m_t.size());
        if (m_p >= n)
            return false;
        const Z *b = m_t.data();
        qsizetype i = konecVrstice(b, m_p, n);
        zacetek = m_p;
        vrstica = m_t.substr(size_t(m_p), size_t(i - m_p));
        if (i < n && b[i] == Z('\r') && i + 1 < n && b[i + 1] == Z('\n'))
            ++i;
        m_p = i + 1;
        return true;
    }

private:
    Pogled m_t;
    qsizetype m_p;
};
