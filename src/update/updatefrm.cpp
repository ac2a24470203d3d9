#include "updatefrm.h"

TUpdateFrm1 *UpdateFrm1 = nullptr;

TUpdateFrm1::TUpdateFrm1(QWidget *parent) : QDialog(parent) {}
