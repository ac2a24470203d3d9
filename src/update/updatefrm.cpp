#include "updatefrm.h"

#include "deploysettings.h"
#include "imena.h"
#include "inifile.h"
#include "okolje.h"
#include "posodobitev.h"
#include "sporocila.h"
#include "workingstate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TUpdateFrm1 *UpdateFrm1 = nullptr;

TUpdateFrm1::TUpdateFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), zazeniProgram(ponovniZagon), m_stanje(stanje),
      m_posodobitev(std::make_unique<Posodobitev>(stanje)) {
    setObjectName(QStringLiteral("UpdateFrm1"));
    setWindowTitle(QStringLiteral("Posodabljanje"));
    // A dialog frame without system menu or close box: only the button closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Status1 = new QLabel(this);
    Status1->setObjectName(QStringLiteral("Status1"));
    Progress1 = new QProgressBar(this);
    Progress1->setObjectName(QStringLiteral("Progress1"));
    Progress1->setTextVisible(false);
    Progress1->setRange(0, 100);
    Progress1->setValue(0);
    ProgressTxt1 = new QLabel(this);
    ProgressTxt1->setObjectName(QStringLiteral("ProgressTxt1"));
    ProgressTxt1->setAlignment(Qt::AlignCenter);
    OKBtn1 = new QPushButton(QStringLiteral("V redu"), this);
    OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
    OKBtn1->setDefault(true);
    connect(OKBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto *gumbi = new QHBoxLayout;
    gumbi->addStretch();
    gumbi->addWidget(OKBtn1);
    gumbi->addStretch();
    auto *postavitev = new QVBoxLayout(this);
    postavitev->addWidget(Status1);
    postavitev->addWidget(Progress1);
    postavitev->addWidget(ProgressTxt1);
    postavitev->addLayout(gumbi);
    setFixedSize(360, 150);

    m_posodobitev->obPrikazu = [this](const Prikaz &p) { prikazi(p); };
    m_posodobitev->obUtripu = [this] { utrip(); };
}

TUpdateFrm1::~TUpdateFrm1() = default;

void TUpdateFrm1::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window brought back from the task bar is not a new showing: no second check.
    if (event->spontaneous())
        return;
    // Centred on the screen, not over the window that opened it, wherever that stands.
    if (const QScreen *zaslon = screen())
        move(zaslon->availableGeometry().center() - frameGeometry().center() + pos());
    m_aktivirano = false;
    // The check runs once per showing, once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (m_aktivirano || !isVisible())
            return;
        m_aktivirano = true;
        FormActivate();
    });
}

void TUpdateFrm1::FormActivate() {
    m_pasivno = pasivniNacin(IniFile(m_stanje.pathName + imena::nastavitve), m_pasivno);
    preveriPosodobitev();
}

void TUpdateFrm1::preveriPosodobitev() {
    const DeploySettings &d = DeploySettings::current();
    m_tece = true;
    const IzidPosodobitve izid = m_posodobitev->preveriPosodobitev(
        {d.ftp_addr, d.ftp_user, d.ftp_pass, d.ftp_path, d.publisher_key}, m_pasivno);
    m_tece = false;
    appVer = m_posodobitev->appVer;
    dllVer = m_posodobitev->dllVer;

    switch (izid) {
    case IzidPosodobitve::NiNoveVerzije:
        accept();
        break;
    case IzidPosodobitve::ProgramZamenjan:
        sporocila().obvestilo(QStringLiteral("Program se je uspešno posodobil! Po pritisku na "
                                             "tipko se bo program ponovno zagnal."));
        ponovnoZazeni();
        break;
    case IzidPosodobitve::NapakaPovezave:
        if (sporocila().vprasanje(VrstaVprasanja::Opozorilo,
                                  QStringLiteral("Prišlo je do napake med povezovanjem na "
                                                 "internet! Morebitne posodobitve niso možne! "
                                                 "Želite nadaljevati?"))) {
            Status1->setText(QStringLiteral("Za nadaljevanje pritisnite na tipko \"Nadaljuj\"."));
            OKBtn1->setText(QStringLiteral("Nadaljuj"));
            zapiralneAkcije();
        } else {
            m_stanje.zapri = true;
            reject();
            if (zapriProgram)
                zapriProgram();
        }
        break;
    case IzidPosodobitve::TihaNapaka:
        break; // the window stays with its last texts until the user closes it
    }
    Q_EMIT preverjanjeKoncano();
}

void TUpdateFrm1::ponovnoZazeni() {
    // Without a new process this one goes on, on the old program still in memory.
    if (!zazeniProgram || !zazeniProgram(m_stanje.completeName))
        return;
    m_stanje.zapri = true;
    accept();
    if (zapriProgram)
        zapriProgram();
}

void TUpdateFrm1::zapiralneAkcije() {
    // The check has closed its connection already; the version file goes.
    QFile::remove(m_stanje.tempPath + imena::verzije);
}

void TUpdateFrm1::done(int r) {
    if (m_tece)
        return; // nothing closes the window while a check runs
    zapiralneAkcije();
    QDialog::done(r);
}

void TUpdateFrm1::closeEvent(QCloseEvent *event) {
    if (m_tece) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TUpdateFrm1::prikazi(const Prikaz &p) {
    if (p.status) {
        Status1->setText(*p.status);
        Status1->repaint();
    }
    // Every chunk of a transfer reports; utrip() paints those at its own pace.
    const auto narisi = [&p](QWidget *w) {
        if (p.medPrenosom)
            w->update();
        else
            w->repaint();
    };
    if (p.napredek) {
        ProgressTxt1->setText(*p.napredek);
        narisi(ProgressTxt1);
    }
    if (p.maksimum)
        Progress1->setMaximum(*p.maksimum);
    if (p.pozicija)
        Progress1->setValue(*p.pozicija);
    if (p.maksimum || p.pozicija)
        narisi(Progress1);
}

void TUpdateFrm1::utrip() {
    // The transfer runs on this thread: let the window paint now and then, but take no input,
    // so nothing can act on the window while the check runs.
    if (m_zadnjiUtrip.isValid() && m_zadnjiUtrip.elapsed() < 50)
        return;
    m_zadnjiUtrip.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
