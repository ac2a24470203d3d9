/*
 * Builds and drives the report list dialog: a top strip with a company filter check box, a
 * splitter holding a two-column list beside a report view, and a bottom bar with print and close
 * buttons. Each non-spontaneous show places the dialog and calls napolniSeznam. That call labels
 * the check box from the working state's company, reads the archive folder into m_porocila and
 * lets prikaziSeznam rebuild the model from that cached list. Toggling the check box only
 * refilters m_porocila and does not reread the folder. Selecting a row hands the report's path to
 * the view, whose prikazano signal switches printing on or off.
 */
#include "reportviewfrm.h"

#include "imena.h"
#include "krajsanje.h"
#include "pogledporocila.h"
#include "varnedatoteke.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The names' column as wide as the list of names alone once was, the companies' beside it.
constexpr int SirinaImen = 185;
// Added to the dialog's base width of 634 and to the splitter's first pane, so the company column
// gets its own room without taking any from the view.
constexpr int SirinaPodjetij = 160;
} // namespace

TReportViewFrm1 *ReportViewFrm1 = nullptr;

TReportViewFrm1::TReportViewFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), m_stanje(stanje) {
    setObjectName(QStringLiteral("ReportViewFrm1"));
    setWindowTitle(QStringLiteral("Seznam poročil"));

    auto *vrh = new QWidget(this);
    vrh->setFixedHeight(25);
    Label1 = new QLabel(QStringLiteral("Seznam poročil"), vrh);
    Label1->setObjectName(QStringLiteral("Label1"));
    SamoPodjetje1 = new QCheckBox(vrh);
    SamoPodjetje1->setObjectName(QStringLiteral("SamoPodjetje1"));
    auto *vrstaVrha = new QHBoxLayout(vrh);
    vrstaVrha->setContentsMargins(6, 0, 6, 0);
    vrstaVrha->addWidget(Label1);
    vrstaVrha->addStretch();
    vrstaVrha->addWidget(SamoPodjetje1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // Starts with no rows; its two columns are the Stolpec values Ime and Podjetje.
    seznam = new QStandardItemModel(0, 2, this);
    seznam->setHorizontalHeaderLabels({QStringLiteral("Poročilo"), QStringLiteral("Podjetje")});
    List1 = new QTreeView(Splitter1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setModel(seznam);
    List1->setRootIsDecorated(false);
    List1->setItemsExpandable(false);
    List1->setUniformRowHeights(true);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setSelectionBehavior(QAbstractItemView::SelectRows);
    List1->setAllColumnsShowFocus(true);
    List1->header()->setStretchLastSection(true);
    // Only the names column is sized; the company column is the last one, so it stretches to fill
    // the pane.
    List1->header()->resizeSection(Ime, SirinaImen);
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
    // Keeps Enter from printing when this button has focus.
    BitBtn1->setAutoDefault(false);
    // Stays disabled until the view's prikazano signal enables it.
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
    plast->addWidget(vrh);
    plast->addWidget(Splitter1, 1);
    plast->addWidget(vrstica);
    const int sirina = 634 + SirinaPodjetij;
    resize(sirina, 507);
    // With these constants the dialog is 634 + 160 = 794 wide, the list pane starts at 185 + 160 =
    // 345 and the view at 794 - 345 = 449; the stretch factors above give any later growth to the
    // view.
    Splitter1->setSizes({SirinaImen + SirinaPodjetij, sirina - SirinaImen - SirinaPodjetij});

    // selectionModel() is the one setModel created, so this connect must follow setModel.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TReportViewFrm1::izbrano);
    // Refilters the list read at the last showing; the archive folder is not read again.
    connect(SamoPodjetje1, &QCheckBox::toggled, this, &TReportViewFrm1::prikaziSeznam);
    connect(BitBtn1, &QPushButton::clicked, Web1, &PogledPorocila::natisni);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Web1, &PogledPorocila::prikazano, BitBtn1, &QPushButton::setEnabled);
}

QString TReportViewFrm1::mapaArhiva() const {
    // Joined as plain strings, so any separator between them must already be in pathName or
    // imena::arhiv.
    return m_stanje.pathName + imena::arhiv;
}

void TReportViewFrm1::napolniSeznam() {
    // The company may have changed since the last showing.
    const bool podjetje = !m_stanje.davcna.isEmpty();
    SamoPodjetje1->setText(
        podjetje ? QStringLiteral("Samo poročila podjetja %1")
                       .arg(m_stanje.firmaTxt.isEmpty() ? m_stanje.davcna : m_stanje.firmaTxt)
                 : QStringLiteral("Samo poročila izbranega podjetja"));
    SamoPodjetje1->setEnabled(podjetje);
    m_porocila = porocilaVArhivu(mapaArhiva());
    // Unchecking emits toggled, which already runs prikaziSeznam; the else branch keeps the list
    // from being rebuilt twice.
    if (!podjetje && SamoPodjetje1->isChecked())
        SamoPodjetje1->setChecked(false); // shows the list
    else
        prikaziSeznam();
}

void TReportViewFrm1::prikaziSeznam() {
    const bool samoPodjetje = SamoPodjetje1->isChecked();
    seznam->removeRows(0, seznam->rowCount());
    for (const PorociloVArhivu &p : std::as_const(m_porocila)) {
        // The company by its tax number, which a renamed company keeps.
        if (samoPodjetje && (!p.glava || p.glava->davcna != m_stanje.davcna))
            continue;
        auto *ime = new QStandardItem(p.prikaz);
        // The row shows the display text but keeps the file name under VlogaDatoteke for izbrano.
        ime->setData(p.ime, VlogaDatoteke);
        auto *podjetje = new QStandardItem(p.glava ? p.glava->podjetje : QString());
        if (p.glava)
            podjetje->setToolTip(QStringLiteral("Davčna številka: ") + p.glava->davcna);
        seznam->appendRow({ime, podjetje});
    }
    // Leaves nothing selected; izbrano returns on an empty selection, so the view keeps the report
    // it showed.
    List1->selectionModel()->clear();
}

void TReportViewFrm1::izbrano() {
    // Column Ime holds the file-name role; with single selection, the first row is the only one.
    const QModelIndexList izbrani = List1->selectionModel()->selectedRows(Ime);
    if (izbrani.isEmpty())
        return;
    Web1->prikazi(
        zdruzi(QFile::encodeName(mapaArhiva()), izbrani.first().data(VlogaDatoteke).toByteArray()));
}

void TReportViewFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Spontaneous shows, such as a restore from minimised, come from the window system; they keep
    // the list and the selection as they were.
    if (e->spontaneous())
        return;
    // The same 794 by 507 size the constructor gives.
    zaslon::umesti(*this, QSize(634 + SirinaPodjetij, 507), zaslon::Velikost::Spremenljiva);
    napolniSeznam();
}
