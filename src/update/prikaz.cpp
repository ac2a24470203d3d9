/*
 * Turns the FTP client's states and a transfer's byte counts into Prikaz values for the update
 * window, each value setting only the fields its stage changes. Counts go to the bar in thousands
 * of bytes, rounded by zaokrozi, so a file's size fits the bar's int range.
 */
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
    // Halves go to the even quotient: 2500 / 1000 gives q 2 and r 500, so 2; 3500 / 1000 gives 4.
    if (2 * r > b || (2 * r == b && q % 2 != 0))
        return q + 1;
    return q;
}

qint32 tisociBajtov(qint64 bajti) {
    return qint32(zaokrozi(bajti, 1000));
}

namespace {

// A bar of unknown size stays empty: Qt would show a zero maximum as a busy bar that keeps
// moving after the check has ended.
int maksimumTraka(qint32 fileSize) {
    return fileSize > 0 ? int(fileSize) : 1;
}

int pozicijaTraka(qint64 tisoci, qint32 fileSize) {
    return fileSize > 0 ? int(qMin(tisoci, qint64(fileSize))) : 0;
}

} // namespace

Prikaz prikazZacetka(qint32 fileSize) {
    Prikaz p;
    p.maksimum = maksimumTraka(fileSize);
    p.pozicija = 0;
    p.napredek = QStringLiteral("0%");
    return p;
}

Prikaz prikazNapredka(qint64 prejeto, qint32 fileSize) {
    Prikaz p;
    const qint64 k = zaokrozi(prejeto, 1000);
    p.pozicija = pozicijaTraka(k, fileSize);
    // fileSize counts thousands, so prejeto / (10 × fileSize) is the percentage: 50,000 bytes of a
    // size of 200 give 50000 / 2000 = 25%. An unknown size shows the count over it, as "50/0".
    if (fileSize > 0)
        p.napredek = QString::number(zaokrozi(prejeto, qint64(10) * fileSize)) + u'%';
    else
        p.napredek = QString::number(k) + u'/' + QString::number(fileSize);
    return p;
}

Prikaz prikazKonca(qint32 fileSize) {
    Prikaz p;
    p.pozicija = pozicijaTraka(fileSize, fileSize);
    return p;
}
