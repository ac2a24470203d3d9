#include "mainfrm.h"

// The report of the processed list and the archive of sent lists' reports.

void TMainFrm1::Report1Click() {}

void TMainFrm1::SeznamPorocil1Click() {}
