/*
 * Encodes UTF-16 text as windows-1250 bytes for HTML, writing any character the code page lacks as
 * a decimal character reference. A Table built on first use holds both directions: bytes maps
 * every UTF-16 unit to its code-page byte or 0, and chars maps every byte back to its character.
 * The write templates take a string one unit at a time through writeChar and can escape the four
 * ASCII characters that are special in HTML. append sizes a QByteArray for the worst case, writes
 * into it, then cuts it back to what was written.
 */
#include "windows1250.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace windows1250 {
namespace {

struct Table {
    // Indexed by UTF-16 unit; 0 means the code page has no byte for it.
    std::array<char, 0x10000> bytes{};
    std::array<char16_t, 256> chars{};

    Table() {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder decoder("windows-1250");
        const QString decoded = decoder.decode(all);
        // A single-byte code page decodes to one character per byte; anything else means the
        // codec is missing, and then only ASCII is known for sure.
        const int known = decoded.size() == 256 ? 256 : 128;
        chars.fill(QChar::ReplacementCharacter);
        for (int i = 0; i < known; ++i) {
            // Without the codec, bytes below 0x80 stand for themselves.
            const char16_t c = known == 256 ? decoded.at(i).unicode() : char16_t(i);
            chars[i] = c;
            // U+FFFD gets no byte, so it is written as a reference; when two bytes decode to one
            // character, the later byte wins.
            if (c != QChar::ReplacementCharacter)
                bytes[c] = char(i);
        }
    }
};

const Table &table() {
    // A function-local static, built once on first use.
    static const Table t;
    return t;
}

const std::array<char, 0x10000> &bytes() {
    return table().bytes;
}

char *writeLiteral(char *out, const char *s, size_t n) {
    std::memcpy(out, s, n);
    return out + n;
}

char *writeReference(char *out, char32_t cp) {
    char digits[8];
    int n = 0;
    // Digits are collected in reverse and written back in order; do-while makes 0 come out as "0".
    // The largest code point, 1114111, needs seven of the eight digit places.
    do {
        digits[n++] = char('0' + cp % 10);
        cp /= 10;
    } while (cp != 0);
    *out++ = '&';
    *out++ = '#';
    while (n > 0)
        *out++ = digits[--n];
    *out++ = ';';
    return out;
}

// One character as HTML; `i` moves on past the low half of a surrogate pair.
template <bool Escape>
inline char *writeChar(char *out, const std::array<char, 0x10000> &table, const char16_t *p,
                       qsizetype n, qsizetype &i) {
    const char16_t c = p[i];
    // ASCII, control characters included, is copied as it is.
    if (c < 0x80) {
        if constexpr (Escape) {
            switch (c) {
            case u'&':
                return writeLiteral(out, "&amp;", 5);
            case u'<':
                return writeLiteral(out, "&lt;", 4);
            case u'>':
                return writeLiteral(out, "&gt;", 4);
            case u'"':
                return writeLiteral(out, "&quot;", 6);
            default:
                break;
            }
        }
        *out++ = char(c);
        return out;
    }
    // U+0000 never reaches this lookup, so a 0 here always means the code page has no byte.
    if (const char b = table[c]; b != 0) {
        *out++ = b;
        return out;
    }
    char32_t cp = c;
    // A full pair becomes one reference, and i skips its low half.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
        cp = QChar::surrogateToUcs4(c, p[i + 1]);
        ++i;
    } else if (QChar::isSurrogate(c)) {
        cp = QChar::ReplacementCharacter; // half a pair is no character
    }
    return writeReference(out, cp);
}

template <bool Escape> char *write(char *out, QStringView text) {
    const auto &table = bytes();
    const qsizetype n = text.size();
    const char16_t *p = text.utf16();
    for (qsizetype i = 0; i < n; ++i)
        out = writeChar<Escape>(out, table, p, n, i);
    return out;
}

template <bool Escape> void append(QByteArray &out, QStringView text) {
    const qsizetype start = out.size();
    // The budget holds: one unit yields at most "&#65533;", 8 bytes; a pair yields at most
    // "&#1114111;", 10 bytes for two units.
    out.resize(start + text.size() * NajvecNaZnak);
    char *end = write<Escape>(out.data() + start, text);
    // Trims the unused part of the worst-case room.
    out.truncate(end - out.constData());
}

} // namespace

char byteFor(char16_t c) {
    return bytes()[c];
}

const std::array<char16_t, 256> &chars() {
    return table().chars;
}

void appendHtml(QByteArray &out, QStringView markup) {
    append<false>(out, markup);
}
void appendHtmlText(QByteArray &out, QStringView text) {
    append<true>(out, text);
}

char *writeHtml(char *out, QStringView markup) {
    return write<false>(out, markup);
}
char *writeHtmlText(char *out, QStringView text) {
    return write<true>(out, text);
}

char *writeHtmlText(char *out, std::string_view text1250) {
    const auto &table = bytes();
    const auto &decoded = chars();
    for (const char b : text1250) {
        // Digits and most of a list's text stand as they are.
        const auto u = static_cast<unsigned char>(b);
        // The same four characters that the escaping writeChar replaces.
        if (u < 0x80 && u != '&' && u != '<' && u != '>' && u != '"') {
            *out++ = b;
            continue;
        }
        const char16_t c = decoded[u];
        qsizetype i = 0;
        // Other bytes go through the decoded character as a one-unit string, so a byte the code
        // page leaves undefined comes out as "&#65533;".
        out = writeChar<true>(out, table, &c, 1, i);
    }
    return out;
}

} // namespace windows1250
