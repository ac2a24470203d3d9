/*
 * Builds the list mail and the test mail from the working state and writes them out as the bytes
 * sent after DATA. pripraviMailVsebino and testniMail fill a MailSporocilo. sestaviSporocilo then
 * writes its headers and either one quoted-printable text part or a multipart/mixed body with the
 * list as a base64 attachment, leaving the encoding to the mime helpers. The date, Message-ID and
 * boundary are made by datumGlave, novMessageId and novaMeja; callers make them once and pass them
 * in.
 */
#include "mailvsebina.h"

#include "mime.h"
#include "workingstate.h"

#include <QLocale>
#include <QTimeZone>
#include <QUuid>

namespace {

const QString kBlank = QStringLiteral(" ");

// mime::cistNaslov drops control and line or paragraph separator characters and trims, so an
// address cannot end the header line early.
QByteArray naslovGlava(QByteArrayView ime, const QString &naslov) {
    return ime.toByteArray() + ": " + mime::cistNaslov(naslov).toUtf8() + "\r\n";
}

QString domenaIz(const QString &naslov) {
    const qsizetype afna = naslov.lastIndexOf(u'@');
    QString domena;
    if (afna >= 0) {
        for (QChar c : naslov.mid(afna + 1)) {
            if (c.isLetterOrNumber() && c.unicode() < 0x80)
                domena.append(c);
            else if (c == u'.' || c == u'-')
                domena.append(c);
        }
    }
    return domena.isEmpty() ? QStringLiteral("localhost") : domena;
}

// Each line is converted to windows-1250 and quoted-printable encoded on its own, then ended with
// CR LF, matching the charset the text part declares.
QByteArray besedilniDel(const QStringList &vrstice) {
    QByteArray out;
    for (const QString &v : vrstice) {
        out += mime::quotedPrintable(mime::windows1250(v));
        out += "\r\n";
    }
    return out;
}

} // namespace

QString zadevaSeznama(const WorkingState &s) {
    return QStringLiteral("Nakazilo premije - ") + s.naziv + QStringLiteral(" (") + s.davcna +
           QStringLiteral(")");
}

// The kBlank entries are lines holding a single space; they separate the groups of fields, and the
// processing's error lines follow the last three.
QStringList teloSeznama(const WorkingState &s) {
    QStringList t;
    t << QStringLiteral("Kontaktna oseba")
      << QStringLiteral("Ime in priimek: ") + s.k_ime + kBlank + s.k_priimek
      << QStringLiteral("Telefonska številka: ") + s.k_tel << kBlank << QStringLiteral("Podjetje ")
      << QStringLiteral("Naziv: ") + s.naziv << QStringLiteral("Naslov: ") + s.naslov
      << QStringLiteral("Davčna številka: ") + s.davcna
      << QStringLiteral("Številka pogodbe: ") + s.pogodba << kBlank
      << QStringLiteral("Verzija programa: ") + s.appVersion << kBlank << kBlank << kBlank;
    t += s.napake;
    return t;
}

// Only leading zeros are stripped: "00123" with "seznam.csv" gives "123_seznam.csv", while a
// contract of only zeros gives "_seznam.csv".
QString imePriponke(const QString &pogodba, const QString &imeDatoteke) {
    qsizetype i = 0;
    while (i < pogodba.size() && pogodba[i] == u'0')
        ++i;
    return pogodba.mid(i) + u'_' + imeDatoteke;
}

MailSporocilo pripraviMailVsebino(const WorkingState &s, const QString &prejemnik,
                                  Priponka priponka, const QDateTime &datum,
                                  const QString &messageId, const QByteArray &meja) {
    MailSporocilo m;
    m.od = s.email;
    m.prejemnik = prejemnik;
    m.povratnica = s.email;
    m.zadeva = zadevaSeznama(s);
    m.telo = teloSeznama(s);
    m.priponka = std::move(priponka);
    m.datum = datum;
    m.messageId = messageId;
    m.meja = meja;
    return m;
}

// povratnica and priponka stay empty, so sestaviSporocilo writes no receipt headers and only a
// single text part.
MailSporocilo testniMail(const WorkingState &s, const QDateTime &datum, const QString &messageId) {
    MailSporocilo m;
    m.od = s.email;
    m.prejemnik = s.email;
    m.zadeva = QStringLiteral("Testna pošta iz Taborin aplikacije");
    m.telo = {
        QStringLiteral("Test pošiljanja elektronske pošte iz aplikacije Taborin je uspešen.")};
    m.datum = datum;
    m.messageId = messageId;
    return m;
}

QByteArray datumGlave(const QDateTime &cas) {
    const QDateTime lokalni = cas.toLocalTime();
    // The offset is in minutes. For example 7200 s gives "+0200" and -5400 s gives -90, written as
    // "-0130". The C locale keeps the day and month names in English.
    const int odmik = lokalni.offsetFromUtc() / 60;
    const int absOdmik = odmik < 0 ? -odmik : odmik;
    const QString besedilo =
        QLocale::c().toString(lokalni, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) +
        (odmik < 0 ? u'-' : u'+') +
        QStringLiteral("%1%2")
            .arg(absOdmik / 60, 2, 10, QChar(u'0'))
            .arg(absOdmik % 60, 2, 10, QChar(u'0'));
    return besedilo.toLatin1();
}

QString novMessageId(const QString &od) {
    return QUuid::createUuid().toString(QUuid::Id128) + u'@' + domenaIz(od);
}

QString glavaMessageId(const QString &messageId) {
    return u'<' + mime::cistNaslov(messageId) + u'>';
}

QByteArray novaMeja() {
    // "=_" cannot occur in quoted-printable or Base64 text, so the boundary cannot either.
    return "=_Taborin_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
}

QByteArray sestaviSporocilo(const MailSporocilo &m) {
    QByteArray out;
    out += naslovGlava("From", m.od);
    out += naslovGlava("Sender", m.od);
    out += naslovGlava("Reply-To", m.od);
    out += naslovGlava("To", m.prejemnik);
    out += mime::glava("Subject", m.zadeva) + "\r\n";
    out += "Date: " + datumGlave(m.datum) + "\r\n";
    out += "Message-ID: " + glavaMessageId(m.messageId).toLatin1() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    // The receipt headers are written only when the address is still non-empty after cleaning.
    if (!mime::cistNaslov(m.povratnica).isEmpty()) {
        out += naslovGlava("Disposition-Notification-To", m.povratnica);
        out += naslovGlava("Return-Receipt-To", m.povratnica);
    }

    const QByteArray besedilnaGlava = "Content-Type: text/plain; charset=\"windows-1250\"\r\n"
                                      "Content-Transfer-Encoding: quoted-printable\r\n";
    // Without an attachment, the text part's headers become the message's own, and no boundary is
    // used.
    if (!m.priponka) {
        out += besedilnaGlava + "\r\n";
        out += besedilniDel(m.telo);
        return out;
    }

    // The boundary parameter goes on a folded continuation line, which keeps the header within
    // line length.
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + m.meja + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "\r\n--" + m.meja + "\r\n";
    out += besedilnaGlava + "\r\n";
    out += besedilniDel(m.telo);
    out += "\r\n--" + m.meja + "\r\n";
    out += "Content-Type: text/csv; charset=\"windows-1250\";\r\n name=" +
           mime::parameterIme(m.priponka->ime) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    // parameterFilename supplies its own ";" and line folding before the parameter.
    out += "Content-Disposition: attachment" + mime::parameterFilename(m.priponka->ime) + "\r\n";
    out += "\r\n";
    out += mime::base64Lines(m.priponka->vsebina);
    // The closing delimiter ends with "--" and marks the end of the multipart body.
    out += "\r\n--" + m.meja + "--\r\n";
    return out;
}
