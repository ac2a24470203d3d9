#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;
class WorkingState;

// The terms of use. "Se strinjam" closes with Accepted, "Se ne strinjam" with Zavrnjeno; Escape
// and every other way of closing give Rejected, which the caller takes as declining only while
// the terms have not been accepted.
class TPogojiFrm1 : public QDialog {
    Q_OBJECT
public:
    // The result of "Se ne strinjam".
    static constexpr int Zavrnjeno = 2;

    explicit TPogojiFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    QTextBrowser *WebBrowser1 = nullptr;
    QPushButton *OKBtn1 = nullptr;
    QPushButton *CancelBtn1 = nullptr;

    // Loads the terms page: the delivery's own file when the deployment settings name one,
    // else the built-in page.
    void FormShow();
    // "Se ne strinjam": closes the window with Zavrnjeno; the caller then ends the program.
    void CancelBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    WorkingState &m_stanje;
};

extern TPogojiFrm1 *PogojiFrm1;
