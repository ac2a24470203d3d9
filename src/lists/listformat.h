#pragma once

// List files: reading and writing with their encodings, the header record, payer and plan codes,
// and the two steps of taking up a list that need no window (loading, tagging and saving).

#include "izid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

class QIODevice;
class WorkingState;

// The encoding a list was read in; a corrected list is written back in the same one.
enum class KodiranjeSeznama {
    Windows1250, // no byte-order mark
    Utf8,        // EF BB BF
    Utf16LE,     // FF FE
    Utf16BE,     // FE FF
    Utf32LE,     // FF FE 00 00
    Utf32BE,     // 00 00 FE FF
};

struct PrebraniSeznam {
    QStringList vrstice;
    KodiranjeSeznama kodiranje = KodiranjeSeznama::Windows1250;
};

// The encoding that the byte-order mark at the start of `bajti` selects.
KodiranjeSeznama kodiranjeOznake(QByteArrayView bajti);
// The encoding of the file at `pot` by its mark; windows-1250 when it has none or cannot be read.
KodiranjeSeznama kodiranjeDatoteke(const QString &pot);

// Splits decoded text into lines at CR LF, LF or CR; a final line end adds no empty line.
QStringList razdeliVrstice(QStringView besedilo);
// The byte-order mark of an encoding (none for windows-1250), and its encoder.
QByteArrayView oznaka(KodiranjeSeznama kodiranje);
QStringEncoder koder(KodiranjeSeznama kodiranje);
// The bytes after the mark of `kodiranje` (all of them for windows-1250).
QByteArrayView brezOznake(QByteArrayView bajti, KodiranjeSeznama kodiranje);
// Text without its mark decoded from `kodiranje`; a sequence cut short shows as a replacement
// character.
QString dekodiraj(QByteArrayView bajti, KodiranjeSeznama kodiranje);
// The character of every windows-1250 byte, as the system's converter decodes it.
const std::array<char16_t, 256> &znaki1250();
// Appends text in windows-1250: ASCII directly, other characters through `enc` (a windows-1250
// encoder; a character the code page lacks becomes what the encoder makes of it).
void dodaj1250(QStringView besedilo, QByteArray &out, QStringEncoder &enc);
// Decodes the bytes of a list file: the mark selects the encoding and is dropped.
PrebraniSeznam razberiSeznam(QByteArrayView bajti);
// The largest list file taken: its text is held in memory while it is processed (a list in a
// Unicode encoding decoded, up to twice its size), so a larger one is refused before it is read.
constexpr qint64 najvecjiSeznamBajtov = qint64(1) << 30;

// Why the list file at `pot` cannot be read: the system's words, or that it is larger than
// najvecjiSeznamBajtov. Empty when it can be read.
QString razlogNeberljivosti(const QString &pot);
// The bytes of a list file; nullopt when it cannot be opened or read, or is larger than
// najvecjiSeznamBajtov.
std::optional<QByteArray> preberiDatotekoSeznama(const QString &pot);
// Reads a list file into lines; nullopt as for preberiDatotekoSeznama.
std::optional<PrebraniSeznam> preberiSeznam(const QString &pot);

// The bytes of a list: the encoding's mark, then every line followed by CR LF.
QByteArray sestaviSeznam(const QStringList &vrstice, KodiranjeSeznama kodiranje);
// Writes the bytes of a list to `izhod`, in slices; false when a write fails.
bool pisiSeznam(QIODevice &izhod, const QStringList &vrstice, KodiranjeSeznama kodiranje);
// Writes a list as an intermediate file (zapisiZasebno): atomically, readable by its owner alone,
// replacing a regular file of that name and never anything through a link; false when it cannot
// be written.
bool zapisiSeznam(const QString &pot, const QStringList &vrstice, KodiranjeSeznama kodiranje);
// The same, with the reason when the file cannot be written.
Izid<void> shraniSeznam(const QString &pot, const QStringList &vrstice, KodiranjeSeznama kodiranje);

// The message that names the mark of a file whose first (up to four) bytes are `zacetek`;
// nullopt for a file without a mark.
std::optional<QString> opisOznake(QByteArrayView zacetek);
// The same for the file at `pot` (nullopt when it cannot be read).
std::optional<QString> opisOznakeDatoteke(const QString &pot);

// Payer kinds: the texts of the three choices, -1 meaning none chosen.
QString besediloPlacnika(int placnik);
// The payer part of a header record: "F;0088" for kinds 0 and 1, "P;0087" for kind 2.
QString tipPlacnika(int placnik);
// A payer code read from a header ("F0088", "P0087" or anything else) described for messages.
QString opisKodePlacnika(QStringView koda);
// Whether a payer code read from a header fits the chosen payer kind.
bool kodaUstrezaPlacniku(QStringView koda, int placnik);

// The values read from a header record.
struct GlavaSeznama {
    QString davcna;
    QString datum; // "dd.MM.yyyy" when well formed
    QString koda;  // normalised payer code, "F0088" or "P0087" when well formed
    QString pogodba;
};
GlavaSeznama preberiGlavoCSV(QStringView vrstica);
GlavaSeznama preberiGlavoDAT(QStringView vrstica);

// The text without its blanks; DAT lines are read with every blank removed.
QString brezPresledkov(const QString &s);

// "QXZ;" + davcna + ";" + datum ("ddMMyyyy") + ";0" + stevilka + ";" + tip + pogodba.
QString sestaviGlavo(const QString &davcna, const QString &datum, int stevilka, const QString &tip,
                     const QString &pogodba);

// Whether an extension (with its point) names a list format: ".csv" or ".dat", any case.
bool jeKoncnicaSeznama(QStringView koncnica);

// Taking up a list file: empties `seznam` (processing reads the list from its file), sets
// `seznamFullName` and `seznamFileName`; for a fresh list (not a repeat after manual correction)
// also sets `seznamFileExt` (lower case, with its point) and empties `napake`.
void prevzemiImeSeznama(WorkingState &stanje, const QString &fName, bool ponovitev);

// A list held as lines in the state (a list typed by hand, a test), for obdelajSeznam over
// `seznam`: as prevzemiImeSeznama, with the file's lines loaded into `seznam`. nullopt when the
// file cannot be read (`seznam` then stays empty and nothing else changes).
std::optional<KodiranjeSeznama> naloziSeznam(WorkingState &stanje, const QString &fName,
                                             bool ponovitev);
// The same for a list already read from the file `fName`.
KodiranjeSeznama prevzemiSeznam(WorkingState &stanje, PrebraniSeznam prebran, const QString &fName,
                                bool ponovitev);

// Finishing a processed list held as lines: copies `seznam` into `izpis`, tags every payment line
// as "POD;" + line + ";" + `pokojninski_nacrt` and saves `seznam` to `tempPath` +
// `seznamFileName` in `kodiranje` (shraniSeznam). The failure says why the file cannot be written.
Izid<void> zakljuciSeznam(WorkingState &stanje, KodiranjeSeznama kodiranje);
// Its first two steps, without saving: `izpis` from `seznam`, then the payment lines tagged.
void oznaciZakljucenSeznam(WorkingState &stanje);
// Only the tagging of the payment lines of `seznam` (line 0 is the header record).
void oznaciPlacila(QStringList &seznam, const QString &pokojninskiNacrt);
