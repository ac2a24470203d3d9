#pragma once

#include <QDialog>

class WorkingState;

class TReportViewFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TReportViewFrm1(WorkingState &stanje, QWidget *parent = nullptr);

private:
    WorkingState &m_stanje;
};

extern TReportViewFrm1 *ReportViewFrm1;
