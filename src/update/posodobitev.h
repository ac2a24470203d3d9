#pragma once

#include "prikaz.h"
#include "seznamverzij.h"
#include "zamenjava.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class FtpOdjemalec;
struct FtpNapaka;
class IniFile;
class Prekinitev;
class WorkingState;
struct DeploySettings;

// The update server and the publisher, from the deployment settings.
struct PosodobitevNastavitve {
    QString ftp_addr; // host, optionally ":port"
    QString ftp_user;
    QString ftp_pass;
    QString ftp_path;
    QString publisher_key; // base64 of the 32-byte Ed25519 public key
    // Explicit FTP over TLS, required: `ftp_tls` is anything but "no". The password never
    // crosses in clear then, and the server's certificate must be valid for its name.
    bool tls = true;
    QString ca_file; // extra trusted CAs beside the system's
    // Seconds the check waits for a connection, for each reply of the server and on a transfer
    // that has stopped moving; then it ends as a failed connection.
    int mejaCakanja = 60;

    static PosodobitevNastavitve iz(const DeploySettings &d);
};

// The folders and the proxy of a check, taken from the working state when it starts: the check
// runs on a thread of its own and touches nothing of the window program while it runs.
struct PosodobitevMape {
    QString program;   // the running program file (completeName)
    QString pathName;  // settings, database and TLS libraries, with a trailing '/'
    QString tempPath;  // with a trailing '/'
    QString proxyHost; // an HTTP proxy to tunnel through; empty: direct
    int proxyPort = 0;

    static PosodobitevMape iz(const WorkingState &s);
};

// How a check ended.
enum class IzidPosodobitve {
    NiNoveVerzije,   // the program stays; knjizniceZamenjane tells whether libraries changed
    ProgramZamenjan, // the new program is in place and the terms are to be shown again
    NapakaPovezave,  // the server could not be reached, or it answered with an error
    Zavrnjeno,       // nothing more was put in place, for the reason in `razlog`
    Prekinjeno,      // stopped from outside; nothing half-written is left
};

// Passive mode as the settings file sets it: when section FTP holds `passive`, the integer 0
// selects active mode and anything else passive; without the key the mode stays as it was.
bool pasivniNacin(const IniFile &ini, bool dosedanji);

// Removes what an update killed while it put files in place left beside the program and in
// pathName (hidden ".<name>.XXXXXX" files); at start.
void izbrisiNedokoncanePosodobitve(const PosodobitevMape &mape);

// Puts the previous program, kept as "<program>.old" by the update, back in place.
Izid<void> vrniPrejsnjiProgram(const QString &program);

// The check of the update server and the putting in place of what it offers: a missing
// database, the TLS libraries, the program. Everything installed is named, with its SHA-256, in
// a version list signed by the publisher that is neither older than one accepted before nor
// expired.
class Posodobitev {
public:
    explicit Posodobitev(PosodobitevMape mape);
    ~Posodobitev();

    // Each change of what the window shows; on the thread that runs the check.
    std::function<void(const Prikaz &)> obPrikazu;
    // How files are renamed into place.
    Preimenuj preimenuj = [](const char *od, const char *na) { return ::rename(od, na); };
    // Tests only: called with the fetched files once they were checked, before they are put
    // in place.
    std::function<void(const QStringList &poti)> predZamenjavo;
    // Seconds a new program has to answer --version.
    int mejaZagona = 15;

    // One check; the connection is closed when it returns.
    IzidPosodobitve preveriPosodobitev(const PosodobitevNastavitve &nastavitve, bool pasivno);
    // From any thread: the running check ends at once, as Prekinjeno, and so does any later one.
    void prekini();

    QString appVer;                  // the running program's file version
    QString dllVer;                  // the version of the TLS libraries in pathName, or empty
    QStringList ftpVer;              // the lines of the accepted version list
    qint32 fileSize = 0;             // the size of the file being fetched, in thousands of bytes
    bool knjizniceZamenjane = false; // the TLS libraries were replaced: restart
    QString razlog;    // why the check was refused (Zavrnjeno): for the window, in Slovenian
    QString obvestilo; // to tell the user once before going on; empty: nothing to tell

private:
    using Konec = std::optional<IzidPosodobitve>; // set: the check ends so
    using Prenos = std::variant<NovaDatoteka, IzidPosodobitve>;

    IzidPosodobitve primerjajVerzije();
    Konec prenesiSeznam();
    Konec prenesiBazo();
    Konec posodobiSSL();
    Konec posodobiProgram();
    IzidPosodobitve mapaSamoZaBranje(const QString &mapa);
    // Fetches a file the version list names into a new file beside `cilj`, given its permission
    // bits, and compares its digest with the list's.
    Prenos prenesiPreverjeno(const QString &ime, const QString &cilj, mode_t dovoljenja,
                             bool velikostZaPrikaz);
    // Puts checked files in place, then checks them once more where they stand.
    Konec postavi(const std::vector<Zamenjava> &zamenjave, std::vector<NovaDatoteka> &nove);
    IzidPosodobitve izidPrenosa(const FtpNapaka &napaka, const QString &ime);
    IzidPosodobitve zavrni(QString zakaj);
    void prikazi(const Prikaz &p) const;

    PosodobitevMape m_mape;
    std::shared_ptr<Prekinitev> m_prekinitev;
    QByteArray m_kljuc;
    SeznamVerzij m_seznam;
    FtpOdjemalec *m_ftp = nullptr;
};
