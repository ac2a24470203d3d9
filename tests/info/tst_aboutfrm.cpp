/*
 * Qt Test cases for the about box TAboutFrm1, each building the box from a WorkingState and
 * checking what it shows: the version cut to three numbers, its size, placement and window flags,
 * its labels and how they nest in framed panels, the folders taken from the state, the library
 * versions and the program icon. The shared member state serves the cases that need no folders of
 * their own. The libcurl case runs twice: librariesInUseWithoutCurl starts this same test binary
 * again with LD_PRELOAD and a marker variable set, running only librariesInUse, which then expects
 * the line for a missing libcurl.
 */
#include "aboutfrm.h"
#include "ikona.h"
#include "okna.h"
#include "workingstate.h"

#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using testi::obModalnemOknu;

class TstAboutFrm : public QObject {
    Q_OBJECT

    WorkingState stanje;

private Q_SLOTS:
    // Each row pairs a four-part version with the label expected: only the first three
    // dot-separated parts remain, so 10.200.3000.40000 gives "Verzija: 10.200.3000" however wide
    // each part is.
    void versionOfThreeNumbers_data() {
        QTest::addColumn<QString>("verzija");
        QTest::addColumn<QString>("napis");
        QTest::newRow("2.0.0.12") << u"2.0.0.12"_qs << u"Verzija: 2.0.0"_qs;
        QTest::newRow("1.7.3.0") << u"1.7.3.0"_qs << u"Verzija: 1.7.3"_qs;
        QTest::newRow("wide numbers") << u"10.200.3000.40000"_qs << u"Verzija: 10.200.3000"_qs;
    }
    void versionOfThreeNumbers() {
        QFETCH(QString, verzija);
        TAboutFrm1 okno(stanje, nullptr, verzija);
        QString prikazano;
        // The callback reads the label while the dialog is up and ends it with done(-1), so exec()
        // below returns instead of waiting for a user.
        obModalnemOknu(&okno, [&](QDialog *d) {
            prikazano = okno.Version->text();
            d->done(-1);
        });
        okno.exec();
        QTEST(prikazano, "napis");
        // The whole text is in view.
        QVERIFY(okno.Version->fontMetrics().horizontalAdvance(prikazano) <= okno.Version->width());
    }

    void theProgramsOwnVersionByDefault() {
        TAboutFrm1 okno(stanje);
        okno.show();
        // With no version passed, the box uses TABORIN_VERSION cut by section() to its first three
        // dot-separated parts, the same cut the rows above check.
        QCOMPARE(okno.Version->text(),
                 u"Verzija: "_qs + QStringLiteral(TABORIN_VERSION).section(u'.', 0, 2));
    }

    void boxAsTheUserSeesIt() {
        TAboutFrm1 okno(stanje);
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QCOMPARE(okno.windowTitle(), u"O programu"_qs);
        // As large as its texts need, and no larger than the screen.
        QCOMPARE(okno.minimumSize(), okno.maximumSize());
        // The whole frame must lie inside the available area, and its centre within one pixel of
        // the screen's centre; the pixel allows for halving an odd size.
        QVERIFY(okno.screen()->availableGeometry().contains(okno.frameGeometry()));
        QVERIFY((okno.frameGeometry().center() - okno.screen()->availableGeometry().center())
                    .manhattanLength() <= 1);
        // Masking with WindowType_Mask keeps only the window type, so hint flags do not affect
        // this comparison.
        QCOMPARE(okno.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(okno.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(okno.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(okno.ProductName->text(), u"Taborin"_qs);
        QVERIFY(okno.Namen1->text().contains(u"seznamov premij prostovoljnega dodatnega "
                                             u"pokojninskega zavarovanja"));
        QVERIFY(okno.Licenca1->text().startsWith(u"Licenca: "));
        QCOMPARE(okno.OKButton->text(), u"V redu"_qs);
        QVERIFY(okno.OKButton->isDefault());

        // The icon, its name and version on a panel lowered outside and raised inside; the
        // button below everything.
        QCOMPARE(okno.Panel1->frameShape(), QFrame::Panel);
        QCOMPARE(okno.Panel1->frameShadow(), QFrame::Sunken);
        // qobject_cast gives null if Image1's parent is not a QFrame, and the next check stops the
        // test before that null is used.
        const auto *notranji = qobject_cast<QFrame *>(okno.Image1->parentWidget());
        QVERIFY(notranji);
        QCOMPARE(notranji->parentWidget(), okno.Panel1);
        QCOMPARE(notranji->frameShadow(), QFrame::Raised);
        QCOMPARE(okno.ProductName->parentWidget(), notranji);
        QCOMPARE(okno.Version->parentWidget(), notranji);
        // mapTo gives ZacasnaMapa1's top in dialog coordinates, as the field sits inside nested
        // widgets; the button must start below it.
        QVERIFY(okno.OKButton->y() > okno.ZacasnaMapa1->mapTo(&okno, QPoint()).y());
        QVERIFY(okno.rect().contains(okno.OKButton->geometry()));
        QVERIFY(okno.rect().contains(okno.Panel1->geometry()));

        QCOMPARE(okno.Image1->size(), QSize(32, 32));
        const QPixmap slika = okno.Image1->pixmap();
        QVERIFY(!slika.isNull());
        // The shown pixmap must match the program icon rendered at 32 by 32, compared pixel for
        // pixel as QImage.
        QCOMPARE(slika.toImage(), ikonaPrograma().pixmap(QSize(32, 32)).toImage());

        // Every text can be selected and copied.
        for (QLabel *l :
             {okno.ProductName, okno.Version, okno.Namen1, okno.Licenca1, okno.Knjiznice1})
            QVERIFY2(l->textInteractionFlags() & Qt::TextSelectableByMouse &&
                         l->textInteractionFlags() & Qt::TextSelectableByKeyboard,
                     qPrintable(l->objectName()));
    }

    // The folders the program uses, each whole and ready to be copied.
    void foldersInUse() {
        // Three separate temporary folders, removed when the test ends; the data path gets a
        // subfolder with spaces and a trailing slash, and the expected text below has no trailing
        // slash.
        QTemporaryDir program, podatki, zacasna;
        QVERIFY(program.isValid() && podatki.isValid() && zacasna.isValid());
        WorkingState s;
        // completeName is a file inside the program folder; the box shows only the folder, as the
        // expected value program.path() shows.
        s.completeName = program.filePath(u"Taborin"_qs);
        s.pathName = podatki.path() + u"/podatki s presledki/"_qs;
        s.tempPath = zacasna.path() + u'/';
        TAboutFrm1 okno(s);
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
        QCOMPARE(okno.MapaPrograma1->text(), program.path());
        QCOMPARE(okno.MapaPodatkov1->text(), podatki.path() + u"/podatki s presledki"_qs);
        QCOMPARE(okno.ZacasnaMapa1->text(), zacasna.path());
        for (QLineEdit *e : {okno.MapaPrograma1, okno.MapaPodatkov1, okno.ZacasnaMapa1}) {
            QVERIFY(e->isReadOnly());
            // Whole in view.
            QVERIFY(e->fontMetrics().horizontalAdvance(e->text()) < e->width());
            e->setFocus();
            e->selectAll();
            // Clearing the clipboard first makes the comparison fail if Ctrl+C copies nothing,
            // instead of matching text left from an earlier field.
            QApplication::clipboard()->clear();
            QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), e->text());
        }
    }

    // The libraries the program runs on, each with the version in use; run a second time in a
    // process where libcurl cannot be loaded, which the box then says.
    void librariesInUse() {
        // Set only in the child process started by librariesInUseWithoutCurl.
        const bool brezCurl = qEnvironmentVariableIsSet("TABORIN_TEST_BREZ_CURL");
        TAboutFrm1 okno(stanje);
        okno.show();
        const QStringList vrstice = okno.Knjiznice1->text().split(u'\n');
        // Five lines in fixed order: Qt, SQLite, libcurl, libsodium, OpenSSL.
        QCOMPARE(vrstice.size(), 5);
        QCOMPARE(vrstice[0], u"Qt: "_qs + QString::fromLatin1(qVersion()));
        QVERIFY2(QRegularExpression(u"^SQLite: 3\\.\\d+\\.\\d+$"_qs).match(vrstice[1]).hasMatch(),
                 qPrintable(vrstice[1]));
        if (brezCurl)
            QCOMPARE(vrstice[2], u"libcurl: ni nameščena, zato program ne more preveriti "
                                 u"posodobitev"_qs);
        else
            QVERIFY2(QRegularExpression(u"^libcurl: \\d+\\.\\d+\\.\\d+$"_qs)
                         .match(vrstice[2])
                         .hasMatch(),
                     qPrintable(vrstice[2]));
        // libsodium is compared with the version string of the library linked into the test
        // itself.
        QCOMPARE(vrstice[3], u"libsodium: "_qs + QString::fromLatin1(sodium_version_string()));
        QVERIFY2(vrstice[4].startsWith(u"OpenSSL: OpenSSL 3."), qPrintable(vrstice[4]));
    }
    void librariesInUseWithoutCurl() {
        if (qEnvironmentVariableIsSet("TABORIN_TEST_BREZ_CURL"))
            QSKIP("this is the run without libcurl itself");
        QProcess p;
        QProcessEnvironment okolje = QProcessEnvironment::systemEnvironment();
        // The library named by the BREZ_CURL macro is preloaded into the child so that libcurl
        // cannot be loaded there; the second variable tells the child's librariesInUse to expect
        // that.
        okolje.insert(u"LD_PRELOAD"_qs, QStringLiteral(BREZ_CURL));
        okolje.insert(u"TABORIN_TEST_BREZ_CURL"_qs, u"1"_qs);
        p.setProcessEnvironment(okolje);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The child runs this same binary with only librariesInUse selected; with merged channels
        // its whole output becomes the failure message if it does not exit normally with code 0
        // within 60 seconds.
        p.start(QCoreApplication::applicationFilePath(), {u"librariesInUse"_qs});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAll().constData());
    }

    void enterCloses() {
        TAboutFrm1 okno(stanje);
        obModalnemOknu(&okno, [](QDialog *d) {
            // Return goes to the focused widget, or to the dialog if nothing has focus; if the key
            // did not close the box, done(-1) ends it so exec() returns -1 and the comparison
            // fails instead of hanging.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                            Qt::Key_Return);
            if (d->isVisible())
                d->done(-1);
        });
        QCOMPARE(okno.exec(), int(QDialog::Accepted));
    }

    // The icon is drawn on a 16-pixel grid: at 16 pixels every part keeps its own colour.
    void iconLegibleAt16Pixels_data() {
        QTest::addColumn<QPoint>("tocka");
        QTest::addColumn<QColor>("barva");
        // Expected colours of the drawn parts; each point is a pixel coordinate in the 16 by 16
        // image.
        const QColor modra(0x1f, 0x4e, 0x8c), zelena(0x3f, 0x8f, 0x4f);
        QTest::newRow("tower") << QPoint(5, 3) << modra;
        QTest::newRow("left wall") << QPoint(2, 10) << modra;
        QTest::newRow("right wall") << QPoint(13, 10) << modra;
        QTest::newRow("gate") << QPoint(7, 13) << QColor(Qt::white);
        QTest::newRow("hill") << QPoint(1, 15) << zelena;
        QTest::newRow("gap in the battlements") << QPoint(4, 6) << QColor(Qt::transparent);
        QTest::newRow("sky") << QPoint(0, 0) << QColor(Qt::transparent);
    }
    void iconLegibleAt16Pixels() {
        QFETCH(QPoint, tocka);
        QFETCH(QColor, barva);
        // Converting to ARGB32 gives pixelColor a known format with alpha, whatever format the
        // pixmap had.
        const QImage slika =
            ikonaPrograma().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(slika.size(), QSize(16, 16));
        const QColor dobljena = slika.pixelColor(tocka);
        // For transparent points only alpha is compared, since the colour channels of a fully
        // transparent pixel carry no meaning.
        if (barva.alpha() == 0)
            QCOMPARE(dobljena.alpha(), 0);
        else
            QCOMPARE(dobljena, barva);
    }
};

// QTEST_MAIN creates a full application, which the widgets, screens and clipboard need.
QTEST_MAIN(TstAboutFrm)
#include "tst_aboutfrm.moc"
