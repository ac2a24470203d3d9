/*
 * Drives the processing dialog TObdelavaFrm1 through Qt Test against a fresh copy of an empty
 * database in a temporary directory, with the message boxes replaced by the scripted object sp. sp
 * records every text shown and answers questions from its queue odgovori. init builds the working
 * state, installs sp, wires the dialog's date-count and manual-entry callbacks to the test's
 * database and flag, then calls pripravi; cleanup tears these down in reverse. Each test shows the
 * dialog modally through pokazi and performs user steps inside its event loop. It then checks the
 * exit code, the recorded messages, and how the working state's list and header were rewritten.
 */
#include "barve.h"
#include "baza.h"
#include "krajsanje.h"
#include "obdelavafrm.h"
#include "oddaniseznami.h"
#include "sporocila.h"
#include "workingstate.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Header line of the input list; its fields include the company's tax number, the payment date as
// ddMMyyyy and a two-digit submission number that paymentDateRegister expects processing to
// replace, e.g. 01 becomes 02 when one list for that date is already registered.
const QString kGlava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");
// Last message recorded on a successful run; tests compare sp.besedila() against it.
const QString kUspeh = QStringLiteral("Obdelava se je uspešno izvedla.");
// Message expected when processing finds a row it cannot correct by itself; outcomeOfProcessing
// pairs it with dlg->error set to true and the dialog still accepted.
const QString kRocno = QStringLiteral("Med obdelavo podatkov je prišlo do napake, ki se je ne da "
                                      "avtomatsko popraviti! Odpiram ročni vnos podatkov.");
// The question on a date that already has lists sent: the line naming them, then the question.
QString drugic(const QString &poslanih) {
    // The \r separates the line naming the earlier lists from the question; vprasanjeOddanih must
    // produce exactly this text, so listsSentNamed compares against it.
    return QStringLiteral("Za podjetje Čebelarstvo Žiri d.o.o. in datum plačila 15.02.2018 ") +
           poslanih + QStringLiteral(".\rSte izbrali pravilen datum? ");
}

// First question asked when the date is confirmed; d is the date as dd.MM.yyyy, the picker's
// display format.
QString vprasanjeDatuma(const QString &d) {
    return QStringLiteral("Izbrali ste sledeči datum ") + d +
           QStringLiteral(". Je to pravilen datum plačila premij?");
}

// Records what a widget showed each time it was painted.
class Slikanje : public QObject {
public:
    // kaj is called at every paint of w, so it reads the widget's state as it was drawn, not as it
    // was when a change was requested.
    explicit Slikanje(QWidget *w, std::function<QString()> kaj) : m_kaj(std::move(kaj)) {
        w->installEventFilter(this);
    }
    QStringList slike;

protected:
    // Returns false so the paint still reaches the widget; only Paint events are recorded, so
    // slike counts real repaints rather than value changes.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            slike << m_kaj();
        return false;
    }

private:
    std::function<QString()> m_kaj;
};

} // namespace

// Every test starts from the fresh dialog, database and state built by init; the unique_ptr fields
// let cleanup destroy them in a fixed order.
class TstObdelavaFrm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mapa;
    // Payment-date register opened read-write on the temporary copy; the dialog's steviloDatumov
    // callback reads the counts through it.
    std::unique_ptr<BazaPodjetij> baza;
    std::unique_ptr<WorkingState> stanje;
    // Built on *stanje, and processing writes its results back into that object, so stanje must
    // outlive it; cleanup resets dlg first.
    std::unique_ptr<TObdelavaFrm1> dlg;
    ScriptedSporocila sp;
    // Keeps sp installed while it lives; reset in cleanup only after the dialog is gone.
    std::unique_ptr<ScopedSporocila> namesceno;
    // Value returned by dlg->jeRocniVnos; only manualListGetsItsHeader sets it to true.
    bool rocni = false;

    // Rows of the payment-date register, each "tax number|date".
    void vRegister(const QStringList &vrstice) {
        // Each row is split at '|': section 0 is the tax number, section 1 the date, so
        // 12345678|15.02.2018 adds one list for that company on that date. A failed insert fails
        // the test.
        for (const QString &v : vrstice)
            QVERIFY(baza->dodajDatum(v.section(u'|', 0, 0), v.section(u'|', 1, 1)));
    }

    // Shows the dialog modally and runs `koraki` in it; returns how it closed.
    int pokazi(const std::function<void()> &koraki) {
        // A zero delay queues koraki until exec has started its event loop, so the steps run with
        // the dialog shown; dlg is the timer's context, so the call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, dlg.get(), koraki);
        // A step that leaves the dialog open must not stall the test.
        QTimer::singleShot(20000, dlg.get(), [this] {
            if (dlg->isVisible())
                dlg->reject();
        });
        // Returns QDialog::Accepted or Rejected as an int; tests compare it with
        // int(QDialog::...).
        return dlg->exec();
    }

    // The user's way through the dialog: the date confirmed, a payer kind, "&Obdelaj".
    void potrdiInObdelaj(int placnik = 0) {
        // SpeedButton1 confirms the date and sp answers the questions that follow. A No closes the
        // dialog, so the remaining steps are skipped when it is no longer visible.
        QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
        if (!dlg->isVisible())
            return;
        // placnik indexes PlacnikItems (0 to 2); tests expect the same index back in
        // stanje->placnik after processing.
        dlg->PlacnikItems[placnik]->click();
        QTest::mouseClick(dlg->ParametriOK1, Qt::LeftButton);
    }

private Q_SLOTS:
    void init() {
        mapa = std::make_unique<QTemporaryDir>();
        QVERIFY(mapa->isValid());
        // TABORIN_EMPTY_DB names the empty template database; copying it leaves the template
        // untouched between tests.
        const QString pot = mapa->filePath(u"data.mdb"_qs);
        QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot));
        // The copy may carry the template's read-only permission, so owner read and write are set
        // before opening read-write.
        QVERIFY(QFile::setPermissions(pot, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        baza = std::make_unique<BazaPodjetij>();
        QVERIFY(baza->odpri(pot, NacinOdpiranja::BranjePisanje));

        stanje = std::make_unique<WorkingState>();
        stanje->davcna = u"12345678"_qs;
        stanje->pogodba = u"123456789"_qs;
        stanje->naziv = u"Čebelarstvo Žiri d.o.o."_qs;
        stanje->seznamFileName = u"placila.csv"_qs;
        stanje->seznamFileExt = u".csv"_qs;
        // A header and one data row; processing reduces rows such as POD;87654326;40,00;001 to
        // 87654326;40,00, as paymentDateRegister checks.
        stanje->seznam = QStringList{kGlava, u"POD;87654326;40,00;001"_qs};

        sp = ScriptedSporocila{};
        // Questions not covered by odgovori are answered with this default, Yes.
        sp.privzetOdgovor = true;
        namesceno = std::make_unique<ScopedSporocila>(&sp);

        rocni = false;
        // The callbacks are set before pripravi runs. The date is set after it, because pripravi
        // resets the picker to today, as preparedForAFreshList shows.
        dlg = std::make_unique<TObdelavaFrm1>(*stanje);
        dlg->steviloDatumov = [this](const QString &d, const QString &davcna) {
            return baza->steviloDatumov(d, davcna);
        };
        dlg->jeRocniVnos = [this] { return rocni; };
        dlg->pripravi();
        dlg->DatePicker1->setDate(QDate(2018, 2, 15));
    }
    void cleanup() {
        // Reverse order of dependence: dlg writes into stanje and calls into baza, and baza's file
        // lives in mapa.
        dlg.reset();
        namesceno.reset();
        baza.reset();
        stanje.reset();
        mapa.reset();
    }

    void controlsAsTheUserFindsThem() {
        QCOMPARE(stanje->placnik, -1); // no payer kind once the dialog exists
        QCOMPARE(dlg->windowTitle(), u"Obdelava"_qs);
        QCOMPARE(dlg->PageControl1->count(), 1);
        QCOMPARE(dlg->PageControl1->tabText(0), u"Parametri in obdelava"_qs);
        QCOMPARE(dlg->Label1->text(), u"Datoteka"_qs);
        QCOMPARE(dlg->Label2->text(), u"Datum plačila"_qs);
        const QString namig = u"Označite datum dneva na katerega ste izvedli plačilo"_qs;
        QCOMPARE(dlg->Label2->toolTip(), namig);
        QCOMPARE(dlg->DatePicker1->toolTip(), namig);
        QCOMPARE(dlg->DatePicker1->displayFormat(), u"dd.MM.yyyy"_qs);
        QVERIFY(dlg->DatePicker1->calendarPopup());
        QVERIFY(dlg->SpeedButton1->text().isEmpty());
        QVERIFY(!dlg->SpeedButton1->icon().isNull());
        QCOMPARE(dlg->DatumOpomba1->text(), u"OPOMBA: Izberite pravilni datum in potrdite."_qs);
        QVERIFY(dlg->DatumOpomba1->wordWrap());
        // Red, as dark or as light as the window's background needs to read it well.
        const QPalette opomba = dlg->DatumOpomba1->palette();
        QCOMPARE(opomba.color(QPalette::WindowText).hsvHue(), 0);
        QVERIFY(opomba.color(QPalette::WindowText).hsvSaturation() > 200);
        QVERIFY(barve::kontrast(opomba.color(QPalette::WindowText),
                                opomba.color(QPalette::Window)) >= barve::najmanjsiKontrast);
        // The confirmation is named for those who cannot see its picture.
        QCOMPARE(dlg->SpeedButton1->accessibleName(), u"Potrdi datum"_qs);
        QVERIFY(dlg->SpeedButton1->toolTip().startsWith(u"Potrdi datum"));
        QCOMPARE(dlg->PlacnikGroup1->title(), u"Plačnik"_qs);
        QCOMPARE(dlg->PlacnikItems.size(), 3);
        QCOMPARE(dlg->PlacnikItems[0]->text(), u"delodajalec"_qs);
        QCOMPARE(dlg->PlacnikItems[1]->text(), u"odtegljaj od bruto plače"_qs);
        QCOMPARE(dlg->PlacnikItems[2]->text(), u"odtegljaj od neto plače (posameznik)"_qs);
        QCOMPARE(dlg->ParametriOK1->text(), u"&Obdelaj"_qs);
        QVERIFY(dlg->ParametriOK1->isDefault());
        QCOMPARE(dlg->Label3->text(), u"Obdelava"_qs);
        QCOMPARE(dlg->ProgressTxt1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

        // What a showing puts in place.
        dlg->ProgressBar1->setValue(40);
        dlg->Infotxt1->setText(u"Obdelano"_qs);
        pokazi([this] {
            QVERIFY(dlg->DatumOpomba1->isVisible());
            QCOMPARE(dlg->ImeDatoteke1->text(), u"placila.csv"_qs);
            QCOMPARE(dlg->Infotxt1->text(), QString());
            QCOMPARE(dlg->ProgressTxt1->text(), QString());
            QCOMPARE(dlg->ProgressBar1->value(), 0);
            QCOMPARE(dlg->ProgressBar1->maximum(), 100);
            QCOMPARE(dlg->davcna, u"12345678"_qs);
            QCOMPARE(dlg->naziv, u"Čebelarstvo Žiri d.o.o."_qs);
            // QTRY_VERIFY polls because the focus arrives only once the window has been activated.
            QTRY_VERIFY(dlg->DatePicker1->hasFocus());
            dlg->reject();
        });
    }

    // Without a mouse: the date typed and confirmed with Enter, the payer kind with the arrow
    // and space keys, processing with Enter.
    void keyboardOnly() {
        // The Yes to the date question; anything further falls back to privzetOdgovor.
        sp.odgovori = {true};
        // Starting from 01.01.2018 shows that the typed 15022018 replaces the whole date, not just
        // the day.
        dlg->DatePicker1->setDate(QDate(2018, 1, 1));
        const int izid = pokazi([this] {
            // The day is selected as the field takes the focus: the date is typed over it.
            QTRY_VERIFY(dlg->DatePicker1->hasFocus());
            QTest::keyClicks(dlg->DatePicker1, u"15022018"_qs);
            QTest::keyClick(dlg->DatePicker1, Qt::Key_Return);
            // Enter acts as SpeedButton1: the note hides, the payer group enables and the focus
            // moves to its first item.
            QVERIFY(!dlg->DatumOpomba1->isVisible());
            QVERIFY(dlg->PlacnikGroup1->isEnabled());
            QCOMPARE(QApplication::focusWidget(), dlg->PlacnikItems[0]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // Down moved the focus to item 1 and Space checked it; placnikIndex reports the
            // checked item.
            QCOMPARE(dlg->placnikIndex(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(izid, int(QDialog::Accepted));
        QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(u"15.02.2018"_qs), kUspeh}));
        QCOMPARE(stanje->datum, u"15.02.2018"_qs);
        QCOMPARE(stanje->placnik, 1);
    }

    // Enter in a date field that cannot be confirmed any more confirms nothing.
    void enterInALockedDate() {
        // A disabled SpeedButton1 is the locked state that a repeat after manual correction
        // leaves, as repeatKeepsDateAndPayer shows.
        dlg->SpeedButton1->setEnabled(false);
        pokazi([this] {
            QTest::keyClick(dlg->DatePicker1, Qt::Key_Return);
            // No recorded message means that no date question was asked.
            QVERIFY(sp.zapisi.empty());
            QVERIFY(dlg->DatumOpomba1->isVisible());
            dlg->reject();
        });
    }

    // The dialog keeps its size when the note hides; a long file name is cut, not the dialog
    // widened past the screen.
    void steadySize() {
        stanje->seznamFileName =
            u"seznam premij prostovoljnega zavarovanja za februar 2018 - popravljen.csv"_qs;
        QSize prej, potem;
        QRect zaslon;
        pokazi([&] {
            QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
            prej = dlg->size();
            QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
            QVERIFY(!dlg->DatumOpomba1->isVisible());
            // Lets the layout react to the hidden note before the size is read again.
            QCoreApplication::processEvents();
            potem = dlg->size();
            zaslon = dlg->screen()->availableGeometry();
            QVERIFY(zaslon.contains(dlg->frameGeometry()));
            // The cast reaches KrajsanaOznaka's prikazano, the shortened text actually drawn;
            // text() keeps the full name, and the shortening must keep the .csv ending.
            auto *ime = static_cast<KrajsanaOznaka *>(dlg->ImeDatoteke1);
            QCOMPARE(ime->text(), stanje->seznamFileName);
            QVERIFY(ime->prikazano().endsWith(u".csv"));
            dlg->reject();
        });
        QCOMPARE(potem, prej);
    }

    // Every control is first put in the state a finished run leaves. pripravi must then return all
    // of them to the start: today's date, confirmation open, no payer kind, processing disabled
    // and error cleared.
    void preparedForAFreshList() {
        dlg->DatePicker1->setDate(QDate(2001, 1, 1));
        dlg->DatePicker1->setEnabled(false);
        dlg->SpeedButton1->setEnabled(false);
        dlg->PlacnikGroup1->setEnabled(true);
        dlg->PlacnikItems[2]->click();
        dlg->ParametriOK1->setEnabled(true);
        dlg->error = true;
        dlg->pripravi();
        QCOMPARE(dlg->DatePicker1->date(), QDate::currentDate());
        QVERIFY(dlg->DatePicker1->isEnabled());
        QVERIFY(dlg->SpeedButton1->isEnabled());
        QCOMPARE(dlg->placnikIndex(), -1);
        QVERIFY(!dlg->PlacnikGroup1->isEnabled());
        QVERIFY(!dlg->ParametriOK1->isEnabled());
        QVERIFY(!dlg->error);
    }

    // The number of lists sent decides the verb and the noun, as Slovenian counts.
    void listsSentNamed_data() {
        // The rows follow the last two digits of the count: 1 takes the singular, 2 the dual, 3
        // and 4 the plural, and 5 and up takes the genitive plural, as do 11 and 12. 101, 102 and
        // 104 show that only the last two digits count, and 111 that 11 wins over the final 1.
        QTest::addColumn<int>("oddanih");
        QTest::addColumn<QString>("oblika");
        QTest::newRow("1") << 1 << u"je bil že poslan 1 seznam"_qs;
        QTest::newRow("2") << 2 << u"sta bila že poslana 2 seznama"_qs;
        QTest::newRow("3") << 3 << u"so bili že poslani 3 seznami"_qs;
        QTest::newRow("4") << 4 << u"so bili že poslani 4 seznami"_qs;
        QTest::newRow("5") << 5 << u"je bilo že poslanih 5 seznamov"_qs;
        QTest::newRow("11") << 11 << u"je bilo že poslanih 11 seznamov"_qs;
        QTest::newRow("12") << 12 << u"je bilo že poslanih 12 seznamov"_qs;
        QTest::newRow("101") << 101 << u"je bil že poslan 101 seznam"_qs;
        QTest::newRow("102") << 102 << u"sta bila že poslana 102 seznama"_qs;
        QTest::newRow("104") << 104 << u"so bili že poslani 104 seznami"_qs;
        QTest::newRow("111") << 111 << u"je bilo že poslanih 111 seznamov"_qs;
    }
    void listsSentNamed() {
        QFETCH(int, oddanih);
        QFETCH(QString, oblika);
        // vprasanjeOddanih takes the count, the date and the company name and must build the whole
        // question that drugic builds.
        QCOMPARE(vprasanjeOddanih(oddanih, u"15.02.2018"_qs, u"Čebelarstvo Žiri d.o.o."_qs),
                 drugic(oblika));
    }

    void paymentDateRegister_data() {
        // vrstice are register rows added before the run, odgovori the answers in order, vprasanja
        // the expected message texts, izid the exit code and oddaja the expected number field of
        // the header, empty when the run is abandoned.
        QTest::addColumn<QStringList>("vrstice");
        QTest::addColumn<QList<bool>>("odgovori");
        QTest::addColumn<QStringList>("vprasanja");
        QTest::addColumn<int>("izid");
        QTest::addColumn<QString>("oddaja");
        const QString d = u"15.02.2018"_qs;
        const QString q = vprasanjeDatuma(d);
        QTest::newRow("first list for the date")
            << QStringList{} << QList<bool>{true} << QStringList{q, kUspeh}
            << int(QDialog::Accepted) << u"01"_qs;
        const QString ena = drugic(u"je bil že poslan 1 seznam"_qs);
        // With one list already registered, the count question follows the date question and the
        // header number becomes 02, the count plus one.
        QTest::newRow("second list, same date and company")
            << QStringList{u"12345678|15.02.2018"_qs} << QList<bool>{true, true}
            << QStringList{q, ena, kUspeh} << int(QDialog::Accepted) << u"02"_qs;
        QTest::newRow("second list, No to the second question")
            << QStringList{u"12345678|15.02.2018"_qs} << QList<bool>{true, false}
            << QStringList{q, ena} << int(QDialog::Rejected) << QString();
        QTest::newRow("third list")
            << QStringList{u"12345678|15.02.2018"_qs, u"12345678|15.02.2018"_qs}
            << QList<bool>{true, true}
            << QStringList{q, drugic(u"sta bila že poslana 2 seznama"_qs), kUspeh}
            << int(QDialog::Accepted) << u"03"_qs;
        QTest::newRow("fourth list")
            << QStringList{u"12345678|15.02.2018"_qs, u"12345678|15.02.2018"_qs,
                           u"12345678|15.02.2018"_qs}
            << QList<bool>{true, true}
            << QStringList{q, drugic(u"so bili že poslani 3 seznami"_qs), kUspeh}
            << int(QDialog::Accepted) << u"04"_qs;
        // Only register rows matching both the tax number and the date count, so this row and the
        // next leave the number at 01.
        QTest::newRow("same date, another company")
            << QStringList{u"87654321|15.02.2018"_qs} << QList<bool>{true} << QStringList{q, kUspeh}
            << int(QDialog::Accepted) << u"01"_qs;
        QTest::newRow("same company, another date")
            << QStringList{u"12345678|14.02.2018"_qs} << QList<bool>{true} << QStringList{q, kUspeh}
            << int(QDialog::Accepted) << u"01"_qs;
        QStringList devet;
        for (int i = 0; i < 9; ++i)
            devet << u"12345678|15.02.2018"_qs;
        // Nine registered lists give the tenth; the expected field is 010, and oddaja.toInt()
        // gives 10 for the index checks below.
        QTest::newRow("tenth list")
            << devet << QList<bool>{true, true}
            << QStringList{q, drugic(u"je bilo že poslanih 9 seznamov"_qs), kUspeh}
            << int(QDialog::Accepted) << u"010"_qs;
        // A No to the date question ends the run before the count question, so only q is recorded.
        QTest::newRow("No to the first question")
            << QStringList{u"12345678|15.02.2018"_qs} << QList<bool>{false} << QStringList{q}
            << int(QDialog::Rejected) << QString();
    }
    void paymentDateRegister() {
        QFETCH(QStringList, vrstice);
        QFETCH(QList<bool>, odgovori);
        QFETCH(QString, oddaja);
        vRegister(vrstice);
        // The QList of answers is copied element by element into sp.odgovori.
        sp.odgovori.assign(odgovori.cbegin(), odgovori.cend());
        // The default is cleared so that only the scripted answers apply.
        sp.privzetOdgovor = false;
        const QStringList prej = stanje->seznam;
        const int izid = pokazi([this] { potrdiInObdelaj(); });
        QTEST(izid, "izid");
        QTEST(sp.besedila(), "vprasanja");
        // An abandoned run leaves the list as it was and the payer group locked.
        if (oddaja.isEmpty()) {
            QCOMPARE(stanje->seznam, prej);
            QVERIFY(!dlg->PlacnikGroup1->isEnabled());
            return;
        }
        QCOMPARE(stanje->datum, u"15.02.2018"_qs);
        // dlg->index is zero-based: one earlier list gives index 1, submission 02, and
        // stanje->index "2".
        QCOMPARE(dlg->index + 1, oddaja.toInt());
        QCOMPARE(stanje->index, QString::number(oddaja.toInt()));
        // Processing rewrites the header's number field and reduces each row to the tax number and
        // amount, dropping the leading POD and the trailing code.
        QCOMPARE(stanje->seznam,
                 (QStringList{u"QXZ;12345678;15022018;"_qs + oddaja + u";F;0088123456789"_qs,
                              u"87654326;40,00"_qs}));
        QCOMPARE(stanje->placnik, 0);
    }

    // The date first, then the payer kind, then "&Obdelaj"; nothing starts out of turn.
    void orderDateThenPayerThenProcess() {
        const QStringList prej = stanje->seznam;
        const int izid = pokazi([&] {
            QVERIFY(!dlg->PlacnikGroup1->isEnabled());
            QVERIFY(!dlg->ParametriOK1->isEnabled());
            // Before the date is confirmed, a click on the file name starts nothing.
            QTest::mouseClick(dlg->ImeDatoteke1, Qt::LeftButton);
            // Calling the slot directly also starts nothing, so the slot checks the order itself
            // rather than relying on the button being disabled.
            dlg->ParametriOK1Click();
            QCOMPARE(stanje->seznam, prej);
            QVERIFY(sp.zapisi.empty());

            QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
            QVERIFY(!dlg->DatumOpomba1->isVisible());
            QVERIFY(dlg->PlacnikGroup1->isEnabled());
            QVERIFY(!dlg->ParametriOK1->isEnabled());
            QTest::mouseClick(dlg->ImeDatoteke1, Qt::LeftButton);
            QCOMPARE(stanje->seznam, prej);

            // Even an enabled button does not start without a payer kind.
            dlg->ParametriOK1->setEnabled(true);
            QTest::mouseClick(dlg->ParametriOK1, Qt::LeftButton);
            QCOMPARE(stanje->seznam, prej);
            QVERIFY(dlg->isVisible());
            // Disabled again, so that checking a payer kind must enable it by itself.
            dlg->ParametriOK1->setEnabled(false);

            dlg->PlacnikItems[1]->click();
            QVERIFY(dlg->ParametriOK1->isEnabled());
            // A click on the file name acts as "&Obdelaj" once that is enabled.
            QTest::mouseClick(dlg->ImeDatoteke1, Qt::LeftButton);
        });
        QCOMPARE(izid, int(QDialog::Accepted));
        QCOMPARE(stanje->placnik, 1);
        QCOMPARE(stanje->seznam[0], kGlava);
        // After a successful run the button stays enabled.
        QVERIFY(dlg->ParametriOK1->isEnabled());
    }

    // The header takes the picker's date when "&Obdelaj" is pressed; the check compares the
    // file's date with the confirmed one.
    void dateChangedAfterConfirmation() {
        const int izid = pokazi([this] {
            QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
            // Changed after confirmation: the header receives 16022018, while stanje->datum keeps
            // the confirmed 15.02.2018.
            dlg->DatePicker1->setDate(QDate(2018, 2, 16));
            dlg->PlacnikItems[0]->click();
            QTest::mouseClick(dlg->ParametriOK1, Qt::LeftButton);
        });
        QCOMPARE(izid, int(QDialog::Accepted));
        QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(u"15.02.2018"_qs), kUspeh}));
        QCOMPARE(stanje->datum, u"15.02.2018"_qs);
        QCOMPARE(stanje->seznam[0], u"QXZ;12345678;16022018;01;F;0088123456789"_qs);
    }

    // The register cannot be read: an error box with the database's own words, and the payer
    // kind cannot be chosen.
    void registerFailureIsShown() {
        {
            // A second named connection opens the copied file with the SQLite driver and renames
            // the datumi table so the register can no longer be read. The scope ends the
            // QSqlDatabase and QSqlQuery objects before removeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"drugi"_qs);
            db.setDatabaseName(mapa->filePath(u"data.mdb"_qs));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"ALTER TABLE datumi RENAME TO datumi_stari"_qs));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"drugi"_qs);
        const int izid = pokazi([this] {
            QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
            QVERIFY(dlg->isVisible());
            QVERIFY(!dlg->PlacnikGroup1->isEnabled());
            QVERIFY(!dlg->ParametriOK1->isEnabled());
            dlg->reject();
        });
        QCOMPARE(izid, int(QDialog::Rejected));
        // Two messages: the date question, then the error.
        QCOMPARE(sp.zapisi.size(), size_t(2));
        const QString napaka = sp.zapisi[1].besedilo;
        QVERIFY2(napaka.startsWith(u"Števila seznamov, ki so za ta datum že oddani, ni mogoče "
                                   u"prebrati iz zbirke podatkov.\r\r"_qs),
                 qPrintable(napaka));
        // The table name must appear, which comes from the database's error text following the
        // fixed sentence and two \r.
        QVERIFY2(napaka.contains(u"datumi"_qs), qPrintable(napaka));
    }

    // A long list: the bar and the text move while processing runs, the window repaints (a few
    // times a second, not for every row), and the event loop serves the window system meanwhile.
    // Three rows with a zero amount ask a question each; the user takes a while to answer.
    void progressWhileProcessing() {
        const int n = 3000;
        QStringList seznam{kGlava};
        for (int i = 1; i <= n; ++i)
            seznam << u"POD;%1;%2;001"_qs.arg(10000000 + i).arg(i % 1000 ? u"40,00"_qs : u"0"_qs);
        stanje->seznam = seznam;
        // Each zero-amount question blocks for 100 ms, so time passes during processing and
        // periodic repaints fall due mid-run.
        sp.obZapisu = [](const ScriptedSporocila::Zapis &z) {
            if (z.besedilo.startsWith(u"Znesek pri davčni številki"_qs))
                QThread::msleep(100);
        };
        Slikanje bar(dlg->ProgressBar1,
                     [this] { return QString::number(dlg->ProgressBar1->value()); });
        Slikanje besedilo(dlg->ProgressTxt1, [this] { return dlg->ProgressTxt1->text(); });
        QString medObdelavo;
        const int izid = pokazi([&] {
            QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
            dlg->PlacnikItems[0]->click();
            // Cleared after the date and payer steps, so only paints made during processing
            // remain.
            bar.slike.clear();
            besedilo.slike.clear();
            // Queued before the click; it can only run when processing lets the event loop run, so
            // it samples Infotxt1 during the run.
            QTimer::singleShot(0, dlg.get(), [&] { medObdelavo = dlg->Infotxt1->text(); });
            QTest::mouseClick(dlg->ParametriOK1, Qt::LeftButton);
        });
        QCOMPARE(izid, int(QDialog::Accepted));
        // 3000 rows plus the header, minus the three zero rows, gives 2998.
        QCOMPARE(stanje->seznam.size(), n + 1 - 3); // the zero rows went
        QCOMPARE(medObdelavo, u"Obdelujem..."_qs);
        QCOMPARE(dlg->ProgressBar1->maximum(), n);
        QCOMPARE(dlg->ProgressBar1->value(), n);
        // Painted at the start, after each slow answer and at the end; always moving forward.
        QVERIFY2(bar.slike.size() >= 4, qPrintable(bar.slike.join(u' ')));
        // The bar's values must never decrease, and at least one paint must fall strictly between
        // 1000 and 2000, proving that repaints happen mid-run.
        int prej = -1;
        bool vmes = false;
        for (const QString &s : std::as_const(bar.slike)) {
            QVERIFY2(s.toInt() >= prej, qPrintable(bar.slike.join(u' ')));
            prej = s.toInt();
            vmes = vmes || (prej > 1000 && prej < 2000);
        }
        QVERIFY2(vmes, qPrintable(bar.slike.join(u' ')));
        QCOMPARE(bar.slike.last(), QString::number(n));
        QVERIFY2(besedilo.slike.size() >= 6, qPrintable(besedilo.slike.join(u' ')));
        // The last three text paints are 3001/3001 (n + 1, counting the header line), then the
        // saving text, then the saved text.
        QCOMPARE(besedilo.slike.mid(besedilo.slike.size() - 3),
                 (QStringList{u"%1/%1"_qs.arg(n + 1), u"Shranjujem..."_qs, u"Shranjeno"_qs}));
        QCOMPARE(dlg->Infotxt1->text(), u"Obdelano"_qs);
        QCOMPARE(dlg->ProgressTxt1->text(), u"Shranjeno"_qs);
    }

    void outcomeOfProcessing_data() {
        QTest::addColumn<QStringList>("seznam");
        QTest::addColumn<bool>("odgovor");
        QTest::addColumn<int>("izid");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("sporocilo");
        QTest::newRow("clean list") << QStringList{kGlava, u"POD;87654326;40,00;001"_qs} << true
                                    << int(QDialog::Accepted) << false << kUspeh;
        // Only warned of: the window program asks about it after the dialog.
        QTest::newRow("wrong check digit") << QStringList{kGlava, u"POD;87654321;40,00;001"_qs}
                                           << true << int(QDialog::Accepted) << false << kUspeh;
        // The nine-digit tax number 123456789 cannot be corrected automatically: the run still
        // ends Accepted, but error is set and kRocno is the last message.
        QTest::newRow("needs manual correction")
            << QStringList{kGlava, u"POD;123456789;40,00;001"_qs, u"POD;87654326;40,00;001"_qs}
            << true << int(QDialog::Accepted) << true << kRocno;
        // The header's tax number 12345679 differs from the state's 12345678, so a header question
        // is asked; the second scripted answer, No, stops the run.
        QTest::newRow("No to a header check")
            << QStringList{u"QXZ;12345679;15022018;01;F;0088123456789"_qs,
                           u"POD;87654326;40,00;001"_qs}
            << false << int(QDialog::Rejected) << false << QString();
    }
    void outcomeOfProcessing() {
        QFETCH(QStringList, seznam);
        QFETCH(bool, odgovor);
        QFETCH(QString, sporocilo);
        stanje->seznam = seznam;
        sp.odgovori = {true, odgovor};
        const int izid = pokazi([this] { potrdiInObdelaj(); });
        QTEST(izid, "izid");
        QTEST(dlg->error, "error");
        // doExit marks a run stopped by the user: the list is unchanged, the button disabled and
        // no success message shown.
        if (sporocilo.isEmpty()) {
            QVERIFY(dlg->doExit);
            QCOMPARE(stanje->seznam, seznam);
            QVERIFY(!dlg->ParametriOK1->isEnabled());
            QVERIFY(!sp.besedila().contains(kUspeh));
            return;
        }
        QVERIFY(!dlg->doExit);
        QCOMPARE(sp.besedila().last(), sporocilo);
        // rezultat().mreza holds one entry per data row, the header excluded.
        QCOMPARE(dlg->rezultat().mreza.size(), stanje->seznam.size() - 1);
        QVERIFY(dlg->ParametriOK1->isEnabled());
    }

    // Closing the dialog while a question of processing is open waits for processing to end.
    void noCloseWhileProcessing() {
        stanje->seznam = {u"QXZ;12345679;15022018;01;F;0088123456789"_qs,
                          u"POD;87654326;40,00;001"_qs};
        bool zaprtoMed = true;
        // The hook runs while the header question is open inside processing; reject and close
        // issued there must not hide the dialog.
        sp.obZapisu = [&](const ScriptedSporocila::Zapis &z) {
            if (!z.besedilo.startsWith(u"Davčna številka podjetja"_qs))
                return;
            dlg->reject();
            dlg->close();
            zaprtoMed = !dlg->isVisible();
        };
        const int izid = pokazi([this] { potrdiInObdelaj(); });
        QVERIFY(!zaprtoMed);
        // The default Yes lets the run continue, and it ends Accepted with the success message.
        QCOMPARE(izid, int(QDialog::Accepted));
        QCOMPARE(sp.besedila().last(), kUspeh);
    }

    // After manual correction: date, payer kind and confirmation locked, "&Obdelaj" enabled by
    // the caller, the same submission number.
    void repeatKeepsDateAndPayer() {
        // One earlier list makes this submission 02; the nine-digit tax number forces manual
        // correction, so error is set.
        vRegister({u"12345678|15.02.2018"_qs});
        stanje->seznam = {kGlava, u"POD;123456789;40,00;001"_qs};
        QCOMPARE(pokazi([this] { potrdiInObdelaj(2); }), int(QDialog::Accepted));
        QVERIFY(dlg->error);

        // The grid's correction file, taken up again.
        stanje->seznam = {u"QXZ;12345678;15022018;02;P;0087123456789"_qs, u"12345678;40,00"_qs};
        dlg->ParametriOK1->setEnabled(true);
        dlg->DatePicker1->setDate(QDate(2018, 3, 1)); // not what the header gets
        sp.zapisi.clear();
        // Showing with error set clears it and locks the date, confirmation and payer; the header
        // takes the picker's 01032018 and keeps number 02.
        const int izid = pokazi([this] {
            QVERIFY(!dlg->error);
            QVERIFY(!dlg->DatePicker1->isEnabled());
            QVERIFY(!dlg->SpeedButton1->isEnabled());
            QVERIFY(!dlg->PlacnikGroup1->isEnabled());
            QVERIFY(dlg->ParametriOK1->isEnabled());
            QTest::mouseClick(dlg->ParametriOK1, Qt::LeftButton);
        });
        QCOMPARE(izid, int(QDialog::Accepted));
        // Only the success message is recorded: a repeat asks neither the date nor the count
        // question.
        QCOMPARE(sp.besedila(), QStringList{kUspeh});
        QCOMPARE(stanje->seznam[0], u"QXZ;12345678;01032018;02;P;0087123456789"_qs);
        QCOMPARE(stanje->placnik, 2);
        QVERIFY(!dlg->error);
    }

    void manualListGetsItsHeader_data() {
        QTest::addColumn<bool>("jeRocni");
        QTest::addColumn<QStringList>("sporocila");
        QTest::addColumn<QString>("glava");
        const QString q = vprasanjeDatuma(u"15.02.2018"_qs);
        QTest::newRow("typed in the grid")
            << true << QStringList{q, kUspeh} << u"QXZ;12345678;15022018;01;P;0087123456789"_qs;
        QTest::newRow("a file with an empty first line")
            << false << QStringList{q, u"Seznam je prazen ali nima glave."_qs} << QString();
    }
    void manualListGetsItsHeader() {
        QFETCH(bool, jeRocni);
        QFETCH(QString, glava);
        // An empty first line stands for a list without a header; rocni decides whether the dialog
        // builds one from the state and the payer kind or rejects the list.
        rocni = jeRocni;
        stanje->seznamFileName = u"rocni_vnos.csv"_qs;
        stanje->seznam = {QString(), u"87654326;40,00;Ana Novak"_qs};
        const int izid = pokazi([this] { potrdiInObdelaj(2); });
        QTEST(sp.besedila(), "sporocila");
        if (glava.isEmpty()) {
            QCOMPARE(izid, int(QDialog::Rejected));
            return;
        }
        QCOMPARE(izid, int(QDialog::Accepted));
        // The built header uses number 01, and the row's third field is dropped.
        QCOMPARE(stanje->seznam, (QStringList{glava, u"87654326;40,00"_qs}));
        // With payer index 2 the run sets this field to 03.
        QCOMPARE(stanje->pokojninski_nacrt, u"03"_qs);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot as a test,
// calling init and cleanup around each.
QTEST_MAIN(TstObdelavaFrm)
#include "tst_obdelavafrm.moc"
