#pragma once

#include <QDialog>

class WorkingState;

class TPogojiFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TPogojiFrm1(WorkingState &stanje, QWidget *parent = nullptr);

private:
    WorkingState &m_stanje;
};

extern TPogojiFrm1 *PogojiFrm1;
