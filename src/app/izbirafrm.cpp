#include "izbirafrm.h"

TIzbiraFrm1 *IzbiraFrm1 = nullptr;

TIzbiraFrm1::TIzbiraFrm1(QWidget *parent) : QDialog(parent) {}
