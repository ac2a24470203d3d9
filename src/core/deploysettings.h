#pragma once

#include <QString>

// Values fixed for a delivery, read from Taborin.deploy.ini (see pot()). Nothing here is built
// into the code; an empty value means the delivery does without that endpoint.
struct DeploySettings {
    QString default_recipient; // the insurer's submission mailbox
    QString ftp_addr;          // update server host[:port]; empty: no update check
    QString ftp_user;
    QString ftp_pass;
    QString ftp_path;
    QString ftp_tls; // "required" (also when empty or unknown): FTP over TLS; "no": plain FTP
    QString preset_smtp_host;        // the preset mail account offered to companies
    QString preset_smtp_former_host; // the host the preset account used before
    QString preset_smtp_user;
    QString preset_smtp_password;
    QString instructions_url;
    QString terms_file;    // a windows-1250 HTML page beside the program that replaces the terms
    QString publisher_key; // base64 of the raw 32-byte Ed25519 key that signs update files
    QString ca_file;       // extra trusted CA certificates (tests); a relative path is taken
                           // from the folder of the settings file

    // Reads the file; a missing or unreadable file gives empty values.
    static DeploySettings load(const QString &path);

    // The file of this delivery: beside the program (`mapaPrograma`, with a trailing '/'), or,
    // for a program installed from a package (`paket`), Taborin.deploy.ini in the system's
    // configuration folder, which the package manager keeps across upgrades.
    static QString pot(const QString &mapaPrograma, bool paket);

    // The settings of this run: loaded by the program at start, replaced by tests.
    static const DeploySettings &current();
    static void setCurrent(DeploySettings settings);
};
