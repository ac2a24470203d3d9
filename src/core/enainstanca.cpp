#include "enainstanca.h"

#include <QFile>

#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<EnaInstanca> EnaInstanca::zakleni(const QString &pot,
                                                  std::chrono::milliseconds cakanje) {
    // O_CLOEXEC: a program this one starts (a restart) must not inherit the lock.
    const int fd = ::open(QFile::encodeName(pot).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    const auto rok = std::chrono::steady_clock::now() + cakanje;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= rok) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::unique_ptr<EnaInstanca>(new EnaInstanca(fd));
}

EnaInstanca::~EnaInstanca() {
    ::close(m_fd);
}
