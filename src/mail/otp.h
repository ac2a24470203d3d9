#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One-time passwords as the OTP (RFC 2289) and S/KEY (RFC 1760) systems compute them: a hash
// chain over seed + pass phrase, each step folded to 64 bits, written as six words from the
// standard dictionary or as hexadecimal.
enum class OtpAlgorithm { Md4, Md5, Sha1 };

// "md4", "md5" or "sha1" (any case); nullopt for anything else.
std::optional<OtpAlgorithm> otpAlgorithmFromName(QStringView name);

// The 8-byte one-time password after `count` further steps of the chain (count 0 is the folded
// hash of seed + pass phrase). OTP lowers the seed first; S/KEY takes it as it is, so the
// caller passes the seed in the form its system prescribes.
QByteArray otpCompute(OtpAlgorithm algorithm, const QByteArray &seed, const QByteArray &passPhrase,
                      int count);

// The six-word form of an 8-byte one-time password (the last two bits carry a checksum).
QString otpSixWords(const QByteArray &otp);

// Upper-case hexadecimal, 16 digits.
QString otpHex(const QByteArray &otp);

// The 2048 words of the standard dictionary, in order.
const QStringList &otpDictionary();

// A server challenge "otp-<alg> <sequence> <seed> [ext]".
struct OtpChallenge {
    OtpAlgorithm algorithm = OtpAlgorithm::Md5;
    int sequence = 0;
    QByteArray seed;
};
std::optional<OtpChallenge> otpParseChallenge(const QByteArray &challenge);
