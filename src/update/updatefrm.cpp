#include "updatefrm.h"

#include "deploysettings.h"
#include "imena.h"
#include "inifile.h"
#include "okolje.h"
#include "posodobitev.h"
#include "preverjanjevozadju.h"
#include "sporocila.h"
#include "workingstate.h"
#include "zaslon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TUpdateFrm1 *UpdateFrm1 = nullptr;

TUpdateFrm1::TUpdateFrm1(WorkingState &stanje, QWidget *parent)
    : QDialog(parent), zazeniProgram(ponovniZagon), m_stanje(stanje),
      m_preverjanje(new PreverjanjeVOzadju(this)) {
    setObjectName(QStringLiteral("UpdateFrm1"));
    setWindowTitle(QStringLiteral("Posodabljanje"));
    // A dialog frame without system menu or close box: only the button closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Status1 = new QLabel(this);
    Status1->setObjectName(QStringLiteral("Status1"));
    // A refusal says why in a sentence or two.
    Status1->setWordWrap(true);
    Status1->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
    postavitev->addWidget(Status1, 1);
    postavitev->addWidget(Progress1);
    postavitev->addWidget(ProgressTxt1);
    postavitev->addLayout(gumbi);
    // As wide as the texts of a check need; as high as a reason of several lines needs.
    setFixedWidth(360);
    setMinimumHeight(150);

    connect(m_preverjanje, &PreverjanjeVOzadju::prikaz, this, &TUpdateFrm1::prikazi);
    connect(m_preverjanje, &PreverjanjeVOzadju::koncano, this, &TUpdateFrm1::poPreverjanju);
}

TUpdateFrm1::~TUpdateFrm1() = default;

bool TUpdateFrm1::preverjaObZagonu() const {
    return !paket && !DeploySettings::current().ftp_addr.isEmpty();
}

void TUpdateFrm1::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window brought back from the task bar is not a new showing: no second check.
    if (event->spontaneous())
        return;
    // Centred on the screen, not over the window that opened it, wherever that stands. Its
    // height follows the reason it gives.
    zaslon::umesti(*this, {}, zaslon::Velikost::Spremenljiva);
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

void TUpdateFrm1::koncajZBesedilom(const QString &besedilo) {
    Status1->setText(besedilo);
    adjustSize();
}

void TUpdateFrm1::preveriPosodobitev() {
    if (paket) {
        koncajZBesedilom(QStringLiteral("Posodobitve tega programa prihajajo s posodobitvami "
                                        "paketov sistema."));
        Q_EMIT preverjanjeKoncano();
        return;
    }
    const DeploySettings &d = DeploySettings::current();
    if (d.ftp_addr.isEmpty()) {
        koncajZBesedilom(QStringLiteral("Strežnik za posodobitve ni nastavljen."));
        Q_EMIT preverjanjeKoncano();
        return;
    }
    m_tece = true;
    m_preverjanje->zacni(PosodobitevMape::iz(m_stanje), PosodobitevNastavitve::iz(d), m_pasivno);
}

void TUpdateFrm1::poPreverjanju(const RezultatPosodobitve &r) {
    m_tece = false;
    appVer = r.appVer;
    dllVer = r.dllVer;
    if (r.knjizniceZamenjane)
        m_stanje.reboot_required = true;

    switch (r.izid) {
    case IzidPosodobitve::NiNoveVerzije:
        if (!r.obvestilo.isEmpty())
            sporocila().sporocilo(r.obvestilo);
        accept();
        break;
    case IzidPosodobitve::ProgramZamenjan:
        m_stanje.reboot_required = false; // the restart that follows covers the libraries too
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
    case IzidPosodobitve::Zavrnjeno:
        koncajZBesedilom(r.razlog); // the window waits with the reason until the user closes it
        break;
    case IzidPosodobitve::Prekinjeno:
        break;
    }
    Q_EMIT preverjanjeKoncano();
}

void TUpdateFrm1::ponovnoZazeni() {
    if (zazeniProgram && zazeniProgram(m_stanje.completeName)) {
        m_stanje.zapri = true;
        accept();
        if (zapriProgram)
            zapriProgram();
        return;
    }
    // This process goes on, on the old program still in memory: the folder gets that one back,
    // so that the next start runs a program known to start.
    const Izid<void> vrnjen = vrniPrejsnjiProgram(m_stanje.completeName);
    ProgressTxt1->clear();
    koncajZBesedilom(vrnjen ? QStringLiteral("Novega programa ni bilo mogoče zagnati, zato je "
                                             "spet nameščen prejšnji program.")
                            : QStringLiteral("Novega programa ni bilo mogoče zagnati, prejšnjega "
                                             "pa ni bilo mogoče vrniti na mesto.\n") +
                                  vrnjen.sporocilo());
}

void TUpdateFrm1::zapiralneAkcije() {
    izbrisiLastno(m_stanje.tempPath + imena::verzije);
}

void TUpdateFrm1::done(int r) {
    if (m_tece) {
        // The check ends at once and cleans away what it fetched; nothing half-written stays.
        m_preverjanje->ustavi();
        m_tece = false;
    }
    zapiralneAkcije();
    QDialog::done(r);
}

void TUpdateFrm1::prikazi(const Prikaz &p) {
    if (p.status)
        Status1->setText(*p.status);
    if (p.napredek)
        ProgressTxt1->setText(*p.napredek);
    if (p.maksimum)
        Progress1->setMaximum(*p.maksimum);
    if (p.pozicija)
        Progress1->setValue(*p.pozicija);
}
