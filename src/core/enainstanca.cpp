#include "enainstanca.h"

#include "imena.h"
#include "okolje.h"

#include <QFile>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Izid_ = Izid<std::unique_ptr<EnaInstanca>>;

Izid_ neuspeh(const QString &pot, int napaka) {
    return Izid_::napaka(pot + QStringLiteral(": ") + qt_error_string(napaka));
}
} // namespace

Izid_ EnaInstanca::zakleni(const QString &pot, std::chrono::milliseconds cakanje) {
    // O_CLOEXEC: a program this one starts (a restart) must not inherit the lock. O_NOFOLLOW: a
    // link put in place of the lock file is refused, never followed.
    const int fd = ::open(QFile::encodeName(pot).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return neuspeh(pot, errno);
    std::unique_ptr<EnaInstanca> zaklep(new EnaInstanca(fd));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return neuspeh(pot, errno);
    // A pipe or a device would open too, and flock() on it proves nothing.
    if (!S_ISREG(st.st_mode))
        return Izid_::napaka(pot + QStringLiteral(": ni navadna datoteka"));
    const auto rok = std::chrono::steady_clock::now() + cakanje;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return neuspeh(pot, errno);
        if (std::chrono::steady_clock::now() >= rok)
            return std::unique_ptr<EnaInstanca>();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return zaklep;
}

Izid_ EnaInstanca::zakleniZaUporabnika(const QString &xdgRuntimeDir,
                                       std::chrono::milliseconds cakanje) {
    const Izid<QString> mapa = mapaZaklepa(xdgRuntimeDir);
    if (!mapa)
        return Izid_::napaka(mapa.sporocilo());
    return zakleni(*mapa + imena::zaklep, cakanje);
}

EnaInstanca::~EnaInstanca() {
    ::close(m_fd);
}
