#include "mainfrm.h"

// Taking up a list: the menu command, dropped files, the command line, and the one import
// routine they share.

void TMainFrm1::Uvozi1Click() {}

void TMainFrm1::uvoziSeznam(const QString &) {}

bool TMainFrm1::fileIsSelected(const QString &) {
    return false;
}

void TMainFrm1::AcceptFiles(const QStringList &) {}
