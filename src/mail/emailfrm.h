#pragma once

#include <QDialog>

class TEmailFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TEmailFrm1(QWidget *parent = nullptr);

    bool send_test = false; // this showing sends the test mail instead of the list mail
};

extern TEmailFrm1 *EmailFrm1;
