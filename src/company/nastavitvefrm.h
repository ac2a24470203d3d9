#pragma once

#include <QDialog>

class TNastavitveFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TNastavitveFrm1(QWidget *parent = nullptr);
};

extern TNastavitveFrm1 *NastavitveFrm1;
