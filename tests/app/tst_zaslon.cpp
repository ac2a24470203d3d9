#include "okna.h"
#include "sporocila.h"
#include "sporocilaokna.h"
#include "vsaokna.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <memory>

// Every window of the program opened on a screen that scaling makes small: 1366 x 768 at 150 %
// or 1920 x 1080 at 200 % (the screen and the scale come from the environment the test runs
// in). Each must open wholly on the screen, with room for what its layout needs.
class TstZaslon : public QObject {
    Q_OBJECT

    std::unique_ptr<testi::VsaOkna> vsa;
    ScriptedSporocila sp;
    std::unique_ptr<ScopedSporocila> namesceno;

    static QRect obmocje() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    void initTestCase() {
        // A screen of no more than 960 x 540 pixels as the windows count them: too small for the
        // main window and the settings dialog at their sizes at 100 %.
        const QScreen *zaslon = QGuiApplication::primaryScreen();
        QVERIFY2(zaslon->availableGeometry().height() <= 540,
                 "run on a small scaled screen: QT_QPA_PLATFORM=offscreen:configfile=... and "
                 "QT_SCALE_FACTOR");
        QVERIFY(zaslon->devicePixelRatio() >= 1.5);
        namesceno = std::make_unique<ScopedSporocila>(&sp);
        vsa = std::make_unique<testi::VsaOkna>();
        QVERIFY2(vsa->pripravi(QStringLiteral(TABORIN_EMPTY_DB)), qPrintable(vsa->napaka));
        // The start-up choice is not what is tested here.
        vsa->glavno->izbira = false;
    }
    void cleanupTestCase() {
        vsa.reset();
        namesceno.reset();
    }

    void windowOnTheScreen_data() {
        QTest::addColumn<QString>("ime");
        QTest::addColumn<bool>("spremenljivo");
        // Windows whose content can grow can be resized.
        for (const char *ime : {"MainFrm1", "UpdateFrm1", "NastavitveFrm1", "AboutFrm1",
                                "ObdelavaFrm1", "IzbiraFrm1", "VnosFrm1", "NapakeFrm1", "EmailFrm1",
                                "PogojiFrm1", "ReportViewFrm1", "PoslaniFrm1", "OpenDlg1"}) {
            const QString i = QString::fromLatin1(ime);
            QTest::newRow(ime) << i
                               << QStringList{u"VnosFrm1"_qs,    u"NapakeFrm1"_qs,
                                              u"PogojiFrm1"_qs,  u"ReportViewFrm1"_qs,
                                              u"PoslaniFrm1"_qs, u"OpenDlg1"_qs}
                                      .contains(i);
        }
    }
    void windowOnTheScreen() {
        QFETCH(QString, ime);
        QFETCH(bool, spremenljivo);
        QWidget *okno = vsa->okno(ime);
        QVERIFY(okno);
        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno));
        // The mail window sends as it opens; with no server set it ends at once.
        if (ime == u"EmailFrm1")
            QTRY_VERIFY(EmailFrm1->OKBtn1->isEnabled());
        // A window that sizes itself after it is shown has done so.
        QTest::qWait(50);
        const QRect zunaj = okno->frameGeometry();
        QVERIFY2(obmocje().contains(zunaj), qPrintable(QStringLiteral("%1: %2,%3 %4x%5 on %6x%7")
                                                           .arg(ime)
                                                           .arg(zunaj.x())
                                                           .arg(zunaj.y())
                                                           .arg(zunaj.width())
                                                           .arg(zunaj.height())
                                                           .arg(obmocje().width())
                                                           .arg(obmocje().height())));
        // Nothing squeezed below what the layout needs.
        const QSize potrebno = okno->minimumSizeHint();
        if (potrebno.isValid())
            QVERIFY2(okno->width() >= potrebno.width() && okno->height() >= potrebno.height(),
                     qPrintable(QStringLiteral("%1 needs %2x%3")
                                    .arg(ime)
                                    .arg(potrebno.width())
                                    .arg(potrebno.height())));
        if (spremenljivo)
            QVERIFY(okno->minimumSize() != okno->maximumSize());
        // Every control lies within the window.
        for (QWidget *w : okno->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->isWindow() || w->parentWidget() != okno)
                continue;
            QVERIFY2(okno->rect().contains(w->geometry()), qPrintable(w->objectName()));
        }
        okno->hide();
    }

    // The main window keeps its emblem whole when it gets less than its height at 100 %.
    void emblemInTheSmallerMainWindow() {
        TMainFrm1 *okno = vsa->glavno.get();
        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno));
        QWidget *povrsina = okno->centralWidget();
        auto *logo = povrsina->findChild<QWidget *>(u"Logo1"_qs);
        QVERIFY(logo);
        // The window is lower than at 100 %, the emblem whole in what is left.
        QVERIFY(okno->height() < okno->menuBar()->height() + 564);
        QVERIFY(povrsina->rect().contains(logo->geometry()));
        QVERIFY(logo->height() <= 351);
        // Its proportions stay.
        QVERIFY(qAbs(logo->width() * 351 - logo->height() * 426) <= 426 + 351);
        okno->hide();
    }

    // A long message opens on the screen as well.
    void messageBoxOnTheScreen() {
        SporocilaOkna okna;
        QRect zunaj;
        testi::obModalnemOknu(this, [&](QDialog *d) {
            zunaj = d->frameGeometry();
            d->done(QMessageBox::No);
        });
        okna.vprasanje(VrstaVprasanja::Opozorilo,
                       QStringLiteral("Datum plačila v uvoženi datoteki se ne ujema z datumom, "
                                      "ki ste ga izbrali!\r\rDatum v datoteki: 15.02.2018\r"
                                      "IZBRANI DATUM: 15.01.2018\r\rČe boste nadaljevali z "
                                      "oddajo seznama, se bo datum samodejno spremenil v "
                                      "tistega, ki ste ga IZBRALI.\rŽelite nadaljevati?"));
        QVERIFY(!zunaj.isEmpty());
        QVERIFY(obmocje().contains(zunaj));
    }
};

QTEST_MAIN(TstZaslon)
#include "tst_zaslon.moc"
