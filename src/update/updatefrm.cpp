#include "updatefrm.h"

#include "workingstate.h"

TUpdateFrm1 *UpdateFrm1 = nullptr;

TUpdateFrm1::TUpdateFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {}
