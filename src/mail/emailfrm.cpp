#include "emailfrm.h"

#include "baza.h"
#include "deploysettings.h"
#include "mailposiljanje.h"
#include "sporocila.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TEmailFrm1 *EmailFrm1 = nullptr;

TEmailFrm1::TEmailFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_posiljanje(new MailPosiljanje(this)), m_stanje(stanje) {
    setWindowTitle(QStringLiteral("Pošiljanje e-pošte"));
    Status1 = new QLabel(this);
    Status2 = new QLabel(this);
    OKBtn1 = new QPushButton(QStringLiteral("Zapri"), this);
    Status1->setMinimumWidth(360);

    auto *plast = new QVBoxLayout(this);
    plast->addWidget(Status1);
    plast->addWidget(Status2);
    auto *gumbi = new QHBoxLayout;
    gumbi->addStretch();
    gumbi->addWidget(OKBtn1);
    gumbi->addStretch();
    plast->addLayout(gumbi);
    plast->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_posiljanje, &MailPosiljanje::status1, this,
            [this](const QString &t) { nastaviStatus(Status1, t); });
    connect(m_posiljanje, &MailPosiljanje::status2, this,
            [this](const QString &t) { nastaviStatus(Status2, t); });

    m_posiljanje->zapisDatuma = [this](const QString &davcna, const QString &datum) {
        return m_baza && m_baza->odprta() && m_baza->dodajDatum(davcna, datum);
    };
    default_recipient = DeploySettings::current().default_recipient;
}

TEmailFrm1::~TEmailFrm1() = default;

void TEmailFrm1::pokaziTestniMail(QDialog *lastnik) {
    send_test = true;
    // Beside a modal dialog the window is usable only as that dialog's child window; once the
    // dialog closes it goes back to belonging to its own parent.
    winId();
    if (QWindow *w = windowHandle(); w && lastnik) {
        w->setTransientParent(lastnik->windowHandle());
        connect(
            lastnik, &QDialog::finished, this,
            [this] {
                if (QWindow *o = windowHandle(); o && parentWidget())
                    o->setTransientParent(parentWidget()->windowHandle());
            },
            Qt::SingleShotConnection);
    }
    show();
    raise();
    activateWindow();
}

bool TEmailFrm1::uspeh() const {
    return m_posiljanje->uspeh();
}

void TEmailFrm1::nastaviStatus(QLabel *label, const QString &besedilo) {
    label->setText(besedilo);
    // The send blocks the window's own painting; show every step as it happens.
    label->repaint();
}

void TEmailFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A window brought back from the task bar is not a new showing and sends nothing.
    if (e->spontaneous())
        return;
    // Centred on the screen rather than over the window that opened it.
    if (const QScreen *zaslon = screen())
        move(zaslon->availableGeometry().center() - rect().center());
    OKBtn1->setEnabled(false);
    m_posiljanje->ponastavi();
    m_posilja = true;
    nastaviStatus(Status2, QString());
    nastaviStatus(Status1, QStringLiteral("Pošiljam...."));
    // Send once the window is on screen, from its own event loop (modal or not).
    QTimer::singleShot(0, this, &TEmailFrm1::zacni);
}

void TEmailFrm1::zacni() {
    if (send_test)
        posljiTestniMail();
    else
        posljiMail();
}

void TEmailFrm1::posljiMail() {
    send_test = false;
    m_posilja = true;
    m_posiljanje->posljiMail(m_stanje, default_recipient);
    m_posilja = false;
    OKBtn1->setEnabled(true);
    // The list went out and counts as sent; only its archived report is missing.
    if (!m_posiljanje->opozorilo().isEmpty())
        sporocila().opozorilo(m_posiljanje->opozorilo());
}

void TEmailFrm1::posljiTestniMail() {
    m_posilja = true;
    m_posiljanje->posljiTestniMail(m_stanje);
    m_posilja = false;
    OKBtn1->setEnabled(true);
    send_test = false;
}

void TEmailFrm1::done(int r) {
    // No close while a send runs: the window shows its outcome until "Zapri".
    if (m_posilja)
        return;
    send_test = false;
    Status1->clear();
    Status2->clear();
    QDialog::done(r);
}

void TEmailFrm1::closeEvent(QCloseEvent *e) {
    if (m_posilja) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
