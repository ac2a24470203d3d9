/*
 * Dialog that shows the report file from the working folder in a PogledPorocila, with print,
 * preview and close buttons above it. Print and preview start disabled and follow the view's
 * prikazano signal, so they work only while a report is shown. Each real showing places the window
 * and reads the file again. done empties the view before the dialog closes, so the report is not
 * kept in memory between showings.
 */
#include "napakefrm.h"

#include "imena.h"
#include "pogledporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TNapakeFrm1 *NapakeFrm1 = nullptr;

TNapakeFrm1::TNapakeFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {
    setObjectName(QStringLiteral("NapakeFrm1"));
    setWindowTitle(QStringLiteral("Poročilo in popravki"));

    auto *vrstica = new QWidget(this);
    vrstica->setFixedHeight(41);
    Button1 = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")),
                              QStringLiteral("Natisni"), vrstica);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Natisni report"));
    BitBtn1 = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print-preview")),
                              QStringLiteral("Predogled"), vrstica);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Predogled"));
    Button2 = new QPushButton(QStringLiteral("Zapri"), vrstica);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("Zapri okno"));
    // None of the three buttons becomes the default when it gets focus, so Enter typed while
    // reading the report does not print or close the dialog.
    Button2->setAutoDefault(false);
    Button1->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);
    auto *gumbi = new QHBoxLayout(vrstica);
    gumbi->setContentsMargins(6, 0, 6, 0);
    gumbi->addWidget(Button1);
    gumbi->addWidget(BitBtn1);
    gumbi->addStretch();
    gumbi->addWidget(Button2);

    Web1 = new PogledPorocila(this);
    Web1->setObjectName(QStringLiteral("Web1"));
    Web1->setToolTip(QStringLiteral("Report konnega seznama plačil"));

    auto *plast = new QVBoxLayout(this);
    plast->setContentsMargins(0, 0, 0, 0);
    plast->setSpacing(0);
    plast->addWidget(vrstica);
    plast->addWidget(Web1, 1);

    connect(Button1, &QPushButton::clicked, Web1, &PogledPorocila::natisni);
    connect(BitBtn1, &QPushButton::clicked, Web1, &PogledPorocila::predogled);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    // The view reports whether a report is now shown; print and preview are enabled only when it
    // is.
    connect(Web1, &PogledPorocila::prikazano, this, [this](bool ima) {
        Button1->setEnabled(ima);
        BitBtn1->setEnabled(ima);
    });
    // Disabled until the view first reports a shown report.
    Button1->setEnabled(false);
    BitBtn1->setEnabled(false);
}

void TNapakeFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A window brought back from the task bar is not a new showing.
    if (e->spontaneous())
        return;
    // The dialog is placed again on each showing, starting at 587 by 460, and the user may resize
    // it.
    zaslon::umesti(*this, QSize(587, 460), zaslon::Velikost::Spremenljiva);
    // The file is read at every showing, so a report rewritten since the last one is shown as it
    // is now.
    Web1->prikazi(m_stanje.tempPath + imena::porocilo, QStringLiteral("Poročilo"));
    // The keys go to the report: arrows, Ctrl+End, Ctrl+F.
    Web1->setFocus();
}

void TNapakeFrm1::done(int r) {
    // Read afresh at the next showing; a large report need not stay in memory meanwhile.
    Web1->izprazni();
    QDialog::done(r);
}
