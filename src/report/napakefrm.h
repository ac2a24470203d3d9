#pragma once

#include <QDialog>

class PogledPorocila;
class QPushButton;
class WorkingState;

// "Poročilo in popravki": the report of the list just processed, with printing and preview. Every
// showing reads the report file in the temporary folder afresh.
class TNapakeFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TNapakeFrm1(WorkingState &stanje, QWidget *parent = nullptr);

    QPushButton *Button1 = nullptr; // "Natisni"
    QPushButton *BitBtn1 = nullptr; // "Predogled"
    QPushButton *Button2 = nullptr; // "Zapri"
    PogledPorocila *Web1 = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    WorkingState &m_stanje;
};

extern TNapakeFrm1 *NapakeFrm1;
