#include "baza.h"
#include "beri_mail.h"
#include "datoteke.h"
#include "emailfrm.h"
#include "izbira.h"
#include "izbirafrm.h"
#include "listformat.h"
#include "mainfrm.h"
#include "obdelavafrm.h"
#include "smtptestserver.h"
#include "sporocila.h"
#include "vnosfrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

#include <unistd.h>

using testi::preberi;
using testi::zapisi;

namespace {

const QString kUspeh = QStringLiteral("Obdelava se je uspešno izvedla.");
const QString kRocno = QStringLiteral("Med obdelavo podatkov je prišlo do napake, ki se je ne da "
                                      "avtomatsko popraviti! Odpiram ročni vnos podatkov.");
const QString kPoglej = QStringLiteral("Želite pogledati vsebino popravljenega seznama?");
const QString kPoslji = QStringLiteral("Seznam je pripravljen za pošiljanje. Pošljem?");
const QString kDrugic = QStringLiteral("Ste izbrali pravilen datum? ");
const QString kStotini = QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.");
const QString kDavcna = QStringLiteral(
    "Dolžina davčne številke ni ustrezala kriterijem. Pravilna davčna številka je 8-mestna.");
const QString kPrejemnik = QStringLiteral("prijava@zavarovalnica.test");

QString vprasanjeDatuma(const QString &d = QStringLiteral("15.02.2018")) {
    return QStringLiteral("Izbrali ste sledeči datum ") + d +
           QStringLiteral(". Je to pravilen datum plačila premij?");
}

// A list as payroll software delivers it for company Alfa, 15 February 2018, the employer; its
// second row has one digit of cents, the third carries a name that processing drops.
const QString kSeznam = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                       "POD;87654321;40,00;001\r\n"
                                       "POD;11223344;25,5;001\r\n"
                                       "POD;55667788;30,00;001;Žiga Čuk\r\n");
const QString kPopravljen = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                           "POD;87654321;40,00;01\r\n"
                                           "POD;11223344;25,50;01\r\n"
                                           "POD;55667788;30,00;01\r\n");
const QStringList kNapakeSeznama{QStringLiteral("#2: "), kStotini, QString()};

// Text in an encoding, with the mark given (written out here, not taken from the program).
QByteArray kodiraj(const QString &besedilo, QStringConverter::Encoding k,
                   const QByteArray &oznaka = {}) {
    QStringEncoder enc(k);
    return oznaka + QByteArray(enc.encode(besedilo));
}
QByteArray v1250(const QString &besedilo) {
    QStringEncoder enc("windows-1250");
    return enc.encode(besedilo);
}

// The main window, recording the report command that the report window's issue fills in.
class MainFrm : public TMainFrm1 {
public:
    using TMainFrm1::TMainFrm1;
    int porocil = 0;
    void Report1Click() override { ++porocil; }
};

// Handles each modal dialog of ours as it is shown, one step per showing, in order; records
// which dialogs were shown. A dialog that comes out of turn, or stays open after a failed
// check, is closed, so the test ends instead of waiting.
class Voznik : public QObject {
public:
    struct Korak {
        QDialog *dialog;
        std::function<void()> dejanje;
    };
    std::deque<Korak> koraki;
    QList<QDialog *> videno;

    Voznik() { qApp->installEventFilter(this); }
    ~Voznik() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Show || e->spontaneous())
            return false;
        auto *d = qobject_cast<QDialog *>(o);
        if (!d || !d->isWindow())
            return false;
        videno << d;
        Korak k{nullptr, {}};
        if (!koraki.empty()) {
            k = koraki.front();
            koraki.pop_front();
        }
        const int prikaz = ++m_prikazov;
        QPointer<QDialog> p(d);
        QTimer::singleShot(0, d, [p, k] {
            if (!p || !p->isVisible())
                return;
            if (p == k.dialog && k.dejanje)
                k.dejanje();
            if (p && p->isVisible() && (p != k.dialog || QTest::currentTestFailed()))
                p->QDialog::done(QDialog::Rejected);
        });
        QTimer::singleShot(60000, d, [this, p, prikaz] {
            if (p && p->isVisible() && prikaz == m_prikazov)
                p->QDialog::done(QDialog::Rejected);
        });
        return false;
    }

private:
    int m_prikazov = 0;
};

Podjetje podjetje(const QString &ime, const QString &davcna, const QString &pogodba) {
    Podjetje p;
    p.ime = ime;
    p.naslov = QStringLiteral("Cesta 1, Ljubljana");
    p.e_mail = QStringLiteral("placila@podjetje.test");
    p.davcna = davcna;
    p.pogodba = pogodba;
    p.k_ime = QStringLiteral("Ana");
    p.k_priimek = QStringLiteral("Novak");
    p.k_tel = QStringLiteral("01 234 56 78");
    p.smtp = QStringLiteral("127.0.0.1");
    p.port = 25;
    p.sec_type = QStringLiteral("BREZ");
    return p;
}

} // namespace

class TstSeznam : public QObject {
    Q_OBJECT

    QTemporaryDir uporabnik;
    std::unique_ptr<QTemporaryDir> program, temp, vhod;
    std::unique_ptr<MainFrm> okno;
    ScriptedSporocila sp;
    std::unique_ptr<ScopedSporocila> namesceno;
    std::unique_ptr<Voznik> voznik;
    Podjetje alfa = podjetje(QStringLiteral("Alfa d.o.o."), QStringLiteral("12345678"),
                             QStringLiteral("123456789"));
    Podjetje beta = podjetje(QStringLiteral("Beta d.d."), QStringLiteral("87654321"),
                             QStringLiteral("987654321"));

    // The program folder's database with the two companies, then the windows of the program.
    void novoOkno(int smtpPort = 25) {
        const QString pot = program->filePath(u"data.mdb"_qs);
        QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot));
        QVERIFY(QFile::setPermissions(pot, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        alfa.port = smtpPort;
        {
            BazaPodjetij b;
            QVERIFY(b.odpri(pot, NacinOdpiranja::Izkljucno));
            QVERIFY(b.shrani(alfa));
            QVERIFY(b.shrani(beta));
        }
        okno = std::make_unique<MainFrm>(nullptr, program->filePath(u"Taborin"_qs));
        QVERIFY(okno->bazaOdprta());
        MainFrm1 = okno.get();
        WorkingState &stanje = *okno;
        ObdelavaFrm1 = new TObdelavaFrm1(stanje, okno.get());
        ObdelavaFrm1->steviloDatumov = [this](const QString &datum, const QString &davcna) {
            return okno->baza.steviloDatumov(datum, davcna);
        };
        ObdelavaFrm1->jeRocniVnos = [] { return VnosFrm1 && VnosFrm1->isManual; };
        IzbiraFrm1 = new TIzbiraFrm1(okno.get());
        VnosFrm1 = new TVnosFrm1(stanje, okno.get());
        // Until the grid has its buttons, the test puts stand-ins where they go.
        if (!VnosFrm1->AddLine1)
            VnosFrm1->AddLine1 = new QPushButton(u"Dodaj vrstico"_qs, VnosFrm1);
        if (!VnosFrm1->DelLine1)
            VnosFrm1->DelLine1 = new QPushButton(u"Odstrani vrstico"_qs, VnosFrm1);
        EmailFrm1 = new TEmailFrm1(stanje, okno.get());
        EmailFrm1->nastaviBazo(&okno->baza);
        EmailFrm1->default_recipient = kPrejemnik;
    }

    void izberiAlfo() { izbira::kopiraj(alfa, *okno); }

    QString vhodna(const QString &ime, const QByteArray &vsebina) {
        const QString pot = vhod->filePath(ime);
        if (!zapisi(pot, vsebina))
            qFatal("cannot write %s", qPrintable(pot));
        return pot;
    }
    QString zacasna(const QString &ime) const { return temp->filePath(ime); }

    // The processing dialog as a user goes through it for a list taken up afresh.
    Voznik::Korak obdelaj(int placnik = 0, QDate datum = QDate(2018, 2, 15)) {
        return {ObdelavaFrm1, [placnik, datum] {
                    TObdelavaFrm1 *d = ObdelavaFrm1;
                    // Fresh: today's date, nothing chosen, nothing locked.
                    QCOMPARE(d->DatePicker1->date(), QDate::currentDate());
                    QVERIFY(d->DatePicker1->isEnabled());
                    QVERIFY(d->SpeedButton1->isEnabled());
                    QCOMPARE(d->placnikIndex(), -1);
                    QVERIFY(!d->PlacnikGroup1->isEnabled());
                    QVERIFY(!d->ParametriOK1->isEnabled());
                    d->DatePicker1->setDate(datum);
                    QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
                    if (!d->isVisible())
                        return;
                    d->PlacnikItems[placnik]->click();
                    QTest::mouseClick(d->ParametriOK1, Qt::LeftButton);
                }};
    }
    // The repeat on the correction file: date and payer kind locked, "&Obdelaj" ready.
    Voznik::Korak ponovi(int placnik = 0) {
        return {ObdelavaFrm1, [placnik] {
                    TObdelavaFrm1 *d = ObdelavaFrm1;
                    QVERIFY(!d->DatePicker1->isEnabled());
                    QVERIFY(!d->SpeedButton1->isEnabled());
                    QVERIFY(!d->PlacnikGroup1->isEnabled());
                    QCOMPARE(d->placnikIndex(), placnik);
                    QVERIFY(d->ParametriOK1->isEnabled());
                    QTest::mouseClick(d->ParametriOK1, Qt::LeftButton);
                }};
    }
    // Stands in for the manual entry grid: the correction file written as the grid writes it
    // (the processed header, then the rows, in the list's encoding), then "V redu".
    Voznik::Korak popravi(const QStringList &vrstice, KodiranjeSeznama kodiranje) {
        return {VnosFrm1, [this, vrstice, kodiranje] {
                    QVERIFY(!VnosFrm1->isManual);
                    QVERIFY(!VnosFrm1->AddLine1->isEnabled());
                    QVERIFY(!VnosFrm1->DelLine1->isEnabled());
                    QVERIFY(zapisiSeznam(okno->tempPath + okno->seznamFileName,
                                         QStringList{okno->seznam.value(0)} + vrstice, kodiranje));
                    VnosFrm1->accept();
                }};
    }
    Voznik::Korak preklici(QDialog *d) {
        return {d, [d] { d->reject(); }};
    }
    Voznik::Korak izberiPodjetje(int indeks) {
        return {IzbiraFrm1, [indeks] {
                    IzbiraFrm1->Izbira1->setCurrentIndex(indeks);
                    QTest::mouseClick(IzbiraFrm1->Button1, Qt::LeftButton);
                }};
    }

    void spusti(const QStringList &poti) {
        QList<QUrl> url;
        for (const QString &p : poti)
            url << QUrl::fromLocalFile(p);
        QMimeData podatki;
        podatki.setUrls(url);
        // As the window system delivers it: the drag enters the window, then drops.
        QDragEnterEvent vstop(QPoint(100, 100), Qt::CopyAction, &podatki, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(okno.get(), &vstop);
        QVERIFY(vstop.isAccepted());
        QDropEvent spust(QPointF(100, 100), Qt::CopyAction, &podatki, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(okno.get(), &spust);
    }

    // Sorted by name, capitals first.
    QStringList datotekeVTemp() const {
        return QDir(temp->path()).entryList(QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase() {
        // Passwords take the fallback path; the user's credential store is never reached.
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        // The open dialog keeps its history in the user's settings: these are the test's own.
        QVERIFY(uporabnik.isValid());
        for (const char *ime : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString mapa = uporabnik.filePath(QString::fromLatin1(ime));
            QVERIFY(QDir().mkpath(mapa));
            qputenv(ime, QFile::encodeName(mapa));
        }
    }
    void init() {
        program = std::make_unique<QTemporaryDir>();
        temp = std::make_unique<QTemporaryDir>();
        vhod = std::make_unique<QTemporaryDir>();
        QVERIFY(program->isValid() && temp->isValid() && vhod->isValid());
        qputenv("TEMP", QFile::encodeName(temp->path()));
        // The terms were accepted in an earlier run.
        QVERIFY(zapisi(program->filePath(u"Taborin.ini"_qs), "[Agreement]\nshow=0\n"));
        sp = ScriptedSporocila{};
        namesceno = std::make_unique<ScopedSporocila>(&sp);
        voznik = std::make_unique<Voznik>();
    }
    void cleanup() {
        voznik.reset();
        okno.reset();
        MainFrm1 = nullptr;
        ObdelavaFrm1 = nullptr;
        IzbiraFrm1 = nullptr;
        VnosFrm1 = nullptr;
        EmailFrm1 = nullptr;
        namesceno.reset();
    }

    void byteOrderMarks_data();
    void byteOrderMarks();
    void nameAndKindOfFile_data();
    void nameAndKindOfFile();
    void refusedLists_data();
    void refusedLists();
    void unreadableFile_data();
    void unreadableFile();
    void manualCorrectionThenRepeat_data();
    void manualCorrectionThenRepeat();
    void cancelledGridThenDatList();
    void twoListsInARow();
    void closingQuestions_data();
    void closingQuestions();
    void fromFileToSentMail();
    void menuCommand();
    void menuCommandCancelled();
    void droppedFilesGoThroughTheSameFlow();
    void dropWhileADialogIsOpenIsIgnored();
    void commandLineList();
};

void TstSeznam::byteOrderMarks_data() {
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QString>("oznaka");
    QTest::addColumn<QByteArray>("shranjeno");
    using E = QStringConverter;
    QTest::newRow("no mark: windows-1250") << v1250(kSeznam) << QString() << v1250(kPopravljen);
    QTest::newRow("UTF-8") << kodiraj(kSeznam, E::Utf8, "\xEF\xBB\xBF") << u"UTF-8"_qs
                           << kodiraj(kPopravljen, E::Utf8, "\xEF\xBB\xBF");
    QTest::newRow("UTF-16 LE") << kodiraj(kSeznam, E::Utf16LE, "\xFF\xFE")
                               << u"UTF-16, little endian (unicode)"_qs
                               << kodiraj(kPopravljen, E::Utf16LE, "\xFF\xFE");
    QTest::newRow("UTF-16 BE") << kodiraj(kSeznam, E::Utf16BE, "\xFE\xFF")
                               << u"UTF-16, big endian (unicode)"_qs
                               << kodiraj(kPopravljen, E::Utf16BE, "\xFE\xFF");
    QTest::newRow("UTF-32 LE") << kodiraj(kSeznam, E::Utf32LE, QByteArray("\xFF\xFE\0\0", 4))
                               << u"UTF-32, little endian (unicode)"_qs
                               << kodiraj(kPopravljen, E::Utf32LE, QByteArray("\xFF\xFE\0\0", 4));
    QTest::newRow("UTF-32 BE") << kodiraj(kSeznam, E::Utf32BE, QByteArray("\0\0\xFE\xFF", 4))
                               << u"UTF-32, big-endian (unicode)"_qs
                               << kodiraj(kPopravljen, E::Utf32BE, QByteArray("\0\0\xFE\xFF", 4));
    // The two missing bytes count as 0: the UTF-32 rule matches first. Nothing is left to read.
    QTest::newRow("two-byte file FF FE")
        << QByteArray("\xFF\xFE") << u"UTF-32, little endian (unicode)"_qs << QByteArray();
}

// The mark is named once, only informs, and the corrected list keeps the list's encoding.
void TstSeznam::byteOrderMarks() {
    QFETCH(QByteArray, vsebina);
    QFETCH(QString, oznaka);
    QFETCH(QByteArray, shranjeno);
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, vsebina));

    QStringList pricakovano;
    if (!oznaka.isEmpty())
        pricakovano << oznaka;
    pricakovano << vprasanjeDatuma();
    if (shranjeno.isEmpty()) {
        pricakovano << u"Seznam je prazen ali nima glave."_qs;
        QCOMPARE(sp.besedila(), pricakovano);
        QCOMPARE(datotekeVTemp(), QStringList());
        return;
    }
    pricakovano << kUspeh << kPoglej << kPoslji;
    QCOMPARE(sp.besedila(), pricakovano);
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)), shranjeno);
    QCOMPARE(okno->napake, kNapakeSeznama);
}

void TstSeznam::nameAndKindOfFile_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QString>("vrsta");
    QTest::addColumn<QString>("koncnica");
    QTest::addColumn<QStringList>("napake");
    QTest::newRow("Seznam.CSV") << u"Seznam.CSV"_qs << v1250(kSeznam)
                                << u"Excel \"csv\" datoteka"_qs << u".csv"_qs << kNapakeSeznama;
    QTest::newRow("a DAT list") << u"placila.dat"_qs
                                << QByteArray("QXZ123456781502201801F0088123456789\r\n"
                                              "POD87654321000000000004000001\r\n"
                                              "POD 11223344 00000000002550 001\r\n"
                                              "POD55667788000000000003000001\r\n")
                                << u"ASCII \"dat\" datoteka"_qs << u".dat"_qs
                                << QStringList{u"#2: "_qs,
                                               u"Napaka pri znesku. Dolžina zapisa ni ustrezala "
                                               u"kriterijem."_qs,
                                               QString()};
}

// The status bar names the file and its kind; the corrected list keeps the file's own name.
void TstSeznam::nameAndKindOfFile() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(QString, koncnica);
    const bool dat = koncnica == u".dat";
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    const QString pot = vhodna(ime, vsebina);
    okno->uvoziSeznam(pot);
    QCOMPARE(okno->seznamFileExt, koncnica);
    QCOMPARE(okno->seznamFileName, ime);
    QCOMPARE(okno->seznamFullName, pot);
    QCOMPARE(okno->Panels[1]->text(), ime);
    QTEST(okno->Panels[0]->text(), "vrsta");
    QTEST(okno->napake, "napake");
    QCOMPARE(datotekeVTemp(), (QStringList{u"Report.htm"_qs, ime}));
    const QString popravljen = dat ? QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                                    "POD;87654321;40,00;01\r\n"
                                                    "POD;11223344;25,50;01\r\n"
                                                    "POD;55667788;30,00;01\r\n")
                                   : kPopravljen;
    QCOMPARE(preberi(zacasna(ime)), v1250(popravljen));
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
}

void TstSeznam::refusedLists_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QString>("sporocilo");
    QTest::newRow("not a list file") << u"placila.txt"_qs << v1250(kSeznam)
                                     << u"Datoteka ni seznam v obliki *.csv ali *.dat."_qs;
    QTest::newRow("empty file") << u"prazen.csv"_qs << QByteArray()
                                << u"Seznam je prazen ali nima glave."_qs;
    QTest::newRow("no header") << u"brez glave.csv"_qs << QByteArray("  \r\nPOD;87654321;40,00\r\n")
                               << u"Seznam je prazen ali nima glave."_qs;
}

// The engine's message; nothing saved, the menu items stay disabled, the status bar keeps the
// kind of the last list it knew.
void TstSeznam::refusedLists() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(QString, sporocilo);
    novoOkno();
    izberiAlfo();
    okno->Report1->setEnabled(true);
    okno->Poslji1->setEnabled(true);
    okno->Panels[0]->setText(u"prej"_qs);
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(ime, vsebina));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), sporocilo}));
    QCOMPARE(datotekeVTemp(), QStringList());
    QVERIFY(!okno->Report1->isEnabled());
    QVERIFY(!okno->Poslji1->isEnabled());
    QCOMPARE(okno->Panels[1]->text(), ime);
    if (!ime.endsWith(u".csv"_qs))
        QCOMPARE(okno->Panels[0]->text(), u"prej"_qs);
}

void TstSeznam::unreadableFile_data() {
    QTest::addColumn<QString>("kaj");
    QTest::newRow("missing") << u"missing"_qs;
    QTest::newRow("a folder") << u"folder"_qs;
    QTest::newRow("no permission") << u"permission"_qs;
}

// An error box that names the file and gives the system's reason; everything else stays.
void TstSeznam::unreadableFile() {
    QFETCH(QString, kaj);
    if (kaj == u"permission" && ::geteuid() == 0)
        QSKIP("root reads any file");
    novoOkno();
    izberiAlfo();
    QString pot = vhod->filePath(u"placila.csv"_qs);
    if (kaj == u"folder")
        QVERIFY(QDir(vhod->path()).mkdir(u"placila.csv"_qs));
    if (kaj == u"permission") {
        pot = vhodna(u"placila.csv"_qs, v1250(kSeznam));
        QVERIFY(QFile::setPermissions(pot, QFileDevice::WriteOwner));
    }
    okno->seznam = {u"QXZ;prejsnji"_qs};
    okno->seznamFileName = u"prej.csv"_qs;
    okno->Report1->setEnabled(true);
    okno->Poslji1->setEnabled(true);
    okno->uvoziSeznam(pot);
    QVERIFY(voznik->videno.isEmpty());
    QCOMPARE(sp.zapisi.size(), size_t(1));
    const QString napaka = sp.zapisi[0].besedilo;
    QVERIFY2(napaka.startsWith(u"Datoteke \""_qs + pot + u"\" ni mogoče prebrati.\r\r"_qs),
             qPrintable(napaka));
    QVERIFY2(!napaka.section(u"\r\r"_qs, 1).isEmpty(), qPrintable(napaka)); // the system's reason
    QCOMPARE(okno->seznam, QStringList{u"QXZ;prejsnji"_qs});
    QCOMPARE(okno->seznamFileName, u"prej.csv"_qs);
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    QVERIFY(!ObdelavaFrm1->error);
}

void TstSeznam::manualCorrectionThenRepeat_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<int>("kodiranje");
    QTest::addColumn<QStringList>("popravki");
    QTest::addColumn<QStringList>("sporocila");
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<QByteArray>("shranjeno");
    QTest::addColumn<QString>("vrsta");

    const QString glava = u"QXZ;12345678;15022018;01;F;0088123456789\r\n"_qs;
    // A 9-digit tax number needs a person; the repeat finds one more fault in the corrections.
    const QString csv = glava + u"POD;87654321;40,5;001\r\n"
                                u"POD;123456789;25,00;001\r\n"
                                u"POD;55667788;30,00;001\r\n"_qs;
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("CSV in UTF-8")
        << u"placila.csv"_qs << kodiraj(csv, QStringConverter::Utf8, bom)
        << int(KodiranjeSeznama::Utf8)
        << QStringList{u"87654321;40,50"_qs, u"12345678;25,00"_qs, u"55667788;30,0"_qs}
        << QStringList{u"UTF-8"_qs, vprasanjeDatuma(), kRocno, u"UTF-8"_qs,
                       kUspeh,      kPoglej,           kPoslji}
        << QStringList{u"#1: "_qs, kStotini,   QString(), u"#2: "_qs, kDavcna,
                       QString(),  u"#3: "_qs, kStotini,  QString()}
        << kodiraj(glava + u"POD;87654321;40,50;03\r\n"
                           u"POD;12345678;25,00;03\r\n"
                           u"POD;55667788;30,00;03\r\n"_qs,
                   QStringConverter::Utf8, bom)
        << u"Excel \"csv\" datoteka"_qs;

    // A plan code that is neither 001 nor 003: the correction is processed as CSV and saved
    // under the .dat name.
    QTest::newRow("DAT, corrected as CSV")
        << u"placila.dat"_qs
        << QByteArray("QXZ123456781502201801F0088123456789\r\n"
                      "POD87654321000000000004000001\r\n"
                      "POD55667788000000000003000002\r\n")
        << int(KodiranjeSeznama::Windows1250)
        << QStringList{u"87654321;40,00"_qs, u"55667788;30,00"_qs}
        << QStringList{vprasanjeDatuma(), kRocno, kUspeh, kPoglej, kPoslji}
        << QStringList{u"#2: "_qs,
                       u"Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka se "
                       u"ročno odpravlja."_qs,
                       QString()}
        << v1250(glava + u"POD;87654321;40,00;03\r\n"
                         u"POD;55667788;30,00;03\r\n"_qs)
        << u"Excel \"csv\" datoteka"_qs;
}

// Processing stops for the grid; its confirmed correction is processed again with date and
// payer locked, and the error list keeps both processings' blocks.
void TstSeznam::manualCorrectionThenRepeat() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(int, kodiranje);
    QFETCH(QStringList, popravki);
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj(), popravi(popravki, KodiranjeSeznama(kodiranje)), ponovi()};
    okno->uvoziSeznam(vhodna(ime, vsebina));
    QCOMPARE(voznik->videno, (QList<QDialog *>{ObdelavaFrm1, VnosFrm1, ObdelavaFrm1}));
    QTEST(sp.besedila(), "sporocila");
    QTEST(okno->napake, "napake");
    QTEST(preberi(zacasna(ime)), "shranjeno");
    QTEST(okno->Panels[0]->text(), "vrsta");
    QCOMPARE(okno->seznamFileName, ime);
    QCOMPARE(okno->index, u"1"_qs); // the repeat keeps the submission number
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    QVERIFY(!ObdelavaFrm1->error);
}

// A cancelled grid ends the import with nothing saved; the next list is fresh and a .dat list
// is processed as DAT.
void TstSeznam::cancelledGridThenDatList() {
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj(), preklici(VnosFrm1)};
    okno->uvoziSeznam(
        vhodna(u"placila.csv"_qs, v1250(u"QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                        u"POD;123456789;25,00;001\r\n"_qs)));
    QCOMPARE(voznik->videno, (QList<QDialog *>{ObdelavaFrm1, VnosFrm1}));
    QCOMPARE(datotekeVTemp(), QStringList());
    QVERIFY(!okno->Report1->isEnabled());
    QVERIFY(!okno->Poslji1->isEnabled());
    QVERIFY(!ObdelavaFrm1->error);

    sp.zapisi.clear();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"junij.dat"_qs, "QXZ123456781502201801F0088123456789\r\n"
                                              "POD8765432100000000000400001\r\n"));
    QCOMPARE(okno->seznamFileExt, u".dat"_qs);
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(
        okno->napake,
        (QStringList{u"#1: "_qs, u"Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem."_qs,
                     QString()}));
    QCOMPARE(preberi(zacasna(u"junij.dat"_qs)),
             QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                        "POD;87654321;4,00;01\r\n"));
}

// The second list's report and error list hold only its own blocks.
void TstSeznam::twoListsInARow() {
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"prvi.csv"_qs, v1250(kSeznam)));
    QCOMPARE(okno->napake, kNapakeSeznama);
    QVERIFY(preberi(zacasna(u"Report.htm"_qs)).contains("Napaka pri znesku"));

    sp.zapisi.clear();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"drugi.csv"_qs, v1250(u"QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                                    u"POD;87654321;40,00;001\r\n"_qs)));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(okno->napake, QStringList());
    QCOMPARE(okno->izpis,
             (QStringList{u"QXZ;12345678;15022018;01;F;0088123456789"_qs, u"87654321;40,00"_qs}));
    const QByteArray porocilo = preberi(zacasna(u"Report.htm"_qs));
    QVERIFY(porocilo.contains("87654321"));
    QVERIFY(!porocilo.contains("11223344"));
    QVERIFY(!porocilo.contains("Napaka pri znesku"));
}

void TstSeznam::closingQuestions_data() {
    QTest::addColumn<bool>("poglej");
    QTest::addColumn<int>("porocil");
    QTest::newRow("No to both") << false << 0;
    QTest::newRow("Yes to the report") << true << 1;
}

// No to both questions still leaves the list saved and both commands ready.
void TstSeznam::closingQuestions() {
    QFETCH(bool, poglej);
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true, poglej, false};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(kSeznam)));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(sp.zapisi[2].vrsta, VrstaVprasanja::Potrditev);
    QCOMPARE(sp.zapisi[3].vrsta, VrstaVprasanja::Potrditev);
    QTEST(okno->porocil, "porocil");
    QCOMPARE(voznik->videno, QList<QDialog *>{ObdelavaFrm1}); // no mail window
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)), v1250(kPopravljen));
    QVERIFY(QFile::exists(zacasna(u"Report.htm"_qs)));
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    // The report put the row's error beside it.
    QCOMPARE(okno->izpis,
             (QStringList{u"QXZ;12345678;15022018;01;F;0088123456789"_qs, u"87654321;40,00"_qs,
                          u"11223344;25,50;"_qs + kStotini, u"55667788;30,00"_qs}));
}

// The whole road: a list taken up, processed and sent to a real SMTP server, the date recorded
// in the register; the same list again is the second submission for that date, and No to the
// second date question leaves everything as it was.
void TstSeznam::fromFileToSentMail() {
    SmtpTestServer::Options o;
    o.mechs.clear();
    SmtpTestServer streznik(o);
    QVERIFY2(streznik.start(), qPrintable(streznik.errorText()));
    novoOkno(streznik.port());
    izberiAlfo();
    QVERIFY(QDir(program->path()).exists(u"Porocila"_qs));

    const QString pot = vhodna(u"placila.csv"_qs, v1250(kSeznam));
    sp.odgovori = {true, false, true};
    voznik->koraki = {obdelaj(), {EmailFrm1, [] {
                                      QTRY_VERIFY_WITH_TIMEOUT(EmailFrm1->OKBtn1->isEnabled(),
                                                               30000);
                                      QCOMPARE(EmailFrm1->Status1->text(), u"Poslano."_qs);
                                      EmailFrm1->OKBtn1->click();
                                  }}};
    okno->uvoziSeznam(pot);
    QCOMPARE(voznik->videno, (QList<QDialog *>{ObdelavaFrm1, EmailFrm1}));
    QCOMPARE(streznik.messages().size(), 1);
    const QJsonArray priponke = beriMail(streznik.messages()[0]).value(u"attachments"_qs).toArray();
    QCOMPARE(priponke.size(), 1);
    QCOMPARE(QByteArray::fromBase64(priponke[0].toObject().value(u"data"_qs).toString().toLatin1()),
             v1250(kPopravljen));
    QCOMPARE(streznik.lastRecipients(), QStringList{kPrejemnik});
    const Izid<int> oddanih = okno->baza.steviloDatumov(u"15.02.2018"_qs, u"12345678"_qs);
    QVERIFY(oddanih);
    QCOMPARE(*oddanih, 1);
    QVERIFY(QFile::exists(program->filePath(u"Porocila/15.02.2018 (01) - placila.htm"_qs)));
    QVERIFY(!okno->Poslji1->isEnabled());
    QVERIFY(okno->Report1->isEnabled());

    // The same list again for the same date: the second submission.
    sp.zapisi.clear();
    sp.odgovori = {true, true};
    voznik->videno.clear();
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(pot);
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kDrugic, kUspeh, kPoglej, kPoslji}));
    QCOMPARE(sp.zapisi[1].vrsta, VrstaVprasanja::Informacija);
    const QByteArray drugi = preberi(zacasna(u"placila.csv"_qs));
    QVERIFY(drugi.startsWith("QXZ;12345678;15022018;02;F;0088123456789\r\n"));

    // No to the second question: the dialog closes, nothing is saved.
    sp.zapisi.clear();
    sp.odgovori = {true, false};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(pot);
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kDrugic}));
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)), drugi);
    QVERIFY(!okno->Report1->isEnabled());
    QVERIFY(!okno->Poslji1->isEnabled());
    QCOMPARE(streznik.messages().size(), 1);
}

// "&Uvozi": the open dialog as the user finds it, then the list taken up from it.
void TstSeznam::menuCommand() {
    novoOkno();
    izberiAlfo();
    const QString pot = vhodna(u"placila.csv"_qs, v1250(kSeznam));
    sp.odgovori = {true};
    voznik->koraki = {
        {okno->OpenDlg1,
         [this, pot] {
             QFileDialog *d = okno->OpenDlg1;
             QCOMPARE(d->windowTitle(), u"Uvozi datoteko (*.csv, *.dat)"_qs);
             QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
             QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
             auto *vrste = d->findChild<QComboBox *>(u"fileTypeCombo"_qs);
             QVERIFY(vrste);
             QStringList napisi;
             for (int i = 0; i < vrste->count(); ++i)
                 napisi << vrste->itemText(i);
             QCOMPARE(napisi, (QStringList{u"Excel datoteka (*.csv)"_qs,
                                           u"ASCII datoteka (*.dat)"_qs, u"Vse datoteke"_qs}));
             QCOMPARE(vrste->currentIndex(), 2);
             d->selectFile(pot);
             static_cast<QDialog *>(d)->accept(); // its own checks run
         }},
        obdelaj()};
    okno->Uvozi1->trigger();
    QCOMPARE(voznik->videno, (QList<QDialog *>{okno->OpenDlg1, ObdelavaFrm1}));
    QCOMPARE(okno->seznamFullName, pot);
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)), v1250(kPopravljen));
}

void TstSeznam::menuCommandCancelled() {
    novoOkno();
    izberiAlfo();
    okno->Report1->setEnabled(true);
    voznik->koraki = {preklici(okno->OpenDlg1)};
    okno->Uvozi1->trigger();
    QCOMPARE(voznik->videno, QList<QDialog *>{okno->OpenDlg1});
    QVERIFY(sp.zapisi.empty());
    QVERIFY(okno->Report1->isEnabled());
    QCOMPARE(datotekeVTemp(), QStringList());
}

// A drop takes up the first file (its path whole, however long) after the company choice and
// goes through the same flow as the menu command, the repeat after the grid included; the
// next list is a fresh one.
void TstSeznam::droppedFilesGoThroughTheSameFlow() {
    novoOkno();
    QString globoko = vhod->path();
    while (globoko.size() < 300)
        globoko += u"/mapa-s-precej-dolgim-imenom"_qs;
    QVERIFY(QDir().mkpath(globoko));
    const QString prvi = globoko + u"/placila.csv"_qs;
    QVERIFY(zapisi(prvi, v1250(u"QXZ;12345678;15022018;01;F;0088123456789\r\n"
                               u"POD;123456789;25,00;001\r\n"_qs)));
    const QString drugi = vhodna(u"drugi.csv"_qs, v1250(kSeznam));
    const QString tretji = vhodna(u"tretji.csv"_qs, v1250(kSeznam));

    sp.odgovori = {true};
    voznik->koraki = {izberiPodjetje(0), obdelaj(),
                      popravi({u"12345678;25,00"_qs}, KodiranjeSeznama::Windows1250), ponovi()};
    spusti({prvi, drugi, tretji});
    QCOMPARE(voznik->videno, (QList<QDialog *>{IzbiraFrm1, ObdelavaFrm1, VnosFrm1, ObdelavaFrm1}));
    QCOMPARE(okno->davcna, u"12345678"_qs);
    QCOMPARE(okno->seznamFileName, u"placila.csv"_qs);
    QCOMPARE(datotekeVTemp(), (QStringList{u"Report.htm"_qs, u"placila.csv"_qs}));
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)),
             QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\nPOD;12345678;25,00;03\r\n"));

    // No repeat state is left behind: the next list is taken up afresh.
    voznik->videno.clear();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(drugi);
    QCOMPARE(voznik->videno, QList<QDialog *>{ObdelavaFrm1});
    QCOMPARE(okno->napake, kNapakeSeznama);
    QCOMPARE(preberi(zacasna(u"drugi.csv"_qs)), v1250(kPopravljen));
}

// A drop while a dialog of ours is open starts nothing: no company choice, no second import.
void TstSeznam::dropWhileADialogIsOpenIsIgnored() {
    novoOkno();
    izberiAlfo();
    const QString drugi = vhodna(u"drugi.csv"_qs, v1250(kSeznam));
    sp.odgovori = {true};
    Voznik::Korak korak = obdelaj();
    voznik->koraki = {{ObdelavaFrm1, [this, drugi, korak] {
                           spusti({drugi});
                           korak.dejanje();
                       }}};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(kSeznam)));
    QCOMPARE(voznik->videno, QList<QDialog *>{ObdelavaFrm1});
    QCOMPARE(okno->seznamFileName, u"placila.csv"_qs);
    QCOMPARE(datotekeVTemp(), (QStringList{u"Report.htm"_qs, u"placila.csv"_qs}));

    // Nor while any other dialog of ours is shown.
    QDialog drug(okno.get());
    drug.show();
    spusti({drugi});
    drug.hide();
    QCOMPARE(voznik->videno.size(), 2);
    QCOMPARE(voznik->videno.last(), &drug);
    QVERIFY(!IzbiraFrm1->isVisible());
}

// One argument at start: the company choice, then the list through the same flow.
void TstSeznam::commandLineList() {
    novoOkno();
    const QString pot = vhodna(u"placila.csv"_qs, v1250(kSeznam));
    okno->argumenti = {pot};
    sp.odgovori = {true, true, true, true};
    voznik->koraki = {izberiPodjetje(1), obdelaj(2)};
    okno->show();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(zacasna(u"placila.csv"_qs)), 20000);
    QTRY_COMPARE(voznik->videno, (QList<QDialog *>{IzbiraFrm1, ObdelavaFrm1}));
    QCOMPARE(okno->davcna, u"87654321"_qs);
    // Beta's list: the file's header differs in all but the date; each check answered Yes.
    QCOMPARE(sp.zapisi.size(), size_t(7));
    QCOMPARE(sp.besedila().mid(4), (QStringList{kUspeh, kPoglej, kPoslji}));
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)),
             QByteArray("QXZ;87654321;15022018;01;P;0087987654321\r\n"
                        "POD;87654321;40,00;01\r\n"
                        "POD;11223344;25,50;01\r\n"
                        "POD;55667788;30,00;01\r\n"));
    QVERIFY(!okno->izbira);
}

QTEST_MAIN(TstSeznam)
#include "tst_seznam.moc"
