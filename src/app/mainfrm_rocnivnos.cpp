#include "mainfrm.h"

#include "imena.h"
#include "vnosfrm.h"

#include <QFileInfo>
#include <QPushButton>

// A list typed by hand in the manual entry grid, then processed like an imported one.

void TMainFrm1::RocniVnos1Click() {
    if (!VnosFrm1)
        return;
    VnosFrm1->isManual = true;
    VnosFrm1->izprazni();
    VnosFrm1->AddLine1->setEnabled(true);
    VnosFrm1->DelLine1->setEnabled(true);
    napake.clear();
    if (VnosFrm1->exec() != QDialog::Accepted)
        return;
    const QString pot = tempPath + imena::rocniVnos;
    if (QFileInfo::exists(pot))
        uvoziSeznam(pot);
}
