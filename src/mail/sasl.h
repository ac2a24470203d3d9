#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The credentials the login mechanisms work with, and the server host (DIGEST-MD5 names it).
struct SaslCredentials {
    QString username;
    QString password;
    QString host;
};

// The client side of one login mechanism in an SMTP AUTH exchange. Data in and out is raw;
// the SMTP client does the Base64 of the command lines.
class SaslMechanism {
public:
    virtual ~SaslMechanism() = default;
    // Sent with the AUTH command; nullopt: no initial response (an empty one is sent as "=").
    virtual std::optional<QByteArray> initialResponse() { return std::nullopt; }
    // The answer to a server challenge (a 334 reply); nullopt: the challenge cannot be
    // answered, and the client cancels the exchange.
    virtual std::optional<QByteArray> respond(const QByteArray &challenge) = 0;
};

// All mechanisms the client knows, in the order it tries them.
const QList<QByteArray> &saslMechanismOrder();

// Whether the mechanism is tried only when a user name is set.
bool saslNeedsUsername(const QByteArray &mechanism);

// The mechanisms to try, in order: those of saslMechanismOrder() that the server offers
// (names compared without regard to case) and that the credentials allow.
QList<QByteArray> saslCandidates(const QList<QByteArray> &offered, const QString &username);

// A fresh mechanism object for one attempt; null for an unknown name.
std::unique_ptr<SaslMechanism> saslCreate(const QByteArray &mechanism,
                                          const SaslCredentials &credentials);

// Parses the comma-separated name=value and name="quoted value" list of a DIGEST-MD5
// challenge. Names are lowered; a name given twice keeps all its values in order.
QList<std::pair<QByteArray, QByteArray>> saslDigestParse(const QByteArray &challenge);

// The DIGEST-MD5 (RFC 2831) digest for qop "auth": with `a2Prefix` "AUTHENTICATE" the client's
// response, with an empty one the server's rspauth. Inputs as they go on the wire.
QByteArray saslDigestMd5(const QByteArray &username, const QByteArray &realm,
                         const QByteArray &password, const QByteArray &nonce,
                         const QByteArray &cnonce, const QByteArray &nc,
                         const QByteArray &digestUri, const QByteArray &a2Prefix);
