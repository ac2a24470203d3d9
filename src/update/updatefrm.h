#pragma once

#include <QDialog>

class TUpdateFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateFrm1(QWidget *parent = nullptr);
};

extern TUpdateFrm1 *UpdateFrm1;
