#include "reportviewfrm.h"

#include "arhivporocil.h"
#include "imena.h"
#include "krajsanje.h"
#include "pogledporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStringListModel>
#include <QVBoxLayout>

TReportViewFrm1 *ReportViewFrm1 = nullptr;

TReportViewFrm1::TReportViewFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {
    setObjectName(QStringLiteral("ReportViewFrm1"));
    setWindowTitle(QStringLiteral("Seznam poročil"));

    Label1 = new QLabel(QStringLiteral("Seznam poročil"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedHeight(25);
    Label1->setContentsMargins(6, 0, 6, 0);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    seznam = new QStringListModel(this);
    List1 = new QListView(Splitter1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setModel(seznam);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setUniformItemSizes(true);
    krajsajImena(*List1);
    Web1 = new PogledPorocila(Splitter1);
    Web1->setObjectName(QStringLiteral("Web1"));
    Splitter1->addWidget(List1);
    Splitter1->addWidget(Web1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    auto *vrstica = new QWidget(this);
    vrstica->setFixedHeight(36);
    BitBtn1 = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")),
                              QStringLiteral("Natisni"), vrstica);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Natisni report"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("V redu"), vrstica);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *gumbi = new QHBoxLayout(vrstica);
    gumbi->setContentsMargins(6, 0, 6, 0);
    gumbi->addWidget(BitBtn1);
    gumbi->addStretch();
    gumbi->addWidget(Button1);
    gumbi->addStretch();
    // Keeps "V redu" in the middle of the bar.
    gumbi->addSpacing(BitBtn1->sizeHint().width());

    auto *plast = new QVBoxLayout(this);
    plast->setContentsMargins(0, 0, 0, 0);
    plast->setSpacing(0);
    plast->addWidget(Label1);
    plast->addWidget(Splitter1, 1);
    plast->addWidget(vrstica);
    resize(634, 507);
    Splitter1->setSizes({185, 634 - 185});

    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TReportViewFrm1::izbrano);
    connect(BitBtn1, &QPushButton::clicked, Web1, &PogledPorocila::natisni);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Web1, &PogledPorocila::prikazano, BitBtn1, &QPushButton::setEnabled);
}

QString TReportViewFrm1::mapaArhiva() const {
    return m_stanje.pathName + imena::arhiv;
}

void TReportViewFrm1::napolniSeznam() {
    seznam->setStringList(porocilaVArhivu(mapaArhiva()));
    List1->selectionModel()->clear();
}

void TReportViewFrm1::izbrano() {
    const QModelIndexList izbrani = List1->selectionModel()->selectedIndexes();
    if (izbrani.isEmpty())
        return;
    Web1->prikazi(mapaArhiva() + u'/' + izbrani.first().data().toString());
}

void TReportViewFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    zaslon::umesti(*this, QSize(634, 507), zaslon::Velikost::Spremenljiva);
    napolniSeznam();
}
