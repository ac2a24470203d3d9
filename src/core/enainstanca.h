#pragma once

#include "izid.h"

#include <QString>

#include <chrono>
#include <memory>

// The one-instance-per-desktop lock: an exclusive flock() on a file. The kernel frees it when
// the process ends, however it ends.
class EnaInstanca {
public:
    // Takes the lock on the file, waiting up to `cakanje` for it. A null pointer: another
    // instance holds it. A failure: the lock cannot be taken at all (the name is a folder, a
    // link or no regular file, the folder cannot be written, ...), with the system's reason.
    static Izid<std::unique_ptr<EnaInstanca>> zakleni(const QString &pot,
                                                      std::chrono::milliseconds cakanje = {});
    // The same for this user's lock file in mapaZaklepa(xdgRuntimeDir).
    static Izid<std::unique_ptr<EnaInstanca>>
    zakleniZaUporabnika(const QString &xdgRuntimeDir, std::chrono::milliseconds cakanje = {});

    ~EnaInstanca();
    EnaInstanca(const EnaInstanca &) = delete;
    EnaInstanca &operator=(const EnaInstanca &) = delete;

private:
    explicit EnaInstanca(int fd) : m_fd(fd) {}
    int m_fd;
};
