#include "poslji.h"

#include "emailfrm.h"
#include "mailposiljanje.h"

#include <QAction>
#include <QFile>

void posljiSeznam(WorkingState &s, QAction *poslji1) {
    preimenujDatVCsv(s);
    // Not sent again: the list stays ready, and so does the command.
    if (!EmailFrm1->potrdiPosiljanje())
        return;
    EmailFrm1->send_test = false;
    EmailFrm1->exec();
    if (poslji1)
        poslji1->setEnabled(!EmailFrm1->posiljanje().sprejeto() &&
                            QFile::exists(datotekaPriponke(s)));
}
