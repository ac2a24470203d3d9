#pragma once

#include <QString>
#include <QtGlobal>

// One row of the company table `podjetja`, every column. The password is held in plain form;
// where it is kept (the credential store or the `pwd` column) is the database's business.
struct Podjetje {
    qint64 ID = 0; // assigned by the database; 0 for a company not saved yet
    QString ime;
    QString naslov;
    QString e_mail;
    QString davcna;
    QString pogodba;
    QString k_ime;
    QString k_priimek;
    QString k_tel;
    QString smtp;
    bool user_required = false;
    QString username;
    QString geslo; // plain password (the column `pwd` holds it encoded, or nothing)
    int port = 0;
    QString sec_type;

    bool operator==(const Podjetje &) const = default;
};
