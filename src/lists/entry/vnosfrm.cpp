#include "vnosfrm.h"

#include "workingstate.h"

TVnosFrm1 *VnosFrm1 = nullptr;

TVnosFrm1::TVnosFrm1(WorkingState &stanje, QWidget *parent) : QDialog(parent), m_stanje(stanje) {}

void TVnosFrm1::izprazni() {}

void TVnosFrm1::nastaviPopravek(MrezaVnosa, KodiranjeSeznama) {}
