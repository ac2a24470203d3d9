#pragma once

#include "izid.h"
#include "mailvsebina.h"
#include "oddaja.h"
#include "smtpclient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class WorkingState;

// A list that came as a .dat file is sent under the same name with ".csv". Renames the working
// copy in the temporary folder; a file of the new name left from an earlier list is replaced,
// so that the list just processed is the one sent.
void preimenujDatVCsv(const WorkingState &s);

// The file the list mail attaches (full path). A hand-entered list "rocni_vnos.csv" is renamed
// first to "rocni_vnos_F.csv" or "rocni_vnos_P.csv" by payer kind.
QString pripraviDatotekoPriponke(const WorkingState &s);
// The same path, without renaming anything.
QString datotekaPriponke(const WorkingState &s);

// The submission field of a list's header, as the archive names it too: "0" and the submission
// number ("01", "02", …, "010").
QString stevilkaOddaje(const QString &index);

// The name of the archived report: date, " (", the submission field, ") - " and the list's file
// name with ".htm".
QString imeArhiva(const QString &datum, const QString &index, const QString &seznamFileName);

// SHA-256 of bytes, in lower-case hex.
QString sha256Hex(QByteArrayView bajti);
// SHA-256 of a list file's lines as text (in whatever encoding they came), its header's submission
// field left out: the same list processed and sent again under the next number gives the same.
QString sha256Seznama(QByteArrayView bajti);

// The record of the list mail for the state, before it is sent: the company, the payment, the
// attachment as it goes out, the rows and sum of the list attached as its report shows them, the
// mail's Message-ID (without angle brackets, as pripraviMailVsebino takes it) and this program's
// version. What the server says, and when, is added once it has accepted the mail.
Oddaja oddajaSeznama(const WorkingState &s, const Priponka &priponka, const QString &messageId);

// The question before a list goes out whose content was sent before for the company: when, and
// under which payment date, number and name.
QString vprasanjePonovnegaPosiljanja(const Oddaja &prej);

// Copies the report into the archive folder under its archive name, complete or not at all. An
// archived report is never replaced: when the name is taken, " (2)", " (3)", … goes before ".htm".
// The name used; a failure carries the reason, and the submission counts all the same.
Izid<QString> arhivirajPorocilo(const WorkingState &s);

// Keeps the exact bytes of a sent list in the archive folder, beside its report: the report's
// name `imePorocila` with ".csv" (the archive name when the report could not be kept), complete
// or not at all. A file there is never replaced: when the name is taken, " (2)", " (3)", … goes
// before ".csv". The name used; a failure carries the reason.
Izid<QString> arhivirajPoslano(const WorkingState &s, const QString &imePorocila,
                               QByteArrayView vsebina);

// The warnings after a list was sent but its report, or the copy of what was sent, could not be
// archived, naming the archive folder and the reason.
QString opozoriloArhiva(const WorkingState &s, const QString &razlog);
QString opozoriloKopije(const WorkingState &s, const QString &razlog);

// The connection settings from the company's mail fields.
SmtpSettings pripraviMailNastavitve(const WorkingState &s);

// Why a send failed, in Slovenian, for the lines below the failure texts: what went wrong, then
// the server's reply code and text when it gave one, or the system's message. `od` and
// `prejemnik` are the envelope's addresses. The password never shows: it is masked, and so is
// any word that decodes from base64 to something holding it.
QString razlogNeuspeha(const SmtpResult &izid, const SmtpSettings &nastavitve, const QString &od,
                       const QString &prejemnik);

// One send of the list mail or the test mail, with the status texts the mail window shows.
// posljiMail() and posljiTestniMail() start the send and return at once; the caller's event
// loop serves it, and koncano() tells that it has ended.
class MailPosiljanje : public QObject {
    Q_OBJECT
public:
    explicit MailPosiljanje(QObject *parent = nullptr);

    // Records a list the server accepted: its row of the payment-date register and its record of
    // submission (BazaPodjetij::zapisiOddajo). Set by the owner; unset, the send counts as failed
    // after acceptance.
    std::function<Izid<qint64>(const Oddaja &oddaja)> zapisOddaje;

    // The waits for the server; the list mail adds its own connect limit of 5 s.
    SmtpTimeLimits casovneMeje;

    // The list mail to `prejemnik`; after the server accepted it (before the connection
    // closes): archived report and copy of the attachment, register row and record of
    // submission, intermediate files deleted, uspeh(). `s` must outlive the send.
    void posljiMail(WorkingState &s, const QString &prejemnik);
    // The one-line test mail to the company's own address; no bookkeeping.
    void posljiTestniMail(WorkingState &s);

    // A send has started and not yet ended.
    bool posilja() const { return m_vrsta != Vrsta::Nic; }
    // Cuts a send that is still running; it reports its end (`koncano`) before this returns.
    void prekini();
    // The list mail has been accepted and recorded.
    bool uspeh() const { return m_uspeh; }
    // The server has accepted the list mail, recorded or not: it must not go out again.
    bool sprejeto() const { return m_sprejeto; }
    void ponastavi() {
        m_uspeh = false;
        m_sprejeto = false;
        m_opozorilo.clear();
    }
    // After a list mail that went out: the warning that its report or the copy of the list is
    // not in the archive; empty when both are.
    const QString &opozorilo() const { return m_opozorilo; }
    // The record of the last list mail: complete once the server accepted it (its ID set once it
    // is stored).
    const Oddaja &oddaja() const { return m_oddaja; }

    // The client itself, for tests that cut a send midway.
    SmtpClient &client() { return m_client; }

Q_SIGNALS:
    void status1(const QString &besedilo);
    void status2(const QString &besedilo);
    // Why the send failed (razlogNeuspeha and the like); sent once, before koncano().
    void razlog(const QString &besedilo);
    // The send has ended; the status lines show its outcome.
    void koncano();

private:
    enum class Vrsta { Nic, Seznam, Test };

    void naStopnjo(SmtpStage stopnja);
    void poSprejemu(const QString &odgovor);
    void zacni(Vrsta vrsta, const QByteArray &sporocilo, const QString &od,
               const QString &prejemnik, const SmtpSettings &nastavitve);
    void konec(bool ok, const QString &zakaj = {});

    SmtpClient m_client;
    Vrsta m_vrsta = Vrsta::Nic;
    bool m_uspeh = false;
    bool m_sprejeto = false;
    // What the send under way was given, for the reason of a failure.
    SmtpSettings m_nastavitve;
    QString m_od, m_prejemnik;
    QString m_napakaZapisa; // why the record failed after acceptance; empty when it did not
    QString m_opozorilo;    // the archive copies failed after acceptance
    Oddaja m_oddaja;        // the list mail under way, as it is recorded
    QByteArray m_poslano;   // its attachment's bytes
    WorkingState *m_stanje = nullptr;
    QString m_naslovTesta; // the address the test mail went to
};
