#pragma once

#include <QDialog>

class TPogojiFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TPogojiFrm1(QWidget *parent = nullptr);
};

extern TPogojiFrm1 *PogojiFrm1;
