#pragma once

#include "izid.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <sys/types.h>

// Putting fetched files in place so that the folder always holds a complete, working set: the
// old files or the new ones, never a mixture and never a missing file.

// A new file written beside the file it will replace, under a unique hidden name
// ".<name>.XXXXXX", so that it can be renamed over it atomically. It is created new, readable
// and writable by its owner only, so nobody else can have opened it or put anything into it.
// The destructor removes it unless it was put in place.
class NovaDatoteka {
public:
    static Izid<NovaDatoteka> ustvari(const QString &cilj);
    NovaDatoteka(NovaDatoteka &&druga) noexcept;
    NovaDatoteka &operator=(NovaDatoteka &&) = delete;
    NovaDatoteka(const NovaDatoteka &) = delete;
    ~NovaDatoteka();

    const QString &pot() const { return m_pot; }
    // Appends to it.
    Izid<void> pisi(QByteArrayView kos) const;
    // Gives it its permission bits, writes it out to the disk and closes it for writing (a
    // program can be started from it only then).
    Izid<void> dokoncaj(mode_t dovoljenja);
    // Renames it over `cilj`, without keeping the old file.
    Izid<void> postavi(const QString &cilj);
    // It was put in place by other means: no longer removed.
    void predana() { m_pot.clear(); }

private:
    friend Izid<void> zapisiNovo(const QString &pot, QByteArrayView vsebina);
    NovaDatoteka(QString pot, int fd) : m_pot(std::move(pot)), m_fd(fd) {}
    QString m_pot;
    int m_fd = -1;
};

// The permission bits of an existing file, or `privzeta` when there is none.
mode_t dovoljenjaDatoteke(const QString &pot, mode_t privzeta);

struct Zamenjava {
    QString nova;           // the complete new file, in the folder of `cilj`
    QString cilj;           // the file it replaces (it may be missing)
    QString varnostna;      // where the old file is kept meanwhile
    bool ohraniVarnostno{}; // leave the old file there afterwards
};

// How a file is renamed; tests give one that fails.
using Preimenuj = std::function<int(const char *od, const char *na)>;

// Puts every new file in place, or none: when one step fails, what was already replaced is
// restored and the new files stay where they were. Once all are in place, `potrdi` (when given)
// looks at them where they stand; when it refuses, the old files come back and the new ones
// are gone.
Izid<void> zamenjaj(const std::vector<Zamenjava> &zamenjave, const Preimenuj &preimenuj,
                    const std::function<Izid<void>()> &potrdi = {});

// Puts the old file kept by an update (`varnostna`) back in place of the new one.
Izid<void> vrniPrejsnjo(const QString &cilj, const QString &varnostna);

// Writes a file that must not exist yet: created new, mode 0600, never through a link. An earlier
// file of ours by that name is removed first; anything else standing there makes it fail.
Izid<void> zapisiNovo(const QString &pot, QByteArrayView vsebina);

// Removes a regular file of the current user; a link, a folder or another user's file stays.
void izbrisiLastno(const QString &pot);

// Removes what an update that was killed may have left in `mapa`: new files ".<name>.XXXXXX"
// for the given names. Only regular files of the current user go.
void izbrisiNedokoncane(const QString &mapa, const QStringList &imena);
