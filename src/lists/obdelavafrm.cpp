#include "obdelavafrm.h"

#include "workingstate.h"

TObdelavaFrm1 *ObdelavaFrm1 = nullptr;

TObdelavaFrm1::TObdelavaFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {}

void TObdelavaFrm1::pripravi() {}
