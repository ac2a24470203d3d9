#include "aboutfrm.h"
#include "datoteke.h"
#include "deploysettings.h"
#include "inifile.h"
#include "mainfrm.h"
#include "okna.h"
#include "pogojifrm.h"
#include "sporocila.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using testi::obModalnemOknu;
using testi::preberi;
using testi::ustvari;

namespace {

// The main window with its real terms window and about box, and a stand-in company database
// that records whether the start-up choice ran.
class MainFrm : public TMainFrm1 {
public:
    using TMainFrm1::TMainFrm1;
    int izbirPodjetja = 0;
    bool odpriBazoObAktivaciji() override { return true; }
    int steviloPodjetij() override { return 1; }
    void Izberipodjetje1Click() override { ++izbirPodjetja; }
};

enum class Odgovor { Strinjam, Enter, NeStrinjam, Escape, Zapri };

void odgovori(QDialog *d, Odgovor odgovor) {
    auto *pogoji = qobject_cast<TPogojiFrm1 *>(d);
    QVERIFY(pogoji);
    switch (odgovor) {
    case Odgovor::Strinjam:
        pogoji->OKBtn1->click();
        break;
    case Odgovor::Enter:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case Odgovor::NeStrinjam:
        pogoji->CancelBtn1->click();
        break;
    case Odgovor::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Odgovor::Zapri:
        d->close();
        break;
    }
}

// Counts the showings of a window.
class Prikazi : public QObject {
public:
    int n = 0;
    explicit Prikazi(QWidget *okno) { okno->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Show)
            ++n;
        return false;
    }
};

} // namespace
Q_DECLARE_METATYPE(Odgovor)

// Stands in for the desktop's program that opens a document.
class Odpiralec : public QObject {
    Q_OBJECT
public:
    QList<QUrl> odprto;
public Q_SLOTS:
    void odpri(const QUrl &url) { odprto << url; }
};

class TstPogoji : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program, temp;
    std::unique_ptr<MainFrm> okno;
    std::unique_ptr<Prikazi> prikazi;
    std::unique_ptr<QSignalSpy> zaprto;

    QString ini() const { return program->filePath(u"Taborin.ini"_qs); }

    // One run of the program up to its first activation; the terms, when they come, are
    // answered with `odgovor`.
    void zazeni(Odgovor odgovor = Odgovor::Strinjam) {
        konec();
        okno = std::make_unique<MainFrm>(nullptr, program->filePath(u"Taborin"_qs));
        okno->argumenti.clear();
        MainFrm1 = okno.get();
        PogojiFrm1 = new TPogojiFrm1(*okno, okno.get());
        AboutFrm1 = new TAboutFrm1(*okno, okno.get(), u"2.0.0.12"_qs);
        prikazi = std::make_unique<Prikazi>(PogojiFrm1);
        zaprto = std::make_unique<QSignalSpy>(okno.get(), &TMainFrm1::zaprto);
        // The answer stands for this start only: a later showing is answered by the test.
        QObject samoZdaj;
        obModalnemOknu(&samoZdaj, [odgovor](QDialog *d) { odgovori(d, odgovor); });
        okno->show();
        // The activation ends with the start-up choice, or with the window closed.
        QTRY_VERIFY(okno->izbirPodjetja > 0 || zaprto->count() > 0);
    }
    void konec() {
        zaprto.reset();
        prikazi.reset();
        okno.reset();
        MainFrm1 = nullptr;
        PogojiFrm1 = nullptr;
        AboutFrm1 = nullptr;
    }
    bool pogojiOdprti() const { return IniFile(ini()).readBool(u"Agreement"_qs, u"show"_qs, true); }

private Q_SLOTS:
    void init() {
        program = std::make_unique<QTemporaryDir>();
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && temp->isValid());
        qputenv("TEMP", QFile::encodeName(temp->path()));
        DeploySettings::setCurrent({});
    }
    void cleanup() {
        konec();
        DeploySettings::setCurrent({});
    }

    // A first start has no Agreement section: the terms come, and only accepting them lets the
    // program go on and keeps them away at the next start.
    void firstStart_data() {
        QTest::addColumn<Odgovor>("odgovor");
        QTest::addColumn<bool>("sprejeto");
        QTest::newRow("Se strinjam") << Odgovor::Strinjam << true;
        QTest::newRow("Enter") << Odgovor::Enter << true;
        QTest::newRow("Se ne strinjam") << Odgovor::NeStrinjam << false;
        QTest::newRow("Escape") << Odgovor::Escape << false;
        QTest::newRow("closed by the window system") << Odgovor::Zapri << false;
    }
    void firstStart() {
        QFETCH(Odgovor, odgovor);
        QFETCH(bool, sprejeto);
        zazeni(odgovor);
        QCOMPARE(prikazi->n, 1);
        QCOMPARE(pogojiOdprti(), !sprejeto);
        QCOMPARE(preberi(ini()).contains("[Agreement]\nshow=" + QByteArray(sprejeto ? "0" : "1")),
                 true);
        // Declining ends the program before any company dialog.
        QCOMPARE(zaprto->count(), sprejeto ? 0 : 1);
        QCOMPARE(okno->isVisible(), sprejeto);
        QCOMPARE(okno->izbirPodjetja, sprejeto ? 1 : 0);

        // The next start: accepted terms stay away, declined ones come again.
        zazeni(Odgovor::Strinjam);
        QCOMPARE(prikazi->n, sprejeto ? 0 : 1);
        QVERIFY(!pogojiOdprti());
        QCOMPARE(okno->izbirPodjetja, 1);
    }

    void termsAtStartByTheSettingsFile_data() {
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<bool>("prikazani");
        QTest::newRow("accepted") << QByteArray("[Agreement]\nshow=0\n") << false;
        QTest::newRow("pending") << QByteArray("[Agreement]\nshow=1\n") << true;
        QTest::newRow("section without the key") << QByteArray("[Agreement]\n") << true;
        QTest::newRow("other sections only") << QByteArray("[FTP]\npassive=True\n") << true;
    }
    void termsAtStartByTheSettingsFile() {
        QFETCH(QByteArray, vsebina);
        ustvari(ini(), vsebina);
        zazeni(Odgovor::Strinjam);
        QTEST(prikazi->n == 1, "prikazani");
        QVERIFY(!pogojiOdprti());
    }

    // A program update sets the key back; the next start shows the terms again.
    void termsAgainAfterAnUpdate() {
        zazeni(Odgovor::Strinjam);
        QCOMPARE(prikazi->n, 1);
        zazeni(Odgovor::Strinjam);
        QCOMPARE(prikazi->n, 0);
        konec();
        IniFile(ini()).writeBool(u"Agreement"_qs, u"show"_qs, true);
        zazeni(Odgovor::Strinjam);
        QCOMPARE(prikazi->n, 1);
        QVERIFY(!pogojiOdprti());
    }

    // From the menu after acceptance: accepting keeps the program going, declining ends it and
    // brings the terms back at the next start; closing the window only closes it.
    void fromTheMenu_data() {
        QTest::addColumn<Odgovor>("odgovor");
        QTest::addColumn<bool>("sprejeto");
        QTest::newRow("Se strinjam") << Odgovor::Strinjam << true;
        QTest::newRow("Enter") << Odgovor::Enter << true;
        QTest::newRow("Se ne strinjam") << Odgovor::NeStrinjam << false;
        QTest::newRow("Escape") << Odgovor::Escape << true;
        QTest::newRow("closed by the window system") << Odgovor::Zapri << true;
    }
    void fromTheMenu() {
        QFETCH(Odgovor, odgovor);
        QFETCH(bool, sprejeto);
        ustvari(ini(), "[Agreement]\nshow=0\n");
        zazeni();
        QCOMPARE(prikazi->n, 0);
        obModalnemOknu(okno.get(), [odgovor](QDialog *d) { odgovori(d, odgovor); });
        okno->SplosniPogoji1->trigger();
        QCOMPARE(prikazi->n, 1);
        QCOMPARE(pogojiOdprti(), !sprejeto);
        QCOMPARE(zaprto->count(), sprejeto ? 0 : 1);
        QCOMPARE(okno->isVisible(), sprejeto);

        zazeni(Odgovor::Strinjam);
        QCOMPARE(prikazi->n, sprejeto ? 0 : 1);
    }

    // Declining ends the program even when the settings file cannot take the answer.
    void declineWhenTheSettingsFileCannotBeWritten() {
        ustvari(ini(), "[Agreement]\nshow=0\n");
        zazeni();
        okno->ini = std::make_unique<IniFile>(program->filePath(u"ni-mape/Taborin.ini"_qs));
        obModalnemOknu(okno.get(), [](QDialog *d) { odgovori(d, Odgovor::NeStrinjam); });
        okno->SplosniPogoji1->trigger();
        QCOMPARE(zaprto->count(), 1);
        QVERIFY(!okno->isVisible());
    }

    void instructions_data() {
        QTest::addColumn<QString>("naslov");
        QTest::addColumn<QList<QUrl>>("odprto");
        QTest::addColumn<QStringList>("sporocila");
        const QString pdf = u"https://www.zavarovalnica.example/sl-SI/Taborin/"
                            u"Navodila-za-pripravo-seznama-in-uporabo-Taborin.pdf"_qs;
        QTest::newRow("address set") << pdf << QList<QUrl>{QUrl(pdf)} << QStringList();
        QTest::newRow("no address")
            << QString() << QList<QUrl>() << QStringList{u"Naslov navodil ni nastavljen."_qs};
        QTest::newRow("blank address")
            << u"  "_qs << QList<QUrl>() << QStringList{u"Naslov navodil ni nastavljen."_qs};
    }
    void instructions() {
        QFETCH(QString, naslov);
        DeploySettings d;
        d.instructions_url = naslov;
        DeploySettings::setCurrent(d);
        ustvari(ini(), "[Agreement]\nshow=0\n");
        zazeni();
        Odpiralec odpiralec;
        QDesktopServices::setUrlHandler(u"https"_qs, &odpiralec, "odpri");
        ScriptedSporocila skript;
        const ScopedSporocila nam(&skript);
        okno->Navodila1->trigger();
        QDesktopServices::unsetUrlHandler(u"https"_qs);
        QTEST(odpiralec.odprto, "odprto");
        QTEST(skript.besedila(), "sporocila");
    }

    // An address the desktop has no program for is shown in a box, selected, to be copied.
    void instructionsTheDesktopCannotOpen() {
        const QString pdf = u"https://www.zavarovalnica.example/sl-SI/Taborin/"
                            u"Navodila-za-pripravo-seznama-in-uporabo-Taborin.pdf"_qs;
        DeploySettings d;
        d.instructions_url = pdf;
        DeploySettings::setCurrent(d);
        ustvari(ini(), "[Agreement]\nshow=0\n");
        zazeni();
        ScriptedSporocila skript;
        const ScopedSporocila nam(&skript);
        QApplication::clipboard()->clear();
        QString prikazano, izbrano;
        bool vidno = false;
        obModalnemOknu(okno.get(), [&](QDialog *d) {
            auto *naslov = d->findChild<QLineEdit *>(u"Naslov1"_qs);
            QVERIFY(naslov);
            prikazano = naslov->text();
            izbrano = naslov->selectedText();
            QVERIFY(naslov->isReadOnly());
            QCOMPARE(QApplication::focusWidget(), naslov);
            vidno =
                QGuiApplication::primaryScreen()->availableGeometry().contains(d->frameGeometry());
            // Copied with the keyboard, or with the button.
            QTest::keyClick(naslov, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), pdf);
            QApplication::clipboard()->clear();
            d->findChild<QPushButton *>(u"Kopiraj1"_qs)->click();
            QCOMPARE(QApplication::clipboard()->text(), pdf);
            QTest::keyClick(naslov, Qt::Key_Return);
        });
        // Nothing is registered for https here: the desktop cannot open the address.
        okno->Navodila1->trigger();
        QCOMPARE(prikazano, pdf);
        QCOMPARE(izbrano, pdf);
        QVERIFY(vidno);
        QVERIFY(skript.besedila().isEmpty());
    }

    // The help key opens the instructions from the main window.
    void f1OpensTheInstructions() {
        const QString pdf = u"https://www.zavarovalnica.example/navodila.pdf"_qs;
        DeploySettings d;
        d.instructions_url = pdf;
        DeploySettings::setCurrent(d);
        ustvari(ini(), "[Agreement]\nshow=0\n");
        zazeni();
        Odpiralec odpiralec;
        QDesktopServices::setUrlHandler(u"https"_qs, &odpiralec, "odpri");
        QApplication::setActiveWindow(okno.get());
        QVERIFY(QTest::qWaitForWindowActive(okno.get()));
        QTest::keyClick(okno.get(), Qt::Key_F1);
        QDesktopServices::unsetUrlHandler(u"https"_qs);
        QCOMPARE(odpiralec.odprto, QList<QUrl>{QUrl(pdf)});
    }

    void aboutFromTheMenu() {
        ustvari(ini(), "[Agreement]\nshow=0\n");
        zazeni();
        QPointer<QDialog> videno;
        QString verzija;
        obModalnemOknu(okno.get(), [&](QDialog *d) {
            videno = d;
            verzija = AboutFrm1->Version->text();
            AboutFrm1->OKButton->click();
        });
        okno->Oprogramu2->trigger();
        QCOMPARE(videno.data(), static_cast<QDialog *>(AboutFrm1));
        QCOMPARE(verzija, u"Verzija: 2.0.0"_qs);
        QVERIFY(okno->isVisible());
    }
};

QTEST_MAIN(TstPogoji)
#include "tst_pogoji.moc"
