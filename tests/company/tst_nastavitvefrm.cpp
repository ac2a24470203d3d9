/*
 * Exercises the company settings dialog TNastavitveFrm1 through synthetic key and mouse events,
 * and checks focus, enabled buttons, recorded message boxes and the rows read back from the
 * register. Some tests call the nastavitve rule functions directly instead of going through
 * widgets. initTestCase deploys a preset mail account, picks a closed local port, and builds the
 * WorkingState and mail window that every test shares. Before each test, init copies the empty
 * database into a fresh temporary folder and opens it read-write. It also installs a scripted
 * message sink that records each box and answers from a queue, then builds a new dialog wired to
 * the register and to the shared mail window. cleanup tears these down in reverse order, so the
 * dialog goes before the register and the folder it uses.
 */
#include "baza.h"
#include "deploysettings.h"
#include "emailfrm.h"
#include "nastavitve.h"
#include "nastavitvefrm.h"
#include "poskusnashramba.h"
#include "sporocila.h"
#include "surovutf16.h"
#include "workingstate.h"
#include "zbirka.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using nastavitve::StanjeVrstice;

namespace {

// Deployed by initTestCase. Tests compare dialog fields and saved rows against these values.
// omogocanje also checks that the former host counts as preset exactly like the current one.
const QString presetHost = QStringLiteral("posta.zavarovalnica.test");
const QString formerHost = QStringLiteral("smtp.stara-zavarovalnica.test");
const QString presetUser = QStringLiteral("taborinus");
const QString presetPass = QStringLiteral("Pr3dN@staVljeno#Geslo");
// A local port where nothing listens: a test mail to it fails at once.
int g_zaprtaVrata = 0;

// Builds a company that passes every close-check rule: an 8-character tax number, a 9-character
// contract number, an SMTP host longer than 3 characters, and the closed port. The port is read
// from g_zaprtaVrata at call time, so this only yields a usable port after initTestCase has run.
Podjetje podjetje(const QString &ime) {
    Podjetje p;
    p.ime = ime;
    p.naslov = QStringLiteral("Dunajska 1, Ljubljana");
    p.e_mail = QStringLiteral("info@podjetje.test");
    p.davcna = QStringLiteral("12345678");
    p.pogodba = QStringLiteral("000000123");
    p.k_ime = QStringLiteral("Ana");
    p.k_priimek = QStringLiteral("Novak");
    p.k_tel = QStringLiteral("01 234 56 78");
    p.smtp = QStringLiteral("127.0.0.1");
    p.port = g_zaprtaVrata;
    p.sec_type = QStringLiteral("STARTTLS");
    p.user_required = true;
    p.username = QStringLiteral("ana");
    // Contains a non-ASCII character, so testnaPosta can confirm the password reaches the shared
    // state unchanged.
    p.geslo = QStringLiteral("Skrivnost€1");
    return p;
}

// Types any text, Slovenian letters included, as key presses.
void vtipkaj(QWidget *w, const QString &besedilo) {
    // Each character is sent straight to the given widget as a press and release with
    // Qt::Key_unknown, carrying the character only as event text. Letters such as č or € therefore
    // still insert. Focus is bypassed, so callers must pass the intended field. The field's length
    // limit and validator still apply, as vrstniRedInOmejitve shows with 9 digits cut to 8.
    for (const QChar c : besedilo) {
        QKeyEvent pritisk(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pritisk);
        QKeyEvent spust(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &spust);
    }
}

} // namespace

// QtTest calls initTestCase and cleanupTestCase once around the run, and init and cleanup around
// each test function. Each slot ending in _data supplies the rows of the slot of the same name,
// which runs once per row.
class TstNastavitveFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void omogocanje_data();
    void omogocanje();

    void prazenRegister();
    void vrstniRedInOmejitve();
    void vReduShraniNovoPodjetje();
    void shraniOmogocen_data();
    void shraniOmogocen();
    void pogodbaDopolnjena_data();
    void pogodbaDopolnjena();
    void pogodbaPrikazaneVrsticeOstane();
    void zapiranje_data();
    void zapiranje();
    void prvoNepopolnoPolje();
    void istaDavcna_data();
    void istaDavcna();
    void modalnoZapiranjeZOK();
    void brezZbirke();
    void gesloOstanePoDvehShranjevanjih();
    void brisanje_data();
    void brisanje();
    void privzetaNastavitev_data();
    void privzetaNastavitev();
    void testnaPosta_data();
    void testnaPosta();
    void postnoOknoObModalnemDialogu();
    void enterPremakne_data();
    void enterPremakne();
    void kliki();
    void odpiranjeNaIzbranem_data();
    void odpiranjeNaIzbranem();
    void menjavaPodjetjaShrani();
    void napakaPriShranjevanju();
    void zapiranjeNaVseNacine_data();
    void zapiranjeNaVseNacine();
    void vrata_data();
    void vrata();
    void vrataNadObsegom();
    void privzetaBrezRacuna();
    void slovenskiVrstniRed();
    void shrambaOdpove_data();
    void shrambaOdpove();

private:
    qint64 dodaj(const Podjetje &p);
    void pokazi();
    QByteArray surovPwd(qint64 id);
    void zamenjaj(QLineEdit *polje, const QString &besedilo);
    void vpisiPopolno(const QString &ime);

    // m_stanje and m_posta live for the whole run and are reset in init. The other members are
    // rebuilt per test. m_dlg is owned here and deleted in cleanup.
    std::unique_ptr<WorkingState> m_stanje;
    std::unique_ptr<TEmailFrm1> m_posta;
    std::unique_ptr<QTemporaryDir> m_mapa;
    std::unique_ptr<BazaPodjetij> m_baza;
    std::unique_ptr<ScriptedSporocila> m_sporocila;
    std::unique_ptr<ScopedSporocila> m_namescena;
    TNastavitveFrm1 *m_dlg = nullptr;
};

void TstNastavitveFrm::initTestCase() {
    // No Secret Service: passwords go into the `pwd` column, where the test can read them.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        // Listens on a free localhost port only to learn its number. The braces then destroy the
        // server, so the port is closed again and a mail sent to it is refused at once.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost));
        g_zaprtaVrata = s.serverPort();
    }
    // These settings stay current for the whole run. privzetaBrezRacuna swaps in empty settings
    // briefly and restores them before checking anything.
    DeploySettings d;
    d.preset_smtp_host = presetHost;
    d.preset_smtp_former_host = formerHost;
    d.preset_smtp_user = presetUser;
    d.preset_smtp_password = presetPass;
    DeploySettings::setCurrent(d);
    m_stanje = std::make_unique<WorkingState>();
    // The mail window is created once on the shared state. init hides it and clears send_test
    // before each test, so one test's click on the test button does not leak into the next.
    m_posta = std::make_unique<TEmailFrm1>(*m_stanje);
}

// The mail window was built on m_stanje, so it is released first.
void TstNastavitveFrm::cleanupTestCase() {
    m_posta.reset();
    m_stanje.reset();
}

void TstNastavitveFrm::init() {
    // A new folder per test means every test starts from an untouched copy of the empty database.
    m_mapa = std::make_unique<QTemporaryDir>();
    QVERIFY(m_mapa->isValid());
    const QString pot = m_mapa->filePath(QStringLiteral("data.mdb"));
    QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot));
    // The copy can keep the source file's restrictive permissions. Owner read and write are set so
    // the read-write open below can succeed.
    QFile::setPermissions(pot, QFile::ReadOwner | QFile::WriteOwner);
    m_baza = std::make_unique<BazaPodjetij>();
    QVERIFY(m_baza->odpri(pot, NacinOdpiranja::BranjePisanje));
    // Every box the dialog raises is appended to m_sporocila->zapisi. Answers are taken from the
    // queues the tests fill before clicking. m_namescena keeps it installed until cleanup.
    m_sporocila = std::make_unique<ScriptedSporocila>();
    m_namescena = std::make_unique<ScopedSporocila>(m_sporocila.get());
    // Resets what earlier tests changed on the shared objects. Pressing V redu sets
    // je_izbrano_Podjetje, and the test button sets send_test and shows the window.
    m_stanje->je_izbrano_Podjetje = false;
    m_posta->send_test = false;
    m_posta->hide();
    m_dlg = new TNastavitveFrm1(*m_stanje);
    m_dlg->nastaviBazo(m_baza.get());
    // Routes the dialog's test-mail request to the shared mail window, with the dialog passed as
    // its owner. testnaPosta and postnoOknoObModalnemDialogu observe the result.
    m_dlg->posljiTestniMail = [this](QDialog *lastnik) { m_posta->pokaziTestniMail(lastnik); };
}

void TstNastavitveFrm::cleanup() {
    // The dialog goes first because it holds pointers to the register and the message sink
    // released below. The installer is reset before the sink it was given.
    delete m_dlg;
    m_dlg = nullptr;
    m_namescena.reset();
    m_sporocila.reset();
    m_baza.reset();
    m_mapa.reset();
}

// Stores the company through the register and returns its new ID, or 0 when shrani returns an
// empty optional.
qint64 TstNastavitveFrm::dodaj(const Podjetje &p) {
    const auto id = m_baza->shrani(p);
    return id.value_or(0);
}

// Waits until the window is active, so later focus checks see the focus the dialog chose on
// opening. A failed QVERIFY here marks the test failed but returns only from this helper.
void TstNastavitveFrm::pokazi() {
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg));
}

// Reads the pwd column with plain SQL, outside BazaPodjetij, so tests see the stored bytes rather
// than the decoded password. The value is the first column of the first row.
QByteArray TstNastavitveFrm::surovPwd(qint64 id) {
    const QString sql = QStringLiteral("SELECT pwd FROM podjetja WHERE ID = %1").arg(id);
    return testi::poizvedba(m_baza->pot(), sql).value(0).value(0).toByteArray();
}

// Types into a field as the user does: select everything, then type over it.
void TstNastavitveFrm::zamenjaj(QLineEdit *polje, const QString &besedilo) {
    polje->setFocus();
    polje->selectAll();
    if (besedilo.isEmpty())
        QTest::keyClick(polje, Qt::Key_Delete);
    else
        vtipkaj(polje, besedilo);
}

// Types a complete company into the fields, as a user does after "Novo".
void TstNastavitveFrm::vpisiPopolno(const QString &ime) {
    // Every value passes the close check. The tax number differs from the fixture's 12345678, so
    // no duplicate-tax question comes up next to a fixture company. Port, security and contact
    // fields keep whatever "Novo" put there.
    const std::pair<QLineEdit *, QString> vnosi[] = {
        {m_dlg->Naziv1, ime},
        {m_dlg->Naslov1, QStringLiteral("Cesta 2, Maribor")},
        {m_dlg->E_mail1, QStringLiteral("info@beta.test")},
        {m_dlg->Davcna1, QStringLiteral("87654321")},
        {m_dlg->Pogodba1, QStringLiteral("987654321")},
        {m_dlg->smtp1, QStringLiteral("smtp.beta.test")}};
    for (const auto &[polje, besedilo] : vnosi)
        zamenjaj(polje, besedilo);
}

// Each row packs the seven enabled flags into a 0/1 string, in the order named by the header
// comment. For example, "1101111" for a shown company means every button except "Shrani".
void TstNastavitveFrm::omogocanje_data() {
    QTest::addColumn<bool>("odprta");
    QTest::addColumn<int>("vrstic");
    QTest::addColumn<int>("stanje");
    QTest::addColumn<QString>("naziv");
    QTest::addColumn<QString>("smtp");
    QTest::addColumn<bool>("prijava");
    QTest::addColumn<QString>("privzeti"); // the deployed preset host
    // novo zbrisi shrani vRedu test prijava privzeto
    QTest::addColumn<QString>("pricakovano");

    // Row states are stored as ints because the data column is declared int. omogocanje converts
    // them back with StanjeVrstice(stanje).
    const int P = int(StanjeVrstice::Prikaz), U = int(StanjeVrstice::Urejanje),
              D = int(StanjeVrstice::Dodajanje);
    QTest::newRow("closed register") << false << 0 << P << ""
                                     << "" << true << presetHost << "0000111";
    // Empty open register in display state: only "Novo", the test button and the preset button are
    // on. "Prijava" is off because the row's login flag is false.
    QTest::newRow("empty register") << true << 0 << P << ""
                                    << "mail.x" << false << presetHost << "1000101";
    QTest::newRow("first company being added") << true << 0 << D << "Alfa"
                                               << "mail.x" << true << presetHost << "1010111";
    QTest::newRow("shown company") << true << 2 << P << "Alfa"
                                   << "mail.x" << true << presetHost << "1101111";
    QTest::newRow("edited company") << true << 2 << U << "Alfa"
                                    << "mail.x" << false << presetHost << "1111101";
    // Compared with the row above ("1111101"), only the third flag drops. Saving needs a name,
    // while V redu stays enabled.
    QTest::newRow("edited without a name") << true << 2 << U << ""
                                           << "mail.x" << false << presetHost << "1101101";
    // A preset or former preset host turns the test button off (fifth flag 0), while the preset
    // button stays on.
    QTest::newRow("preset host") << true << 1 << P << "Alfa" << presetHost << true << presetHost
                                 << "1101011";
    QTest::newRow("former preset host")
        << true << 1 << P << "Alfa" << formerHost << true << presetHost << "1101011";
    // The same host in capitals leaves the test button on ("1101111"), so the preset-host match is
    // case-sensitive.
    QTest::newRow("preset host in capitals")
        << true << 1 << P << "Alfa" << presetHost.toUpper() << true << presetHost << "1101111";
    // With no preset host deployed, the last flag (the preset button) is off.
    QTest::newRow("no preset account deployed") << true << 1 << P << "Alfa"
                                                << "mail.x" << true << QString() << "1101110";
}

void TstNastavitveFrm::omogocanje() {
    QFETCH(bool, odprta);
    QFETCH(int, vrstic);
    QFETCH(int, stanje);
    QFETCH(QString, naziv);
    QFETCH(QString, smtp);
    QFETCH(bool, prijava);
    QFETCH(QString, privzeti);
    QFETCH(QString, pricakovano);

    nastavitve::Okoliscine o;
    o.tabelaOdprta = odprta;
    o.vrstic = vrstic;
    o.stanje = StanjeVrstice(stanje);
    o.polja.ime = naziv;
    o.polja.naslov = QStringLiteral("Cesta 1");
    o.polja.e_mail = QStringLiteral("a@b.test");
    o.polja.smtp = smtp;
    o.polja.user_required = prijava;
    o.privzetiStreznik = privzeti;
    // A former host is only supplied when a preset host is deployed. In the row without one, both
    // stay empty.
    o.prejsnjiStreznik = privzeti.isEmpty() ? QString() : formerHost;
    const nastavitve::Omogoceno r = nastavitve::omogoceno(o);
    const auto znak = [](bool b) { return b ? u'1' : u'0'; };
    // Joins the flags in the same order as the data header, so a mismatch shows which button
    // differs by its position.
    const QString dobljeno = QString() + znak(r.novo) + znak(r.zbrisi) + znak(r.shrani) +
                             znak(r.vRedu) + znak(r.test) + znak(r.prijava) + znak(r.privzeto);
    QCOMPARE(dobljeno, pricakovano);
}

// On an empty register the focus starts on "Novo", and only that button is on. After "Novo", the
// new row has no security ("BREZ"), port 25 and no login. The focus moves to the name, and Add and
// OK stay off until data is entered.
void TstNastavitveFrm::prazenRegister() {
    pokazi();
    QCOMPARE(m_dlg->focusWidget(), m_dlg->New1);
    QVERIFY(m_dlg->New1->isEnabled());
    QVERIFY(!m_dlg->OKBtn1->isEnabled());
    QVERIFY(!m_dlg->Delete1->isEnabled());
    QVERIFY(!m_dlg->Add1->isEnabled());

    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Dodajanje);
    QCOMPARE(m_dlg->sec_type1->currentText(), QStringLiteral("BREZ"));
    QCOMPARE(m_dlg->port1->text(), QStringLiteral("25"));
    QVERIFY(!m_dlg->user_required1->isChecked());
    QVERIFY(!m_dlg->username1->isEnabled());
    QVERIFY(!m_dlg->pass1->isEnabled());
    QCOMPARE(m_dlg->focusWidget(), m_dlg->Naziv1);
    QVERIFY(!m_dlg->Add1->isEnabled());
    QVERIFY(!m_dlg->OKBtn1->isEnabled());
}

void TstNastavitveFrm::vrstniRedInOmejitve() {
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    pokazi();
    const QList<QWidget *> pricakovano = {
        m_dlg->LookupList1,    m_dlg->Naziv1,    m_dlg->Naslov1,    m_dlg->E_mail1,
        m_dlg->Davcna1,        m_dlg->Pogodba1,  m_dlg->DBEdit1,    m_dlg->DBEdit2,
        m_dlg->DBEdit3,        m_dlg->smtp1,     m_dlg->port1,      m_dlg->sec_type1,
        m_dlg->user_required1, m_dlg->username1, m_dlg->pass1,      m_dlg->TestBtn1,
        m_dlg->Add1,           m_dlg->OKBtn1,    m_dlg->DefaultBtn1};
    QList<QWidget *> dobljeno;
    QWidget *w = m_dlg->LookupList1;
    // Walks the circular focus chain from the list back to itself, keeping only widgets that
    // accept Tab. The result is the exact Tab order. "Novo" and delete are left out and can only
    // be reached by mouse.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            dobljeno << w;
        w = w->nextInFocusChain();
    } while (w != m_dlg->LookupList1);
    QCOMPARE(dobljeno, pricakovano);
    QVERIFY(!(m_dlg->New1->focusPolicy() & Qt::TabFocus));
    QVERIFY(!(m_dlg->Delete1->focusPolicy() & Qt::TabFocus));

    // Input is limited to the width of each column of the shipped database.
    QCOMPARE(m_dlg->Davcna1->maxLength(), 8);
    QCOMPARE(m_dlg->Pogodba1->maxLength(), 9);
    QCOMPARE(m_dlg->smtp1->maxLength(), 40);
    QCOMPARE(m_dlg->username1->maxLength(), 40);
    QCOMPARE(m_dlg->pass1->maxLength(), 30);
    // Nine digits are typed; the length limit of 8 drops the ninth.
    zamenjaj(m_dlg->Davcna1, QStringLiteral("123456789"));
    QCOMPARE(m_dlg->Davcna1->text(), QStringLiteral("12345678"));
    // The port takes digits only.
    zamenjaj(m_dlg->port1, QStringLiteral("2a5"));
    // The letter is rejected while the digits on either side are kept, giving "25".
    QCOMPARE(m_dlg->port1->text(), QStringLiteral("25"));
    // Exactly three fixed choices. The values used in this file are BREZ, STARTTLS and SSL/TLS.
    QCOMPARE(m_dlg->sec_type1->count(), 3);
    QVERIFY(!m_dlg->sec_type1->isEditable());
}

// V redu on a new row first saves it and then closes with Accepted. The fields start empty after
// "Novo", so the text is typed without selecting.
void TstNastavitveFrm::vReduShraniNovoPodjetje() {
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    pokazi();
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    const Podjetje b = podjetje(QStringLiteral("Beta d.o.o."));
    // Field by field, as the user goes through them.
    const std::pair<QLineEdit *, QString> vnosi[] = {
        {m_dlg->Naziv1, b.ime},
        {m_dlg->Naslov1, b.naslov},
        {m_dlg->E_mail1, b.e_mail},
        {m_dlg->Davcna1, QStringLiteral("87654321")},
        {m_dlg->Pogodba1, QStringLiteral("4567")},
        {m_dlg->smtp1, QStringLiteral("smtp.beta.test")}};
    for (const auto &[polje, besedilo] : vnosi) {
        polje->setFocus();
        vtipkaj(polje, besedilo);
    }
    QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    const auto vse = m_baza->preberiVse();
    QCOMPARE(vse->size(), std::size_t(2));
    // Assumes the row just added comes last in what preberiVse returns.
    const Podjetje &nova = vse->back();
    QCOMPARE(nova.ime, b.ime);
    // The typed "4567" is left-padded with zeros to nine digits: 4567 → 000004567.
    QCOMPARE(nova.pogodba, QStringLiteral("000004567"));
    QCOMPARE(nova.smtp, QStringLiteral("smtp.beta.test"));
    QCOMPARE(nova.port, 25);
    QCOMPARE(nova.sec_type, QStringLiteral("BREZ"));
    QVERIFY(!nova.user_required);
}

void TstNastavitveFrm::shraniOmogocen_data() {
    QTest::addColumn<QString>("naziv");
    QTest::addColumn<QString>("naslov");
    QTest::addColumn<QString>("email");
    QTest::newRow("all three") << "Alfa d.o.o."
                               << "Cesta 1"
                               << "a@alfa.test";
    QTest::newRow("no name") << ""
                             << "Cesta 1"
                             << "a@alfa.test";
    QTest::newRow("no address") << "Alfa d.o.o."
                                << ""
                                << "a@alfa.test";
    QTest::newRow("no e-mail") << "Alfa d.o.o."
                               << "Cesta 1"
                               << "";
}

// Add is enabled only when name, address and e-mail are all non-empty. Each incomplete row stops
// right after that check. A complete row is saved with defaults port 25 and BREZ. The dialog then
// returns to display state with the focus on the list, and OK and delete become available.
void TstNastavitveFrm::shraniOmogocen() {
    QFETCH(QString, naziv);
    QFETCH(QString, naslov);
    QFETCH(QString, email);
    pokazi();
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    vtipkaj(m_dlg->Naziv1, naziv);
    vtipkaj(m_dlg->Naslov1, naslov);
    vtipkaj(m_dlg->E_mail1, email);
    const bool popolno = !naziv.isEmpty() && !naslov.isEmpty() && !email.isEmpty();
    QCOMPARE(m_dlg->Add1->isEnabled(), popolno);
    if (!popolno)
        return;

    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
    QVERIFY(!m_dlg->Add1->isEnabled());
    QCOMPARE(m_dlg->focusWidget(), m_dlg->LookupList1);
    const auto vse = m_baza->preberiVse();
    QVERIFY(vse);
    QCOMPARE(vse->size(), std::size_t(1));
    QCOMPARE(vse->front().ime, naziv);
    QCOMPARE(vse->front().port, 25);
    QCOMPARE(vse->front().sec_type, QStringLiteral("BREZ"));
    QVERIFY(m_dlg->OKBtn1->isEnabled());
    QVERIFY(m_dlg->Delete1->isEnabled());

    // A change of any field enables it again.
    vtipkaj(m_dlg->DBEdit3, QStringLiteral("041"));
    QVERIFY(m_dlg->Add1->isEnabled());
}

// Each row gives the typed contract number and what the field must show after leaving it by Tab.
// Short values are left-padded to nine zeros: "123" → "000000123", and an empty field → nine
// zeros.
void TstNastavitveFrm::pogodbaDopolnjena_data() {
    QTest::addColumn<QString>("vneseno");
    QTest::addColumn<QString>("pricakovano");
    QTest::newRow("three digits") << "123"
                                  << "000000123";
    QTest::newRow("empty") << ""
                           << "000000000";
    QTest::newRow("eight digits") << "12345678"
                                  << "012345678";
    QTest::newRow("nine digits") << "987654321"
                                 << "987654321";
}

void TstNastavitveFrm::pogodbaDopolnjena() {
    QFETCH(QString, vneseno);
    QFETCH(QString, pricakovano);
    pokazi();
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    m_dlg->Pogodba1->setFocus();
    vtipkaj(m_dlg->Pogodba1, vneseno);
    // Padding happens on leaving the field. Tab lands on DBEdit1, the next field in the Tab order
    // checked in vrstniRedInOmejitve.
    QTest::keyClick(m_dlg->Pogodba1, Qt::Key_Tab);
    QCOMPARE(m_dlg->focusWidget(), m_dlg->DBEdit1);
    QCOMPARE(m_dlg->Pogodba1->text(), pricakovano);
}

// A 3-character contract number stored in the register is shown as-is. Tabbing through the field
// without typing neither pads it nor puts the row into editing, and the stored value stays "123".
void TstNastavitveFrm::pogodbaPrikazaneVrsticeOstane() {
    Podjetje p = podjetje(QStringLiteral("Alfa d.o.o."));
    p.pogodba = QStringLiteral("123");
    dodaj(p);
    pokazi();
    m_dlg->Pogodba1->setFocus();
    QTest::keyClick(m_dlg->Pogodba1, Qt::Key_Tab);
    QCOMPARE(m_dlg->Pogodba1->text(), QStringLiteral("123"));
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
    QCOMPARE(m_baza->preberiVse()->front().pogodba, QStringLiteral("123"));
}

// Each row changes one field of a complete company and presses V redu. The port must have at least
// two digits and a value from 1 to 65535, so "2" and "00" are refused and "25" and "65535" pass.
// The SMTP host needs more than 3 characters. A contract number of zeros is refused, while an
// 8-digit one closes and is shown padded.
void TstNastavitveFrm::zapiranje_data() {
    QTest::addColumn<QString>("polje");
    QTest::addColumn<QString>("vrednost");
    QTest::addColumn<bool>("zapre");
    QTest::addColumn<QString>("pokazano"); // what the field shows after leaving it
    QTest::addColumn<QString>("razlog");   // what the refusal adds about the field
    const QString vrata = QStringLiteral("Vrata za odhodni strežnik morajo biti število od 1 do "
                                         "65535, zapisano z vsaj dvema števkama.");
    QTest::newRow("complete company") << ""
                                      << "" << true << ""
                                      << "";
    QTest::newRow("port of one character") << "port1"
                                           << "2" << false << "2" << vrata;
    QTest::newRow("port of two characters") << "port1"
                                            << "25" << true << "25"
                                            << "";
    QTest::newRow("port 0") << "port1"
                            << "00" << false << "00" << vrata;
    QTest::newRow("no port") << "port1"
                             << "" << false << ""
                             << "Vrata za odhodni strežnik niso vpisana.";
    QTest::newRow("highest port") << "port1"
                                  << "65535" << true << "65535"
                                  << "";
    QTest::newRow("SMTP host of three characters")
        << "smtp1"
        << "abc" << false << "abc"
        << "Strežnik za odhodno pošto (SMTP) mora imeti več kot 3 znake (vpisanih: 3).";
    QTest::newRow("no SMTP host") << "smtp1"
                                  << "" << false << ""
                                  << "Strežnik za odhodno pošto (SMTP) ni vpisan.";
    QTest::newRow("SMTP host of four characters") << "smtp1"
                                                  << "abcd" << true << "abcd"
                                                  << "";
    QTest::newRow("tax number of seven characters")
        << "Davcna1"
        << "1234567" << false << "1234567"
        << "Davčna št. podjetja mora imeti 8 znakov (vpisanih: 7).";
    QTest::newRow("no tax number") << "Davcna1"
                                   << "" << false << ""
                                   << "Davčna št. podjetja ni vpisana.";
    QTest::newRow("contract number of zeros") << "Pogodba1"
                                              << "000000000" << false << "000000000"
                                              << "Št. kolektivne pogodbe ne sme biti 000000000.";
    QTest::newRow("contract number of eight characters") << "Pogodba1"
                                                         << "12345678" << true << "012345678"
                                                         << "";
    QTest::newRow("no name") << "Naziv1"
                             << "" << false << ""
                             << "Naziv podjetja ni vpisan.";
    QTest::newRow("no address") << "Naslov1"
                                << "" << false << ""
                                << "Naslov podjetja ni vpisan.";
    QTest::newRow("no e-mail") << "E_mail1"
                               << "" << false << ""
                               << "E-mail naslov ni vpisan.";
}

// The close check: a refusal names the first field that lacks something, after the general
// sentence, and puts the focus on it; nothing is saved.
void TstNastavitveFrm::zapiranje() {
    // The row's field name is mapped to its widget. The empty name of the complete-company row
    // skips the edit and just presses V redu.
    QFETCH(QString, polje);
    QFETCH(QString, vrednost);
    QFETCH(bool, zapre);
    QFETCH(QString, pokazano);
    QFETCH(QString, razlog);
    const qint64 id = dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    pokazi();
    QLineEdit *e = nullptr;
    if (!polje.isEmpty()) {
        const std::pair<const char *, QLineEdit *> polja[] = {
            {"port1", m_dlg->port1},       {"smtp1", m_dlg->smtp1},   {"Davcna1", m_dlg->Davcna1},
            {"Pogodba1", m_dlg->Pogodba1}, {"Naziv1", m_dlg->Naziv1}, {"Naslov1", m_dlg->Naslov1},
            {"E_mail1", m_dlg->E_mail1}};
        for (const auto &[ime, w] : polja) {
            if (polje == QLatin1String(ime))
                e = w;
        }
        QVERIFY(e);
        zamenjaj(e, vrednost);
        // Confirms the field holds the typed value, not a truncated one, so the close check sees
        // exactly the row's value.
        QCOMPARE(e->text(), vrednost);
    }

    QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    // Set even when the close is refused, because V redu marks the company chosen before the check
    // runs.
    QVERIFY(m_stanje->je_izbrano_Podjetje);
    if (zapre) {
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
        QVERIFY(m_sporocila->zapisi.empty());
        // A row left in editing was saved as shown.
        QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
        // The saved row must equal the fields on screen with the ID added, so an edit pending at
        // close is written on close.
        Podjetje prikazano = m_dlg->polja();
        prikazano.ID = id;
        QCOMPARE(*m_baza->preberi(id), prikazano);
        if (polje == QLatin1String("Pogodba1"))
            QCOMPARE(m_dlg->Pogodba1->text(), pokazano);
    } else {
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(m_sporocila->zapisi.size(), std::size_t(1));
        QVERIFY(!m_sporocila->zapisi.front().jeVprasanje);
        // The message is the fixed general text, using \r line breaks, followed by the row's
        // reason.
        QCOMPARE(m_sporocila->zapisi.front().besedilo,
                 QStringLiteral("Prosim vpišite vse potrebne podatke!\r\rPotrebni podatki:\r("
                                "naziv, naslov, elektronski naslov, davčna številka in številka "
                                "pogodbe, SMTP naslov, ...)\r\r") +
                     razlog);
        QCOMPARE(m_dlg->focusWidget(), e);
        QCOMPARE(e->text(), pokazano);
        // Nothing was saved.
        Podjetje shranjeno = podjetje(QStringLiteral("Alfa d.o.o."));
        shranjeno.ID = id;
        QCOMPARE(*m_baza->preberi(id), shranjeno);
    }
}

// Two fields wrong: the first in the dialog's order is named.
void TstNastavitveFrm::prvoNepopolnoPolje() {
    // Calls the rule directly with the port text as the second argument. With both the SMTP host
    // "ab" and the tax number "123" wrong, the tax field is named, so it is checked before the
    // host.
    Podjetje p = podjetje(QStringLiteral("Alfa d.o.o."));
    p.smtp = QStringLiteral("ab");
    p.davcna = QStringLiteral("123");
    const std::optional<nastavitve::NepopolnoPolje> n = nastavitve::prvoNepopolno(p, u"25"_qs);
    QVERIFY(n);
    QCOMPARE(QLatin1String(n->kontrola), QLatin1String("Davcna1"));
    p.davcna = QStringLiteral("12345678");
    // With the tax number fixed and port "2" also wrong, the SMTP host is named, so the host is
    // checked before the port.
    QCOMPARE(QLatin1String(nastavitve::prvoNepopolno(p, u"2"_qs)->kontrola),
             QLatin1String("smtp1"));
    // A contract number of another length comes only from the register, never typed.
    p.pogodba = QStringLiteral("1234");
    // The host and port are still wrong here, yet the 4-character contract number is reported, so
    // the contract number is checked before both.
    QCOMPARE(nastavitve::prvoNepopolno(p, u"2"_qs)->razlog,
             u"Št. kolektivne pogodbe mora imeti 9 znakov (vpisanih: 4)."_qs);
    p.pogodba = QStringLiteral("123456789");
    p.smtp = QStringLiteral("smtp.podjetje.si");
    // With every field valid, no field is returned.
    QVERIFY(!nastavitve::prvoNepopolno(p, u"25"_qs));
}

// "novo" types a new company; "urejeno" changes the tax number of the company shown. Each case is
// answered both ways.
void TstNastavitveFrm::istaDavcna_data() {
    QTest::addColumn<QString>("primer");
    QTest::addColumn<bool>("odgovor");
    QTest::newRow("new company, Da saves") << "novo" << true;
    QTest::newRow("new company, Ne keeps it unsaved") << "novo" << false;
    QTest::newRow("tax number changed, Ne") << "urejeno" << false;
    QTest::newRow("tax number changed, Da") << "urejeno" << true;
}

// A tax number another company of the register has is asked about before saving; No saves
// nothing and puts the focus on it. A company whose own number stays is not asked about.
void TstNastavitveFrm::istaDavcna() {
    QFETCH(QString, primer);
    QFETCH(bool, odgovor);
    // Two companies with different tax numbers. Marking a company chosen with trenutniID on the
    // second makes the dialog open on it, as odpiranjeNaIzbranem shows.
    Podjetje alfa = podjetje(QStringLiteral("Alfa d.o.o."));
    alfa.davcna = QStringLiteral("11111111");
    Podjetje beta = podjetje(QStringLiteral("Beta d.o.o."));
    beta.davcna = QStringLiteral("22222222");
    dodaj(alfa);
    const qint64 idBeta = dodaj(beta);
    m_stanje->je_izbrano_Podjetje = true;
    m_baza->trenutniID = idBeta;
    const std::vector<Podjetje> prej = *m_baza->preberiVse();
    pokazi();
    if (primer == u"novo") {
        QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
        vpisiPopolno(QStringLiteral("Gama d.o.o."));
    }
    // Both cases end with a tax number equal to the other company's, which triggers the duplicate
    // question on Add.
    zamenjaj(m_dlg->Davcna1, QStringLiteral("11111111"));
    m_sporocila->odgovori = {odgovor};
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    QCOMPARE(m_sporocila->besedila(),
             QStringList{u"Davčno številko 11111111 ima v registru že podjetje 'Alfa d.o.o.'.\r"
                         u"Želite podjetje vseeno shraniti?"_qs});
    QCOMPARE(m_sporocila->zapisi.front().vrsta, VrstaVprasanja::Opozorilo);
    const std::vector<Podjetje> po = *m_baza->preberiVse();
    if (!odgovor) {
        // After No, nothing is written, the row stays unsaved, and the focus goes to the tax field
        // for correction.
        QCOMPARE(po, prej);
        QVERIFY(m_dlg->stanje() != StanjeVrstice::Prikaz);
        QCOMPARE(m_dlg->focusWidget(), static_cast<QWidget *>(m_dlg->Davcna1));
        return;
    }
    // After Yes, a new company adds one row while an edit adds none. Either way, two rows now
    // share the number.
    QCOMPARE(po.size(), prej.size() + (primer == u"novo" ? 1 : 0));
    QCOMPARE(std::count_if(po.begin(), po.end(),
                           [](const Podjetje &p) { return p.davcna == u"11111111"; }),
             2);
    // Saved again with its number unchanged: no question.
    m_sporocila->zapisi.clear();
    // Reopens the dialog on the row just saved. Changing only its phone and saving must raise no
    // question, even though the other company still has the same tax number.
    const auto it = std::find_if(po.begin(), po.end(), [&](const Podjetje &p) {
        return p.ime == (primer == u"novo" ? u"Gama d.o.o."_qs : u"Beta d.o.o."_qs);
    });
    QVERIFY(it != po.end());
    m_baza->trenutniID = it->ID;
    // reject hides the dialog, so pokazi can show it again and open on the new trenutniID.
    m_dlg->reject();
    pokazi();
    zamenjaj(m_dlg->DBEdit3, QStringLiteral("041 999 999"));
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    QVERIFY(m_sporocila->zapisi.empty());
}

void TstNastavitveFrm::modalnoZapiranjeZOK() {
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    // Escape is an attempt to close too: refused while the port is too short.
    bool zavrnjeno = false;
    // The lambda runs inside the event loop of exec, since exec blocks until the dialog closes.
    // Typing "8" leaves a one-digit port, so Escape is refused and the dialog stays visible.
    // Appending "0" makes "80", and V redu then closes with Accepted.
    QTimer::singleShot(0, m_dlg, [&] {
        m_dlg->port1->setFocus();
        m_dlg->port1->selectAll();
        vtipkaj(m_dlg->port1, QStringLiteral("8"));
        QTest::keyClick(m_dlg, Qt::Key_Escape);
        zavrnjeno = m_dlg->isVisible();
        vtipkaj(m_dlg->port1, QStringLiteral("0"));
        QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    });
    QCOMPARE(m_dlg->exec(), int(QDialog::Accepted));
    QVERIFY(zavrnjeno);
    // The only message is the refusal that followed Escape.
    QCOMPARE(m_sporocila->zapisi.size(), std::size_t(1));
    QCOMPARE(m_baza->preberiVse()->front().port, 80);
}

// Without an open register nothing can be entered; the dialog must still let the user out.
void TstNastavitveFrm::brezZbirke() {
    // This dialog has no register attached. It runs on the stack so the m_dlg from init stays
    // untouched.
    TNastavitveFrm1 dlg(*m_stanje);
    QTimer::singleShot(0, &dlg, [&] {
        QVERIFY(!dlg.New1->isEnabled());
        QVERIFY(!dlg.OKBtn1->isEnabled());
        // Escape must reject without raising any box.
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(m_sporocila->zapisi.empty());
}

void TstNastavitveFrm::gesloOstanePoDvehShranjevanjih() {
    pokazi();
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    vtipkaj(m_dlg->Naziv1, QStringLiteral("Alfa d.o.o."));
    vtipkaj(m_dlg->Naslov1, QStringLiteral("Cesta 1"));
    vtipkaj(m_dlg->E_mail1, QStringLiteral("a@alfa.test"));
    // Ticking the login box enables the user and password fields.
    QTest::mouseClick(m_dlg->user_required1, Qt::LeftButton);
    QVERIFY(m_dlg->pass1->isEnabled());
    vtipkaj(m_dlg->username1, QStringLiteral("alfa"));
    const QString geslo = QStringLiteral("Geslo-ž€9");
    vtipkaj(m_dlg->pass1, geslo);
    // The password field masks each UTF-16 unit. "Geslo-ž€9" has 9 units, so it shows 9 asterisks.
    QCOMPARE(m_dlg->pass1->displayText(), QString(geslo.size(), u'*'));
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);

    const auto vse = m_baza->preberiVse();
    QCOMPARE(vse->size(), std::size_t(1));
    const qint64 id = vse->front().ID;
    const QByteArray prvic = surovPwd(id);
    // The raw column must hold the EnDeCrypt form of the password, read through izSurovihBajtov.
    // After the save, the field still shows the plain password.
    QCOMPARE(izSurovihBajtov(prvic), std::optional<QString>(EnDeCrypt(geslo)));
    QCOMPARE(m_dlg->pass1->text(), geslo);

    // Save again with only the telephone changed.
    vtipkaj(m_dlg->DBEdit3, QStringLiteral("01 111"));
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    // A second save that touches only the phone must leave the raw password bytes identical to the
    // first save.
    QCOMPARE(surovPwd(id), prvic);
    QCOMPARE(m_baza->preberi(id)->geslo, geslo);
    QCOMPARE(m_baza->preberi(id)->k_tel, QStringLiteral("01 111"));
}

void TstNastavitveFrm::brisanje_data() {
    QTest::addColumn<bool>("odgovor");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// Each row answers the delete confirmation with Yes or No.
void TstNastavitveFrm::brisanje() {
    QFETCH(bool, odgovor);
    dodaj(podjetje(QStringLiteral("Beta d.o.o.")));
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    // Listing is by name, so the company added first sits in row 1.
    pokazi();
    // Listed by name; Beta is the second.
    QCOMPARE(m_dlg->LookupList1->count(), 2);
    m_dlg->LookupList1->setCurrentRow(1);
    QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Beta d.o.o."));

    m_sporocila->odgovori = {odgovor};
    QTest::mouseClick(m_dlg->Delete1, Qt::LeftButton);
    QCOMPARE(m_sporocila->zapisi.size(), std::size_t(1));
    QVERIFY(m_sporocila->zapisi.front().jeVprasanje);
    // Delete always asks a confirmation naming the company, whatever the answer.
    QCOMPARE(m_sporocila->zapisi.front().vrsta, VrstaVprasanja::Potrditev);
    QCOMPARE(m_sporocila->zapisi.front().besedilo,
             QStringLiteral("Ste prepričani da želite brisati podjetje 'Beta d.o.o.'?"));

    const auto vse = m_baza->preberiVse();
    // With Yes, one row is left and shown. With No, both stay and the chosen one remains on
    // screen.
    QCOMPARE(vse->size(), odgovor ? std::size_t(1) : std::size_t(2));
    QCOMPARE(m_dlg->LookupList1->count(), int(vse->size()));
    if (odgovor) {
        QCOMPARE(vse->front().ime, QStringLiteral("Alfa d.o.o."));
        QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Alfa d.o.o."));
    } else {
        QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Beta d.o.o."));
    }
}

void TstNastavitveFrm::privzetaNastavitev_data() {
    QTest::addColumn<bool>("odgovor");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// The preset button asks for confirmation. No leaves the shown row, its host and the test button
// as they were.
void TstNastavitveFrm::privzetaNastavitev() {
    QFETCH(bool, odgovor);
    const Podjetje prej = podjetje(QStringLiteral("Alfa d.o.o."));
    const qint64 id = dodaj(prej);
    pokazi();
    QVERIFY(m_dlg->TestBtn1->isEnabled());
    m_sporocila->odgovori = {odgovor};
    QTest::mouseClick(m_dlg->DefaultBtn1, Qt::LeftButton);
    QCOMPARE(m_sporocila->besedila(),
             QStringList{QStringLiteral("Nastavitve za pošiljanje elektronske pošte se nastavijo "
                                        "privzete. Ste prepričani?")});
    QCOMPARE(m_sporocila->zapisi.front().vrsta, VrstaVprasanja::Potrditev);
    if (!odgovor) {
        QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
        QCOMPARE(m_dlg->smtp1->text(), prej.smtp);
        QVERIFY(m_dlg->TestBtn1->isEnabled());
        return;
    }
    // Yes fills in the deployed host and password and puts the row into editing. The test button
    // goes off because the host is now the preset one.
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Urejanje);
    QVERIFY(!m_dlg->TestBtn1->isEnabled());
    QCOMPARE(m_dlg->smtp1->text(), presetHost);
    QCOMPARE(m_dlg->pass1->text(), presetPass);
    // Saving writes the preset account with port 25, BREZ, login required and the preset user. The
    // company's own data stays, and the password is stored in EnDeCrypt form.
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);

    const Podjetje po = *m_baza->preberi(id);
    QCOMPARE(po.smtp, presetHost);
    QCOMPARE(po.port, 25);
    QCOMPARE(po.sec_type, QStringLiteral("BREZ"));
    QVERIFY(po.user_required);
    QCOMPARE(po.username, presetUser);
    QCOMPARE(po.geslo, presetPass);
    QCOMPARE(izSurovihBajtov(surovPwd(id)), std::optional<QString>(EnDeCrypt(presetPass)));
    QCOMPARE(po.ime, prej.ime);
    QCOMPARE(m_dlg->smtp1->text(), presetHost);
    QVERIFY(!m_dlg->TestBtn1->isEnabled());
}

void TstNastavitveFrm::testnaPosta_data() {
    QTest::addColumn<bool>("prijava");
    QTest::newRow("login required") << true;
    QTest::newRow("tick cleared") << false;
}

// Each row runs the test mail with login required, or with the login tick cleared first.
void TstNastavitveFrm::testnaPosta() {
    QFETCH(bool, prijava);
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    // Placeholder mail settings in the shared state prove that the test button overwrites every
    // one of them.
    m_stanje->email_smtp = QStringLiteral("prejsnji.streznik.test");
    m_stanje->email_username = QStringLiteral("prejsnji");
    m_stanje->email_password = QStringLiteral("prejsnje");
    pokazi();
    // Types the closed port, except that if it happens to be 465, 466 is used instead.
    const QString vrata = QString::number(g_zaprtaVrata == 465 ? 466 : g_zaprtaVrata);
    zamenjaj(m_dlg->port1, vrata);
    m_dlg->sec_type1->setCurrentText(QStringLiteral("SSL/TLS"));
    // Clearing the tick disables user and password, and the test must then pass empty ones.
    if (!prijava) {
        QTest::mouseClick(m_dlg->user_required1, Qt::LeftButton);
        QVERIFY(!m_dlg->username1->isEnabled());
        QVERIFY(!m_dlg->pass1->isEnabled());
    }

    // What the mail window finds when it is shown.
    struct ObPrikazu : QObject {
        // Captures send_test and the modality at the moment the Show event arrives. Returning
        // false lets the window handle the event normally.
        explicit ObPrikazu(TEmailFrm1 *o) : okno(o) {}
        TEmailFrm1 *okno;
        bool prikazano = false;
        bool sendTest = false;
        bool modalno = true;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Show) {
                prikazano = true;
                sendTest = okno->send_test;
                modalno = okno->isModal();
            }
            return false;
        }
    } ob(m_posta.get());
    // The filter is removed right after the click because ob lives only in this function.
    m_posta->installEventFilter(&ob);
    QTest::mouseClick(m_dlg->TestBtn1, Qt::LeftButton);
    m_posta->removeEventFilter(&ob);

    QVERIFY(ob.prikazano);
    QVERIFY(ob.sendTest);
    QVERIFY(!ob.modalno);
    // The shared state takes the dialog's current, unsaved values: the fixture's e-mail and host,
    // the typed port, and the newly chosen SSL/TLS.
    QCOMPARE(m_stanje->email, QStringLiteral("info@podjetje.test"));
    QCOMPARE(m_stanje->email_smtp, QStringLiteral("127.0.0.1"));
    QCOMPARE(m_stanje->email_port, vrata.toInt());
    QCOMPARE(m_stanje->email_sec_type, QStringLiteral("SSL/TLS"));
    QCOMPARE(m_stanje->email_user_required, prijava);
    QCOMPARE(m_stanje->email_username, prijava ? QStringLiteral("ana") : QString());
    QCOMPARE(m_stanje->email_password, prijava ? QStringLiteral("Skrivnost€1") : QString());
    QVERIFY(m_dlg->isVisible());
    // The test saved nothing; the dialog's values stay as they are.
    QCOMPARE(m_baza->preberiVse()->front().sec_type, QStringLiteral("STARTTLS"));
    QCOMPARE(m_dlg->sec_type1->currentText(), QStringLiteral("SSL/TLS"));
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Urejanje);
    // Hidden so the next test starts with the mail window closed.
    m_posta->hide();
}

// While this dialog runs modally, the mail window it shows takes the user's clicks.
void TstNastavitveFrm::postnoOknoObModalnemDialogu() {
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    // The button is a child of the shared mail window. The unique_ptr deletes it when this test
    // ends, so later tests see the window without it.
    auto *gumb = new QPushButton(QStringLiteral("Zapri"), m_posta.get());
    const std::unique_ptr<QPushButton> pospravi(gumb);
    int klikov = 0;
    connect(gumb, &QPushButton::clicked, this, [&] { ++klikov; });
    bool prikazano = false;
    // Runs inside exec. It opens the mail window from the modal dialog and clicks the button
    // through the window handle, at the button's centre mapped into window coordinates. It then
    // hides the mail window and accepts the dialog.
    QTimer::singleShot(0, m_dlg, [&] {
        QTest::mouseClick(m_dlg->TestBtn1, Qt::LeftButton);
        prikazano = m_posta->isVisible();
        // Through the window system, where a window blocked by a modal dialog gets no clicks.
        QTest::mouseClick(m_posta->windowHandle(), Qt::LeftButton, {},
                          gumb->mapTo(m_posta.get(), gumb->rect().center()));
        m_posta->hide();
        QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    });
    QCOMPARE(m_dlg->exec(), int(QDialog::Accepted));
    QVERIFY(prikazano);
    // Exactly one click shows the mail window took input while the modal dialog was running.
    QCOMPARE(klikov, 1);
}

// Rows 0 to 7 index the first eight fields of the sequence in enterPremakne. Each row's successor,
// up to index 8, must exist.
void TstNastavitveFrm::enterPremakne_data() {
    QTest::addColumn<int>("mesto");
    for (int i = 0; i < 8; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

void TstNastavitveFrm::enterPremakne() {
    QFETCH(int, mesto);
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    pokazi();
    // Nine fields in Enter order. The last, smtp1, is only a target here; Enter inside it is
    // covered by kliki.
    QWidget *zaporedje[] = {m_dlg->Naziv1,  m_dlg->Naslov1,  m_dlg->E_mail1,
                            m_dlg->Davcna1, m_dlg->Pogodba1, m_dlg->DBEdit1,
                            m_dlg->DBEdit2, m_dlg->DBEdit3,  m_dlg->smtp1};
    zaporedje[mesto]->setFocus();
    QTest::keyClick(zaporedje[mesto], Qt::Key_Return);
    // Return moves to the next field in this sequence without closing the dialog.
    QCOMPARE(m_dlg->focusWidget(), zaporedje[mesto + 1]);
    QVERIFY(m_dlg->isVisible());
}

// A click in the tax field leaves the cursor at 0 with nothing selected. A click in the contract
// field selects its whole text, and a second click keeps that selection.
void TstNastavitveFrm::kliki() {
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    pokazi();
    QTest::mouseClick(m_dlg->Davcna1, Qt::LeftButton, {}, m_dlg->Davcna1->rect().center());
    QCOMPARE(m_dlg->Davcna1->cursorPosition(), 0);
    QVERIFY(!m_dlg->Davcna1->hasSelectedText());
    QTest::mouseClick(m_dlg->Pogodba1, Qt::LeftButton, {}, m_dlg->Pogodba1->rect().center());
    QCOMPARE(m_dlg->Pogodba1->selectedText(), QStringLiteral("000000123"));
    // A second click keeps the whole text selected.
    QTest::mouseClick(m_dlg->Pogodba1, Qt::LeftButton, {}, m_dlg->Pogodba1->rect().center());
    QCOMPARE(m_dlg->Pogodba1->selectedText(), QStringLiteral("000000123"));
    // Enter in the SMTP field does not move on and presses no button.
    m_dlg->smtp1->setFocus();
    // Return here neither moves the focus nor triggers the test mail or any button.
    QTest::keyClick(m_dlg->smtp1, Qt::Key_Return);
    QCOMPARE(m_dlg->focusWidget(), m_dlg->smtp1);
    QVERIFY(m_dlg->isVisible());
    QVERIFY(!m_posta->isVisible());
    // Enter on a focused button presses it.
    m_dlg->OKBtn1->setFocus();
    // With V redu focused, Return presses it and the dialog is accepted.
    QTest::keyClick(m_dlg->OKBtn1, Qt::Key_Return);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
}

void TstNastavitveFrm::odpiranjeNaIzbranem_data() {
    QTest::addColumn<bool>("izbrano");
    QTest::newRow("company chosen in this run") << true;
    QTest::newRow("nothing chosen yet") << false;
}

// Three companies are added out of name order, and trenutniID points at the middle one. When
// je_izbrano_Podjetje is set, the dialog opens on that company; otherwise it opens on the first by
// name. Either way, the list holds the focus and is sorted by name.
void TstNastavitveFrm::odpiranjeNaIzbranem() {
    QFETCH(bool, izbrano);
    dodaj(podjetje(QStringLiteral("Gama d.o.o.")));
    const qint64 beta = dodaj(podjetje(QStringLiteral("Beta d.o.o.")));
    dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    m_baza->trenutniID = beta;
    m_stanje->je_izbrano_Podjetje = izbrano;
    pokazi();
    QCOMPARE(m_dlg->focusWidget(), m_dlg->LookupList1);
    QVERIFY(!m_dlg->Add1->isEnabled());
    QCOMPARE(m_dlg->LookupList1->item(0)->text(), QStringLiteral("Alfa d.o.o."));
    QCOMPARE(m_dlg->LookupList1->item(2)->text(), QStringLiteral("Gama d.o.o."));
    const QString pricakovano = izbrano ? QStringLiteral("Beta d.o.o.") : "Alfa d.o.o.";
    QCOMPARE(m_dlg->Naziv1->text(), pricakovano);
    QCOMPARE(m_dlg->LookupList1->currentItem()->text(), pricakovano);
    // Opening the dialog switches the register to name order.
    QVERIFY(m_baza->poImenu);
}

// Editing the shown company's surname puts it into editing. Choosing another row saves that edit
// first, then shows the new company and makes it current.
void TstNastavitveFrm::menjavaPodjetjaShrani() {
    const qint64 alfa = dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    const qint64 beta = dodaj(podjetje(QStringLiteral("Beta d.o.o.")));
    pokazi();
    QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Alfa d.o.o."));
    zamenjaj(m_dlg->DBEdit2, QStringLiteral("Kovač"));
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Urejanje);
    m_dlg->LookupList1->setCurrentRow(1);
    QCOMPARE(m_baza->preberi(alfa)->k_priimek, QStringLiteral("Kovač"));
    QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Beta d.o.o."));
    QCOMPARE(m_baza->trenutniID, beta);
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);

    // "Novo" leaves a changed row the same way.
    zamenjaj(m_dlg->DBEdit1, QStringLiteral("Eva"));
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    QCOMPARE(m_baza->preberi(beta)->k_ime, QStringLiteral("Eva"));
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Dodajanje);
    // An untouched new row is dropped when another company is chosen.
    m_dlg->LookupList1->setCurrentRow(0);
    QCOMPARE(m_baza->preberiVse()->size(), std::size_t(2));
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
}

// A save the database refuses is reported with the database's own reason after a Slovenian
// sentence, and leaves the row on screen as it was edited.
void TstNastavitveFrm::napakaPriShranjevanju() {
    const qint64 alfa = dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    dodaj(podjetje(QStringLiteral("Beta d.o.o.")));
    // A trigger rejects every UPDATE on podjetja with the text 'zavrnjeno'. Saving the existing
    // row fails, while the rows added above are already in place.
    QVERIFY(testi::izvedi(m_baza->pot(),
                          {QStringLiteral("CREATE TRIGGER zavrni BEFORE UPDATE ON podjetja "
                                          "BEGIN SELECT RAISE(ABORT, 'zavrnjeno'); END")}));
    pokazi();
    zamenjaj(m_dlg->DBEdit2, QStringLiteral("Kovač"));
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    // After the failure, the row stays in editing with the typed surname, and Add stays on so the
    // user can retry.
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Urejanje);
    QCOMPARE(m_dlg->DBEdit2->text(), QStringLiteral("Kovač"));
    QVERIFY(m_dlg->Add1->isEnabled());
    QCOMPARE(m_sporocila->zapisi.size(), std::size_t(1));
    QVERIFY(!m_sporocila->zapisi[0].jeVprasanje);
    QVERIFY(m_sporocila->zapisi[0].besedilo.startsWith(u"Podatkov ni mogoče shraniti: "));
    QVERIFY(m_sporocila->zapisi[0].besedilo.contains(u"zavrnjeno"));

    // Choosing another company keeps the edited one on screen and marked in the list.
    QListWidget *seznam = m_dlg->LookupList1;
    // Changing rows tries to save first. That save fails, so the selection returns to row 0 and
    // the edited company stays shown.
    seznam->setCurrentRow(1);
    QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Alfa d.o.o."));
    QCOMPARE(seznam->currentRow(), 0);
    // A mouse click selects the clicked row after the change is refused: the mark comes back.
    QTest::mouseClick(seznam->viewport(), Qt::LeftButton, {},
                      seznam->visualItemRect(seznam->item(1)).center());
    // The restored mark may only appear after the click's events are processed, so QTRY_COMPARE
    // keeps polling until only row 0 is selected.
    QTRY_COMPARE(seznam->selectedItems(), QList<QListWidgetItem *>{seznam->item(0)});
    QCOMPARE(seznam->currentRow(), 0);
    QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Alfa d.o.o."));
    QCOMPARE(m_dlg->DBEdit2->text(), QStringLiteral("Kovač"));

    // "V redu" does not close over the unsaved row.
    QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    QVERIFY(m_dlg->isVisible());
    // Four failure messages in total: Add, the row change, the mouse click, and this V redu, one
    // each.
    QCOMPARE(m_sporocila->zapisi.size(), std::size_t(4));
    for (const auto &z : m_sporocila->zapisi)
        QVERIFY(z.besedilo.startsWith(u"Podatkov ni mogoče shraniti: "));
    // The register still holds the fixture's surname, because no UPDATE got through.
    QCOMPARE(m_baza->preberi(alfa)->k_priimek, QStringLiteral("Novak"));
}

void TstNastavitveFrm::zapiranjeNaVseNacine_data() {
    QTest::addColumn<bool>("escape"); // else the window's close (title-bar button, Alt+F4)
    QTest::addColumn<QString>("primer");
    QTest::addColumn<int>("odgovor");
    QTest::addColumn<bool>("vprasano");
    QTest::addColumn<QString>("nepopolno"); // the close check's message follows, naming this
    QTest::addColumn<int>("rezultat");      // -1: the dialog stays open
    QTest::addColumn<QString>("shranjeno"); // name of the company saved last; empty: none

    // Answers are stored as ints in the data column and turned back into Sporocila::Odgovor before
    // use.
    const int da = int(Sporocila::Odgovor::Da), ne = int(Sporocila::Odgovor::Ne),
              preklici = int(Sporocila::Odgovor::Preklici);
    const int ok = QDialog::Accepted, nazaj = QDialog::Rejected;
    // Every case runs twice, once with Escape and once with close(). Row names get a prefix so the
    // two sets differ.
    for (const bool escape : {true, false}) {
        const QString nacin = escape ? QStringLiteral("Escape: ") : QStringLiteral("close: ");
        auto vrstica = [&](const char *ime) -> QTestData & {
            return QTest::newRow(qPrintable(nacin + QLatin1String(ime)));
        };
        const QString brez;
        vrstica("first company typed, save")
            << escape << "prvo" << da << true << brez << ok << "Beta d.o.o.";
        // After "Ne", the typed first company is dropped. The close check then finds no name in
        // the empty register and keeps the dialog open.
        vrstica("first company typed, do not save")
            << escape << "prvo" << ne << true << QStringLiteral("Naziv podjetja ni vpisan.") << -1
            << "";
        vrstica("first company typed, cancel")
            << escape << "prvo" << preklici << true << brez << -1 << "";
        vrstica("company edited, save")
            << escape << "urejeno" << da << true << brez << ok << "Alfa d.o.o.";
        // Dropping the edit of an existing, complete company lets the dialog close as Rejected
        // with nothing saved.
        vrstica("company edited, do not save")
            << escape << "urejeno" << ne << true << brez << nazaj << "";
        vrstica("company edited, cancel")
            << escape << "urejeno" << preklici << true << brez << -1 << "";
        // "Da" runs the save path, whose close check refuses the 7-character tax number, so
        // nothing is written and the dialog stays open.
        vrstica("edited to incomplete, save")
            << escape << "nepopolno" << da << true
            << QStringLiteral("Davčna št. podjetja mora imeti 8 znakov (vpisanih: 7).") << -1 << "";
        // With no pending change there is no question, and the dialog closes as Rejected.
        vrstica("nothing changed")
            << escape << "nespremenjeno" << da << false << brez << nazaj << "";
    }
}

// Every way of closing runs the close check, and unsaved changes are kept or dropped only as
// the user answers.
void TstNastavitveFrm::zapiranjeNaVseNacine() {
    QFETCH(bool, escape);
    QFETCH(QString, primer);
    QFETCH(int, odgovor);
    QFETCH(bool, vprasano);
    QFETCH(QString, nepopolno);
    QFETCH(int, rezultat);
    QFETCH(QString, shranjeno);

    // A company is only added beforehand when the case is not the first-company case. alfa stays 0
    // otherwise.
    const bool prvo = primer == QLatin1String("prvo");
    qint64 alfa = 0;
    if (!prvo)
        alfa = dodaj(podjetje(QStringLiteral("Alfa d.o.o.")));
    const std::vector<Podjetje> prej = *m_baza->preberiVse();
    pokazi();
    if (prvo) {
        QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
        vpisiPopolno(QStringLiteral("Beta d.o.o."));
    } else if (primer == QLatin1String("urejeno")) {
        zamenjaj(m_dlg->DBEdit3, QStringLiteral("041 999 999"));
    } else if (primer == QLatin1String("nepopolno")) {
        zamenjaj(m_dlg->Davcna1, QStringLiteral("1234567"));
    }
    // Snapshot of the fields before closing, used to check what was saved or kept.
    const Podjetje vpisano = m_dlg->polja();
    m_sporocila->odgovoriSPreklicem = {Sporocila::Odgovor(odgovor)};

    // Escape goes to whichever widget has focus, as a user's key press would. close() takes the
    // same route as the title-bar button or Alt+F4.
    if (escape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        m_dlg->close();

    QStringList pricakovano;
    if (vprasano)
        pricakovano << nastavitve::vprasanjeNeshranjeno;
    // The close check's message follows the question when the row's fourth column names a field.
    if (!nepopolno.isEmpty())
        pricakovano << nastavitve::sporociloNepopolno + u"\r\r"_qs + nepopolno;
    QCOMPARE(m_sporocila->besedila(), pricakovano);
    QCOMPARE(m_dlg->isVisible(), rezultat == -1);
    if (rezultat != -1)
        QCOMPARE(m_dlg->result(), rezultat);
    // "Da" does what "V redu" does, which marks the company chosen before the close check.
    QCOMPARE(m_stanje->je_izbrano_Podjetje, vprasano && odgovor == int(Sporocila::Odgovor::Da));

    const std::vector<Podjetje> po = *m_baza->preberiVse();
    if (shranjeno.isEmpty()) {
        QCOMPARE(po, prej);
    } else {
        const auto it = std::find_if(po.begin(), po.end(),
                                     [&](const Podjetje &p) { return p.ime == shranjeno; });
        QVERIFY(it != po.end());
        Podjetje pricakovan = vpisano;
        // A first company gets its ID from the stored row. An edited one keeps the ID it was added
        // with.
        pricakovan.ID = prvo ? it->ID : alfa;
        QCOMPARE(*it, pricakovan);
    }
    if (odgovor == int(Sporocila::Odgovor::Preklici)) {
        // Nothing was dropped: the fields still hold what was typed.
        QCOMPARE(m_dlg->polja(), vpisano);
        QVERIFY(m_dlg->stanje() != StanjeVrstice::Prikaz);
    }
}

// A port must be at least two characters, digits only, and valued from 1 to 65535. "0025" passes
// as 25, and "00" fails as 0. 70000 fails: reduced to 16 bits it becomes 70000 − 65536 = 4464. A
// sign or a leading blank is refused.
void TstNastavitveFrm::vrata_data() {
    QTest::addColumn<QString>("vrata");
    QTest::addColumn<bool>("sprejeto");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one character") << "2" << false;
    QTest::newRow("25") << "25" << true;
    QTest::newRow("with leading zeros") << "0025" << true;
    QTest::newRow("0") << "00" << false;
    QTest::newRow("highest") << "65535" << true;
    QTest::newRow("one above") << "65536" << false;
    QTest::newRow("70000 (would send to 4464)") << "70000" << false;
    QTest::newRow("negative") << "-25" << false;
    QTest::newRow("plus sign") << "+25" << false;
    QTest::newRow("blank in front") << " 25" << false;
    QTest::newRow("not a number") << "2a" << false;
}

void TstNastavitveFrm::vrata() {
    QFETCH(QString, vrata);
    QFETCH(bool, sprejeto);
    Podjetje p = podjetje(QStringLiteral("Alfa d.o.o."));
    // The fixture is complete, so the port text passed in alone decides the result.
    QCOMPARE(nastavitve::podatkiPopolni(p, vrata), sprejeto);
}

// A port above 65535 cannot be typed, and one that comes from the register is refused when
// the dialog closes.
void TstNastavitveFrm::vrataNadObsegom() {
    // A port above 65535 stored in the register is shown unchanged. V redu refuses it with the
    // port message and moves the focus to the port field.
    Podjetje p = podjetje(QStringLiteral("Alfa d.o.o."));
    p.port = 70000;
    const qint64 id = dodaj(p);
    pokazi();
    QCOMPARE(m_dlg->port1->text(), QStringLiteral("70000"));
    QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_sporocila->besedila(),
             QStringList{nastavitve::sporociloNepopolno +
                         u"\r\rVrata za odhodni strežnik morajo biti število od 1 do 65535, "
                         u"zapisano z vsaj dvema števkama."_qs});
    QCOMPARE(m_dlg->focusWidget(), static_cast<QWidget *>(m_dlg->port1));

    // The field keeps only "7000" of the typed "70000", so an out-of-range port cannot be typed.
    // 587 is then accepted and saved.
    zamenjaj(m_dlg->port1, QStringLiteral("70000"));
    QCOMPARE(m_dlg->port1->text(), QStringLiteral("7000"));
    zamenjaj(m_dlg->port1, QStringLiteral("587"));
    QTest::mouseClick(m_dlg->OKBtn1, Qt::LeftButton);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_baza->preberi(id)->port, 587);
}

// Without a preset account in the deployment settings the button would blank the mail account.
void TstNastavitveFrm::privzetaBrezRacuna() {
    // The deployment settings are emptied for this test and restored below.
    const DeploySettings prej = DeploySettings::current();
    DeploySettings::setCurrent(DeploySettings{});
    const Podjetje p = podjetje(QStringLiteral("Alfa d.o.o."));
    const qint64 id = dodaj(p);
    pokazi();
    const bool omogocen = m_dlg->DefaultBtn1->isEnabled();
    m_sporocila->odgovori = {true};
    // Called directly because the button is disabled and would ignore a mouse click. A "Yes"
    // answer is queued, yet no box must appear and nothing may change.
    m_dlg->DefaultBtn1Click();
    const QString smtp = m_dlg->smtp1->text();
    // Settings are restored before any check, because a failing QVERIFY returns at once and would
    // leave empty settings for later tests.
    DeploySettings::setCurrent(prej);
    QVERIFY(!omogocen);
    QCOMPARE(smtp, p.smtp);
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
    QVERIFY(m_sporocila->zapisi.empty());
    QCOMPARE(m_baza->preberi(id)->smtp, p.smtp);
    // With the account deployed the button is there again.
    m_dlg->hide();
    pokazi();
    QVERIFY(m_dlg->DefaultBtn1->isEnabled());
}

// Names are stored as UTF-8 literals. The list must sort Č between C and D, which plain code-unit
// order would not do, since Č (U+010C) sorts after every ASCII letter. The first name in that
// order is shown.
void TstNastavitveFrm::slovenskiVrstniRed() {
    for (const char *ime : {"Podjetje Čšž", "Čebelarstvo", "Beta", "Dom", "Cvet"})
        dodaj(podjetje(QString::fromUtf8(ime)));
    pokazi();
    QStringList imena;
    for (int i = 0; i < m_dlg->LookupList1->count(); ++i)
        imena << m_dlg->LookupList1->item(i)->text();
    QCOMPARE(imena, (QStringList{"Beta", "Cvet", "Čebelarstvo", "Dom", "Podjetje Čšž"}));
    QCOMPARE(m_dlg->Naziv1->text(), QStringLiteral("Beta"));
}

// Each row makes the test password store fail either on reading or on writing.
void TstNastavitveFrm::shrambaOdpove_data() {
    QTest::addColumn<bool>("branje"); // the store fails on reading, else on writing
    QTest::newRow("locked store, unlocking cancelled") << true;
    QTest::newRow("no keyring, creating it cancelled") << false;
}

// A company whose mail needs a login is saved though the password store fails: the password
// goes into the file, "Shrani" is done, no box, and the store is asked no more.
void TstNastavitveFrm::shrambaOdpove() {
    QFETCH(bool, branje);
    testi::PoskusnaShramba shramba;
    shramba.branjeOdpove = branje;
    shramba.pisanjeOdpove = !branje;
    const QString pot = m_baza->pot();
    // The register is rebuilt on the failing store over the same file, and the dialog is pointed
    // at the new register before it is shown. obOpombi collects every note the register raises.
    m_baza = std::make_unique<BazaPodjetij>(&shramba);
    QVERIFY(m_baza->odpri(pot, NacinOdpiranja::BranjePisanje));
    QStringList opombe;
    m_baza->obOpombi = [&](const QString &o) { opombe << o; };
    m_dlg->nastaviBazo(m_baza.get());

    pokazi();
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    vpisiPopolno(QStringLiteral("Beta d.o.o."));
    QTest::mouseClick(m_dlg->user_required1, Qt::LeftButton);
    zamenjaj(m_dlg->username1, QStringLiteral("beta"));
    zamenjaj(m_dlg->pass1, QStringLiteral("Geslo Bete 1"));
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    QCOMPARE(m_dlg->stanje(), StanjeVrstice::Prikaz);
    QVERIFY(!m_dlg->Add1->isEnabled());
    QVERIFY(m_sporocila->zapisi.empty());
    // The save succeeds with no box, and the register raises exactly one note about the missing
    // store.
    QCOMPARE(opombe, QStringList{BazaPodjetij::opombaBrezShrambe});
    // Number of store calls so far. Later saves and row changes must not add to it.
    const qsizetype klicev = shramba.klici.size();

    // Moving between rows and saving again asks the store nothing more.
    QTest::mouseClick(m_dlg->New1, Qt::LeftButton);
    vpisiPopolno(QStringLiteral("Gama d.o.o."));
    // vpisiPopolno gives both companies the same tax number. Changing it avoids the duplicate-tax
    // question that istaDavcna checks.
    zamenjaj(m_dlg->Davcna1, QStringLiteral("76543210"));
    QTest::mouseClick(m_dlg->Add1, Qt::LeftButton);
    // Visits every row in turn, which reads each company again without touching the store.
    for (int i = 0; i < m_dlg->LookupList1->count(); ++i)
        m_dlg->LookupList1->setCurrentRow(i);
    QCOMPARE(shramba.klici.size(), klicev);
    QCOMPARE(opombe.size(), 1);

    const auto vse = m_baza->preberiVse();
    QCOMPARE(vse->size(), std::size_t(2));
    // Both companies are listed. The first one still holds its password, and the file's pwd column
    // has it in EnDeCrypt form.
    QCOMPARE(vse->front().geslo, QStringLiteral("Geslo Bete 1"));
    QCOMPARE(izSurovihBajtov(surovPwd(vse->front().ID)),
             std::optional<QString>(EnDeCrypt(QStringLiteral("Geslo Bete 1"))));
}

// Builds the application object and runs every test slot in declaration order, each wrapped in
// init and cleanup.
QTEST_MAIN(TstNastavitveFrm)
#include "tst_nastavitvefrm.moc"
