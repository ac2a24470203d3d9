/*
 * Builds the about box in two steps. The constructor lays out the fixed widgets once, and FormShow
 * fills in the texts that can change each time the program shows the box. Those texts are the
 * version cut to three parts, the library versions from verzijeKnjiznic and the three folders
 * taken from WorkingState. Every label is plain, selectable text. Each folder is a read-only line
 * edit that is widened to fit its path, up to a cap, so the whole path can be selected and copied.
 */
#include "aboutfrm.h"

#include "ikona.h"
#include "knjiznice.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TAboutFrm1 *AboutFrm1 = nullptr;

namespace {

// Text the user can select with the mouse or the keyboard and copy.
QLabel *besedilo(const QString &vsebina, QWidget *stars) {
    // Plain text, so a name or path that contains '<' or '&' is shown as it is and never read as
    // rich text.
    auto *l = new QLabel(vsebina, stars);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

// A folder: one line, read-only, as long as the path needs and copied whole by Ctrl+A, Ctrl+C.
QLineEdit *mapa(const char *ime, QWidget *stars) {
    // Read-only but still focusable and selectable, so the keyboard can copy the path.
    auto *e = new QLineEdit(stars);
    e->setObjectName(QLatin1String(ime));
    e->setReadOnly(true);
    return e;
}

// cleanPath drops doubled and trailing separators, and toNativeSeparators turns '/' into '\' on
// Windows: "C:/Data//Taborin/" is shown as "C:\Data\Taborin".
QString prikazMape(const QString &pot) {
    return QDir::toNativeSeparators(QDir::cleanPath(pot));
}

} // namespace

// Only the fixed layout is built here. The version, library and folder texts are left empty until
// FormShow runs at showing time, so they show the state of that moment rather than the moment of
// construction.
TAboutFrm1::TAboutFrm1(WorkingState &stanje, QWidget *parent, QString verzija)
    : QDialog(parent), m_stanje(stanje), m_verzija(std::move(verzija)) {
    setObjectName(QStringLiteral("AboutFrm1"));
    setWindowTitle(QStringLiteral("O programu"));
    // CustomizeWindowHint with only title, system menu and close hints leaves out the minimise and
    // maximise buttons; the last hint gives a fixed-size frame on Windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The icon, the name, the version and the purpose on a panel with a lowered outer and a
    // raised inner bevel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *notranji = new QFrame(Panel1);
    notranji->setObjectName(QStringLiteral("Panel1Notranji"));
    notranji->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A margin of 1 keeps the raised inner frame just inside the sunken outer one, which draws the
    // double bevel.
    auto *plastPanela = new QVBoxLayout(Panel1);
    plastPanela->setContentsMargins(1, 1, 1, 1);
    plastPanela->addWidget(notranji);

    Image1 = new QLabel(notranji);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    // Rendered at the widget's device pixel ratio, so the 32×32 logical icon stays sharp on a
    // high-DPI screen.
    Image1->setPixmap(ikonaPrograma().pixmap(QSize(32, 32), devicePixelRatioF()));

    ProductName = besedilo(QStringLiteral("Taborin"), notranji);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont krepko = ProductName->font();
    krepko.setBold(true);
    ProductName->setFont(krepko);
    Version = besedilo(QString(), notranji);
    Version->setObjectName(QStringLiteral("Version"));
    Namen1 = besedilo(QStringLiteral("Preverjanje in popravljanje seznamov premij prostovoljnega "
                                     "dodatnega pokojninskega zavarovanja, ročni vnos seznamov, "
                                     "poročilo o obdelavi in pošiljanje seznama zavarovalnici po "
                                     "elektronski pošti."),
                      notranji);
    Namen1->setObjectName(QStringLiteral("Namen1"));
    Namen1->setWordWrap(true);
    Licenca1 = besedilo(QStringLiteral("Licenca: zavarovalnica program daje delodajalcem v "
                                       "brezplačno uporabo po splošnih pogojih uporabe; "
                                       "razširjanje programa ni dovoljeno. Knjižnice, na katerih "
                                       "teče, imajo svoje licence: Qt (LGPL 3), SQLite (javna "
                                       "last), libcurl (licenca curl), libsodium (ISC) in "
                                       "OpenSSL (Apache 2.0)."),
                        notranji);
    Licenca1->setObjectName(QStringLiteral("Licenca1"));
    Licenca1->setWordWrap(true);

    auto *glava = new QGridLayout(notranji);
    glava->setContentsMargins(11, 9, 11, 9);
    // The icon spans rows 0 and 1 beside the name and the version. The purpose and the licence
    // span both columns below. Only column 1 stretches, so the icon column stays narrow.
    glava->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    glava->addWidget(ProductName, 0, 1);
    glava->addWidget(Version, 1, 1);
    glava->addWidget(Namen1, 2, 0, 1, 2);
    glava->addWidget(Licenca1, 3, 0, 1, 2);
    glava->setColumnStretch(1, 1);

    auto *knjiznice = new QGroupBox(QStringLiteral("Knjižnice v uporabi"), this);
    Knjiznice1 = besedilo(QString(), knjiznice);
    Knjiznice1->setObjectName(QStringLiteral("Knjiznice1"));
    Knjiznice1->setWordWrap(true);
    (new QVBoxLayout(knjiznice))->addWidget(Knjiznice1);

    auto *mape = new QGroupBox(QStringLiteral("Mape"), this);
    MapaPrograma1 = mapa("MapaPrograma1", mape);
    MapaPodatkov1 = mapa("MapaPodatkov1", mape);
    ZacasnaMapa1 = mapa("ZacasnaMapa1", mape);
    auto *obrazec = new QFormLayout(mape);
    obrazec->addRow(QStringLiteral("Program:"), MapaPrograma1);
    obrazec->addRow(QStringLiteral("Podatki in poročila:"), MapaPodatkov1);
    obrazec->addRow(QStringLiteral("Začasne datoteke:"), ZacasnaMapa1);

    // Default button, so Enter anywhere in the box accepts it.
    OKButton = new QPushButton(QStringLiteral("V redu"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *gumbi = new QHBoxLayout;
    gumbi->addStretch();
    gumbi->addWidget(OKButton);
    gumbi->addStretch();

    auto *plast = new QVBoxLayout(this);
    plast->addWidget(Panel1);
    plast->addWidget(knjiznice);
    plast->addWidget(mape);
    plast->addLayout(gumbi);
    // Wide enough for the usual folders in one line each; a wrapped text then needs no more.
    setMinimumWidth(460);
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored. Only a show the program asks for refills the texts, places the box and moves the
// focus, so a restore does not reset what the user selected.
void TAboutFrm1::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        FormShow();
        zaslon::umesti(*this);
        OKButton->setFocus();
    }
    QDialog::showEvent(event);
}

void TAboutFrm1::FormShow() {
    Version->setText(QStringLiteral("Verzija: ") + appVersionIz(m_verzija));
    // Computed again on every show; this opens and removes a temporary SQLite connection each
    // time.
    const VerzijeKnjiznic v = verzijeKnjiznic();
    Knjiznice1->setText(QStringLiteral("Qt: %1\nSQLite: %2\nlibcurl: %3\nlibsodium: %4\n"
                                       "OpenSSL: %5")
                            .arg(v.qt, v.sqlite, v.curl, v.sodium, v.openssl));
    // An empty program path leaves the field empty instead of a folder derived from an empty name.
    MapaPrograma1->setText(m_stanje.completeName.isEmpty()
                               ? QString()
                               : prikazMape(QFileInfo(m_stanje.completeName).absolutePath()));
    MapaPodatkov1->setText(prikazMape(m_stanje.pathName));
    ZacasnaMapa1->setText(prikazMape(m_stanje.tempPath));
    for (QLineEdit *e : {MapaPrograma1, MapaPodatkov1, ZacasnaMapa1}) {
        // The whole path in view, as far as the screen lets the box grow.
        e->setMinimumWidth(std::min(e->fontMetrics().horizontalAdvance(e->text()) + 16, 640));
        // setText leaves the cursor at the end, so without this a long path would show its tail;
        // this shows its start.
        e->setCursorPosition(0);
        // The tooltip shows the whole path when the box is capped narrower than the text.
        e->setToolTip(e->text());
    }
}
