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

// How a stand-in program answers --version.
enum class OdzivPrograma {
    Pravilen,   // "Taborin <its version>"
    Napacen,    // with another version
    Neuspesen,  // exit status 1
    NeOdgovori, // never
};

// A stand-in program file: a small executable of this machine carrying the version marker every
// Taborin binary carries, padded with bytes that differ by version to `velikost` bytes.
QByteArray programZVerzijo(const QString &verzija, qsizetype velikost = 200000,
                           OdzivPrograma odziv = OdzivPrograma::Pravilen);

// The same program built for another machine: its ELF header names another one.
QByteArray zaDrugoNapravo(QByteArray program);
