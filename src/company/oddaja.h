#pragma once

#include <QDateTime>
#include <QString>

// One list that the company's mail server accepted for the insurer: what went out, when, and the
// server's receipt for it. A row of the table `oddaje`; nothing changes or deletes one.
struct Oddaja {
    qint64 ID = 0;
    QString davcna;    // the company's tax number
    QString datum;     // the payment date, "dd.MM.yyyy"
    QString stevilka;  // the submission field of the list's header: "01", "02", …
    QString datoteka;  // the attachment's file name, as the insurer got it
    qint64 vrstic = 0; // payment rows
    QString znesek;    // their sum, "1234,56"
    QString sha256;    // of the attachment's bytes, lower-case hex
    // Of the list itself, its submission field left out: the same list sent again under the next
    // number has the same one (lower-case hex).
    QString sha256Seznama;
    QString messageId; // the mail's Message-ID header, angle brackets included
    QString odgovor;   // the server's reply to the end of the mail: "250 2.0.0 Ok: queued as …"
    QDateTime cas;     // when the server replied, UTC
    QDateTime lokalno; // the same moment as the local clock showed it, with its offset
    QString verzija;   // of the program that sent it
    // In the report archive: the report and the exact bytes sent (empty when they could not be
    // kept there).
    QString porocilo;
    QString kopija;

    bool operator==(const Oddaja &) const = default;
};
