#pragma once

#include <QDialog>

class BazaPodjetij;
class QComboBox;
class QLabel;
class QPushButton;

// The company choice: a drop-down of the register's companies and "V redu", which copies the
// chosen company into the main window.
class TIzbiraFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TIzbiraFrm1(QWidget *parent = nullptr);

    // The register to choose from; without one the dialog uses the main window's.
    void nastaviBazo(BazaPodjetij *baza);

    QLabel *Label1 = nullptr;
    QComboBox *Izbira1 = nullptr;
    QPushButton *Button1 = nullptr;

    void FormShow();
    void Button1Click();
    // Copies the company shown in Izbira1 into the main window: fields, caption, status panel.
    void kopirajIzbrano();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    BazaPodjetij *baza() const;

    BazaPodjetij *m_baza = nullptr;
};

extern TIzbiraFrm1 *IzbiraFrm1;
