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
    if (::link(ime(cilj).constData(), ime(varnostna).constData()) == 0)
        return true;
    if (!QFile::copy(cilj, varnostna))
        return false;
    ::chmod(ime(varnostna).constData(), dovoljenjaDatoteke(cilj, 0600));
    return true;
}

} // namespace

Izid<NovaDatoteka> NovaDatoteka::ustvari(const QString &cilj) {
    const QFileInfo fi(cilj);
    QByteArray vzorec =
        ime(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(vzorec.data(), O_CLOEXEC);
    if (fd < 0)
        return Izid<NovaDatoteka>::napaka(sistemska(QStringLiteral("mkstemp"), cilj));
    ::close(fd);
    return NovaDatoteka(QFile::decodeName(vzorec));
}

NovaDatoteka::NovaDatoteka(NovaDatoteka &&druga) noexcept : m_pot(std::move(druga.m_pot)) {
    druga.m_pot.clear();
}

NovaDatoteka::~NovaDatoteka() {
    if (!m_pot.isEmpty())
        ::unlink(ime(m_pot).constData());
}

Izid<void> NovaDatoteka::kopirajIz(const QString &vir) const {
    QFile iz(vir), v(m_pot);
    if (!iz.open(QIODevice::ReadOnly))
        return Izid<void>::napaka(vir + QStringLiteral(": ") + iz.errorString());
    if (!v.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Izid<void>::napaka(m_pot + QStringLiteral(": ") + v.errorString());
    QByteArray kos;
    while (!(kos = iz.read(1 << 20)).isEmpty()) {
        if (v.write(kos) != kos.size())
            return Izid<void>::napaka(m_pot + QStringLiteral(": ") + v.errorString());
    }
    if (iz.error() != QFileDevice::NoError)
        return Izid<void>::napaka(vir + QStringLiteral(": ") + iz.errorString());
    if (!v.flush())
        return Izid<void>::napaka(m_pot + QStringLiteral(": ") + v.errorString());
    return {};
}

Izid<void> NovaDatoteka::dokoncaj(mode_t dovoljenja) const {
    const int fd = ::open(ime(m_pot).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Izid<void>::napaka(sistemska(QStringLiteral("open"), m_pot));
    const bool ok = ::fchmod(fd, dovoljenja & 07777) == 0 && ::fsync(fd) == 0;
    const QString napaka = ok ? QString() : sistemska(QStringLiteral("fsync"), m_pot);
    ::close(fd);
    if (!ok)
        return Izid<void>::napaka(napaka);
    return {};
}

mode_t dovoljenjaDatoteke(const QString &pot, mode_t privzeta) {
    struct stat st {};
    if (::stat(ime(pot).constData(), &st) != 0)
        return privzeta;
    return st.st_mode & 07777;
}

Izid<void> zamenjaj(const std::vector<Zamenjava> &zamenjave, const Preimenuj &preimenuj) {
    const size_t n = zamenjave.size();
    std::vector<bool> imaStaro(n, false);
    std::set<QString> mape;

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
        if (!QFileInfo::exists(z.cilj))
            continue;
        if (!ohraniStaro(z.cilj, z.varnostna)) {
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
    for (size_t i = 0; i < n; ++i) {
        if (imaStaro[i] && !zamenjave[i].ohraniVarnostno)
            ::unlink(ime(zamenjave[i].varnostna).constData());
    }
    for (const QString &m : mape)
        sinhronizirajMapo(m);
    return {};
}
