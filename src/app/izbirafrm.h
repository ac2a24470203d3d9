#pragma once

#include <QDialog>

class TIzbiraFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TIzbiraFrm1(QWidget *parent = nullptr);
};

extern TIzbiraFrm1 *IzbiraFrm1;
