#pragma once

#include <QString>

#include <optional>

// The system's OpenSSL, as Qt's TLS backend loads it into this process.
struct SistemskiOpenSsl {
    QString libssl;
    QString libcrypto;
    QString besedilo; // QSslSocket::sslLibraryVersionString()
};
std::optional<SistemskiOpenSsl> sistemskiOpenSsl();

// Copies the pair into `mapa` (with a trailing '/'), with the digits of libcrypto's version text
// turned into nines, so a process that uses the copy tells it apart from the system's. Returns
// the changed version text, or nothing when the copy fails.
std::optional<QString> spremenjenaKopija(const SistemskiOpenSsl &openssl, const QString &mapa);
