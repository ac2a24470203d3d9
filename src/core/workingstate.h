#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class IniFile;

// The state that every subsystem shares. The shell owns it and hands a WorkingState& to every
// window and routine that needs it; none of them knows who holds it.
class WorkingState {
public:
    WorkingState();
    virtual ~WorkingState();
    WorkingState(const WorkingState &) = delete;
    WorkingState &operator=(const WorkingState &) = delete;

    QString tempPath;     // temporary folder, exactly one trailing '/'
    QString completeName; // full path of the running program file
    QString fileName;     // program file name without folder and extension
    QString pathName;     // program folder, trailing '/'
    QString fileExt;      // extension of the program file with its point (may be empty)

    // The selected company.
    QString naziv;
    QString naslov;
    QString email;
    QString davcna;  // 8 characters
    QString pogodba; // 9 characters
    QString k_ime;
    QString k_priimek;
    QString k_tel;
    QString email_smtp;
    QString email_username;
    QString email_password; // plain
    QString email_sec_type; // "BREZ", "STARTTLS" or "SSL/TLS"
    qint32 email_port = 0;
    bool email_user_required = false;

    // The list being processed.
    QString seznamFileName; // without folder; its working copy in tempPath bears this name
    QString seznamFileExt;  // ".csv" or ".dat", lower case
    QString seznamFullName; // as it was opened
    QString seznamFName;
    QString firmaTxt; // display name of the selected company
    // The list being processed. Processing reads the list from its file and writes the corrected
    // list and the report as it goes; afterwards this holds the header record alone. A list held
    // as lines (obdelajSeznam over `seznam`) has all its lines here, and its report's in `izpis`.
    QStringList seznam;
    qint32 placnik = -1;
    QString datum; // "dd.MM.yyyy"
    QString index; // submission number in decimal
    qint32 fileSize = 0;
    bool izbira = false;
    QStringList napake;
    QStringList izpis;

    // Proxy detected at creation.
    QString pHost;
    qint32 pPort = 0;
    bool pEnabled = false;

    std::unique_ptr<IniFile> ini; // the open Taborin.ini
    bool showAgreement = true;
    bool zapri = false;
    bool reboot_required = false;
    bool je_izbrano_Podjetje = false;
    bool je_privzeta_posta = false;
    QString appVersion;        // "major.minor.release"
    QString pokojninski_nacrt; // "01" or "03"
};
