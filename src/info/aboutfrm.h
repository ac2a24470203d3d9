#pragma once

#include "verzija.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class WorkingState;

// The about box: the program's icon, name, purpose, version and licence, the versions of the
// libraries it runs on and the folders it uses, every text selectable for copying.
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
    QLabel *Namen1 = nullptr;
    QLabel *Licenca1 = nullptr;
    QLabel *Knjiznice1 = nullptr; // the libraries in use, one a line
    QLineEdit *MapaPrograma1 = nullptr;
    QLineEdit *MapaPodatkov1 = nullptr;
    QLineEdit *ZacasnaMapa1 = nullptr;
    QPushButton *OKButton = nullptr;

    // Sets the version label ("Verzija: " and the first three numbers of the version), the
    // libraries and the folders, as they are when the box is shown.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    WorkingState &m_stanje;
    QString m_verzija;
};

extern TAboutFrm1 *AboutFrm1;
