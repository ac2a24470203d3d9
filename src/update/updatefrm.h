#pragma once

#include <QDialog>

class WorkingState;

class TUpdateFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateFrm1(WorkingState &stanje, QWidget *parent = nullptr);

private:
    WorkingState &m_stanje;
};

extern TUpdateFrm1 *UpdateFrm1;
