#include "napakefrm.h"

TNapakeFrm1 *NapakeFrm1 = nullptr;

TNapakeFrm1::TNapakeFrm1(QWidget *parent) : QDialog(parent) {}
