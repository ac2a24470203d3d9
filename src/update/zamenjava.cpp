/*
 * Replaces files so that a failure leaves the old ones in place. NovaDatoteka owns a temporary
 * file beside its target: ustvari creates it, pisi writes, dokoncaj sets the mode, syncs and
 * closes, and postavi renames it over the target and syncs the folder. Its destructor deletes a
 * file that was never placed. zamenjaj works on a group: it keeps each existing target under its
 * backup name, renames every new file over its target and runs potrdi. On any failure it puts the
 * old files back.
 */
#include "zamenjava.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno when called, so it must come before any other call that can change errno.
QString sistemska(const QString &kaj, const QString &pot) {
    return kaj + QStringLiteral(" ") + pot + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray ime(const QString &pot) {
    return QFile::encodeName(pot);
}

// A rename or a new name in a folder lasts only once the folder itself is written out.
void sinhronizirajMapo(const QString &mapa) {
    const int fd = ::open(ime(mapa).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Keeps the old file under `varnostna` while it stays in place: a second link where the file
// system has them, else a copy.
bool ohraniStaro(const QString &cilj, const QString &varnostna) {
    ::unlink(ime(varnostna).constData());
    // link refuses an existing name, hence the stale backup is unlinked first; the copy made where
    // links fail gets the target's permissions, or 0600.
    if (::link(ime(cilj).constData(), ime(varnostna).constData()) == 0)
        return true;
    if (!QFile::copy(cilj, varnostna))
        return false;
    ::chmod(ime(varnostna).constData(), dovoljenjaDatoteke(cilj, 0600));
    return true;
}

// The six characters mkstemp puts at the end of a name.
bool jeNakljucniDel(QStringView s) {
    if (s.size() != 6)
        return false;
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

} // namespace

Izid<NovaDatoteka> NovaDatoteka::ustvari(const QString &cilj) {
    const QFileInfo fi(cilj);
    // For /opt/p/prog the pattern is /opt/p/.prog.XXXXXX: a hidden name in the target's own
    // folder, so postavi's rename stays on one file system.
    QByteArray vzorec =
        ime(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    // Created exclusively (never through a link), mode 0600.
    const int fd = ::mkostemp(vzorec.data(), O_CLOEXEC);
    if (fd < 0)
        return Izid<NovaDatoteka>::napaka(sistemska(QStringLiteral("mkstemp"), cilj));
    return NovaDatoteka(QFile::decodeName(vzorec), fd);
}

NovaDatoteka::NovaDatoteka(NovaDatoteka &&druga) noexcept
    : m_pot(std::move(druga.m_pot)), m_fd(druga.m_fd) {
    druga.m_pot.clear();
    druga.m_fd = -1;
}

NovaDatoteka::~NovaDatoteka() {
    if (m_fd >= 0)
        ::close(m_fd);
    // A temporary file not renamed into place is deleted.
    if (!m_pot.isEmpty())
        ::unlink(ime(m_pot).constData());
}

Izid<void> NovaDatoteka::pisi(QByteArrayView kos) const {
    if (m_fd < 0) {
        errno = EBADF;
        return Izid<void>::napaka(sistemska(QStringLiteral("write"), m_pot));
    }
    const char *p = kos.data();
    qsizetype ostane = kos.size();
    // write may take fewer bytes than asked: the loop goes on from where it stopped, retries an
    // interrupted call and treats a zero write as a failure.
    while (ostane > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(ostane));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Izid<void>::napaka(sistemska(QStringLiteral("write"), m_pot));
        p += n;
        ostane -= n;
    }
    return {};
}

Izid<void> NovaDatoteka::dokoncaj(mode_t dovoljenja) {
    if (m_fd < 0) {
        errno = EBADF;
        return Izid<void>::napaka(sistemska(QStringLiteral("fsync"), m_pot));
    }
    // Only permission bits are set, before fsync, so the mode reaches the disk too. The descriptor
    // is closed and cleared even on failure; the path stays, so the destructor still deletes a
    // file that failed.
    const bool ok = ::fchmod(m_fd, dovoljenja & 07777) == 0 && ::fsync(m_fd) == 0;
    const QString napaka = ok ? QString() : sistemska(QStringLiteral("fsync"), m_pot);
    const bool zaprto = ::close(m_fd) == 0;
    m_fd = -1;
    if (!ok)
        return Izid<void>::napaka(napaka);
    if (!zaprto)
        return Izid<void>::napaka(sistemska(QStringLiteral("close"), m_pot));
    return {};
}

Izid<void> NovaDatoteka::postavi(const QString &cilj) {
    if (::rename(ime(m_pot).constData(), ime(cilj).constData()) != 0)
        return Izid<void>::napaka(sistemska(QStringLiteral("rename"), cilj));
    // Cleared only after the rename succeeds, so the destructor keeps the placed file; after a
    // failed rename the destructor deletes the temporary file.
    m_pot.clear();
    sinhronizirajMapo(QFileInfo(cilj).absolutePath());
    return {};
}

mode_t dovoljenjaDatoteke(const QString &pot, mode_t privzeta) {
    struct stat st {};
    if (::stat(ime(pot).constData(), &st) != 0)
        return privzeta;
    return st.st_mode & 07777;
}

Izid<void> zamenjaj(const std::vector<Zamenjava> &zamenjave, const Preimenuj &preimenuj,
                    const std::function<Izid<void>()> &potrdi) {
    const size_t n = zamenjave.size();
    // imaStaro marks targets kept under their backup name; mape gathers each folder once for the
    // syncs.
    std::vector<bool> imaStaro(n, false);
    std::set<QString> mape;

    // pospravi(k) undoes the first k renames: each target is restored from its backup, or deleted
    // where there was no old file. The remaining targets still hold their old files, so only their
    // backups go. With three files and a failed second rename, pospravi(1) restores the first and
    // deletes the other two backups.
    const auto pospravi = [&](size_t zamenjanih) {
        // Back to the old files: renamed over the new ones where a new one is in place.
        for (size_t j = 0; j < zamenjanih; ++j) {
            const Zamenjava &z = zamenjave[j];
            if (imaStaro[j])
                preimenuj(ime(z.varnostna).constData(), ime(z.cilj).constData());
            else
                ::unlink(ime(z.cilj).constData());
        }
        for (size_t j = zamenjanih; j < n; ++j) {
            if (imaStaro[j])
                ::unlink(ime(zamenjave[j].varnostna).constData());
        }
        for (const QString &m : mape)
            sinhronizirajMapo(m);
    };

    for (size_t i = 0; i < n; ++i) {
        const Zamenjava &z = zamenjave[i];
        mape.insert(QFileInfo(z.cilj).absolutePath());
        // A target that does not exist yet has no old file to keep.
        if (!QFileInfo::exists(z.cilj))
            continue;
        if (!ohraniStaro(z.cilj, z.varnostna)) {
            // The message is built before pospravi, whose calls would change errno.
            const QString napaka = sistemska(QStringLiteral("link"), z.varnostna);
            pospravi(0);
            return Izid<void>::napaka(napaka);
        }
        imaStaro[i] = true;
    }
    for (size_t i = 0; i < n; ++i) {
        const Zamenjava &z = zamenjave[i];
        if (preimenuj(ime(z.nova).constData(), ime(z.cilj).constData()) != 0) {
            const QString napaka = sistemska(QStringLiteral("rename"), z.cilj);
            pospravi(i);
            return Izid<void>::napaka(napaka);
        }
    }
    if (potrdi) {
        if (Izid<void> p = potrdi(); !p) {
            // potrdi runs with every new file in place; if it fails, all old files go back.
            pospravi(n);
            return p;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        // A backup marked ohraniVarnostno stays, for vrniPrejsnjo to rename back over the target.
        if (imaStaro[i] && !zamenjave[i].ohraniVarnostno)
            ::unlink(ime(zamenjave[i].varnostna).constData());
    }
    for (const QString &m : mape)
        sinhronizirajMapo(m);
    return {};
}

Izid<void> vrniPrejsnjo(const QString &cilj, const QString &varnostna) {
    if (::rename(ime(varnostna).constData(), ime(cilj).constData()) != 0)
        return Izid<void>::napaka(sistemska(QStringLiteral("rename"), cilj));
    sinhronizirajMapo(QFileInfo(cilj).absolutePath());
    return {};
}

void izbrisiNedokoncane(const QString &mapa, const QStringList &imena) {
    const QDir d(mapa);
    for (const QString &ime : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        bool nase = false;
        for (const QString &i : imena) {
            // Matches ustvari's names: for "prog", ".prog." plus six mkstemp characters, 12 in
            // all, with the second dot at index 5.
            const qsizetype dolzina = 1 + i.size() + 1;
            nase = nase || (ime.size() == dolzina + 6 && ime.startsWith(u'.') &&
                            QStringView(ime).sliced(1, i.size()) == i && ime[dolzina - 1] == u'.' &&
                            jeNakljucniDel(QStringView(ime).sliced(dolzina)));
        }
        if (!nase)
            continue;
        izbrisiLastno(d.filePath(ime));
    }
}

void izbrisiLastno(const QString &pot) {
    const QByteArray p = ime(pot);
    struct stat st {};
    // lstat does not follow a link, so a link, a folder or another user's file stays.
    if (::lstat(p.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(p.constData());
}

Izid<void> zapisiNovo(const QString &pot, QByteArrayView vsebina) {
    // The user's own leftover is removed first, so O_EXCL with O_NOFOLLOW then fails only on a
    // name that is a link or is not the user's regular file.
    izbrisiLastno(pot);
    const int fd =
        ::open(ime(pot).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Izid<void>::napaka(sistemska(QStringLiteral("open"), pot));
    NovaDatoteka zapis(pot, fd);
    if (Izid<void> i = zapis.pisi(vsebina); !i)
        return i;
    if (Izid<void> i = zapis.dokoncaj(0600); !i)
        return i;
    zapis.predana();
    return {};
}
