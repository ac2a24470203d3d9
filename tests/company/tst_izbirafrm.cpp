/*
 * Tests the company-choice dialog together with the main window, the settings dialog and the
 * company database, driving real modal dialogs from a timer. Each test builds a database in a
 * fresh temporary program folder with baza, then a window and its global dialogs with novoOkno.
 * Messages go to a ScriptedSporocila that init installs and cleanup removes, so tests can compare
 * their texts. A Voznik checks every 10 ms for the active modal dialog and runs the next queued
 * step on it, so steps must be queued before the call that blocks in a dialog. cleanup destroys
 * the window that owns the dialogs, then clears the global pointers.
 */
#include "baza.h"
#include "datoteke.h"
#include "deploysettings.h"
#include "izbira.h"
#include "izbirafrm.h"
#include "mainfrm.h"
#include "nastavitvefrm.h"
#include "sporocila.h"
#include "updatefrm.h"
#include "zbirka.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

using namespace testi;

namespace {

// The main window whose list file opening is only recorded.
class MainFrm : public TMainFrm1 {
public:
    using TMainFrm1::TMainFrm1;
    // Paths passed to fileIsSelected, in call order; returning true reports success without
    // opening anything.
    QStringList odprteDatoteke;
    bool fileIsSelected(const QString &path) override {
        odprteDatoteke << path;
        return true;
    }
};

// Handles the modal dialogs as they come up, one step per dialog, in order; records which
// dialogs were seen.
class Voznik : public QObject {
public:
    // One expected dialog and the action to run on it; the pointer is compared by identity with
    // the active modal widget.
    struct Korak {
        QDialog *dialog;
        std::function<void(QDialog *)> dejanje;
    };
    // Consumed front to back, one step per modal dialog seen; tests check it is empty to confirm
    // that every expected dialog came up.
    std::deque<Korak> koraki;
    // Every dialog a step was consumed for, in order, including a dialog that did not match its
    // step.
    QList<QDialog *> videno;

    // Call before the blocking exec or click; the first check fires once the dialog's own event
    // loop runs.
    void zacni() {
        QTimer::singleShot(10, this, [this] { poglej(); });
    }

private:
    // When no modal dialog is visible or no steps remain, nothing is consumed and checking just
    // continues. A dialog that does not match still consumes the step at the front.
    void poglej() {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (d && d->isVisible() && !koraki.empty()) {
            videno << d;
            Korak k = koraki.front();
            koraki.pop_front();
            // The action may close the dialog itself by a click or reject; the visibility check
            // below then skips the extra done.
            if (d == k.dialog)
                k.dejanje(d);
            // Not the dialog expected next, or a check in the step failed: close it, so the
            // test ends instead of waiting.
            if (d->isVisible() && (d != k.dialog || QTest::currentTestFailed()))
                d->QDialog::done(QDialog::Rejected);
        }
        // Rescheduled on every pass; with this object as the timer's context, checking ends when
        // the Voznik is destroyed at the end of the test.
        QTimer::singleShot(10, this, [this] { poglej(); });
    }
};

// A company that izbira::pripravljeno accepts: the readiness rows show 8 and 9 characters as the
// lengths that pass, and a name, address and e-mail are filled. SMTP is empty and the port 0,
// which the "complete, no SMTP" row still counts as ready.
Podjetje pripravljeno(const QString &ime) {
    return Podjetje{0,
                    ime,
                    "Ulica 1",
                    "info@podjetje.si",
                    "12345678",
                    "123456789",
                    "Ana",
                    "Novak",
                    "01 234 56 78",
                    "",
                    false,
                    "",
                    "",
                    0,
                    "BREZ"};
}

// Complete for the settings dialog's close check too.
Podjetje popolno(const QString &ime) {
    Podjetje p = pripravljeno(ime);
    p.smtp = u"smtp.podjetje.si"_qs;
    p.port = 587;
    return p;
}

} // namespace

class TstIzbiraFrm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program, temp;
    // Owns the dialogs made in novoOkno as Qt children, so resetting it deletes them too.
    std::unique_ptr<MainFrm> okno;
    // Receives every message the code under test shows; tests read zapisi and besedila.
    ScriptedSporocila sporocila_;
    // Keeps sporocila_ installed for one test; reset in cleanup before init installs a fresh one.
    std::unique_ptr<ScopedSporocila> namesceno;

    // The program folder's database with these companies; returns their IDs.
    QList<qint64> baza(const std::vector<Podjetje> &podjetja) {
        // Copies the empty template to data.mdb in the program folder and gives the owner read and
        // write, so the file can be written whatever permissions the template had.
        const QString pot = program->filePath(u"data.mdb"_qs);
        QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot);
        QFile::setPermissions(pot, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QList<qint64> ids;
        BazaPodjetij b;
        // On a failed open the empty list comes back, and tests comparing ids.size() fail there.
        if (!b.odpri(pot, NacinOdpiranja::Izkljucno))
            return ids;
        for (const Podjetje &p : podjetja)
            ids << b.shrani(p).value_or(0);
        return ids;
    }

    // The database is opened while the window is constructed: tests check bazaOdprta right after
    // this call. argumenti is set before show, where it is acted on.
    void novoOkno(const QStringList &argumenti = {}) {
        okno = std::make_unique<MainFrm>(nullptr, program->filePath(u"Taborin"_qs));
        okno->argumenti = argumenti;
        // The code under test reaches the window and the dialogs through these globals; the
        // dialogs get the window as parent, and the settings dialog gets the window's database.
        MainFrm1 = okno.get();
        UpdateFrm1 = new TUpdateFrm1(*okno, okno.get());
        NastavitveFrm1 = new TNastavitveFrm1(*okno, okno.get());
        NastavitveFrm1->nastaviBazo(&okno->baza);
        IzbiraFrm1 = new TIzbiraFrm1(okno.get());
    }

    // Chooses the company at `indeks` in the drop-down and presses "V redu".
    static std::function<void(QDialog *)> izberi(int indeks) {
        // The dialog argument is unused; the global is used instead. Index -1 leaves the drop-down
        // with no current item, so "V redu" is pressed with no company.
        return [indeks](QDialog *) {
            IzbiraFrm1->Izbira1->setCurrentIndex(indeks);
            QTest::mouseClick(IzbiraFrm1->Button1, Qt::LeftButton);
        };
    }

private Q_SLOTS:
    void initTestCase() {
        // Passwords take the fallback path; the user's credential store is never written.
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    }
    void init() {
        program = std::make_unique<QTemporaryDir>();
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && temp->isValid());
        // Anything the code writes to TEMP lands in a per-test folder that is removed with it.
        qputenv("TEMP", QFile::encodeName(temp->path()));
        // The terms were accepted in an earlier run.
        QVERIFY(zapisi(program->filePath(u"Taborin.ini"_qs), "[Agreement]\nshow=0\n"));
        // A fresh script per test, so messages of one test never show up in the next.
        sporocila_ = ScriptedSporocila{};
        namesceno = std::make_unique<ScopedSporocila>(&sporocila_);
    }
    void cleanup() {
        // The window goes first, deleting its child dialogs; the globals are then cleared so no
        // later test reaches a deleted dialog.
        okno.reset();
        MainFrm1 = nullptr;
        UpdateFrm1 = nullptr;
        NastavitveFrm1 = nullptr;
        IzbiraFrm1 = nullptr;
        namesceno.reset();
    }

    void readiness_data();
    void readiness();
    void choosingBAfterACopiesB();
    void enterMovesToButtonThenConfirms();
    void emptyRegisterCopiesEmptyValues();
    void incompleteCompanyLeadsThroughSettings();
    void settingsClosedWithoutOkEndsTheLoop();
    void startWithEmptyRegisterOpensSettings();
    void startWithOneArgumentSkipsReadiness();
    void creationOpensAndUpgrades();
    void databaseRefusedAtCreation_data();
    void databaseRefusedAtCreation();
    void settingsStartOnFirstByNameUntilChosen();
    void choiceInSlovenianOrder();
    void passwordInFileNotedInStatusBar();
    void restoredWindowKeepsTheChoice();
};

// An empty field name leaves the ready company unchanged. The letters row passes, so with these
// values the tax number check goes by length; nine zeros fail as a contract even at the accepted
// length.
void TstIzbiraFrm::readiness_data() {
    QTest::addColumn<QString>("polje");
    QTest::addColumn<QString>("vrednost");
    QTest::addColumn<bool>("pripravljen");
    QTest::newRow("complete, no SMTP") << QString() << QString() << true;
    QTest::newRow("tax number of 7") << "davcna"
                                     << "1234567" << false;
    QTest::newRow("tax number of 9") << "davcna"
                                     << "123456789" << false;
    QTest::newRow("tax number of letters") << "davcna"
                                           << "abcdefgh" << true;
    QTest::newRow("contract of 8") << "pogodba"
                                   << "12345678" << false;
    QTest::newRow("contract of 10") << "pogodba"
                                    << "1234567890" << false;
    QTest::newRow("contract of zeros") << "pogodba"
                                       << "000000000" << false;
    QTest::newRow("empty e-mail") << "email"
                                  << "" << false;
    QTest::newRow("empty name") << "naziv"
                                << "" << false;
    QTest::newRow("empty address") << "naslov"
                                   << "" << false;
}

void TstIzbiraFrm::readiness() {
    QFETCH(QString, polje);
    QFETCH(QString, vrednost);
    QFETCH(bool, pripravljen);
    // Filled from the ready company with kopiraj, then exactly one field is overwritten by the
    // row.
    WorkingState ws;
    izbira::kopiraj(pripravljeno(u"Alfa"_qs), ws);
    if (polje == u"davcna")
        ws.davcna = vrednost;
    else if (polje == u"pogodba")
        ws.pogodba = vrednost;
    else if (polje == u"email")
        ws.email = vrednost;
    else if (polje == u"naziv")
        ws.naziv = vrednost;
    else if (polje == u"naslov")
        ws.naslov = vrednost;
    QCOMPARE(izbira::pripravljeno(ws), pripravljen);
}

// B differs from A in every field and has an empty telephone, so any field that choosing B did not
// copy would still show A's value.
void TstIzbiraFrm::choosingBAfterACopiesB() {
    Podjetje a = pripravljeno(u"Alfa d.o.o."_qs);
    a.smtp = u"smtp.alfa.si"_qs;
    a.port = 465;
    a.sec_type = u"SSL/TLS"_qs;
    a.user_required = true;
    a.username = u"ana"_qs;
    a.geslo = u"alfa geslo"_qs;
    Podjetje b = pripravljeno(u"Beta d.d."_qs);
    b.naslov = u"Cesta 2"_qs;
    b.e_mail = u"beta@beta.si"_qs;
    b.davcna = u"87654321"_qs;
    b.pogodba = u"987654321"_qs;
    b.k_ime = u"Bojan"_qs;
    b.k_priimek = u"Bek"_qs;
    b.k_tel.clear();
    b.sec_type = u"STARTTLS"_qs;
    b.port = 587;
    const auto ids = baza({a, b});
    QCOMPARE(ids.size(), 2);
    // B's password as another program left it: the complement of each character, as text.
    const QString gesloB = u"Beta#2026 čšž"_qs;
    // Written with SQL, outside shrani, so the window must decode it when reading; the password
    // includes non-ASCII letters.
    QVERIFY(izvedi(program->filePath(u"data.mdb"_qs),
                   {u"UPDATE podjetja SET pwd = '%1', user_required = 1, username = 'bojan' "
                    "WHERE ID = %2"_qs.arg(EnDeCrypt(gesloB))
                        .arg(ids[1])}));
    novoOkno();
    QVERIFY(okno->bazaOdprta());

    // Three dialogs are expected: choose A, choose B, then reopen and cancel.
    Voznik v;
    v.koraki = {{IzbiraFrm1, izberi(0)},
                {IzbiraFrm1, izberi(1)},
                {IzbiraFrm1, [](QDialog *d) {
                     // Reopened, the choice offers the company chosen last.
                     QCOMPARE(IzbiraFrm1->Izbira1->currentText(), u"Beta d.d."_qs);
                     d->reject();
                 }}};
    v.zacni();
    // Blocks in the choice dialog's exec until the step closes it.
    okno->Izberipodjetje1Click();
    QCOMPARE(okno->windowTitle(), u"Taborin - Alfa d.o.o."_qs);
    QCOMPARE(okno->k_tel, a.k_tel);
    QCOMPARE(okno->email_password, a.geslo);
    QVERIFY(okno->je_izbrano_Podjetje);

    okno->Izberipodjetje1Click();
    QCOMPARE(okno->firmaTxt, b.ime);
    QCOMPARE(okno->windowTitle(), u"Taborin - Beta d.d."_qs);
    QCOMPARE(okno->Panels[2]->text(), b.ime);
    QCOMPARE(okno->naziv, b.ime);
    QCOMPARE(okno->naslov, b.naslov);
    QCOMPARE(okno->email, b.e_mail);
    QCOMPARE(okno->davcna, b.davcna);
    QCOMPARE(okno->pogodba, b.pogodba);
    QCOMPARE(okno->k_ime, b.k_ime);
    QCOMPARE(okno->k_priimek, b.k_priimek);
    QCOMPARE(okno->k_tel, QString()); // B's empty telephone over A's filled one
    QCOMPARE(okno->email_smtp, QString());
    QCOMPARE(okno->email_port, 587);
    QCOMPARE(okno->email_sec_type, u"STARTTLS"_qs);
    QVERIFY(okno->email_user_required);
    QCOMPARE(okno->email_username, u"bojan"_qs);
    QCOMPARE(okno->email_password, gesloB);
    QVERIFY(sporocila_.zapisi.empty()); // both are ready: no message

    // Rejected this time: nothing is copied, so B stays chosen.
    okno->Izberipodjetje1Click();
    QCOMPARE(okno->naziv, b.ime);
    // Three dialogs and no steps left: the settings dialog never opened, since both companies are
    // ready.
    QCOMPARE(v.videno.size(), 3);
    QVERIFY(v.koraki.empty());
}

// Bringing the choice back from the task bar is not a new showing: the company the user has
// moved to stays chosen.
void TstIzbiraFrm::restoredWindowKeepsTheChoice() {
    baza({pripravljeno(u"Alfa"_qs), pripravljeno(u"Beta"_qs)});
    novoOkno();
    QVERIFY(okno->bazaOdprta());
    // Shown non-modally, so no Voznik is needed.
    IzbiraFrm1->show();
    QCOMPARE(IzbiraFrm1->Izbira1->currentText(), u"Alfa"_qs);
    IzbiraFrm1->Izbira1->setCurrentIndex(1);
    // Minimizing and restoring must not reset the drop-down to the first company as a fresh
    // showing does.
    IzbiraFrm1->setWindowState(Qt::WindowMinimized);
    IzbiraFrm1->setWindowState(Qt::WindowNoState);
    QCOMPARE(IzbiraFrm1->Izbira1->currentText(), u"Beta"_qs);
    IzbiraFrm1->hide();
}

void TstIzbiraFrm::enterMovesToButtonThenConfirms() {
    baza({pripravljeno(u"Alfa"_qs), pripravljeno(u"Beta"_qs)});
    novoOkno();
    // With a company chosen before and trenutniID 2, the dialog preselects the second company
    // saved.
    okno->je_izbrano_Podjetje = true;
    okno->baza.trenutniID = 2; // the company chosen last is offered again
    Voznik v;
    v.koraki = {{IzbiraFrm1, [](QDialog *d) {
                     QCOMPARE(IzbiraFrm1->Izbira1->currentText(), u"Beta"_qs);
                     QTRY_VERIFY(IzbiraFrm1->Izbira1->hasFocus());
                     // The first Return in the drop-down only moves focus to the button; the
                     // dialog stays open.
                     QTest::keyClick(IzbiraFrm1->Izbira1, Qt::Key_Return);
                     QVERIFY(d->isVisible());
                     QVERIFY(IzbiraFrm1->Button1->hasFocus());
                     // The second Return, on the button, accepts.
                     QTest::keyClick(IzbiraFrm1->Button1, Qt::Key_Return);
                 }}};
    v.zacni();
    // exec is called directly; the Voznik's checks run inside its event loop.
    QCOMPARE(IzbiraFrm1->exec(), int(QDialog::Accepted));
    QCOMPARE(okno->naziv, u"Beta"_qs);

    // A new run starts on the first company.
    okno->je_izbrano_Podjetje = false;
    // The same Voznik keeps polling, so new steps are enough for the second exec.
    v.koraki = {{IzbiraFrm1, [](QDialog *) {
                     QCOMPARE(IzbiraFrm1->Izbira1->currentText(), u"Alfa"_qs);
                     QTest::mouseClick(IzbiraFrm1->Button1, Qt::LeftButton);
                 }}};
    QCOMPARE(IzbiraFrm1->exec(), int(QDialog::Accepted));
    QCOMPARE(okno->naziv, u"Alfa"_qs);
    QVERIFY(v.koraki.empty());
}

void TstIzbiraFrm::emptyRegisterCopiesEmptyValues() {
    baza({});
    novoOkno();
    okno->naziv = u"prej"_qs;
    okno->k_tel = u"prej"_qs;
    Voznik v;
    // Pressing "V redu" with no company copies empty values over "prej"; the check then fails and
    // the settings dialog opens, and rejecting it ends the loop.
    v.koraki = {{IzbiraFrm1, izberi(-1)},
                {NastavitveFrm1, [](QDialog *d) { d->QDialog::done(QDialog::Rejected); }}};
    v.zacni();
    okno->Izberipodjetje1Click();
    QCOMPARE(okno->windowTitle(), u"Taborin - "_qs);
    QCOMPARE(okno->naziv, QString());
    QCOMPARE(okno->k_tel, QString());
    QCOMPARE(sporocila_.besedila(),
             QStringList{u"Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: "_qs});
    QCOMPARE(v.videno, (QList<QDialog *>{IzbiraFrm1, NastavitveFrm1}));
}

void TstIzbiraFrm::incompleteCompanyLeadsThroughSettings() {
    // The 7-digit tax number fails the check; the host and port are filled, as in popolno, for the
    // settings dialog's close check.
    Podjetje p = pripravljeno(u"Gama"_qs);
    p.davcna = u"1234567"_qs;
    p.smtp = u"smtp.gama.si"_qs;
    p.port = 25;
    const auto ids = baza({p});
    novoOkno();
    Voznik v;
    // Choosing Gama fails the check and opens settings; after the tax number is completed and
    // saved, the choice comes back and choosing again passes, ending the loop.
    v.koraki = {{IzbiraFrm1, izberi(0)},
                {NastavitveFrm1,
                 [](QDialog *) {
                     // The user completes the tax number and confirms the dialog.
                     QTest::keyClicks(NastavitveFrm1->Davcna1, u"8"_qs);
                     QCOMPARE(NastavitveFrm1->Davcna1->text(), u"12345678"_qs);
                     QTest::mouseClick(NastavitveFrm1->OKBtn1, Qt::LeftButton);
                 }},
                {IzbiraFrm1, izberi(0)}};
    v.zacni();
    okno->Izberipodjetje1Click();
    QCOMPARE(sporocila_.besedila(),
             QStringList{u"Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: Gama"_qs});
    QCOMPARE(v.videno, (QList<QDialog *>{IzbiraFrm1, NastavitveFrm1, IzbiraFrm1}));
    QCOMPARE(okno->davcna, u"12345678"_qs);
    // The completed value also reached the database record.
    QCOMPARE(okno->baza.preberi(ids[0])->davcna, u"12345678"_qs);
}

void TstIzbiraFrm::settingsClosedWithoutOkEndsTheLoop() {
    Podjetje p = pripravljeno(u"Delta"_qs);
    // Nine zeros fail the contract check.
    p.pogodba = u"000000000"_qs;
    baza({p});
    novoOkno();
    Voznik v;
    // The choice closed without "V redu" copies nothing; the fields of the start are judged.
    v.koraki = {{IzbiraFrm1, [](QDialog *d) { d->reject(); }},
                {NastavitveFrm1, [](QDialog *d) { d->QDialog::done(QDialog::Rejected); }}};
    v.zacni();
    okno->Izberipodjetje1Click();
    QCOMPARE(okno->windowTitle(), u"Taborin"_qs);
    QCOMPARE(sporocila_.besedila(),
             QStringList{u"Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: "_qs});

    // Second round: Delta is copied, zeros included, so the message now names it.
    v.koraki = {{IzbiraFrm1, izberi(0)},
                {NastavitveFrm1, [](QDialog *d) { d->QDialog::done(QDialog::Rejected); }}};
    // Cleared so only the second round's message is compared.
    sporocila_.zapisi.clear();
    okno->Izberipodjetje1Click();
    QCOMPARE(okno->pogodba, u"000000000"_qs);
    QCOMPARE(sporocila_.besedila(),
             QStringList{u"Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: Delta"_qs});
    QVERIFY(v.koraki.empty());
}

void TstIzbiraFrm::startWithEmptyRegisterOpensSettings() {
    baza({});
    novoOkno();
    Voznik v;
    // Showing the window with an empty register goes straight to settings and shows no message.
    v.koraki = {{NastavitveFrm1, [](QDialog *d) { d->QDialog::done(QDialog::Rejected); }}};
    v.zacni();
    okno->show();
    QTRY_COMPARE(v.videno, QList<QDialog *>{NastavitveFrm1});
    QVERIFY(sporocila_.zapisi.empty());
}

void TstIzbiraFrm::startWithOneArgumentSkipsReadiness() {
    Podjetje p = pripravljeno(u"Epsilon"_qs);
    p.e_mail.clear(); // not ready, but this path does not check
    baza({p});
    // One argument makes show open it as a list file after the choice.
    novoOkno({u"/pot/seznam.csv"_qs});
    Voznik v;
    v.koraki = {{IzbiraFrm1, izberi(0)}};
    v.zacni();
    okno->show();
    // Retried because the work after show runs from the event loop.
    QTRY_COMPARE(okno->odprteDatoteke, QStringList{u"/pot/seznam.csv"_qs});
    QCOMPARE(okno->naziv, u"Epsilon"_qs);
    QCOMPARE(v.videno, QList<QDialog *>{IzbiraFrm1});
    QVERIFY(sporocila_.zapisi.empty());
}

void TstIzbiraFrm::creationOpensAndUpgrades() {
    DeploySettings d;
    d.preset_smtp_host = u"mail.zavarovalnica.si"_qs;
    d.preset_smtp_former_host = u"smtp.stara-zavarovalnica.si"_qs;
    d.preset_smtp_user = u"taborinsk"_qs;
    d.preset_smtp_password = u"Ab3$efGh1!jkLm9#opQr"_qs;
    // The current settings are saved and put back once the window exists, so the preset only
    // affects construction and does not reach other tests.
    const DeploySettings prej = DeploySettings::current();
    DeploySettings::setCurrent(d);
    // A file of an earlier version: no sec_type yet, one company on the former preset host.
    const QString pot = program->filePath(u"data.mdb"_qs);
    // An older schema with one company on the former preset host; the window's upgrade should
    // replace it.
    QVERIFY(izvedi(pot, {nineColumns, datumiTable, u"ALTER TABLE podjetja ADD smtp nvarchar(40)"_qs,
                         u"ALTER TABLE podjetja ADD user_required bit"_qs,
                         u"ALTER TABLE podjetja ADD username nvarchar(40)"_qs,
                         u"ALTER TABLE podjetja ADD pwd nvarchar(30)"_qs,
                         u"ALTER TABLE podjetja ADD port smallint"_qs,
                         u"INSERT INTO podjetja (ime, smtp) VALUES ('Alfa', "
                         "'smtp.stara-zavarovalnica.si')"_qs}));
    novoOkno();
    DeploySettings::setCurrent(prej);
    QVERIFY(okno->bazaOdprta());
    QVERIFY(sporocila_.zapisi.empty());
    const auto vse = okno->baza.preberiVse();
    QVERIFY(vse && vse->size() == 1);
    // The upgrade moved the company to the preset host with port 25, "BREZ", user required and the
    // preset user and password.
    QCOMPARE(vse->at(0).smtp, d.preset_smtp_host);
    QCOMPARE(vse->at(0).port, 25);
    QCOMPARE(vse->at(0).sec_type, u"BREZ"_qs);
    QVERIFY(vse->at(0).user_required);
    QCOMPARE(vse->at(0).username, d.preset_smtp_user);
    QCOMPARE(vse->at(0).geslo, d.preset_smtp_password);
    // Held for the whole run: another connection cannot open the file.
    BazaPodjetij druga;
    // The window holds the file, so a second connection cannot open it.
    QVERIFY(!druga.odpri(pot, NacinOdpiranja::BranjePisanje));
}

void TstIzbiraFrm::databaseRefusedAtCreation_data() {
    QTest::addColumn<bool>("drugaDrzi");
    QTest::newRow("not a database") << false;
    QTest::newRow("held by another") << true;
}

void TstIzbiraFrm::databaseRefusedAtCreation() {
    QFETCH(bool, drugaDrzi);
    const QString pot = program->filePath(u"data.mdb"_qs);
    BazaPodjetij druga;
    if (drugaDrzi) {
        baza({pripravljeno(u"Alfa"_qs)});
        QVERIFY(druga.odpri(pot, NacinOdpiranja::Izkljucno));
    } else {
        // A 20-byte header then 2028 zero bytes: 2048 bytes that the database refuses to open.
        QVERIFY(zapisi(pot, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) +
                                QByteArray(2028, '\0')));
    }
    // Kept to prove that a refused open leaves the file byte for byte unchanged.
    const QByteArray prej = preberi(pot);
    novoOkno();
    QVERIFY(!okno->bazaOdprta());
    // Exactly one message, whichever way the open fails.
    QCOMPARE(sporocila_.zapisi.size(), size_t(1));
    // A Slovenian sentence first, then the database's own words.
    const QString uvod = u"Zbirke podatkov ni mogoče odpreti: "_qs;
    QVERIFY(sporocila_.zapisi[0].besedilo.startsWith(uvod));
    QVERIFY(sporocila_.zapisi[0].besedilo.size() > uvod.size());
    QCOMPARE(preberi(pot), prej);
}

// F2 in a run where no company has been chosen starts on the first company by name, wherever
// the dialog was left before.
void TstIzbiraFrm::settingsStartOnFirstByNameUntilChosen() {
    // Saved in reverse order, so showing "Alfa" first proves the dialog starts on the first by
    // name, not by ID.
    baza({popolno(u"Gama"_qs), popolno(u"Beta"_qs), popolno(u"Alfa"_qs)});
    novoOkno();
    Voznik v;
    v.koraki = {{NastavitveFrm1,
                 [](QDialog *) {
                     QCOMPARE(NastavitveFrm1->Naziv1->text(), u"Alfa"_qs);
                     // Moving to row 2 shows Gama; Escape then closes, and the next opening must
                     // still return to row 0.
                     NastavitveFrm1->LookupList1->setCurrentRow(2);
                     QCOMPARE(NastavitveFrm1->Naziv1->text(), u"Gama"_qs);
                     QTest::keyClick(NastavitveFrm1->LookupList1, Qt::Key_Escape);
                 }},
                {NastavitveFrm1,
                 [](QDialog *) {
                     QCOMPARE(NastavitveFrm1->Naziv1->text(), u"Alfa"_qs);
                     QCOMPARE(NastavitveFrm1->LookupList1->currentRow(), 0);
                     QTest::keyClick(NastavitveFrm1->LookupList1, Qt::Key_Escape);
                 }},
                {IzbiraFrm1, [](QDialog *d) { d->reject(); }},
                {NastavitveFrm1, [](QDialog *) {
                     QCOMPARE(NastavitveFrm1->Naziv1->text(), u"Alfa"_qs);
                     QTest::keyClick(NastavitveFrm1->LookupList1, Qt::Key_Escape);
                 }}};
    v.zacni();
    okno->Nastavitve1Click();
    okno->Nastavitve1Click();
    // A company choice left without "V redu" chooses nothing either.
    okno->Izberipodjetje1Click();
    QVERIFY(!okno->je_izbrano_Podjetje);
    QVERIFY(v.koraki.empty());
    QCOMPARE(sporocila_.besedila(),
             QStringList{u"Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: "_qs});
}

// Once the settings dialog has sorted the register, the choice lists it in Slovenian order.
void TstIzbiraFrm::choiceInSlovenianOrder() {
    baza({popolno(u"Podjetje Čšž"_qs), popolno(u"Čebelarstvo"_qs), popolno(u"Beta"_qs)});
    novoOkno();
    QStringList imena;
    Voznik v;
    // Accepting settings leads on to the choice, which lists the register as sorted there.
    v.koraki = {{NastavitveFrm1, [](QDialog *d) { d->accept(); }},
                {IzbiraFrm1, [&imena](QDialog *) {
                     for (int i = 0; i < IzbiraFrm1->Izbira1->count(); ++i)
                         imena << IzbiraFrm1->Izbira1->itemText(i);
                     QTest::mouseClick(IzbiraFrm1->Button1, Qt::LeftButton);
                 }}};
    v.zacni();
    okno->Nastavitve1Click();
    // Č sorts after B and before P, as in Slovenian.
    QCOMPARE(imena, (QStringList{u"Beta"_qs, u"Čebelarstvo"_qs, u"Podjetje Čšž"_qs}));
    // Pressing "V redu" without moving chooses the first item.
    QCOMPARE(okno->naziv, u"Beta"_qs);
}

// Without a credential store the password goes into the database file; the status bar says so.
void TstIzbiraFrm::passwordInFileNotedInStatusBar() {
    baza({pripravljeno(u"Alfa"_qs)});
    novoOkno();
    // Empty before the settings dialog stores a password.
    QCOMPARE(okno->StatusBar1->currentMessage(), QString());
    Voznik v;
    v.koraki = {{NastavitveFrm1, [](QDialog *d) {
                     // Ticking user_required, typing a user and password and pressing Add1 saves
                     // them; the dialog is then rejected, so only Add1 wrote to the database.
                     QTest::mouseClick(NastavitveFrm1->user_required1, Qt::LeftButton);
                     NastavitveFrm1->username1->setFocus();
                     QTest::keyClicks(NastavitveFrm1->username1, u"ana"_qs);
                     NastavitveFrm1->pass1->setFocus();
                     QTest::keyClicks(NastavitveFrm1->pass1, u"Geslo 1"_qs);
                     QTest::mouseClick(NastavitveFrm1->Add1, Qt::LeftButton);
                     d->QDialog::done(QDialog::Rejected);
                 }}};
    v.zacni();
    okno->Nastavitve1Click();
    QCOMPARE(okno->StatusBar1->currentMessage(), BazaPodjetij::opombaBrezShrambe);
    // Read back through the database, the stored password matches what was typed.
    QCOMPARE(okno->baza.preberiVse()->front().geslo, u"Geslo 1"_qs);
    QVERIFY(sporocila_.zapisi.empty());
}

// Creates the QApplication that widgets and modal dialogs need, then runs every slot.
QTEST_MAIN(TstIzbiraFrm)
#include "tst_izbirafrm.moc"
