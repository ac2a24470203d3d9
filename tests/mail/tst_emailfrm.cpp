/*
 * Tests the mail window TEmailFrm1 and its MailPosiljanje against a local SmtpTestServer. init
 * builds fresh folders, a WorkingState, a copy of the empty company database and a window for
 * every test function and data row, and cleanup destroys them. Most tests send through
 * posljiInZapri, which runs the modal send via posljiSeznam and closes the window once Zapri is
 * enabled. They then compare the server's log, the mail as beriMail parses it, register rows,
 * submission records and the files left in the temporary and Porocila folders. ScriptedSporocila,
 * installed by ScopedSporocila, answers and records the questions and warnings the send shows.
 */
#include "baza.h"
#include "beri_mail.h"
#include "datoteke.h"
#include "deploysettings.h"
#include "emailfrm.h"
#include "gesloshramba.h"
#include "mailposiljanje.h"
#include "poslji.h"
#include "smtptestserver.h"
#include "sporocila.h"
#include "verzija.h"
#include "workingstate.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using testi::preberi;
using testi::zapisi;

namespace {

// The recipient given to the window as default_recipient. List mails must reach exactly this
// address, and it appears in the refused-recipient reason.
const QString kPrejemnik = QStringLiteral("prijava@zavarovalnica.test");
// Status1 and Status2 show these after any failed list send, whatever the cause.
const QString kNapakaSeznama = QStringLiteral("Prišlo je do napake pri pošiljanju seznama!");
const QString kPreverite = QStringLiteral("Prosim preverite in popravite nastavitve.");

// No credential store: the register does not need one.
class BrezShrambe : public GesloShramba {
public:
    // Every override answers as if nothing can be kept: unavailable, an empty read, and a failed
    // save and delete.
    bool dosegljiva() override { return false; }
    Branje preberi(const QString &) override { return {}; }
    bool shrani(const QString &, const QString &) override { return false; }
    bool izbrisi(const QString &) override { return false; }
};

} // namespace

// One fixture for all tests. Every member below is rebuilt by init, except m_certifikati, which is
// kept once made.
class TestEmailFrm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void uspesenSeznam();
    void neuspesenSeznam_data();
    void neuspesenSeznam();
    void ponovnoPoslijePopravka();
    void napakaZapisaVRegister();
    void zapisOddaje();
    void ponovnoIstiSeznam_data();
    void ponovnoIstiSeznam();
    void prekinjenoPredOdgovorom();
    void arhivNeUspe();
    void testniMail_data();
    void testniMail();
    void varnost_data();
    void varnost();
    void posiljanjeNeZadrziKlicatelja_data();
    void posiljanjeNeZadrziKlicatelja();
    void oknoZiviMedPosiljanjem_data();
    void oknoZiviMedPosiljanjem();

private:
    // The window shown modally through the "Pošlji" command, closed with "Zapri" as soon as
    // the send has ended; returns the texts of both status lines at that moment.
    std::pair<QString, QString> posljiInZapri();
    // Sets the list's name and lowercased extension in the state and writes its bytes into the
    // temporary folder, where the send reads the list from.
    void pripraviSeznam(const QString &ime, const QByteArray &vsebina);
    // Starts a server with its AUTH mechanisms removed and points the state's port at it. Returns
    // nullptr when the server cannot start.
    std::unique_ptr<SmtpTestServer> streznik(SmtpTestServer::Options o = {});

    // m_temp backs tempPath, which holds the list and Report.htm. m_program backs pathName, which
    // holds data.mdb and the Porocila archive.
    std::unique_ptr<QTemporaryDir> m_temp, m_program;
    std::unique_ptr<WorkingState> m_s;
    // The window is also published through the global EmailFrm1, which cleanup clears before the
    // window is destroyed.
    std::unique_ptr<TEmailFrm1> m_okno;
    // Stands for the "Pošlji" command. Its enabled state after a send tells whether the list is
    // still offered for sending.
    std::unique_ptr<QAction> m_poslji1;
    // Every status1 text the window's sender emitted during the test, in order.
    QStringList m_status1;
    QString m_razlog; // the reason the window showed when it was closed
    // Set when a status1 text arrives while Zapri is already enabled. uspesenSeznam expects it to
    // stay false.
    bool m_zapriMedPosiljanjem = false;
    // Given to m_baza by pointer. It is declared before m_baza, so it is destroyed after it.
    BrezShrambe m_shramba;
    std::unique_ptr<TestCertificates> m_certifikati; // made once, for the TLS servers
    std::unique_ptr<BazaPodjetij> m_baza;
    // Rows of the payment-date register for the list's company and date.
    int vrsticRegistra() {
        // Returns -1 when steviloDatumov gives no value, so a failed query never passes for zero
        // rows.
        const auto n = m_baza->steviloDatumov(m_s->datum, m_s->davcna);
        return n ? *n : -1;
    }
    // The company's records of submission, the newest first.
    std::vector<Oddaja> oddaje() {
        // A failed query is logged and read as no records, so the size checks that follow fail
        // with the logged reason beside them.
        auto o = m_baza->oddaje(m_s->davcna);
        if (!o)
            qWarning("%s", qPrintable(o.sporocilo()));
        return o ? *o : std::vector<Oddaja>();
    }
};

// Runs before every test function and data row, so no send, file or database row carries over
// between cases.
void TestEmailFrm::init() {
    m_temp = std::make_unique<QTemporaryDir>();
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid() && m_program->isValid());
    // The archive folder into which a successful send puts the report and the list copy.
    // arhivNeUspe replaces it with a file.
    QVERIFY(QDir(m_program->path()).mkdir("Porocila"));
    m_s = std::make_unique<WorkingState>();
    WorkingState &s = *m_s;
    // Both paths end in a slash because file names are appended to them directly, as in tempPath +
    // "Report.htm".
    s.tempPath = m_temp->path() + '/';
    s.pathName = m_program->path() + '/';
    s.email = QStringLiteral("placila@cebelica.test");
    s.naziv = QStringLiteral("Čebelarstvo Šmarje Žiri d.o.o.");
    s.naslov = QStringLiteral("Cesta 1, Ljubljana");
    // These values reappear verbatim in the subject, body and attachment name. For example, davcna
    // supplies the prefix of "12345678_junij.csv".
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("012345678");
    s.k_ime = QStringLiteral("Janez");
    s.k_priimek = QStringLiteral("Novak");
    s.k_tel = QStringLiteral("041 000 000");
    s.appVersion = QStringLiteral("1.0.0");
    s.email_smtp = QStringLiteral("127.0.0.1");
    s.email_sec_type = QStringLiteral("BREZ");
    s.placnik = 0;
    s.datum = QStringLiteral("15.01.2018");
    // Index "1" appears zero-padded as "(01)" in the archive names. Tests that send a second time
    // set it to "2".
    s.index = QStringLiteral("1");

    m_okno = std::make_unique<TEmailFrm1>(s);
    // The global EmailFrm1 must point at the window under test. cleanup sets it back to nullptr
    // before destroying the window.
    EmailFrm1 = m_okno.get();
    m_okno->default_recipient = kPrejemnik;
    const QString pot = s.pathName + "data.mdb";
    // The empty company database as the program ships it.
    QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot));
    // QFile::copy keeps the source's permissions, which may be read-only, so the owner is given
    // write access to let the database be changed.
    QVERIFY(QFile::setPermissions(pot, QFile::ReadOwner | QFile::WriteOwner));
    m_baza = std::make_unique<BazaPodjetij>(&m_shramba);
    // The window is given the database only after opening succeeds. napakaZapisaVRegister later
    // closes it so that writing fails.
    QVERIFY(m_baza->odpri(pot, NacinOdpiranja::Izkljucno));
    m_okno->nastaviBazo(m_baza.get());
    m_status1.clear();
    // The window and its sender are new in each init, so this connection is made again every time.
    connect(&m_okno->posiljanje(), &MailPosiljanje::status1, this, [this](const QString &t) {
        m_status1 << t;
        // "Zapri" stays disabled until the send has ended.
        if (m_okno->OKBtn1->isEnabled())
            m_zapriMedPosiljanjem = true;
    });
    m_zapriMedPosiljanjem = false;
    // A fresh, enabled command for each test, since a successful send disables it.
    m_poslji1 = std::make_unique<QAction>(QStringLiteral("Pošlji"));
    m_poslji1->setEnabled(true);
    // The report that a send archives into Porocila. uspesenSeznam compares the archived copy byte
    // for byte.
    QVERIFY(zapisi(s.tempPath + "Report.htm", "<html>porocilo</html>"));
}

void TestEmailFrm::cleanup() {
    // The global is cleared before the window goes, and the window is destroyed before the
    // database it was given.
    EmailFrm1 = nullptr;
    m_okno.reset();
    m_baza.reset();
}

std::unique_ptr<SmtpTestServer> TestEmailFrm::streznik(SmtpTestServer::Options o) {
    // With no mechanisms the server offers no AUTH, so the default BREZ settings send without
    // logging in. varnost builds its own server to keep the mechanisms.
    o.mechs.clear();
    auto server = std::make_unique<SmtpTestServer>(o);
    if (!server->start()) {
        qWarning("%s", qPrintable(server->errorText()));
        return nullptr;
    }
    // The server picked a free port, so the state must be told about it before any send.
    m_s->email_port = server->port();
    return server;
}

void TestEmailFrm::pripraviSeznam(const QString &ime, const QByteArray &vsebina) {
    m_s->seznamFileName = ime;
    // The extension runs from the last dot and is lowercased: "junij.dat" gives ".dat".
    m_s->seznamFileExt = ime.mid(ime.lastIndexOf('.')).toLower();
    QVERIFY(zapisi(m_s->tempPath + ime, vsebina));
}

// The 20 ms poll is armed before the send starts, because posljiSeznam does not return while the
// modal window is open. The poll is what closes the window.
std::pair<QString, QString> TestEmailFrm::posljiInZapri() {
    std::pair<QString, QString> izid;
    bool zaprto = false;
    QTimer cuvaj;
    connect(&cuvaj, &QTimer::timeout, this, [&] {
        // An enabled Zapri marks the end of the send. The texts are read before the click because
        // closing empties them.
        if (m_okno->isVisible() && m_okno->OKBtn1->isEnabled()) {
            izid = {m_okno->Status1->text(), m_okno->Status2->text()};
            m_razlog =
                m_okno->Razlog1->isVisibleTo(m_okno.get()) ? m_okno->Razlog1->text() : QString();
            zaprto = true;
            m_okno->OKBtn1->click();
        }
    });
    cuvaj.start(20);
    // Gives up, closing the window, when the send never ends.
    QTimer::singleShot(30000, m_okno.get(), [this] {
        if (m_okno->isVisible())
            m_okno->reject();
    });
    posljiSeznam(*m_s, m_poslji1.get());
    // QVERIFY returns from its enclosing function, so it is wrapped in a lambda to be usable in a
    // function that returns a value. A failure is still recorded, and the empty pair is returned.
    [&] { QVERIFY(zaprto); }();
    return izid;
}

// The list mail: received as sent, then recorded, archived and cleaned up.
void TestEmailFrm::uspesenSeznam() {
    // Default server: no AUTH, and every command is accepted.
    auto server = streznik();
    QVERIFY(server);
    const QByteArray seznam =
        "H;12345678;15012018;F;0088;012345678;01\r\nPOD;87654321;40,00;01\r\n";
    pripraviSeznam("junij.dat", seznam);
    // A leftover file that a successful send also removes, as the check of the temporary folder
    // below shows.
    QVERIFY(zapisi(m_s->tempPath + "rocni_vnos.csv", "ostanek"));
    // The three strings of napake are appended to the body as they are, the empty one included, as
    // the expected body shows.
    m_s->napake = {"#2: ", "Davčna številka je popravljena.", ""};

    const auto [status1, status2] = posljiInZapri();
    QCOMPARE(status1, QStringLiteral("Poslano."));
    QCOMPARE(status2, QString());
    // The last four texts are fixed. The earlier ones include at least the connection and sending
    // steps checked below.
    QVERIFY(m_status1.size() >= 5);
    QCOMPARE(m_status1.mid(m_status1.size() - 4),
             (QStringList{"Uspešno poslano.", "Povezava se zaključuje...", "Povezava zaključena",
                          "Poslano."}));
    QVERIFY(m_status1.contains("Povezava vzpostavljena"));
    QVERIFY(m_status1.contains("Pošiljam...."));
    // After a successful send the command is disabled, so the same list is not offered again.
    QVERIFY(!m_poslji1->isEnabled());
    QVERIFY(!m_zapriMedPosiljanjem);
    QVERIFY(m_okno->uspeh());
    // Closing emptied the status lines.
    QCOMPARE(m_okno->Status1->text(), QString());
    QCOMPARE(m_okno->Status2->text(), QString());

    // The recipient is checked twice: in the SMTP envelope here and in the parsed headers below.
    QCOMPARE(server->lastRecipients(), QStringList{kPrejemnik});
    QCOMPARE(server->lastFrom(), m_s->email);
    const QList<QByteArray> sporocila = server->messages();
    QCOMPARE(sporocila.size(), 1);
    const QJsonObject m = beriMail(sporocila[0]);
    QCOMPARE(m.value("subject").toString(),
             QStringLiteral("Nakazilo premije - Čebelarstvo Šmarje Žiri d.o.o. (12345678)"));
    QCOMPARE(nizi(m.value("to")), QStringList{kPrejemnik});
    // Both receipt-request headers point back at the company's own address.
    QCOMPARE(m.value("disposition_notification_to").toString(), m_s->email);
    QCOMPARE(m.value("return_receipt_to").toString(), m_s->email);
    // The 14 lines, the error lines, and the line break that ends the last of them.
    const QStringList telo = nizi(m.value("body"));
    QCOMPARE(telo, (QStringList{"Kontaktna oseba", "Ime in priimek: Janez Novak",
                                "Telefonska številka: 041 000 000", " ", "Podjetje ",
                                "Naziv: Čebelarstvo Šmarje Žiri d.o.o.",
                                "Naslov: Cesta 1, Ljubljana", "Davčna številka: 12345678",
                                "Številka pogodbe: 012345678", " ", "Verzija programa: 1.0.0", " ",
                                " ", " ", "#2: ", "Davčna številka je popravljena.", "", ""}));
    const QJsonArray priponke = m.value("attachments").toArray();
    QCOMPARE(priponke.size(), 1);
    const QJsonObject p = priponke[0].toObject();
    // The name is davcna, an underscore, and the list's base name with .csv: "junij.dat" with
    // davcna 12345678 gives "12345678_junij.csv".
    QCOMPARE(p.value("filename").toString(), QStringLiteral("12345678_junij.csv"));
    QCOMPARE(QByteArray::fromBase64(p.value("data").toString().toLatin1()), seznam);

    // One register row for 15.01.2018 and 12345678, the date and tax number set in init.
    QCOMPARE(vrsticRegistra(), 1);
    // Archive names are made of datum, the index padded to two digits, and the list's base name:
    // index "1" gives "15.01.2018 (01) - junij.htm".
    QCOMPARE(preberi(m_s->pathName + "Porocila/15.01.2018 (01) - junij.htm"),
             QByteArray("<html>porocilo</html>"));
    QCOMPARE(m_okno->posiljanje().opozorilo(), QString());
    // Report.htm stays, while the list and rocni_vnos.csv are gone.
    QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files), QStringList{"Report.htm"});

    // The same list processed and sent again, once the user says so: a second row, a second
    // archived report.
    ScriptedSporocila okna;
    // One scripted answer: the repeated list raises exactly one question, and it is answered yes.
    okna.odgovori = {true};
    const ScopedSporocila namesceno(&okna);
    pripraviSeznam("junij.dat", seznam);
    // Index "2" gives the "(02)" archive name checked below.
    m_s->index = QStringLiteral("2");
    QVERIFY(zapisi(m_s->tempPath + "Report.htm", "<html>drugic</html>"));
    // The first success disabled the command, so it is enabled again by hand.
    m_poslji1->setEnabled(true);
    QCOMPARE(posljiInZapri().first, QStringLiteral("Poslano."));
    QCOMPARE(okna.zapisi.size(), size_t(1));
    QCOMPARE(vrsticRegistra(), 2);
    QCOMPARE(preberi(m_s->pathName + "Porocila/15.01.2018 (02) - junij.htm"),
             QByteArray("<html>drugic</html>"));
    QCOMPARE(server->messages().size(), 2);
}

void TestEmailFrm::neuspesenSeznam_data() {
    // Selects what goes wrong: "rcpt", "message" or "mail" make the server refuse that step,
    // "none" means no server, and "nofile" means the list is deleted.
    QTest::addColumn<QString>("kako");
    QTest::addColumn<QString>("datoteka");
    // The file expected in the temporary folder afterwards, or empty when none is expected.
    QTest::addColumn<QString>("ostane");
    QTest::addColumn<QString>("razlog"); // %1: the port
    QTest::newRow("recipient refused")
        << "rcpt"
        << "junij.csv"
        << "junij.csv"
        << "Strežnik je zavrnil prejemnika prijava@zavarovalnica.test.\n"
           "Odgovor strežnika: 550 5.1.1 Mailbox unavailable";
    // The file left behind differs from the one prepared: rocni_vnos.csv is found as
    // rocni_vnos_F.csv, and in the next row junij.dat is found as junij.csv.
    QTest::newRow("message refused after its content")
        << "message"
        << "rocni_vnos.csv"
        << "rocni_vnos_F.csv"
        << "Strežnik je zavrnil poslano sporočilo.\nOdgovor strežnika: 554 5.6.0 Message refused";
    QTest::newRow("sender refused") << "mail"
                                    << "junij.dat"
                                    << "junij.csv"
                                    << "Strežnik je zavrnil pošiljatelja placila@cebelica.test.\n"
                                       "Odgovor strežnika: 550 5.7.1 Sender refused";
    // Reasons ending in a blank or a line break are matched only as prefixes, because the system's
    // own message follows them.
    QTest::newRow("no server")
        << "none"
        << "junij.csv"
        << "junij.csv"
        << "S strežnikom 127.0.0.1 na vratih %1 ni mogoče vzpostaviti povezave.\n"
           "Sistemsko sporočilo: ";
    // %2 stands for tempPath. The empty ostane means the command is expected to end up disabled.
    QTest::newRow("list missing") << "nofile"
                                  << "junij.csv"
                                  << ""
                                  << "Datoteke seznama \"%2junij.csv\" ni mogoče prebrati.\n";
}

// A failed list mail leaves no trace: no register row, no archived report, the files in place.
// The Part's sentences stay; the reason follows below them, and "Pošlji" stays enabled while
// the list is there to be sent again.
void TestEmailFrm::neuspesenSeznam() {
    QFETCH(QString, kako);
    QFETCH(QString, datoteka);
    QFETCH(QString, ostane);
    QFETCH(QString, razlog);
    SmtpTestServer::Options o;
    // At most one refusal is switched on. The "none" and "nofile" rows leave the server accepting
    // everything.
    o.refuseRcpt = kako == "rcpt";
    o.refuseMessage = kako == "message";
    o.refuseMail = kako == "mail";
    auto server = streznik(o);
    QVERIFY(server);
    if (kako == "none")
        server.reset(); // the port is free again: nothing answers there
    pripraviSeznam(datoteka, "H;12345678;15012018;F;0088;012345678;01\r\n");
    if (kako == "nofile")
        QVERIFY(QFile::remove(m_s->tempPath + datoteka));

    const auto [status1, status2] = posljiInZapri();
    QCOMPARE(status1, kNapakaSeznama);
    QCOMPARE(status2, kPreverite);
    // For "no server", %1 becomes the port the stopped server had, which is still in email_port.
    const QString pricakovan = QString(razlog)
                                   .replace(u"%1"_qs, QString::number(m_s->email_port))
                                   .replace(u"%2"_qs, m_s->tempPath);
    if (pricakovan.endsWith(u' ') || pricakovan.endsWith(u'\n')) {
        // The system's own words follow.
        QVERIFY2(m_razlog.startsWith(pricakovan), qPrintable(m_razlog));
        QVERIFY(m_razlog.size() > pricakovan.size());
    } else {
        QCOMPARE(m_razlog, pricakovan);
    }
    QVERIFY(!m_status1.contains("Uspešno poslano."));
    QVERIFY(!m_status1.contains("Povezava zaključena"));
    // The command stays enabled exactly when a list file remains to be sent.
    QCOMPARE(m_poslji1->isEnabled(), !ostane.isEmpty());
    QVERIFY(!m_okno->uspeh());
    // The expected value is 0, not -1: the query itself must succeed, and only the row must be
    // missing.
    QCOMPARE(vrsticRegistra(), 0);
    QCOMPARE(oddaje().size(), size_t(0));
    QCOMPARE(QDir(m_s->pathName + "Porocila").entryList(QDir::Files), QStringList());
    if (!ostane.isEmpty())
        QVERIFY(QFile::exists(m_s->tempPath + ostane));
    QVERIFY(QFile::exists(m_s->tempPath + "Report.htm"));
    // server is null in the "none" row.
    if (server)
        QCOMPARE(server->messages().size(), 0);
    // Closed, the window shows no reason of the last send.
    QCOMPARE(m_okno->Razlog1->text(), QString());
}

// A refused send, the settings mended, "Pošlji" again: the list goes out once, is recorded once,
// and the command is done.
void TestEmailFrm::ponovnoPoslijePopravka() {
    SmtpTestServer::Options o;
    o.refuseMail = true;
    auto server = streznik(o);
    QVERIFY(server);
    pripraviSeznam("rocni_vnos.csv", "H;12345678;15012018;F;0088;012345678;01\r\n");
    // The first attempt fails at MAIL FROM and leaves the command enabled.
    QCOMPARE(posljiInZapri().first, kNapakaSeznama);
    QVERIFY(m_poslji1->isEnabled());

    o.refuseMail = false;
    // Same process and port. reconfigure also empties the log, so the checks below see only the
    // second send.
    QVERIFY(server->reconfigure(o));
    QCOMPARE(posljiInZapri().first, QStringLiteral("Poslano."));
    QCOMPARE(m_razlog, QString());
    QVERIFY(!m_poslji1->isEnabled());
    QCOMPARE(server->messages().size(), 1);
    const QJsonObject m = beriMail(server->messages()[0]);
    // The second send carries the file the failed attempt left, rocni_vnos_F.csv, with the tax
    // number as prefix.
    QCOMPARE(m.value("attachments").toArray()[0].toObject().value("filename").toString(),
             QStringLiteral("12345678_rocni_vnos_F.csv"));
    // Recorded once: the refused attempt left no row.
    QCOMPARE(vrsticRegistra(), 1);
}

// The mail went out but the register could not record it: reported as a failure that names the
// server's receipt, the report and the bytes sent are archived all the same, and the files stay.
void TestEmailFrm::napakaZapisaVRegister() {
    auto server = streznik();
    QVERIFY(server);
    pripraviSeznam("junij.csv", "H;12345678;15012018;F;0088;012345678;01\r\n");
    m_baza->zapri(); // the row cannot be saved
    const auto [status1, status2] = posljiInZapri();
    QCOMPARE(status1, kNapakaSeznama);
    QCOMPARE(status2, kPreverite);
    QCOMPARE(server->messages().size(), 1);
    // Empty when no message was accepted, which would then fail the prefix check below.
    const QString odgovor = server->acceptReplies().value(0);
    QVERIFY(odgovor.startsWith(u"250 2.0.0 Ok: queued as "));
    const QString messageId = beriMail(server->messages()[0]).value("message_id").toString();
    QVERIFY(!messageId.isEmpty());
    // The reason is the fixed sentence, then the server's reply, then the Message-ID parsed from
    // the mail sent, and last the database's own message.
    QCOMPARE(m_razlog, QStringLiteral("Strežnik je seznam sprejel, vendar oddaje ni bilo mogoče "
                                      "zapisati v zbirko podatkov (datum plačila 15.01.2018). "
                                      "Seznama ne pošiljajte znova.\nOdgovor strežnika: ") +
                           odgovor + QStringLiteral("\nMessage-ID: ") + messageId +
                           QStringLiteral("\nZbirka podatkov ni odprta."));
    // It went out: not offered a second time.
    QVERIFY(!m_poslji1->isEnabled());
    QVERIFY(!m_okno->uspeh());
    // Both the list copy and the report are archived under the same "(01)" stem, sorted by name.
    QCOMPARE(QDir(m_s->pathName + "Porocila").entryList(QDir::Files, QDir::Name),
             (QStringList{"15.01.2018 (01) - junij.csv", "15.01.2018 (01) - junij.htm"}));
    QVERIFY(QFile::exists(m_s->tempPath + "junij.csv"));
}

// Every list the server accepted is recorded with the server's own receipt, the Message-ID the
// insurer's mail system shows, and the exact bytes it got, kept beside the report.
void TestEmailFrm::zapisOddaje() {
    auto server = streznik();
    QVERIFY(server);
    const QByteArray seznam =
        testi::cp1250(u"QXZ;12345678;15012018;01;F;0088012345678\r\nPOD;87654321;40,00;01\r\n"_qs);
    pripraviSeznam("junij.dat", seznam);
    m_s->izpis = {"QXZ;12345678;15012018;01;F;0088012345678", "87654321;40,00"};
    // A window one second wider on each side than the send itself, into which the record's UTC
    // time must fall.
    const QDateTime prej = QDateTime::currentDateTimeUtc().addSecs(-1);
    QCOMPARE(posljiInZapri().first, QStringLiteral("Poslano."));
    const QDateTime potem = QDateTime::currentDateTimeUtc().addSecs(1);

    const std::vector<Oddaja> zapisano = oddaje();
    QCOMPARE(zapisano.size(), size_t(1));
    const Oddaja &o = zapisano.front();
    QCOMPARE(server->acceptReplies().size(), 1);
    QVERIFY(o.odgovor.startsWith(u"250 2.0.0 Ok: queued as "));
    QCOMPARE(o.odgovor, server->acceptReplies().value(0));
    const QJsonObject mail = beriMail(server->messages().value(0));
    QCOMPARE(o.messageId, mail.value("message_id").toString());
    const QByteArray priponka = QByteArray::fromBase64(
        mail.value("attachments").toArray()[0].toObject().value("data").toString().toLatin1());
    QCOMPARE(priponka, seznam);
    // sha256 is the lowercase hex digest of the attachment as received, which equals the list
    // bytes.
    QCOMPARE(o.sha256, QString::fromLatin1(
                           QCryptographicHash::hash(priponka, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(o.porocilo, QStringLiteral("15.01.2018 (01) - junij.htm"));
    // kopija is the archived list, with the same stem as the report but ending in .csv even though
    // the list was .dat.
    QCOMPARE(o.kopija, QStringLiteral("15.01.2018 (01) - junij.csv"));
    QCOMPARE(preberi(m_s->pathName + "Porocila/" + o.kopija), priponka);
    QCOMPARE(preberi(m_s->pathName + "Porocila/" + o.porocilo),
             QByteArray("<html>porocilo</html>"));
    QCOMPARE(o.davcna, m_s->davcna);
    QCOMPARE(o.datum, QStringLiteral("15.01.2018"));
    QCOMPARE(o.stevilka, QStringLiteral("01"));
    QCOMPARE(o.datoteka, QStringLiteral("12345678_junij.csv"));
    QCOMPARE(o.vrstic, 1);
    QCOMPARE(o.znesek, QStringLiteral("40,00"));
    QCOMPARE(o.verzija, verzijaPrograma());
    QVERIFY2(o.cas >= prej && o.cas <= potem, qPrintable(o.cas.toString(Qt::ISODate)));
    QCOMPARE(o.cas.timeSpec(), Qt::UTC);
    // lokalno is the same instant as cas, carried with the local UTC offset in force at that
    // moment.
    QCOMPARE(o.lokalno.toSecsSinceEpoch(), o.cas.toSecsSinceEpoch());
    QCOMPARE(o.lokalno.offsetFromUtc(), o.cas.toLocalTime().offsetFromUtc());
    QCOMPARE(vrsticRegistra(), 1);
}

void TestEmailFrm::ponovnoIstiSeznam_data() {
    QTest::addColumn<QByteArray>("drugic");
    // An int column holding a Sporocila::Odgovor, cast back in the test.
    QTest::addColumn<int>("odgovor"); // Sporocila::Odgovor
    // vprasa means a question is expected, and poslano means the second mail goes out.
    QTest::addColumn<bool>("vprasa");
    QTest::addColumn<bool>("poslano");
    const QByteArray seznam =
        "QXZ;12345678;15012018;01;F;0088012345678\r\nPOD;87654321;40,00;01\r\n";
    const int da = int(Sporocila::Odgovor::Da), ne = int(Sporocila::Odgovor::Ne),
              preklic = int(Sporocila::Odgovor::Preklici);
    QTest::newRow("the same bytes, Yes") << seznam << da << true << true;
    QTest::newRow("the same bytes, No") << seznam << ne << true << false;
    QTest::newRow("the same bytes, Escape") << seznam << preklic << true << false;
    // Only the fourth field differs (01 becomes 02), yet the list still counts as one already
    // sent.
    QTest::newRow("processed again under the next number, No")
        << QByteArray("QXZ;12345678;15012018;02;F;0088012345678\r\nPOD;87654321;40,00;01\r\n") << ne
        << true << false;
    // A different amount (41,00) makes it a new list, so there is no question and it is sent.
    QTest::newRow("another amount: not asked")
        << QByteArray("QXZ;12345678;15012018;02;F;0088012345678\r\nPOD;87654321;41,00;01\r\n") << ne
        << false << true;
}

// A list this company has sent before goes out again only after a question that says when it was
// sent, with No as its default; No, Escape or the close button send nothing.
void TestEmailFrm::ponovnoIstiSeznam() {
    QFETCH(QByteArray, drugic);
    QFETCH(int, odgovor);
    QFETCH(bool, vprasa);
    QFETCH(bool, poslano);
    auto server = streznik();
    QVERIFY(server);
    pripraviSeznam("junij.csv",
                   "QXZ;12345678;15012018;01;F;0088012345678\r\nPOD;87654321;40,00;01\r\n");
    // The first send raises no question and succeeds, creating the record that the question later
    // quotes.
    QCOMPARE(posljiInZapri().first, QStringLiteral("Poslano."));
    const std::vector<Oddaja> prva = oddaje();
    QCOMPARE(prva.size(), size_t(1));

    ScriptedSporocila okna;
    okna.odgovori = {Sporocila::Odgovor(odgovor)};
    const ScopedSporocila namesceno(&okna);
    pripraviSeznam("junij.csv", drugic);
    m_s->index = QStringLiteral("2");
    QVERIFY(zapisi(m_s->tempPath + "Report.htm", "<html>drugic</html>"));
    m_poslji1->setEnabled(true);
    if (poslano) {
        QCOMPARE(posljiInZapri().first, QStringLiteral("Poslano."));
    } else {
        // The window never opens.
        posljiSeznam(*m_s, m_poslji1.get());
        QVERIFY(!m_okno->isVisible());
    }

    QCOMPARE(okna.zapisi.size(), size_t(vprasa ? 1 : 0));
    if (vprasa) {
        const ScriptedSporocila::Zapis &z = okna.zapisi.front();
        QVERIFY(z.jeVprasanje);
        QVERIFY(z.privzetoNe);
        QCOMPARE(z.vrsta, VrstaVprasanja::Opozorilo);
        // The question quotes the first record's local time as dd.MM.yyyy and HH:mm, and its
        // sentences are separated by \r.
        const QDateTime kdaj = prva.front().lokalno;
        QCOMPARE(z.besedilo,
                 QStringLiteral("Ta seznam je bil že poslan %1 ob %2 (datum plačila 15.01.2018, "
                                "oddaja 01, datoteka 12345678_junij.csv).\rAli ga res želite "
                                "poslati še enkrat?")
                     .arg(kdaj.toString(u"dd.MM.yyyy"), kdaj.toString(u"HH:mm")));
    }
    // The counts include the first send: 1 when the repeat was declined, 2 when it was sent.
    QCOMPARE(server->messages().size(), poslano ? 2 : 1);
    QCOMPARE(oddaje().size(), size_t(poslano ? 2 : 1));
    QCOMPARE(vrsticRegistra(), poslano ? 2 : 1);
    // Not sent: the list stays ready to be sent, and so does the command.
    QCOMPARE(m_poslji1->isEnabled(), !poslano);
    // An unsent list stays in the temporary folder. A sent one moves into the archive as the
    // "(02)" copy.
    QCOMPARE(QFile::exists(m_s->tempPath + "junij.csv"), !poslano);
    QCOMPARE(QFile::exists(m_s->pathName + "Porocila/15.01.2018 (02) - junij.csv"), poslano);
}

// A send cut after the list went out but before the server said it took it is not a submission:
// nothing is recorded or archived.
void TestEmailFrm::prekinjenoPredOdgovorom() {
    SmtpTestServer::Options o;
    // The reply to the final dot waits 30 seconds, so the content is in the server's log while the
    // client is still waiting for the verdict.
    o.delays = {"DOT=30"};
    auto server = streznik(o);
    QVERIFY(server);
    pripraviSeznam("junij.csv", "QXZ;12345678;15012018;01;F;0088012345678\r\n");
    MailPosiljanje &posiljanje = m_okno->posiljanje();
    // Sent without the window. posljiMail returns at once, as posiljanjeNeZadrziKlicatelja checks.
    posiljanje.posljiMail(*m_s, kPrejemnik);
    // Waits until the server has logged the message, meaning the list has gone out.
    QTRY_COMPARE_WITH_TIMEOUT(server->messages().size(), 1, 20000);
    QVERIFY(posiljanje.posilja());
    // prekini ends the send at once: afterwards it is no longer running and counts as not
    // accepted.
    posiljanje.prekini();
    QVERIFY(!posiljanje.posilja());
    QVERIFY(!posiljanje.sprejeto());
    QCOMPARE(oddaje().size(), size_t(0));
    QCOMPARE(vrsticRegistra(), 0);
    QCOMPARE(QDir(m_s->pathName + "Porocila").entryList(QDir::Files), QStringList());
    QVERIFY(QFile::exists(m_s->tempPath + "junij.csv"));
}

// The mail went out and was recorded, but its report cannot go into the archive: the send
// counts, and a warning names the archive folder.
void TestEmailFrm::arhivNeUspe() {
    ScriptedSporocila okna;
    // No scripted answers: only a warning is expected, and it is recorded in okna.zapisi.
    const ScopedSporocila namesceno(&okna);
    auto server = streznik();
    QVERIFY(server);
    pripraviSeznam("junij.csv", "H;12345678;15012018;F;0088;012345678;01\r\n");
    // A file where the archive folder should be: nothing can be written into it.
    QVERIFY(m_program->isValid());
    const QString mapa = m_s->pathName + "Porocila";
    QVERIFY(QDir(mapa).removeRecursively());
    // A plain file under the archive folder's name.
    QVERIFY(zapisi(mapa, "ni mapa"));

    const auto [status1, status2] = posljiInZapri();
    QCOMPARE(status1, QStringLiteral("Poslano."));
    QCOMPARE(status2, QString());
    QVERIFY(m_okno->uspeh());
    QCOMPARE(vrsticRegistra(), 1);
    QCOMPARE(server->messages().size(), 1);
    // The list is removed from the temporary folder, as for any send that counts.
    QVERIFY(!QFile::exists(m_s->tempPath + "junij.csv"));
    // The file standing in the archive's place is left untouched.
    QCOMPARE(preberi(mapa), QByteArray("ni mapa"));

    QCOMPARE(okna.zapisi.size(), size_t(1));
    const ScriptedSporocila::Zapis &z = okna.zapisi.front();
    QVERIFY(!z.jeVprasanje);
    QCOMPARE(z.vrsta, VrstaVprasanja::Opozorilo);
    // The warning names the folder with native separators, between \r breaks.
    QVERIFY2(z.besedilo.startsWith(
                 QStringLiteral("Seznam je bil uspešno poslan, vendar poročila ni bilo mogoče "
                                "shraniti v arhiv poročil.\rMapa arhiva: ") +
                 QDir::toNativeSeparators(mapa) + u'\r'),
             qPrintable(z.besedilo));
    // The system's reason follows.
    QVERIFY(z.besedilo.size() > z.besedilo.lastIndexOf(u'\r') + 1);
}

void TestEmailFrm::testniMail_data() {
    QTest::addColumn<bool>("zavrni");
    QTest::newRow("accepted") << false;
    QTest::newRow("refused") << true;
}

// The company settings dialog's test: shown without being modal, one line to the company's own
// address, nothing recorded.
void TestEmailFrm::testniMail() {
    QFETCH(bool, zavrni);
    SmtpTestServer::Options o;
    o.refuseRcpt = zavrni;
    auto server = streznik(o);
    QVERIFY(server);
    // A list file is present so that the test can show the test mail leaves it in place.
    m_s->seznamFileName = QStringLiteral("junij.csv");
    QVERIFY(zapisi(m_s->tempPath + "junij.csv", "x"));

    // With send_test set, showing the window starts a test mail. The window is not modal, so show
    // returns and the test waits for Zapri to become enabled.
    m_okno->send_test = true;
    m_okno->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_okno->OKBtn1->isEnabled(), 30000);
    // send_test has been reset once the test mail has ended.
    QVERIFY(!m_okno->send_test);
    if (zavrni) {
        QCOMPARE(m_okno->Status1->text(),
                 QStringLiteral("Prišlo je do napake pri pošiljanju testne el. pošte!"));
        QCOMPARE(m_okno->Status2->text(), kPreverite);
        // The test mail goes to the company's own address, so that is the refused recipient named.
        QCOMPARE(m_okno->Razlog1->text(),
                 QStringLiteral("Strežnik je zavrnil prejemnika placila@cebelica.test.\n"
                                "Odgovor strežnika: 550 5.1.1 Mailbox unavailable"));
        QVERIFY(m_okno->Razlog1->isVisibleTo(m_okno.get()));
        QCOMPARE(server->messages().size(), 0);
    } else {
        QVERIFY(!m_okno->Razlog1->isVisibleTo(m_okno.get()));
        QCOMPARE(m_okno->Status1->text(),
                 QStringLiteral("Poslano. Prosim preverite za testno el. pošto na"));
        QCOMPARE(m_okno->Status2->text(), m_s->email);
        QCOMPARE(server->lastRecipients(), QStringList{m_s->email});
        const QJsonObject m = beriMail(server->messages().value(0));
        QCOMPARE(m.value("subject").toString(),
                 QStringLiteral("Testna pošta iz Taborin aplikacije"));
        QCOMPARE(m.value("attachments").toArray().size(), 0);
        // Unlike the list mail, the test mail asks for no receipt.
        QVERIFY(m.value("disposition_notification_to").isNull());
    }
    QCOMPARE(m_status1.first(), QStringLiteral("Vzpostavljanje povezave...."));
    // Even a successful test mail does not emit "Povezava zaključena", unlike the list mail.
    QVERIFY(!m_status1.contains("Povezava zaključena"));
    QCOMPARE(vrsticRegistra(), 0);
    QVERIFY(QFile::exists(m_s->tempPath + "junij.csv"));
    QCOMPARE(QDir(m_s->pathName + "Porocila").entryList(QDir::Files), QStringList());

    // The test closes the window by hand because nothing else closes it in this mode. Closing
    // empties both status lines.
    m_okno->OKBtn1->click();
    QVERIFY(!m_okno->isVisible());
    QCOMPARE(m_okno->Status1->text(), QString());
    QCOMPARE(m_okno->Status2->text(), QString());
}

void TestEmailFrm::varnost_data() {
    QTest::addColumn<QString>("secType");
    QTest::addColumn<bool>("userRequired");
    QTest::addColumn<QString>("geslo");
    // An int holding SmtpTestServer::Tls, like the other enum columns.
    QTest::addColumn<int>("streznikTls"); // SmtpTestServer::Tls
    QTest::addColumn<QStringList>("mehanizmi");
    QTest::addColumn<bool>("poslano");
    QTest::addColumn<QStringList>("prijave"); // AUTH mechanisms the server saw
    const QStringList plainLogin{"PLAIN", "LOGIN"};
    const int plain = int(SmtpTestServer::Tls::Plain);
    const int starttls = int(SmtpTestServer::Tls::StartTls);
    const int implicit = int(SmtpTestServer::Tls::Implicit);
    // The BREZ rows and the unknown-kind row send no AUTH, even when the server offers it and a
    // login is given.
    QTest::newRow("BREZ without login")
        << "BREZ" << false << "secret" << plain << QStringList() << true << QStringList();
    QTest::newRow("BREZ with login data: no AUTH")
        << "BREZ" << true << "secret" << plain << plainLogin << true << QStringList();
    QTest::newRow("unknown kind as BREZ")
        << "" << true << "secret" << plain << plainLogin << true << QStringList();
    // With TLS and a login, PLAIN is used once when the server offers both PLAIN and LOGIN.
    QTest::newRow("STARTTLS with login")
        << "STARTTLS" << true << "secret" << starttls << plainLogin << true << QStringList{"PLAIN"};
    QTest::newRow("SSL/TLS with login")
        << "SSL/TLS" << true << "secret" << implicit << plainLogin << true << QStringList{"PLAIN"};
    // One PLAIN attempt is refused with 535, and nothing is sent.
    QTest::newRow("SSL/TLS wrong password")
        << "SSL/TLS" << true << "napacno" << implicit << QStringList{"PLAIN"} << false
        << QStringList{"PLAIN"};
    // With no login required against a server that has mechanisms, no AUTH is tried and the mail
    // does not go out.
    QTest::newRow("SSL/TLS, login not required: no user name for PLAIN or LOGIN")
        << "SSL/TLS" << false << "secret" << implicit << plainLogin << false << QStringList();
}

// The company's security kind and login reach the connection.
void TestEmailFrm::varnost() {
    QFETCH(QString, secType);
    QFETCH(bool, userRequired);
    QFETCH(QString, geslo);
    QFETCH(int, streznikTls);
    QFETCH(QStringList, mehanizmi);
    QFETCH(bool, poslano);
    QFETCH(QStringList, prijave);

    QString napaka;
    if (!m_certifikati)
        m_certifikati = TestCertificates::make({"127.0.0.1"}, &napaka);
    const TestCertificates *certifikati = m_certifikati.get();
    QVERIFY2(certifikati, qPrintable(napaka));
    DeploySettings nastavitve = DeploySettings::current();
    const DeploySettings prej = nastavitve;
    // The client is pointed at the test CA through DeploySettings. The guard restores the previous
    // settings when the function leaves, even through a failed QVERIFY.
    nastavitve.ca_file = certifikati->caFile();
    DeploySettings::setCurrent(nastavitve);
    const auto obnovi = qScopeGuard([&] { DeploySettings::setCurrent(prej); });

    SmtpTestServer::Options o;
    o.tls = SmtpTestServer::Tls(streznikTls);
    o.certFile = certifikati->certFile();
    o.keyFile = certifikati->keyFile();
    o.mechs = mehanizmi;
    // The server is built directly rather than through streznik(), which would clear the
    // mechanisms.
    auto server = std::make_unique<SmtpTestServer>(o);
    QVERIFY2(server->start(), qPrintable(server->errorText()));
    m_s->email_port = server->port();
    m_s->email_sec_type = secType;
    m_s->email_user_required = userRequired;
    m_s->email_username = QStringLiteral("user");
    m_s->email_password = geslo;
    pripraviSeznam("junij.csv", "H;12345678;15012018;F;0088;012345678;01\r\n");

    const auto [status1, status2] = posljiInZapri();
    QCOMPARE(status1, poslano ? QStringLiteral("Poslano.") : kNapakaSeznama);
    QCOMPARE(m_razlog.isEmpty(), poslano);
    // Whatever the outcome, the password never appears in the reason shown.
    QVERIFY2(!m_razlog.contains(geslo), qPrintable(m_razlog));
    if (geslo == u"napacno")
        QVERIFY2(m_razlog.startsWith(QStringLiteral("Strežnik je zavrnil prijavo; preverite "
                                                    "uporabniško ime in geslo.\nOdgovor "
                                                    "strežnika: 535 ")),
                 qPrintable(m_razlog));
    QCOMPARE(server->messages().size(), poslano ? 1 : 0);
    // The list must match exactly: no AUTH at all for the BREZ rows, and a single attempt
    // otherwise.
    QCOMPARE(server->authMechanisms(), prijave);
    QCOMPARE(vrsticRegistra(), poslano ? 1 : 0);
}

void TestEmailFrm::posiljanjeNeZadrziKlicatelja_data() {
    QTest::addColumn<bool>("test");
    QTest::newRow("list mail") << false;
    QTest::newRow("test mail") << true;
}

// Starting a send returns at once; the caller's event loop serves it and hears of its end.
void TestEmailFrm::posiljanjeNeZadrziKlicatelja() {
    QFETCH(bool, test);
    QTcpServer tihi; // takes the connection and never says a word
    QVERIFY(tihi.listen(QHostAddress::LocalHost));
    m_s->email_port = tihi.serverPort();
    pripraviSeznam("junij.csv", "H;12345678;15012018;F;0088;012345678;01\r\n");
    // A MailPosiljanje of its own, with no window.
    MailPosiljanje posiljanje;
    // A 60 s greeting limit keeps the limit from ending the send, so the test ends it with abort
    // instead.
    posiljanje.casovneMeje.greetingMs = 60000;
    QStringList status1;
    int koncev = 0;
    connect(&posiljanje, &MailPosiljanje::status1, this, [&](const QString &t) { status1 << t; });
    connect(&posiljanje, &MailPosiljanje::koncano, this, [&] { ++koncev; });

    if (test)
        posiljanje.posljiTestniMail(*m_s);
    else
        posiljanje.posljiMail(*m_s, kPrejemnik);
    // Still sending right after the call: the start returned before the send finished, and koncano
    // has not fired yet.
    QVERIFY(posiljanje.posilja());
    QCOMPARE(koncev, 0);
    // QTRY spins the event loop, and the connection is made there, not inside the start call.
    QTRY_VERIFY(status1.contains(QStringLiteral("Povezava vzpostavljena")));
    QVERIFY(posiljanje.posilja());

    // abort ends the send synchronously: by the time it returns, koncano has fired exactly once
    // and the failure is the last status.
    posiljanje.client().abort();
    QCOMPARE(koncev, 1);
    QVERIFY(!posiljanje.posilja());
    QCOMPARE(status1.last(),
             test ? QStringLiteral("Prišlo je do napake pri pošiljanju testne el. pošte!")
                  : kNapakaSeznama);
    QCOMPARE(vrsticRegistra(), 0);
}

void TestEmailFrm::oknoZiviMedPosiljanjem_data() {
    QTest::addColumn<bool>("test");
    QTest::newRow("list mail, modal") << false;
    QTest::newRow("test mail, beside another window") << true;
}

// Against a server that never answers, the mail window paints and shows where the send stands,
// the other windows take no input until the send has ended, and the reply limit ends it.
void TestEmailFrm::oknoZiviMedPosiljanjem() {
    QFETCH(bool, test);
    QTcpServer tihi;
    QVERIFY(tihi.listen(QHostAddress::LocalHost));
    m_s->email_port = tihi.serverPort();
    pripraviSeznam("junij.csv", "H;12345678;15012018;F;0088;012345678;01\r\n");
    // With no greeting within 1.5 s, the reply limit ends the send long before the 30 s fallback
    // below.
    m_okno->posiljanje().casovneMeje.greetingMs = 1500;

    QWidget drugo; // another window of the program
    auto *gumb = new QPushButton(QStringLiteral("Drugo"), &drugo);
    drugo.resize(200, 100);
    drugo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drugo));
    int klikov = 0;
    connect(gumb, &QPushButton::clicked, this, [&] { ++klikov; });
    const auto klikniDrugo = [&] {
        // Through the window system, as the user would.
        QTest::mouseClick(drugo.windowHandle(), Qt::LeftButton, {},
                          gumb->mapTo(&drugo, gumb->rect().center()));
    };

    // Counts the paint events reaching Status1 and lets every event through.
    struct Barvanje : QObject {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint)
                ++n;
            return false;
        }
    } barvanje;
    m_okno->Status1->installEventFilter(&barvanje);

    // The poll below walks through three phases: it waits for the connection, then clicks the
    // other window and asks for a repaint, then waits for Zapri and closes the window.
    enum class Faza { Povezovanje, Barvanje, Konec } faza = Faza::Povezovanje;
    int klikovMedPosiljanjem = -1, barvanjPrej = 0;
    QString status1Konec, status2Konec;
    QTimer cuvaj;
    connect(&cuvaj, &QTimer::timeout, this, [&] {
        switch (faza) {
        case Faza::Povezovanje:
            if (m_okno->Status1->text() != QStringLiteral("Povezava vzpostavljena"))
                return;
            QVERIFY(!m_okno->OKBtn1->isEnabled());
            // This click is expected not to reach the button while the send runs, and the count is
            // read right after it.
            klikniDrugo();
            klikovMedPosiljanjem = klikov;
            barvanjPrej = barvanje.n;
            // Asks Status1 to repaint. The paint count must grow, which requires the event loop to
            // keep running during the send.
            m_okno->Status1->update();
            faza = Faza::Barvanje;
            return;
        case Faza::Barvanje:
            if (!m_okno->OKBtn1->isEnabled())
                return;
            status1Konec = m_okno->Status1->text();
            status2Konec = m_okno->Status2->text();
            faza = Faza::Konec;
            // Clicking Zapri closes the window, which also ends posljiSeznam's modal wait in the
            // list row.
            m_okno->OKBtn1->click();
            return;
        case Faza::Konec:
            return;
        }
    });
    cuvaj.start(20);
    // Fallback that aborts the client if the limit never fires, so the test cannot wait forever.
    QTimer::singleShot(30000, m_okno.get(), [this] { m_okno->posiljanje().client().abort(); });

    // The test-mail window is not modal, so the test waits on its own. The list send instead stays
    // in posljiSeznam until Zapri is clicked.
    if (test) {
        m_okno->send_test = true;
        m_okno->show();
        QTRY_VERIFY_WITH_TIMEOUT(faza == Faza::Konec, 30000);
    } else {
        posljiSeznam(*m_s, m_poslji1.get());
    }
    QCOMPARE(faza, Faza::Konec);
    // The click made during the send did not reach the other window.
    QCOMPARE(klikovMedPosiljanjem, 0);
    QVERIFY2(barvanje.n > barvanjPrej, "no painting while the send ran");
    QCOMPARE(status1Konec,
             test ? QStringLiteral("Prišlo je do napake pri pošiljanju testne el. pošte!")
                  : kNapakaSeznama);
    QCOMPARE(status2Konec, kPreverite);
    QVERIFY(!m_okno->isVisible());
    // Once the send has ended, the other windows take input again.
    klikniDrugo();
    QCOMPARE(klikov, 1);
}

QTEST_MAIN(TestEmailFrm)
#include "tst_emailfrm.moc"
