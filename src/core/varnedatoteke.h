#pragma once

// File work that both programs share. Paths stay the bytes the system gave, so a name that is not
// valid UTF-8 still names its file. Output never goes through a link, never leaves half a result,
// and the files written together change together. Input is opened without blocking and taken
// only from a regular file of bounded size.

#include "izid.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QIODevice;

// A file's place on disk: two paths name the same file exactly when these match (also through a
// bind mount, a link or a file system that ignores letter case).
struct Istovetnost {
    dev_t naprava = 0;
    ino_t inode = 0;
    bool operator==(const Istovetnost &) const = default;
};

// The identity of the file a path names, links followed; nullopt when there is none.
std::optional<Istovetnost> istovetnostPoti(const QByteArray &pot);

// The last part of a path ("a/b/c.csv" gives "c.csv").
QByteArray zadnjiDel(const QByteArray &pot);
// `mapa` and `ime` joined with one "/".
QByteArray zdruzi(const QByteArray &mapa, const QByteArray &ime);

// A file opened for reading. Only a regular file is taken, and one larger than the limit is
// refused before anything is read.
class VhodnaDatoteka {
public:
    enum class Stanje { Odprta, Neberljiva, NiDatoteka, Prevelika };

    VhodnaDatoteka(const QByteArray &pot, qint64 najvecBajtov);
    ~VhodnaDatoteka();
    VhodnaDatoteka(const VhodnaDatoteka &) = delete;
    VhodnaDatoteka &operator=(const VhodnaDatoteka &) = delete;

    Stanje stanje() const { return m_stanje; }
    Istovetnost istovetnost() const { return m_istovetnost; }
    qint64 velikost() const { return m_velikost; }
    // The open descriptor, for reading piece by piece; -1 when the file is not Odprta. It stays
    // owned by this object.
    int deskriptor() const { return m_stanje == Stanje::Odprta ? m_fd : -1; }
    // The whole file; nullopt on a read error, or when it has meanwhile grown beyond the limit.
    std::optional<QByteArray> preberi();
    // At most the first `najvec` bytes, from the start of the file; nullopt on a read error.
    std::optional<QByteArray> preberiZacetek(qint64 najvec);
    // Why the file cannot be taken, in words for the user; empty when it is Odprta.
    QString razlog() const;

private:
    int m_fd = -1;
    int m_napaka = 0; // errno of a failed open
    Stanje m_stanje = Stanje::Neberljiva;
    Istovetnost m_istovetnost;
    qint64 m_velikost = 0;
    qint64 m_najvec = 0;
};

// Makes a folder and the folders above it that are missing, and keeps them; false when it cannot.
bool ustvariMapo(const QByteArray &pot);

// A folder made with the folders above it that were missing; those it made are removed again
// when it goes (each only while it is empty), unless kept.
class NovaMapa {
public:
    NovaMapa() = default;
    ~NovaMapa();
    NovaMapa(const NovaMapa &) = delete;
    NovaMapa &operator=(const NovaMapa &) = delete;
    // False when the folder cannot be made or is no folder.
    bool ustvari(const QByteArray &pot);
    void obdrzi() { m_narejene.clear(); }

private:
    QList<QByteArray> m_narejene; // from the top down
};

// What keeps a file from being written in its folder.
struct NapakaCilja {
    enum class Vrsta {
        Mapa,       // the folder cannot be opened
        NiDatoteka, // the name is a symbolic link, a folder or anything but a regular file
        Pisanje,    // the content could not be written (disk full, no permission, ...)
        Zamenjava,  // the finished file could not be put in place
    };
    Vrsta vrsta;
    QByteArray ime; // the file concerned; empty for the folder
    QString sistem; // the system's own message, when there is one
};

// Files of one folder written together, as the caller works. odpri() makes a temporary file in
// the folder for every name (short names beginning ".taborin-"), after checking that the name may
// be replaced: absent, or a regular file (not a link). zakljuci() puts them in place of their
// names only when all are complete. Then each name holds its new content; after a failure each
// keeps its old one (a missing one stays missing). Without `nacin` a new file gets the usual
// permissions (0666 less the umask) and a replaced file keeps its own; with it every file gets
// exactly `nacin` from the start, and no other user can open the content at any moment. No
// temporary file outlives the object, also when an exception (such as a failed allocation)
// leaves it.
class SkupnoPisanje {
public:
    explicit SkupnoPisanje(QByteArray mapa, std::optional<mode_t> nacin = std::nullopt);
    ~SkupnoPisanje();
    SkupnoPisanje(const SkupnoPisanje &) = delete;
    SkupnoPisanje &operator=(const SkupnoPisanje &) = delete;
    SkupnoPisanje(SkupnoPisanje &&) noexcept;
    SkupnoPisanje &operator=(SkupnoPisanje &&) noexcept;

    std::optional<NapakaCilja> odpri(const QList<QByteArray> &imena);
    // The file that takes the place of name i, open for writing and reading.
    QFile &datoteka(qsizetype i);
    // dokoncaj(), then postavi(), each waiting for the disk.
    std::optional<NapakaCilja> zakljuci();
    // The contents complete and their files closed. With `naDisk` they are on the disk when it
    // returns; without it the system has only begun to write them, and whoever puts the files
    // in place later makes them durable first (syncfs() of the folder's file system, once for
    // many).
    std::optional<NapakaCilja> dokoncaj(bool naDisk);
    // The completed files in place of their names, all or none; with `naDisk` the names are on
    // the disk when it returns.
    std::optional<NapakaCilja> postavi(bool naDisk);
    // The folder, open, for syncfs() and fstat() between dokoncaj() and postavi().
    int mapa() const;

private:
    struct Podatki;
    std::unique_ptr<Podatki> d;
};

// One file to write: its name in the folder and what writes its content.
struct Cilj {
    QByteArray ime;
    std::function<bool(QIODevice &)> pisi; // false when the content could not be written
};

// Writes every target at once through SkupnoPisanje: each content complete in its temporary file
// before any target changes, then all or none in place.
std::optional<NapakaCilja> zapisiSkupaj(const QByteArray &mapa, const QList<Cilj> &cilji,
                                        std::optional<mode_t> nacin = std::nullopt);

// Why a target could not be written, in words for the user (after a sentence that names the file).
QString opisNapake(const NapakaCilja &napaka);

// Writes an intermediate file at `pot` as zapisiSkupaj does, readable and writable by its owner
// alone (0600). A link, a folder or anything but a regular file at that name is refused, never
// followed. The failure says why (opisNapake).
Izid<void> zapisiZasebno(const QString &pot, const std::function<bool(QIODevice &)> &pisi);

// The name for the `n`-th file of one name when the first ones are taken: `ime` itself for 1,
// else " (n)" before its extension ("a.htm", "a (2).htm", "a (3).htm", …).
QByteArray ostevilcenoIme(const QByteArray &ime, int n);

// Writes a new file into `mapa` under `ime` and never replaces one: when the name is taken, the
// first free one of ostevilcenoIme(ime, 2), (ime, 3), …. The file appears complete or not at
// all. The name used; the failure says why (opisNapake).
Izid<QByteArray> zapisiNovo(const QByteArray &mapa, const QByteArray &ime,
                            const std::function<bool(QIODevice &)> &pisi);

// Writes a record beside the results (what a run said), which needs neither its old content kept
// on a failure nor to be on the disk when the call returns: into the file `ime` in `mapa` in
// place, made when missing. Never through a link: a symbolic link, a file with a second name
// (hard link) or anything but a regular file is refused, untouched.
std::optional<NapakaCilja> zapisiZapis(const QByteArray &mapa, const QByteArray &ime,
                                       const QByteArray &vsebina);
