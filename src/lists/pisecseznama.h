#pragma once

#include "listformat.h"
#include "obdelava.h"
#include "pisanjevozadju.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

class QIODevice;

// The corrected list, written as processing hands over its rows: the encoding's mark, the header
// record, then every payment line as "POD;" + tax number + ";" + amount + ";" + plan code, each
// line followed by CR LF, in the encoding the list was read in. Written in large pieces.
class PisecSeznama : public PrejemnikVrstic {
public:
    PisecSeznama(QIODevice &izhod, KodiranjeSeznama kodiranje);
    void zacni(QStringView glava, QStringView nacrt) override;
    void vrstica(const VrsticaPrehoda &v) override;
    void koncaj(qsizetype vrstic) override;
    // Every byte so far reached the device (the writes handed over are waited for).
    bool zapisano();

private:
    void dodaj(const Polje &p);
    void dodajAscii(std::string_view s);
    void konecVrstice();
    void dodajBajte(const char *b, qsizetype n);
    QByteArray pisi(QByteArray b, qsizetype n);
    void izprazni();

    QIODevice &m_izhod;
    std::optional<PisanjeVOzadju> m_ozadje; // for a file: its writes on a thread of their own
    const bool m_1250;
    QStringEncoder m_koder;
    QByteArray m_bajti; // the bytes not yet written (the mark, windows-1250), m_n of them
    qsizetype m_n = 0;
    QByteArray m_kos;   // a field of text encoded to windows-1250
    QString m_znaki;    // any other encoding, encoded a piece at a time
    QByteArray m_konec; // ";" + plan code + CR LF, in windows-1250
    QString m_konecZnaki;
    bool m_zapisano = true;
};
