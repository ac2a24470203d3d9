/*
 * Drives the report window TNapakeFrm1, the archive window TReportViewFrm1, the table model
 * ModelPorocila and the page layout and printing of TiskPorocila, all with reports built by
 * makeReportDocument. The report window reads Report.htm from the state's temp path at each
 * showing, as a table when it reads as a report and as a page or plain text otherwise; the archive
 * window lists the Porocila folder under the state's program path. init gives every test fresh
 * folders, a fresh state and a ScriptedSporocila installed for the test's life, whose zapisi
 * collects the messages given, and cleanup takes them down in reverse. Modal dialogs are answered
 * through obDialogu, set before the click that opens them.
 */
#include "datoteke.h"
#include "makereport.h"
#include "modelporocila.h"
#include "napakefrm.h"
#include "pogledporocila.h"
#include "reportviewfrm.h"
#include "sporocila.h"
#include "tiskporocila.h"
#include "workingstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;
using testi::zapisi;

namespace {

// A fixed today, so the reports these tests build are the same at every run.
const QDate Danes(2018, 2, 20);
// The head line each list starts with.
const QString Glava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");

// The report of `vrstic` payment lines, every tenth with an error, as makeReport writes it.
QByteArray porocilo(int vrstic, const QString &firma = QStringLiteral("Podjetje d.o.o."),
                    const QString &napaka = QStringLiteral("Napaka pri znesku."),
                    int vsakaNapaka = 10) {
    WorkingState s;
    s.firmaTxt = firma;
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.izpis = {Glava};
    for (int r = 1; r <= vrstic; ++r) {
        // Row r has tax number 20000000 + r and amount r,00: row 12 is 20000012 with 12,00.
        s.izpis << QStringLiteral("%1;%2,00").arg(20000000 + r).arg(r);
        // Rows whose number is a multiple of vsakaNapaka get a message block; 1 gives every row
        // one.
        if (r % vsakaNapaka == 0)
            s.napake << QStringLiteral("#%1: ").arg(r) << napaka << QString();
    }
    return makeReportDocument(s, Danes);
}

// The names the archive window lists, in its order.
QStringList imenaVSeznamu(const TReportViewFrm1 &okno) {
    QStringList l;
    for (int r = 0; r < okno.seznam->rowCount(); ++r)
        l << okno.seznam->index(r, TReportViewFrm1::Ime).data().toString();
    return l;
}

// Clicks row `r` of the archive window's list.
void klikniVrstico(TReportViewFrm1 &okno, int r) {
    // visualRect is in viewport coordinates, so the click goes to the viewport, at the centre of
    // the row's name cell.
    QTest::mouseClick(okno.List1->viewport(), Qt::LeftButton, {},
                      okno.List1->visualRect(okno.seznam->index(r, TReportViewFrm1::Ime)).center());
}

std::shared_ptr<const PrebranoPorocilo> prebrano(const QByteArray &dokument) {
    // A document that preberiPorocilo cannot read as a report gives nullptr.
    auto p = preberiPorocilo(dokument);
    // Shared and const, the form in which TiskPorocila and ModelPorocila take it.
    return p ? std::make_shared<const PrebranoPorocilo>(std::move(*p)) : nullptr;
}

// Pages of a PDF file, as its page objects count them.
int straniPdf(const QByteArray &pdf) {
    // The lookahead leaves out /Pages, the page tree's own type, and any longer name; Latin-1 maps
    // each byte to one character, so every byte of the file is searched.
    static const QRegularExpression stran(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(stran));
}

// Runs `kaj` on the next modal dialog of type D once it is up.
template <class D> void obDialogu(std::function<void(D *)> kaj) {
    // Polls every 10 ms until the active modal widget is a D, then runs kaj once. It must be set
    // before the click that opens the dialog, since that click blocks in the dialog's own event
    // loop, where these timers still fire.
    QTimer::singleShot(10, [kaj] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()))
            kaj(d);
        else
            obDialogu<D>(kaj);
    });
}

} // namespace

// Each test gets the members init makes, and cleanup tears them down.
class TestOkna : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp, m_program;
    // The state the windows are built on; they take it by reference, so changing it between
    // showings changes what they show.
    std::unique_ptr<WorkingState> m_s;
    std::unique_ptr<ScriptedSporocila> m_sporocila;
    // Installs m_sporocila while it lives, so messages the code gives land in m_sporocila->zapisi,
    // which most tests check empty.
    std::unique_ptr<ScopedSporocila> m_namesceno;

    // The file the report window reads.
    QString report() const { return m_s->tempPath + u"Report.htm"_qs; }
    // The archive folder the archive window lists; init creates it.
    QString arhiv() const { return m_s->pathName + u"Porocila"_qs; }

private Q_SLOTS:
    void init();
    void cleanup();

    void reportWindowLayout();
    void reportWindowReadsTheFileAtEveryShowing();
    void findInTheReport_data();
    void findInTheReport();
    void findInOtherHtml();
    void ctrlEndKeepsTheNumbersInView();
    void messagesWholeAtTheDefaultWidth();
    void reportWindowOtherHtml_data();
    void reportWindowOtherHtml();
    void modelShowsTheReportsLook();
    void archiveWindowLayout();
    void archiveWindowListAndSelection();
    void archiveWindowEmpty_data();
    void archiveWindowEmpty();
    void archiveWindowCompanies();
    void archiveWindowHostileFiles();
    void pagesForKnownRowCounts();
    void wrappedErrorsTakeMoreRoom();
    void pagesPaintRowsAsMeasured();
    void pdfOfAPageRange();
    void previewPages_data();
    void previewPages();
    void printThroughTheDialogToPdf();
    void printThatCannotStart();
};

void TestOkna::init() {
    m_temp = std::make_unique<QTemporaryDir>();
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid() && m_program->isValid());
    // The archive folder exists at the start of every test; archiveWindowEmpty removes it for one
    // case.
    QVERIFY(QDir(m_program->path()).mkdir(u"Porocila"_qs));
    m_s = std::make_unique<WorkingState>();
    // Both paths end in a slash, as report() and arhiv() append names directly.
    m_s->tempPath = m_temp->path() + u'/';
    m_s->pathName = m_program->path() + u'/';
    m_sporocila = std::make_unique<ScriptedSporocila>();
    // Made after m_sporocila, which it points to.
    m_namesceno = std::make_unique<ScopedSporocila>(m_sporocila.get());
}

void TestOkna::cleanup() {
    // Torn down in reverse: the messages are uninstalled before the object they point to is
    // deleted, and the state goes before its folders.
    m_namesceno.reset();
    m_sporocila.reset();
    m_s.reset();
    m_program.reset();
    m_temp.reset();
}

void TestOkna::reportWindowLayout() {
    QVERIFY(zapisi(report(), porocilo(3)));
    // The window reads report() from the state's temp path when shown.
    TNapakeFrm1 okno(*m_s);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QCOMPARE(okno.windowTitle(), u"Poročilo in popravki"_qs);
    // A fixed starting size of 587 × 460.
    QCOMPARE(okno.size(), QSize(587, 460));
    QCOMPARE(okno.Button1->text(), u"Natisni"_qs);
    QCOMPARE(okno.Button1->toolTip(), u"Natisni report"_qs);
    QCOMPARE(okno.BitBtn1->text(), u"Predogled"_qs);
    QCOMPARE(okno.BitBtn1->toolTip(), u"Predogled"_qs);
    QCOMPARE(okno.Button2->text(), u"Zapri"_qs);
    QCOMPARE(okno.Button2->toolTip(), u"Zapri okno"_qs);
    QCOMPARE(okno.Web1->toolTip(), u"Report konnega seznama plačil"_qs);
    // The button bar on top, the view filling the rest.
    QCOMPARE(okno.Web1->geometry().top(), 41);
    QCOMPARE(okno.Web1->geometry().bottom(), okno.height() - 1);
    QCOMPARE(okno.Web1->width(), okno.width());
    QVERIFY(okno.Button1->geometry().left() < okno.BitBtn1->geometry().left());
    QVERIFY(okno.Button2->geometry().left() > okno.width() / 2);
    // It can be resized.
    okno.resize(800, 600);
    // QTRY_ because the layout follows the resize through events; 600 - 41 is the height left
    // below the button bar.
    QTRY_COMPARE(okno.Web1->height(), 600 - 41);
    // Zapri closes with Accepted, not Rejected.
    okno.Button2->click();
    QVERIFY(!okno.isVisible());
    QCOMPARE(okno.result(), int(QDialog::Accepted));
}

// Ctrl+F, then Enter, Shift+Enter, F3 and Shift+F3 go from match to match, round past the end.
void TestOkna::findInTheReport_data() {
    QTest::addColumn<QString>("iskano");
    QTest::addColumn<QList<int>>("vrstice"); // the current row after each key, -1 for none
    const QList<int> naprej{9, 19, 9};
    // 25 rows; rows 10 and 20 carry the message, so their table indices are 9 and 19. A tax number
    // or amount found once keeps its row at every key.
    QTest::newRow("a tax number") << u"20000012"_qs << QList<int>{11, 11, 11, 11, 11};
    // Three Returns go 9, 19, then round to 9; Shift+Return steps back round to 19; Shift+F3 back
    // to 9.
    QTest::newRow("part of a message, any case") << u"PRI ZNESKU"_qs << QList<int>{9, 19, 9, 19, 9};
    // 25,00 is row 25's amount only, index 24.
    QTest::newRow("an amount") << u"25,00"_qs << QList<int>{24, 24, 24, 24, 24};
    // No match leaves no row selected at any key.
    QTest::newRow("nowhere") << u"99999999"_qs << QList<int>{-1, -1, -1, -1, -1};
}

void TestOkna::findInTheReport() {
    QFETCH(QString, iskano);
    QFETCH(QList<int>, vrstice);
    QVERIFY(zapisi(report(), porocilo(25)));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    // Made active so key clicks reach the focused widget.
    QApplication::setActiveWindow(&okno);
    QVERIFY(QTest::qWaitForWindowActive(&okno));
    PogledPorocila *v = okno.Web1;
    QVERIFY(!v->iskalnik()->isVisible());
    // Ctrl+F goes to whatever has focus, as a user would press it, and must open the bar and focus
    // its field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(v->iskalnik()->isVisible());
    QCOMPARE(QApplication::focusWidget(), v->iskano());
    QTest::keyClicks(v->iskano(), iskano);
    // The current row counts only while it is selected; otherwise -1, as the data table writes for
    // no match.
    const auto vrstica = [&] {
        return v->tabela()->selectionModel()->isRowSelected(v->tabela()->currentIndex().row(), {})
                   ? v->tabela()->currentIndex().row()
                   : -1;
    };
    // Return three times, then Shift+Return and Shift+F3, matching the five entries of vrstice.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> tipke[] = {{Qt::Key_Return, Qt::NoModifier},
                                                               {Qt::Key_Return, Qt::NoModifier},
                                                               {Qt::Key_Return, Qt::NoModifier},
                                                               {Qt::Key_Return, Qt::ShiftModifier},
                                                               {Qt::Key_F3, Qt::ShiftModifier}};
    for (int i = 0; i < int(std::size(tipke)); ++i) {
        QTest::keyClick(QApplication::focusWidget(), tipke[i].first, tipke[i].second);
        QCOMPARE(vrstica(), vrstice[i]);
        // The match is in view, with its number and tax number.
        if (vrstice[i] >= 0) {
            // The match's tax number cell must lie inside the viewport.
            const QRect r =
                v->tabela()->visualRect(v->model()->index(vrstice[i], PrebranoPorocilo::Davcna));
            QVERIFY(v->tabela()->viewport()->rect().contains(r));
        }
        QVERIFY(okno.isVisible());
    }
    // The NiZadetkov1 label says "Ni zadetkov." only when nothing was found and is empty after a
    // match.
    QCOMPARE(v->findChild<QLabel *>(u"NiZadetkov1"_qs)->text(),
             vrstice.first() < 0 ? u"Ni zadetkov."_qs : QString());
    // F3 finds again once the bar is away; Escape puts the bar away, not the window.
    QTest::keyClick(v->iskano(), Qt::Key_Escape);
    // Escape on a QDialog would reject it; here the bar takes it, and focus goes back to the
    // table.
    QVERIFY(!v->iskalnik()->isVisible());
    QVERIFY(okno.isVisible());
    QCOMPARE(QApplication::focusWidget(), v->tabela());
}

// A document that is not our report is searched as text.
void TestOkna::findInOtherHtml() {
    // Plain HTML that is not a report is shown in brskalnik, so jeTabela is false.
    QVERIFY(zapisi(report(), "<html><body><p>prva vrstica</p><p>iskana beseda</p>"
                             "<p>in spet iskana beseda</p></body></html>"));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    QVERIFY(!okno.Web1->jeTabela());
    // Upper case "ISKANA" still matches "iskana"; najdi moves brskalnik's cursor to each match in
    // turn and returns whether it found one.
    okno.Web1->iskano()->setText(u"ISKANA"_qs);
    QVERIFY(okno.Web1->najdi());
    const int prvi = okno.Web1->brskalnik()->textCursor().position();
    QVERIFY(okno.Web1->najdi());
    QVERIFY(okno.Web1->brskalnik()->textCursor().position() > prvi);
    // Round past the end, to the first again.
    QVERIFY(okno.Web1->najdi());
    QCOMPARE(okno.Web1->brskalnik()->textCursor().position(), prvi);
    okno.Web1->iskano()->setText(u"ni je"_qs);
    // Text that is nowhere gives false.
    QVERIFY(!okno.Web1->najdi());
}

// Ctrl+End goes to the last row and keeps the row numbers and tax numbers in view, in a window
// narrower than the table.
void TestOkna::ctrlEndKeepsTheNumbersInView() {
    // 300 rows in a 300 × 300 window, narrower than the table, so it scrolls sideways.
    QVERIFY(zapisi(report(), porocilo(300)));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    okno.resize(300, 300);
    QApplication::setActiveWindow(&okno);
    QVERIFY(QTest::qWaitForWindowActive(&okno));
    QTableView *t = okno.Web1->tabela();
    // The report has the keys as the window opens.
    QCOMPARE(QApplication::focusWidget(), t);
    QVERIFY(t->horizontalScrollBar()->maximum() > 0);
    // The sideways scroll stays at 0 going both ways, which keeps the left columns in view.
    QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(t->currentIndex().row(), 299);
    QCOMPARE(t->horizontalScrollBar()->value(), 0);
    const QRect davcna = t->visualRect(okno.Web1->model()->index(299, PrebranoPorocilo::Davcna));
    QVERIFY(t->viewport()->rect().contains(davcna));
    QTest::keyClick(t, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(t->currentIndex().row(), 0);
    QCOMPARE(t->horizontalScrollBar()->value(), 0);
}

// At the window's default width the table fits without scrolling sideways, and a message longer
// than its column wraps in a row tall enough for all of it; a short one keeps one line.
void TestOkna::messagesWholeAtTheDefaultWidth() {
    // Rows 10, 20 and 30 carry a message too long for the message column at the default width.
    const QString dolga =
        u"Napaka pri znesku. Znesek ni zapisan s števkami. Napaka se ročno odpravlja."_qs;
    QVERIFY(zapisi(report(), porocilo(30, u"Podjetje d.o.o."_qs, dolga, 10)));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QCOMPARE(okno.size(), QSize(587, 460));
    QTableView *t = okno.Web1->tabela();
    // No sideways scrolling at 587 wide.
    QCOMPARE(t->horizontalScrollBar()->maximum(), 0);
    const int stolpec = t->columnWidth(PrebranoPorocilo::Napake);
    const QFontMetrics fm = t->fontMetrics();
    QVERIFY2(fm.horizontalAdvance(dolga) > stolpec, "the message would fit on one line");
    // The height the message needs word-wrapped in a little less than the column's width.
    const QRect potrebno =
        fm.boundingRect(QRect(0, 0, stolpec - 6, 10000), Qt::TextWordWrap, dolga);
    // Rows with the message, indices 9 and 19, are at least that tall; row 0, with no message,
    // keeps the default height.
    QVERIFY(t->rowHeight(9) >= potrebno.height());
    QVERIFY(t->rowHeight(19) >= potrebno.height());
    QCOMPARE(t->rowHeight(0), t->verticalHeader()->defaultSectionSize());
    // Wider, the message needs fewer lines; the rows follow.
    const int prej = t->rowHeight(9);
    // Nearly as wide as the screen, the message fits on one line again and row 9 shrinks back to
    // the default height.
    okno.resize(okno.screen()->availableGeometry().width() - 10, 460);
    QTRY_VERIFY(t->rowHeight(9) < prej);
    QCOMPARE(t->rowHeight(9), t->verticalHeader()->defaultSectionSize());
}

void TestOkna::reportWindowReadsTheFileAtEveryShowing() {
    // Built before Report.htm exists: the file is read at show, not at construction.
    TNapakeFrm1 okno(*m_s);
    QVERIFY(zapisi(report(), porocilo(3, u"Prvo d.o.o."_qs)));
    okno.show();
    QVERIFY(okno.Web1->jeTabela());
    QCOMPARE(okno.Web1->model()->rowCount(), 3);
    // The header text starts with the company line, then a newline.
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: Prvo d.o.o.\n"_qs));
    // Printing and preview are on while a report is shown.
    QVERIFY(okno.Button1->isEnabled() && okno.BitBtn1->isEnabled());
    okno.accept();

    // A new report in the same file: the next showing shows it.
    QVERIFY(zapisi(report(), porocilo(25, u"Drugo d.o.o."_qs)));
    okno.show();
    QCOMPARE(okno.Web1->model()->rowCount(), 25);
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: Drugo d.o.o.\n"_qs));
    QCOMPARE(okno.Web1->model()->index(24, PrebranoPorocilo::Davcna).data().toString(),
             u"20000025"_qs);
    okno.accept();

    // The same showing through the modal loop the program uses.
    QVERIFY(zapisi(report(), porocilo(1, u"Tretje d.o.o."_qs)));
    int vrstic = -1;
    QString glava;
    // Inside exec the zero timer reads what the window shows and closes it with Zapri.
    QTimer::singleShot(0, &okno, [&] {
        vrstic = okno.Web1->model()->rowCount();
        glava = okno.Web1->glava()->text();
        okno.Button2->click();
    });
    QCOMPARE(okno.exec(), int(QDialog::Accepted));
    QCOMPARE(vrstic, 1);
    QVERIFY(glava.startsWith(u"Podjetje: Tretje d.o.o.\n"_qs));
}

void TestOkna::reportWindowOtherHtml_data() {
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<bool>("ima");
    QTest::addColumn<QString>("besedilo");

    // An archived report edited by hand: one cell changed.
    QByteArray urejeno = porocilo(3);
    // Italics inside one tax number cell; the document no longer reads as a table, yet its text is
    // shown and it can still be printed.
    urejeno.replace("<td width=\"65\">20000002</td>", "<td width=\"65\"><i>20000002</i></td>");
    QTest::newRow("edited by hand") << urejeno << true << u"20000002"_qs;
    // Decoded by the charset its meta tag names.
    QTest::newRow("another page in windows-1250")
        << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1250\"></head><body><p>Poro\xE8ilo \x9Atevilka "
                      "1</p></body></html>")
        << true << u"Poročilo številka 1"_qs;
    // Empty content means no file is written; the view says it cannot be read and has nothing to
    // print.
    QTest::newRow("missing") << QByteArray() << false << u"ni mogoče prebrati"_qs;
}

void TestOkna::reportWindowOtherHtml() {
    QFETCH(QByteArray, vsebina);
    QFETCH(bool, ima);
    QFETCH(QString, besedilo);
    // An empty vsebina leaves Report.htm absent.
    if (!vsebina.isEmpty())
        QVERIFY(zapisi(report(), vsebina));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    QVERIFY(!okno.Web1->jeTabela());
    QCOMPARE(okno.Web1->imaPorocilo(), ima);
    QVERIFY(okno.Web1->brskalnik()->isVisible());
    QVERIFY2(okno.Web1->brskalnik()->toPlainText().contains(besedilo),
             qPrintable(okno.Web1->brskalnik()->toPlainText()));
    // Nothing to print when there is no report.
    QCOMPARE(okno.Button1->isEnabled(), ima);
    QCOMPARE(okno.BitBtn1->isEnabled(), ima);
    // Nothing goes through the messages: the view itself shows why.
    QVERIFY(m_sporocila->zapisi.empty());
}

void TestOkna::modelShowsTheReportsLook() {
    ModelPorocila model;
    // Four rows with a message on every second one, indices 1 and 3.
    model.nastavi(prebrano(porocilo(4, u"Podjetje"_qs, u"Napaka"_qs, 2)));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 5);
    // The fourth header is empty, as the report's heading table has &nbsp; there.
    const QStringList naslovi{u"št. vrstice"_qs, u"davčna št. "_qs, u"znesek"_qs, QString(),
                              u"napake"_qs};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), naslovi.at(c));
    for (int r = 0; r < 4; ++r) {
        // Shading is on report rows 1 and 3, indices 0 and 2; messages on indices 1 and 3 turn the
        // text red.
        const bool senceno = r % 2 == 0;
        const bool napaka = r % 2 == 1;
        const QModelIndex znesek = model.index(r, PrebranoPorocilo::Znesek);
        QCOMPARE(znesek.data().toString(), QStringLiteral("%1,00").arg(r + 1));
        QCOMPARE(model.index(r, PrebranoPorocilo::Stevilka).data().toString(),
                 QString::number(r + 1));
        QCOMPARE(model.index(r, PrebranoPorocilo::Napake).data().toString(),
                 napaka ? u"Napaka"_qs : QString());
        // Cells without shading or a message compare equal to a default QColor().
        QCOMPARE(znesek.data(Qt::BackgroundRole).value<QColor>(),
                 senceno ? QColor(0xE0, 0xE0, 0xE0) : QColor());
        QCOMPARE(znesek.data(Qt::ForegroundRole).value<QColor>(),
                 napaka ? QColor(0xFF, 0, 0) : QColor());
        QVERIFY(znesek.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
        QVERIFY(model.index(r, PrebranoPorocilo::Davcna)
                    .data(Qt::TextAlignmentRole)
                    .value<Qt::Alignment>() &
                Qt::AlignLeft);
    }
    // nullptr empties the model.
    model.nastavi(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TestOkna::archiveWindowLayout() {
    TReportViewFrm1 okno(*m_s);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QCOMPARE(okno.windowTitle(), u"Seznam poročil"_qs);
    // Wider by the companies' column beside the names.
    QCOMPARE(okno.size(), QSize(634 + 160, 507));
    QCOMPARE(okno.Label1->text(), u"Seznam poročil"_qs);
    QCOMPARE(okno.Label1->parentWidget()->height(), 25);
    // The list is the 185-pixel name column plus the 160-pixel company column.
    QCOMPARE(okno.List1->width(), 185 + 160);
    QCOMPARE(okno.List1->header()->sectionSize(TReportViewFrm1::Ime), 185);
    QCOMPARE(okno.seznam->headerData(TReportViewFrm1::Podjetje, Qt::Horizontal).toString(),
             u"Podjetje"_qs);
    QCOMPARE(okno.List1->geometry().left(), 0);
    QVERIFY(okno.Web1->geometry().left() > okno.List1->geometry().right());
    QCOMPARE(okno.BitBtn1->text(), u"Natisni"_qs);
    QCOMPARE(okno.BitBtn1->toolTip(), u"Natisni report"_qs);
    QCOMPARE(okno.Button1->text(), u"V redu"_qs);
    // "V redu" in the middle of the bottom bar.
    QVERIFY(qAbs(okno.Button1->geometry().center().x() - okno.width() / 2) <= 2);
    // A 36-pixel bar below the splitter.
    QCOMPARE(okno.height() - okno.Splitter1->geometry().bottom() - 1, 36);
    okno.Button1->click();
    QCOMPARE(okno.result(), int(QDialog::Accepted));
}

void TestOkna::archiveWindowListAndSelection() {
    // Writes a file into the archive and sets its modification time, which orders the list newest
    // first.
    const auto shrani = [this](const QString &ime, const QByteArray &vsebina, QDate dan) {
        QFile f(arhiv() + u'/' + ime);
        return f.open(QIODevice::WriteOnly) && f.write(vsebina) == vsebina.size() && f.flush() &&
               f.setFileTime(QDateTime(dan, QTime(10, 0)), QFileDevice::FileModificationTime);
    };
    // a is older (3 January) than b (5 January), so b is listed first.
    QVERIFY(shrani(u"15.01.2018 (01) - a.htm"_qs, porocilo(2, u"A d.o.o."_qs), {2018, 1, 3}));
    QVERIFY(shrani(u"15.01.2018 (01) - b.htm"_qs, porocilo(3, u"B d.o.o."_qs), {2018, 1, 5}));
    // A hidden file, though the newest, and a folder named like a report are both left out of the
    // list.
    QVERIFY(shrani(u".skrito.htm"_qs, porocilo(1), {2018, 1, 6}));
    QVERIFY(QDir(arhiv()).mkdir(u"mapa.htm"_qs));

    TReportViewFrm1 okno(*m_s);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QCOMPARE(imenaVSeznamu(okno),
             (QStringList{u"15.01.2018 (01) - b.htm"_qs, u"15.01.2018 (01) - a.htm"_qs}));
    QCOMPARE(okno.seznam->index(0, TReportViewFrm1::Podjetje).data().toString(), u"B d.o.o."_qs);
    // Nothing is selected at first, so there is nothing to print.
    QVERIFY(!okno.List1->selectionModel()->hasSelection());
    QVERIFY(!okno.Web1->imaPorocilo());
    QVERIFY(!okno.BitBtn1->isEnabled());

    // Clicking the second name shows that report.
    klikniVrstico(okno, 1);
    QVERIFY(okno.Web1->jeTabela());
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: A d.o.o."_qs));
    QCOMPARE(okno.Web1->model()->rowCount(), 2);
    QVERIFY(okno.BitBtn1->isEnabled());
    // "Natisni" opens the print dialog for that report, under its archive name.
    bool dialog = false;
    // Set before the click, which blocks in the dialog; the dialog is rejected, yet the printer's
    // document name is already the archive name without .htm.
    obDialogu<QPrintDialog>([&](QPrintDialog *d) {
        dialog = true;
        d->reject();
    });
    okno.BitBtn1->click();
    QVERIFY(dialog);
    QCOMPARE(okno.Web1->tiskalnik().docName(), u"15.01.2018 (01) - a"_qs);
    // Moving the selection with the keyboard shows the other one.
    okno.List1->setFocus();
    // Up from row 1 selects row 0, report b.
    QTest::keyClick(okno.List1, Qt::Key_Up);
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: B d.o.o."_qs));
    okno.accept();

    // A report archived meanwhile is listed at the next showing, with nothing selected; the
    // view keeps what it showed.
    QVERIFY(shrani(u"15.02.2018 (01) - c.htm"_qs, porocilo(1, u"C d.o.o."_qs), {2018, 2, 15}));
    okno.show();
    QCOMPARE(imenaVSeznamu(okno).first(), u"15.02.2018 (01) - c.htm"_qs);
    QCOMPARE(okno.seznam->rowCount(), 3);
    QVERIFY(!okno.List1->selectionModel()->hasSelection());
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: B d.o.o."_qs));

    // A report that went missing since the list was read says so.
    QVERIFY(QFile::remove(arhiv() + u"/15.02.2018 (01) - c.htm"_qs));
    // The list was read before the removal, so row 0 still names c.
    klikniVrstico(okno, 0);
    QVERIFY(!okno.Web1->imaPorocilo());
    QVERIFY(okno.Web1->brskalnik()->toPlainText().contains(u"ni mogoče prebrati"_qs));
    QVERIFY(!okno.BitBtn1->isEnabled());
    // The missing file is reported in the view, not through the messages.
    QVERIFY(m_sporocila->zapisi.empty());
}

void TestOkna::archiveWindowEmpty_data() {
    QTest::addColumn<bool>("mapa");
    QTest::newRow("empty folder") << true;
    QTest::newRow("no folder") << false;
}

void TestOkna::archiveWindowEmpty() {
    QFETCH(bool, mapa);
    // For "no folder" the archive folder is removed before the window is built.
    if (!mapa)
        QVERIFY(QDir(arhiv()).removeRecursively());
    TReportViewFrm1 okno(*m_s);
    okno.show();
    QCOMPARE(okno.seznam->rowCount(), 0);
    QVERIFY(!okno.Web1->imaPorocilo());
    // A missing folder gives no message.
    QVERIFY(m_sporocila->zapisi.empty());
}

// Two companies sent a list of one name for one date: both reports are listed, each with the
// company its report names, and the list narrows to the selected company's reports.
void TestOkna::archiveWindowCompanies() {
    // Alfa's report from porocilo carries tax number 12345678.
    QVERIFY(zapisi(arhiv() + u"/15.01.2018 (01) - seznam.htm"_qs, porocilo(2, u"Alfa d.o.o."_qs)));
    // Beta's report, with its own tax number 87654321, under a name differing only by " (2)".
    WorkingState beta;
    beta.firmaTxt = u"Beta d.d."_qs;
    beta.datum = u"15.01.2018"_qs;
    beta.placnik = 0;
    beta.davcna = u"87654321"_qs;
    beta.pogodba = u"987654321"_qs;
    beta.izpis = {Glava, u"11111111;7,00"_qs};
    QVERIFY(
        zapisi(arhiv() + u"/15.01.2018 (01) - seznam (2).htm"_qs, makeReportDocument(beta, Danes)));
    // A hand-written page, not a report, has no company.
    QVERIFY(zapisi(arhiv() + u"/rocno.htm"_qs, "<html><body><p>Ročno</p></body></html>"));

    // No company selected: all are listed, and there is nothing to narrow to.
    TReportViewFrm1 okno(*m_s);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    QCOMPARE(okno.seznam->rowCount(), 3);
    // With the state's tax number still unset, the company checkbox is off.
    QVERIFY(!okno.SamoPodjetje1->isEnabled());
    QMap<QString, QString> podjetja;
    for (int r = 0; r < 3; ++r)
        podjetja[okno.seznam->index(r, TReportViewFrm1::Ime).data().toString()] =
            okno.seznam->index(r, TReportViewFrm1::Podjetje).data().toString();
    QCOMPARE(podjetja.value(u"15.01.2018 (01) - seznam.htm"_qs), u"Alfa d.o.o."_qs);
    QCOMPARE(podjetja.value(u"15.01.2018 (01) - seznam (2).htm"_qs), u"Beta d.d."_qs);
    QCOMPARE(podjetja.value(u"rocno.htm"_qs), QString());
    okno.accept();

    // Beta selected: narrowed to its one report, by the tax number in the report.
    m_s->davcna = u"87654321"_qs;
    m_s->firmaTxt = u"Beta d.d."_qs;
    okno.show();
    QVERIFY(okno.SamoPodjetje1->isEnabled());
    QCOMPARE(okno.SamoPodjetje1->text(), u"Samo poročila podjetja Beta d.d."_qs);
    QCOMPARE(okno.seznam->rowCount(), 3);
    // Checking it keeps only reports whose tax number is the state's.
    okno.SamoPodjetje1->click();
    QCOMPARE(imenaVSeznamu(okno), QStringList{u"15.01.2018 (01) - seznam (2).htm"_qs});
    klikniVrstico(okno, 0);
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: Beta d.d."_qs));
    // Unchecking lists all three again and clears the selection.
    okno.SamoPodjetje1->click();
    QCOMPARE(okno.seznam->rowCount(), 3);
    QVERIFY(!okno.List1->selectionModel()->hasSelection());

    // Alfa selected next time: the narrowed list is Alfa's.
    okno.SamoPodjetje1->click();
    okno.accept();
    m_s->davcna = u"12345678"_qs;
    m_s->firmaTxt = u"Alfa d.o.o."_qs;
    okno.show();
    QCOMPARE(imenaVSeznamu(okno), QStringList{u"15.01.2018 (01) - seznam.htm"_qs});
    QVERIFY(m_sporocila->zapisi.empty());
}

// Files no report of ours is: none of them holds the window up, takes memory without bound or
// brings it down. A pipe is not listed; a deeply nested page shows its text at once; a file far
// larger than a page says why it is not shown; a name that is not valid UTF-8 opens.
void TestOkna::archiveWindowHostileFiles() {
    // Names are built as bytes in the file system's encoding, so one that is not valid UTF-8 can
    // be made.
    const QByteArray a = QFile::encodeName(arhiv()) + '/';
    // A named pipe; the list leaves it out.
    QCOMPARE(::mkfifo((a + "cev.htm").constData(), 0600), 0);
    // 5000 nested tables around one word.
    const QString gnezdeno = u"<table><tr><td>"_qs.repeated(5000) + u"globoko"_qs +
                             u"</td></tr></table>"_qs.repeated(5000);
    QVERIFY(zapisi(arhiv() + u"/gnezdeno.htm"_qs, gnezdeno.toLatin1()));
    QVERIFY(zapisi(arhiv() + u"/veliko.htm"_qs, "<html><body>"));
    // Grown to 58 000 000 bytes, about 55.3 MiB; the window reports it as 56 MiB.
    QVERIFY(QFile::resize(arhiv() + u"/veliko.htm"_qs, 58'000'000));
    const QByteArray tuje = a + "Poro\xe8ilo.htm"; // a name in windows-1250
    const QByteArray dokument = porocilo(2, u"Alfa d.o.o."_qs);
    // Made with open() on the raw bytes; O_EXCL fails if the file already exists.
    const int fd = ::open(tuje.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, dokument.constData(), size_t(dokument.size())), ssize_t(dokument.size()));
    ::close(fd);

    TReportViewFrm1 okno(*m_s);
    okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&okno));
    const QStringList imena = imenaVSeznamu(okno);
    // Three names: the nested page, the large file and the windows-1250 name; the pipe is not
    // among them.
    QCOMPARE(imena.size(), 3);
    QVERIFY(!imena.contains(u"cev.htm"_qs));
    const auto vrstica = [&](const QString &zacetek) {
        for (int r = 0; r < imena.size(); ++r)
            if (imena[r].startsWith(zacetek))
                return r;
        return -1;
    };
    // The nested page is shown as plain text in besedilo, after a sentence saying why, and ends
    // with its one word.
    klikniVrstico(okno, vrstica(u"gnezdeno"_qs));
    QVERIFY(!okno.Web1->imaPorocilo());
    QVERIFY(okno.Web1->besedilo()->isVisible());
    const QString besedilo = okno.Web1->besedilo()->toPlainText();
    QVERIFY2(besedilo.startsWith(u"Datoteka ni poročilo v obliki tega programa in je prevelika ali "
                                 "preveč zapletena za prikaz kot stran; prikazano je njeno "
                                 "besedilo."_qs),
             qPrintable(besedilo.left(300)));
    QVERIFY(besedilo.endsWith(u"globoko"_qs));
    // The large file is not shown; brskalnik says it is too big and gives its size.
    klikniVrstico(okno, vrstica(u"veliko"_qs));
    QVERIFY(!okno.Web1->imaPorocilo());
    QVERIFY(okno.Web1->brskalnik()->isVisible());
    QVERIFY2(okno.Web1->brskalnik()->toPlainText().contains(u"prevelika za prikaz: ima 56 MiB"_qs),
             qPrintable(okno.Web1->brskalnik()->toPlainText()));
    // The odd name still opens, and its content reads as a report.
    klikniVrstico(okno, vrstica(u"Poro"_qs));
    QVERIFY(okno.Web1->jeTabela());
    QVERIFY(okno.Web1->glava()->text().startsWith(u"Podjetje: Alfa d.o.o."_qs));
    QVERIFY(m_sporocila->zapisi.empty());
}

void TestOkna::pagesForKnownRowCounts() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // How many rows the first page and the pages after it hold, from a long report.
    QPdfWriter meritev(dir.filePath(u"meritev.pdf"_qs));
    meritev.setPageSize(QPageSize(QPageSize::A4));
    TiskPorocila dolgo(prebrano(porocilo(1000, u"P"_qs, u"Napaka"_qs, 1)), meritev);
    // zacetekStrani(n) is the index of page n's first row, counting pages from 1, so page 2's
    // start is the count of rows on the first page.
    const qsizetype prva = dolgo.zacetekStrani(2).value_or(0);
    const qsizetype naslednja = dolgo.zacetekStrani(3).value_or(0) - prva;
    QVERIFY(prva > 10);
    // The header block takes room on the first page only.
    QVERIFY(naslednja > prva);
    // Pages after the first each hold the same count.
    QCOMPARE(dolgo.zacetekStrani(4).value_or(0) - dolgo.zacetekStrani(3).value_or(0), naslednja);
    QCOMPARE(dolgo.zacetekStrani(1), qsizetype(0));
    // Page 0 does not exist; past the last page also gives nullopt.
    QCOMPARE(dolgo.zacetekStrani(0), std::nullopt);

    // Row counts at each page boundary and the pages they need: 0 rows still make one page, prva +
    // 1 spills onto a second, and prva + 5 * naslednja fills six exactly.
    const struct {
        qsizetype vrstic;
        int strani;
    } primeri[] = {{0, 1},
                   {1, 1},
                   {prva, 1},
                   {prva + 1, 2},
                   {prva + naslednja, 2},
                   {prva + naslednja + 1, 3},
                   {prva + 5 * naslednja, 6}};
    for (const auto &p : primeri) {
        const QString pot = dir.filePath(QStringLiteral("%1.pdf").arg(p.vrstic));
        auto r = prebrano(porocilo(int(p.vrstic), u"P"_qs, u"Napaka"_qs, 1));
        QVERIFY(r);
        {
            QPdfWriter pdf(pot);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            TiskPorocila tisk(r, pdf);
            QCOMPARE(tisk.steviloStrani(), p.strani);
            QCOMPARE(tisk.zacetekStrani(p.strani + 1), std::nullopt);
            // 0, 0 prints every page.
            const TiskPorocila::Izid izid = tisk.natisni(pdf, 0, 0);
            QVERIFY(izid.zacet);
            QCOMPARE(izid.strani, p.strani);
        }
        QCOMPARE(straniPdf(preberi(pot)), p.strani);
    }
}

void TestOkna::wrappedErrorsTakeMoreRoom() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPdfWriter pdf(dir.filePath(u"x.pdf"_qs));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Twelve copies of a sentence, far wider than the message column, so each row wraps over many
    // lines.
    const QString dolga = QStringLiteral("Davčna številka ni pravilna; ").repeated(12);
    TiskPorocila kratke(prebrano(porocilo(300, u"P"_qs, u"Kratka napaka"_qs, 1)), pdf);
    TiskPorocila dolge(prebrano(porocilo(300, u"P"_qs, dolga, 1)), pdf);
    // Row heights follow the wrapped message: more than twice a one-line row.
    QVERIFY(dolge.visinaVrstice(0) > 2 * kratke.visinaVrstice(0));
    QCOMPARE(kratke.visinaVrstice(0), kratke.visinaVrstice(1));
    QVERIFY(dolge.steviloStrani() > kratke.steviloStrani());
    // Every page still holds at least one row and the pages follow one another.
    for (int s = 1; s < dolge.steviloStrani(); ++s)
        QVERIFY(*dolge.zacetekStrani(s + 1) > *dolge.zacetekStrani(s));
}

void TestOkna::pagesPaintRowsAsMeasured() {
    // An image as the paint device; the pixel checks below read it.
    QImage slika(800, 1131, QImage::Format_RGB32);
    const QString dolga = QStringLiteral("Davčna številka ni pravilna; ").repeated(12);
    // Every third row wraps: the measures kept while finding the pages belong to their rows.
    const auto mesano = prebrano(porocilo(90, u"P"_qs, dolga, 3));
    QVERIFY(mesano);
    // sveze only measures; tisk below also finds its pages first, and its row heights must match
    // sveze's row for row.
    const TiskPorocila sveze(mesano, slika);
    TiskPorocila tisk(mesano, slika);
    QVERIFY(tisk.steviloStrani() > 1);
    for (qsizetype i = 0; i < mesano->vrstic(); ++i)
        QCOMPARE(tisk.visinaVrstice(i), sveze.visinaVrstice(i));
    // Index 2 is row 3, one of the wrapped rows.
    QVERIFY(tisk.visinaVrstice(2) > 2 * tisk.visinaVrstice(0));

    // A wrapped error text is painted over the whole height of its row, not on one line.
    const auto kratka = prebrano(porocilo(1, u"P"_qs, u"Kratka napaka"_qs, 1));
    const auto ovita = prebrano(porocilo(1, u"P"_qs, dolga, 1));
    QVERIFY(kratka && ovita);
    // Height of a one-line row on the same device, the unit for the check below.
    const qreal enaVrstica = TiskPorocila(kratka, slika).visinaVrstice(0);
    TiskPorocila ena(ovita, slika);
    // Fresh white, so only this page's ink is found.
    slika.fill(Qt::white);
    {
        QPainter p(&slika);
        ena.narisiStran(p, 1);
    }
    int prva = slika.height(), zadnja = -1;
    for (int y = 0; y < slika.height(); ++y)
        for (int x = 0; x < slika.width(); ++x) {
            const QColor c = slika.pixelColor(x, y);
            // Pixels strong in red and weak in green and blue belong to the red message text.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                prva = std::min(prva, y);
                zadnja = y;
            }
        }
    QVERIFY(zadnja >= 0);
    // The red spans more than three one-line rows from top to bottom.
    QVERIFY2(
        zadnja - prva > 3 * enaVrstica,
        qPrintable(
            QStringLiteral("red ink over %1 px, a line is %2").arg(zadnja - prva).arg(enaVrstica)));
}

void TestOkna::pdfOfAPageRange() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(u"obseg.pdf"_qs);
    // 2000 rows make more than four pages.
    auto r = prebrano(porocilo(2000));
    {
        QPdfWriter pdf(pot);
        TiskPorocila tisk(r, pdf);
        QVERIFY(tisk.steviloStrani() > 4);
        int zadnjaJavljena = 0;
        // Pages 2 to 4. The callback is called after each printed page with how many are done and
        // how many the run has; the last call has 3, so it counts the run's pages, not the
        // report's page numbers. Returning true goes on.
        const auto izid = tisk.natisni(pdf, 2, 4, [&](int stran, int strani) {
            zadnjaJavljena = stran;
            return strani == 3;
        });
        QCOMPARE(izid.strani, 3);
        QCOMPARE(zadnjaJavljena, 3);
        QVERIFY(!izid.preklicano);
    }
    QCOMPARE(straniPdf(preberi(pot)), 3);

    // The progress callback stops the run.
    const QString ustavljeno = dir.filePath(u"ustavljeno.pdf"_qs);
    {
        QPdfWriter pdf(ustavljeno);
        TiskPorocila tisk(r, pdf);
        // False after the second page stops the run; both printed pages stay in the file and izid
        // says the run was cancelled.
        const auto izid = tisk.natisni(pdf, 0, 0, [](int stran, int) { return stran < 2; });
        QVERIFY(izid.preklicano);
        QCOMPARE(izid.strani, 2);
    }
    QCOMPARE(straniPdf(preberi(ustavljeno)), 2);
}

void TestOkna::previewPages_data() {
    QTest::addColumn<int>("vrstic");
    QTest::newRow("one page") << 5;
    // Enough rows for more than five pages.
    QTest::newRow("many pages") << 700;
}

void TestOkna::previewPages() {
    QFETCH(int, vrstic);
    QVERIFY(zapisi(report(), porocilo(vrstic)));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    QVERIFY(okno.Web1->jeTabela());
    QPrinter &t = okno.Web1->tiskalnik();
    // A4, so the expected count is measured on the same page size the preview uses.
    t.setPageSize(QPageSize(QPageSize::A4));
    // A range left from an earlier print does not cut the preview short.
    t.setPrintRange(QPrinter::PageRange);
    t.setFromTo(2, 2);
    // Pages counted on the window's own printer and report.
    TiskPorocila pricakovano(okno.Web1->model()->porocilo(), t);
    const int strani = pricakovano.steviloStrani();
    QVERIFY(vrstic < 100 ? strani == 1 : strani > 5);

    int videno = -1;
    QString naslov;
    // The preview widget's page count is read before the dialog is rejected.
    obDialogu<QPrintPreviewDialog>([&](QPrintPreviewDialog *d) {
        naslov = d->windowTitle();
        videno = d->findChild<QPrintPreviewWidget *>()->pageCount();
        d->reject();
    });
    okno.BitBtn1->click();
    QCOMPARE(videno, strani);
    QCOMPARE(naslov, u"Predogled tiskanja"_qs);
    // The printer's range is left as it was set.
    QCOMPARE(t.fromPage(), 2);
    QVERIFY(okno.isVisible());
    QVERIFY(m_sporocila->zapisi.empty());
}

void TestOkna::printThroughTheDialogToPdf() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(zapisi(report(), porocilo(300)));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    QPrinter &t = okno.Web1->tiskalnik();
    // A PDF printer already pointed at an earlier file.
    t.setOutputFormat(QPrinter::PdfFormat);
    t.setOutputFileName(dir.filePath(u"prejsnje.pdf"_qs));
    t.setPageSize(QPageSize(QPageSize::A4));
    // The file bears the report's name, in the folder of the last one.
    const QString pot = dir.filePath(u"Poročilo.pdf"_qs);
    // The page count the printed file must have.
    const int strani = TiskPorocila(okno.Web1->model()->porocilo(), t).steviloStrani();

    bool dialog = false;
    obDialogu<QPrintDialog>([&](QPrintDialog *d) {
        dialog = true;
        d->accept(); // through the dialog's own checks
    });
    okno.Button1->click();
    QVERIFY(dialog);
    QVERIFY(m_sporocila->zapisi.empty());
    // The PDF is written at pot, beside the earlier file, not over it.
    QCOMPARE(straniPdf(preberi(pot)), strani);
    QCOMPARE(t.docName(), u"Poročilo"_qs);
    // The earlier name is never written.
    QVERIFY(!QFile::exists(dir.filePath(u"prejsnje.pdf"_qs)));
    QVERIFY(okno.isVisible());
}

void TestOkna::printThatCannotStart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(zapisi(report(), porocilo(30)));
    TNapakeFrm1 okno(*m_s);
    okno.show();
    // A path under folders that do not exist, so the PDF cannot be opened.
    const QString pot = dir.filePath(u"ni/take/mape/Poročilo.pdf"_qs);
    QPrinter &t = okno.Web1->tiskalnik();
    t.setOutputFormat(QPrinter::PdfFormat);
    t.setOutputFileName(pot);

    // The dialog is closed as accepted with the file it was given.
    obDialogu<QPrintDialog>([](QPrintDialog *d) { d->QDialog::done(QDialog::Accepted); });
    okno.Button1->click();
    // Exactly one message, its first line ending in CR, naming the file with native separators.
    QCOMPARE(m_sporocila->zapisi.size(), size_t(1));
    const QString sporocilo = m_sporocila->zapisi.front().besedilo;
    QVERIFY2(sporocilo.startsWith(u"Tiskanja poročila ni bilo mogoče začeti.\r"_qs),
             qPrintable(sporocilo));
    QVERIFY2(sporocilo.contains(QDir::toNativeSeparators(pot)), qPrintable(sporocilo));
    QVERIFY(okno.isVisible());
    // No file is left at the path.
    QVERIFY(!QFile::exists(pot));

    // A hand-edited report prints through the document view: the same check.
    QVERIFY(zapisi(report(), "<html><body>Rocno</body></html>"));
    okno.accept();
    okno.show();
    QVERIFY(!okno.Web1->jeTabela());
    // natisniNa returns an Izid<void> that is false on failure and carries the message text naming
    // the file.
    const Izid<void> izid = okno.Web1->natisniNa(t);
    QVERIFY(!izid);
    QVERIFY(izid.sporocilo().contains(QDir::toNativeSeparators(pot)));
}

// QTEST_MAIN, since the windows need a QApplication.
QTEST_MAIN(TestOkna)
#include "tst_okna.moc"
