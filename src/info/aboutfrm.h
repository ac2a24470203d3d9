#pragma once

#include "verzija.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class WorkingState;

// The about box: icon, name and the version as three numbers.
class TAboutFrm1 : public QDialog {
    Q_OBJECT
public:
    // `verzija` is the four-part version the box reports, the program's own unless given.
    explicit TAboutFrm1(WorkingState &stanje, QWidget *parent = nullptr,
                        QString verzija = verzijaPrograma());

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QPushButton *OKButton = nullptr;

    // Sets the version label: "Verzija: " and the first three numbers of the version.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_verzija;
};

extern TAboutFrm1 *AboutFrm1;
