#include "mainfrm.h"

#include "napakefrm.h"
#include "reportviewfrm.h"

// The report of the processed list and the archive of sent lists' reports.

void TMainFrm1::Report1Click() {
    if (NapakeFrm1)
        NapakeFrm1->exec();
}

void TMainFrm1::SeznamPorocil1Click() {
    if (ReportViewFrm1)
        ReportViewFrm1->exec();
}
