#include "arhivporocil.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

QString kljucArhiva(const QDate &dan, const QString &ime) {
    return dan.toString(QStringLiteral("yyMMdd")) + u' ' + ime;
}

QStringList porocilaVArhivu(const QString &mapa) {
    if (mapa.isEmpty())
        return {}; // QDir would take it for the current folder
    // Without QDir::Hidden and QDir::System, hidden files and special files stay out.
    const QFileInfoList datoteke =
        QDir(mapa).entryInfoList({QStringLiteral("*.htm")}, QDir::Files, QDir::NoSort);
    std::vector<QString> kljuci;
    kljuci.reserve(size_t(datoteke.size()));
    for (const QFileInfo &d : datoteke)
        kljuci.push_back(kljucArhiva(d.lastModified().date(), d.fileName()));
    std::sort(kljuci.begin(), kljuci.end(), [](const QString &a, const QString &b) {
        // Keys that differ only in letter case keep a fixed order between them.
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r != 0 ? r > 0 : a > b;
    });
    QStringList imena;
    imena.reserve(qsizetype(kljuci.size()));
    for (const QString &k : kljuci)
        imena << k.mid(7);
    return imena;
}
