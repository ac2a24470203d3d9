#include "prikaz.h"

QString besediloStanja(FtpStanje stanje) {
    switch (stanje) {
    case FtpStanje::Iskanje:
        return QStringLiteral("Iskanje...");
    case FtpStanje::Povezovanje:
        return QStringLiteral("Povezovanje...");
    case FtpStanje::Povezan:
        return QStringLiteral("Povezava vzpostavljena");
    case FtpStanje::Prenos:
        return QStringLiteral("Prenos...");
    case FtpStanje::PrenosKoncan:
        return QStringLiteral("V pripravljenosti");
    case FtpStanje::PrenosPrekinjen:
        return QStringLiteral("Povezava prekinjena");
    case FtpStanje::Zapiranje:
        return QStringLiteral("Povezava se zaključuje...");
    case FtpStanje::Zaprto:
        return QStringLiteral("Povezava zaključena");
    }
    return {};
}

qint64 zaokrozi(qint64 a, qint64 b) {
    const qint64 q = a / b, r = a % b;
    if (2 * r > b || (2 * r == b && q % 2 != 0))
        return q + 1;
    return q;
}

qint32 tisociBajtov(qint64 bajti) {
    return qint32(zaokrozi(bajti, 1000));
}

Prikaz prikazNapredka(qint64 prejeto, qint32 fileSize) {
    Prikaz p;
    const qint64 k = zaokrozi(prejeto, 1000);
    p.pozicija = int(k);
    if (fileSize > 0)
        p.napredek = QString::number(zaokrozi(prejeto, qint64(10) * fileSize)) + u'%';
    else
        p.napredek = QString::number(k) + u'/' + QString::number(fileSize);
    return p;
}
