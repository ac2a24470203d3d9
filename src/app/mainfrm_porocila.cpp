#include "mainfrm.h"

#include "napakefrm.h"
#include "poslanifrm.h"
#include "reportviewfrm.h"

// The report of the processed list, the archive of sent lists' reports and the record of sent
// lists.

void TMainFrm1::Report1Click() {
    if (NapakeFrm1)
        NapakeFrm1->exec();
}

void TMainFrm1::SeznamPorocil1Click() {
    if (ReportViewFrm1)
        ReportViewFrm1->exec();
}

void TMainFrm1::PoslaniSeznami1Click() {
    if (PoslaniFrm1)
        PoslaniFrm1->exec();
}
