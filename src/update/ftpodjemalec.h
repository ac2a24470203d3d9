#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the FTP client reports about its connection and transfers.
enum class FtpStanje {
    Iskanje,         // resolving the host name
    Povezovanje,     // connecting
    Povezan,         // connected: the server has greeted
    Prenos,          // a data transfer begins
    PrenosKoncan,    // the data transfer has finished
    PrenosPrekinjen, // the data transfer was aborted
    Zapiranje,       // disconnecting
    Zaprto,          // disconnected
};

struct FtpNapaka {
    enum class Vrsta {
        Povezava,     // the server cannot be reached, or the connection broke
        Streznik,     // the server answered with an error (a refused login, a folder it refuses)
        NiDatoteke,   // the server has no such file
        Nadaljevanje, // the server cannot continue a transfer (it refuses REST)
        Prekinjeno,   // the file arrived shorter than the server announced it
        Lokalno,      // a local file cannot be written, or there is no FTP library
    };
    Vrsta vrsta;
    QString opis; // the library's own words, for diagnostics; never holds the password
};

// The outcome of one FTP operation: success, or the failure and its kind.
class FtpIzid {
public:
    FtpIzid() = default;
    FtpIzid(FtpNapaka napaka) : m_napaka(std::move(napaka)) {}
    bool uspeh() const { return !m_napaka; }
    explicit operator bool() const { return uspeh(); }
    // Only after a failure.
    const FtpNapaka &napaka() const { return *m_napaka; }

private:
    std::optional<FtpNapaka> m_napaka;
};

// An FTP client over libcurl for the update: one control connection, kept from `povezi` to
// `prekini`, binary transfers, IPv4. Every call blocks until it is done; the events arrive
// meanwhile on the calling thread.
class FtpOdjemalec {
public:
    struct Nastavitve {
        QString streznik; // host name, optionally followed by ":port"
        QString uporabnik;
        QString geslo;
        QString mapa; // folder on the server; empty: the account's starting folder
        bool pasivno = true;
        QString proxyHost; // an HTTP proxy the connections tunnel through; empty: direct
        int proxyPort = 0;
        // Seconds to wait for a connection, for each reply and on a stalled transfer. The update
        // window has no close box: a server that falls silent must not hold it for good.
        int mejaCakanja = 60;
    };
    struct Dogodki {
        std::function<void(FtpStanje)> stanje;
        std::function<void()> zacetekPrenosa;
        std::function<void(qint64 prejeto)> napredek; // bytes of this transfer so far
        std::function<void()> konecPrenosa;
        std::function<void()> utrip; // often while a call waits, at least about once a second
    };

    FtpOdjemalec(Nastavitve nastavitve, Dogodki dogodki);
    ~FtpOdjemalec(); // disconnects
    FtpOdjemalec(const FtpOdjemalec &) = delete;
    FtpOdjemalec &operator=(const FtpOdjemalec &) = delete;

    // Connects, logs in, reads the server's features (EPSV and EPRT are used only when it
    // lists both) and changes to the folder.
    FtpIzid povezi();
    bool povezan() const;

    // The size the server reports for a file in the folder; nothing when it does not tell.
    std::optional<qint64> velikost(const QString &ime);

    // Fetches a file of the folder into `cilj`. With `nadaljuj` an existing `cilj` is
    // continued from its end (REST); otherwise it is replaced.
    FtpIzid prenesi(const QString &ime, const QString &cilj, bool nadaljuj = false);

    // Fetches a small file into memory; one larger than `najvec` bytes fails.
    struct Vsebina {
        FtpIzid izid;
        QByteArray podatki;
    };
    Vsebina prenesiVPomnilnik(const QString &ime, qsizetype najvec);

    // Says goodbye (QUIT) and closes the connection.
    void prekini();

private:
    struct Zasebno;
    std::unique_ptr<Zasebno> d;
};
