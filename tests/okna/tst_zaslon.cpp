#include "zaslon.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window whose layout needs at least `najmanj`.
class Okno : public QDialog {
public:
    explicit Okno(QSize najmanj) {
        auto *vsebina = new QLabel(QStringLiteral("vsebina"), this);
        vsebina->setMinimumSize(najmanj);
        auto *plast = new QVBoxLayout(this);
        plast->setContentsMargins(0, 0, 0, 0);
        plast->addWidget(vsebina);
    }
    QSize zeljena;
    zaslon::Velikost velikost = zaslon::Velikost::Stalna;

protected:
    void showEvent(QShowEvent *e) override {
        zaslon::umesti(*this, zeljena, velikost);
        QDialog::showEvent(e);
    }
};

QRect obmocje() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TstZaslon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placement_data() {
        QTest::addColumn<QSize>("zeljena");
        QTest::addColumn<QSize>("najmanjsa");
        QTest::addColumn<QMargins>("okvir");
        QTest::addColumn<QRect>("obmocje");
        QTest::addColumn<QSize>("velikost");
        const QMargins okvir(4, 30, 4, 4);
        QTest::newRow("fits as asked")
            << QSize(506, 590) << QSize() << okvir << QRect(0, 0, 1366, 738) << QSize(506, 590);
        // 1366 x 768 at 150 %: a window of 513 rows does not fit under its title bar.
        QTest::newRow("taller than the screen") << QSize(549, 513) << QSize(300, 300) << okvir
                                                << QRect(0, 0, 911, 512) << QSize(549, 478);
        QTest::newRow("wider and taller")
            << QSize(2000, 2000) << QSize() << okvir << QRect(0, 0, 960, 540) << QSize(952, 506);
        QTest::newRow("the layout needs more than asked")
            << QSize(100, 100) << QSize(200, 150) << okvir << QRect(0, 0, 911, 512)
            << QSize(200, 150);
        QTest::newRow("the layout needs more than the screen has")
            << QSize(100, 100) << QSize(1000, 600) << okvir << QRect(0, 0, 911, 512)
            << QSize(903, 478);
        QTest::newRow("a panel above, a second screen on the right")
            << QSize(634, 507) << QSize() << okvir << QRect(1920, 28, 1366, 740) << QSize(634, 507);
        QTest::newRow("no frame") << QSize(900, 900) << QSize() << QMargins()
                                  << QRect(0, 0, 800, 600) << QSize(800, 600);
    }
    void placement() {
        QFETCH(QSize, zeljena);
        QFETCH(QSize, najmanjsa);
        QFETCH(QMargins, okvir);
        QFETCH(QRect, obmocje);
        const QRect r = zaslon::umestitev(zeljena, najmanjsa, okvir, obmocje);
        QTEST(r.size(), "velikost");
        const QRect zunaj = r.marginsAdded(okvir);
        QVERIFY2(obmocje.contains(zunaj), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(zunaj.x())
                                                         .arg(zunaj.y())
                                                         .arg(zunaj.width())
                                                         .arg(zunaj.height())));
        QVERIFY(qAbs(zunaj.center().x() - obmocje.center().x()) <= 1);
        QVERIFY(qAbs(zunaj.center().y() - obmocje.center().y()) <= 1);
    }

    // On the screen itself: a window larger than the screen is made to fit, wholly on it, and
    // keeps the size it got.
    void fixedWindowOnTheScreen() {
        Okno okno(QSize(50, 50));
        okno.zeljena = obmocje().size() + QSize(400, 300);
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QVERIFY(obmocje().contains(okno.frameGeometry()));
        QVERIFY(okno.width() > obmocje().width() - 50);
        QCOMPARE(okno.minimumSize(), okno.maximumSize());
        QVERIFY((okno.frameGeometry().center() - obmocje().center()).manhattanLength() <= 2);
    }

    // A window the user may resize opens at its size, and at the next showing at the size the
    // user gave it; its layout's minimum is kept where it fits.
    void resizableWindowKeepsTheUsersSize() {
        Okno okno(QSize(150, 120));
        okno.zeljena = QSize(400, 300);
        okno.velikost = zaslon::Velikost::Spremenljiva;
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QCOMPARE(okno.size(), QSize(400, 300));
        QVERIFY(okno.minimumSize() != okno.maximumSize());
        QCOMPARE(okno.minimumSize(), QSize(150, 120));
        okno.resize(500, 350);
        okno.hide();
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QCOMPARE(okno.size(), QSize(500, 350));
        QVERIFY(obmocje().contains(okno.frameGeometry()));
    }

    // A layout that needs more than the screen has still gives a window on the screen.
    void layoutLargerThanTheScreen() {
        Okno okno(obmocje().size() * 2);
        okno.velikost = zaslon::Velikost::Spremenljiva;
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QVERIFY(obmocje().contains(okno.frameGeometry()));
    }

    // The size asked for by an empty size is the one the layout asks for.
    void sizeOfTheLayoutByDefault() {
        Okno okno(QSize(222, 111));
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QCOMPARE(okno.size(), okno.sizeHint());
        QCOMPARE(okno.size(), QSize(222, 111));
    }
};

QTEST_MAIN(TstZaslon)
#include "tst_zaslon.moc"
