// Loads the TLS libraries of a folder as the program does at its start, then asks Qt's TLS
// backend which OpenSSL it uses. Prints the version text and the library files the process has
// mapped, one per line: "verzija <text>", "datoteka <path>".

#include "tlsknjiznice.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSslSocket>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc == 2)
        naloziTlsKnjiznice(QFile::decodeName(argv[1]) + u'/');
    QCoreApplication app(argc, argv);
    if (!QSslSocket::supportsSsl())
        return 1;
    std::printf("verzija %s\n", qPrintable(QSslSocket::sslLibraryVersionString()));
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 1;
    QSet<QByteArray> izpisane;
    for (const QByteArray &vrstica : maps.readAll().split('\n')) {
        const qsizetype i = vrstica.indexOf('/');
        if (i < 0)
            continue;
        const QByteArray pot = vrstica.mid(i);
        if ((pot.endsWith("/libssl.so.3") || pot.endsWith("/libcrypto.so.3")) &&
            !izpisane.contains(pot)) {
            izpisane.insert(pot);
            std::printf("datoteka %s\n", pot.constData());
        }
    }
    return 0;
}
