#pragma once

#include <QByteArray>
#include <QStringView>

#include <array>
#include <string_view>

// Fast windows-1250 encoding for large documents. The table is built once from the system's
// codec, so the mapping is the codec's own; only the per-character work is done here.
namespace windows1250 {

// The most bytes one UTF-16 unit can become: a character reference such as "&#65533;".
inline constexpr qsizetype NajvecNaZnak = 8;

// Appends markup to `out` as it stands. A character the code page cannot hold is written as an
// HTML character reference (&#NNNN;), so nothing is lost in an HTML document.
void appendHtml(QByteArray &out, QStringView markup);

// Appends text as HTML content: like appendHtml, with &, <, > and " written as references.
void appendHtmlText(QByteArray &out, QStringView text);

// As appendHtml and appendHtmlText, into raw memory with room for NajvecNaZnak bytes per unit
// of the input; the result is the end of what was written.
char *writeHtml(char *out, QStringView markup);
char *writeHtmlText(char *out, QStringView text);
// Text in windows-1250 bytes as HTML content, as writeHtmlText writes it decoded; room for
// NajvecNaZnak bytes per byte of the input.
char *writeHtmlText(char *out, std::string_view text1250);

// The windows-1250 byte for `c`, or 0 when the code page has no such character (U+0000 itself
// maps to 0 as well).
char byteFor(char16_t c);

// The character of every windows-1250 byte, as the system's codec decodes it; U+FFFD for the few
// bytes the code page leaves undefined.
const std::array<char16_t, 256> &chars();

} // namespace windows1250
