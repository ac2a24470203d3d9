#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class WorkingState;

// The attached list as the recipient gets it.
struct Priponka {
    QString ime;        // file name shown to the recipient
    QByteArray vsebina; // the file's bytes, unchanged
};

// One mail, ready to be written out. The same address stands in From, Sender and Reply-To and is
// the envelope sender; there is exactly one recipient.
struct MailSporocilo {
    QString od;
    QString prejemnik;
    QString povratnica; // read-receipt address; empty: no read receipt is asked for
    QString zadeva;
    QStringList telo; // one entry per line
    std::optional<Priponka> priponka;
    QDateTime datum;   // the Date header
    QString messageId; // without the angle brackets
    QByteArray meja;   // multipart boundary; must not occur in the encoded parts
};

// The Subject of the list mail.
QString zadevaSeznama(const WorkingState &s);

// The body of the list mail: the contact, the company, the program version and the error lines
// of the processing.
QStringList teloSeznama(const WorkingState &s);

// The file name the recipient sees: the contract number without its leading zeros, "_", and the
// attached file's name.
QString imePriponke(const QString &pogodba, const QString &imeDatoteke);

// The list mail for the state, addressed to `prejemnik`, with the attached list. Pure: the date,
// Message-ID and boundary are those given, so equal inputs give equal mails.
MailSporocilo pripraviMailVsebino(const WorkingState &s, const QString &prejemnik,
                                  Priponka priponka, const QDateTime &datum,
                                  const QString &messageId, const QByteArray &meja);

// The one-line test mail: from and to the company's own address, no attachment, no read receipt.
MailSporocilo testniMail(const WorkingState &s, const QDateTime &datum, const QString &messageId);

// The mail as it goes on the wire after DATA (before dot-stuffing): headers and MIME parts, every
// line ending in CR LF.
QByteArray sestaviSporocilo(const MailSporocilo &m);

// A fresh Message-ID for a mail sent from `od`, and a fresh boundary.
QString novMessageId(const QString &od);
// The Message-ID header's value exactly as the mail carries it: the id in angle brackets.
QString glavaMessageId(const QString &messageId);
QByteArray novaMeja();

// The Date header's value for a moment, in RFC 5322 form with the local offset.
QByteArray datumGlave(const QDateTime &cas);
