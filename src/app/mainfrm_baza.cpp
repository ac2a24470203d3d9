#include "mainfrm.h"

#include "imena.h"
#include "izbira.h"
#include "izbirafrm.h"
#include "nastavitvefrm.h"
#include "sporocila.h"

// The company database of the main window, and the company selection with its readiness check.

bool TMainFrm1::odpriBazoObUstvarjanju() {
    const Izid<void> odprta = baza.odpri(pathName + imena::baza, NacinOdpiranja::Izkljucno);
    if (!odprta) {
        sporocila().napaka(niMogoceOdpreti + odprta.sporocilo());
        return false;
    }
    baza.trenutniID = 0;
    baza.poImenu = false;
    return upgrade_db();
}

bool TMainFrm1::upgrade_db() {
    const Izid<void> nadgrajena = baza.upgrade_db();
    if (!nadgrajena)
        sporocila().napaka(niMogoceShraniti + nadgrajena.sporocilo());
    return nadgrajena.uspeh();
}

bool TMainFrm1::odpriBazoObAktivaciji() {
    if (baza.odprta())
        return true;
    // The file appeared during the update check; a failure ends the activation silently.
    if (!baza.odpri(pathName + imena::baza, NacinOdpiranja::BranjePisanje))
        return false;
    baza.trenutniID = 0;
    baza.poImenu = false;
    return true;
}

bool TMainFrm1::bazaOdprta() const {
    return baza.odprta();
}

int TMainFrm1::steviloPodjetij() {
    return baza.steviloPodjetij();
}

void TMainFrm1::zapriBazo() {
    baza.zapri();
}

// Choice, message and settings dialog follow each other until a ready company is chosen or
// the settings dialog is closed without OK.
void TMainFrm1::Izberipodjetje1Click() {
    for (;;) {
        if (IzbiraFrm1 && IzbiraFrm1->exec() == QDialog::Accepted)
            IzbiraFrm1->kopirajIzbrano();
        if (izbira::pripravljeno(*this))
            return;
        sporocila().sporocilo(izbira::sporociloNepripravljeno(naziv));
        if (!NastavitveFrm1 || NastavitveFrm1->exec() != QDialog::Accepted)
            return;
    }
}
