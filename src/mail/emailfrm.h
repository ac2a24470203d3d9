#pragma once

#include <QDialog>
#include <QString>

#include <functional>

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
    // Records a sent list in the payment-date register; unset, the main window's database.
    void nastaviZapisDatuma(std::function<bool(const QString &, const QString &)> zapis);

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
    bool m_posilja = false;
};

extern TEmailFrm1 *EmailFrm1;
