#pragma once

#include <QDialog>

class TNapakeFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TNapakeFrm1(QWidget *parent = nullptr);
};

extern TNapakeFrm1 *NapakeFrm1;
