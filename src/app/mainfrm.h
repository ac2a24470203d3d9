#pragma once

#include "workingstate.h"

#include <QMainWindow>

class TMainFrm1 : public QMainWindow, public WorkingState {
    Q_OBJECT
public:
    explicit TMainFrm1(QWidget *parent = nullptr);
};

extern TMainFrm1 *MainFrm1;
