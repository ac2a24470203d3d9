// Draws the main window as a user sees it with a company chosen and a list taken up, and saves
// the picture: the screenshot the software centre shows. Run it on the offscreen platform.

#include "aplikacija.h"
#include "ikona.h"
#include "mainfrm.h"
#include "slovenscina.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fputs("Uporaba: taborin-posnetek SLIKA.png\n", stderr);
        return 64;
    }
    TaborinApplication app(argc, argv);
    QApplication::setWindowIcon(ikonaPrograma());
    namestiSlovenscino(&app);

    // The window's settings file and folders go to a scratch program folder, never to a
    // user's own.
    QTemporaryDir program;
    QTemporaryDir temp;
    if (!program.isValid() || !temp.isValid()) {
        std::fputs("Začasne mape ni mogoče ustvariti.\n", stderr);
        return 73;
    }
    qputenv("TEMP", QFile::encodeName(temp.path()));
    TMainFrm1 okno(nullptr, program.filePath(QStringLiteral("Taborin")));
    okno.firmaTxt = QStringLiteral("Primer d.o.o.");
    okno.setWindowTitle(QStringLiteral("Taborin - ") + okno.firmaTxt);
    okno.Panels[0]->setText(QStringLiteral("Excel \"csv\" datoteka"));
    okno.Panels[1]->setText(QStringLiteral("marec.csv"));
    okno.Panels[2]->setText(okno.firmaTxt);
    okno.Report1->setEnabled(true);
    okno.Poslji1->setEnabled(true);

    const QString cilj = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(cilj).absolutePath());
    if (!okno.grab().save(cilj, "PNG")) {
        std::fprintf(stderr, "Slike ni mogoče zapisati v %s.\n", argv[1]);
        return 73;
    }
    return 0;
}
