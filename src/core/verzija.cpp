#include "verzija.h"

#include <QFile>

#include <cstring>

namespace {
constexpr char predpona[] = "TABORIN_FILE_VERSION=";
// Kept in the binary as it stands, so the version of any program file can be read from it.
[[gnu::used]] constexpr char oznaka[] = "TABORIN_FILE_VERSION=" TABORIN_VERSION;

bool jeVerzija(const QByteArray &v) {
    const QList<QByteArray> deli = v.split('.');
    if (deli.size() != 4)
        return false;
    for (const QByteArray &d : deli) {
        if (d.isEmpty() || d.size() > 5)
            return false;
        for (char c : d)
            if (c < '0' || c > '9')
                return false;
    }
    return true;
}
} // namespace

QString verzijaPrograma() {
    return QString::fromLatin1(oznaka + std::strlen(predpona));
}

std::optional<QString> verzijaDatoteke(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Mapped, not read: a program file is megabytes, and every update check looks it up.
    const uchar *mapa = f.size() > 0 ? f.map(0, f.size()) : nullptr;
    if (!mapa)
        return std::nullopt;
    const QByteArrayView vse(mapa, f.size());
    const QByteArrayView p(predpona);
    for (qsizetype i = vse.indexOf(p); i >= 0; i = vse.indexOf(p, i + 1)) {
        const qsizetype zacetek = i + p.size();
        qsizetype konec = zacetek;
        while (konec < vse.size() && konec - zacetek < 24 &&
               ((vse[konec] >= '0' && vse[konec] <= '9') || vse[konec] == '.'))
            ++konec;
        const QByteArray v = vse.sliced(zacetek, konec - zacetek).toByteArray();
        // The marker ends with the string's terminating zero.
        if (konec < vse.size() && vse[konec] == '\0' && jeVerzija(v))
            return QString::fromLatin1(v);
    }
    return std::nullopt;
}

QString appVersionIz(const QString &stiriDelna) {
    const qsizetype pika = stiriDelna.lastIndexOf(u'.');
    return pika < 0 ? stiriDelna : stiriDelna.left(pika);
}
