/*
 * Checks update signatures with libsodium: base64 public keys and detached signatures are decoded
 * to their exact lengths, a signature is verified over a whole byte array, and a file is hashed
 * with SHA-256 into lowercase hex. Each function that uses libsodium calls sodium_init first.
 */
#include "podpis.h"

#include <QFile>

#include <sodium.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Surrounding whitespace is trimmed; an invalid base64 character or a decoded length other than
// dolzina gives nothing.
std::optional<QByteArray> base64(const QByteArray &besedilo, qsizetype dolzina) {
    const auto r =
        QByteArray::fromBase64Encoding(besedilo.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != dolzina)
        return std::nullopt;
    return r.decoded;
}

const unsigned char *bajti(const QByteArray &b) {
    return reinterpret_cast<const unsigned char *>(b.constData());
}

} // namespace

std::optional<QByteArray> javniKljuc(const QString &b64) {
    return base64(b64.toLatin1(), crypto_sign_PUBLICKEYBYTES);
}

std::optional<QByteArray> podpisIzBesedila(const QByteArray &besedilo) {
    return base64(besedilo, crypto_sign_BYTES);
}

bool podpisVelja(const QByteArray &vsebina, const QByteArray &podpis, const QByteArray &kljuc) {
    // The sizes are checked first because the verification reads fixed lengths from both buffers.
    if (podpis.size() != crypto_sign_BYTES || kljuc.size() != crypto_sign_PUBLICKEYBYTES ||
        sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(bajti(podpis), bajti(vsebina),
                                       static_cast<unsigned long long>(vsebina.size()),
                                       bajti(kljuc)) == 0;
}

std::optional<QByteArray> sha256Datoteke(const QString &pot) {
    if (sodium_init() < 0)
        return std::nullopt;
    // With O_NOFOLLOW a symbolic link as the last path component fails instead of being hashed.
    const int fd = ::open(QFile::encodeName(pot).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    crypto_hash_sha256_state stanje;
    crypto_hash_sha256_init(&stanje);
    unsigned char kos[1 << 16];
    ssize_t n = 0;
    // Reads 64 KiB chunks until end of file; a read interrupted by a signal is retried, any other
    // error gives nothing.
    while ((n = ::read(fd, kos, sizeof kos)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        crypto_hash_sha256_update(&stanje, kos, static_cast<unsigned long long>(n));
    }
    ::close(fd);
    QByteArray povzetek(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&stanje, reinterpret_cast<unsigned char *>(povzetek.data()));
    // The 32-byte digest becomes 64 lowercase hex characters.
    return povzetek.toHex();
}
