#include "obdelavafrm.h"

TObdelavaFrm1 *ObdelavaFrm1 = nullptr;

TObdelavaFrm1::TObdelavaFrm1(QWidget *parent) : QDialog(parent) {}
