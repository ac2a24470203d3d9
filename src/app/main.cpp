#include "aboutfrm.h"
#include "aplikacija.h"
#include "deploysettings.h"
#include "emailfrm.h"
#include "enainstanca.h"
#include "ikona.h"
#include "imena.h"
#include "izbirafrm.h"
#include "mainfrm.h"
#include "napakefrm.h"
#include "nastavitvefrm.h"
#include "obdelavafrm.h"
#include "okolje.h"
#include "paket.h"
#include "pogojifrm.h"
#include "poslanifrm.h"
#include "posodobitev.h"
#include "predaja.h"
#include "reportviewfrm.h"
#include "slovenscina.h"
#include "sporocilaokna.h"
#include "tlsknjiznice.h"
#include "updatefrm.h"
#include "verzija.h"
#include "vnosfrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[]) {
    // Answered at once, before the single-instance lock and without a window.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Taborin %s\n", qPrintable(verzijaPrograma()));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("Uporaba: Taborin [SEZNAM]\n\n"
                   "  SEZNAM     pot do seznama premij (.csv ali .dat), ki ga program obdela\n"
                   "             po izbiri podjetja\n"
                   "  --version  izpiše različico programa\n"
                   "  --help     izpiše to pomoč\n",
                   stdout);
        return 0;
    }

    // One instance per desktop. A second one hands its list (or, without one, just the request
    // to come to the front) to the running one and ends here: no window, no register. A restart
    // started by the program itself waits for the ending instance to let go.
    const bool ponovni = qEnvironmentVariableIsSet(ponovniZagonSpremenljivka);
    qunsetenv(ponovniZagonSpremenljivka);
    const Izid<QString> mapa = mapaZaklepa(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const auto zaklep =
        mapa ? EnaInstanca::zakleni(*mapa + imena::zaklep,
                                    ponovni ? std::chrono::seconds(10) : std::chrono::seconds(0))
             : Izid<std::unique_ptr<EnaInstanca>>::napaka(mapa.sporocilo());
    if (zaklep && !*zaklep) {
        const QCoreApplication drugi(argc, argv);
        const QString seznam =
            argc == 2 ? QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath() : QString();
        predaja::predaj(*mapa + imena::vticnica, seznam, std::chrono::seconds(5));
        return 0;
    }

    // The program folder's TLS libraries, when both are there, before anything loads OpenSSL.
    // A packaged program uses the system's, which the system's packages keep current.
    if (!izPaketa)
        naloziTlsKnjiznice(
            programskaDatoteka(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), false)
                .pathName);

    TaborinApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Taborin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TABORIN_VERSION));
    // Every window carries the program icon; the desktop matches the windows to the desktop
    // entry si.taborin.Taborin.desktop.
    QApplication::setWindowIcon(ikonaPrograma());
    QGuiApplication::setDesktopFileName(QStringLiteral("si.taborin.Taborin"));

    namestiSlovenscino(&app);
    SporocilaOkna okna;
    const ScopedSporocila sporocila(&okna);
    // Without the lock two instances could run: better not to start at all.
    if (!zaklep) {
        okna.napaka(QStringLiteral("Programa ni mogoče zagnati, ker ni mogoče ustvariti zaklepa, "
                                   "ki preprečuje hkratni zagon dveh programov.\r") +
                    zaklep.sporocilo());
        return 1;
    }
    DeploySettings::setCurrent(DeploySettings::load(
        DeploySettings::pot(QCoreApplication::applicationDirPath() + u'/', izPaketa)));

    // Every window once, in this order; each gets the working state and what else it needs
    // from here, never from the main window.
    MainFrm1 = new TMainFrm1;
    if (MainFrm1->tempPath.isEmpty()) { // no private folder for the intermediate files: said why
        delete MainFrm1;
        return 1;
    }
    WorkingState &stanje = *MainFrm1;
    UpdateFrm1 = new TUpdateFrm1(stanje, MainFrm1);
    UpdateFrm1->zapriProgram = [] { MainFrm1->close(); };
    // A package's program is kept current by the package manager; any other removes what an
    // update that was killed while it put files in place left behind.
    UpdateFrm1->paket = izPaketa;
    if (!izPaketa)
        izbrisiNedokoncanePosodobitve(PosodobitevMape::iz(stanje));
    NastavitveFrm1 = new TNastavitveFrm1(stanje, MainFrm1);
    NastavitveFrm1->nastaviBazo(&MainFrm1->baza);
    NastavitveFrm1->posljiTestniMail = [](QDialog *lastnik) {
        if (EmailFrm1)
            EmailFrm1->pokaziTestniMail(lastnik);
    };
    AboutFrm1 = new TAboutFrm1(stanje, MainFrm1);
    ObdelavaFrm1 = new TObdelavaFrm1(stanje, MainFrm1);
    ObdelavaFrm1->steviloDatumov = [](const QString &datum, const QString &davcna) {
        return MainFrm1->baza.steviloDatumov(datum, davcna);
    };
    ObdelavaFrm1->jeRocniVnos = [] { return VnosFrm1 && VnosFrm1->isManual; };
    IzbiraFrm1 = new TIzbiraFrm1(MainFrm1);
    VnosFrm1 = new TVnosFrm1(stanje, MainFrm1);
    NapakeFrm1 = new TNapakeFrm1(stanje, MainFrm1);
    EmailFrm1 = new TEmailFrm1(stanje, MainFrm1);
    EmailFrm1->nastaviBazo(&MainFrm1->baza); // a sent list is recorded in its register
    PogojiFrm1 = new TPogojiFrm1(stanje, MainFrm1);
    ReportViewFrm1 = new TReportViewFrm1(stanje, MainFrm1);
    PoslaniFrm1 = new TPoslaniFrm1(stanje, MainFrm1);
    PoslaniFrm1->nastaviBazo(&MainFrm1->baza);

    // Closing the main window ends the run, whatever other window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(MainFrm1, &TMainFrm1::zaprto, &app, &QCoreApplication::quit);
    // Lists opened while the program runs ("Open with Taborin") arrive here.
    predaja::Sprejemnik sprejemnik;
    sprejemnik.poslusaj(*mapa + imena::vticnica);
    QObject::connect(&sprejemnik, &predaja::Sprejemnik::seznam, MainFrm1,
                     [](const QString &pot) { brezNapak([&] { MainFrm1->sprejmiSeznam(pot); }); });
    MainFrm1->show();
    const int rc = QApplication::exec();
    delete MainFrm1;
    MainFrm1 = nullptr;
    return rc;
}
