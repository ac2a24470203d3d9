#include "emailfrm.h"

TEmailFrm1 *EmailFrm1 = nullptr;

TEmailFrm1::TEmailFrm1(QWidget *parent) : QDialog(parent) {}
