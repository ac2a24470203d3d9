#pragma once

#include <QDialog>

class TObdelavaFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TObdelavaFrm1(QWidget *parent = nullptr);
};

extern TObdelavaFrm1 *ObdelavaFrm1;
