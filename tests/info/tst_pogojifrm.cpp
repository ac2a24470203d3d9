/*
 * Qt Test cases for the terms dialog TPogojiFrm1: its title, buttons, window flags, size and
 * layout, the result each way of answering gives, which page it shows and when it keeps or resets
 * the scroll position. init gives every case a new temporary program folder, a new WorkingState
 * with completeName inside that folder, cleared DeploySettings and a new dialog; cleanup drops the
 * dialog before the state it was built from and clears the settings again. Cases that set
 * DeploySettings or write a page beside the program do so before the first show, since each
 * showing reads the page.
 */
#include "datoteke.h"
#include "deploysettings.h"
#include "okna.h"
#include "pogojifrm.h"
#include "workingstate.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <memory>

using testi::obModalnemOknu;
using testi::zapisi;

namespace {
// The ways a case can leave the dialog, used as a data column; Q_DECLARE_METATYPE lets QTest store
// it.
enum class Odgovor { Strinjam, NeStrinjam, Enter, Tipkovnica, Escape, Zapri };
}
Q_DECLARE_METATYPE(Odgovor)

class TstPogojiFrm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program;
    std::unique_ptr<WorkingState> stanje;
    // Declared after stanje; cleanup resets it first, as it is built from *stanje.
    std::unique_ptr<TPogojiFrm1> okno;

    // Points completeName at a file in the temporary folder, so a relative terms_file resolves
    // there, then builds a new dialog from the state.
    void novoOkno() {
        stanje->completeName = program->filePath(u"Taborin"_qs);
        okno = std::make_unique<TPogojiFrm1>(*stanje);
    }
    // Shows the dialog first so the page is read, then returns the view's plain text.
    QString prikazanoBesedilo() {
        okno->show();
        return okno->WebBrowser1->toPlainText();
    }

private Q_SLOTS:
    void init() {
        program = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid());
        stanje = std::make_unique<WorkingState>();
        // Empty settings have no terms_file, so the built-in page is shown unless a case sets one.
        DeploySettings::setCurrent({});
        novoOkno();
    }
    void cleanup() {
        okno.reset();
        stanje.reset();
        DeploySettings::setCurrent({});
    }

    void windowAsTheUserSeesIt() {
        QCOMPARE(okno->windowTitle(), u"Splošni pogoji in pogoji uporabe"_qs);
        QCOMPARE(okno->OKBtn1->text(), u"Se strinjam"_qs);
        QCOMPARE(okno->CancelBtn1->text(), u"Se ne strinjam"_qs);
        QVERIFY(okno->OKBtn1->isDefault());
        QVERIFY(!okno->CancelBtn1->isDefault());

        // A tool window with a title and no buttons of its own.
        const Qt::WindowFlags zastavice = okno->windowFlags();
        // A tool window with CustomizeWindowHint and WindowTitleHint keeps its title bar, while
        // every button hint listed below must be absent.
        QCOMPARE(zastavice & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(zastavice & Qt::CustomizeWindowHint);
        QVERIFY(zastavice & Qt::WindowTitleHint);
        for (Qt::WindowType gumb : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                    Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
            QVERIFY(!(zastavice & gumb));

        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno.get()));
        // Opens at 689 by 583, with a minimum below and a maximum above that size in both
        // directions, so it can be resized either way.
        QCOMPARE(okno->size(), QSize(689, 583));
        // A page of text: the window can be made larger or smaller.
        QVERIFY(okno->minimumWidth() < 689 && okno->minimumHeight() < 583);
        QVERIFY(okno->maximumWidth() > 689 && okno->maximumHeight() > 583);
        const QPoint sredina = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Centred on the primary screen's available area within one pixel.
        QVERIFY((okno->frameGeometry().center() - sredina).manhattanLength() <= 1);

        // From the top: a thin line, the page, a thin line, the 33-pixel button bar.
        QList<QFrame *> crte;
        // The horizontal lines are picked out of all QFrame children by shape and then sorted by
        // y, since findChildren gives no layout order.
        for (QFrame *f : okno->findChildren<QFrame *>())
            if (f->frameShape() == QFrame::HLine)
                crte << f;
        QCOMPARE(crte.size(), 2);
        std::sort(crte.begin(), crte.end(), [](QFrame *a, QFrame *b) { return a->y() < b->y(); });
        const QRect stran = okno->WebBrowser1->geometry();
        const QWidget *vrstica = okno->OKBtn1->parentWidget();
        QCOMPARE(vrstica, okno->CancelBtn1->parentWidget());
        QCOMPARE(crte[0]->y(), 0);
        // Each part starts one pixel below the previous one's bottom, so there are no gaps: line
        // at y 0, page, line, then the 33-pixel bar ending on the last row, height minus 1.
        QCOMPARE(stran.top(), crte[0]->geometry().bottom() + 1);
        QCOMPARE(crte[1]->y(), stran.bottom() + 1);
        QCOMPARE(vrstica->y(), crte[1]->geometry().bottom() + 1);
        QCOMPARE(vrstica->height(), 33);
        QCOMPARE(vrstica->geometry().bottom(), okno->height() - 1);
        QCOMPARE(stran.width(), okno->width());
        QVERIFY(crte[0]->height() <= 2 && crte[1]->height() <= 2);
        // "Se ne strinjam" on the right of "Se strinjam", both at the right-hand side.
        QVERIFY(okno->OKBtn1->geometry().right() < okno->CancelBtn1->x());
        // The accept button lies left of the decline button and starts in the right half of the
        // bar.
        QVERIFY(okno->OKBtn1->x() > vrstica->width() / 2);
    }

    // Only "Se strinjam" and Enter accept and only "Se ne strinjam" declines; every other way of
    // leaving the window closes it, which the caller judges.
    void answers_data() {
        QTest::addColumn<Odgovor>("odgovor");
        QTest::addColumn<int>("izid");
        QTest::newRow("Se strinjam") << Odgovor::Strinjam << int(QDialog::Accepted);
        QTest::newRow("Enter in the page") << Odgovor::Enter << int(QDialog::Accepted);
        QTest::newRow("keypad Enter") << Odgovor::Tipkovnica << int(QDialog::Accepted);
        // Declining gives TPogojiFrm1::Zavrnjeno rather than a QDialog code.
        QTest::newRow("Se ne strinjam") << Odgovor::NeStrinjam << TPogojiFrm1::Zavrnjeno;
        QTest::newRow("Escape") << Odgovor::Escape << int(QDialog::Rejected);
        QTest::newRow("closed by the window system") << Odgovor::Zapri << int(QDialog::Rejected);
    }
    void answers() {
        QFETCH(Odgovor, odgovor);
        QPointer<QWidget> fokus;
        obModalnemOknu(okno.get(), [&](QDialog *d) {
            // The focus widget is recorded before any key is sent; QPointer becomes null if that
            // widget is destroyed.
            fokus = QApplication::focusWidget();
            switch (odgovor) {
            case Odgovor::Strinjam:
                QTest::mouseClick(okno->OKBtn1, Qt::LeftButton);
                break;
            case Odgovor::NeStrinjam:
                QTest::mouseClick(okno->CancelBtn1, Qt::LeftButton);
                break;
            case Odgovor::Enter:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                break;
            case Odgovor::Tipkovnica:
                // The keypad Enter carries KeypadModifier, as a key from a real keypad would.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Odgovor::Escape:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                break;
            case Odgovor::Zapri:
                // close() closes the dialog as the window system would, which the row expects to
                // give Rejected.
                d->close();
                break;
            }
            // An answer that did not close the window fails the test instead of hanging it.
            if (d->isVisible())
                d->done(-1);
        });
        // QTEST compares what exec() returns with the row's izid column.
        QTEST(okno->exec(), "izid");
        // The keys went to the page, where the user reads the terms.
        QCOMPARE(fokus.data(), static_cast<QWidget *>(okno->WebBrowser1));
    }

    void builtInPageByDefault() {
        const QString besedilo = prikazanoBesedilo();
        QVERIFY(besedilo.contains(u"SPLOŠNI POGOJI IN POGOJI UPORABE PROGRAMA TABORIN"));
        QVERIFY(besedilo.contains(u"8. Končne določbe"));
    }

    void deliveryPageBesideTheProgram() {
        // A windows-1250 page declared by http-equiv, written beside the program under the name
        // set below.
        QVERIFY(zapisi(program->filePath(u"pogoji-dobave.htm"_qs),
                       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=windows-1250\"></head><body><h1>Pogoji \x8Akofijske "
                       "zavarovalnice</h1><p>\xC8lenov je \x9A"
                       "est, \x9Eig je obvezen.</p></body>"
                       "</html>"));
        // The relative terms_file resolves against the program folder set in novoOkno.
        DeploySettings d;
        d.terms_file = u"pogoji-dobave.htm"_qs;
        DeploySettings::setCurrent(d);
        const QString besedilo = prikazanoBesedilo();
        QVERIFY2(besedilo.contains(u"Pogoji Škofijske zavarovalnice"), qPrintable(besedilo));
        QVERIFY(besedilo.contains(u"Členov je šest, žig je obvezen."));
        QVERIFY(!besedilo.contains(u"SPLOŠNI POGOJI"));
    }

    // The view says what it could not show, and the answer still counts.
    void missingDeliveryPage() {
        DeploySettings d;
        d.terms_file = u"ni-je.htm"_qs;
        DeploySettings::setCurrent(d);
        const QString besedilo = prikazanoBesedilo();
        QVERIFY(besedilo.contains(u"Besedila splošnih pogojev ni bilo mogoče prebrati."));
        // The message names the full path tried: the program folder joined with the name.
        QVERIFY(besedilo.contains(program->filePath(u"ni-je.htm"_qs)));
        // Hidden first so that exec() shows it again as a modal dialog; the accept button still
        // accepts although the page could not be read.
        okno->hide();
        obModalnemOknu(okno.get(), [&](QDialog *) { okno->OKBtn1->click(); });
        QCOMPARE(okno->exec(), int(QDialog::Accepted));
    }

    // Each showing reads the page anew and starts at its top.
    void eachShowingStartsAtTheTop() {
        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno.get()));
        QScrollBar *drsnik = okno->WebBrowser1->verticalScrollBar();
        // The page must be longer than the view, or the scroll position could not be tested.
        QVERIFY(drsnik->maximum() > 0);
        drsnik->setValue(drsnik->maximum());
        okno->hide();
        // Hiding and showing again is a new showing, so the scroll bar returns to 0.
        okno->show();
        QCOMPARE(drsnik->value(), 0);
    }

    // Bringing the window back from the task bar is not a new showing: the reader keeps the
    // place reached in the page.
    void restoredWindowKeepsThePlace() {
        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno.get()));
        QScrollBar *drsnik = okno->WebBrowser1->verticalScrollBar();
        QVERIFY(drsnik->maximum() > 0);
        drsnik->setValue(drsnik->maximum());
        // Minimizing and restoring changes only the window state and must leave the scroll
        // position at the end.
        okno->setWindowState(Qt::WindowMinimized);
        okno->setWindowState(Qt::WindowNoState);
        QCOMPARE(drsnik->value(), drsnik->maximum());
    }
};

// QTEST_MAIN creates a full application, which the dialog and screens need.
QTEST_MAIN(TstPogojiFrm)
#include "tst_pogojifrm.moc"
