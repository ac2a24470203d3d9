#include "pogojifrm.h"

TPogojiFrm1 *PogojiFrm1 = nullptr;

TPogojiFrm1::TPogojiFrm1(QWidget *parent) : QDialog(parent) {}
