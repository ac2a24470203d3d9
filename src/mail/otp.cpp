#include "otp.h"

#include <QCryptographicHash>

#include <array>

namespace {

// Hashes `data` and folds the digest to 8 bytes the way each algorithm prescribes.
QByteArray foldedHash(OtpAlgorithm algorithm, const QByteArray &data) {
    QByteArray out(8, '\0');
    switch (algorithm) {
    case OtpAlgorithm::Md4:
    case OtpAlgorithm::Md5: {
        const QByteArray d = QCryptographicHash::hash(data, algorithm == OtpAlgorithm::Md4
                                                                ? QCryptographicHash::Md4
                                                                : QCryptographicHash::Md5);
        for (int i = 0; i < 8; ++i)
            out[i] = char(d[i] ^ d[i + 8]);
        break;
    }
    case OtpAlgorithm::Sha1: {
        // The five 32-bit words of the digest are folded to two, and each word is written
        // least significant byte first: that is how the published test values were made.
        const QByteArray d = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
        auto word = [&d](int i) {
            return quint32(quint8(d[4 * i])) << 24 | quint32(quint8(d[4 * i + 1])) << 16 |
                   quint32(quint8(d[4 * i + 2])) << 8 | quint32(quint8(d[4 * i + 3]));
        };
        const std::array<quint32, 2> w{word(0) ^ word(2) ^ word(4), word(1) ^ word(3)};
        for (int i = 0; i < 2; ++i) {
            for (int b = 0; b < 4; ++b)
                out[4 * i + b] = char((w[i] >> (8 * b)) & 0xff);
        }
        break;
    }
    }
    return out;
}

} // namespace

std::optional<OtpAlgorithm> otpAlgorithmFromName(QStringView name) {
    if (name.compare(u"md4", Qt::CaseInsensitive) == 0)
        return OtpAlgorithm::Md4;
    if (name.compare(u"md5", Qt::CaseInsensitive) == 0)
        return OtpAlgorithm::Md5;
    if (name.compare(u"sha1", Qt::CaseInsensitive) == 0)
        return OtpAlgorithm::Sha1;
    return std::nullopt;
}

QByteArray otpCompute(OtpAlgorithm algorithm, const QByteArray &seed, const QByteArray &passPhrase,
                      int count) {
    QByteArray otp = foldedHash(algorithm, seed + passPhrase);
    for (int i = 0; i < count; ++i)
        otp = foldedHash(algorithm, otp);
    return otp;
}

QString otpSixWords(const QByteArray &otp) {
    if (otp.size() != 8)
        return {};
    quint64 value = 0;
    for (char c : otp)
        value = value << 8 | quint8(c);
    // The checksum is the sum of the 32 two-bit pairs of the value, modulo 4.
    unsigned checksum = 0;
    for (int shift = 0; shift < 64; shift += 2)
        checksum += unsigned(value >> shift) & 3u;
    checksum &= 3u;
    const QStringList &dict = otpDictionary();
    QStringList words;
    // 66 bits: the 64 of the value followed by the two of the checksum, 11 bits per word.
    for (int i = 0; i < 6; ++i) {
        const int first = 11 * i; // index of the word's first bit, from the most significant
        unsigned index = 0;
        for (int bit = first; bit < first + 11; ++bit) {
            const unsigned b =
                bit < 64 ? unsigned(value >> (63 - bit)) & 1u : (checksum >> (65 - bit)) & 1u;
            index = index << 1 | b;
        }
        words << dict.at(int(index));
    }
    return words.join(u' ');
}

QString otpHex(const QByteArray &otp) {
    return QString::fromLatin1(otp.toHex().toUpper());
}

std::optional<OtpChallenge> otpParseChallenge(const QByteArray &challenge) {
    const QList<QByteArray> parts = challenge.simplified().split(' ');
    if (parts.size() < 3 || !parts[0].toLower().startsWith("otp-"))
        return std::nullopt;
    const auto algorithm = otpAlgorithmFromName(QString::fromLatin1(parts[0].mid(4)));
    bool ok = false;
    const int sequence = parts[1].toInt(&ok);
    const QByteArray &seed = parts[2];
    if (!algorithm || !ok || sequence < 0 || seed.isEmpty() || seed.size() > 16)
        return std::nullopt;
    return OtpChallenge{*algorithm, sequence, seed};
}
