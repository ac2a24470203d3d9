#include "tlsknjiznice.h"

#include <QFile>

#include <cstring>
#include <string>
#include <string_view>

#include <dlfcn.h>

namespace {

// The full paths of the pair loaded from the program folder; empty while the system's is used.
struct NalozenPar {
    std::string ssl;
    std::string crypto;
};
NalozenPar &nalozenPar() {
    static NalozenPar par;
    return par;
}

using DlopenFn = void *(*)(const char *, int);
DlopenFn praviDlopen() {
    static const auto f = reinterpret_cast<DlopenFn>(::dlsym(RTLD_NEXT, "dlopen"));
    return f;
}

bool jeStevka(char c) {
    return c >= '0' && c <= '9';
}

// Reads "<digits>" at `i`; the end position, or -1 when there is no digit there.
qsizetype stevilo(QByteArrayView v, qsizetype i) {
    const qsizetype zacetek = i;
    while (i < v.size() && i - zacetek < 5 && jeStevka(v[i]))
        ++i;
    return i > zacetek ? i : -1;
}

} // namespace

QString verzijaLibcrypto(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Mapped, not read: the library is megabytes, and every update check looks at it.
    const uchar *mapa = f.size() > 0 ? f.map(0, f.size()) : nullptr;
    if (!mapa)
        return {};
    const QByteArrayView vse(mapa, f.size());
    const QByteArrayView oznaka("OpenSSL ");
    // The version text is a string of its own: it starts right after the end of another.
    for (qsizetype i = vse.indexOf(oznaka); i >= 0; i = vse.indexOf(oznaka, i + 1)) {
        if (i == 0 || vse[i - 1] != '\0')
            continue;
        qsizetype k = i + oznaka.size();
        QList<QByteArray> deli;
        for (int del = 0; del < 3; ++del) {
            const qsizetype konec = stevilo(vse, k);
            if (konec < 0)
                break;
            deli << vse.sliced(k, konec - k).toByteArray();
            k = konec;
            if (del < 2) {
                if (k >= vse.size() || vse[k] != '.')
                    break;
                ++k;
            }
        }
        if (deli.size() == 3 && k < vse.size() && !jeStevka(vse[k]) && vse[k] != '.')
            return QString::fromLatin1(deli.join('.') + ".0");
    }
    return {};
}

QString verzijaTlsKnjiznic(const QString &mapa) {
    if (!QFile::exists(mapa + tlsknjiznice::libssl) ||
        !QFile::exists(mapa + tlsknjiznice::libcrypto))
        return {};
    return verzijaLibcrypto(mapa + tlsknjiznice::libcrypto);
}

bool naloziTlsKnjiznice(const QString &mapa) {
    const QByteArray crypto = QFile::encodeName(mapa + tlsknjiznice::libcrypto);
    const QByteArray ssl = QFile::encodeName(mapa + tlsknjiznice::libssl);
    if (!QFile::exists(mapa + tlsknjiznice::libcrypto) ||
        !QFile::exists(mapa + tlsknjiznice::libssl))
        return false;
    // The handles are kept for the life of the process.
    void *c = ::dlopen(crypto.constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!c)
        return false;
    if (!::dlopen(ssl.constData(), RTLD_NOW | RTLD_GLOBAL)) {
        // Without its libssl the folder's libcrypto would be paired with the system's libssl.
        ::dlclose(c);
        return false;
    }
    nalozenPar() = {ssl.toStdString(), crypto.toStdString()};
    return true;
}

// Qt 6.4's TLS backend does not ask for OpenSSL by soname, which would find the pair loaded
// above: it asks for "libcrypto.so" and "libssl.so" (the development names), then loads
// whatever it finds in the system's library folders by full path, which loads a second OpenSSL
// beside the folder's. So the program answers those requests itself: this definition, exported
// from the executable (see CMakeLists.txt), comes before the C library's for every library in
// the process. Any other request goes on unchanged.
extern "C" void *dlopen(const char *ime, int zastavice) {
    const NalozenPar &par = nalozenPar();
    if (ime && !par.ssl.empty() && !std::strchr(ime, '/')) {
        const std::string_view i(ime);
        if (i == "libssl.so" || i == "libssl.so.3")
            return praviDlopen()(par.ssl.c_str(), zastavice);
        if (i == "libcrypto.so" || i == "libcrypto.so.3")
            return praviDlopen()(par.crypto.c_str(), zastavice);
    }
    return praviDlopen()(ime, zastavice);
}
