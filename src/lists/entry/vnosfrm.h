#pragma once

#include <QDialog>

class TVnosFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TVnosFrm1(QWidget *parent = nullptr);
};

extern TVnosFrm1 *VnosFrm1;
