#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Prekinitev;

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
        Povezava,      // the server cannot be reached, or the connection broke
        Streznik,      // the server answered with an error (a refused login, a folder it refuses)
        NiDatoteke,    // the server has no such file
        BrezTls,       // TLS is required and the server does not offer it
        Tls,           // the TLS connection failed: the certificate or the handshake
        Nepopolna,     // the file arrived shorter than the server announced it
        Prevelika,     // more bytes than the limit of the transfer: it was stopped at once
        Prekinjeno,    // stopped from outside
        Lokalno,       // a received chunk could not be kept, or libcurl failed itself
        Naslov,        // the server's name is not one
        BrezKnjiznice, // libcurl cannot be loaded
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
// `prekini`, binary transfers, IPv4, optionally explicit FTP over TLS. Every call returns when
// it is done; the events arrive meanwhile on the calling thread, which should not be the one
// that paints windows. A `Prekinitev` ends any call at once from another thread.
class FtpOdjemalec {
public:
    struct Nastavitve {
        QString streznik; // host name, optionally followed by ":port"
        QString uporabnik;
        QString geslo;
        QString mapa; // folder on the server; empty: the account's starting folder
        bool pasivno = true;
        // AUTH TLS before the login and protected data connections; a server without TLS is
        // refused. The certificate must be valid for the host name, issued by a CA of the
        // system or of `caFile`.
        bool tls = true;
        QString caFile;
        QString proxyHost; // an HTTP proxy the connections tunnel through; empty: direct
        int proxyPort = 0;
        // Seconds to wait for a connection, for each reply and on a stalled transfer.
        int mejaCakanja = 60;
    };
    struct Dogodki {
        std::function<void(FtpStanje)> stanje;
        std::function<void()> zacetekPrenosa;
        std::function<void(qint64 prejeto)> napredek; // bytes of this transfer so far
        std::function<void()> konecPrenosa;
    };

    FtpOdjemalec(Nastavitve nastavitve, Dogodki dogodki, std::shared_ptr<Prekinitev> prekinitev);
    ~FtpOdjemalec(); // disconnects
    FtpOdjemalec(const FtpOdjemalec &) = delete;
    FtpOdjemalec &operator=(const FtpOdjemalec &) = delete;

    // Connects, logs in, reads the server's features (EPSV and EPRT are used only when it
    // lists both) and changes to the folder.
    FtpIzid povezi();
    bool povezan() const;

    // The size the server reports for a file in the folder; nothing when it does not tell.
    std::optional<qint64> velikost(const QString &ime);

    // Fetches a file of the folder, handing each chunk to `pisi` (false: the chunk could not be
    // kept, and the transfer stops). A file longer than `najvec` bytes is stopped before the
    // chunk that passes the limit is handed on.
    using Pisi = std::function<bool(QByteArrayView kos)>;
    FtpIzid prenesi(const QString &ime, const Pisi &pisi, qint64 najvec);

    // Fetches a small file into memory; one larger than `najvec` bytes fails (Prevelika).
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

// The version of the libcurl the client loads, as the library itself gives it; nothing when it
// cannot be loaded.
std::optional<QString> verzijaCurl();
