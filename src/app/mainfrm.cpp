#include "mainfrm.h"

#include "aplikacija.h"
#include "barve.h"
#include "deploysettings.h"
#include "emailfrm.h"
#include "imena.h"
#include "inifile.h"
#include "izbirafrm.h"
#include "krajsanje.h"
#include "listformat.h"
#include "nastavitvefrm.h"
#include "paket.h"
#include "poslji.h"
#include "proxy.h"
#include "sporocila.h"
#include "updatefrm.h"
#include "verzija.h"
#include "vnosfrm.h"
#include "zaslon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProcessEnvironment>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

TMainFrm1 *MainFrm1 = nullptr;

namespace {

const QString kAgreement = QStringLiteral("Agreement");
const QString kNeposlanSeznam =
    QStringLiteral("Seznam še ni bil poslan. Če program zaprete, se popravljeni seznam izbriše.\r"
                   "Želite program vseeno zapreti?");
const QString kShow = QStringLiteral("show");

// The program's emblem: a fortified camp on a hill, drawn so it needs no picture file. Drawn in
// its own 426 x 351 area, scaled to the size it is given.
class Logo1 : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr QSize velikost{426, 351};

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(width() / qreal(velikost.width()), height() / qreal(velikost.height()));
        const QRectF r(QPointF(0, 0), QSizeF(velikost));
        const QColor modra(0x1f, 0x4e, 0x8c);
        const QColor zelena(0x3f, 0x8f, 0x4f);

        // Hill.
        QPainterPath hrib;
        hrib.moveTo(r.left() + 40, r.top() + 250);
        hrib.cubicTo(r.left() + 140, r.top() + 170, r.right() - 140, r.top() + 170, r.right() - 40,
                     r.top() + 250);
        hrib.closeSubpath();
        p.fillPath(hrib, zelena);

        // Wall with battlements and a gate.
        const qreal x0 = r.center().x() - 110, y0 = r.top() + 120, w = 220, h = 80;
        QPainterPath zid;
        zid.addRect(x0, y0, w, h);
        for (int i = 0; i < 6; ++i)
            zid.addRect(x0 + i * (w / 5.5), y0 - 18, w / 11, 18);
        // Tower.
        zid.addRect(r.center().x() - 25, y0 - 70, 50, 70);
        for (int i = 0; i < 3; ++i)
            zid.addRect(r.center().x() - 25 + i * 20, y0 - 85, 10, 15);
        p.fillPath(zid, modra);
        QPainterPath vrata;
        vrata.addRoundedRect(r.center().x() - 16, y0 + h - 44, 32, 44, 14, 14);
        p.fillPath(vrata, Qt::white);

        QFont pisava = font();
        pisava.setPointSize(28);
        pisava.setBold(true);
        p.setFont(pisava);
        p.setPen(modra);
        p.drawText(QRectF(r.left(), r.top() + 262, r.width(), 60), Qt::AlignCenter,
                   QStringLiteral("Taborin"));
    }
};

// The white client area with the emblem centred in it, 107 pixels from the top: as large as it is
// meant to be when the window has its full size, scaled down with a window that a small screen
// keeps smaller.
class Povrsina1 : public QWidget {
public:
    explicit Povrsina1(QWidget *parent) : QWidget(parent), m_logo(new Logo1(this)) {
        m_logo->setObjectName(QStringLiteral("Logo1"));
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        constexpr int sirina = 506, zgoraj = 107, spodaj = 40;
        const qreal f = std::min({1.0, width() / qreal(sirina),
                                  height() / qreal(zgoraj + Logo1::velikost.height() + spodaj)});
        const QSize logo = (QSizeF(Logo1::velikost) * f).toSize();
        m_logo->setGeometry((width() - logo.width()) / 2, qRound(zgoraj * f), logo.width(),
                            logo.height());
    }

private:
    Logo1 *m_logo;
};

QAction *ukaz(QMenu *meni, const QString &ime, const QString &napis) {
    QAction *a = meni->addAction(napis);
    a->setObjectName(ime);
    return a;
}

} // namespace

TMainFrm1::TMainFrm1(QWidget *parent, const QString &programFile)
    : QMainWindow(parent),
      m_programFile(programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile) {
    zgradiOkno();
    // Passwords kept in the database file for want of a credential store: said once, in passing.
    baza.obOpombi = [this](const QString &opomba) { StatusBar1->showMessage(opomba, 30000); };
    argumenti = QCoreApplication::arguments().mid(1);
    // Errors during creation are shown with their own message; the window is still created.
    try {
        FormCreate();
    } catch (const std::exception &e) {
        sporocila().napaka(QString::fromLocal8Bit(e.what()));
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, &TMainFrm1::obSpremembiFokusa);
}

TMainFrm1::~TMainFrm1() {
    brezNapak([this] { FormDestroy(); });
}

void TMainFrm1::zgradiOkno() {
    setObjectName(QStringLiteral("MainFrm1"));
    setWindowTitle(QStringLiteral("Taborin"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The client area is white with the emblem; the menu and the status bar keep the desktop's
    // colours, so their texts stay readable in any colour scheme.
    auto *povrsina = new Povrsina1(this);
    povrsina->setObjectName(QStringLiteral("Povrsina1"));
    barve::belaPodlaga(*povrsina);
    setCentralWidget(povrsina);

    zgradiMeni();
    zgradiOpenDlg();

    StatusBar1 = statusBar();
    StatusBar1->setSizeGripEnabled(false);
    const int sirine[] = {200, 100, 50};
    for (int i = 0; i < 3; ++i) {
        // A name longer than its panel is cut with an ellipsis and shown whole as a tooltip.
        Panels[i] = new KrajsanaOznaka(StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2) {
            Panels[i]->setFixedWidth(sirine[i]);
            StatusBar1->addWidget(Panels[i]);
        } else {
            // The last panel reaches the right edge, as a status bar's last part does, so the
            // company's name is not cut after a few letters.
            Panels[i]->setMinimumWidth(sirine[i]);
            Panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            StatusBar1->addWidget(Panels[i], 1);
        }
    }

    // The client area below the menu bar is 506 x 564 and cannot be resized.
    setFixedSize(506, menuBar()->sizeHint().height() + 564);
}

void TMainFrm1::zgradiMeni() {
    QMenuBar *mb = menuBar();

    Datoteka1 = mb->addMenu(QStringLiteral("&Datoteka"));
    Datoteka1->setObjectName(QStringLiteral("Datoteka1"));
    Izberipodjetje1 =
        ukaz(Datoteka1, QStringLiteral("Izberipodjetje1"), QStringLiteral("Izberi &podjetje"));
    Uvozi1 = ukaz(Datoteka1, QStringLiteral("Uvozi1"), QStringLiteral("&Uvozi"));
    Uvozi1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Uvozi1->setStatusTip(QStringLiteral("Uvozi seznam v *.csv ali *.dat formatu"));
    ZadnjiSeznami1 = Datoteka1->addMenu(QStringLiteral("&Zadnji seznami"));
    ZadnjiSeznami1->setObjectName(QStringLiteral("ZadnjiSeznami1"));
    ZadnjiSeznami1->menuAction()->setObjectName(QStringLiteral("ZadnjiSeznami1"));
    connect(Datoteka1, &QMenu::aboutToShow, this, &TMainFrm1::napolniZadnjeSeznami);
    Datoteka1->addSeparator();
    RocniVnos1 =
        ukaz(Datoteka1, QStringLiteral("RocniVnos1"), QStringLiteral("&Ročni vnos podatkov"));
    Datoteka1->addSeparator();
    Poslji1 = ukaz(Datoteka1, QStringLiteral("Poslji1"), QStringLiteral("P&ošlji"));
    Poslji1->setEnabled(false);
    Datoteka1->addSeparator();
    Izhod1 = ukaz(Datoteka1, QStringLiteral("Izhod1"), QStringLiteral("&Izhod"));
    Izhod1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    Porocilo1 = mb->addMenu(QStringLiteral("&Poročilo"));
    Porocilo1->setObjectName(QStringLiteral("Porocilo1"));
    Report1 = ukaz(Porocilo1, QStringLiteral("Report1"), QStringLiteral("Poročilo"));
    Report1->setEnabled(false);
    Porocilo1->addSeparator();
    SeznamPorocil1 =
        ukaz(Porocilo1, QStringLiteral("SeznamPorocil1"), QStringLiteral("Seznam poročil"));
    PoslaniSeznami1 =
        ukaz(Porocilo1, QStringLiteral("PoslaniSeznami1"), QStringLiteral("Poslani seznami"));

    Nastavitve1 = mb->addAction(QStringLiteral("&Nastavitve"));
    Nastavitve1->setObjectName(QStringLiteral("Nastavitve1"));
    Nastavitve1->setShortcut(QKeySequence(Qt::Key_F2));

    // "&Poročilo" has the P of the menu bar.
    Pomoc1 = mb->addMenu(QStringLiteral("Po&moč"));
    Pomoc1->setObjectName(QStringLiteral("Pomoc1"));
    Navodila1 = ukaz(Pomoc1, QStringLiteral("Navodila1"), QStringLiteral("Navodila"));
    // The help key opens the help itself.
    Navodila1->setShortcut(QKeySequence(Qt::Key_F1));
    SplosniPogoji1 =
        ukaz(Pomoc1, QStringLiteral("SplosniPogoji1"), QStringLiteral("Splošni pogoji"));
    Oprogramu2 = ukaz(Pomoc1, QStringLiteral("Oprogramu2"), QStringLiteral("O programu"));
    Pomoc1->addSeparator();
    updateMenu1 =
        ukaz(Pomoc1, QStringLiteral("updateMenu1"), QStringLiteral("Preveri posodobitev"));

    // Each command is one user action: an error it does not handle ends it here.
    const auto povezi = [this](QAction *a, auto ukaz) {
        connect(a, &QAction::triggered, this,
                [this, ukaz] { brezNapak([&] { (this->*ukaz)(); }); });
    };
    povezi(Izberipodjetje1, &TMainFrm1::Izberipodjetje1Click);
    povezi(Uvozi1, &TMainFrm1::Uvozi1Click);
    povezi(RocniVnos1, &TMainFrm1::RocniVnos1Click);
    povezi(Poslji1, &TMainFrm1::Poslji1Click);
    povezi(Izhod1, &TMainFrm1::Izhod1Click);
    povezi(Report1, &TMainFrm1::Report1Click);
    povezi(SeznamPorocil1, &TMainFrm1::SeznamPorocil1Click);
    povezi(PoslaniSeznami1, &TMainFrm1::PoslaniSeznami1Click);
    povezi(Nastavitve1, &TMainFrm1::Nastavitve1Click);
    povezi(Navodila1, &TMainFrm1::Navodila1Click);
    povezi(SplosniPogoji1, &TMainFrm1::SplosniPogoji1Click);
    povezi(Oprogramu2, &TMainFrm1::Oprogramu1Click);
    povezi(updateMenu1, &TMainFrm1::updateMenu1Click);
}

void TMainFrm1::FormCreate() {
    je_izbrano_Podjetje = false;
    zapri = false;
    pHost.clear();
    pPort = 0;
    pEnabled = false;
    getProxy(pHost, pPort, pEnabled);

    const Izid<QString> temp = zacasnaMapa(
        qEnvironmentVariableIsSet("TEMP") ? std::optional<QString>(qEnvironmentVariable("TEMP"))
                                          : std::nullopt);
    tempPath = temp.value_or(QString());
    if (!temp) {
        // Nothing may be written without it: the run ends before anything else happens.
        zapri = true;
        sporocila().napaka(QStringLiteral("Programa ni mogoče zagnati, ker nima zasebne mape za "
                                          "vmesne datoteke.\r") +
                           temp.sporocilo() +
                           QStringLiteral("\rNastavite spremenljivko TEMP na mapo, do katere "
                                          "imate dostop samo vi (dovoljenja 0700)."));
        return;
    }

    m_program = programskaDatoteka(m_programFile, izPaketa);
    completeName = m_program.completeName;
    pathName = m_program.pathName;
    fileExt = m_program.fileExt;
    fileName = m_program.fileName;

    ini = std::make_unique<IniFile>(pathName + imena::nastavitve);
    ini->createIfMissing();

    je_privzeta_posta =
        ini->readInteger(QStringLiteral("e-mail"), QStringLiteral("Default"), 0) == 1;

    izbrisiOstanke(*this, m_program);

    naziv.clear();
    naslov.clear();
    email.clear();
    davcna.clear();
    pogodba.clear();
    k_ime.clear();
    k_priimek.clear();
    k_tel.clear();
    firmaTxt.clear();

    seznam.clear();
    napake.clear();

    izbira = true;

    if (QFile::exists(pathName + imena::baza))
        odpriBazoObUstvarjanju();

    setAcceptDrops(true);

    QDir().mkpath(pathName + imena::arhiv);

    index.clear();
}

void TMainFrm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (m_prikazano)
        return;
    m_prikazano = true;
    // The menu bar's height is final only once the style has polished it. A screen too small
    // for the whole window gets a smaller one, with a smaller emblem.
    zaslon::umesti(*this, QSize(506, menuBar()->sizeHint().height() + 564));
    // The first showing and the first activation run once the window is on the screen.
    QTimer::singleShot(0, this, &TMainFrm1::prviPrikaz);
}

void TMainFrm1::prviPrikaz() {
    brezNapak([this] { FormShow(); });
    m_prvaAktivacija = true;
    m_prejsnjeModalno.reset();
    brezNapak([this] { FormActivate(); });
}

void TMainFrm1::FormShow() {
    reboot_required = false;
    if (EmailFrm1)
        EmailFrm1->send_test = false;

    // Without an update server, or in a package, this delivery has no update check at start.
    if (UpdateFrm1 && UpdateFrm1->preverjaObZagonu())
        updateMenu1Click();

    if (reboot_required) {
        sporocila().sporocilo(QStringLiteral("Datoteke za pravilno delovanje programa so "
                                             "posodobljene. Program se bo ponovno zagnal."));
        zapri = true;
        close();
        ponovniZagon(completeName);
    }
}

// Qt reports every focus change of the program's windows. An activation counts when the main
// window gets the focus from a window of ours that was shown without being modal; the return
// from a modal dialog, switching programs and menus opening do not count.
void TMainFrm1::obSpremembiFokusa(QWindow *okno) {
    if (!okno)
        return; // another program has the focus; what was active before still counts
    if (okno == windowHandle()) {
        const bool steje = m_prvaAktivacija && m_prejsnjeModalno.has_value() &&
                           !*m_prejsnjeModalno && !QGuiApplication::modalWindow();
        m_prejsnjeModalno.reset();
        if (steje)
            brezNapak([this] { FormActivate(); });
        return;
    }
    if (okno->type() != Qt::Window && okno->type() != Qt::Dialog)
        return;
    m_prejsnjeModalno = okno->modality() != Qt::NonModal || QGuiApplication::modalWindow();
}

void TMainFrm1::FormActivate() {
    appVersion = appVersionIz(verzijaPrograma());
    pokojninski_nacrt.clear();
    if (zapri)
        close();
    if (!ini)
        return;
    upgrade_INI();
    if (!ini->sectionExists(kAgreement))
        ini->writeBool(kAgreement, kShow, true);
    ini->updateFile();
    if (zapri)
        return;

    showAgreement = ini->readBool(kAgreement, kShow, true);
    if (showAgreement)
        SplosniPogoji1Click();

    izbiraObZagonu();
}

// The start-up choice runs once per run, decided by the number of command-line arguments.
void TMainFrm1::izbiraObZagonu() {
    // zapri is also set when the terms were refused and the window closed.
    if (!izbira || zapri || m_izbiraTece)
        return;
    m_izbiraTece = true;
    const struct Konec {
        bool &tece;
        ~Konec() { tece = false; }
    } konec{m_izbiraTece};

    if (argumenti.isEmpty()) {
        if (!odpriBazoObAktivaciji())
            return;
        if (steviloPodjetij() == 0) {
            if (NastavitveFrm1 && NastavitveFrm1->exec() == QDialog::Accepted)
                Izberipodjetje1Click();
        } else {
            Izberipodjetje1Click();
        }
        izbira = false;
    } else if (argumenti.size() == 1) {
        if (!odpriBazoObAktivaciji())
            return;
        // The company choice alone, without the readiness check.
        if (IzbiraFrm1 && IzbiraFrm1->exec() == QDialog::Accepted)
            uvoziDatoteko(argumenti.front());
        izbira = false;
    }
}

void TMainFrm1::closeEvent(QCloseEvent *event) {
    // A processed list not sent yet is deleted at exit: only when the user says so. The
    // program's own closing (update, terms refused) has set zapri already.
    if (!zapri && Poslji1->isEnabled() &&
        !sporocila().vprasanje(VrstaVprasanja::Opozorilo, kNeposlanSeznam)) {
        event->ignore();
        return;
    }
    zapri = true;
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT zaprto();
}

void TMainFrm1::FormDestroy() {
    izbrisiVmesneDatoteke(*this);
    zapriBazo();
    seznam.clear();
    napake.clear();
    ini.reset();
}

void TMainFrm1::Izhod1Click() {
    close();
}

void TMainFrm1::Nastavitve1Click() {
    if (NastavitveFrm1 && NastavitveFrm1->exec() == QDialog::Accepted)
        Izberipodjetje1Click();
}

void TMainFrm1::updateMenu1Click() {
    if (UpdateFrm1)
        UpdateFrm1->exec();
}

void TMainFrm1::upgrade_INI() {
    if (ini)
        ::upgrade_INI(*ini);
}

bool TMainFrm1::getProxy(QString &Host, qint32 &Port, bool &ProxyEnabled) {
    return ::getProxy(proxyIzOkolja(QProcessEnvironment::systemEnvironment()), Host, Port,
                      ProxyEnabled);
}

void TMainFrm1::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainFrm1::dropEvent(QDropEvent *event) {
    QStringList poti;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            poti << url.toLocalFile();
    event->acceptProposedAction();
    if (!poti.isEmpty())
        brezNapak([&] { AcceptFiles(poti); });
}

void TMainFrm1::Poslji1Click() {
    // The list goes out under the company it was processed for, never under another one chosen
    // since (for instance when the settings were mended after a failed send).
    const QString davcnaSeznama = preberiGlavoCSV(seznam.value(0)).davcna;
    if (davcnaSeznama != davcna) {
        sporocila().sporocilo(
            QStringLiteral("Seznam je obdelan za podjetje z davčno številko %1, izbrano pa je "
                           "podjetje z davčno številko %2.\rIzberite podjetje, za katero je "
                           "seznam obdelan, ali seznam uvozite znova.")
                .arg(davcnaSeznama, davcna));
        return;
    }
    posljiSeznam(*this, Poslji1);
}
