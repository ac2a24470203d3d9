#include "emailfrm.h"

#include "baza.h"
#include "deploysettings.h"
#include "mailposiljanje.h"
#include "sporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TEmailFrm1 *EmailFrm1 = nullptr;

// Keeps user input away from every window but the mail window while a send runs: the list mail's
// window is modal anyway, the test mail's is shown beside the settings dialog, which must not
// change or close under a running test. Input is dropped, as for a window behind a modal one.
class TEmailFrm1::ZadrziVnos : public QObject {
public:
    explicit ZadrziVnos(QWidget *okno) : m_okno(okno) { qApp->installEventFilter(this); }
    ~ZadrziVnos() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *cilj, QEvent *e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            break;
        case QEvent::Close:
            if (!e->spontaneous()) // the program's own closing is not the user's
                return false;
            break;
        default:
            return false;
        }
        if (!m_okno->isVisible() || vOknu(cilj))
            return false;
        e->ignore();
        return true;
    }

private:
    bool vOknu(QObject *cilj) const {
        if (auto *w = qobject_cast<QWidget *>(cilj))
            return w->window() == m_okno;
        if (auto *w = qobject_cast<QWindow *>(cilj))
            return w == m_okno->windowHandle();
        return false;
    }

    QWidget *m_okno;
};

TEmailFrm1::TEmailFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_posiljanje(new MailPosiljanje(this)), m_stanje(stanje) {
    setWindowTitle(QStringLiteral("Pošiljanje e-pošte"));
    Status1 = new QLabel(this);
    Status2 = new QLabel(this);
    Razlog1 = new QLabel(this);
    Razlog1->setObjectName(QStringLiteral("Razlog1"));
    Razlog1->setWordWrap(true);
    Razlog1->setTextFormat(Qt::PlainText);
    // The server's reply may be copied into a mail to its administrator.
    Razlog1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Razlog1->setFixedWidth(420);
    Razlog1->hide();
    OKBtn1 = new QPushButton(QStringLiteral("Zapri"), this);
    Status1->setMinimumWidth(360);
    // A server's long answer wraps instead of widening the window past the screen.
    Status1->setWordWrap(true);
    Status2->setWordWrap(true);

    auto *plast = new QVBoxLayout(this);
    plast->addWidget(Status1);
    plast->addWidget(Status2);
    plast->addWidget(Razlog1);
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
    connect(m_posiljanje, &MailPosiljanje::razlog, this, &TEmailFrm1::nastaviRazlog);
    connect(m_posiljanje, &MailPosiljanje::koncano, this, &TEmailFrm1::konecPosiljanja);

    m_posiljanje->zapisOddaje = [this](const Oddaja &oddaja) {
        return m_baza ? m_baza->zapisiOddajo(oddaja) : Izid<qint64>::napaka(zbirkaNiOdprta);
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

bool TEmailFrm1::potrdiPosiljanje() {
    if (!m_baza)
        return true;
    QFile priponka(pripraviDatotekoPriponke(m_stanje));
    // A list that cannot be read is sent all the same: the send says why it fails.
    if (!priponka.open(QIODevice::ReadOnly))
        return true;
    const auto prej = m_baza->zadnjaOddaja(m_stanje.davcna, sha256Seznama(priponka.readAll()));
    if (!prej || !*prej)
        return true;
    return sporocila().vprasanjePrivzetoNe(VrstaVprasanja::Opozorilo,
                                           vprasanjePonovnegaPosiljanja(**prej));
}

bool TEmailFrm1::uspeh() const {
    return m_posiljanje->uspeh();
}

void TEmailFrm1::nastaviStatus(QLabel *label, const QString &besedilo) {
    label->setText(besedilo);
    // Shown before the work that follows (the bookkeeping after acceptance runs at once).
    label->repaint();
}

void TEmailFrm1::nastaviRazlog(const QString &besedilo) {
    // A carriage return in the text stands for a line break.
    Razlog1->setText(QString(besedilo).replace(u'\r', u'\n'));
    Razlog1->setVisible(!besedilo.isEmpty());
}

void TEmailFrm1::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A window brought back from the task bar is not a new showing and sends nothing.
    if (e->spontaneous())
        return;
    // Centred on the screen rather than over the window that opened it.
    zaslon::umesti(*this);
    OKBtn1->setEnabled(false);
    m_posiljanje->ponastavi();
    m_posilja = true;
    nastaviStatus(Status2, QString());
    nastaviRazlog(QString());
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
    zacetekPosiljanja(false);
    m_posiljanje->posljiMail(m_stanje, default_recipient);
}

void TEmailFrm1::posljiTestniMail() {
    zacetekPosiljanja(true);
    m_posiljanje->posljiTestniMail(m_stanje);
}

void TEmailFrm1::zacetekPosiljanja(bool test) {
    // One send at a time: one still running is cut (and reports its end) before this begins.
    m_posiljanje->prekini();
    m_posilja = true;
    m_test = test;
    OKBtn1->setEnabled(false);
    m_zadrzi = std::make_unique<ZadrziVnos>(this);
}

void TEmailFrm1::konecPosiljanja() {
    m_zadrzi.reset();
    m_posilja = false;
    OKBtn1->setEnabled(true);
    if (m_test) {
        send_test = false;
        return;
    }
    // The list went out and counts as sent; only its archived report is missing.
    if (!m_posiljanje->opozorilo().isEmpty())
        sporocila().opozorilo(m_posiljanje->opozorilo());
}

void TEmailFrm1::done(int r) {
    // No close while a send runs: the window shows its outcome until "Zapri".
    if (m_posilja)
        return;
    send_test = false;
    Status1->clear();
    Status2->clear();
    nastaviRazlog(QString());
    QDialog::done(r);
}

void TEmailFrm1::closeEvent(QCloseEvent *e) {
    if (m_posilja) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}
