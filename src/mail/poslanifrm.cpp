/*
 * A dialog that lists the records of the lists a company has sent and shows details of the
 * selected one. showEvent calls napolni, which reads the records for the current tax number from
 * the company database into a ModelOddaj. Selecting a row makes izbrano fill the read-only fields
 * and enable the buttons. The buttons open the report or the archive folder through the
 * replaceable odpri function. WorkingState is held by reference, so each showing uses whichever
 * company is current at that moment.
 */
#include "poslanifrm.h"

#include "baza.h"
#include "imena.h"
#include "modeloddaj.h"
#include "sporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

// Global pointer to the dialog; it is null until something assigns it.
TPoslaniFrm1 *PoslaniFrm1 = nullptr;

namespace {

// A read-only line edit, so values such as the Message-ID can be selected and copied but not
// changed.
QLineEdit *poljeZaBranje(QWidget *stars, const QString &ime) {
    auto *p = new QLineEdit(stars);
    p->setObjectName(ime);
    p->setReadOnly(true);
    return p;
}

} // namespace

TPoslaniFrm1::TPoslaniFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), odpri(&QDesktopServices::openUrl), m_stanje(stanje) {
    setObjectName(QStringLiteral("PoslaniFrm1"));
    setWindowTitle(QStringLiteral("Poslani seznami"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    model = new ModelOddaj(this);
    Tabela1 = new QTableView(this);
    Tabela1->setObjectName(QStringLiteral("Tabela1"));
    Tabela1->setModel(model);
    Tabela1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabela1->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabela1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabela1->setAlternatingRowColors(true);
    Tabela1->setWordWrap(false);
    Tabela1->verticalHeader()->hide();
    Tabela1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Tabela1->horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows only, however many there are.
    Tabela1->horizontalHeader()->setResizeContentsPrecision(50);

    auto *podrobnosti = new QFormLayout;
    podrobnosti->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Odgovor1 = poljeZaBranje(this, QStringLiteral("Odgovor1"));
    MessageId1 = poljeZaBranje(this, QStringLiteral("MessageId1"));
    Sha1 = poljeZaBranje(this, QStringLiteral("Sha1"));
    Utc1 = poljeZaBranje(this, QStringLiteral("Utc1"));
    Verzija1 = poljeZaBranje(this, QStringLiteral("Verzija1"));
    podrobnosti->addRow(QStringLiteral("Odgovor strežnika:"), Odgovor1);
    podrobnosti->addRow(QStringLiteral("Message-ID:"), MessageId1);
    podrobnosti->addRow(QStringLiteral("SHA-256 priponke:"), Sha1);
    podrobnosti->addRow(QStringLiteral("Poslano (UTC):"), Utc1);
    podrobnosti->addRow(QStringLiteral("Verzija programa:"), Verzija1);

    Porocilo1 = new QPushButton(QStringLiteral("Odpri poročilo"), this);
    Porocilo1->setObjectName(QStringLiteral("Porocilo1"));
    Porocilo1->setAutoDefault(false);
    Mapa1 = new QPushButton(QStringLiteral("Pokaži mapo"), this);
    Mapa1->setObjectName(QStringLiteral("Mapa1"));
    Mapa1->setToolTip(QStringLiteral("Mapa s poročilom in kopijo poslanega seznama"));
    Mapa1->setAutoDefault(false);
    Zapri1 = new QPushButton(QStringLiteral("Zapri"), this);
    Zapri1->setObjectName(QStringLiteral("Zapri1"));
    auto *gumbi = new QHBoxLayout;
    gumbi->addWidget(Porocilo1);
    gumbi->addWidget(Mapa1);
    gumbi->addStretch();
    gumbi->addWidget(Zapri1);

    auto *plast = new QVBoxLayout(this);
    plast->addWidget(Label1);
    plast->addWidget(Tabela1, 1);
    plast->addLayout(podrobnosti);
    plast->addLayout(gumbi);

    // Connected before the first izbrano() call, so every later change of selection refreshes the
    // details.
    connect(Tabela1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TPoslaniFrm1::izbrano);
    connect(Porocilo1, &QPushButton::clicked, this, &TPoslaniFrm1::odpriPorocilo);
    connect(Mapa1, &QPushButton::clicked, this, &TPoslaniFrm1::pokaziMapo);
    connect(Zapri1, &QPushButton::clicked, this, &QDialog::accept);
    // With no rows yet, this blanks every field and disables both buttons.
    izbrano();
}

QString TPoslaniFrm1::mapaArhiva() const {
    return m_stanje.pathName + imena::arhiv;
}

void TPoslaniFrm1::napolni() {
    std::vector<Oddaja> oddaje;
    // Each of the three failure branches leaves the vector empty, and the label gives the reason.
    if (m_stanje.davcna.isEmpty()) {
        Label1->setText(QStringLiteral("Podjetje ni izbrano."));
    } else if (!m_baza) {
        Label1->setText(QStringLiteral("Poslanih seznamov ni mogoče prebrati.\n") + zbirkaNiOdprta);
    } else if (auto prebrane = m_baza->oddaje(m_stanje.davcna); !prebrane) {
        Label1->setText(QStringLiteral("Poslanih seznamov ni mogoče prebrati.\n") +
                        prebrane.sporocilo());
    } else {
        oddaje = std::move(*prebrane);
        Label1->setText(oddaje.empty()
                            ? QStringLiteral("Podjetje %1 (%2) še ni poslalo nobenega seznama.")
                                  .arg(m_stanje.naziv, m_stanje.davcna)
                            : QStringLiteral("Seznami, ki jih je poslalo podjetje %1 (%2), "
                                             "najnovejši prvi.")
                                  .arg(m_stanje.naziv, m_stanje.davcna));
    }
    // The model is reset even with no records, so rows of a company shown earlier do not stay on
    // screen.
    model->nastavi(std::move(oddaje));
    Tabela1->resizeColumnsToContents();
    // Selecting row 0, the newest, fires selectionChanged, which fills the details. With no rows
    // there is no selection change to rely on, so izbrano runs directly to clear them.
    if (model->rowCount() > 0)
        Tabela1->selectRow(0);
    else
        izbrano();
}

void TPoslaniFrm1::izbrano() {
    const QModelIndexList izbrane = Tabela1->selectionModel()->selectedRows();
    // Single selection means at most one row. With none, o is null and every field is blanked.
    const Oddaja *o = izbrane.isEmpty() ? nullptr : &model->oddaja(izbrane.first().row());
    const auto pokazi = [](QLineEdit *polje, const QString &besedilo) {
        polje->setText(besedilo);
        // Cursor at the start, so a value longer than the field shows its beginning rather than
        // its end.
        polje->setCursorPosition(0);
    };
    pokazi(Odgovor1, o ? o->odgovor : QString());
    pokazi(MessageId1, o ? o->messageId : QString());
    pokazi(Sha1, o ? o->sha256 : QString());
    pokazi(Utc1, o ? QLocale::c().toString(o->cas, QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                         QStringLiteral(" UTC")
                   : QString());
    pokazi(Verzija1, o ? o->verzija : QString());
    // A record may carry no report file name, and then the button stays disabled. Mapa1 needs only
    // a selected row, since the archive folder is the same for every record.
    Porocilo1->setEnabled(o && !o->porocilo.isEmpty());
    Mapa1->setEnabled(o != nullptr);
}

void TPoslaniFrm1::odpriPorocilo() {
    const QModelIndexList izbrane = Tabela1->selectionModel()->selectedRows();
    if (izbrane.isEmpty())
        return;
    // The stored report name is relative to the archive folder under the working path.
    const QString pot = mapaArhiva() + u'/' + model->oddaja(izbrane.first().row()).porocilo;
    // Checked first, so a report that was moved or deleted gets a message saying exactly that
    // instead of a plain failure to open.
    if (!QFileInfo(pot).isFile()) {
        sporocila().napaka(QStringLiteral("Poročila \"%1\" ni več v arhivu poročil.")
                               .arg(QDir::toNativeSeparators(pot)));
        return;
    }
    if (!odpri(QUrl::fromLocalFile(pot)))
        sporocila().napaka(QStringLiteral("Poročila \"%1\" ni bilo mogoče odpreti.")
                               .arg(QDir::toNativeSeparators(pot)));
}

void TPoslaniFrm1::pokaziMapo() {
    const QString mapa = mapaArhiva();
    if (!odpri(QUrl::fromLocalFile(mapa)))
        sporocila().napaka(QStringLiteral("Mape \"%1\" ni bilo mogoče odpreti.")
                               .arg(QDir::toNativeSeparators(mapa)));
}

void TPoslaniFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show requested by the program reloads the records and places the dialog
    // again, so the user's selection survives the restore.
    if (e->spontaneous())
        return;
    napolni();
    zaslon::umesti(*this, QSize(820, 520), zaslon::Velikost::Spremenljiva);
}
