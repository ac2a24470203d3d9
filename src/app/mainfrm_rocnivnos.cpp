#include "mainfrm.h"

// A list typed by hand in the manual entry grid.

void TMainFrm1::RocniVnos1Click() {}
