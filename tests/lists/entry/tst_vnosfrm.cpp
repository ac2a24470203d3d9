#include "barve.h"
#include "datoteke.h"
#include "imena.h"
#include "listformat.h"
#include "obdelava.h"
#include "okna.h"
#include "sporocila.h"
#include "vnos.h"
#include "vnosfrm.h"
#include "workingstate.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringEncoder>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using testi::preberi;
using testi::tipkaj;
using testi::zapisi;

namespace {

const QString glava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");
const QString opozorilo =
    QStringLiteral("Vnesite znesek plačane premije na dve decimalni mesti natančno (npr. 40,00)");

QByteArray cp1250(const QString &s) {
    QStringEncoder enc("windows-1250");
    return enc.encode(s);
}

// What followed the amounts, by the index of the list's lines (0: the header).
ZaZneskom zaZneskom(const QStringList &besedila) {
    ZaZneskom z;
    for (qsizetype i = 1; i < besedila.size(); ++i)
        z.nastavi(i, besedila[i]);
    return z;
}

} // namespace

class TstVnosFrm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<WorkingState> stanje;
    std::unique_ptr<TVnosFrm1> okno;
    std::unique_ptr<ScriptedSporocila> odzivi;
    std::unique_ptr<ScopedSporocila> namestitev;

    ModelVnosa &model() { return okno->model(); }
    QModelIndex celica(int vrstica, int stolpec) { return model().index(vrstica, stolpec); }

    // The window as the menu command opens it for a new list.
    void odpriNovSeznam() {
        okno->isManual = true;
        okno->izprazni();
        prikazi();
    }

    // The window as the list opening shows it for a correction of these payment lines.
    void odpriPopravek(const QStringList &placila,
                       KodiranjeSeznama kodiranje = KodiranjeSeznama::Windows1250) {
        stanje->seznam = QStringList{glava} + placila;
        stanje->seznamFileName = QStringLiteral("seznam.csv");
        okno->isManual = false;
        okno->AddLine1->setEnabled(false);
        okno->DelLine1->setEnabled(false);
        okno->nastaviPopravek(vrsticeMreze(stanje->seznam), kodiranje);
        prikazi();
    }

    // A font as small as the one the column widths of 30, 60 and 72 pixels were drawn for, in
    // the cells and the headings.
    void malaPisava() {
        QFont f = okno->font();
        f.setPixelSize(8);
        okno->setFont(f);
        okno->Grid1->horizontalHeader()->setFont(f);
    }

    void prikazi() {
        okno->show();
        QApplication::setActiveWindow(okno.get());
        QVERIFY(QTest::qWaitForWindowActive(okno.get()));
    }

    // The rows as tax number|amount|comment.
    QStringList vrstice() {
        QStringList r;
        for (qsizetype i = 0; i < model().vrstic(); ++i)
            r << model().celica(i, 1) + u'|' + model().celica(i, 2) + u'|' + model().celica(i, 3);
        return r;
    }

    void vpisi(int vrstica, const QStringList &celice) {
        for (int s = 0; s < celice.size(); ++s)
            QVERIFY(model().setData(celica(vrstica, s + 1), celice[s]));
    }

    QLineEdit *urejevalnik() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

private Q_SLOTS:
    void init() {
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(temp->isValid());
        stanje = std::make_unique<WorkingState>();
        stanje->tempPath = temp->path() + u'/';
        stanje->pokojninski_nacrt = QStringLiteral("01");
        odzivi = std::make_unique<ScriptedSporocila>();
        namestitev = std::make_unique<ScopedSporocila>(odzivi.get());
        okno = std::make_unique<TVnosFrm1>(*stanje);
    }
    void cleanup() {
        okno.reset();
        namestitev.reset();
        odzivi.reset();
        stanje.reset();
        temp.reset();
    }

    // Opening manual entry without a new manual list: one empty row, numbered 1, both value
    // cells marked, the focus on row 1, column 1.
    void oknoKotGaVidiUporabnik() {
        malaPisava();
        odpriNovSeznam();
        QCOMPARE(okno->windowTitle(), u"Ročni vnos podatkov"_qs);
        QCOMPARE(okno->AddLine1->text(), u"Dodaj vrstico"_qs);
        QCOMPARE(okno->DelLine1->text(), u"Odstrani vrstico"_qs);
        QCOMPARE(okno->OKBtn1->text(), u"V redu"_qs);
        QCOMPARE(okno->CancelBtn1->text(), u"Prekliči"_qs);
        QCOMPARE(okno->Grid1->model(), &model());
        const QStringList glave{u"#"_qs, u"Davčna št."_qs, u"Znesek"_qs,
                                u"Komentar (ime in priimek) - ni obvezno!"_qs};
        const int sirine[] = {30, 60, 72};
        for (int s = 0; s < 4; ++s)
            QCOMPARE(model().headerData(s, Qt::Horizontal).toString(), glave[s]);
        for (int s = 0; s < 3; ++s)
            QCOMPARE(okno->Grid1->columnWidth(s), sirine[s]);
        QCOMPARE(okno->Grid1->rowHeight(0), 18);
        QCOMPARE(model().vrstic(), 1);
        QCOMPARE(model().data(celica(0, 0)).toString(), u"1"_qs);
        QVERIFY(model().data(celica(0, 1), ModelVnosa::VlogaOznacena).toBool());
        QVERIFY(model().data(celica(0, 2), ModelVnosa::VlogaOznacena).toBool());
        QCOMPARE(okno->Grid1->currentIndex(), celica(0, 1));
        QCOMPARE(QApplication::focusWidget(), okno->Grid1);
        QCOMPARE(okno->PosLine1->text(), u"1/1"_qs);
        QVERIFY(okno->isSizeGripEnabled());
    }

    // What the grid draws: every row's cells, marked ones light red, the others not; an 8-digit
    // tax number and the headings whole within the given column widths.
    void mrezaKotJoNarise() {
        odpriPopravek({u"87654326;40,00"_qs, u"1234567;25,50"_qs, u"11223332;30,00"_qs});
        QTableView *g = okno->Grid1;
        const QImage slika = g->viewport()->grab().toImage();
        // The right end of a cell holds no text of a short value.
        const auto ozadje = [&](int vrstica, int stolpec) {
            const QRect r = g->visualRect(celica(vrstica, stolpec));
            return slika.pixelColor(r.right() - 3, r.center().y());
        };
        const QColor rdeca(255, 130, 130);
        QCOMPARE(ozadje(1, 1), rdeca);
        QVERIFY(ozadje(1, 2) != rdeca);
        QVERIFY(ozadje(2, 1) != rdeca);
        QCOMPARE(ozadje(2, 2), ozadje(1, 2));

        // The cell needs no more than its column to show its text whole, nor a heading more
        // than the room the style gives its label.
        QStyleOptionViewItem moznosti;
        moznosti.initFrom(g->viewport());
        moznosti.font = g->font();
        QVERIFY(g->itemDelegate()->sizeHint(moznosti, celica(0, 1)).width() <= g->columnWidth(1));
        const QHeaderView *glava = g->horizontalHeader();
        for (int s : {1, 2}) {
            QStyleOptionHeader h;
            h.initFrom(glava);
            h.rect = QRect(0, 0, g->columnWidth(s), glava->height());
            const QRect prostor = glava->style()->subElementRect(QStyle::SE_HeaderLabel, &h, glava);
            const QString naslov = model().headerData(s, Qt::Horizontal).toString();
            QVERIFY2(QFontMetrics(glava->font()).horizontalAdvance(naslov) <= prostor.width(),
                     qPrintable(naslov));
        }
    }

    void sirinaKomentarja_data() {
        QTest::addColumn<int>("sirinaOkna");
        QTest::addColumn<int>("sirina");
        QTest::newRow("wide") << 700 << 480;
        QTest::newRow("416 exactly") << 416 << 196;
        QTest::newRow("415") << 415 << 196;
        QTest::newRow("narrow") << 400 << 196;
        QTest::newRow("narrower than the columns") << 200 << 196;
    }
    // The window is not made narrower than its columns: nothing scrolls sideways, so the row
    // numbers stay in sight.
    void sirinaKomentarja() {
        QFETCH(int, sirinaOkna);
        QFETCH(int, sirina);
        malaPisava();
        odpriNovSeznam();
        okno->resize(sirinaOkna, 400);
        QTRY_COMPARE(okno->width(), std::max(sirinaOkna, okno->minimumWidth()));
        QCOMPARE(okno->Grid1->columnWidth(3), sirina);
        QTRY_COMPARE(okno->Grid1->horizontalScrollBar()->maximum(), 0);
    }

    // A larger font widens the row numbers, the tax number and the amount until a thousandth
    // row's number, a 9-digit tax number, an amount and their headings show whole; the comment
    // column gives up as much, so the columns still fill the same width.
    void velikaPisava() {
        QStringList placila;
        for (int i = 0; i < 1000; ++i)
            placila << QStringLiteral("%1;%2,00").arg(100000000 + i).arg(10000 + i);
        okno->resize(700, 400);
        malaPisava();
        odpriPopravek(placila);
        const auto skupaj = [this] {
            int vsota = 0;
            for (int s = 0; s < ModelVnosa::steviloStolpcev; ++s)
                if (!okno->Grid1->isColumnHidden(s))
                    vsota += okno->Grid1->columnWidth(s);
            return vsota;
        };
        const int priMali = skupaj();
        QCOMPARE(okno->Grid1->columnWidth(1), 60);

        QFont velika = okno->font();
        velika.setPixelSize(16);
        okno->setFont(velika);
        QVERIFY(okno->Grid1->columnWidth(0) > 30);
        QVERIFY(okno->Grid1->columnWidth(1) > 60);
        QCOMPARE(skupaj(), priMali);
        const QStyle *slog = okno->Grid1->style();
        const QFontMetrics pisava(okno->Grid1->font());
        for (int s : {1, 2}) {
            const QModelIndex i = celica(999, s);
            QStyleOptionViewItem o;
            o.initFrom(okno->Grid1);
            o.rect = okno->Grid1->visualRect(i);
            o.font = okno->Grid1->font();
            o.fontMetrics = pisava;
            o.features = QStyleOptionViewItem::HasDisplay;
            o.text = model().celica(999, s);
            const int rob = slog->pixelMetric(QStyle::PM_FocusFrameHMargin, &o, okno->Grid1) + 1;
            const int prostor =
                slog->subElementRect(QStyle::SE_ItemViewItemText, &o, okno->Grid1).width() -
                2 * rob;
            QCOMPARE(pisava.elidedText(o.text, Qt::ElideRight, prostor), o.text);
        }
        const QHeaderView *glava = okno->Grid1->horizontalHeader();
        const int robGlave = 2 * slog->pixelMetric(QStyle::PM_HeaderMargin, nullptr, glava);
        for (int s : {0, 1, 2}) {
            const QString naslov = model().headerData(s, Qt::Horizontal).toString();
            QVERIFY2(QFontMetrics(glava->font()).horizontalAdvance(naslov) + robGlave <=
                         glava->sectionSize(s),
                     qPrintable(naslov));
        }
        QVERIFY(pisava.horizontalAdvance(u"1000"_qs) + robGlave <= okno->Grid1->columnWidth(0));
    }

    // "Dodaj vrstico" stops at 100 rows, "Odstrani vrstico" at 1; the label follows.
    void dodajInOdstrani() {
        odpriNovSeznam();
        for (int i = 0; i < 120; ++i)
            okno->AddLine1->click();
        QCOMPARE(model().vrstic(), 100);
        QCOMPARE(okno->PosLine1->text(), u"1/100"_qs);
        QCOMPARE(model().data(celica(99, 0)).toString(), u"100"_qs);
        okno->Grid1->setCurrentIndex(celica(2, 1));
        QCOMPARE(okno->PosLine1->text(), u"3/100"_qs);
        for (int i = 0; i < 90; ++i)
            okno->DelLine1->click();
        QCOMPARE(okno->PosLine1->text(), u"3/10"_qs);
        for (int i = 0; i < 20; ++i)
            okno->DelLine1->click();
        QCOMPARE(model().vrstic(), 1);
        QCOMPARE(okno->PosLine1->text(), u"1/1"_qs);
        QVERIFY(odzivi->zapisi.empty());
    }

    // Removing the row under the current amount cell is no leaving of that cell.
    void odstranjevanjeNeOpominja() {
        odpriNovSeznam();
        okno->AddLine1->click();
        vpisi(1, {u"12345678"_qs, u"40,0"_qs});
        okno->Grid1->setCurrentIndex(celica(1, 2));
        okno->DelLine1->click();
        QCoreApplication::processEvents();
        QCOMPARE(model().vrstic(), 1);
        QVERIFY(odzivi->zapisi.empty());
    }

    // Three filled rows and an empty one give a new manual list of four lines in windows-1250:
    // the empty line for the header record and the rows with their comments.
    void novSeznam() {
        zapisi(stanje->tempPath + imena::rocniVnos, "staro\r\n");
        odpriNovSeznam();
        for (int i = 0; i < 3; ++i)
            okno->AddLine1->click();
        vpisi(0, {u"12345678"_qs, u"40,00"_qs, u"Žiga Čeh"_qs});
        vpisi(2, {u"87654321"_qs, u"25,50"_qs});
        vpisi(3, {u"11223344"_qs, u"30,00"_qs, u"Ana Novak"_qs});
        okno->OKBtn1->click();
        QCOMPARE(okno->result(), int(QDialog::Accepted));
        QVERIFY(!okno->isVisible());
        QCOMPARE(preberi(stanje->tempPath + imena::rocniVnos),
                 QByteArray("\r\n12345678;40,00;" + cp1250(u"Žiga Čeh"_qs) +
                            "\r\n87654321;25,50;\r\n11223344;30,00;Ana Novak\r\n"));
        QCOMPARE(stanje->seznam,
                 (QStringList{u"12345678;40,00"_qs, u"87654321;25,50"_qs, u"11223344;30,00"_qs}));
        QCOMPARE(stanje->pokojninski_nacrt, u"03"_qs);
    }

    // Rows kept and dropped by the skip rule, as they reach the file.
    void pravilaIzpada() {
        odpriNovSeznam();
        for (int i = 0; i < 2; ++i)
            okno->AddLine1->click();
        vpisi(0, {u"12345678"_qs});
        vpisi(1, {u"1234"_qs, u"40,00"_qs});
        vpisi(2, {u"1234"_qs, u"1,0"_qs, u"izpade"_qs});
        okno->OKBtn1->click();
        QCOMPARE(preberi(stanje->tempPath + imena::rocniVnos),
                 QByteArray("\r\n12345678;;\r\n1234;40,00;\r\n"));
        QCOMPARE(stanje->seznam, (QStringList{u"12345678;"_qs, u"1234;40,00"_qs}));
    }

    // A correction of seznam.dat goes to seznam.dat in the temporary folder: the header record
    // and the rows, without comments, in the encoding the list was read in.
    void popravek_data() {
        QTest::addColumn<KodiranjeSeznama>("kodiranje");
        QTest::addColumn<QByteArray>("oznaka");
        QTest::addColumn<QByteArray>("kodirano");
        QTest::newRow("windows-1250")
            << KodiranjeSeznama::Windows1250 << QByteArray() << QByteArray();
        QTest::newRow("UTF-8") << KodiranjeSeznama::Utf8 << QByteArray("\xEF\xBB\xBF")
                               << QByteArray("UTF-8");
        QTest::newRow("UTF-16LE") << KodiranjeSeznama::Utf16LE << QByteArray("\xFF\xFE")
                                  << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16BE") << KodiranjeSeznama::Utf16BE << QByteArray("\xFE\xFF")
                                  << QByteArray("UTF-16BE");
    }
    void popravek() {
        QFETCH(KodiranjeSeznama, kodiranje);
        QFETCH(QByteArray, oznaka);
        QFETCH(QByteArray, kodirano);
        const QString pot = stanje->tempPath + u"seznam.dat"_qs;
        QVERIFY(zapisi(pot, "QXZ123456781502201801F0088123456789\r\n"));
        odpriPopravek({u"12345678;40,00"_qs, u"1234567;25,50"_qs, u"123456789;30,00"_qs},
                      kodiranje);
        stanje->seznamFileName = QStringLiteral("seznam.dat");
        QVERIFY(!okno->AddLine1->isEnabled());
        QCOMPARE(okno->PosLine1->text(), u"1/3"_qs);
        vpisi(1, {u"12345670"_qs, u"25,50"_qs});
        vpisi(2, {u"12345679"_qs});
        okno->OKBtn1->click();
        QCOMPARE(okno->result(), int(QDialog::Accepted));
        const QStringList pricakovane{glava, u"12345678;40,00"_qs, u"12345670;25,50"_qs,
                                      u"12345679;30,00"_qs};
        const QString besedilo = pricakovane.join(u"\r\n"_qs) + u"\r\n"_qs;
        const QByteArray bajti =
            kodirano.isEmpty() ? cp1250(besedilo)
                               : QByteArray(QStringEncoder(kodirano.constData()).encode(besedilo));
        QCOMPARE(preberi(pot), oznaka + bajti);
        QCOMPARE(stanje->seznam, pricakovane);
        QCOMPARE(stanje->pokojninski_nacrt, u"03"_qs);
    }

    // After a list typed by hand was processed but not sent, its tax numbers and amounts come
    // back, without comments, and one empty row after them.
    void obnovaObdelanegaSeznama() {
        QVERIFY(
            zapisi(stanje->tempPath + imena::rocniVnos,
                   glava.toLatin1() + "\r\nPOD;12345678;40,00;03\r\nPOD;87654321;25,50;03\r\n"));
        odpriNovSeznam();
        QCOMPARE(vrstice(), (QStringList{u"12345678|40,00|"_qs, u"87654321|25,50|"_qs, u"||"_qs}));
        QCOMPARE(okno->PosLine1->text(), u"1/3"_qs);
        QCOMPARE(okno->Grid1->currentIndex(), celica(0, 1));
    }

    // A list confirmed but never processed comes back as it was typed, comments included.
    void obnovaNeobdelanegaSeznama() {
        QVERIFY(zapisi(stanje->tempPath + imena::rocniVnos,
                       "\r\n12345678;40,00;" + cp1250(u"Žiga Čeh"_qs) + "\r\n87654321;25,50;\r\n"));
        odpriNovSeznam();
        QCOMPARE(vrstice(),
                 (QStringList{u"12345678|40,00|Žiga Čeh"_qs, u"87654321|25,50|"_qs, u"||"_qs}));
    }

    // Bringing the window back from the task bar is not a new showing: the rows typed stay, the
    // new manual list is not read over them, and the current cell stays where it was.
    void vrnitevIzOpravilneVrstice() {
        QVERIFY(zapisi(stanje->tempPath + imena::rocniVnos,
                       glava.toLatin1() + "\r\nPOD;11111111;10,00;03\r\n"));
        odpriNovSeznam();
        vpisi(0, {u"22222222"_qs, u"20,00"_qs, u"Ana"_qs});
        okno->Grid1->setCurrentIndex(celica(1, 2));
        okno->setWindowState(Qt::WindowMinimized);
        okno->setWindowState(Qt::WindowNoState);
        QCOMPARE(vrstice(), (QStringList{u"22222222|20,00|Ana"_qs, u"||"_qs}));
        QCOMPARE(okno->Grid1->currentIndex(), celica(1, 2));
    }

    // A correction shows the rows handed over, never a new manual list lying about.
    void popravekNeObnavlja() {
        QVERIFY(zapisi(stanje->tempPath + imena::rocniVnos, "\r\n11111111;10,00;\r\n"));
        odpriPopravek({u"12345678;40,00"_qs});
        QCOMPARE(vrstice(), QStringList{u"12345678|40,00|"_qs});
    }

    // Leaving the amount cell: the message for a row with a complete tax number in a new list;
    // not for an incomplete tax number, not for a good amount, never in a correction.
    void opozoriloZnesek_data() {
        QTest::addColumn<bool>("nov");
        QTest::addColumn<QString>("davcna");
        QTest::addColumn<QString>("znesek");
        QTest::addColumn<QString>("premik");
        QTest::addColumn<bool>("prikazano");
        const QString premiki[] = {u"key right"_qs, u"Enter"_qs, u"mouse"_qs, u"Tab"_qs};
        for (const QString &p : premiki) {
            QTest::addRow("40,0, %s", qPrintable(p))
                << true << u"12345678"_qs << u"40,0"_qs << p << true;
            QTest::addRow("incomplete tax number, %s", qPrintable(p))
                << true << u"1234"_qs << u"40,0"_qs << p << false;
            QTest::addRow("correction, %s", qPrintable(p))
                << false << u"12345678"_qs << u"40,0"_qs << p << false;
        }
        QTest::newRow("40,00") << true << u"12345678"_qs << u"40,00"_qs << u"Enter"_qs << false;
        QTest::newRow("no amount") << true << u"12345678"_qs << QString() << u"mouse"_qs << true;
    }
    void opozoriloZnesek() {
        QFETCH(bool, nov);
        QFETCH(QString, davcna);
        QFETCH(QString, znesek);
        QFETCH(QString, premik);
        QFETCH(bool, prikazano);
        if (nov) {
            odpriNovSeznam();
            okno->AddLine1->click();
            vpisi(0, {davcna, znesek});
        } else {
            odpriPopravek({davcna + u';' + znesek, u"87654321;25,50"_qs});
        }
        okno->Grid1->setCurrentIndex(celica(0, 2));
        QCoreApplication::processEvents();
        QVERIFY(odzivi->zapisi.empty());
        if (premik == u"key right")
            QTest::keyClick(okno->Grid1, Qt::Key_Right);
        else if (premik == u"Enter")
            QTest::keyClick(okno->Grid1, Qt::Key_Return);
        else if (premik == u"Tab")
            QTest::keyClick(okno->Grid1, Qt::Key_Tab);
        else
            QTest::mouseClick(okno->Grid1->viewport(), Qt::LeftButton, {},
                              okno->Grid1->visualRect(celica(1, 1)).center());
        QVERIFY(okno->Grid1->currentIndex() != celica(0, 2));
        QCoreApplication::processEvents();
        QCOMPARE(odzivi->besedila(), prikazano ? QStringList{opozorilo} : QStringList{});
        if (prikazano)
            QVERIFY(!odzivi->zapisi[0].jeVprasanje);
    }

    // Enter moves right, then to the next row's tax number; from the last comment to "V redu".
    void enter_data() {
        QTest::addColumn<int>("vrstica");
        QTest::addColumn<int>("stolpec");
        QTest::addColumn<int>("novaVrstica");
        QTest::addColumn<int>("noviStolpec");
        QTest::newRow("tax number to amount") << 0 << 1 << 0 << 2;
        QTest::newRow("amount to comment") << 1 << 2 << 1 << 3;
        QTest::newRow("comment to the next row") << 1 << 3 << 2 << 1;
        QTest::newRow("last comment to V redu") << 2 << 3 << -1 << -1;
    }
    void enter() {
        QFETCH(int, vrstica);
        QFETCH(int, stolpec);
        QFETCH(int, novaVrstica);
        QFETCH(int, noviStolpec);
        odpriNovSeznam();
        okno->AddLine1->click();
        okno->AddLine1->click();
        okno->Grid1->setCurrentIndex(celica(vrstica, stolpec));
        QTest::keyClick(okno->Grid1, Qt::Key_Return);
        if (novaVrstica < 0) {
            QCOMPARE(QApplication::focusWidget(), okno->OKBtn1);
            QCOMPARE(okno->Grid1->currentIndex(), celica(vrstica, stolpec));
            // The next Enter confirms.
            QTest::keyClick(okno->OKBtn1, Qt::Key_Return);
            QCOMPARE(okno->result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(okno->Grid1->currentIndex(), celica(novaVrstica, noviStolpec));
        // The editor is open on the new cell, and the focus stays in the grid.
        QVERIFY(urejevalnik());
        QVERIFY(okno->Grid1->isAncestorOf(urejevalnik()));
        QCOMPARE(okno->PosLine1->text(), QStringLiteral("%1/3").arg(novaVrstica + 1));
    }

    // Typing a row with Enter between the cells: what is typed stays, also an incomplete tax
    // number, which is then marked.
    void tipkanje_data() {
        QTest::addColumn<QString>("davcna");
        QTest::addColumn<bool>("oznacena");
        QTest::newRow("complete") << u"12345679"_qs << false;
        QTest::newRow("incomplete") << u"1234"_qs << true;
        QTest::newRow("letters are refused") << u"12ab34"_qs << true;
    }
    void tipkanje() {
        QFETCH(QString, davcna);
        QFETCH(bool, oznacena);
        odpriNovSeznam();
        QCOMPARE(okno->Grid1->currentIndex(), celica(0, 1));
        tipkaj(davcna);
        QVERIFY(urejevalnik());
        QCOMPARE(urejevalnik()->inputMask(), u"99999999;_"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Return);
        tipkaj(u"40,00"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Return);
        tipkaj(u"Žiga Čeh"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Return);
        QString pricakovana = davcna;
        pricakovana.remove(QRegularExpression(u"[^0-9]"_qs));
        QCOMPARE(vrstice(), QStringList{pricakovana + u"|40,00|Žiga Čeh"_qs});
        QCOMPARE(model().data(celica(0, 1), ModelVnosa::VlogaOznacena).toBool(), oznacena);
        QCOMPARE(QApplication::focusWidget(), okno->OKBtn1);
    }

    // The grid as the screen shows it: every cell's text, and the marked cells in light red, in
    // each row after the fixed row numbers.
    void celiceNaZaslonu() {
        odpriPopravek({u"12345679;40,00"_qs, u"1234567;25,5"_qs, u"87654326;30,00"_qs});
        const QImage slika = okno->Grid1->viewport()->grab().toImage();
        const auto ozadje = [&](int vrstica, int stolpec) {
            const QRect r = okno->Grid1->visualRect(celica(vrstica, stolpec));
            return slika.pixelColor(r.right() - 1, r.bottom());
        };
        const auto temnih = [&](int vrstica, int stolpec) {
            const QRect r = okno->Grid1->visualRect(celica(vrstica, stolpec));
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += slika.pixelColor(x, y).lightness() < 128;
            return n;
        };
        const QColor rdeca(255, 130, 130);
        QCOMPARE(ozadje(1, 1), rdeca);
        QCOMPARE(ozadje(1, 2), rdeca);
        QCOMPARE(ozadje(2, 1), okno->Grid1->palette().color(QPalette::Base));
        QCOMPARE(ozadje(2, 2), okno->Grid1->palette().color(QPalette::Base));
        for (int vrstica = 1; vrstica < 3; ++vrstica)
            for (int stolpec = 1; stolpec < 3; ++stolpec)
                QVERIFY2(temnih(vrstica, stolpec) > 0,
                         qPrintable(QStringLiteral("no text in %1, %2").arg(vrstica).arg(stolpec)));
        QCOMPARE(temnih(2, 3), 0);
    }

    // Under a dark colour scheme a marked cell keeps dark text on its light red; the other cells
    // take the scheme's own colours. Each text reads well on its cell.
    void celiceVTemniShemi() {
        QPalette temna = okno->palette();
        temna.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        temna.setColor(QPalette::WindowText, Qt::white);
        temna.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        temna.setColor(QPalette::Text, Qt::white);
        okno->setPalette(temna);
        odpriPopravek({u"12345678;40,00"_qs, u"1234567;25,5"_qs});
        okno->Grid1->setCurrentIndex(celica(0, 3));
        const QImage slika = okno->Grid1->viewport()->grab().toImage();
        // The most contrasting pixel of a cell with its background: its text's colour.
        const auto kontrast = [&](int vrstica, int stolpec) {
            const QRect r = okno->Grid1->visualRect(celica(vrstica, stolpec));
            const QColor ozadje = slika.pixelColor(r.right() - 1, r.bottom());
            double najvec = 1;
            for (int y = r.top(); y < r.bottom(); ++y)
                for (int x = r.left(); x < r.right(); ++x)
                    najvec = std::max(najvec, barve::kontrast(slika.pixelColor(x, y), ozadje));
            return najvec;
        };
        QCOMPARE(
            slika.pixelColor(okno->Grid1->visualRect(celica(1, 1)).bottomRight() - QPoint(1, 0)),
            QColor(255, 130, 130));
        for (const QPoint &c : {QPoint(1, 1), QPoint(2, 1), QPoint(1, 0), QPoint(2, 0)})
            QVERIFY2(kontrast(c.y(), c.x()) >= barve::najmanjsiKontrast,
                     qPrintable(QStringLiteral("cell %1, %2").arg(c.y()).arg(c.x())));
    }

    // The editor of a cell stays within the cell, however long what is typed into it.
    void urejevalnikVCelici_data() {
        QTest::addColumn<int>("stolpec");
        QTest::addColumn<QString>("besedilo");
        QTest::newRow("tax number") << 1 << u"12345678"_qs;
        QTest::newRow("amount") << 2 << u"123456789,00"_qs;
        QTest::newRow("comment") << 3 << u"Marija Novak Kovačič, računovodstvo podružnice Kranj"_qs;
    }
    void urejevalnikVCelici() {
        QFETCH(int, stolpec);
        QFETCH(QString, besedilo);
        odpriNovSeznam();
        okno->AddLine1->click();
        okno->Grid1->setCurrentIndex(celica(0, stolpec));
        tipkaj(besedilo);
        QLineEdit *e = urejevalnik();
        QVERIFY(e);
        QCOMPARE(e->parentWidget(), okno->Grid1->viewport());
        const QRect r = okno->Grid1->visualRect(celica(0, stolpec));
        QVERIFY2(r.contains(e->geometry()), qPrintable(QStringLiteral("editor %1+%2, cell %3+%4")
                                                           .arg(e->x())
                                                           .arg(e->width())
                                                           .arg(r.x())
                                                           .arg(r.width())));
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(model().celica(0, stolpec), besedilo);
    }

    void maskaUrejanja() {
        QCOMPARE(TVnosFrm1::Grid1GetEditMask(1), u"99999999;_"_qs);
        QCOMPARE(TVnosFrm1::Grid1GetEditMask(2), QString());
        QCOMPARE(TVnosFrm1::Grid1GetEditMask(3), QString());
    }

    // Tab leaves an incomplete tax number as typed and goes to the amount.
    void tabNepopolneDavcne() {
        odpriNovSeznam();
        tipkaj(u"123"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Tab);
        QCOMPARE(model().celica(0, 1), u"123"_qs);
        QCOMPARE(okno->Grid1->currentIndex(), celica(0, 2));
    }

    // Passing through a faulty tax number with Enter does not cut it to the mask.
    void prehodBrezTipkanja() {
        odpriPopravek({u"123456789;40,00"_qs, u"12 34567;25,50"_qs});
        QTest::keyClick(okno->Grid1, Qt::Key_F2);
        QVERIFY(urejevalnik());
        QTest::keyClick(urejevalnik(), Qt::Key_Return);
        QTest::keyClick(urejevalnik(), Qt::Key_Return);
        QTest::keyClick(urejevalnik(), Qt::Key_Return);
        QCOMPARE(okno->Grid1->currentIndex(), celica(1, 1));
        QTest::keyClick(urejevalnik(), Qt::Key_Tab);
        QCOMPARE(vrstice(), (QStringList{u"123456789|40,00|"_qs, u"12 34567|25,50|"_qs}));
    }

    // The focus coming to the grid from another control makes row 1, column 1 current; the
    // editor closing does not.
    void vstopVMrezo() {
        odpriNovSeznam();
        okno->AddLine1->click();
        okno->Grid1->setCurrentIndex(celica(1, 3));
        okno->OKBtn1->setFocus(Qt::TabFocusReason);
        okno->Grid1->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(okno->Grid1->currentIndex(), celica(0, 1));
        okno->Grid1->setCurrentIndex(celica(1, 2));
        tipkaj(u"1"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), okno->Grid1);
        QCOMPARE(okno->Grid1->currentIndex(), celica(1, 2));
    }

    // A file that cannot be written: an error box naming it, and the window stays open with
    // every row; `seznam` and the plan code stay as they were.
    void neuspelZapis_data() {
        QTest::addColumn<bool>("nov");
        QTest::newRow("new list") << true;
        QTest::newRow("correction") << false;
    }
    void neuspelZapis() {
        QFETCH(bool, nov);
        stanje->tempPath = temp->filePath(u"ni/"_qs);
        if (nov) {
            odpriNovSeznam();
            vpisi(0, {u"12345678"_qs, u"40,00"_qs, u"Ana"_qs});
            stanje->seznam = QStringList{u"prej"_qs};
        } else {
            odpriPopravek({u"1234567;40,00"_qs});
            vpisi(0, {u"12345678"_qs});
        }
        const QStringList seznamPrej = stanje->seznam;
        const QStringList vrsticePrej = vrstice();
        okno->OKBtn1->click();
        const QString pot = stanje->tempPath + (nov ? imena::rocniVnos : u"seznam.csv"_qs);
        QCOMPARE(odzivi->zapisi.size(), size_t(1));
        QVERIFY2(odzivi->zapisi[0].besedilo.startsWith(u"Datoteke \""_qs + pot +
                                                       u"\" ni mogoče zapisati.\r"_qs),
                 qPrintable(odzivi->zapisi[0].besedilo));
        QVERIFY(odzivi->zapisi[0].besedilo.size() > pot.size() + 32);
        QVERIFY(okno->isVisible());
        QCOMPARE(vrstice(), vrsticePrej);
        QCOMPARE(stanje->seznam, seznamPrej);
        QCOMPARE(stanje->pokojninski_nacrt, u"01"_qs);
        QVERIFY(!QFile::exists(pot));
        // Once the folder is there, the same rows are confirmed.
        QVERIFY(QDir().mkpath(stanje->tempPath));
        okno->OKBtn1->click();
        QCOMPARE(okno->result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(pot));
    }

    // Without a change every way of closing closes at once; "Prekliči" writes nothing and leaves
    // `seznam` as it was.
    void preklicBrezSprememb() {
        odpriPopravek({u"1234567;40,00"_qs});
        const QStringList seznamPrej = stanje->seznam;
        okno->CancelBtn1->click();
        QCOMPARE(okno->result(), int(QDialog::Rejected));
        QVERIFY(!okno->isVisible());
        QVERIFY(odzivi->zapisi.empty());
        QCOMPARE(stanje->seznam, seznamPrej);
        QVERIFY(QDir(temp->path()).isEmpty());
    }

    // After a change every way of closing but "V redu" asks; Da confirms as "V redu" does, Ne
    // drops the changes, Prekliči (also Escape or closing the question) stays with them.
    void zapiranjeSSpremembami_data() {
        QTest::addColumn<bool>("nov");
        QTest::addColumn<QString>("kako");
        QTest::addColumn<int>("odgovor"); // Sporocila::Odgovor
        const int da = int(Sporocila::Odgovor::Da);
        const int ne = int(Sporocila::Odgovor::Ne);
        const int preklici = int(Sporocila::Odgovor::Preklici);
        for (bool nov : {true, false}) {
            const char *vrsta = nov ? "new list" : "correction";
            for (const char *kako : {"Prekliči", "Escape", "close button"}) {
                QTest::addRow("%s, %s, Da", vrsta, kako) << nov << QString::fromUtf8(kako) << da;
                QTest::addRow("%s, %s, Ne", vrsta, kako) << nov << QString::fromUtf8(kako) << ne;
                QTest::addRow("%s, %s, Prekliči", vrsta, kako)
                    << nov << QString::fromUtf8(kako) << preklici;
            }
        }
    }
    void zapiranjeSSpremembami() {
        QFETCH(bool, nov);
        QFETCH(QString, kako);
        QFETCH(int, odgovor);
        stanje->seznamFileName = QStringLiteral("seznam.csv");
        if (nov) {
            odpriNovSeznam();
            vpisi(0, {u"12345678"_qs, u"40,00"_qs});
        } else {
            odpriPopravek({u"1234567;40,00"_qs});
            vpisi(0, {u"12345678"_qs});
        }
        // Text still in an open editor is a change as well.
        okno->Grid1->setCurrentIndex(celica(0, 2));
        tipkaj(u"41,00"_qs);
        QVERIFY(urejevalnik());
        const QStringList seznamPrej = stanje->seznam;
        const QStringList prej{nov ? u"||"_qs : u"1234567|40,00|"_qs};
        const QStringList spremenjene{u"12345678|41,00|"_qs};
        odzivi->odgovoriSPreklicem = {Sporocila::Odgovor(odgovor)};

        if (kako == u"Prekliči") {
            okno->CancelBtn1->click();
        } else if (kako == u"Escape") {
            // With the focus on a button, as the user leaves it after a click.
            okno->OKBtn1->setFocus();
            QTest::keyClick(okno->OKBtn1, Qt::Key_Escape);
        } else {
            okno->close();
        }

        QCOMPARE(odzivi->besedila(), QStringList{vnos::vprasanjeSpremembe});
        QCOMPARE(odzivi->zapisi[0].vrsta, VrstaVprasanja::Potrditev);
        const QString pot = stanje->tempPath + (nov ? imena::rocniVnos : u"seznam.csv"_qs);
        switch (Sporocila::Odgovor(odgovor)) {
        case Sporocila::Odgovor::Da:
            QVERIFY(!okno->isVisible());
            QCOMPARE(okno->result(), int(QDialog::Accepted));
            QVERIFY(QFile::exists(pot));
            QCOMPARE(stanje->seznam.last(), u"12345678;41,00"_qs);
            QCOMPARE(stanje->pokojninski_nacrt, u"03"_qs);
            break;
        case Sporocila::Odgovor::Ne:
            QVERIFY(!okno->isVisible());
            QCOMPARE(okno->result(), int(QDialog::Rejected));
            QVERIFY(QDir(temp->path()).isEmpty());
            QCOMPARE(stanje->seznam, seznamPrej);
            QCOMPARE(vrstice(), prej);
            break;
        case Sporocila::Odgovor::Preklici:
            QVERIFY(okno->isVisible());
            QVERIFY(QDir(temp->path()).isEmpty());
            QCOMPARE(vrstice(), spremenjene);
            // Still changed: the next attempt asks again.
            odzivi->odgovoriSPreklicem = {Sporocila::Odgovor::Ne};
            okno->CancelBtn1->click();
            QCOMPARE(odzivi->zapisi.size(), size_t(2));
            QVERIFY(!okno->isVisible());
            QCOMPARE(vrstice(), prej);
            break;
        }
    }

    // Changes undone back to the rows the window opened with are no change.
    void razveljavljenoNiSprememba() {
        odpriPopravek({u"1234567;40,00"_qs});
        vpisi(0, {u"12345678"_qs});
        QTest::keySequence(okno->Grid1, QKeySequence::Undo);
        okno->CancelBtn1->click();
        QVERIFY(odzivi->zapisi.empty());
        QVERIFY(!okno->isVisible());
    }

    // Rows pasted from a spreadsheet fill the grid from the current cell down, a new list
    // growing as they need; copying gives the selection back the same way.
    void odlozisce() {
        odpriNovSeznam();
        QString besedilo;
        for (int i = 0; i < 105; ++i)
            besedilo += QStringLiteral("%1\t%2,00\tDelavec %3\n").arg(10000000 + i).arg(i).arg(i);
        QGuiApplication::clipboard()->setText(besedilo);
        QTest::keySequence(okno->Grid1, QKeySequence::Paste);
        QCOMPARE(model().vrstic(), 105);
        QCOMPARE(vrstice().first(), u"10000000|0,00|Delavec 0"_qs);
        QCOMPARE(vrstice().last(), u"10000104|104,00|Delavec 104"_qs);
        QCOMPARE(okno->PosLine1->text(), u"1/105"_qs);
        QVERIFY(odzivi->zapisi.empty());

        okno->Grid1->selectionModel()->select(QItemSelection(celica(1, 1), celica(2, 2)),
                                              QItemSelectionModel::ClearAndSelect);
        QTest::keySequence(okno->Grid1, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"10000001\t1,00\n10000002\t2,00\n"_qs);
    }

    // A correction keeps its rows and takes tax numbers and amounts only: a paste that does not
    // fit is refused whole, with the counts, and changes nothing.
    void prilepiVPopravek() {
        odpriPopravek({u"1234567;40,00"_qs, u"123456789;25,50"_qs});
        const QStringList prej = vrstice();
        okno->Grid1->setCurrentIndex(celica(0, 1));
        QGuiApplication::clipboard()->setText(
            u"12345670;40,00\r\n12345678;25,50\r\n11111111;1,00"_qs);
        QTest::keySequence(okno->Grid1, QKeySequence::Paste);
        QCOMPARE(vrstice(), prej);
        QCOMPARE(odzivi->besedila(),
                 QStringList{*vnos::zavrnitevLepljenja(2, 0, 3, 1, ModelVnosa::Znesek, 2)});
        QVERIFY(odzivi->besedila().first().contains(u"Neprilepljenih vrstic bi bilo: 1"_qs));

        QGuiApplication::clipboard()->setText(u"12345670\t40,00\tAna Novak\n"_qs);
        QTest::keySequence(okno->Grid1, QKeySequence::Paste);
        QCOMPARE(vrstice(), prej);
        QVERIFY(odzivi->besedila().last().contains(u"Neprilepljenih stolpcev bi bilo: 1"_qs));

        QGuiApplication::clipboard()->setText(u"12345670;40,00\r\n12345678;25,50"_qs);
        QTest::keySequence(okno->Grid1, QKeySequence::Paste);
        QCOMPARE(vrstice(), (QStringList{u"12345670|40,00|"_qs, u"12345678|25,50|"_qs}));
        QCOMPARE(odzivi->zapisi.size(), size_t(2));
    }

    // A correction shows beside each row, read only, what followed its amount in the list as
    // read and the messages processing gave it; a new list has its comment instead.
    void popravekPokazeZakaj() {
        stanje->napake = {u"#1: "_qs,
                          u"Prejšnja obdelava."_qs,
                          QString(),
                          u"#2: "_qs,
                          u"Dolžina davčne številke ni ustrezala kriterijem."_qs,
                          QString()};
        stanje->seznam = {glava, u"87654321;40,00"_qs, u"1234567;25,50"_qs};
        stanje->seznamFileName = QStringLiteral("seznam.csv");
        okno->isManual = false;
        okno->nastaviPopravek(
            vrsticeMreze(stanje->seznam,
                         zaZneskom({QString(), u"001;Ana Novak"_qs, u"Bor Kos"_qs})),
            KodiranjeSeznama::Windows1250, 3);
        prikazi();
        QVERIFY(!okno->Grid1->isColumnHidden(ModelVnosa::Napake));
        QVERIFY(okno->Grid1->columnWidth(ModelVnosa::Napake) > 0);
        const QAbstractItemModel *m = okno->Grid1->model();
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), vnos::glavaZaZneskom);
        QCOMPARE(m->index(0, 3).data().toString(), u"001;Ana Novak"_qs);
        QCOMPARE(m->index(1, 3).data().toString(), u"Bor Kos"_qs);
        QCOMPARE(m->index(0, 4).data().toString(), QString());
        QCOMPARE(m->index(1, 4).data().toString(),
                 u"Dolžina davčne številke ni ustrezala kriterijem."_qs);
        // Typing on a shown-only cell changes nothing.
        okno->Grid1->setCurrentIndex(celica(1, 3));
        tipkaj(u"x"_qs);
        QVERIFY(!urejevalnik());
        QCOMPARE(m->index(1, 3).data().toString(), u"Bor Kos"_qs);
        okno->OKBtn1->click();
        QCOMPARE(stanje->seznam, (QStringList{glava, u"87654321;40,00"_qs, u"1234567;25,50"_qs}));

        okno->isManual = true;
        okno->izprazni();
        prikazi();
        QVERIFY(okno->Grid1->isColumnHidden(ModelVnosa::Napake));
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), vnos::glavaKomentar);
    }

    // Ctrl+Z and Ctrl+Y undo and redo edits typed, pastes and rows added or removed, and show
    // the cell they changed.
    void razveljaviInPonovi() {
        odpriNovSeznam();
        tipkaj(u"12345678"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Tab);
        tipkaj(u"40,00"_qs);
        QTest::keyClick(urejevalnik(), Qt::Key_Tab);
        QCOMPARE(vrstice(), QStringList{u"12345678|40,00|"_qs});
        okno->Grid1->setCurrentIndex(celica(0, 3));

        QTest::keyClick(okno->Grid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(vrstice(), QStringList{u"12345678||"_qs});
        QCOMPARE(okno->Grid1->currentIndex(), celica(0, 2));
        QTest::keyClick(okno->Grid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(vrstice(), QStringList{u"||"_qs});
        QTest::keyClick(okno->Grid1, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(okno->Grid1, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(vrstice(), QStringList{u"12345678|40,00|"_qs});

        QGuiApplication::clipboard()->setText(u"11111111\t1,00\n22222222\t2,00\n"_qs);
        okno->Grid1->setCurrentIndex(celica(0, 1));
        QTest::keySequence(okno->Grid1, QKeySequence::Paste);
        QCOMPARE(model().vrstic(), 2);
        QTest::keyClick(okno->Grid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(vrstice(), QStringList{u"12345678|40,00|"_qs});

        okno->AddLine1->click();
        okno->DelLine1->click();
        okno->DelLine1->click(); // the first row cannot go
        QCOMPARE(model().vrstic(), 1);
        okno->Grid1->setFocus();
        QTest::keyClick(okno->Grid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model().vrstic(), 2);
        QTest::keyClick(okno->Grid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model().vrstic(), 1);
        QCOMPARE(vrstice(), QStringList{u"12345678|40,00|"_qs});
        QCOMPARE(okno->PosLine1->text(), u"1/1"_qs);
    }

    // Space opens the cell on its text, it never blanks it.
    void preslednica() {
        odpriPopravek({u"12345678;40,00"_qs});
        okno->Grid1->setCurrentIndex(celica(0, 2));
        QTest::keyClick(okno->Grid1, Qt::Key_Space);
        QVERIFY(urejevalnik());
        QCOMPARE(urejevalnik()->text(), u"40,00"_qs);
        QCOMPARE(urejevalnik()->selectedText(), QString());
        QTest::keyClick(urejevalnik(), Qt::Key_Tab);
        QCOMPARE(vrstice(), QStringList{u"12345678|40,00|"_qs});
        QVERIFY(!model().spremenjen());
    }

    // Ctrl+Insert adds a row as "Dodaj vrstico" does, where that may.
    void novaVrsticaSTipkovnico() {
        odpriNovSeznam();
        QTest::keyClick(okno->Grid1, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(model().vrstic(), 2);
        QCOMPARE(okno->Grid1->currentIndex(), celica(1, 1));
        QCOMPARE(okno->PosLine1->text(), u"2/2"_qs);
        tipkaj(u"1"_qs);
        QVERIFY(urejevalnik());
        QTest::keyClick(urejevalnik(), Qt::Key_Escape);
        for (int i = 2; i < 105; ++i)
            QTest::keyClick(okno->Grid1, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(model().vrstic(), vnos::najvecVrstic);

        odpriPopravek({u"12345678;40,00"_qs});
        QTest::keyClick(okno->Grid1, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(model().vrstic(), 1);
    }

    // Shown modally, as the program does.
    void modalno() {
        okno->isManual = true;
        okno->izprazni();
        bool videno = false;
        QTimer::singleShot(0, okno.get(), [&] {
            videno = QApplication::activeModalWidget() == okno.get();
            QApplication::setActiveWindow(okno.get());
            QVERIFY(QTest::qWaitForWindowActive(okno.get()));
            tipkaj(u"12345678"_qs);
            okno->OKBtn1->click();
        });
        QCOMPARE(okno->exec(), int(QDialog::Accepted));
        QVERIFY(videno);
        QCOMPARE(preberi(stanje->tempPath + imena::rocniVnos), QByteArray("\r\n12345678;;\r\n"));
    }

    // The grid keeps its rows between showings until a caller empties them; changes dropped at
    // closing are gone.
    void vrsticeOstanejoMedPrikazi() {
        odpriPopravek({u"1234567;40,00"_qs});
        vpisi(0, {u"12345678"_qs});
        odzivi->odgovoriSPreklicem = {Sporocila::Odgovor::Ne};
        okno->CancelBtn1->click();
        prikazi();
        QCOMPARE(vrstice(), QStringList{u"1234567|40,00|"_qs});
        okno->reject();
        okno->isManual = true;
        okno->izprazni();
        prikazi();
        QCOMPARE(vrstice(), QStringList{u"||"_qs});
    }
};

QTEST_MAIN(TstVnosFrm)
#include "tst_vnosfrm.moc"
