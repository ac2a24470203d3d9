#include "testnikljuc.h"

#include <QHash>
#include <QRandomGenerator>

#include <sodium.h>

TestniKljuc::TestniKljuc()
    : m_javni(crypto_sign_PUBLICKEYBYTES, '\0'), m_zasebni(crypto_sign_SECRETKEYBYTES, '\0') {
    if (sodium_init() < 0 ||
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_javni.data()),
                            reinterpret_cast<unsigned char *>(m_zasebni.data())) != 0)
        qFatal("cannot make a test key");
}

QString TestniKljuc::javni() const {
    return QString::fromLatin1(m_javni.toBase64());
}

QByteArray TestniKljuc::podpis(const QByteArray &vsebina) const {
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(vsebina.constData()),
                         static_cast<unsigned long long>(vsebina.size()),
                         reinterpret_cast<const unsigned char *>(m_zasebni.constData()));
    return sig.toBase64() + "\n";
}

QByteArray programZVerzijo(const QString &verzija, qsizetype velikost) {
    QByteArray v(velikost, '\0');
    QRandomGenerator g(uint(qHash(verzija)));
    for (char &c : v)
        c = char(g.bounded(256));
    const QByteArray oznaka =
        QByteArray(1, '\0') + "TABORIN_FILE_VERSION=" + verzija.toLatin1() + QByteArray(1, '\0');
    v.replace(velikost / 2, oznaka.size(), oznaka);
    return v;
}
