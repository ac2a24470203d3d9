#pragma once

#include <QDialog>

class TAboutFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutFrm1(QWidget *parent = nullptr);
};

extern TAboutFrm1 *AboutFrm1;
