#include "mainfrm.h"

#include "aboutfrm.h"
#include "deploysettings.h"
#include "inifile.h"
#include "navodila.h"
#include "pogojifrm.h"
#include "sporocila.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

// Terms of use, instructions and the about box.

namespace {
const QString kAgreement = QStringLiteral("Agreement");
const QString kShow = QStringLiteral("show");
} // namespace

// Opens the instructions document with the desktop's own program. A delivery without its
// address says so; an address the desktop cannot open is shown, to be copied.
void TMainFrm1::Navodila1Click() {
    const QString naslov = DeploySettings::current().instructions_url.trimmed();
    if (naslov.isEmpty()) {
        sporocila().sporocilo(QStringLiteral("Naslov navodil ni nastavljen."));
        return;
    }
    // A relative name that exists beside the program opens that file.
    const QUrl url = QUrl::fromUserInput(naslov, QFileInfo(completeName).absolutePath());
    if (!QDesktopServices::openUrl(url))
        pokaziNaslovNavodil(this, url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                                    : url.toString());
}

// Shows the terms of use and records the answer. "Se strinjam" accepts them and "Se ne strinjam"
// declines: the terms stay pending and the program ends. Closing the window otherwise declines
// only terms not yet accepted; accepted ones were only read again.
void TMainFrm1::SplosniPogoji1Click() {
    if (!PogojiFrm1)
        return;
    const bool sprejeti = ini && !ini->readBool(kAgreement, kShow, true);
    const int odgovor = PogojiFrm1->exec();
    if (odgovor == QDialog::Accepted) {
        if (ini) {
            ini->writeBool(kAgreement, kShow, false);
            ini->updateFile();
        }
        return;
    }
    if (sprejeti && odgovor != TPogojiFrm1::Zavrnjeno)
        return;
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
