#include "mainfrm.h"

// The company database of the main window. Until the database arrives there is none: nothing
// opens, and the start-up choice waits.

bool TMainFrm1::odpriBazoObUstvarjanju() {
    return false;
}

bool TMainFrm1::odpriBazoObAktivaciji() {
    return bazaOdprta();
}

bool TMainFrm1::bazaOdprta() const {
    return false;
}

int TMainFrm1::steviloPodjetij() {
    return 0;
}

void TMainFrm1::zapriBazo() {}
