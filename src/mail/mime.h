#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Encodings of the mail format. Every mail of the program is written in windows-1250; lines end
// in CR LF and stay within 76 characters wherever the encoding allows folding.
namespace mime {

// The text in windows-1250; characters the code page lacks become '?'.
QByteArray windows1250(const QString &text);

// Line breaks (CR, LF and the Unicode line and paragraph separators) removed, so that a value
// taken from company data can neither end a header nor add one.
QString brezPrelomov(const QString &text);

// One line of text as quoted-printable, with soft line breaks ("=" CR LF) so that no output line
// is longer than 76 characters. A trailing blank or tab is encoded; the result has no final CR LF.
QByteArray quotedPrintable(const QByteArray &line);

// Base64 in lines of 76 characters, each ending in CR LF.
QByteArray base64Lines(const QByteArray &data);

// A complete unstructured header field, "Name: value", folded with CR LF + blank. Line breaks in
// the value are removed first; words that are not plain ASCII become RFC 2047 encoded words in
// windows-1250 (Q encoding), none longer than 75 characters. No final CR LF.
QByteArray glava(QByteArrayView ime, const QString &vrednost);

// The value of the `name` parameter of Content-Type: a quoted, escaped string of printable ASCII
// (RFC 2047 forbids encoded words inside quotes). It is only a fallback for programs that do not
// read RFC 2231 (`parameterFilename` carries the exact name): letters with diacritics lose them,
// other characters become "_", and a name too long for one line is shortened, keeping its
// extension.
QByteArray parameterIme(const QString &vrednost);

// The `filename` parameter of Content-Disposition, starting with its own "; " separators and
// folded onto continuation lines: plain `filename="..."` for ASCII, otherwise RFC 2231
// `filename*0*=windows-1250''...` split into parts that keep lines short.
QByteArray parameterFilename(const QString &vrednost);

// An address fit for a header or an SMTP command: control characters (line breaks among them)
// removed and the ends trimmed.
QString cistNaslov(const QString &naslov);

} // namespace mime
