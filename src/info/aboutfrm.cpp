#include "aboutfrm.h"

#include "workingstate.h"

TAboutFrm1 *AboutFrm1 = nullptr;

TAboutFrm1::TAboutFrm1(WorkingState &stanje, QWidget *parent) : QDialog(parent), m_stanje(stanje) {}
