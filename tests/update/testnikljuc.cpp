/*
 * Makes an Ed25519 key pair with libsodium for the tests, and builds program files for the tests
 * from the prebuilt executable. Each TestniKljuc makes its own pair when it is constructed. javni
 * gives the public half in base64, and podpis gives a detached signature in the .sig format.
 * programZVerzijo overwrites the executable's two marker fields through prepisi and then pads it.
 * zaDrugoNapravo changes only the machine field of the ELF header.
 */
#include "testnikljuc.h"

#include "datoteke.h"

#include <QHash>
#include <QRandomGenerator>

#include <sodium.h>

#include <cstddef>
#include <cstring>

#include <elf.h>

TestniKljuc::TestniKljuc()
    : m_javni(crypto_sign_PUBLICKEYBYTES, '\0'), m_zasebni(crypto_sign_SECRETKEYBYTES, '\0') {
    // sodium_init must succeed before the keypair call. Any failure ends the test run, since no
    // test can sign without a key.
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
    // The signature always has crypto_sign_BYTES bytes, so no length pointer is needed and nullptr
    // is passed.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(vsebina.constData()),
                         static_cast<unsigned long long>(vsebina.size()),
                         reinterpret_cast<const unsigned char *>(m_zasebni.constData()));
    return sig.toBase64() + "\n";
}

namespace {

// Writes `besedilo` and zeros over the field of the stand-in that starts with `zacetek`.
void prepisi(QByteArray &program, const QByteArray &zacetek, qsizetype polje,
             const QByteArray &besedilo) {
    const qsizetype i = program.indexOf(zacetek);
    if (i < 0 || besedilo.size() >= polje)
        qFatal("the stand-in program has no field %s", zacetek.constData());
    // Exactly polje bytes are taken out and polje bytes put in, so nothing after the field moves
    // in the file.
    program.replace(i, polje, besedilo + QByteArray(polje - besedilo.size(), '\0'));
}

} // namespace

QByteArray programZVerzijo(const QString &verzija, qsizetype velikost, OdzivPrograma odziv) {
    QByteArray p = testi::preberi(QStringLiteral(TABORIN_NADOMESTNI_PROGRAM));
    if (p.isEmpty())
        qFatal("cannot read the stand-in program");
    prepisi(p, "TABORIN_FILE_VERSION=0.0.0.0", 64, "TABORIN_FILE_VERSION=" + verzija.toLatin1());
    const char *nacin = odziv == OdzivPrograma::Napacen      ? "wrong"
                        : odziv == OdzivPrograma::Neuspesen  ? "fail"
                        : odziv == OdzivPrograma::NeOdgovori ? "hang"
                                                             : "ok";
    prepisi(p, "TABORIN_STANDIN=ok", 32, QByteArray("TABORIN_STANDIN=") + nacin);
    // Bytes after the end of an ELF file are never loaded.
    QRandomGenerator g(uint(qHash(verzija)));
    // A file already at least velikost bytes long gets no padding.
    while (p.size() < velikost)
        p.append(char(g.bounded(256)));
    return p;
}

QByteArray zaDrugoNapravo(QByteArray program) {
    Elf64_Half stroj = 0;
    // e_machine is copied in and out with memcpy at its offset in the header, so alignment does
    // not matter. It is read in host byte order, which matches a file built for this machine.
    std::memcpy(&stroj, program.constData() + offsetof(Elf64_Ehdr, e_machine), sizeof stroj);
    // AArch64 becomes x86-64 and any other machine becomes AArch64, so the result never names the
    // input's machine.
    stroj = stroj == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    program.replace(offsetof(Elf64_Ehdr, e_machine), sizeof stroj,
                    QByteArray(reinterpret_cast<const char *>(&stroj), sizeof stroj));
    return program;
}
