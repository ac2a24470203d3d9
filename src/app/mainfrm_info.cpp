#include "mainfrm.h"

#include "aboutfrm.h"
#include "deploysettings.h"
#include "inifile.h"
#include "pogojifrm.h"
#include "sporocila.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

// Terms of use, instructions and the about box.

namespace {
const QString kAgreement = QStringLiteral("Agreement");
const QString kShow = QStringLiteral("show");
} // namespace

// Opens the instructions document with the desktop's own program. A document the desktop cannot
// open is not reported; a delivery without its address is.
void TMainFrm1::Navodila1Click() {
    const QString naslov = DeploySettings::current().instructions_url.trimmed();
    if (naslov.isEmpty()) {
        sporocila().sporocilo(QStringLiteral("Naslov navodil ni nastavljen."));
        return;
    }
    // A relative name that exists beside the program opens that file.
    QDesktopServices::openUrl(QUrl::fromUserInput(naslov, QFileInfo(completeName).absolutePath()));
}

// Shows the terms of use and records the answer. Anything but "Se strinjam" declines: the terms
// stay pending and the program ends.
void TMainFrm1::SplosniPogoji1Click() {
    if (!PogojiFrm1)
        return;
    if (PogojiFrm1->exec() == QDialog::Accepted) {
        if (ini) {
            ini->writeBool(kAgreement, kShow, false);
            ini->updateFile();
        }
        return;
    }
    // The program ends even when the settings file cannot record the refusal.
    try {
        if (ini) {
            ini->writeBool(kAgreement, kShow, true);
            ini->updateFile();
        }
    } catch (const IniWriteError &) {
    }
    close();
}

void TMainFrm1::Oprogramu1Click() {
    if (AboutFrm1)
        AboutFrm1->exec();
}
