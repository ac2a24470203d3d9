/*
 * Builds, sends and books the list mail and the test mail over one SmtpClient. posljiMail reads
 * the attachment, fills the submission record (m_oddaja) and the message, and zacni hands the
 * message to the client. The client's stage signals become status lines. Its accepted signal runs
 * poSprejemu before the connection closes, which archives the report and a copy of the sent list
 * and then writes the record. Its finished signal becomes konec, which emits the reason, the
 * status lines and koncano. m_vrsta names the send under way and is Nic again after konec.
 */
#include "mailposiljanje.h"

#include "baza.h"
#include "imena.h"
#include "listformat.h"
#include "makereport.h"
#include "okolje.h"
#include "varnedatoteke.h"
#include "verzija.h"
#include "workingstate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

const QString kNapakaSeznama = QStringLiteral("Prišlo je do napake pri pošiljanju seznama!");
const QString kNapakaTesta = QStringLiteral("Prišlo je do napake pri pošiljanju testne el. pošte!");
const QString kPreverite = QStringLiteral("Prosim preverite in popravite nastavitve.");

// Renames `od` to `na`, replacing a file of that name. Nothing happens when `od` is missing.
void preimenujZamenjaj(const QString &od, const QString &na) {
    if (!QFile::exists(od))
        return;
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(na);
    QFile::rename(od, na);
}

} // namespace

void preimenujDatVCsv(const WorkingState &s) {
    // Only a list whose name ends in ".dat", in any letter case, is renamed; any other list is
    // left as it is.
    if (!s.seznamFileName.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        return;
    preimenujZamenjaj(s.tempPath + s.seznamFileName,
                      s.tempPath + zamenjajKoncnico(s.seznamFileName, QStringLiteral(".csv")));
}

QString datotekaPriponke(const WorkingState &s) {
    // A loaded list is attached under its own name with ".csv". A manually entered list gets a
    // suffix from placnik: "_F" for 0 or 1, "_P" for 2, and none for any other value.
    if (s.seznamFileName != imena::rocniVnos)
        return s.tempPath + zamenjajKoncnico(s.seznamFileName, QStringLiteral(".csv"));
    QString pripona;
    if (s.placnik == 0 || s.placnik == 1)
        pripona = QStringLiteral("_F");
    else if (s.placnik == 2)
        pripona = QStringLiteral("_P");
    return s.tempPath + zamenjajKoncnico(imena::rocniVnos, pripona + QStringLiteral(".csv"));
}

QString pripraviDatotekoPriponke(const WorkingState &s) {
    const QString cilj = datotekaPriponke(s);
    // The guard is needed because preimenujZamenjaj removes the target before renaming. When the
    // attachment path equals the manual list's own temp path, a rename onto itself would delete
    // the file.
    if (s.seznamFileName == imena::rocniVnos && cilj != s.tempPath + imena::rocniVnos)
        preimenujZamenjaj(s.tempPath + imena::rocniVnos, cilj);
    return cilj;
}

// The trimmed index gets one leading '0'. A number is rewritten without its own leading zeros: "3"
// gives "03", "007" gives "07" and "12" gives "012". Text that is not a number is kept as trimmed,
// so "A" gives "0A".
QString stevilkaOddaje(const QString &index) {
    bool ok = false;
    const int n = index.trimmed().toInt(&ok);
    return u'0' + (ok ? QString::number(n) : index.trimmed());
}

// With index "3" and list "seznam.csv" this gives "<datum> (03) - " followed by the list name with
// ".htm".
QString imeArhiva(const QString &datum, const QString &index, const QString &seznamFileName) {
    return datum + QStringLiteral(" (") + stevilkaOddaje(index) + QStringLiteral(") - ") +
           zamenjajKoncnico(seznamFileName, QStringLiteral(".htm"));
}

QString sha256Hex(QByteArrayView bajti) {
    // Lower-case hex of the exact bytes. It changes with any byte, including the submission number
    // and line ends.
    return QString::fromLatin1(QCryptographicHash::hash(bajti, QCryptographicHash::Sha256).toHex());
}

// A fingerprint of the list's content that does not depend on its submission number. It hashes the
// lines razberiSeznam yields, with the header's fourth field removed. A list sent again under
// another number therefore hashes the same, which is what potrdiPosiljanje looks up through
// zadnjaOddaja.
QString sha256Seznama(QByteArrayView bajti) {
    QStringList vrstice = razberiSeznam(bajti).vrstice;
    if (!vrstice.isEmpty()) {
        // "QXZ;davcna;ddMMyyyy;0N;…": the fourth field is the submission field.
        QStringList polja = vrstice.front().split(u';');
        // A header of three fields or fewer is hashed as it stands.
        if (polja.size() > 3)
            polja.removeAt(3);
        vrstice.front() = polja.join(u';');
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &v : std::as_const(vrstice)) {
        h.addData(v.toUtf8());
        // A newline follows every line, so the lines "a","b" and the single line "ab" hash
        // differently.
        h.addData("\n");
    }
    return QString::fromLatin1(h.result().toHex());
}

namespace {

// The payment rows of a corrected list as the report shows them: "tax number;amount", the tag
// before them dropped (line 0 is the header record).
QStringList vrsticeIzpisa(QByteArrayView seznam) {
    QStringList vrstice = razberiSeznam(seznam).vrstice;
    // Starts at 1, so the header record keeps its tag.
    for (qsizetype i = 1; i < vrstice.size(); ++i)
        if (vrstice[i].startsWith(QLatin1StringView("POD;")))
            vrstice[i].remove(0, 4);
    return vrstice;
}

} // namespace

Oddaja oddajaSeznama(const WorkingState &s, const Priponka &priponka, const QString &messageId) {
    // Counted from the list attached, which is what goes out: the window program keeps no copy of
    // a processed list's lines.
    const QStringList izpis = vrsticeIzpisa(priponka.vsebina);
    Oddaja o;
    o.davcna = s.davcna;
    o.datum = s.datum;
    o.stevilka = stevilkaOddaje(s.index);
    o.datoteka = priponka.ime;
    // Payment rows only, without the header. Five lines give 4, and a list that yields no lines
    // gives 0 rather than -1.
    o.vrstic = std::max<qsizetype>(izpis.size() - 1, 0);
    o.znesek = zapisiZnesek(vsotaZneskov(izpis).skupaj);
    // sha256 is over the exact bytes sent. sha256Seznama is over the content without the
    // submission field, so two sends of one list share sha256Seznama but not sha256.
    o.sha256 = sha256Hex(priponka.vsebina);
    o.sha256Seznama = sha256Seznama(priponka.vsebina);
    o.messageId = glavaMessageId(messageId);
    o.verzija = verzijaPrograma();
    return o;
}

QString vprasanjePonovnegaPosiljanja(const Oddaja &prej) {
    // The C locale keeps the digits and format the same on every system.
    const QLocale c = QLocale::c();
    return QStringLiteral("Ta seznam je bil že poslan %1 ob %2 (datum plačila %3, oddaja %4, "
                          "datoteka %5).\rAli ga res želite poslati še enkrat?")
        .arg(c.toString(prej.lokalno, QStringLiteral("dd.MM.yyyy")),
             c.toString(prej.lokalno, QStringLiteral("HH:mm")), prej.datum, prej.stevilka,
             prej.datoteka);
}

Izid<QString> arhivirajPorocilo(const WorkingState &s) {
    QFile vir(s.tempPath + imena::porocilo);
    if (!vir.open(QIODevice::ReadOnly))
        return Izid<QString>::napaka(vir.errorString());
    // Never over an archived report: two companies may send a list of one name for one date.
    bool prebrano = true;
    // Copies in chunks of 1 << 20 = 1,048,576 bytes, so the whole report is never held at once.
    const Izid<QByteArray> ime = zapisiNovo(
        QFile::encodeName(s.pathName + imena::arhiv),
        QFile::encodeName(imeArhiva(s.datum, s.index, s.seznamFileName)), [&](QIODevice &kopija) {
            while (!vir.atEnd()) {
                const QByteArray kos = vir.read(1 << 20);
                // An empty read before atEnd means reading failed. prebrano remembers this so the
                // error is taken from the source file, not from the write.
                prebrano = !kos.isEmpty();
                if (!prebrano || kopija.write(kos) != kos.size())
                    return false;
            }
            return true;
        });
    if (!ime)
        return Izid<QString>::napaka(prebrano ? ime.sporocilo() : vir.errorString());
    return QFile::decodeName(*ime);
}

Izid<QString> arhivirajPoslano(const WorkingState &s, const QString &imePorocila,
                               QByteArrayView vsebina) {
    // Named after the archived report with ".csv", so the report and the copy pair up. When the
    // report could not be archived, the name is built as for a report.
    const QString ime = zamenjajKoncnico(
        imePorocila.isEmpty() ? imeArhiva(s.datum, s.index, s.seznamFileName) : imePorocila,
        QStringLiteral(".csv"));
    const Izid<QByteArray> zapisano =
        zapisiNovo(QFile::encodeName(s.pathName + imena::arhiv), QFile::encodeName(ime),
                   [&](QIODevice &kopija) {
                       return kopija.write(vsebina.data(), vsebina.size()) == vsebina.size();
                   });
    if (!zapisano)
        return Izid<QString>::napaka(zapisano.sporocilo());
    return QFile::decodeName(*zapisano);
}

QString opozoriloArhiva(const WorkingState &s, const QString &razlog) {
    return QStringLiteral("Seznam je bil uspešno poslan, vendar poročila ni bilo mogoče shraniti "
                          "v arhiv poročil.\rMapa arhiva: %1\r%2")
        .arg(QDir::toNativeSeparators(s.pathName + imena::arhiv), razlog);
}

QString opozoriloKopije(const WorkingState &s, const QString &razlog) {
    return QStringLiteral("Seznam je bil uspešno poslan, vendar kopije poslanega seznama ni bilo "
                          "mogoče shraniti v arhiv poročil.\rMapa arhiva: %1\r%2")
        .arg(QDir::toNativeSeparators(s.pathName + imena::arhiv), razlog);
}

SmtpSettings pripraviMailNastavitve(const WorkingState &s) {
    SmtpSettings n;
    // The port is cast straight from the state's value.
    n.host = s.email_smtp;
    n.port = static_cast<quint16>(s.email_port);
    n.security = smtpSecurityFromText(s.email_sec_type);
    // Without required sign-in, username and password stay empty. stavekNeuspeha words
    // NoAuthMechanism by whether the username is empty.
    if (s.email_user_required) {
        n.username = s.email_username;
        n.password = s.email_password;
    }
    return n;
}

namespace {

// The password masked, also where a server echoes it back in base64.
QString zakrij(const QString &besedilo, const QString &geslo) {
    if (geslo.isEmpty())
        return besedilo;
    const QString maska = QStringLiteral("****");
    // Plain occurrences are replaced first, case-sensitively. Then each space-separated word that
    // decodes as strict base64 and contains the password's UTF-8 bytes is replaced whole. Words
    // that are not valid base64 are left as they are.
    QStringList besede = QString(besedilo).replace(geslo, maska).split(u' ');
    const QByteArray surovo = geslo.toUtf8();
    for (QString &b : besede) {
        const auto d =
            QByteArray::fromBase64Encoding(b.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (d && d.decoded.contains(surovo))
            b = maska;
    }
    return besede.join(u' ');
}

QString stavekNeuspeha(const SmtpResult &izid, const SmtpSettings &n, const QString &od,
                       const QString &prejemnik) {
    const QString streznik = n.host.trimmed();
    // One sentence per error. SmtpError::None and any value outside the listed ones fall through
    // to the general sentence at the end.
    switch (izid.error) {
    case SmtpError::None:
        break;
    case SmtpError::InvalidArguments:
        return QStringLiteral("Strežnik za odhodno pošto ali elektronski naslov ni vpisan "
                              "pravilno.");
    case SmtpError::HostNotFound:
        return QStringLiteral("Strežnika za odhodno pošto \"%1\" ni mogoče najti.").arg(streznik);
    case SmtpError::ConnectFailed:
        return QStringLiteral("S strežnikom %1 na vratih %2 ni mogoče vzpostaviti povezave.")
            .arg(streznik)
            .arg(n.port);
    case SmtpError::ConnectTimeout:
        return QStringLiteral("Strežnik %1 se na vratih %2 ni odzval v %3 s.")
            .arg(streznik)
            .arg(n.port)
            .arg(n.connectTimeoutMs / 1000.0);
    case SmtpError::ReplyTimeout:
        return QStringLiteral("Strežnik ni pravočasno odgovoril.");
    case SmtpError::ConnectionLost:
        return QStringLiteral("Povezava s strežnikom se je prekinila.");
    case SmtpError::TlsFailed:
        return QStringLiteral("Zaščitene povezave (TLS) s strežnikom ni bilo mogoče vzpostaviti "
                              "ali pa njegovo potrdilo ni veljavno za \"%1\".")
            .arg(streznik);
    case SmtpError::ProtocolError:
        return QStringLiteral("Strežnik je odgovoril v obliki, ki ni v skladu s protokolom SMTP.");
    case SmtpError::GreetingRefused:
        return QStringLiteral("Strežnik ne sprejema povezav.");
    case SmtpError::HeloRefused:
        return QStringLiteral("Strežnik je zavrnil pozdrav (EHLO in HELO).");
    case SmtpError::StartTlsUnavailable:
        return QStringLiteral("Strežnik ne ponuja zaščite STARTTLS; izberite drugo vrsto "
                              "zaščite.");
    case SmtpError::StartTlsRefused:
        return QStringLiteral("Strežnik je zavrnil zaščito STARTTLS.");
    case SmtpError::NoAuthMechanism:
        return n.username.isEmpty()
                   ? QStringLiteral("Strežnik ne ponuja prijave brez uporabniškega imena; "
                                    "označite \"zahtevaj prijavo\" in vpišite uporabniško ime "
                                    "in geslo.")
                   : QStringLiteral("Strežnik ne ponuja nobenega od podprtih načinov prijave.");
    case SmtpError::AuthFailed:
        return QStringLiteral("Strežnik je zavrnil prijavo; preverite uporabniško ime in geslo.");
    case SmtpError::SenderRefused:
        return QStringLiteral("Strežnik je zavrnil pošiljatelja %1.").arg(od);
    case SmtpError::RecipientRefused:
        return QStringLiteral("Strežnik je zavrnil prejemnika %1.").arg(prejemnik);
    case SmtpError::DataRefused:
        return QStringLiteral("Strežnik ni sprejel vsebine sporočila.");
    case SmtpError::MessageRefused:
        return QStringLiteral("Strežnik je zavrnil poslano sporočilo.");
    }
    return QStringLiteral("Pošiljanje ni uspelo.");
}

} // namespace

QString razlogNeuspeha(const SmtpResult &izid, const SmtpSettings &nastavitve, const QString &od,
                       const QString &prejemnik) {
    QString r = stavekNeuspeha(izid, nastavitve, od, prejemnik);
    // A reply code above zero means the server answered, and its code and text are shown.
    // Otherwise the system's detail is added only for the four connection-level errors.
    if (izid.replyCode > 0) {
        r += QStringLiteral("\rOdgovor strežnika: ") + QString::number(izid.replyCode);
        if (!izid.replyText.isEmpty())
            r += u' ' + izid.replyText;
    } else {
        switch (izid.error) {
        // The system's own words on a failed connection.
        case SmtpError::HostNotFound:
        case SmtpError::ConnectFailed:
        case SmtpError::ConnectionLost:
        case SmtpError::TlsFailed:
            if (!izid.detail.isEmpty())
                r += QStringLiteral("\rSistemsko sporočilo: ") + izid.detail;
            break;
        default:
            break;
        }
    }
    // Masking runs last, so it also covers the server's reply and the system detail.
    return zakrij(r, nastavitve.password);
}

MailPosiljanje::MailPosiljanje(QObject *parent) : QObject(parent) {
    connect(&m_client, &SmtpClient::stage, this,
            [this](SmtpStage stopnja, const QString &) { naStopnjo(stopnja); });
    connect(&m_client, &SmtpClient::transferStarted, this, [this] {
        // Cleared at the start of each transfer, so the closing status lines show only once
        // poSprejemu has booked this send.
        m_uspeh = false;
        Q_EMIT status1(QStringLiteral("Pošiljam...."));
    });
    // Direct, so the bookkeeping runs before the connection is closed.
    connect(&m_client, &SmtpClient::accepted, this, &MailPosiljanje::poSprejemu,
            Qt::DirectConnection);
    // Three outcomes: the transfer failed; the server accepted but the record could not be written
    // (m_napakaZapisa was set in poSprejemu); or the send succeeded. The handler acts only while
    // posilja() holds.
    connect(&m_client, &SmtpClient::finished, this, [this](const SmtpResult &izid) {
        if (!posilja())
            return;
        if (!izid.ok)
            konec(false, razlogNeuspeha(izid, m_nastavitve, m_od, m_prejemnik));
        else if (!m_napakaZapisa.isEmpty())
            // The server's receipt is shown here, since it could not be kept.
            konec(false,
                  QStringLiteral("Strežnik je seznam sprejel, vendar oddaje ni bilo "
                                 "mogoče zapisati v zbirko podatkov (datum plačila %1). "
                                 "Seznama ne pošiljajte znova.\rOdgovor strežnika: "
                                 "%2\rMessage-ID: %3\r%4")
                      .arg(m_oddaja.datum, m_oddaja.odgovor, m_oddaja.messageId, m_napakaZapisa));
        else
            konec(true);
    });
}

void MailPosiljanje::naStopnjo(SmtpStage stopnja) {
    switch (stopnja) {
    case SmtpStage::Resolving:
        Q_EMIT status1(QStringLiteral("Iskanje..."));
        break;
    case SmtpStage::Connecting:
        Q_EMIT status1(QStringLiteral("Povezovanje..."));
        break;
    case SmtpStage::Connected:
        Q_EMIT status1(QStringLiteral("Povezava vzpostavljena"));
        break;
    case SmtpStage::Disconnecting:
        // The closing stages are shown only after a booked list send. A test send never sets
        // m_uspeh, so it never shows them.
        if (m_uspeh)
            Q_EMIT status1(QStringLiteral("Povezava se zaključuje..."));
        break;
    case SmtpStage::Disconnected:
        if (m_uspeh)
            Q_EMIT status1(QStringLiteral("Povezava zaključena"));
        break;
    case SmtpStage::Text:
        Q_EMIT status1(QStringLiteral("Status"));
        break;
    }
}

void MailPosiljanje::poSprejemu(const QString &odgovor) {
    // Runs for list sends only. The test mail has nothing to archive or record.
    if (m_vrsta != Vrsta::Seznam || !m_stanje)
        return;
    const WorkingState &s = *m_stanje;
    m_sprejeto = true;
    Q_EMIT status1(QStringLiteral("Uspešno poslano."));
    m_oddaja.odgovor = odgovor;
    // Both are stored: UTC, and local time for the repeat-send question.
    m_oddaja.cas = QDateTime::currentDateTimeUtc();
    m_oddaja.lokalno = m_oddaja.cas.toLocalTime();
    // Archived first, so the record names what the archive holds. The archive keeps both also
    // when the record fails: the mail went out, and they are the proof of it.
    QStringList opozorila;
    if (const Izid<QString> porocilo = arhivirajPorocilo(s))
        m_oddaja.porocilo = *porocilo;
    else
        opozorila << opozoriloArhiva(s, porocilo.sporocilo());
    if (const Izid<QString> kopija = arhivirajPoslano(s, m_oddaja.porocilo, m_poslano))
        m_oddaja.kopija = *kopija;
    else
        opozorila << opozoriloKopije(s, kopija.sporocilo());
    // Empty when both the report and the copy were archived. Two warnings are separated by a blank
    // line.
    m_opozorilo = opozorila.join(QStringLiteral("\r\r"));
    const Izid<qint64> zapisano =
        zapisOddaje ? zapisOddaje(m_oddaja) : Izid<qint64>::napaka(zbirkaNiOdprta);
    if (!zapisano) {
        // The mail went out but is not recorded: reported as a failed send that must not be
        // repeated, and the intermediate files are kept.
        m_napakaZapisa = zapisano.sporocilo();
        return;
    }
    m_oddaja.ID = *zapisano;
    izbrisiVmesneDatoteke(s);
    // The only place m_uspeh becomes true: after acceptance, archiving and a written record.
    m_uspeh = true;
}

void MailPosiljanje::zacni(Vrsta vrsta, const QByteArray &sporocilo, const QString &od,
                           const QString &prejemnik, const SmtpSettings &nastavitve) {
    // Settings and addresses are kept so razlogNeuspeha can name the server, port, sender and
    // recipient when finished arrives.
    m_vrsta = vrsta;
    m_nastavitve = nastavitve;
    m_od = od;
    m_prejemnik = prejemnik;
    m_client.send(sporocilo, od, prejemnik, nastavitve);
}

void MailPosiljanje::konec(bool ok, const QString &zakaj) {
    // Reset before anything is emitted, so a slot reacting to these signals sees no send under
    // way.
    const Vrsta vrsta = std::exchange(m_vrsta, Vrsta::Nic);
    m_stanje = nullptr;
    // A reason is emitted only on failure and only when there is text. It comes before the status
    // lines and koncano, which TEmailFrm1 answers by enabling "Zapri".
    if (!ok && !zakaj.isEmpty())
        Q_EMIT razlog(zakaj);
    if (vrsta == Vrsta::Seznam) {
        if (ok) {
            Q_EMIT status1(QStringLiteral("Poslano."));
        } else {
            m_uspeh = false;
            Q_EMIT status1(kNapakaSeznama);
            Q_EMIT status2(kPreverite);
        }
    } else if (ok) {
        Q_EMIT status1(QStringLiteral("Poslano. Prosim preverite za testno el. pošto na"));
        // The test went to the sender's own address, shown so the user knows where to look.
        Q_EMIT status2(m_naslovTesta);
    } else {
        Q_EMIT status1(kNapakaTesta);
        Q_EMIT status2(kPreverite);
    }
    Q_EMIT koncano();
}

void MailPosiljanje::prekini() {
    // Aborts only a client that is busy, so an idle call does nothing.
    if (m_client.isBusy())
        m_client.abort();
}

void MailPosiljanje::posljiMail(WorkingState &s, const QString &prejemnik) {
    // A send still running is cut and reported ended before this one begins.
    prekini();
    ponastavi();
    m_napakaZapisa.clear();

    SmtpSettings nastavitve = pripraviMailNastavitve(s);
    // Five seconds to connect, for the list mail only. The test mail keeps the timeout
    // pripraviMailNastavitve leaves.
    nastavitve.connectTimeoutMs = 5000;
    nastavitve.limits = casovneMeje;
    const QString pot = pripraviDatotekoPriponke(s);

    QFile datoteka(pot);
    if (!datoteka.open(QIODevice::ReadOnly)) {
        // Set so konec reports this as a failed list send rather than a test.
        m_vrsta = Vrsta::Seznam;
        konec(false, QStringLiteral("Datoteke seznama \"%1\" ni mogoče prebrati.\r%2")
                         .arg(QDir::toNativeSeparators(pot), datoteka.errorString()));
        return;
    }
    // The whole file is read once. The record, the archived copy (m_poslano) and the attachment
    // all come from these same bytes.
    Priponka priponka{imePriponke(s.pogodba, QFileInfo(pot).fileName()), datoteka.readAll()};
    datoteka.close();
    const QString messageId = novMessageId(s.email);
    // Built before priponka is moved into the message below.
    m_oddaja = oddajaSeznama(s, priponka, messageId);
    m_poslano = priponka.vsebina;
    const MailSporocilo m = pripraviMailVsebino(
        s, prejemnik, std::move(priponka), QDateTime::currentDateTime(), messageId, novaMeja());
    // Set only once the message is ready. poSprejemu needs it, and konec clears it.
    m_stanje = &s;
    zacni(Vrsta::Seznam, sestaviSporocilo(m), s.email, prejemnik, nastavitve);
}

void MailPosiljanje::posljiTestniMail(WorkingState &s) {
    prekini();
    m_napakaZapisa.clear();
    const MailSporocilo m = testniMail(s, QDateTime::currentDateTime(), novMessageId(s.email));
    SmtpSettings nastavitve = pripraviMailNastavitve(s);
    nastavitve.limits = casovneMeje;
    m_naslovTesta = s.email;
    // No state for a test: nothing is archived or recorded, and the mail goes from and to the
    // user's own address.
    m_stanje = nullptr;
    Q_EMIT status1(QStringLiteral("Vzpostavljanje povezave...."));
    zacni(Vrsta::Test, sestaviSporocilo(m), s.email, s.email, nastavitve);
}
