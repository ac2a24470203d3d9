#pragma once

#include "izid.h"

#include <QString>

#include <functional>
#include <vector>

#include <sys/types.h>

// Putting fetched files in place so that the folder always holds a complete, working set: the
// old files or the new ones, never a mixture and never a missing file.

// A new file written beside the file it will replace, under a unique hidden name, so that it
// can be renamed over it atomically. The destructor removes it unless it was put in place.
class NovaDatoteka {
public:
    // Creates ".<name>.XXXXXX" (mode 0600) in the folder of `cilj`.
    static Izid<NovaDatoteka> ustvari(const QString &cilj);
    NovaDatoteka(NovaDatoteka &&druga) noexcept;
    NovaDatoteka &operator=(NovaDatoteka &&) = delete;
    NovaDatoteka(const NovaDatoteka &) = delete;
    ~NovaDatoteka();

    const QString &pot() const { return m_pot; }
    // Fills it with the content of `vir`.
    Izid<void> kopirajIz(const QString &vir) const;
    // Gives it its permission bits and writes it out to the disk.
    Izid<void> dokoncaj(mode_t dovoljenja) const;

private:
    explicit NovaDatoteka(QString pot) : m_pot(std::move(pot)) {}
    QString m_pot;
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
// restored and the new files stay where they were.
Izid<void> zamenjaj(const std::vector<Zamenjava> &zamenjave, const Preimenuj &preimenuj);
