#include "nastavitvefrm.h"

TNastavitveFrm1 *NastavitveFrm1 = nullptr;

TNastavitveFrm1::TNastavitveFrm1(QWidget *parent) : QDialog(parent) {}
