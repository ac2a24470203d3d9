/*
 * Tests the update window TUpdateFrm1 against a local FTP test server and temporary folders, with
 * no real dialog and no real restart. Okno ties one test's pieces together. UpdateOkolje makes the
 * folders, the server and the installed program. ScriptedSporocila answers and records the
 * questions and messages, and ScopedSporocila keeps it installed. nastavi makes the test's
 * settings the current deployment settings, and the window's zapriProgram and zazeniProgram hooks
 * are replaced by recorders. pokazi runs the window modally, takes its state one event-loop turn
 * after preverjanjeKoncano and presses its button if it is still open.
 */
#include "datoteke.h"
#include "deploysettings.h"
#include "okolje.h"
#include "preverjanjevozadju.h"
#include "sporocila.h"
#include "updatefrm.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using testi::ustvari;

namespace {

// The connection warning question, compared word for word with the texts the scripted messages
// recorded.
const QString kOpozorilo = QStringLiteral("Prišlo je do napake med povezovanjem na internet! "
                                          "Morebitne posodobitve niso možne! Želite nadaljevati?");
// The message shown after the program file was replaced; it is a plain message, not a question.
const QString kUspeh = QStringLiteral(
    "Program se je uspešno posodobil! Po pritisku na tipko se bo program ponovno zagnal.");

// What the window showed when its check ended.
struct Stanje {
    // True when the window was still visible, that is, it waits for its button instead of having
    // closed itself.
    bool odprto = false;
    QString status, napredek, gumb;
    // Whether ver.dat still existed in the temporary folder at that moment.
    bool verDat = false;
};

// The update window over one test's folders and server, with its questions answered by script.
struct Okno {
    UpdateOkolje o;
    ScriptedSporocila sporocila;
    // Installs sporocila for as long as the Okno lives. Declared after sporocila, so it is built
    // after it and destroyed before it.
    ScopedSporocila namesceno{&sporocila};
    // Null until pripravi succeeds.
    std::unique_ptr<TUpdateFrm1> frm;
    // Counts calls of the window's zapriProgram hook, which here stands in for ending the program.
    int zaprtihProgramov = 0;
    QStringList zagnani;
    // What the zazeniProgram hook returns; false makes starting the new program fail.
    bool zagonUspe = true;

    bool pripravi(FtpTestServer::Options m = {}, QWidget *stars = nullptr) {
        if (!o.pripravi(std::move(m)))
            return false;
        o.program(programZVerzijo(QStringLiteral("1.0.0.0")));
        o.baza();
        nastavi(o.nastavitve());
        frm = std::make_unique<TUpdateFrm1>(o.stanje, stars);
        // Replacing the hooks keeps the test process alive and starts no process; the test only
        // counts and records the calls.
        frm->zapriProgram = [this] { ++zaprtihProgramov; };
        frm->zazeniProgram = [this](const QString &program) {
            zagnani << program;
            return zagonUspe;
        };
        return true;
    }
    // Copies a test's settings into DeploySettings::setCurrent. The tls flag becomes ftp_tls
    // "required" or "no". Tests call it again after pripravi to change the server, password or TLS
    // for the next check.
    static void nastavi(const PosodobitevNastavitve &n) {
        DeploySettings d;
        d.ftp_addr = n.ftp_addr;
        d.ftp_user = n.ftp_user;
        d.ftp_pass = n.ftp_pass;
        d.ftp_path = n.ftp_path;
        d.publisher_key = n.publisher_key;
        d.ftp_tls = n.tls ? QStringLiteral("required") : QStringLiteral("no");
        d.ca_file = n.ca_file;
        DeploySettings::setCurrent(d);
    }

    // Shows the window modally as the program does. When the check leaves it open, its state is
    // taken and its button pressed.
    int pokazi(Stanje *stanje = nullptr) {
        // Kept so it can be disconnected; otherwise a second pokazi on the same Okno, as in
        // connectionWarning, would run both recorders.
        const QMetaObject::Connection c =
            QObject::connect(frm.get(), &TUpdateFrm1::preverjanjeKoncano, frm.get(), [&] {
                // Deferred one turn of the event loop so the window has finished reacting to its
                // own signal, for example closing itself, before its visibility and texts are
                // read.
                QTimer::singleShot(0, frm.get(), [&] {
                    if (stanje)
                        *stanje = {frm->isVisible(), frm->Status1->text(),
                                   frm->ProgressTxt1->text(), frm->OKBtn1->text(),
                                   QFileInfo::exists(o.vZacasni(QStringLiteral("ver.dat")))};
                    // Only an open window is closed here; a window that closed itself has already
                    // ended exec.
                    if (frm->isVisible())
                        frm->OKBtn1->click();
                });
            });
        // Returns QDialog::Accepted or Rejected, which the tests compare.
        const int r = frm->exec();
        QObject::disconnect(c);
        return r;
    }
};

} // namespace

// Each test builds its own Okno, so folders, server and window are fresh per test function and per
// data row.
class TstUpdateFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // DeploySettings holds one current value for the process, so clearing it keeps one test's
    // server out of the next.
    void cleanup() { DeploySettings::setCurrent({}); }

    // Checks the window's title, the absence of the close button and system menu hints, the object
    // names of its four widgets and the default button caption.
    void theWindow() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        TUpdateFrm1 &f = *w.frm;
        QCOMPARE(f.windowTitle(), QStringLiteral("Posodabljanje"));
        QVERIFY(!(f.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(f.windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(f.findChild<QLabel *>(QStringLiteral("Status1")), f.Status1);
        QCOMPARE(f.findChild<QProgressBar *>(QStringLiteral("Progress1")), f.Progress1);
        QCOMPARE(f.findChild<QLabel *>(QStringLiteral("ProgressTxt1")), f.ProgressTxt1);
        QCOMPARE(f.findChild<QPushButton *>(QStringLiteral("OKBtn1")), f.OKBtn1);
        QCOMPARE(f.OKBtn1->text(), QStringLiteral("V redu"));
        QVERIFY(f.ProgressTxt1->alignment() & Qt::AlignHCenter);
    }

    void centredOnTheScreen() {
        // The main window in a corner of the screen: the update window does not follow it.
        QWidget glavno;
        // At 160×120 in the top-left corner, a window centred on its parent would sit near
        // (80,60), far from the screen's centre.
        glavno.setGeometry(0, 0, 160, 120);
        glavno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&glavno));
        Okno w;
        QVERIFY2(w.pripravi({}, &glavno), qPrintable(w.o.napaka));
        // An empty second value: nothing is newer, so the check ends quickly.
        w.o.verzije(QStringLiteral("1.0.0.0"), QString());
        QRect videno;
        QObject::connect(w.frm.get(), &TUpdateFrm1::preverjanjeKoncano, w.frm.get(),
                         [&] { videno = w.frm->frameGeometry(); });
        w.pokazi();
        QVERIFY(videno.isValid());
        const QPoint sredina = w.frm->screen()->availableGeometry().center();
        // The centres may differ by up to 2 pixels summed over x and y, allowing for rounding.
        QVERIFY2((videno.center() - sredina).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2, screen's centre %3,%4")
                                .arg(videno.center().x())
                                .arg(videno.center().y())
                                .arg(sredina.x())
                                .arg(sredina.y())));
    }

    // The same version on the server: the window closes itself with Accepted, asks nothing and
    // does not end the program.
    void nothingNewClosesAtOnce() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        w.o.verzije(QStringLiteral("1.0.0.0"), QString());
        Stanje s;
        QCOMPARE(w.pokazi(&s), int(QDialog::Accepted));
        QVERIFY(!s.odprto);
        QCOMPARE(w.frm->ProgressTxt1->text(),
                 QStringLiteral("trenutno ni nove verzije aplikacije"));
        QCOMPARE(w.frm->appVer, QStringLiteral("1.0.0.0"));
        QCOMPARE(w.frm->dllVer, QString());
        QVERIFY(w.sporocila.zapisi.empty());
        // Closing deleted the version file.
        QVERIFY(!QFileInfo::exists(w.o.vZacasni(QStringLiteral("ver.dat"))));
        QCOMPARE(w.zaprtihProgramov, 0);
    }

    // Two failure causes times two answers make four rows, named like "login refused, Yes".
    void connectionWarning_data() {
        QTest::addColumn<QString>("kaj");
        QTest::addColumn<bool>("nadaljuj");
        for (const char *k : {"login refused", "no ver.dat"}) {
            QTest::addRow("%s, Yes", k) << QString::fromLatin1(k) << true;
            QTest::addRow("%s, No", k) << QString::fromLatin1(k) << false;
        }
    }
    void connectionWarning() {
        QFETCH(QString, kaj);
        QFETCH(bool, nadaljuj);
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        PosodobitevNastavitve n = w.o.nastavitve();
        // A wrong password makes the server refuse the login. The "no ver.dat" row keeps the login
        // but never calls verzije, so the server has no version list.
        if (kaj == QStringLiteral("login refused"))
            n.ftp_pass = QStringLiteral("napačno geslo");
        Okno::nastavi(n);
        // Left by an earlier check: the closing actions delete it.
        ustvari(w.o.vZacasni(QStringLiteral("ver.dat")), "1.0.0.0\r\n");
        // One scripted answer for the single question expected.
        w.sporocila.odgovori = {nadaljuj};

        Stanje s;
        const int r = w.pokazi(&s);
        QCOMPARE(w.sporocila.besedila(), QStringList{kOpozorilo});
        QVERIFY(w.sporocila.zapisi.front().jeVprasanje);
        QCOMPARE(w.sporocila.zapisi.front().vrsta, VrstaVprasanja::Opozorilo);
        // The refused password must not appear in any shown text.
        QVERIFY(!w.sporocila.besedila().join(u' ').contains(n.ftp_pass));
        QVERIFY(!QFileInfo::exists(w.o.vZacasni(QStringLiteral("ver.dat"))));
        if (nadaljuj) {
            // The window waits for "Nadaljuj"; the program goes on.
            QVERIFY(s.odprto);
            QCOMPARE(s.status, QStringLiteral("Za nadaljevanje pritisnite na tipko \"Nadaljuj\"."));
            QCOMPARE(s.gumb, QStringLiteral("Nadaljuj"));
            QVERIFY(!s.verDat);
            QCOMPARE(r, int(QDialog::Accepted));
            QVERIFY(!w.o.stanje.zapri);
            QCOMPARE(w.zaprtihProgramov, 0);
            // The caption stays for the rest of the run, also after a check that succeeds.
            Okno::nastavi(w.o.nastavitve());
            w.o.verzije(QStringLiteral("1.0.0.0"), QString());
            QCOMPARE(w.pokazi(), int(QDialog::Accepted));
            QCOMPARE(w.frm->OKBtn1->text(), QStringLiteral("Nadaljuj"));
        } else {
            // The program ends: the window closed itself and asked the main window to close.
            QVERIFY(!s.odprto);
            QCOMPARE(r, int(QDialog::Rejected));
            QVERIFY(w.o.stanje.zapri);
            QCOMPARE(w.zaprtihProgramov, 1);
        }
    }

    // Bringing the window back from the task bar is not a new showing: no second check.
    void oneCheckPerShowing() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        PosodobitevNastavitve n = w.o.nastavitve();
        n.ftp_pass = QStringLiteral("napačno geslo");
        Okno::nastavi(n);
        // Every question is answered Yes, so the window stays open waiting for "Nadaljuj".
        w.sporocila.privzetOdgovor = true; // Yes: the window waits for "Nadaljuj"
        int preverjanj = 0;
        TUpdateFrm1 *f = w.frm.get();
        QObject::connect(f, &TUpdateFrm1::preverjanjeKoncano, f, [&] {
            // After the first check, minimise and restore; if showing the window again started a
            // check, preverjanj would reach 2.
            if (++preverjanj == 1) {
                f->setWindowState(Qt::WindowMinimized);
                f->setWindowState(Qt::WindowNoState);
            }
            // Deferred for the same reason as in pokazi.
            QTimer::singleShot(0, f, [f] {
                if (f->isVisible())
                    f->OKBtn1->click();
            });
        });
        QCOMPARE(f->exec(), int(QDialog::Accepted));
        QCOMPARE(preverjanj, 1);
        QCOMPARE(w.sporocila.besedila(), QStringList{kOpozorilo});
    }

    // Only passive=0 selects active mode (EPRT). True, False, 1 and a missing key all select
    // passive mode (EPSV), so "False" still means passive.
    void passiveSetting_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("podatkovni");
        QTest::newRow("0: active") << QByteArray("[FTP]\r\npassive=0\r\n") << "EPRT";
        QTest::newRow("True: passive") << QByteArray("[FTP]\r\npassive=True\r\n") << "EPSV";
        QTest::newRow("False: passive") << QByteArray("[FTP]\r\npassive=False\r\n") << "EPSV";
        QTest::newRow("1: passive") << QByteArray("[FTP]\r\npassive=1\r\n") << "EPSV";
        QTest::newRow("no key: passive") << QByteArray("[Agreement]\r\nshow=0\r\n") << "EPSV";
    }
    void passiveSetting() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, podatkovni);
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        // Written into the program folder before the window is shown, so the check reads it.
        ustvari(w.o.vProgramu(QStringLiteral("Taborin.ini")), ini);
        w.o.verzije(QStringLiteral("1.0.0.0"), QString());
        QCOMPARE(w.pokazi(), int(QDialog::Accepted));
        const QStringList ukazi = w.o.server->verbs();
        QVERIFY2(ukazi.contains(podatkovni), qPrintable(ukazi.join(u' ')));
        // EPRT must appear in the active row and in no other.
        QCOMPARE(ukazi.contains(QStringLiteral("EPRT")), podatkovni == QStringLiteral("EPRT"));
    }

    // The version file's size is not known: the bar stays an empty bar, not a busy one that
    // keeps moving while the window waits after the check.
    void unknownSizeLeavesTheBarEmpty() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        w.o.verzije(QStringLiteral("1.0.0.0"), QString());
        QCOMPARE(w.pokazi(), int(QDialog::Accepted));
        // A range of zero width would make QProgressBar show a moving busy indicator; a real range
        // with the value at its minimum shows an empty bar.
        QVERIFY(w.frm->Progress1->maximum() > w.frm->Progress1->minimum());
        QCOMPARE(w.frm->Progress1->value(), w.frm->Progress1->minimum());
    }

    void programReplacedRestarts_data() {
        QTest::addColumn<bool>("zagon");
        QTest::newRow("restarted") << true;
        QTest::newRow("the new program cannot be started") << false;
    }
    void programReplacedRestarts() {
        QFETCH(bool, zagon);
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        // The second row makes starting the replaced program fail.
        w.zagonUspe = zagon;
        // The installed program's bytes, to see whether they come back when the start fails.
        const QByteArray star = testi::preberi(w.o.stanje.completeName);
        const QByteArray nov = programZVerzijo(QStringLiteral("1.0.0.1"));
        w.o.objavi(QStringLiteral("Taborin"), nov);
        w.o.verzije(QStringLiteral("1.0.0.1"), QString());
        Stanje s;
        const int r = w.pokazi(&s);
        QCOMPARE(w.sporocila.besedila(), QStringList{kUspeh});
        QVERIFY(!w.sporocila.zapisi.front().jeVprasanje);
        QCOMPARE(w.zagnani, QStringList{w.o.stanje.completeName});
        // The bar ends full at 200 of 200.
        QCOMPARE(w.frm->Progress1->maximum(), 200);
        QCOMPARE(w.frm->Progress1->value(), 200);
        // A program-only update needs no restart request of that kind.
        QVERIFY(!w.o.stanje.reboot_required);
        QCOMPARE(r, int(QDialog::Accepted));
        // With a new process this one ends. Without one it goes on, on the old program still in
        // memory, and the old program goes back in place: the next start runs one that starts.
        QCOMPARE(s.odprto, !zagon);
        QCOMPARE(w.o.stanje.zapri, zagon);
        QCOMPARE(w.zaprtihProgramov, zagon ? 1 : 0);
        // After a start the file holds the new program; after a failed start the old bytes are
        // back in place.
        QCOMPARE(testi::preberi(w.o.stanje.completeName), zagon ? nov : star);
        // The ".old" copy remains beside the program only when the new program was started.
        QCOMPARE(QFileInfo::exists(w.o.stanje.completeName + QStringLiteral(".old")), zagon);
        if (zagon) {
            QCOMPARE(w.frm->ProgressTxt1->text(), QStringLiteral("posodobitev OK"));
        } else {
            QCOMPARE(s.status, QStringLiteral("Novega programa ni bilo mogoče zagnati, zato je "
                                              "spet nameščen prejšnji program."));
            // After the failed start the progress text is empty and only the status explains.
            QCOMPARE(s.napredek, QString());
        }
    }

    void librariesReplacedAskForARestart() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        w.o.objavi(QStringLiteral("libssl.so.3"), "ssl");
        w.o.objavi(QStringLiteral("libcrypto.so.3"), "crypto");
        w.o.verzije(QStringLiteral("1.0.0.0"), QStringLiteral("3.0.99.0"));
        Stanje s;
        QCOMPARE(w.pokazi(&s), int(QDialog::Accepted));
        QVERIFY(!s.odprto);
        QVERIFY(w.o.stanje.reboot_required);
        QVERIFY(w.sporocila.zapisi.empty());
        QVERIFY(w.zagnani.isEmpty());
    }

    // A check that refuses what the server offers says why and waits; nothing installed
    // changes and no question is asked.
    void aRefusalSaysWhy_data() {
        // Three refusals: a signature by another key, a file changed between its check and its
        // replacement, and TLS required by a server that has none.
        QTest::addColumn<QString>("kaj");
        QTest::addColumn<QString>("razlog");
        QTest::newRow("a version list signed by another key")
            << "other key"
            << "Seznam verzij na strežniku za posodobitve ni podpisan s ključem izdajatelja, zato "
               "ni nameščeno nič.";
        QTest::newRow("a file changed after its check")
            << "changed"
            << "Datoteka Taborin se je po preverjanju spremenila, zato ni nameščeno nič.";
        QTest::newRow("TLS required, a server without it")
            << "no TLS"
            << "Strežnik za posodobitve ne omogoča šifrirane povezave (FTP prek TLS), ki jo "
               "zahtevajo nastavitve namestitve (ftp_tls), zato posodobitve ni mogoče preveriti.";
    }
    void aRefusalSaysWhy() {
        QFETCH(QString, kaj);
        QFETCH(QString, razlog);
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        const QByteArray star = testi::preberi(w.o.stanje.completeName);
        w.o.objavi(QStringLiteral("Taborin"), programZVerzijo(QStringLiteral("1.0.0.1")));
        w.o.verzije(QStringLiteral("1.0.0.1"), QString());
        // Replaces the signature with one made over the same list text by a freshly made key, so
        // it is a valid signature but not the publisher's.
        if (kaj == QStringLiteral("other key"))
            QVERIFY(w.o.server->put(QStringLiteral("ver.dat.sig"),
                                    TestniKljuc().podpis(w.o.besediloSeznama())));
        if (kaj == QStringLiteral("changed"))
            w.frm->preverjanje().pripraviPosodobitev = [](Posodobitev &p) {
                p.predZamenjavo = [](const QStringList &poti) {
                    for (const QString &pot : poti)
                        testi::ustvari(pot, "podtaknjeno");
                };
            };
        if (kaj == QStringLiteral("no TLS")) {
            PosodobitevNastavitve n = w.o.nastavitve();
            // The test server is set up without TLS, so requiring it is refused.
            n.tls = true;
            Okno::nastavi(n);
        }
        Stanje s;
        QCOMPARE(w.pokazi(&s), int(QDialog::Accepted));
        QVERIFY(s.odprto);
        QCOMPARE(s.status, razlog);
        QCOMPARE(s.gumb, QStringLiteral("V redu"));
        // The status label must be tall enough to show all its wrapped lines at its width.
        QVERIFY(w.frm->Status1->height() >=
                w.frm->Status1->heightForWidth(w.frm->Status1->width()));
        QVERIFY(w.sporocila.zapisi.empty());
        QVERIFY(!w.o.stanje.zapri);
        QVERIFY(w.zagnani.isEmpty());
        // Nothing installed changed: the program file holds its old bytes.
        QCOMPARE(testi::preberi(w.o.stanje.completeName), star);
        QVERIFY(!QFileInfo::exists(w.o.vZacasni(QStringLiteral("ver.dat"))));
    }

    // The check runs off the event loop: while a server takes the connection and never
    // answers, the window keeps painting and its button closes it at once. Nothing is left.
    void aSilentServerNeverFreezesTheWindow() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        // It listens but never answers, so the connection opens and the FTP greeting never comes.
        QTcpServer tih;
        QVERIFY(tih.listen(QHostAddress::LocalHost));
        PosodobitevNastavitve n = w.o.nastavitve();
        n.ftp_addr = QStringLiteral("127.0.0.1:") + QString::number(tih.serverPort());
        Okno::nastavi(n);

        // Counts paint events on Status1 without stopping them, since it returns false.
        struct Risanja : QObject {
            int n = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Paint)
                    ++n;
                return false;
            }
        } risanja;
        w.frm->Status1->installEventFilter(&risanja);
        int utripov = 0;
        // A 50 ms timer that only counts its ticks: over the 1.5 s before the click about 30 ticks
        // fit, and at least 20 show the event loop kept running.
        QTimer utrip;
        QObject::connect(&utrip, &QTimer::timeout, [&] { ++utripov; });
        utrip.start(50);
        QString status;
        int risanjPrej = 0;
        QElapsedTimer zapiranje;
        // After 1.5 s, the status text and paint count are recorded, then the button is clicked
        // and closing is timed.
        QTimer::singleShot(1500, w.frm.get(), [&] {
            status = w.frm->Status1->text();
            risanjPrej = risanja.n;
            zapiranje.start();
            w.frm->OKBtn1->click();
        });
        const int r = w.frm->exec();
        const qint64 zaprto = zapiranje.elapsed();
        QCOMPARE(r, int(QDialog::Accepted));
        // The window must close within 1 s of the click, though the server never answered.
        QVERIFY2(zaprto < 1000, qPrintable(QString::number(zaprto)));
        QVERIFY2(utripov >= 20, qPrintable(QString::number(utripov)));
        QCOMPARE(status, QStringLiteral("Povezovanje..."));
        QVERIFY(risanjPrej > 0);
        QVERIFY(!w.frm->preverjanje().tece());
        QVERIFY(w.sporocila.zapisi.empty());
        QVERIFY(!w.o.stanje.zapri);
        QVERIFY(!QFileInfo::exists(w.o.vZacasni(QStringLiteral("ver.dat"))));
        // Hidden files included and sorted by name: only the program and its database remain, no
        // temporary file.
        QCOMPARE(QDir(w.o.stanje.pathName).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Taborin", "data.mdb"}));
    }

    // Without an update server, or in a package, the window only says so; the start of the
    // program then shows no window at all.
    void nothingToCheck_data() {
        QTest::addColumn<bool>("paket");
        QTest::addColumn<bool>("streznik");
        QTest::addColumn<QString>("besedilo");
        // The same text whether or not a server is set: a package does not check.
        const QString paketi =
            QStringLiteral("Posodobitve tega programa prihajajo s posodobitvami paketov sistema.");
        QTest::newRow("no update server")
            << false << false << "Strežnik za posodobitve ni nastavljen.";
        QTest::newRow("a package") << true << false << paketi;
        QTest::newRow("a package, with an update server") << true << true << paketi;
    }
    void nothingToCheck() {
        QFETCH(bool, paket);
        QFETCH(bool, streznik);
        QFETCH(QString, besedilo);
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        w.o.verzije(QStringLiteral("1.0.0.1"), QString());
        // Clearing the current settings leaves no update server.
        if (!streznik)
            DeploySettings::setCurrent({});
        w.frm->paket = paket;
        // With nothing to check, the program start shows no window.
        QVERIFY(!w.frm->preverjaObZagonu());
        Stanje s;
        QCOMPARE(w.pokazi(&s), int(QDialog::Accepted));
        QVERIFY(s.odprto);
        QCOMPARE(s.status, besedilo);
        QCOMPARE(s.gumb, QStringLiteral("V redu"));
        // The check did not contact the server at all.
        QCOMPARE(w.o.server->commands(), QStringList());
        QVERIFY(!QFileInfo::exists(w.o.vProgramu(imeSpomina)));
        QVERIFY(w.sporocila.zapisi.empty());
    }

    // A delivery, not a package, with a server set: the check runs at start.
    void aDeliveryWithAServerChecksAtStart() {
        Okno w;
        QVERIFY2(w.pripravi(), qPrintable(w.o.napaka));
        QVERIFY(w.frm->preverjaObZagonu());
    }
};

// QTEST_MAIN rather than the guiless variant, since the tests show widgets.
QTEST_MAIN(TstUpdateFrm)
#include "tst_updatefrm.moc"
