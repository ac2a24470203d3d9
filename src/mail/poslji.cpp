#include "poslji.h"

#include "emailfrm.h"
#include "mailposiljanje.h"

#include <QAction>

void posljiSeznam(WorkingState &s, QAction *poslji1) {
    preimenujDatVCsv(s);
    EmailFrm1->send_test = false;
    EmailFrm1->exec();
    if (poslji1)
        poslji1->setEnabled(false);
}
