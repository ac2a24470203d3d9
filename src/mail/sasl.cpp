/*
 * Client side of SASL authentication for SMTP: it chooses among the mechanisms a server offers and
 * builds the replies for each one. saslCandidates filters saslMechanismOrder by what the server
 * lists and by whether a user name is set. saslCreate turns a chosen name into a mechanism object.
 * Its initialResponse, where a mechanism defines one, is the data sent before any challenge, and
 * respond answers each challenge in turn. Every mechanism returns nullopt from respond when it has
 * no valid answer. Mechanisms with several steps track their progress in members, so one object
 * serves a single attempt.
 */
#include "sasl.h"

#include "otp.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

class PlainMechanism final : public SaslMechanism {
public:
    explicit PlainMechanism(const SaslCredentials &c) : m_c(c) {}
    std::optional<QByteArray> initialResponse() override {
        // The authorization id is left empty: the bytes are NUL, user name, NUL, password, all in
        // UTF-8.
        return QByteArray() + '\0' + m_c.username.toUtf8() + '\0' + m_c.password.toUtf8();
    }
    // Everything went with the initial response; a challenge after it is not expected.
    std::optional<QByteArray> respond(const QByteArray &) override { return std::nullopt; }

private:
    SaslCredentials m_c;
};

class LoginMechanism final : public SaslMechanism {
public:
    explicit LoginMechanism(const SaslCredentials &c) : m_c(c) {}
    // Servers word their two prompts differently; the order is what counts.
    std::optional<QByteArray> respond(const QByteArray &) override {
        // Post-increment: the first challenge gets the user name, the second the password, and any
        // further one gets nullopt.
        switch (m_step++) {
        case 0:
            return m_c.username.toUtf8();
        case 1:
            return m_c.password.toUtf8();
        default:
            return std::nullopt;
        }
    }

private:
    SaslCredentials m_c;
    int m_step = 0;
};

class CramMechanism final : public SaslMechanism {
public:
    CramMechanism(const SaslCredentials &c, QCryptographicHash::Algorithm algorithm)
        : m_c(c), m_algorithm(algorithm) {}
    std::optional<QByteArray> respond(const QByteArray &challenge) override {
        // Only one challenge is answered; a second gets nullopt.
        if (m_done)
            return std::nullopt;
        m_done = true;
        // HMAC over the challenge as received, keyed with the password. The reply is "user
        // hexdigest" in lower-case hex, which is 32 digits for MD5 and 40 for SHA-1.
        const QByteArray mac =
            QMessageAuthenticationCode::hash(challenge, m_c.password.toUtf8(), m_algorithm);
        return m_c.username.toUtf8() + ' ' + mac.toHex();
    }

private:
    SaslCredentials m_c;
    QCryptographicHash::Algorithm m_algorithm;
    bool m_done = false;
};

QByteArray md5(const QByteArray &data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray quoted(const QByteArray &value) {
    // Wraps a value in double quotes and backslash-escapes quotes and backslashes, so a"b becomes
    // "a\"b".
    QByteArray out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

class DigestMd5Mechanism final : public SaslMechanism {
public:
    explicit DigestMd5Mechanism(const SaslCredentials &c) : m_c(c) {}

    std::optional<QByteArray> respond(const QByteArray &challenge) override {
        switch (m_step++) {
        case 0:
            return firstResponse(challenge);
        case 1: {
            // The server proves it knows the password too; a wrong proof ends the attempt.
            for (const auto &[name, value] : saslDigestParse(challenge)) {
                // m_expectedRspAuth was computed in the first step. On a match, an empty reply
                // ends the exchange; any other rspauth value, or none, gives nullopt.
                if (name == "rspauth" && value == m_expectedRspAuth)
                    return QByteArray();
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    }

private:
    std::optional<QByteArray> firstResponse(const QByteArray &challenge) {
        QByteArray nonce, realm, qop, algorithm;
        bool utf8 = false;
        // Later directives overwrite earlier ones, except realm, where the first one offered is
        // kept.
        for (const auto &[name, value] : saslDigestParse(challenge)) {
            if (name == "nonce")
                nonce = value;
            else if (name == "realm" && realm.isEmpty())
                realm = value;
            else if (name == "qop")
                qop = value;
            else if (name == "charset")
                utf8 = value.compare("utf-8", Qt::CaseInsensitive) == 0;
            else if (name == "algorithm")
                algorithm = value;
        }
        bool authOffered = qop.isEmpty(); // no qop directive means "auth"
        // qop may list several options; for example, "auth-int,auth" still offers auth.
        for (const QByteArray &q : qop.split(','))
            authOffered = authOffered || q.trimmed() == "auth";
        // Only md5-sess (compared case-sensitively) or no algorithm directive at all is accepted.
        // A missing nonce, or no "auth" on offer, also ends the attempt.
        if (nonce.isEmpty() || (!algorithm.isEmpty() && algorithm != "md5-sess") || !authOffered)
            return std::nullopt;

        // Unless the challenge allowed charset=utf-8, the user name and password go as Latin-1.
        auto encode = [utf8](const QString &s) { return utf8 ? s.toUtf8() : s.toLatin1(); };
        const QByteArray user = encode(m_c.username);
        quint32 random[4];
        // 16 random bytes become a 24-character base64 client nonce.
        QRandomGenerator::system()->fillRange(random);
        const QByteArray cnonce =
            QByteArray(reinterpret_cast<const char *>(random), sizeof random).toBase64();
        // The nonce count is fixed at 1, since each object answers only one challenge with this
        // nonce.
        const QByteArray nc = "00000001";
        const QByteArray uri = "smtp/" + m_c.host.toUtf8();

        const QByteArray password = encode(m_c.password);
        auto response = [&](const QByteArray &a2Prefix) {
            return saslDigestMd5(user, realm, password, nonce, cnonce, nc, uri, a2Prefix);
        };
        // The server's proof uses the same formula with an empty A2 prefix in place of
        // "AUTHENTICATE".
        m_expectedRspAuth = response(QByteArray());

        QByteArray out = "username=" + quoted(user);
        // The realm is echoed only when the server sent one, and charset only when the server
        // offered UTF-8.
        if (!realm.isEmpty())
            out += ",realm=" + quoted(realm);
        out += ",nonce=" + quoted(nonce) + ",cnonce=" + quoted(cnonce) + ",nc=" + nc +
               ",qop=auth,digest-uri=" + quoted(uri) + ",response=" + response("AUTHENTICATE");
        if (utf8)
            out += ",charset=utf-8";
        return out;
    }

    SaslCredentials m_c;
    int m_step = 0;
    QByteArray m_expectedRspAuth;
};

// OTP answers "otp-<alg> <sequence> <seed> ext" with the six words in the extended form;
// S/KEY answers "<sequence> <seed>" with the six words of an MD4 chain.
class OtpMechanism final : public SaslMechanism {
public:
    OtpMechanism(const SaslCredentials &c, bool skey) : m_c(c), m_skey(skey) {}

    std::optional<QByteArray> initialResponse() override {
        if (m_skey)
            return m_c.username.toUtf8();
        // For SKEY the initial response is the bare user name.
        return QByteArray() + '\0' + m_c.username.toUtf8(); // no separate authorization id
    }

    std::optional<QByteArray> respond(const QByteArray &challenge) override {
        if (m_done)
            return std::nullopt;
        m_done = true;
        std::optional<OtpChallenge> c;
        if (m_skey) {
            // An S/KEY challenge "<sequence> <seed>" is rewritten as "otp-md4 <sequence> <seed>"
            // so that otpParseChallenge can check it. For example, "99 ke1234" becomes "otp-md4 99
            // ke1234", with the seed's case kept.
            const QList<QByteArray> parts = challenge.simplified().split(' ');
            if (parts.size() >= 2)
                c = otpParseChallenge("otp-md4 " + parts[0] + ' ' + parts[1]);
        } else {
            c = otpParseChallenge(challenge);
            // OTP seeds are case-insensitive, so the seed is lowered before it is hashed.
            if (c)
                c->seed = c->seed.toLower();
        }
        if (!c)
            return std::nullopt;
        // The challenge's sequence number is the count of further steps of the hash chain.
        const QByteArray otp =
            otpCompute(c->algorithm, c->seed, m_c.password.toUtf8(), c->sequence);
        const QByteArray words = otpSixWords(otp).toLatin1();
        // The "word:" prefix marks OTP's extended response; S/KEY sends the bare six words.
        return m_skey ? words : "word:" + words;
    }

private:
    SaslCredentials m_c;
    bool m_skey;
    bool m_done = false;
};

} // namespace

const QList<QByteArray> &saslMechanismOrder() {
    // The order of preference: candidates follow this order, not the order the server lists them
    // in.
    static const QList<QByteArray> order{"PLAIN", "LOGIN",    "DIGEST-MD5", "OTP",
                                         "SKEY",  "CRAM-MD5", "CRAM-SHA1"};
    return order;
}

bool saslNeedsUsername(const QByteArray &mechanism) {
    // Exactly these names are dropped by saslCandidates when no user name is set.
    return mechanism == "PLAIN" || mechanism == "LOGIN" || mechanism == "OTP" ||
           mechanism == "CRAM-SHA1";
}

QList<QByteArray> saslCandidates(const QList<QByteArray> &offered, const QString &username) {
    QList<QByteArray> out;
    // For example, an offer of {"cram-md5", "LOGIN"} gives {"LOGIN", "CRAM-MD5"} with a user name
    // set. With none, LOGIN is dropped and only {"CRAM-MD5"} is left.
    for (const QByteArray &name : saslMechanismOrder()) {
        bool listed = false;
        for (const QByteArray &o : offered)
            listed = listed || o.compare(name, Qt::CaseInsensitive) == 0;
        if (listed && (!saslNeedsUsername(name) || !username.isEmpty()))
            out << name;
    }
    return out;
}

std::unique_ptr<SaslMechanism> saslCreate(const QByteArray &mechanism,
                                          const SaslCredentials &credentials) {
    // Names must match exactly in upper case, as saslMechanismOrder gives them; any other name
    // gives nullptr.
    if (mechanism == "PLAIN")
        return std::make_unique<PlainMechanism>(credentials);
    if (mechanism == "LOGIN")
        return std::make_unique<LoginMechanism>(credentials);
    if (mechanism == "DIGEST-MD5")
        return std::make_unique<DigestMd5Mechanism>(credentials);
    if (mechanism == "OTP")
        return std::make_unique<OtpMechanism>(credentials, false);
    if (mechanism == "SKEY")
        return std::make_unique<OtpMechanism>(credentials, true);
    if (mechanism == "CRAM-MD5")
        return std::make_unique<CramMechanism>(credentials, QCryptographicHash::Md5);
    if (mechanism == "CRAM-SHA1")
        return std::make_unique<CramMechanism>(credentials, QCryptographicHash::Sha1);
    return nullptr;
}

// Splits a DIGEST-MD5 challenge into name/value pairs, in order and with duplicates kept, names
// trimmed and lower-cased. A quoted value loses its quotes and escapes; an unquoted value runs to
// the next comma and is trimmed. For example, realm="a\"b",qop=auth gives (realm, a"b) and (qop,
// auth).
QList<std::pair<QByteArray, QByteArray>> saslDigestParse(const QByteArray &challenge) {
    QList<std::pair<QByteArray, QByteArray>> out;
    qsizetype i = 0;
    const qsizetype n = challenge.size();
    while (i < n) {
        while (i < n && (challenge[i] == ',' || challenge[i] == ' ' || challenge[i] == '\t'))
            ++i;
        const qsizetype eq = challenge.indexOf('=', i);
        // Text with no further '=' ends the parse, and any such tail is ignored.
        if (eq < 0)
            break;
        const QByteArray name = challenge.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray value;
        if (i < n && challenge[i] == '"') {
            ++i;
            while (i < n && challenge[i] != '"') {
                // A backslash makes the next character literal; a backslash at the very end is
                // kept as it is.
                if (challenge[i] == '\\' && i + 1 < n)
                    ++i;
                value += challenge[i++];
            }
            // With no closing quote, the value runs to the end of the text and parsing stops.
            ++i; // the closing quote
        } else {
            qsizetype end = challenge.indexOf(',', i);
            if (end < 0)
                end = n;
            value = challenge.mid(i, end - i).trimmed();
            i = end;
        }
        out.append({name, value});
    }
    return out;
}

// A1 is MD5(user:realm:password) as 16 raw bytes, followed by :nonce:cnonce, and A2 is prefix:uri.
// The result is the lower-case hex of MD5(hex(MD5(A1)):nonce:nc:cnonce:auth:hex(MD5(A2))), which
// is 32 digits.
QByteArray saslDigestMd5(const QByteArray &username, const QByteArray &realm,
                         const QByteArray &password, const QByteArray &nonce,
                         const QByteArray &cnonce, const QByteArray &nc,
                         const QByteArray &digestUri, const QByteArray &a2Prefix) {
    const QByteArray a1 = md5(username + ':' + realm + ':' + password) + ':' + nonce + ':' + cnonce;
    const QByteArray a2 = a2Prefix + ':' + digestUri;
    return md5(md5(a1).toHex() + ':' + nonce + ':' + nc + ':' + cnonce + ":auth:" + md5(a2).toHex())
        .toHex();
}
