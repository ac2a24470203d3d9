#pragma once

#include "izid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// Reading a report back from the file that makeReport wrote: the header block and one entry per
// data row, with the texts decoded (windows-1250 and character references) and each row's shading
// and error mark as its attributes give them. A report of a million rows is read in a fraction of
// the file's size, so that a view can show any report at once.

// The bold block at the head of the report.
struct GlavaPorocila {
    QString podjetje;
    QString datumPlacila;
    QString datumOddaje;
    QString vrstaPlacila;
    QString davcna;
    QString pogodba;
    QString skupniZnesek;

    // The block's lines as the report shows them: "Podjetje: …" up to "Skupni znesek: …".
    QStringList vrstice() const;
};

class PrebranoPorocilo {
public:
    // The columns of the report's tables: row number, tax number, amount, an empty spacer, errors.
    enum Stolpec { Stevilka, Davcna, Znesek, Presledek, Napake, SteviloStolpcev };

    // The heading of a column and the width the report gives it: 730 pixels in all, which a
    // table 800 pixels wide shares out in proportion.
    static QString naslov(int stolpec);
    static int sirina(int stolpec);

    const GlavaPorocila &glava() const { return m_glava; }
    qsizetype vrstic() const { return qsizetype(m_vrstice.size()); }

    // The text of a cell of data row `i` (from 0); the spacer is always empty.
    QStringView celica(qsizetype i, int stolpec) const;
    // Row `i` carries the shading attribute.
    bool senceno(qsizetype i) const { return m_vrstice[size_t(i)].senceno; }
    // Row `i` carries the error class (red text).
    bool oznaceno(qsizetype i) const { return m_vrstice[size_t(i)].oznaceno; }

private:
    friend class BralecPorocila;

    struct Vrstica {
        qsizetype zacetek = 0;   // of the row's texts in m_besedila: number, tax, amount, errors
        quint32 dolzine[3] = {}; // number, tax number, amount; the errors take the rest
        quint32 napake = 0;
        bool senceno = false;
        bool oznaceno = false;
    };

    GlavaPorocila m_glava;
    QString m_besedila;
    std::vector<Vrstica> m_vrstice;
};

// The document read back; std::nullopt when it is not a report in our layout, line for line.
std::optional<PrebranoPorocilo> preberiPorocilo(QByteArrayView dokument);
// The same read from a device in pieces of `kos` bytes, so that a large file is never in memory
// whole (a line longer than a piece is taken whole all the same). `velikost`: the document's
// size, for a first guess of what its rows take. std::nullopt also when the device fails.
std::optional<PrebranoPorocilo> preberiPorocilo(QIODevice &naprava, qint64 velikost,
                                                qsizetype kos = 1 << 20);

// The header block from the beginning of a document (which may be cut anywhere after the block);
// std::nullopt when it does not begin as a report in our layout.
std::optional<GlavaPorocila> preberiGlavoPorocila(QByteArrayView zacetek);
// The bytes from the beginning of a report file that are enough for its header block.
inline constexpr qsizetype bajtovZaGlavo = 64 * 1024;

// Decodes windows-1250 text with character references (&amp; &lt; &gt; &quot; &apos; &nbsp;,
// decimal and hexadecimal numeric ones) and no markup; std::nullopt for anything else.
std::optional<QString> dekodirajBesedilo(QByteArrayView besedilo);

// The largest report file read: a report in our layout takes about a fifth of its size in
// memory, so that of any list the program takes (up to 1 GiB) can be shown.
inline constexpr qint64 najvecjePorociloBajtov = qint64(1) << 30;
// The largest file of another layout that is shown at all, as text (about a second to show on a
// slow machine); a page in a browser's layout would take many times its size in memory.
inline constexpr qint64 najvecjeBesediloBajtov = 2 << 20;

// A report file as the views take it: read back into rows; or, when it is not in our layout (an
// archive file edited by hand, one from an older build), the document for a general HTML view
// when it is small and shallow enough to lay out at once (prikazljivKotStran), else its text.
struct NalozenoPorocilo {
    enum class Oblika { Porocilo, Stran, Besedilo };
    Oblika oblika = Oblika::Porocilo;
    std::shared_ptr<const PrebranoPorocilo> porocilo; // Porocilo: the rows
    QString dokument; // Stran: the document to lay out; Besedilo: its text without markup
};

// Reads the file at `pot`, never waiting on it: only a regular file (a link counts by what it
// leads to) of at most najvecjePorociloBajtov, and of another layout at most
// najvecjeBesediloBajtov. A failure says why, in words for the user.
Izid<NalozenoPorocilo> naloziPorocilo(const QByteArray &pot);
Izid<NalozenoPorocilo> naloziPorocilo(const QString &pot);
