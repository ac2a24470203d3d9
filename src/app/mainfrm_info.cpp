#include "mainfrm.h"

// Terms of use, instructions and the about box.

void TMainFrm1::Navodila1Click() {}

// Shows the terms of use while they are not accepted; the terms window decides and writes
// Agreement/show (and closes the program when they are refused).
void TMainFrm1::SplosniPogoji1Click() {}

void TMainFrm1::Oprogramu2Click() {}
