#pragma once

#include <QDialog>

class TEmailFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TEmailFrm1(QWidget *parent = nullptr);
};

extern TEmailFrm1 *EmailFrm1;
