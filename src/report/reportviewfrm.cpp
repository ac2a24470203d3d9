#include "reportviewfrm.h"

TReportViewFrm1 *ReportViewFrm1 = nullptr;

TReportViewFrm1::TReportViewFrm1(QWidget *parent) : QDialog(parent) {}
