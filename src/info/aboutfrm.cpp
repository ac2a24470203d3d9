#include "aboutfrm.h"

TAboutFrm1 *AboutFrm1 = nullptr;

TAboutFrm1::TAboutFrm1(QWidget *parent) : QDialog(parent) {}
