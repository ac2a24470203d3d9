#include "krajsanje.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QToolTip>

namespace {

const QString kDolgo = QStringLiteral("seznam premij za februar 2018 - popravljen po klicu.csv");

// What a user gets when the mouse rests at `tocka` of `w`.
QString namig(QWidget *w, QPoint tocka) {
    // A tooltip goes away after a moment.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tooltip stays)");
    QHelpEvent e(QEvent::ToolTip, tocka, w->mapToGlobal(tocka));
    QApplication::sendEvent(w, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TstKrajsanje : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelCutsALongName_data() {
        QTest::addColumn<QString>("besedilo");
        QTest::addColumn<bool>("krajsano");
        QTest::newRow("long") << kDolgo << true;
        QTest::newRow("short") << QStringLiteral("seznam.csv") << false;
    }
    void labelCutsALongName() {
        QFETCH(QString, besedilo);
        QFETCH(bool, krajsano);
        QWidget okno;
        auto *oznaka = new KrajsanaOznaka(&okno);
        oznaka->setGeometry(0, 0, 100, 20);
        oznaka->setText(besedilo);
        okno.resize(120, 30);
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QCOMPARE(oznaka->text(), besedilo);
        const QString prikazano = oznaka->prikazano();
        QCOMPARE(prikazano != besedilo, krajsano);
        QVERIFY(oznaka->fontMetrics().horizontalAdvance(prikazano) <=
                oznaka->contentsRect().width());
        if (krajsano) {
            // Cut in the middle: the name's end, its kind, stays in view.
            QVERIFY(prikazano.contains(u'…'));
            QVERIFY(prikazano.endsWith(u".csv"));
        }
        QCOMPARE(namig(oznaka, QPoint(10, 10)), krajsano ? besedilo : QString());
        // An explicit tooltip is the label's own.
        oznaka->setToolTip(QStringLiteral("namig"));
        QCOMPARE(namig(oznaka, QPoint(10, 10)), QStringLiteral("namig"));
    }

    // A long name does not widen the window it is in.
    void labelAsksForModestWidth() {
        KrajsanaOznaka oznaka;
        oznaka.setText(kDolgo + kDolgo);
        QVERIFY(oznaka.sizeHint().width() <= 30 * oznaka.fontMetrics().averageCharWidth() + 4);
        QVERIFY(oznaka.minimumSizeHint().width() < oznaka.sizeHint().width());
    }

    void listShowsCutNamesWhole() {
        QStringListModel model({kDolgo, QStringLiteral("kratko.htm")});
        QListView pogled;
        pogled.setModel(&model);
        krajsajImena(pogled);
        pogled.resize(120, 100);
        pogled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pogled));
        const QPoint dolgo = pogled.visualRect(model.index(0)).center();
        const QPoint kratko = pogled.visualRect(model.index(1)).center();
        // Cut with an ellipsis within the list's width, whole in the tooltip.
        QVERIFY(pogled.visualRect(model.index(0)).width() <= pogled.viewport()->width());
        QCOMPARE(pogled.textElideMode(), Qt::ElideMiddle);
        QCOMPARE(namig(pogled.viewport(), dolgo), kDolgo);
        QCOMPARE(namig(pogled.viewport(), kratko), QString());
        // In a wide list nothing is cut and nothing needs a tooltip.
        pogled.resize(pogled.fontMetrics().horizontalAdvance(kDolgo) + 60, 100);
        QTRY_COMPARE(namig(pogled.viewport(), dolgo), QString());
    }
};

QTEST_MAIN(TstKrajsanje)
#include "tst_krajsanje.moc"
