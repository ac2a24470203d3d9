#include "vnosfrm.h"

TVnosFrm1 *VnosFrm1 = nullptr;

TVnosFrm1::TVnosFrm1(QWidget *parent) : QDialog(parent) {}
