#include "reportviewfrm.h"

#include "workingstate.h"

TReportViewFrm1 *ReportViewFrm1 = nullptr;

TReportViewFrm1::TReportViewFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {}
