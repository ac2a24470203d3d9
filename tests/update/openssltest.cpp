/*
 * Finds the OpenSSL pair that Qt's TLS backend has loaded into this process, and makes a copy of
 * that pair whose libcrypto reports a different version text, so a test can tell which pair
 * another process loaded. sistemskiOpenSsl reads the backend's version text and the two library
 * paths from the process's memory map. spremenjenaKopija takes that result, patches the version
 * text in libcrypto's bytes and writes both files into the given folder.
 */
#include "openssltest.h"

#include "tlsknjiznice.h"

#include <QFile>
#include <QSslSocket>

std::optional<SistemskiOpenSsl> sistemskiOpenSsl() {
    // supportsSsl() comes first because it makes Qt load its TLS backend, so both libraries are
    // mapped by the time /proc/self/maps is read.
    if (!QSslSocket::supportsSsl())
        return std::nullopt;
    SistemskiOpenSsl o;
    o.besedilo = QSslSocket::sslLibraryVersionString();
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A maps line holds its path from the first '/' on; lines without a slash, such as anonymous
    // mappings, are skipped. A library mapped in several pieces matches several times, and the
    // last match wins.
    for (const QByteArray &vrstica : maps.readAll().split('\n')) {
        const qsizetype i = vrstica.indexOf('/');
        if (i < 0)
            continue;
        const QString pot = QFile::decodeName(vrstica.mid(i));
        if (pot.endsWith(u'/' + tlsknjiznice::libssl))
            o.libssl = pot;
        if (pot.endsWith(u'/' + tlsknjiznice::libcrypto))
            o.libcrypto = pot;
    }
    // Both files must be found, or there is no pair to copy.
    if (o.libssl.isEmpty() || o.libcrypto.isEmpty())
        return std::nullopt;
    return o;
}

std::optional<QString> spremenjenaKopija(const SistemskiOpenSsl &openssl, const QString &mapa) {
    QFile crypto(openssl.libcrypto);
    if (!crypto.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray vsebina = crypto.readAll();
    const QByteArray staro = openssl.besedilo.toLatin1();
    // The text is searched for with a zero byte on each side, so only the whole C string matches.
    // i is the position of the leading zero, which is why the write below starts at i + 1.
    const qsizetype i = vsebina.indexOf(QByteArray(1, '\0') + staro + QByteArray(1, '\0'));
    if (i < 0)
        return std::nullopt;
    // "OpenSSL 3.0.19 27 Jan 2026" becomes "OpenSSL 9.9.99 27 Jan 2026": same length, same place.
    QByteArray novo = staro;
    // Only the version number changes, from position 8 up to the next blank. Digits become nines
    // and dots stay, so the length is kept. If no blank follows, konec is -1 and nothing changes.
    const qsizetype konec = novo.indexOf(' ', 8);
    for (qsizetype k = 8; k < konec; ++k)
        if (novo[k] >= '0' && novo[k] <= '9')
            novo[k] = '9';
    vsebina.replace(i + 1, novo.size(), novo);
    QFile kopija(mapa + tlsknjiznice::libcrypto);
    // An old libssl is removed first, because QFile::copy fails when the target already exists.
    QFile::remove(mapa + tlsknjiznice::libssl);
    if (!kopija.open(QIODevice::WriteOnly) || kopija.write(vsebina) != vsebina.size() ||
        !QFile::copy(openssl.libssl, mapa + tlsknjiznice::libssl))
        return std::nullopt;
    return QString::fromLatin1(novo);
}
