#pragma once

#include <QDialog>
#include <QString>

class BazaPodjetij;
class QLabel;
class QPushButton;
class MailPosiljanje;
class WorkingState;

// The mail window: each showing runs one send, the list mail or (with `send_test`) the test
// mail, and shows its progress in two status lines. "Zapri" stays disabled while it runs.
class TEmailFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TEmailFrm1(QWidget *parent = nullptr);
    ~TEmailFrm1() override;

    // Set by the company settings dialog just before it shows the window: this showing sends
    // the test mail. Cleared when the test ends and when the window closes.
    bool send_test = false;
    // The insurer's submission mailbox, from the deployment settings.
    QString default_recipient;

    QLabel *Status1 = nullptr;
    QLabel *Status2 = nullptr;
    QPushButton *OKBtn1 = nullptr;

    // The state the window reads; the main window unless another is given (tests).
    void nastaviStanje(WorkingState *stanje) { m_stanje = stanje; }
    // The company database whose payment-date register records each sent list; set by the
    // main window when it opens the database. Without one a sent list cannot be recorded, and
    // the send is reported as failed. Not owned.
    void nastaviBazo(BazaPodjetij *baza) { m_baza = baza; }

    void posljiMail();
    void posljiTestniMail();
    bool uspeh() const;
    MailPosiljanje &posiljanje() { return *m_posiljanje; }

    // Closing: `send_test` cleared, both status lines emptied.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void zacni();
    void nastaviStatus(QLabel *label, const QString &besedilo);
    WorkingState &stanje();

    MailPosiljanje *m_posiljanje = nullptr;
    WorkingState *m_stanje = nullptr;
    BazaPodjetij *m_baza = nullptr;
    bool m_posilja = false;
};

extern TEmailFrm1 *EmailFrm1;
