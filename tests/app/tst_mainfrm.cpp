/*
 * Tests of the main window: what it builds at start, its menus and layout, the start-up choice
 * made on its first activation, the commands that open the other windows, and the message boxes
 * and Slovenian texts the program shows. MainFrm overrides the database and company hooks so that
 * each call is counted or recorded instead of reaching a database. Before each test, init makes a
 * fresh program folder and a fresh temporary folder and points TEMP at the latter. novoOkno then
 * builds the window and sets the global window pointers, and cleanup destroys the window and
 * clears those pointers again. Modal dialogs are answered from single-shot timers, which run
 * inside the dialog's own event loop while the call that opened it is still blocked.
 */
#include "datoteke.h"
#include "deploysettings.h"
#include "izbirafrm.h"
#include "mainfrm.h"
#include "napakefrm.h"
#include "nastavitvefrm.h"
#include "poslanifrm.h"
#include "reportviewfrm.h"
#include "slovenscina.h"
#include "sporocila.h"
#include "sporocilaokna.h"
#include "updatefrm.h"
#include "vnosfrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <functional>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

using testi::preberi;
using testi::ustvari;

namespace {

// The main window with a stand-in company database, recording what the start-up runs.
class MainFrm : public TMainFrm1 {
public:
    using TMainFrm1::TMainFrm1;
    // What odpriBazoObAktivaciji returns. With false, the "database does not open" row expects no
    // dialog, no company choice and izbira still set.
    bool bazaSeOdpre = true;
    // The company count the start-up sees. With 0, the data rows expect the settings dialog before
    // the choice.
    int podjetij = 1;
    // Counts calls to Izberipodjetje1Click. Tests compare it to tell whether the company choice
    // ran and how many times.
    int izbirPodjetja = 0;
    QStringList odprteDatoteke;
    bool pogojiPadejo = false;
    // When set, the company choice throws. It throws only after izbirPodjetja has been counted, so
    // a failing call still shows in the count.
    bool izbiraPade = false;

    bool odpriBazoObAktivaciji() override { return bazaSeOdpre; }
    int steviloPodjetij() override { return podjetij; }
    // The count comes before the throw. In errorEndsTheStepAndTheProgramGoesOn, two triggers that
    // both throw therefore give 2.
    void Izberipodjetje1Click() override {
        ++izbirPodjetja;
        if (izbiraPade)
            throw std::runtime_error("company table gone");
    }
    void SplosniPogoji1Click() override {
        if (pogojiPadejo)
            throw std::runtime_error("terms page missing");
    }
    // Records every path handed over for opening and accepts it. odprteDatoteke is then the list
    // that the start-up and manual entry tests compare.
    bool fileIsSelected(const QString &path) override {
        odprteDatoteke << path;
        return true;
    }
};

// Answers the next modal dialog once it is up: records which one it was and closes it.
class Odgovor : public QObject {
public:
    QPointer<QWidget> videno;
    // Polling starts in the constructor, so the object must exist before the action that opens the
    // dialog. That action blocks in the dialog's exec, and the timer fires from inside it.
    explicit Odgovor(bool potrdi) : m_potrdi(potrdi) { poskusi(); }

private:
    // Checks every 10 ms and schedules itself again until a QDialog is the active modal widget.
    // The timer has this object as its context, so a pending check is dropped once the Odgovor is
    // destroyed.
    void poskusi() {
        QTimer::singleShot(10, this, [this] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d)
                return poskusi();
            // QPointer: it turns null if the dialog is deleted, so a comparison with it never
            // reads a dangling pointer.
            videno = d;
            // The dialog's own checks are not what is tested here: only how it closes.
            d->QDialog::done(m_potrdi ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    // Decides whether the dialog is accepted or rejected.
    bool m_potrdi;
};

} // namespace

// Each test function, and each data row, gets its own program and temporary folders through init,
// and a window through novoOkno.
class TstMainFrm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program, temp;
    // The other windows made in novoOkno have this window as their parent, so resetting it
    // destroys them as well.
    std::unique_ptr<MainFrm> okno;

    // A fresh window in a program folder and a temporary folder of its own, with the windows
    // it shows at start.
    void novoOkno(const QStringList &argumenti = {}, bool prikazi = true) {
        // The program path given here decides pathName and fileName: creationPreparesFolders
        // expects the folder with a trailing '/' and the name "Taborin".
        okno = std::make_unique<MainFrm>(nullptr, program->filePath(u"Taborin"_qs));
        okno->argumenti = argumenti;
        // The commands reach the other windows through these globals;
        // reportCommandsShowTheirWindows, for one, compares the dialog it sees with them. They
        // must be set before any command runs.
        MainFrm1 = okno.get();
        UpdateFrm1 = new TUpdateFrm1(*okno, okno.get());
        NastavitveFrm1 = new TNastavitveFrm1(*okno, okno.get());
        IzbiraFrm1 = new TIzbiraFrm1(okno.get());
        // A test that passes false can set MainFrm's fields first, because the start-up work runs
        // only when the window is shown and activated.
        if (prikazi) {
            okno->show();
            QVERIFY(QTest::qWaitForWindowExposed(okno.get()));
        }
    }

    // A section that first activation writes to the settings file, as
    // freshSettingsFileAfterFirstActivation shows. QTRY_VERIFY polls it until it appears or the
    // wait runs out.
    void pocakajPrvoAktivacijo() {
        QTRY_VERIFY(preberi(okno->pathName + u"Taborin.ini"_qs).contains("[Agreement]"));
    }

private Q_SLOTS:
    // Runs before every test function and data row. Setting TEMP makes the window's tempPath the
    // temporary folder with a trailing '/'.
    void init() {
        program = std::make_unique<QTemporaryDir>();
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && temp->isValid());
        qputenv("TEMP", QFile::encodeName(temp->path()));
    }
    // The window goes first, which also deletes its child windows, and then every global pointer
    // is cleared so none is left pointing at a deleted window. Calling it twice is harmless:
    // resetting an empty pointer does nothing.
    void cleanup() {
        okno.reset();
        MainFrm1 = nullptr;
        UpdateFrm1 = nullptr;
        NastavitveFrm1 = nullptr;
        IzbiraFrm1 = nullptr;
        NapakeFrm1 = nullptr;
        ReportViewFrm1 = nullptr;
        PoslaniFrm1 = nullptr;
        VnosFrm1 = nullptr;
    }

    // Checks the menu bar without showing the window, so no start-up choice runs meanwhile.
    void menuAsTheUserFindsIt() {
        novoOkno({}, false);
        QCOMPARE(okno->windowTitle(), u"Taborin"_qs);
        // Four entries: three menus and Nastavitve1, which is a command on the bar itself.
        QCOMPARE(okno->menuBar()->actions().size(), 4);
        QCOMPARE(okno->menuBar()->actions()[0], okno->Datoteka1->menuAction());
        QCOMPARE(okno->menuBar()->actions()[1], okno->Porocilo1->menuAction());
        // Nastavitve1 is compared as an action, not as a menu's action.
        QCOMPARE(okno->menuBar()->actions()[2], okno->Nastavitve1);
        QCOMPARE(okno->menuBar()->actions()[3], okno->Pomoc1->menuAction());
        QCOMPARE(okno->Datoteka1->title(), u"&Datoteka"_qs);
        QCOMPARE(okno->Porocilo1->title(), u"&Poročilo"_qs);
        QCOMPARE(okno->Pomoc1->title(), u"Po&moč"_qs);

        struct Ukaz {
            QAction *a;
            QString napis;
            QKeySequence tipka;
            QString namig;
            bool omogocen;
        };
        // For each command: its text with the access letter, its shortcut, its status tip and
        // whether it starts enabled. Poslji1 and Report1 start disabled.
        const Ukaz ukazi[] = {
            {okno->Izberipodjetje1, u"Izberi &podjetje"_qs, {}, {}, true},
            {okno->Uvozi1, u"&Uvozi"_qs, QKeySequence(u"Ctrl+O"_qs),
             u"Uvozi seznam v *.csv ali *.dat formatu"_qs, true},
            {okno->RocniVnos1, u"&Ročni vnos podatkov"_qs, {}, {}, true},
            {okno->Poslji1, u"P&ošlji"_qs, {}, {}, false},
            {okno->Izhod1, u"&Izhod"_qs, QKeySequence(u"Alt+F4"_qs), {}, true},
            {okno->Report1, u"Poročilo"_qs, {}, {}, false},
            {okno->SeznamPorocil1, u"Seznam poročil"_qs, {}, {}, true},
            {okno->PoslaniSeznami1, u"Poslani seznami"_qs, {}, {}, true},
            {okno->Nastavitve1, u"&Nastavitve"_qs, QKeySequence(u"F2"_qs), {}, true},
            {okno->Navodila1, u"Navodila"_qs, QKeySequence(u"F1"_qs), {}, true},
            {okno->SplosniPogoji1, u"Splošni pogoji"_qs, {}, {}, true},
            {okno->Oprogramu2, u"O programu"_qs, {}, {}, true},
            {okno->updateMenu1, u"Preveri posodobitev"_qs, {}, {}, true},
        };
        // An empty QKeySequence or QString in the table means the command must have no shortcut or
        // no tip.
        for (const Ukaz &u : ukazi) {
            QVERIFY(u.a);
            QCOMPARE(u.a->text(), u.napis);
            QCOMPARE(u.a->shortcut(), u.tipka);
            QCOMPARE(u.a->statusTip(), u.namig);
            QCOMPARE(u.a->isEnabled(), u.omogocen);
        }

        // Separators stand where the menu groups its commands.
        const auto oblika = [](QMenu *m) {
            // Lists a menu as object names with "-" for each separator. Porocilo1, for example,
            // gives Report1, -, SeznamPorocil1, PoslaniSeznami1.
            QStringList out;
            for (QAction *a : m->actions())
                out << (a->isSeparator() ? u"-"_qs : a->objectName());
            return out;
        };
        QCOMPARE(oblika(okno->Datoteka1),
                 (QStringList{u"Izberipodjetje1"_qs, u"Uvozi1"_qs, u"ZadnjiSeznami1"_qs, u"-"_qs,
                              u"RocniVnos1"_qs, u"-"_qs, u"Poslji1"_qs, u"-"_qs, u"Izhod1"_qs}));
        // The submenu sits in Datoteka1's list under its object name, between Uvozi1 and the first
        // separator.
        QCOMPARE(okno->ZadnjiSeznami1->title(), u"&Zadnji seznami"_qs);
        QCOMPARE(oblika(okno->Porocilo1), (QStringList{u"Report1"_qs, u"-"_qs, u"SeznamPorocil1"_qs,
                                                       u"PoslaniSeznami1"_qs}));
        QCOMPARE(oblika(okno->Pomoc1), (QStringList{u"Navodila1"_qs, u"SplosniPogoji1"_qs,
                                                    u"Oprogramu2"_qs, u"-"_qs, u"updateMenu1"_qs}));
    }

    // Alt and a letter reach every menu, and in a menu each letter leads to one command only.
    void accessLettersDoNotClash() {
        novoOkno({}, false);
        // The lowercased character after the first '&', or a null QChar when there is none or the
        // '&' comes last. "Po&moč" gives 'm', "Poročilo" gives null.
        const auto crka = [](const QString &napis) {
            const qsizetype i = napis.indexOf(u'&');
            return i >= 0 && i + 1 < napis.size() ? napis[i + 1].toLower() : QChar();
        };
        // Maps each letter already used to the text using it. A second command with the same
        // letter fails and names both texts. Commands without a letter are skipped.
        const auto preveri = [&](const QList<QAction *> &ukazi, const QString &kje) {
            QHash<QChar, QString> zasedene;
            for (QAction *a : ukazi) {
                const QChar c = crka(a->text());
                if (c.isNull())
                    continue;
                QVERIFY2(!zasedene.contains(c),
                         qPrintable(kje + u": "_qs + a->text() + u" / "_qs + zasedene.value(c)));
                zasedene.insert(c, a->text());
            }
        };
        preveri(okno->menuBar()->actions(), u"menu bar"_qs);
        // Each menu is checked on its own, since a letter must be unique only among the commands
        // shown together.
        for (QMenu *m : {okno->Datoteka1, okno->Porocilo1, okno->Pomoc1})
            preveri(m->actions(), m->title());
        // These three must carry a letter at all, so that they can be reached from the keyboard.
        for (QAction *a : {okno->Pomoc1->menuAction(), okno->RocniVnos1, okno->Poslji1})
            QVERIFY2(!crka(a->text()).isNull(), qPrintable(a->text()));
    }

    // "Poročilo" shows the report window, "Seznam poročil" the archive window, "Poslani seznami"
    // the record of sent lists, all modally.
    void reportCommandsShowTheirWindows() {
        // The three windows are made here because novoOkno does not make them, and the commands
        // find them through the globals.
        novoOkno({}, false);
        NapakeFrm1 = new TNapakeFrm1(*okno, okno.get());
        ReportViewFrm1 = new TReportViewFrm1(*okno, okno.get());
        PoslaniFrm1 = new TPoslaniFrm1(*okno, okno.get());
        // Report1 starts disabled, and a disabled action does not run when triggered.
        okno->Report1->setEnabled(true); // as after a processed list
        {
            // Each answer sits in its own block, so its timer is gone before the next command
            // opens a dialog. trigger returns only after Odgovor has closed the dialog.
            Odgovor odgovor(true);
            okno->Report1->trigger();
            QCOMPARE(odgovor.videno.data(), static_cast<QWidget *>(NapakeFrm1));
        }
        {
            Odgovor odgovor(true);
            okno->SeznamPorocil1->trigger();
            QCOMPARE(odgovor.videno.data(), static_cast<QWidget *>(ReportViewFrm1));
        }
        {
            Odgovor odgovor(true);
            okno->PoslaniSeznami1->trigger();
            QCOMPARE(odgovor.videno.data(), static_cast<QWidget *>(PoslaniFrm1));
        }
    }

    // The window is shown so that layout and geometry have been worked out.
    void windowLayout() {
        novoOkno();
        QWidget *povrsina = okno->centralWidget();
        // The central area is 506 wide, and it is 564 high together with the status bar.
        QCOMPARE(povrsina->width(), 506);
        QCOMPARE(povrsina->height() + okno->statusBar()->height(), 564);
        // Equal minimum and maximum sizes mean the window cannot be resized, which matches having
        // no maximize button.
        QCOMPARE(okno->minimumSize(), okno->maximumSize());
        QVERIFY(!(okno->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(okno->windowFlags() & Qt::WindowMinimizeButtonHint);
        // White under black text; the menu and the status bar keep the desktop's colours.
        QCOMPARE(povrsina->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(povrsina->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(okno->statusBar()->palette().color(QPalette::Window),
                 QApplication::palette(okno->statusBar()).color(QPalette::Window));
        QCOMPARE(okno->menuBar()->palette().color(QPalette::Window),
                 QApplication::palette(okno->menuBar()).color(QPalette::Window));
        auto *logo = povrsina->findChild<QWidget *>(u"Logo1"_qs);
        QVERIFY(logo);
        QCOMPARE(logo->geometry(), QRect(40, 107, 426, 351));
        QVERIFY(!okno->statusBar()->isSizeGripEnabled());
        // The first two status panels have fixed widths of 200 and 100.
        QCOMPARE(okno->Panels[0]->width(), 200);
        QCOMPARE(okno->Panels[1]->width(), 100);
        // The last panel takes the rest of the bar: a company's name shows whole.
        const QString naziv = u"Čebelarstvo Žiri d.o.o."_qs;
        okno->Panels[2]->setText(naziv);
        // At least 50 wide, wide enough for the whole name, and still inside the status bar.
        QVERIFY(okno->Panels[2]->width() >= 50);
        QVERIFY(okno->Panels[2]->contentsRect().width() >=
                okno->Panels[2]->fontMetrics().horizontalAdvance(naziv));
        QVERIFY(okno->Panels[2]->geometry().right() < okno->statusBar()->width());
        QVERIFY(okno->acceptDrops());
        // The status tip of a command shows in the status bar.
        QStatusTipEvent namig(okno->Uvozi1->statusTip());
        QApplication::sendEvent(okno.get(), &namig);
        QCOMPARE(okno->statusBar()->currentMessage(), okno->Uvozi1->statusTip());
    }

    // Runs before the window is made, because the construction itself reads the settings and
    // clears the folders.
    void creationPreparesFolders() {
        // Default=1 in the [e-mail] section is what makes je_privzeta_posta true below.
        ustvari(program->filePath(u"Taborin.ini"_qs), "[e-mail]\nDefault=1\n");
        for (const char *ime : {"ver.dat", "rocni_vnos.csv", "rocni_vnos_F.csv", "rocni_vnos_P.csv",
                                "Report.htm", "Taborin.new"})
            ustvari(temp->filePath(QLatin1String(ime)));
        ustvari(program->filePath(u"Taborin.old"_qs));
        // Construction alone, without showing, removes the files made in temp above and
        // Taborin.old in the program folder, and creates the Porocila folder.
        novoOkno({}, false);
        QCOMPARE(okno->tempPath, temp->path() + u'/');
        QCOMPARE(okno->pathName, program->path() + u'/');
        QCOMPARE(okno->fileName, u"Taborin"_qs);
        QVERIFY(okno->je_privzeta_posta);
        QVERIFY(okno->izbira);
        QVERIFY(QFileInfo(program->filePath(u"Porocila"_qs)).isDir());
        // No file is left in temp, Taborin.new included.
        QCOMPARE(QDir(temp->path()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFile::exists(program->filePath(u"Taborin.old"_qs)));
    }

    // Without a settings file, nothing is written while the window is built. On first activation
    // the file gets exactly two sections.
    void freshSettingsFileAfterFirstActivation() {
        novoOkno({}, false);
        QCOMPARE(preberi(program->filePath(u"Taborin.ini"_qs)), QByteArray());
        // No settings file means no e-mail section, so the flag stays false.
        QVERIFY(!okno->je_privzeta_posta);
        okno->show();
        pocakajPrvoAktivacijo();
        QCOMPARE(preberi(program->filePath(u"Taborin.ini"_qs)),
                 QByteArray("[FTP]\npassive=True\n\n[Agreement]\nshow=1\n"));
        QCOMPARE(okno->appVersion, QStringLiteral(TABORIN_VERSION).section(u'.', 0, 2));
        QVERIFY(okno->showAgreement);
    }

    // Columns: the program's arguments, MainFrm's two hooks, the answer Odgovor gives, the dialog
    // expected (empty for none), the count of company choices, the files handed over for opening,
    // and whether izbira stays set afterwards.
    void startupChoiceByArguments_data() {
        QTest::addColumn<QStringList>("argumenti");
        QTest::addColumn<bool>("bazaSeOdpre");
        QTest::addColumn<int>("podjetij");
        QTest::addColumn<bool>("potrdi");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("izbirPodjetja");
        QTest::addColumn<QStringList>("odprte");
        QTest::addColumn<bool>("izbiraOstane");
        const QStringList nic;
        const QStringList ena{u"/data/placila.csv"_qs};
        // With companies and no arguments, Izberipodjetje1Click runs at once and no dialog is
        // seen. With one argument the choice goes through IzbiraFrm1 instead, and the file is
        // handed over only when it is accepted.
        QTest::newRow("companies: choice at once")
            << nic << true << 2 << true << QString() << 1 << nic << false;
        QTest::newRow("no company: settings dialog, then the choice")
            << nic << true << 0 << true << u"NastavitveFrm1"_qs << 1 << nic << false;
        QTest::newRow("no company, settings cancelled")
            << nic << true << 0 << false << u"NastavitveFrm1"_qs << 0 << nic << false;
        QTest::newRow("one argument: choice, then the file")
            << ena << true << 2 << true << u"IzbiraFrm1"_qs << 0 << ena << false;
        QTest::newRow("one argument, choice cancelled")
            << ena << true << 2 << false << u"IzbiraFrm1"_qs << 0 << nic << false;
        // With two arguments, or when the database does not open, nothing is chosen and izbira
        // stays set.
        QTest::newRow("two arguments: nothing")
            << QStringList{u"a"_qs, u"b"_qs} << true << 2 << true << QString() << 0 << nic << true;
        QTest::newRow("database does not open: nothing yet")
            << nic << false << 2 << true << QString() << 0 << nic << true;
    }
    // The fields are set after the window is built but before it is shown, so the first activation
    // sees them.
    void startupChoiceByArguments() {
        QFETCH(QStringList, argumenti);
        QFETCH(QString, dialog);
        novoOkno(argumenti, false);
        QFETCH(bool, bazaSeOdpre);
        QFETCH(int, podjetij);
        QFETCH(bool, potrdi);
        okno->bazaSeOdpre = bazaSeOdpre;
        okno->podjetij = podjetij;
        // Made before show, so it is already polling when the activation opens a dialog. When none
        // opens, videno stays null and must match nullptr.
        Odgovor odgovor(potrdi);
        okno->show();
        pocakajPrvoAktivacijo();
        // Turns the dialog's name into the global pointer to that window; an empty name gives
        // nullptr.
        QWidget *pricakovan = dialog == u"NastavitveFrm1"_qs
                                  ? static_cast<QWidget *>(NastavitveFrm1)
                              : dialog == u"IzbiraFrm1"_qs ? static_cast<QWidget *>(IzbiraFrm1)
                                                           : nullptr;
        QCOMPARE(odgovor.videno.data(), pricakovan);
        QTEST(okno->izbirPodjetja, "izbirPodjetja");
        QTEST(okno->odprteDatoteke, "odprte");
        QTEST(okno->izbira, "izbiraOstane");

        // Later activations do not run the choice again.
        QWidget drugo;
        drugo.show();
        drugo.activateWindow();
        QTRY_VERIFY(drugo.isActiveWindow());
        drugo.close();
        okno->activateWindow();
        QTRY_VERIFY(okno->isActiveWindow());
        // Leaves time for any queued start-up work to run before the counts are read again.
        QTest::qWait(50);
        QTEST(okno->izbirPodjetja, "izbirPodjetja");
        QTEST(okno->odprteDatoteke, "odprte");
    }

    // The processing dialog sets the plan code and the caller reads it after the dialog: the
    // return from a modal dialog must not count as an activation, a non-modal window must.
    void activationAfterModalAndNonModalWindows() {
        // Shown and waited for, so the first activation is over before the plan code is set.
        novoOkno();
        pocakajPrvoAktivacijo();
        QTRY_VERIFY(okno->isActiveWindow());

        // The code must survive the return from a modal dialog and from a message box. It is
        // cleared only after a non-modal window has taken the activation.
        okno->pokojninski_nacrt = u"03"_qs;
        QDialog modalni(okno.get());
        // Fires inside exec's event loop, so the dialog is up when it runs.
        QTimer::singleShot(0, &modalni, [&] {
            QTRY_VERIFY(modalni.isActiveWindow());
            modalni.accept();
        });
        modalni.exec();
        // The window system hands the focus back to the window under the dialog.
        okno->activateWindow();
        QTRY_VERIFY(okno->isActiveWindow());
        QTest::qWait(50);
        QCOMPARE(okno->pokojninski_nacrt, u"03"_qs);

        // A message box is modal too.
        ScriptedSporocila skript;
        const ScopedSporocila nam(&skript);
        // Closes the message box from inside its own event loop, since information blocks until
        // the box is gone.
        QTimer::singleShot(0, okno.get(), [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QApplication::activeModalWidget()->close();
        });
        QMessageBox::information(okno.get(), u"Taborin"_qs, u"x"_qs);
        okno->activateWindow();
        QTRY_VERIFY(okno->isActiveWindow());
        QTest::qWait(50);
        QCOMPARE(okno->pokojninski_nacrt, u"03"_qs);

        // While the other window is active the code is still there; it is cleared once the main
        // window is activated again.
        QWidget nemodalno;
        nemodalno.show();
        nemodalno.activateWindow();
        QTRY_VERIFY(nemodalno.isActiveWindow());
        QCOMPARE(okno->pokojninski_nacrt, u"03"_qs);
        nemodalno.close();
        okno->activateWindow();
        QTRY_VERIFY(okno->isActiveWindow());
        QTRY_COMPARE(okno->pokojninski_nacrt, QString());
    }

    void settingsCommandRunsTheChoiceOnOk_data() {
        QTest::addColumn<bool>("potrdi");
        QTest::addColumn<int>("izbir");
        QTest::newRow("OK") << true << 1;
        QTest::newRow("cancel") << false << 0;
    }
    // Nastavitve1 opens the settings dialog modally. One company choice follows only when it is
    // accepted.
    void settingsCommandRunsTheChoiceOnOk() {
        novoOkno({}, false);
        QFETCH(bool, potrdi);
        Odgovor odgovor(potrdi);
        okno->Nastavitve1->trigger();
        QCOMPARE(odgovor.videno.data(), static_cast<QWidget *>(NastavitveFrm1));
        QTEST(okno->izbirPodjetja, "izbir");
    }

    // Waits for the first activation first, so the exit does not run while the start-up is still
    // under way.
    void exitClosesTheWindow() {
        novoOkno();
        pocakajPrvoAktivacijo();
        QSignalSpy zaprto(okno.get(), &TMainFrm1::zaprto);
        okno->Izhod1->trigger();
        // Izhod1 emits zaprto once, hides the window and sets zapri.
        QCOMPARE(zaprto.count(), 1);
        QVERIFY(!okno->isVisible());
        QVERIFY(okno->zapri);
    }

    // The start-up throws at the terms page. The window must stay visible and izbira must stay
    // set, since the step that throws ends without reaching the choice.
    void errorEndsTheStepAndTheProgramGoesOn() {
        novoOkno({}, false);
        okno->pogojiPadejo = true;
        okno->show();
        pocakajPrvoAktivacijo();
        QTest::qWait(50);
        // The activation ended at the terms: no start-up choice, which stays to be made.
        QCOMPARE(okno->izbirPodjetja, 0);
        QVERIFY(okno->izbira);
        QVERIFY(okno->isVisible());
        // Now every company choice throws. Both triggers are counted and the window stays visible
        // after each, so an error ends only the command that raised it.
        okno->izbiraPade = true;
        okno->Izberipodjetje1->trigger();
        okno->Izberipodjetje1->trigger();
        QCOMPARE(okno->izbirPodjetja, 2);
        QVERIFY(okno->isVisible());
    }

    void restartAfterSupportFilesWereReplaced() {
        // The program file is a script here that records how it was started.
        const QString zapis = temp->filePath(u"zagnan"_qs);
        // The script writes the number of arguments and TABORIN_RESTARTED, so "0 1\n" means
        // started without arguments and marked as a restart.
        ustvari(program->filePath(u"Taborin"_qs),
                "#!/bin/sh\necho \"$# $TABORIN_RESTARTED\" > '" + QFile::encodeName(zapis) + "'\n");
        ::chmod(QFile::encodeName(program->filePath(u"Taborin"_qs)).constData(), 0755);
        DeploySettings nastavitve;
        // No server can have this name: the check ends without a word and leaves its window
        // open for the test to play the update.
        nastavitve.ftp_addr = u"ni strežnik"_qs;
        DeploySettings::setCurrent(nastavitve);
        ScriptedSporocila skript;
        const ScopedSporocila nam(&skript);

        novoOkno({}, false);
        QSignalSpy zaprto(okno.get(), &TMainFrm1::zaprto);
        QPointer<QWidget> videno;
        // The update check replaces the support files.
        std::function<void()> posodobi = [&] {
            QTimer::singleShot(10, okno.get(), [&] {
                if (QApplication::activeModalWidget() != UpdateFrm1)
                    return posodobi();
                videno = UpdateFrm1;
                okno->reboot_required = true;
                UpdateFrm1->accept();
            });
        };
        // Polling starts before show, because the update window opens during the activation.
        posodobi();
        okno->show();
        // After the message the window closes itself.
        QTRY_COMPARE(zaprto.count(), 1);
        // Puts the settings back to empty so that the tests after this one do not see the made-up
        // server.
        DeploySettings::setCurrent({});
        QCOMPARE(videno.data(), static_cast<QWidget *>(UpdateFrm1));
        // The message about the updated files is the only message shown.
        QCOMPARE(skript.besedila(),
                 QStringList{u"Datoteke za pravilno delovanje programa so posodobljene. Program "
                             u"se bo ponovno zagnal."_qs});
        QVERIFY(okno->zapri);
        QVERIFY(!okno->isVisible());
        // Started anew without arguments, marked as a restart so it waits for this one.
        QTRY_COMPARE(QFile(zapis).exists(), true);
        // The file exists before the script has finished writing; waiting for all four bytes of "0
        // 1\n" avoids reading half a line.
        QTRY_COMPARE(QFile(zapis).size(), 4);
        QCOMPARE(preberi(zapis), QByteArray("0 1\n"));
        // The activation that follows offers nothing of the start-up to the closing window.
        pocakajPrvoAktivacijo();
        QTest::qWait(50);
        QCOMPARE(okno->izbirPodjetja, 0);
        QVERIFY(okno->izbira);
    }

    // vrsta -1, -2 and -3 pick sporocilo, napaka and opozorilo; any other value is a
    // VrstaVprasanja for vprasanje. da is the button pressed when Yes and No are offered, and
    // pricakovano is what vprasanje must return.
    void messageBoxes_data() {
        QTest::addColumn<int>("vrsta");
        QTest::addColumn<int>("ikona");
        QTest::addColumn<int>("gumbi");
        QTest::addColumn<bool>("da");
        QTest::addColumn<bool>("pricakovano");
        QTest::addColumn<QStringList>("napisi"); // texts of the buttons OK, Yes, No, Cancel
        const int dane = int(QMessageBox::Yes | QMessageBox::No);
        const QStringList vRedu{u"V redu"_qs}, daNe{u"Da"_qs, u"Ne"_qs};
        QTest::newRow("plain") << -1 << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << true
                               << true << vRedu;
        QTest::newRow("error") << -2 << int(QMessageBox::Critical) << int(QMessageBox::Ok) << true
                               << true << vRedu;
        QTest::newRow("warning") << -3 << int(QMessageBox::Warning) << int(QMessageBox::Ok) << true
                                 << true << vRedu;
        QTest::newRow("confirmation, Yes")
            << int(VrstaVprasanja::Potrditev) << int(QMessageBox::Question) << dane << true << true
            << daNe;
        QTest::newRow("information, No")
            << int(VrstaVprasanja::Informacija) << int(QMessageBox::Information) << dane << false
            << false << daNe;
        QTest::newRow("warning, Yes") << int(VrstaVprasanja::Opozorilo) << int(QMessageBox::Warning)
                                      << dane << true << true << daNe;
    }
    // Runs in the box's own event loop: it reads the title, text, icon and buttons, then presses
    // Yes or No as da says, or OK when there is no Yes.
    void messageBoxes() {
        QFETCH(int, vrsta);
        QFETCH(bool, da);
        SporocilaOkna okna;
        QString naslov, besedilo;
        QStringList napisi;
        int ikona = -1, gumbi = -1;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            naslov = box->windowTitle();
            besedilo = box->text();
            ikona = box->icon();
            gumbi = int(box->standardButtons());
            for (const auto gumb :
                 {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
                // Collected in the order OK, Yes, No, Cancel, skipping buttons the box does not
                // have.
                if (QAbstractButton *b = box->button(gumb))
                    napisi << b->text();
            }
            box->button(box->standardButtons() & QMessageBox::Yes
                            ? (da ? QMessageBox::Yes : QMessageBox::No)
                            : QMessageBox::Ok)
                ->click();
        });
        // Stays true for the three plain messages, which return nothing, and so matches
        // pricakovano true in their rows.
        bool odgovor = true;
        // A '\r' in the text must reach the box as '\n', as the comparison below expects.
        const QString vprasanje = u"Prva vrstica\rdruga vrstica"_qs;
        if (vrsta == -1)
            okna.sporocilo(vprasanje);
        else if (vrsta == -2)
            okna.napaka(vprasanje);
        else if (vrsta == -3)
            okna.opozorilo(vprasanje);
        else
            odgovor = okna.vprasanje(static_cast<VrstaVprasanja>(vrsta), vprasanje);
        QCOMPARE(naslov, u"Taborin"_qs);
        QCOMPARE(besedilo, u"Prva vrstica\ndruga vrstica"_qs);
        QTEST(ikona, "ikona");
        QTEST(gumbi, "gumbi");
        QTEST(odgovor, "pricakovano");
        QTEST(napisi, "napisi");
    }

    // Qt's own dialogs speak Slovenian where the system has Qt's Slovenian catalogue.
    void qtTranslation() {
        // Without Qt's catalogue there is nothing to install, so the test is skipped rather than
        // failed.
        const QString katalog =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qt_sl.qm"_qs;
        if (!QFile::exists(katalog))
            QSKIP("Qt's Slovenian catalogue is not installed");
        // Read before installing, so the comparison shows the translator made the change.
        const QString prej = QCoreApplication::translate("QFileDialog", "&Open");
        QTranslator *prevod = namestiPrevodQt(this);
        QVERIFY(prevod);
        const QString zdaj = QCoreApplication::translate("QFileDialog", "&Open");
        // Removed and deleted again, so later tests see Qt's texts untranslated.
        QCoreApplication::removeTranslator(prevod);
        delete prevod;
        QCOMPARE(prej, u"&Open"_qs);
        QCOMPARE(zdaj, u"&Odpri"_qs);
    }

    // What Qt shows on its own is Slovenian too, also where Qt's catalogue has no word for it:
    // the standard buttons, the print dialog, the kind "Folder", the date picker's calendar.
    void qtsOwnTextsInSlovenian() {
        const QLocale prej;
        // The destructor puts the default locale back also when a QCOMPARE below returns early.
        const struct Obnovi {
            QLocale jezik;
            ~Obnovi() { QLocale::setDefault(jezik); }
        } obnovi{prej};
        QObject lastnik;
        namestiSlovenscino(&lastnik);

        QMessageBox box(QMessageBox::Question, {}, {},
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No |
                            QMessageBox::Close);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), u"V redu"_qs);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Prekliči"_qs);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), u"&Da"_qs);
        QCOMPARE(box.button(QMessageBox::No)->text(), u"&Ne"_qs);
        QCOMPARE(box.button(QMessageBox::Close)->text(), u"Zapri"_qs);
        QCOMPARE(QCoreApplication::translate("QPrintDialog", "Write PDF file"),
                 u"Zapis datoteke PDF"_qs);
        QCOMPARE(QCoreApplication::translate("QPrintSettingsOutput", "Page Set:"),
                 u"Nabor strani:"_qs);
        // The third argument is the disambiguation the text is looked up with.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder",
                                             "All other platforms"),
                 u"Mapa"_qs);
        QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "Select All"), u"Izberi vse"_qs);

        QCalendarWidget koledar;
        // Month 12 and day 1 (Monday) as the calendar's locale names them.
        QCOMPARE(koledar.locale().standaloneMonthName(12), u"december"_qs);
        QCOMPARE(koledar.locale().dayName(1, QLocale::ShortFormat), u"pon."_qs);
    }

    // The open dialog's details: sizes and times of change as a Slovenian reads them, whatever
    // the system's language.
    void openDialogDetails() {
        // Three entries: a folder, a 145-byte file with a fixed modification time, and a
        // 14500-byte file.
        novoOkno({}, false);
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        QVERIFY(QDir(mapa.path()).mkdir(u"stari"_qs));
        const QString pot = mapa.filePath(u"placila.csv"_qs);
        ustvari(pot, QByteArray(145, 'x'));
        {
            QFile f(pot);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The time is set after the content is written, and the file is opened because
            // setFileTime works on an open file.
            QVERIFY(f.setFileTime(QDateTime(QDate(2018, 1, 15), QTime(10, 30)),
                                  QFileDevice::FileModificationTime));
        }
        ustvari(mapa.filePath(u"velik.csv"_qs), QByteArray(14500, 'x'));
        okno->OpenDlg1->setDirectory(mapa.path());
        auto *pogled = okno->OpenDlg1->findChild<QTreeView *>(u"treeView"_qs);
        QVERIFY(pogled);
        const QAbstractItemModel *m = pogled->model();
        // QTRY because the dialog's model fills in the background; the count of 3 covers the
        // folder and both files.
        QTRY_COMPARE(m->rowCount(pogled->rootIndex()), 3);
        QHash<QString, QStringList> vrstice;
        for (int r = 0; r < 3; ++r) {
            QStringList celice;
            for (int s = 0; s < 4; ++s)
                celice << m->index(r, s, pogled->rootIndex()).data().toString();
            // Rows are keyed by name, since their order is not relied on. Columns 1 and 3 are size
            // and date.
            vrstice.insert(celice.first(), celice);
        }
        QCOMPARE(vrstice.value(u"placila.csv"_qs).value(1), u"145 B"_qs);
        QCOMPARE(vrstice.value(u"placila.csv"_qs).value(3), u"15. 01. 18 10:30"_qs);
        // 14500 bytes are shown as 14,5 kB: thousands, with a decimal comma. A folder shows no
        // size.
        QCOMPARE(vrstice.value(u"velik.csv"_qs).value(1), u"14,5 kB"_qs);
        QCOMPARE(vrstice.value(u"stari"_qs).value(1), QString());
    }

    // "Ročni vnos podatkov": the grid emptied for a new list with both row buttons enabled and
    // the error log emptied, whatever a correction left there; on OK the typed list is written.
    void manualEntryCommand_data() {
        QTest::addColumn<bool>("potrdi");
        QTest::newRow("OK") << true;
        QTest::newRow("Prekliči") << false;
    }
    // The entry window is first put in the opposite state, so the test can see the command reset
    // it.
    void manualEntryCommand() {
        QFETCH(bool, potrdi);
        ScriptedSporocila skript;
        // The rows typed are dropped only on the user's word.
        skript.odgovoriSPreklicem = {Sporocila::Odgovor::Ne};
        const ScopedSporocila nam(&skript);
        novoOkno({}, false);
        VnosFrm1 = new TVnosFrm1(*okno, okno.get());
        VnosFrm1->isManual = false;
        VnosFrm1->AddLine1->setEnabled(false);
        VnosFrm1->DelLine1->setEnabled(false);
        VnosFrm1->nastaviPopravek(
            vrsticeMreze({u"QXZ;12345678;15022018;01;F;0088123456789"_qs, u"1234567;40,00"_qs}),
            KodiranjeSeznama::Windows1250);
        // Three entries in the error log. The command must empty it before the grid opens.
        okno->napake = QStringList{u"#1: "_qs, u"Napaka"_qs, QString()};
        QStringList videno;
        // Runs inside the entry dialog's exec. It records the state as the dialog opens, types one
        // row, and presses OK or Cancel.
        QTimer::singleShot(0, okno.get(), [&] {
            QCOMPARE(QApplication::activeModalWidget(), VnosFrm1);
            const ModelVnosa &m = VnosFrm1->model();
            videno << QString::number(m.vrstic()) << m.celica(0, 1)
                   << QString::number(VnosFrm1->AddLine1->isEnabled())
                   << QString::number(VnosFrm1->DelLine1->isEnabled())
                   << QString::number(okno->napake.size());
            VnosFrm1->model().setData(VnosFrm1->model().index(0, 1), u"12345678"_qs);
            VnosFrm1->model().setData(VnosFrm1->model().index(0, 2), u"40,00"_qs);
            (potrdi ? VnosFrm1->OKBtn1 : VnosFrm1->CancelBtn1)->click();
        });
        okno->RocniVnos1Click();
        // One empty row, both row buttons enabled and no errors left from the correction.
        QCOMPARE(videno, (QStringList{u"1"_qs, QString(), u"1"_qs, u"1"_qs, u"0"_qs}));
        QCOMPARE(
            skript.besedila(),
            potrdi ? QStringList()
                   : QStringList{u"Podatki v mreži so spremenjeni. Želite spremembe potrditi?"_qs});
        QVERIFY(VnosFrm1->isManual);
        // On OK the file holds an empty line and then the typed row, with CRLF line ends and a
        // trailing ';'. On cancel nothing is written.
        QCOMPARE(preberi(temp->filePath(u"rocni_vnos.csv"_qs)),
                 potrdi ? QByteArray("\r\n12345678;40,00;\r\n") : QByteArray());
        // The typed list goes to the list opening; a cancelled grid hands nothing over.
        QCOMPARE(okno->odprteDatoteke,
                 potrdi ? QStringList{okno->tempPath + u"rocni_vnos.csv"_qs} : QStringList());
        // The manual entry must leave tempPath as it was.
        QCOMPARE(okno->tempPath, temp->path() + u'/');
    }

    // A question that may be cancelled: Yes, No and Cancel, and the box closed counts as Cancel.
    void cancellableQuestion_data() {
        // Escape on a box with Cancel gives the Cancel answer, just as the Cancel button does.
        QTest::addColumn<int>("gumb"); // the button pressed; 0: Escape
        QTest::addColumn<int>("odgovor");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << int(Sporocila::Odgovor::Da);
        QTest::newRow("No") << int(QMessageBox::No) << int(Sporocila::Odgovor::Ne);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << int(Sporocila::Odgovor::Preklici);
        QTest::newRow("Escape") << 0 << int(Sporocila::Odgovor::Preklici);
    }
    // Yes must be the default button, found by comparing the box's default with its Yes button.
    void cancellableQuestion() {
        QFETCH(int, gumb);
        SporocilaOkna okna;
        QString naslov, besedilo;
        int ikona = -1, gumbi = -1;
        QAbstractButton *privzeti = nullptr, *pricakovaniPrivzeti = nullptr;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            naslov = box->windowTitle();
            besedilo = box->text();
            ikona = box->icon();
            gumbi = int(box->standardButtons());
            privzeti = box->defaultButton();
            pricakovaniPrivzeti = box->button(QMessageBox::Yes);
            if (gumb == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(gumb))->click();
        });
        // The box's text is compared with '\n' in place of the '\r' given here.
        const Sporocila::Odgovor odgovor =
            okna.vprasanjeSPreklicem(VrstaVprasanja::Opozorilo, u"Shranim?\rSpremembe so"_qs);
        QCOMPARE(naslov, u"Taborin"_qs);
        QCOMPARE(besedilo, u"Shranim?\nSpremembe so"_qs);
        QCOMPARE(ikona, int(QMessageBox::Warning));
        QCOMPARE(gumbi, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        QCOMPARE(privzeti, pricakovaniPrivzeti);
        QTEST(int(odgovor), "odgovor");
    }

    // A question about a change: only Yes and No answer it; Escape and the close button give
    // neither, unlike on a plain question, where they answer No.
    void questionAboutAChange_data() {
        // Escape and the close button both give Preklici, as neither Yes nor No was pressed.
        QTest::addColumn<int>("dejanje"); // the button pressed; 0: Escape, 1: the close button
        QTest::addColumn<int>("odgovor");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << int(Sporocila::Odgovor::Da);
        QTest::newRow("No") << int(QMessageBox::No) << int(Sporocila::Odgovor::Ne);
        QTest::newRow("Escape") << 0 << int(Sporocila::Odgovor::Preklici);
        QTest::newRow("close button") << 1 << int(Sporocila::Odgovor::Preklici);
    }
    // The answering lambda is kept in a variable so that the second question below can reuse it.
    void questionAboutAChange() {
        QFETCH(int, dejanje);
        SporocilaOkna okna;
        int ikona = -1, gumbi = -1;
        QString besedilo;
        QAbstractButton *privzeti = nullptr, *pricakovaniPrivzeti = nullptr;
        const auto odgovori = [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            besedilo = box->text();
            ikona = box->icon();
            gumbi = int(box->standardButtons());
            privzeti = box->defaultButton();
            pricakovaniPrivzeti = box->button(QMessageBox::Yes);
            if (dejanje == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (dejanje == 1)
                box->close();
            else
                box->button(QMessageBox::StandardButton(dejanje))->click();
        };
        QTimer::singleShot(0, odgovori);
        // Only Yes and No are offered, with Yes as the default.
        const Sporocila::Odgovor odgovor = okna.vprasanjeOSpremembi(
            VrstaVprasanja::Informacija, u"Znesek je brez stotinov!\rPopravim?"_qs);
        QCOMPARE(besedilo, u"Znesek je brez stotinov!\nPopravim?"_qs);
        QCOMPARE(ikona, int(QMessageBox::Information));
        QCOMPARE(gumbi, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(privzeti, pricakovaniPrivzeti);
        QTEST(int(odgovor), "odgovor");

        // The same keys on a plain question answer No.
        if (dejanje > 1)
            return;
        QTimer::singleShot(0, odgovori);
        // Plain vprasanje turns the same Escape or close into false, meaning No.
        QVERIFY(!okna.vprasanje(VrstaVprasanja::Potrditev, u"Pošljem?"_qs));
        QCOMPARE(gumbi, int(QMessageBox::Yes | QMessageBox::No));
    }

    // A question to answer Yes only on purpose: No is the default, so Enter, Escape and the close
    // button all answer No.
    void questionWithDefaultNo_data() {
        // 2 stands for Enter, which presses the default button.
        QTest::addColumn<int>("dejanje"); // the button pressed; 0: Escape, 1: close, 2: Enter
        QTest::addColumn<bool>("odgovor");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
        QTest::newRow("Escape") << 0 << false;
        QTest::newRow("close button") << 1 << false;
        QTest::newRow("Enter") << 2 << false;
    }
    // No is the default, so Enter gives false just as Escape and closing do.
    void questionWithDefaultNo() {
        QFETCH(int, dejanje);
        SporocilaOkna okna;
        int ikona = -1, gumbi = -1;
        QString besedilo;
        QAbstractButton *privzeti = nullptr, *pricakovaniPrivzeti = nullptr;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            besedilo = box->text();
            ikona = box->icon();
            gumbi = int(box->standardButtons());
            privzeti = box->defaultButton();
            pricakovaniPrivzeti = box->button(QMessageBox::No);
            if (dejanje == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (dejanje == 1)
                box->close();
            else if (dejanje == 2)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->button(QMessageBox::StandardButton(dejanje))->click();
        });
        const bool odgovor = okna.vprasanjePrivzetoNe(VrstaVprasanja::Opozorilo,
                                                      u"Ta seznam je bil že poslan.\rPošljem?"_qs);
        QCOMPARE(besedilo, u"Ta seznam je bil že poslan.\nPošljem?"_qs);
        QCOMPARE(ikona, int(QMessageBox::Warning));
        QCOMPARE(gumbi, int(QMessageBox::Yes | QMessageBox::No));
        // Checked for null first, so the comparison cannot pass with both pointers null.
        QVERIFY(privzeti);
        QCOMPARE(privzeti, pricakovaniPrivzeti);
        QTEST(odgovor, "odgovor");
    }

    // seznamFileName names the list whose file must also go when the window is destroyed.
    void destructionDeletesIntermediateFiles() {
        novoOkno({}, false);
        okno->seznamFileName = u"placila.csv"_qs;
        for (const char *ime : {"rocni_vnos.csv", "rocni_vnos_F.csv", "rocni_vnos_P.csv",
                                "placila.csv", "Report.htm"})
            ustvari(temp->filePath(QLatin1String(ime)));
        // Destroys the window here. QtTest calls cleanup again afterwards and finds okno already
        // empty.
        cleanup();
        // Only the report stays; the three manual entry files and the named list are removed.
        QCOMPARE(QDir(temp->path()).entryList(QDir::Files), QStringList{u"Report.htm"_qs});
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TstMainFrm)
#include "tst_mainfrm.moc"
