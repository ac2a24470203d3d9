#include "aboutfrm.h"

#include "ikona.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <utility>

TAboutFrm1 *AboutFrm1 = nullptr;

TAboutFrm1::TAboutFrm1(WorkingState &, QWidget *parent, QString verzija)
    : QDialog(parent), m_verzija(std::move(verzija)) {
    setObjectName(QStringLiteral("AboutFrm1"));
    setWindowTitle(QStringLiteral("O programu"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(210, 106);

    // A panel with a lowered outer and a raised inner bevel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 8, 194, 58);
    auto *notranji = new QFrame(Panel1);
    notranji->setObjectName(QStringLiteral("Panel1Notranji"));
    notranji->setFrameStyle(QFrame::Panel | QFrame::Raised);
    notranji->setGeometry(1, 1, Panel1->width() - 2, Panel1->height() - 2);

    Image1 = new QLabel(notranji);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(11, 12, 32, 32);
    Image1->setPixmap(ikonaPrograma().pixmap(QSize(32, 32), devicePixelRatioF()));

    ProductName = new QLabel(QStringLiteral("Taborin"), notranji);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont krepko = ProductName->font();
    krepko.setBold(true);
    ProductName->setFont(krepko);
    ProductName->setGeometry(56, 9, 130, 18);

    Version = new QLabel(notranji);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(56, 29, 130, 18);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(67, 72, 75, 26);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutFrm1::showEvent(QShowEvent *event) {
    if (const QScreen *zaslon = screen())
        move(zaslon->availableGeometry().center() - frameGeometry().center() + pos());
    FormShow();
    QDialog::showEvent(event);
}

void TAboutFrm1::FormShow() {
    Version->setText(QStringLiteral("Verzija: ") + appVersionIz(m_verzija));
}
