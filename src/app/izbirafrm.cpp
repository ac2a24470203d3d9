/*
 * Lets the user pick a company from the register and carries it into the main window. Each showing
 * that is not spontaneous runs FormShow, which refills the drop-down from the register and stores
 * each company's ID as its item data. The register is the main window's unless nastaviBazo gave
 * another. Changing the selection writes that ID into the register's trenutniID, which the dialog
 * shares with the rest of the program. Button1Click copies the chosen company through
 * kopirajIzbrano, marks a company as chosen and closes the dialog.
 */
#include "izbirafrm.h"

#include "baza.h"
#include "izbira.h"
#include "mainfrm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TIzbiraFrm1 *IzbiraFrm1 = nullptr;

TIzbiraFrm1::TIzbiraFrm1(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Izbira podjetja"));
    setFixedSize(227, 108);

    Label1 = new QLabel(QStringLiteral("Izberi podjetje"), this);
    Label1->setGeometry(16, 12, 195, 16);
    Izbira1 = new QComboBox(this);
    Izbira1->setObjectName(QStringLiteral("Izbira1"));
    Izbira1->setGeometry(16, 32, 195, 24);
    Izbira1->setMaxVisibleItems(5);
    Izbira1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("V redu"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(76, 70, 75, 25);
    Button1->setDefault(true);

    // Choosing a company makes its row the register's current row.
    connect(Izbira1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (BazaPodjetij *b = baza(); b && i >= 0)
            b->trenutniID = Izbira1->itemData(i).toLongLong();
    });
    connect(Button1, &QPushButton::clicked, this, &TIzbiraFrm1::Button1Click);
}

void TIzbiraFrm1::nastaviBazo(BazaPodjetij *baza) {
    m_baza = baza;
}

BazaPodjetij *TIzbiraFrm1::baza() const {
    // A register from nastaviBazo comes first; with neither it nor a main window, callers get null
    // and skip their register work.
    if (m_baza)
        return m_baza;
    return MainFrm1 ? &MainFrm1->baza : nullptr;
}

void TIzbiraFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A window brought back from the task bar is not a new showing: the choice made stays.
    if (!e->spontaneous())
        FormShow();
}

void TIzbiraFrm1::FormShow() {
    BazaPodjetij *b = baza();
    std::vector<Podjetje> vrstice;
    if (b && b->odprta())
        vrstice = b->preberiVse().value_or(std::vector<Podjetje>{});
    // The register's current order: by ID as it is read, by name after the settings dialog
    // sorted it.
    if (b && b->poImenu)
        urediPoImenu(vrstice);
    // Blocked so that clearing and refilling do not fire the selection handler and overwrite
    // trenutniID, which is therefore set by hand below.
    const QSignalBlocker blokada(Izbira1);
    Izbira1->clear();
    for (const Podjetje &p : vrstice)
        Izbira1->addItem(p.ime, QVariant::fromValue(p.ID));

    if (b && !vrstice.empty()) {
        const bool izbrano = MainFrm1 && MainFrm1->je_izbrano_Podjetje;
        // If trenutniID is 7 and no row has that ID, findData gives -1, std::max turns it into 0,
        // and the first company is shown and becomes current.
        const int i = izbrano ? Izbira1->findData(QVariant::fromValue(b->trenutniID)) : -1;
        Izbira1->setCurrentIndex(std::max(i, 0));
        b->trenutniID = Izbira1->currentData().toLongLong();
    }
    Izbira1->setFocus();
}

bool TIzbiraFrm1::eventFilter(QObject *o, QEvent *e) {
    // Enter in the drop-down moves on to "V redu"; a second Enter confirms.
    if (o == Izbira1 && e->type() == QEvent::KeyPress) {
        const int tipka = static_cast<QKeyEvent *>(e)->key();
        if (tipka == Qt::Key_Return || tipka == Qt::Key_Enter) {
            Button1->setFocus();
            // Returning true consumes the key, so the drop-down itself never sees this Enter.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TIzbiraFrm1::kopirajIzbrano() {
    if (!MainFrm1)
        return;
    MainFrm1->firmaTxt = Izbira1->currentText();
    if (QLabel *panel = MainFrm1->Panels[2])
        panel->setText(MainFrm1->firmaTxt);
    MainFrm1->setWindowTitle(QStringLiteral("Taborin - ") + MainFrm1->firmaTxt);
    std::optional<Podjetje> p;
    // With no register or no current row, p stays empty and a default-constructed Podjetje is
    // copied into the main window.
    if (BazaPodjetij *b = baza(); b && Izbira1->currentIndex() >= 0)
        p = b->preberi(Izbira1->currentData().toLongLong());
    izbira::kopiraj(p.value_or(Podjetje{}), *MainFrm1);
    MainFrm1->activateWindow();
}

void TIzbiraFrm1::Button1Click() {
    kopirajIzbrano();
    if (MainFrm1)
        MainFrm1->je_izbrano_Podjetje = true;
    accept();
}
