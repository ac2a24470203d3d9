#include "aboutfrm.h"
#include "emailfrm.h"
#include "izbirafrm.h"
#include "mainfrm.h"
#include "napakefrm.h"
#include "nastavitvefrm.h"
#include "obdelavafrm.h"
#include "pogojifrm.h"
#include "reportviewfrm.h"
#include "updatefrm.h"
#include "vnosfrm.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Taborin"));
    MainFrm1 = new TMainFrm1;
    UpdateFrm1 = new TUpdateFrm1(MainFrm1);
    NastavitveFrm1 = new TNastavitveFrm1(MainFrm1);
    AboutFrm1 = new TAboutFrm1(MainFrm1);
    ObdelavaFrm1 = new TObdelavaFrm1(MainFrm1);
    IzbiraFrm1 = new TIzbiraFrm1(MainFrm1);
    VnosFrm1 = new TVnosFrm1(MainFrm1);
    NapakeFrm1 = new TNapakeFrm1(MainFrm1);
    EmailFrm1 = new TEmailFrm1(MainFrm1);
    PogojiFrm1 = new TPogojiFrm1(MainFrm1);
    ReportViewFrm1 = new TReportViewFrm1(MainFrm1);
    MainFrm1->show();
    const int rc = app.exec();
    delete MainFrm1;
    return rc;
}
