#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class BazaPodjetij;
class QLabel;
class QPushButton;
class MailPosiljanje;
class WorkingState;

// The mail window: each showing runs one send, the list mail or (with `send_test`) the test
// mail, and shows its progress in two status lines. "Zapri" stays disabled while it runs. The
// send runs on the event loop, so the window keeps painting; meanwhile the other windows take no
// input, as if this one were modal.
class TEmailFrm1 : public QDialog {
    Q_OBJECT
public:
    // `stanje`: the working state whose company and list are sent.
    explicit TEmailFrm1(WorkingState &stanje, QWidget *parent = nullptr);
    ~TEmailFrm1() override;

    // This showing sends the test mail; set by pokaziTestniMail, cleared when the test ends and
    // when the window closes.
    bool send_test = false;
    // The insurer's submission mailbox, from the deployment settings.
    QString default_recipient;

    QLabel *Status1 = nullptr;
    QLabel *Status2 = nullptr;
    // Below the two status lines after a failure: why the send failed, the server's reply
    // included; hidden otherwise.
    QLabel *Razlog1 = nullptr;
    QPushButton *OKBtn1 = nullptr;

    // Shows the window without being modal and sends the test mail with the account in the
    // working state. It stays usable beside `lastnik`, a modal dialog, until that one closes.
    void pokaziTestniMail(QDialog *lastnik);
    // The company database whose payment-date register and record of submissions record each
    // sent list; set by the shell. Without one a sent list cannot be recorded, and the send is
    // reported as failed. Not owned.
    void nastaviBazo(BazaPodjetij *baza) { m_baza = baza; }

    // Before the list mail: when the company has sent this list before (the same list under any
    // submission number), says when and asks whether to send it again, No by default. True: send.
    bool potrdiPosiljanje();

    // Start the send; it ends with "Zapri" enabled and the outcome in the status lines.
    void posljiMail();
    void posljiTestniMail();
    bool uspeh() const;
    MailPosiljanje &posiljanje() { return *m_posiljanje; }

    // Closing: `send_test` cleared, the status lines and the reason emptied.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    class ZadrziVnos;

    void zacni();
    void zacetekPosiljanja(bool test);
    void konecPosiljanja();
    void nastaviStatus(QLabel *label, const QString &besedilo);
    void nastaviRazlog(const QString &besedilo);

    MailPosiljanje *m_posiljanje = nullptr;
    WorkingState &m_stanje;
    BazaPodjetij *m_baza = nullptr;
    bool m_posilja = false;
    bool m_test = false;                  // the send under way is the test mail
    std::unique_ptr<ZadrziVnos> m_zadrzi; // while a send runs
};

extern TEmailFrm1 *EmailFrm1;
