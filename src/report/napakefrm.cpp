#include "napakefrm.h"

#include "workingstate.h"

TNapakeFrm1 *NapakeFrm1 = nullptr;

TNapakeFrm1::TNapakeFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {}
