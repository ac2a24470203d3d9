#pragma once

#include <QDialog>

class WorkingState;

class TAboutFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutFrm1(WorkingState &stanje, QWidget *parent = nullptr);

private:
    WorkingState &m_stanje;
};

extern TAboutFrm1 *AboutFrm1;
