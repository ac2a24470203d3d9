#include "pogojifrm.h"

#include "deploysettings.h"
#include "pogoji.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TPogojiFrm1 *PogojiFrm1 = nullptr;

namespace {
QFrame *crta(QWidget *stars) {
    auto *c = new QFrame(stars);
    c->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    c->setFixedHeight(2);
    return c;
}
} // namespace

TPogojiFrm1::TPogojiFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {
    setObjectName(QStringLiteral("PogojiFrm1"));
    setWindowTitle(QStringLiteral("Splošni pogoji in pogoji uporabe"));
    // A tool window with a title only: the terms are answered with one of the two buttons. It
    // can be resized, as a page of text can be read in any size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setOpenExternalLinks(true);

    auto *gumbi = new QWidget(this);
    gumbi->setObjectName(QStringLiteral("Gumbi1"));
    gumbi->setFixedHeight(33);
    OKBtn1 = new QPushButton(QStringLiteral("Se strinjam"), gumbi);
    OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
    OKBtn1->setDefault(true);
    CancelBtn1 = new QPushButton(QStringLiteral("Se ne strinjam"), gumbi);
    CancelBtn1->setObjectName(QStringLiteral("CancelBtn1"));
    auto *vrsta = new QHBoxLayout(gumbi);
    vrsta->setContentsMargins(4, 4, 8, 4);
    vrsta->addStretch();
    vrsta->addWidget(OKBtn1);
    vrsta->addWidget(CancelBtn1);

    auto *stolpec = new QVBoxLayout(this);
    stolpec->setContentsMargins(0, 0, 0, 0);
    stolpec->setSpacing(0);
    stolpec->addWidget(crta(this));
    stolpec->addWidget(WebBrowser1, 1);
    stolpec->addWidget(crta(this));
    stolpec->addWidget(gumbi);

    connect(OKBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn1, &QPushButton::clicked, this, &TPogojiFrm1::CancelBtn1Click);
}

void TPogojiFrm1::showEvent(QShowEvent *event) {
    // A window brought back from the task bar is not a new showing: the page stays where the
    // reader left it.
    if (event->spontaneous())
        return QDialog::showEvent(event);
    zaslon::umesti(*this, QSize(689, 583), zaslon::Velikost::Spremenljiva);
    FormShow();
    QDialog::showEvent(event);
    WebBrowser1->setFocus();
}

void TPogojiFrm1::CancelBtn1Click() {
    done(Zavrnjeno);
}

void TPogojiFrm1::FormShow() {
    const QString mapa = QFileInfo(m_stanje.completeName).absolutePath();
    const QString pot = potPogojev(DeploySettings::current().terms_file, mapa);
    const Izid<QString> stran = beriPogoje(pot);
    if (!stran) {
        // The buttons work as always; the view says what it could not show.
        WebBrowser1->setHtml(QStringLiteral("<p>Besedila splošnih pogojev ni bilo mogoče "
                                            "prebrati.</p><p>%1: %2</p>")
                                 .arg(pot.toHtmlEscaped(), stran.sporocilo().toHtmlEscaped()));
        return;
    }
    // Pictures and links of the page resolve beside it.
    WebBrowser1->document()->setBaseUrl(pot.startsWith(u':') ? QUrl(QStringLiteral("qrc") + pot)
                                                             : QUrl::fromLocalFile(pot));
    WebBrowser1->setHtml(*stran);
}
