#pragma once

#include <QDialog>

class TReportViewFrm1 : public QDialog {
    Q_OBJECT
public:
    explicit TReportViewFrm1(QWidget *parent = nullptr);
};

extern TReportViewFrm1 *ReportViewFrm1;
