#pragma once

#include "prikaz.h"
#include "zamenjava.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

class FtpOdjemalec;
struct FtpNapaka;
class IniFile;
class WorkingState;

// The update server and the publisher, from the deployment settings.
struct PosodobitevNastavitve {
    QString ftp_addr; // host, optionally ":port"
    QString ftp_user;
    QString ftp_pass;
    QString ftp_path;
    QString publisher_key; // base64 of the 32-byte Ed25519 public key
    // Seconds the check waits for a connection, for each reply of the server and on a transfer
    // that has stopped moving; then it ends as a failed connection.
    int mejaCakanja = 60;
};

// How a check ended.
enum class IzidPosodobitve {
    NiNoveVerzije,   // the program is current; reboot_required tells whether libraries changed
    ProgramZamenjan, // the new program is in place and the terms are to be shown again
    NapakaPovezave,  // the server could not be reached, or it answered with an error
    TihaNapaka,      // any other failure; nothing installed was touched
};

// The lines of a version file: separated by CR LF, LF or CR; a final line break ends the last
// line rather than starting another.
QStringList vrsticeVerzij(const QByteArray &vsebina);

// Passive mode as the settings file sets it: when section FTP holds `passive`, the integer 0
// selects active mode and anything else passive; without the key the mode stays as it was.
bool pasivniNacin(const IniFile &ini, bool dosedanji);

// The check of the update server and the putting in place of what it offers: a missing
// database, the TLS libraries, the program. It lives as long as the update window, so its
// results stay readable between checks.
class Posodobitev {
public:
    explicit Posodobitev(WorkingState &stanje) : m_stanje(stanje) {}

    // Each change of what the window shows.
    std::function<void(const Prikaz &)> obPrikazu;
    // Often while the FTP client waits, so the window can keep painting.
    std::function<void()> obUtripu;
    // How files are renamed into place.
    Preimenuj preimenuj = [](const char *od, const char *na) { return ::rename(od, na); };

    // One check; the connection is closed when it returns.
    IzidPosodobitve preveriPosodobitev(const PosodobitevNastavitve &nastavitve, bool pasivno);

    QString appVer;      // the running program's file version
    QString dllVer;      // the version of the TLS libraries in the program folder, or empty
    QStringList ftpVer;  // the lines of the fetched ver.dat
    qint32 fileSize = 0; // the size of the file being fetched, in thousands of bytes

private:
    using Konec = std::optional<IzidPosodobitve>; // set: the check ends so

    IzidPosodobitve primerjajVerzije();
    Konec posodobiSSL();
    Konec posodobiProgram();
    Konec prenesiBazo();
    // Fetches `<ime>.sig` and then `ime` into `cilj`, and checks the signature; a failure
    // deletes what was fetched, except a program download the next check can continue.
    Konec prenesiPodpisano(const QString &ime, const QString &cilj, std::optional<qint64> velikost,
                           bool nadaljuj, const std::function<void()> &predPreverjanjem = {});
    // A failed transfer: the server's failures are told, the others end the check silently.
    static IzidPosodobitve izidPrenosa(const FtpNapaka &napaka);
    void prikazi(const Prikaz &p) const;

    WorkingState &m_stanje;
    QString m_publisherKey;
    FtpOdjemalec *m_ftp = nullptr;
};
