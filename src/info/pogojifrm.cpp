#include "pogojifrm.h"

#include "workingstate.h"

TPogojiFrm1 *PogojiFrm1 = nullptr;

TPogojiFrm1::TPogojiFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {}
