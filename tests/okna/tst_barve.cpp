/*
 * Tests the colour helpers from barve. They check that the contrast measure gives the tabled
 * ratios in either order, and that berljiva returns a colour that reaches najmanjsiKontrast
 * against its background without changing hue. A colour that already reads well must come back
 * unchanged. The tests also check that a note coloured by obarvajBesedilo stays red and readable
 * as the application palette changes, and that belaPodlaga forces black on white under a dark
 * scheme. The palette tests restore the application palette they found.
 */
#include "barve.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

class TstBarve : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows span the scale, from 1 for equal colours to 21 for black on white.
    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("kontrast");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour")
            << QColor(0x35, 0x35, 0x35) << QColor(0x35, 0x35, 0x35) << 1.0;
        // The usual examples: #777 on white just misses 4.5, #767676 just reaches it.
        QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("white on light red") << QColor(Qt::white) << QColor(255, 130, 130) << 2.40;
    }
    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, kontrast);
        // Both argument orders must give the same ratio. The tolerance of 0.01 matches the two
        // decimals of the tabled values.
        QVERIFY(qAbs(barve::kontrast(a, b) - kontrast) < 0.01);
        QVERIFY(qAbs(barve::kontrast(b, a) - kontrast) < 0.01);
    }

    void readableColour_data() {
        QTest::addColumn<QColor>("barva");
        QTest::addColumn<QColor>("ozadje");
        QTest::newRow("red on a light window") << QColor(Qt::red) << QColor(0xef, 0xef, 0xef);
        QTest::newRow("red on a dark window") << QColor(Qt::red) << QColor(0x35, 0x35, 0x35);
        QTest::newRow("red on black") << QColor(Qt::red) << QColor(Qt::black);
        QTest::newRow("blue on a dark window")
            << QColor(0x1f, 0x4e, 0x8c) << QColor(0x2a, 0x2a, 0x2a);
        QTest::newRow("grey on a middle grey")
            << QColor(0x80, 0x80, 0x80) << QColor(0x77, 0x77, 0x77);
        // The contrastRatio rows put this pair at 2.40, so berljiva has to change the white.
        QTest::newRow("light text on light red") << QColor(Qt::white) << QColor(255, 130, 130);
    }
    void readableColour() {
        QFETCH(QColor, barva);
        QFETCH(QColor, ozadje);
        const QColor c = barve::berljiva(barva, ozadje);
        // The colour's name is printed on failure, so the rejected result can be seen.
        QVERIFY2(barve::kontrast(c, ozadje) >= barve::najmanjsiKontrast, qPrintable(c.name()));
        // A coloured text stays of its own hue.
        if (barva.hsvSaturation() > 0 && c.hsvSaturation() > 0)
            QVERIFY(qAbs(c.hsvHue() - barva.hsvHue()) <= 2);
    }

    // A colour that reads well already is left as it is.
    void readableColourUnchanged() {
        // Exact equality: a readable colour must not even be nudged.
        QCOMPARE(barve::berljiva(QColor(0xc0, 0, 0), QColor(Qt::white)), QColor(0xc0, 0, 0));
        QCOMPARE(barve::berljiva(QColor(Qt::black), QColor(Qt::white)), QColor(Qt::black));
    }

    // A note's colour follows the desktop's colour scheme as it changes.
    void noteFollowsThePalette() {
        const QPalette prej = QApplication::palette();
        QWidget okno;
        auto *opomba = new QLabel(QStringLiteral("OPOMBA"), &okno);
        (new QVBoxLayout(&okno))->addWidget(opomba);
        // The colour is set once, before any scheme change. Each later check relies on it being
        // reapplied to the new background.
        barve::obarvajBesedilo(*opomba, Qt::red);
        okno.show();
        const auto berljivo = [&] {
            const QPalette p = opomba->palette();
            return barve::kontrast(p.color(QPalette::WindowText), p.color(QPalette::Window));
        };
        for (const QColor &ozadje : {QColor(0xef, 0xef, 0xef), QColor(0x35, 0x35, 0x35),
                                     QColor(Qt::white), QColor(Qt::black)}) {
            QPalette p = prej;
            p.setColor(QPalette::Window, ozadje);
            p.setColor(QPalette::WindowText, ozadje.lightness() > 128 ? Qt::black : Qt::white);
            QApplication::setPalette(p);
            // The window system's change of scheme arrives as an event.
            QTRY_COMPARE(opomba->palette().color(QPalette::Window), ozadje);
            QVERIFY2(berljivo() >= barve::najmanjsiKontrast, qPrintable(ozadje.name()));
            // Still red, not the scheme's own text colour.
            const QColor c = opomba->palette().color(QPalette::WindowText);
            // The red channel must lead both others by more than 60. Pure red (255,0,0) passes,
            // while white (255,255,255) fails.
            QVERIFY(c.red() > c.green() + 60 && c.red() > c.blue() + 60);
        }
        QApplication::setPalette(prej);
    }

    // A page of its own colours: white under black text, whatever the scheme.
    void whitePageUnderADarkScheme() {
        const QPalette prej = QApplication::palette();
        QPalette temna = prej;
        temna.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        temna.setColor(QPalette::WindowText, Qt::white);
        temna.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        temna.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(temna);
        // Lets the palette change be delivered before the page is built, so belaPodlaga works
        // against the dark scheme.
        QCoreApplication::processEvents();
        QWidget stran;
        auto *besedilo = new QLabel(QStringLiteral("Taborin"), &stran);
        barve::belaPodlaga(stran);
        // The colours are read from the child label, so they must reach the page's children, not
        // just the page.
        QCOMPARE(besedilo->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(besedilo->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(besedilo->palette().color(QPalette::Text), QColor(Qt::black));
        // Without auto-fill the white Window colour would not be painted behind the text.
        QVERIFY(stran.autoFillBackground());
        QApplication::setPalette(prej);
    }
};

// QTEST_MAIN builds a QApplication, which the palette and widget tests need.
QTEST_MAIN(TstBarve)
#include "tst_barve.moc"
