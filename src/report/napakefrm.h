#pragma once

#include <QDialog>

class WorkingState;

class TNapakeFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TNapakeFrm1(WorkingState &stanje, QWidget *parent = nullptr);

private:
    WorkingState &m_stanje;
};

extern TNapakeFrm1 *NapakeFrm1;
