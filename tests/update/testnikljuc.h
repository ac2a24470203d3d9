#pragma once

#include <QByteArray>
#include <QString>

// An Ed25519 key pair made at test time, signing as the publisher does.
class TestniKljuc {
public:
    TestniKljuc();
    // As publisher_key: the base64 of the 32 raw bytes of the public key.
    QString javni() const;
    // The content of a .sig file for `vsebina`: base64 of the signature and a line break.
    QByteArray podpis(const QByteArray &vsebina) const;

private:
    QByteArray m_javni, m_zasebni;
};

// A stand-in program file: some bytes around the version marker every Taborin binary carries.
QByteArray programZVerzijo(const QString &verzija, qsizetype velikost = 200000);
