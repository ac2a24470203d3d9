#pragma once

#include <QString>

#include <chrono>
#include <memory>

// The one-instance-per-desktop lock: an exclusive flock() on a file. The kernel frees it when
// the process ends, however it ends.
class EnaInstanca {
public:
    // Takes the lock on the file, waiting up to `cakanje` for it; nullptr when another
    // process holds it (or the file cannot be opened).
    static std::unique_ptr<EnaInstanca> zakleni(const QString &pot,
                                                std::chrono::milliseconds cakanje = {});
    ~EnaInstanca();
    EnaInstanca(const EnaInstanca &) = delete;
    EnaInstanca &operator=(const EnaInstanca &) = delete;

private:
    explicit EnaInstanca(int fd) : m_fd(fd) {}
    int m_fd;
};
