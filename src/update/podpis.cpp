#include "podpis.h"

#include <QFile>

#include <sodium.h>

namespace {

std::optional<QByteArray> base64(const QByteArray &besedilo, qsizetype dolzina) {
    const auto r =
        QByteArray::fromBase64Encoding(besedilo.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.size() != dolzina)
        return std::nullopt;
    return r.decoded;
}

} // namespace

std::optional<QByteArray> javniKljuc(const QString &b64) {
    return base64(b64.toLatin1(), crypto_sign_PUBLICKEYBYTES);
}

std::optional<QByteArray> podpisIzBesedila(const QByteArray &besedilo) {
    return base64(besedilo, crypto_sign_BYTES);
}

bool podpisVelja(const QString &pot, const QByteArray &podpis, const QByteArray &kljuc) {
    if (podpis.size() != crypto_sign_BYTES || kljuc.size() != crypto_sign_PUBLICKEYBYTES ||
        sodium_init() < 0)
        return false;
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 velikost = f.size();
    const auto *kp = reinterpret_cast<const unsigned char *>(kljuc.constData());
    const auto *pp = reinterpret_cast<const unsigned char *>(podpis.constData());
    if (velikost == 0)
        return crypto_sign_verify_detached(pp, nullptr, 0, kp) == 0;
    // Mapped rather than read: a program file is several megabytes.
    const uchar *vsebina = f.map(0, velikost);
    if (!vsebina)
        return false;
    const bool velja = crypto_sign_verify_detached(
                           pp, vsebina, static_cast<unsigned long long>(velikost), kp) == 0;
    f.unmap(const_cast<uchar *>(vsebina));
    return velja;
}
