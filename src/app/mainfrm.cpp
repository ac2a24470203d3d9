#include "mainfrm.h"

TMainFrm1 *MainFrm1 = nullptr;

TMainFrm1::TMainFrm1(QWidget *parent) : QMainWindow(parent) { setWindowTitle(QStringLiteral("Taborin")); }
