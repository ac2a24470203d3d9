#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;
class WorkingState;

// The terms of use. "Se strinjam" closes with Accepted; "Se ne strinjam", Escape and every
// other way of closing give Rejected, which the caller takes as declining.
class TPogojiFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TPogojiFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    QTextBrowser *WebBrowser1 = nullptr;
    QPushButton *OKBtn1 = nullptr;
    QPushButton *CancelBtn1 = nullptr;

    // Loads the terms page: the delivery's own file when the deployment settings name one,
    // else the built-in page.
    void FormShow();
    // "Se ne strinjam": closes the window with Rejected; the caller then ends the program.
    void CancelBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    WorkingState &m_stanje;
};

extern TPogojiFrm1 *PogojiFrm1;
