#include "baza.h"
#include "beri_mail.h"
#include "beriporocilo.h"
#include "datoteke.h"
#include "emailfrm.h"
#include "izbira.h"
#include "izbirafrm.h"
#include "listformat.h"
#include "mainfrm.h"
#include "modelporocila.h"
#include "modelvnosa.h"
#include "napakefrm.h"
#include "obdelavafrm.h"
#include "okna.h"
#include "pogledporocila.h"
#include "reportviewfrm.h"
#include "smtptestserver.h"
#include "sporocila.h"
#include "sporocilaokna.h"
#include "vnosfrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;
using testi::zapisi;

namespace {

const QString kUspeh = QStringLiteral("Obdelava se je uspešno izvedla.");
const QString kRocno = QStringLiteral("Med obdelavo podatkov je prišlo do napake, ki se je ne da "
                                      "avtomatsko popraviti! Odpiram ročni vnos podatkov.");
const QString kPoglej = QStringLiteral("Želite pogledati vsebino popravljenega seznama?");
const QString kPoslji = QStringLiteral("Seznam je pripravljen za pošiljanje. Pošljem?");
const QString kDrugic = QStringLiteral("Za podjetje Alfa d.o.o. in datum plačila 15.02.2018 je "
                                       "bil že poslan 1 seznam.\rSte izbrali pravilen datum? ");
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
                                       "POD;87654326;40,00;001\r\n"
                                       "POD;11223332;25,5;001\r\n"
                                       "POD;55667783;30,00;001;Žiga Čuk\r\n");
const QString kPopravljen = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                           "POD;87654326;40,00;01\r\n"
                                           "POD;11223332;25,50;01\r\n"
                                           "POD;55667783;30,00;01\r\n");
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

// The permissions of a file, or of a link itself.
mode_t nacin(const QString &pot) {
    struct stat st {};
    return ::lstat(QFile::encodeName(pot).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The grid's rows as tax number;amount (and ;comment), "!" before a cell drawn marked.
QStringList vrsticeVMrezi(bool oznake, bool komentar = false) {
    const ModelVnosa &m = VnosFrm1->model();
    QStringList r;
    for (qsizetype i = 0; i < m.vrstic(); ++i) {
        QStringList celice;
        for (int s = ModelVnosa::Davcna;
             s <= (komentar ? ModelVnosa::Komentar : ModelVnosa::Znesek); ++s) {
            const bool oznacena =
                oznake && m.data(m.index(int(i), s), ModelVnosa::VlogaOznacena).toBool();
            celice << (oznacena ? u"!"_qs : QString()) + m.celica(i, s);
        }
        r << celice.join(u';');
    }
    return r;
}

// A modal window brought to the front, so that keys typed go to it.
void aktiviraj(QWidget *okno) {
    QApplication::setActiveWindow(okno);
    QVERIFY(QTest::qWaitForWindowActive(okno));
}

// A grid cell typed over as a user does it: the cell made current, the first key opening its
// editor over the old text, Tab handing the text to the grid.
void prepisiCelico(qsizetype vrstica, int stolpec, const QString &besedilo) {
    QTableView *grid = VnosFrm1->Grid1;
    grid->setFocus(Qt::OtherFocusReason);
    grid->setCurrentIndex(VnosFrm1->model().index(int(vrstica), stolpec));
    testi::tipkaj(besedilo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

// The script answers, but a question about a change is shown in the program's own message box.
class SpremembeVOknih : public ScriptedSporocila {
public:
    Odgovor vprasanjeOSpremembi(VrstaVprasanja vrsta, const QString &besedilo) override {
        return okna.vprasanjeOSpremembi(vrsta, besedilo);
    }

private:
    SporocilaOkna okna;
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
    std::unique_ptr<TMainFrm1> okno;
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
        beta.port = smtpPort;
        {
            BazaPodjetij b;
            QVERIFY(b.odpri(pot, NacinOdpiranja::Izkljucno));
            QVERIFY(b.shrani(alfa));
            QVERIFY(b.shrani(beta));
        }
        okno = std::make_unique<TMainFrm1>(nullptr, program->filePath(u"Taborin"_qs));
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
        NapakeFrm1 = new TNapakeFrm1(stanje, okno.get());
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

    // The processed list as its files give it: the corrected list's header record, then every
    // row of the report as tax number and amount, with its error text after a ";" when it has
    // one.
    QStringList izpis() const {
        const QByteArray seznam = preberi(okno->tempPath + okno->seznamFileName);
        QStringList r{QStringDecoder("windows-1250").decode(seznam.left(seznam.indexOf("\r\n")))};
        const std::optional<PrebranoPorocilo> p =
            preberiPorocilo(preberi(okno->tempPath + u"Report.htm"_qs));
        if (!p)
            return r << u"(no report)"_qs;
        for (qsizetype i = 0; i < p->vrstic(); ++i) {
            QStringList v{p->celica(i, PrebranoPorocilo::Davcna).toString(),
                          p->celica(i, PrebranoPorocilo::Znesek).toString()};
            if (const QStringView napake = p->celica(i, PrebranoPorocilo::Napake);
                !napake.isEmpty())
                v << napake.toString();
            r << v.join(u';');
        }
        return r;
    }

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
    // The repeat on the correction file: date and payer kind locked, "&Obdelaj" ready. The
    // correction file as the grid wrote it goes to `popravek`, before processing replaces it;
    // no one else may read it.
    Voznik::Korak ponovi(int placnik = 0, QByteArray *popravek = nullptr) {
        return {ObdelavaFrm1, [this, placnik, popravek] {
                    if (popravek)
                        *popravek = preberi(okno->tempPath + okno->seznamFileName);
                    QCOMPARE(nacin(okno->tempPath + okno->seznamFileName), mode_t(0600));
                    TObdelavaFrm1 *d = ObdelavaFrm1;
                    QVERIFY(!d->DatePicker1->isEnabled());
                    QVERIFY(!d->SpeedButton1->isEnabled());
                    QVERIFY(!d->PlacnikGroup1->isEnabled());
                    QCOMPARE(d->placnikIndex(), placnik);
                    QVERIFY(d->ParametriOK1->isEnabled());
                    QTest::mouseClick(d->ParametriOK1, Qt::LeftButton);
                }};
    }
    // The manual entry grid after processing stopped on a row: it holds the rows as processing
    // left them (`prejeto`, "!" before a marked cell), the user types over every cell that
    // differs from `popravki` and presses "V redu", and the grid writes the correction file.
    // `zacetek`: the row the grid opens on.
    Voznik::Korak popravi(const QStringList &prejeto, const QStringList &popravki,
                          int zacetek = 0) {
        return {VnosFrm1, [prejeto, popravki, zacetek] {
                    TVnosFrm1 *g = VnosFrm1;
                    QVERIFY(!g->isManual);
                    QVERIFY(!g->AddLine1->isEnabled());
                    QVERIFY(!g->DelLine1->isEnabled());
                    QCOMPARE(vrsticeVMrezi(true), prejeto);
                    QCOMPARE(g->Grid1->currentIndex().row(), zacetek);
                    QCOMPARE(g->PosLine1->text(),
                             QStringLiteral("%1/%2").arg(zacetek + 1).arg(prejeto.size()));
                    aktiviraj(g);
                    for (qsizetype r = 0; r < popravki.size() && r < g->model().vrstic(); ++r)
                        for (int s : {int(ModelVnosa::Davcna), int(ModelVnosa::Znesek)}) {
                            const QString hoteno = popravki[r].section(u';', s - 1, s - 1);
                            if (g->model().celica(r, s) != hoteno)
                                prepisiCelico(r, s, hoteno);
                        }
                    QCOMPARE(vrsticeVMrezi(false), popravki);
                    QTest::mouseClick(g->OKBtn1, Qt::LeftButton);
                }};
    }
    // The grid opened by "Ročni vnos podatkov" on a new list: one empty row, then `vrstice`
    // (tax number;amount;comment) typed cell after cell with Enter, the last Enter on "V redu".
    Voznik::Korak vpisi(const QStringList &vrstice) {
        return {VnosFrm1, [vrstice] {
                    TVnosFrm1 *g = VnosFrm1;
                    QVERIFY(g->isManual);
                    QVERIFY(g->AddLine1->isEnabled());
                    QVERIFY(g->DelLine1->isEnabled());
                    QCOMPARE(vrsticeVMrezi(false, true), QStringList{u";;"_qs});
                    aktiviraj(g);
                    for (qsizetype r = 1; r < vrstice.size(); ++r)
                        QTest::mouseClick(g->AddLine1, Qt::LeftButton);
                    // Back into the grid: the first row's tax number is current.
                    g->Grid1->setFocus(Qt::TabFocusReason);
                    QCOMPARE(g->Grid1->currentIndex(), g->model().index(0, ModelVnosa::Davcna));
                    for (const QString &vrstica : vrstice)
                        for (int s = 0; s < 3; ++s) {
                            testi::tipkaj(vrstica.section(u';', s, s));
                            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                        }
                    QCOMPARE(vrsticeVMrezi(false, true), vrstice);
                    QCOMPARE(QApplication::focusWidget(), g->OKBtn1);
                    QTest::keyClick(g->OKBtn1, Qt::Key_Return);
                }};
    }
    // The grid opened by "Ročni vnos podatkov" shows the rows of the last typed list
    // (tax number;amount;comment); "Prekliči".
    Voznik::Korak obnovi(const QStringList &vrstice) {
        return {VnosFrm1, [vrstice] {
                    QVERIFY(VnosFrm1->isManual);
                    QCOMPARE(vrsticeVMrezi(false, true), vrstice);
                    QTest::mouseClick(VnosFrm1->CancelBtn1, Qt::LeftButton);
                }};
    }
    // The report window "Poročilo in popravki" with the processed list's rows (tax number;
    // amount;errors); "Zapri".
    Voznik::Korak porocilo(const QStringList &vrstice) {
        return {NapakeFrm1, [vrstice] {
                    const ModelPorocila *m = NapakeFrm1->Web1->model();
                    QStringList r;
                    for (int i = 0; i < m->rowCount(); ++i) {
                        QStringList celice;
                        for (int s : {PrebranoPorocilo::Davcna, PrebranoPorocilo::Znesek,
                                      PrebranoPorocilo::Napake})
                            celice << m->index(i, s).data().toString();
                        r << celice.join(u';');
                    }
                    QCOMPARE(r, vrstice);
                    QTest::mouseClick(NapakeFrm1->Button2, Qt::LeftButton);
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
        NapakeFrm1 = nullptr;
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
    void correctionStillFaulty();
    void typedListToReport_data();
    void typedListToReport();
    void typedListNeedsCorrection();
    void typedListSent();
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
    void sharedTemporaryFolder();
    void listKeptInTheTemporaryFolder_data();
    void listKeptInTheTemporaryFolder();
    void twoCompaniesSendListsOfOneName();
    void gridShowsNamesAndReasons();
    void gridShowsDatFieldsApart();
    void unsentListAsksBeforeClosing_data();
    void unsentListAsksBeforeClosing();
    void failedSendRetriedFromTheMainWindow();
    void lastListsAndTheirFolder();
    void unansweredAmountQuestion_data();
    void unansweredAmountQuestion();
    void checkDigitQuestion_data();
    void checkDigitQuestion();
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
                                              "POD87654326000000000004000001\r\n"
                                              "POD 11223332 00000000002550 001\r\n"
                                              "POD55667783000000000003000001\r\n")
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
    // Tax numbers and premiums: no one else may read them.
    QCOMPARE(nacin(zacasna(ime)), mode_t(0600));
    QCOMPARE(nacin(zacasna(u"Report.htm"_qs)), mode_t(0600));
    const QString popravljen = dat ? QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                                    "POD;87654326;40,00;01\r\n"
                                                    "POD;11223332;25,50;01\r\n"
                                                    "POD;55667783;30,00;01\r\n")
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
    QTest::newRow("no header") << u"brez glave.csv"_qs << QByteArray("  \r\nPOD;87654326;40,00\r\n")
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
    QTest::newRow("larger than the largest list") << u"huge"_qs;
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
    if (kaj == u"huge") {
        // Sparse: it takes no room on the disk, and must take none in memory either.
        pot = vhodna(u"placila.csv"_qs, v1250(kSeznam));
        QVERIFY(QFile::resize(pot, najvecjiSeznamBajtov + 1));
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
    if (kaj == u"huge")
        QCOMPARE(napaka.section(u"\r\r"_qs, 1), u"Seznam je večji od 1 GiB."_qs);
    QCOMPARE(okno->seznam, QStringList{u"QXZ;prejsnji"_qs});
    QCOMPARE(okno->seznamFileName, u"prej.csv"_qs);
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    QVERIFY(!ObdelavaFrm1->error);
}

void TstSeznam::manualCorrectionThenRepeat_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<QStringList>("prejeto");
    QTest::addColumn<QStringList>("popravki");
    QTest::addColumn<QByteArray>("popravek");
    QTest::addColumn<QStringList>("sporocila");
    QTest::addColumn<QStringList>("napake");
    QTest::addColumn<QByteArray>("shranjeno");
    QTest::addColumn<QString>("vrsta");

    const QString glava = u"QXZ;12345678;15022018;01;F;0088123456789\r\n"_qs;
    const QString datRoka = u"Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka "
                            u"se ročno odpravlja."_qs;

    QTest::newRow("CSV, a 7-digit tax number")
        << u"marec.csv"_qs
        << v1250(glava + u"POD;1234567;40,00;001\r\nPOD;87654326;25,50;001\r\n"_qs)
        << QStringList{u"!1234567;40,00"_qs, u"87654326;25,50"_qs}
        << QStringList{u"12345679;40,00"_qs, u"87654326;25,50"_qs}
        << v1250(glava + u"12345679;40,00\r\n87654326;25,50\r\n"_qs)
        << QStringList{vprasanjeDatuma(), kRocno, kUspeh, kPoglej, kPoslji}
        << QStringList{u"#1: "_qs, kDavcna, QString()}
        << v1250(glava + u"POD;12345679;40,00;03\r\nPOD;87654326;25,50;03\r\n"_qs)
        << u"Excel \"csv\" datoteka"_qs;

    // A 9-digit tax number needs a person; the repeat finds one more fault in the corrections.
    const QString csv = glava + u"POD;87654326;40,5;001\r\n"
                                u"POD;123456789;25,00;001\r\n"
                                u"POD;55667783;30,00;001\r\n"_qs;
    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("CSV in UTF-8, a 9-digit tax number")
        << u"placila.csv"_qs << kodiraj(csv, QStringConverter::Utf8, bom)
        << QStringList{u"87654326;40,50"_qs, u"!123456789;25,00"_qs, u"55667783;30,00"_qs}
        << QStringList{u"87654326;40,50"_qs, u"12345679;25,00"_qs, u"55667783;30,0"_qs}
        << kodiraj(glava + u"87654326;40,50\r\n12345679;25,00\r\n55667783;30,0\r\n"_qs,
                   QStringConverter::Utf8, bom)
        << QStringList{u"UTF-8"_qs, vprasanjeDatuma(), kRocno, u"UTF-8"_qs,
                       kUspeh,      kPoglej,           kPoslji}
        << QStringList{u"#1: "_qs, kStotini,   QString(), u"#2: "_qs, kDavcna,
                       QString(),  u"#3: "_qs, kStotini,  QString()}
        << kodiraj(glava + u"POD;87654326;40,50;03\r\n"
                           u"POD;12345679;25,00;03\r\n"
                           u"POD;55667783;30,00;03\r\n"_qs,
                   QStringConverter::Utf8, bom)
        << u"Excel \"csv\" datoteka"_qs;

    // A plan code that is neither 001 nor 003: the grid shows the row's amount field as read
    // (its plan code beside it), the correction is processed as CSV and saved under the .dat
    // name, in the list's own encoding.
    const QString dat = u"QXZ123456781502201801F0088123456789\r\n"
                        u"POD87654326000000000004000001\r\n"
                        u"POD55667783000000000003000002\r\n"_qs;
    const QStringList prejetoDat{u"87654326;40,00"_qs, u"55667783;!000000000003000"_qs};
    const QStringList popravkiDat{u"87654326;40,00"_qs, u"55667783;30,00"_qs};
    const QString popravekDat = glava + u"87654326;40,00\r\n55667783;30,00\r\n"_qs;
    const QString shranjenoDat = glava + u"POD;87654326;40,00;03\r\nPOD;55667783;30,00;03\r\n"_qs;
    QTest::newRow("DAT, corrected as CSV")
        << u"placila.dat"_qs << v1250(dat) << prejetoDat << popravkiDat << v1250(popravekDat)
        << QStringList{vprasanjeDatuma(), kRocno, kUspeh, kPoglej, kPoslji}
        << QStringList{u"#2: "_qs, datRoka, QString()} << v1250(shranjenoDat)
        << u"Excel \"csv\" datoteka"_qs;
    const QByteArray bom16("\xFF\xFE");
    const QString utf16 = u"UTF-16, little endian (unicode)"_qs;
    QTest::newRow("DAT in UTF-16, corrected as CSV")
        << u"april.dat"_qs << kodiraj(dat, QStringConverter::Utf16LE, bom16) << prejetoDat
        << popravkiDat << kodiraj(popravekDat, QStringConverter::Utf16LE, bom16)
        << QStringList{utf16, vprasanjeDatuma(), kRocno, utf16, kUspeh, kPoglej, kPoslji}
        << QStringList{u"#2: "_qs, datRoka, QString()}
        << kodiraj(shranjenoDat, QStringConverter::Utf16LE, bom16) << u"Excel \"csv\" datoteka"_qs;
}

// Processing stops for the grid, which holds the rows as processing left them; the user's
// corrections go to the correction file under the list's name and in its encoding, which is
// processed again with date and payer locked; the error list keeps both processings' blocks.
void TstSeznam::manualCorrectionThenRepeat() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(QStringList, prejeto);
    QFETCH(QStringList, popravki);
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    QByteArray popravek;
    voznik->koraki = {obdelaj(), popravi(prejeto, popravki), ponovi(0, &popravek)};
    okno->uvoziSeznam(vhodna(ime, vsebina));
    QCOMPARE(voznik->videno, (QList<QDialog *>{ObdelavaFrm1, VnosFrm1, ObdelavaFrm1}));
    QTEST(popravek, "popravek");
    QTEST(sp.besedila(), "sporocila");
    QTEST(okno->napake, "napake");
    QTEST(preberi(zacasna(ime)), "shranjeno");
    QTEST(okno->Panels[0]->text(), "vrsta");
    QCOMPARE(okno->seznamFileName, ime);
    QCOMPARE(okno->index, u"1"_qs); // the repeat keeps the submission number
    QCOMPARE(datotekeVTemp(), (QStringList{u"Report.htm"_qs, ime}));
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    QVERIFY(!ObdelavaFrm1->error);
}

// A correction that still holds an uncorrectable row brings the grid back with the rows as
// corrected; the import goes on until a processing passes.
void TstSeznam::correctionStillFaulty() {
    novoOkno();
    izberiAlfo();
    const QString glava = u"QXZ;12345678;15022018;01;F;0088123456789\r\n"_qs;
    sp.odgovori = {true};
    QByteArray drugiPopravek;
    voznik->koraki = {obdelaj(), popravi({u"!123456789;40,00"_qs}, {u"1234567;40,00"_qs}), ponovi(),
                      popravi({u"!1234567;40,00"_qs}, {u"12345679;40,00"_qs}),
                      ponovi(0, &drugiPopravek)};
    okno->uvoziSeznam(vhodna(u"maj.csv"_qs, v1250(glava + u"POD;123456789;40,00;001\r\n"_qs)));
    QCOMPARE(voznik->videno,
             (QList<QDialog *>{ObdelavaFrm1, VnosFrm1, ObdelavaFrm1, VnosFrm1, ObdelavaFrm1}));
    QCOMPARE(sp.besedila(),
             (QStringList{vprasanjeDatuma(), kRocno, kRocno, kUspeh, kPoglej, kPoslji}));
    QCOMPARE(drugiPopravek, v1250(glava + u"12345679;40,00\r\n"_qs));
    QCOMPARE(okno->napake,
             (QStringList{u"#1: "_qs, kDavcna, QString(), u"#1: "_qs, kDavcna, QString()}));
    QCOMPARE(preberi(zacasna(u"maj.csv"_qs)), v1250(glava + u"POD;12345679;40,00;03\r\n"_qs));
    QCOMPARE(okno->index, u"1"_qs);
}

void TstSeznam::typedListToReport_data() {
    QTest::addColumn<int>("placnik");
    QTest::addColumn<bool>("drugiSeznam"); // a list was already sent for the date
    QTest::addColumn<QString>("glava");
    QTest::newRow("the employer, the first list of the date")
        << 0 << false << u"QXZ;12345678;15022018;01;F;0088123456789"_qs;
    QTest::newRow("from net pay, the second list of the date")
        << 2 << true << u"QXZ;12345678;15022018;02;P;0087123456789"_qs;
}

// "Ročni vnos podatkov": rows typed in the grid, "V redu", the processing dialog prepared as for
// an imported list; the dialog builds the typed list's header record, and the list is saved as
// "rocni_vnos.csv" with its report. Opened again before the list is sent, the grid brings back
// its tax numbers and amounts.
void TstSeznam::typedListToReport() {
    QFETCH(int, placnik);
    QFETCH(bool, drugiSeznam);
    QFETCH(QString, glava);
    novoOkno();
    izberiAlfo();
    if (drugiSeznam)
        QVERIFY(okno->baza.dodajDatum(u"12345678"_qs, u"15.02.2018"_qs));
    okno->napake = QStringList{u"#1: "_qs, u"od prej"_qs, QString()};

    // Yes to the date (and to the second question), Yes to the report, No to sending.
    if (drugiSeznam)
        sp.odgovori = {true, true, true, false};
    else
        sp.odgovori = {true, true, false};
    QByteArray vpisano;
    const Voznik::Korak korak = obdelaj(placnik);
    voznik->koraki = {
        vpisi(
            {u"12345679;40,00;Žiga Čuk"_qs, u"87654326;25,50;"_qs, u"11223332;30,00;Ana Novak"_qs}),
        {ObdelavaFrm1,
         [this, korak, &vpisano] {
             vpisano = preberi(zacasna(u"rocni_vnos.csv"_qs));
             QCOMPARE(nacin(zacasna(u"rocni_vnos.csv"_qs)), mode_t(0600));
             QCOMPARE(ObdelavaFrm1->ImeDatoteke1->text(), u"rocni_vnos.csv"_qs);
             korak.dejanje();
         }},
        porocilo({u"12345679;40,00;"_qs, u"87654326;25,50;"_qs, u"11223332;30,00;"_qs})};
    okno->RocniVnos1->trigger();
    QCOMPARE(voznik->videno, (QList<QDialog *>{VnosFrm1, ObdelavaFrm1, NapakeFrm1}));
    // The grid wrote the typed list: an empty line for the header record, then every row.
    QCOMPARE(vpisano, v1250(u"\r\n12345679;40,00;Žiga Čuk\r\n87654326;25,50;\r\n"
                            u"11223332;30,00;Ana Novak\r\n"_qs));
    QStringList vprasanja{vprasanjeDatuma()};
    if (drugiSeznam)
        vprasanja << kDrugic;
    vprasanja << kUspeh << kPoglej << kPoslji;
    QCOMPARE(sp.besedila(), vprasanja);
    QCOMPARE(preberi(zacasna(u"rocni_vnos.csv"_qs)),
             v1250(glava + u"\r\nPOD;12345679;40,00;03\r\nPOD;87654326;25,50;03\r\n"
                           u"POD;11223332;30,00;03\r\n"_qs));
    QCOMPARE(izpis(), (QStringList{glava, u"12345679;40,00"_qs, u"87654326;25,50"_qs,
                                   u"11223332;30,00"_qs}));
    QCOMPARE(okno->napake, QStringList());
    QCOMPARE(okno->seznamFileName, u"rocni_vnos.csv"_qs);
    QCOMPARE(okno->Panels[0]->text(), u"Excel \"csv\" datoteka"_qs);
    QCOMPARE(okno->Panels[1]->text(), u"rocni_vnos.csv"_qs);
    QCOMPARE(okno->placnik, placnik);
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());

    // Not sent: the next "Ročni vnos podatkov" starts from the processed list, without the
    // comments, and one empty row after it; cancelling it keeps the list as it was.
    const QByteArray shranjeno = preberi(zacasna(u"rocni_vnos.csv"_qs));
    sp.zapisi.clear();
    voznik->videno.clear();
    voznik->koraki = {
        obnovi({u"12345679;40,00;"_qs, u"87654326;25,50;"_qs, u"11223332;30,00;"_qs, u";;"_qs})};
    okno->RocniVnos1->trigger();
    QCOMPARE(voznik->videno, QList<QDialog *>{VnosFrm1});
    QVERIFY(sp.zapisi.empty());
    QCOMPARE(preberi(zacasna(u"rocni_vnos.csv"_qs)), shranjeno);
}

// A typed row that processing cannot correct sends the typed list back to the grid, now in
// correction mode; the corrected list is processed again with date and payer locked and the
// header record the first processing built.
void TstSeznam::typedListNeedsCorrection() {
    novoOkno();
    izberiAlfo();
    const QString glava = u"QXZ;12345678;15022018;01;F;0088123456789\r\n"_qs;
    sp.odgovori = {true, true, false};
    QByteArray popravek;
    voznik->koraki = {
        vpisi({u"1234567;40,00;Žiga Čuk"_qs, u"87654326;25,505;"_qs}), obdelaj(1),
        popravi({u"!1234567;40,00"_qs, u"87654326;!25,505"_qs},
                {u"12345679;40,00"_qs, u"87654326;25,50"_qs}),
        ponovi(1, &popravek),
        porocilo({u"12345679;40,00;"_qs + kDavcna,
                  u"87654326;25,50;Napaka pri znesku. Napaka se ročno odpravlja."_qs})};
    okno->RocniVnos1->trigger();
    QCOMPARE(voznik->videno,
             (QList<QDialog *>{VnosFrm1, ObdelavaFrm1, VnosFrm1, ObdelavaFrm1, NapakeFrm1}));
    // Leaving the malformed amount reminded of its form; only the new list does.
    QCOMPARE(sp.besedila(),
             (QStringList{u"Vnesite znesek plačane premije na dve decimalni mesti natančno "
                          u"(npr. 40,00)"_qs,
                          vprasanjeDatuma(), kRocno, kUspeh, kPoglej, kPoslji}));
    QCOMPARE(popravek, v1250(glava + u"12345679;40,00\r\n87654326;25,50\r\n"_qs));
    QCOMPARE(preberi(zacasna(u"rocni_vnos.csv"_qs)),
             v1250(glava + u"POD;12345679;40,00;03\r\nPOD;87654326;25,50;03\r\n"_qs));
    QCOMPARE(okno->napake,
             (QStringList{u"#1: "_qs, kDavcna, QString(), u"#2: "_qs,
                          u"Napaka pri znesku. Napaka se ročno odpravlja."_qs, QString()}));
    QCOMPARE(okno->index, u"1"_qs);
    QCOMPARE(okno->placnik, 1);
    QCOMPARE(datotekeVTemp(), (QStringList{u"Report.htm"_qs, u"rocni_vnos.csv"_qs}));
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    QVERIFY(!ObdelavaFrm1->error);

    // The grid opens on a new list again, with the corrected rows.
    sp.zapisi.clear();
    voznik->videno.clear();
    voznik->koraki = {obnovi({u"12345679;40,00;"_qs, u"87654326;25,50;"_qs, u";;"_qs})};
    okno->RocniVnos1->trigger();
    QCOMPARE(voznik->videno, QList<QDialog *>{VnosFrm1});
    QVERIFY(VnosFrm1->AddLine1->isEnabled());
    QVERIFY(VnosFrm1->DelLine1->isEnabled());
}

// A typed list from the grid to a real SMTP server: sent under its sending name, the date
// recorded, the report archived; the next "Ročni vnos podatkov" starts with one empty row.
void TstSeznam::typedListSent() {
    SmtpTestServer::Options o;
    o.mechs.clear();
    SmtpTestServer streznik(o);
    QVERIFY2(streznik.start(), qPrintable(streznik.errorText()));
    novoOkno(streznik.port());
    izberiAlfo();

    sp.odgovori = {true, false, true};
    voznik->koraki = {vpisi({u"12345679;40,00;Žiga Čuk"_qs}),
                      obdelaj(2),
                      {EmailFrm1, [] {
                           QTRY_VERIFY_WITH_TIMEOUT(EmailFrm1->OKBtn1->isEnabled(), 30000);
                           QCOMPARE(EmailFrm1->Status1->text(), u"Poslano."_qs);
                           EmailFrm1->OKBtn1->click();
                       }}};
    okno->RocniVnos1->trigger();
    QCOMPARE(voznik->videno, (QList<QDialog *>{VnosFrm1, ObdelavaFrm1, EmailFrm1}));
    QCOMPARE(streznik.messages().size(), 1);
    const QJsonArray priponke = beriMail(streznik.messages()[0]).value(u"attachments"_qs).toArray();
    QCOMPARE(priponke.size(), 1);
    QCOMPARE(priponke[0].toObject().value(u"filename"_qs).toString(),
             u"123456789_rocni_vnos_P.csv"_qs);
    QCOMPARE(QByteArray::fromBase64(priponke[0].toObject().value(u"data"_qs).toString().toLatin1()),
             QByteArray("QXZ;12345678;15022018;01;P;0087123456789\r\n"
                        "POD;12345679;40,00;03\r\n"));
    const Izid<int> oddanih = okno->baza.steviloDatumov(u"15.02.2018"_qs, u"12345678"_qs);
    QVERIFY(oddanih);
    QCOMPARE(*oddanih, 1);
    QVERIFY(QFile::exists(program->filePath(u"Porocila/15.02.2018 (01) - rocni_vnos.htm"_qs)));
    QVERIFY(!QFile::exists(zacasna(u"rocni_vnos.csv"_qs)));
    QVERIFY(!QFile::exists(zacasna(u"rocni_vnos_P.csv"_qs)));

    voznik->videno.clear();
    voznik->koraki = {obnovi({u";;"_qs})};
    okno->RocniVnos1->trigger();
    QCOMPARE(voznik->videno, QList<QDialog *>{VnosFrm1});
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
                                              "POD8765432600000000000400001\r\n"));
    QCOMPARE(okno->seznamFileExt, u".dat"_qs);
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(
        okno->napake,
        (QStringList{u"#1: "_qs, u"Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem."_qs,
                     QString()}));
    QCOMPARE(preberi(zacasna(u"junij.dat"_qs)),
             QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                        "POD;87654326;4,00;01\r\n"));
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
                                                    u"POD;87654326;40,00;001\r\n"_qs)));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(okno->napake, QStringList());
    QCOMPARE(izpis(),
             (QStringList{u"QXZ;12345678;15022018;01;F;0088123456789"_qs, u"87654326;40,00"_qs}));
    const QByteArray porocilo = preberi(zacasna(u"Report.htm"_qs));
    QVERIFY(porocilo.contains("87654326"));
    QVERIFY(!porocilo.contains("11223332"));
    QVERIFY(!porocilo.contains("Napaka pri znesku"));
}

void TstSeznam::closingQuestions_data() {
    QTest::addColumn<bool>("poglej");
    QTest::newRow("No to both") << false;
    QTest::newRow("Yes to the report") << true;
}

// Yes to the first question shows the report; No to both still leaves the list saved and both
// commands ready.
void TstSeznam::closingQuestions() {
    QFETCH(bool, poglej);
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true, poglej, false};
    voznik->koraki = {obdelaj(), porocilo({u"87654326;40,00;"_qs, u"11223332;25,50;"_qs + kStotini,
                                           u"55667783;30,00;"_qs})};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(kSeznam)));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(sp.zapisi[2].vrsta, VrstaVprasanja::Potrditev);
    QCOMPARE(sp.zapisi[3].vrsta, VrstaVprasanja::Potrditev);
    // The report window when asked for; no mail window.
    QCOMPARE(voznik->videno, poglej ? (QList<QDialog *>{ObdelavaFrm1, NapakeFrm1})
                                    : QList<QDialog *>{ObdelavaFrm1});
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)), v1250(kPopravljen));
    QVERIFY(QFile::exists(zacasna(u"Report.htm"_qs)));
    QVERIFY(okno->Report1->isEnabled());
    QVERIFY(okno->Poslji1->isEnabled());
    // The report put the row's error beside it.
    QCOMPARE(izpis(),
             (QStringList{u"QXZ;12345678;15022018;01;F;0088123456789"_qs, u"87654326;40,00"_qs,
                          u"11223332;25,50;"_qs + kStotini, u"55667783;30,00"_qs}));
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
                      popravi({u"!123456789;25,00"_qs}, {u"12345679;25,00"_qs}), ponovi()};
    spusti({prvi, drugi, tretji});
    QCOMPARE(voznik->videno, (QList<QDialog *>{IzbiraFrm1, ObdelavaFrm1, VnosFrm1, ObdelavaFrm1}));
    QCOMPARE(okno->davcna, u"12345678"_qs);
    QCOMPARE(okno->seznamFileName, u"placila.csv"_qs);
    QCOMPARE(datotekeVTemp(), (QStringList{u"Report.htm"_qs, u"placila.csv"_qs}));
    QCOMPARE(preberi(zacasna(u"placila.csv"_qs)),
             QByteArray("QXZ;12345678;15022018;01;F;0088123456789\r\nPOD;12345679;25,00;03\r\n"));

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
                        "POD;87654326;40,00;01\r\n"
                        "POD;11223332;25,50;01\r\n"
                        "POD;55667783;30,00;01\r\n"));
    QVERIFY(!okno->izbira);
}

// In a TEMP that others write to, the program works in a private folder of its own: links planted
// under the names of the intermediate files lead nowhere, and nothing it writes can be read by
// another user. At the end it deletes only its own files there.
void TstSeznam::sharedTemporaryFolder() {
    QCOMPARE(::chmod(QFile::encodeName(temp->path()).constData(), 01777), 0);
    QTemporaryDir tuje;
    QVERIFY(tuje.isValid());
    const QString zrtev = tuje.filePath(u"zrtev"_qs);
    QVERIFY(zapisi(zrtev, "tuje"));
    QCOMPARE(::chmod(QFile::encodeName(zrtev).constData(), 0600), 0);
    const QStringList imena{u"Report.htm"_qs, u"placila.csv"_qs, u"rocni_vnos.csv"_qs,
                            u"rocni_vnos_F.csv"_qs};
    for (const QString &ime : imena)
        QVERIFY(QFile::link(zrtev, zacasna(ime)));

    novoOkno();
    izberiAlfo();
    const QString zasebna = temp->path() + u"/taborin-"_qs + QString::number(::getuid()) + u'/';
    QCOMPARE(okno->tempPath, zasebna);
    QCOMPARE(nacin(zasebna), mode_t(0700));
    sp.odgovori = {true, false, false};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(kSeznam)));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kUspeh, kPoglej, kPoslji}));
    QCOMPARE(preberi(zasebna + u"placila.csv"_qs), v1250(kPopravljen));
    QCOMPARE(nacin(zasebna + u"placila.csv"_qs), mode_t(0600));
    QVERIFY(preberi(zasebna + u"Report.htm"_qs).startsWith("<html>\r\n"));
    QCOMPARE(nacin(zasebna + u"Report.htm"_qs), mode_t(0600));
    QCOMPARE(preberi(zrtev), QByteArray("tuje"));

    okno.reset();
    MainFrm1 = nullptr;
    QVERIFY(!QFile::exists(zasebna + u"placila.csv"_qs));
    QCOMPARE(preberi(zrtev), QByteArray("tuje"));
    for (const QString &ime : imena)
        QVERIFY2(QFileInfo(zacasna(ime)).isSymLink(), qPrintable(ime));
}

void TstSeznam::listKeptInTheTemporaryFolder_data() {
    QTest::addColumn<bool>("povezava");
    QTest::newRow("opened there") << false;
    QTest::newRow("opened through a link elsewhere") << true;
}

// A list that lies in the temporary folder under its own name is the working copy's place: it is
// refused with the reason, so it is neither overwritten by the corrected list nor deleted at the
// end.
void TstSeznam::listKeptInTheTemporaryFolder() {
    QFETCH(bool, povezava);
    novoOkno();
    izberiAlfo();
    QCOMPARE(okno->tempPath, temp->path() + u'/'); // the user's own folder, used as it is
    const QString seznam = zacasna(u"placila.csv"_qs);
    QVERIFY(zapisi(seznam, v1250(kSeznam)));
    QString pot = seznam;
    if (povezava) {
        pot = vhod->filePath(u"placila.csv"_qs);
        QVERIFY(QFile::link(seznam, pot));
    }
    okno->seznamFileName = u"prej.csv"_qs;
    okno->uvoziDatoteko(pot);
    QVERIFY(voznik->videno.isEmpty());
    QCOMPARE(sp.besedila(),
             QStringList{u"Seznama \""_qs + pot +
                         u"\" ni mogoče uvoziti iz začasne mape programa, kamor program pod "
                         "istim imenom zapiše popravljeni seznam. Premaknite ga v drugo mapo in "
                         "ga uvozite od tam."_qs});
    QCOMPARE(okno->seznamFileName, u"prej.csv"_qs);
    okno.reset();
    MainFrm1 = nullptr;
    QCOMPARE(preberi(seznam), v1250(kSeznam));
}

// Two companies send a list of the same name for the same payment date: both are the first
// submission of their company, so their reports bear one archive name. The second is archived
// beside the first, never over it, and the archive window tells them apart by the company each
// report names.
void TstSeznam::twoCompaniesSendListsOfOneName() {
    SmtpTestServer::Options o;
    o.mechs.clear();
    SmtpTestServer streznik(o);
    QVERIFY2(streznik.start(), qPrintable(streznik.errorText()));
    novoOkno(streznik.port());
    const auto poslji = [&](const Podjetje &p, const QString &seznam) {
        izbira::kopiraj(p, *okno);
        okno->firmaTxt = p.ime;
        sp = ScriptedSporocila{};
        sp.odgovori = {true, false, true};
        voznik->koraki = {obdelaj(), {EmailFrm1, [] {
                                          QTRY_VERIFY_WITH_TIMEOUT(EmailFrm1->OKBtn1->isEnabled(),
                                                                   30000);
                                          QCOMPARE(EmailFrm1->Status1->text(), u"Poslano."_qs);
                                          EmailFrm1->OKBtn1->click();
                                      }}};
        okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(seznam)));
        QCOMPARE(okno->index, u"1"_qs);
    };
    poslji(alfa, kSeznam);
    poslji(beta, QStringLiteral("QXZ;87654321;15022018;01;F;0088987654321\r\n"
                                "POD;12121215;10,00;001\r\n"));
    QCOMPARE(streznik.messages().size(), 2);

    const QString arhiv = program->filePath(u"Porocila"_qs);
    // Each list sent is kept beside its own report, under the report's name.
    QCOMPARE(QDir(arhiv).entryList(QDir::Files, QDir::Name),
             (QStringList{
                 u"15.02.2018 (01) - placila (2).csv"_qs, u"15.02.2018 (01) - placila (2).htm"_qs,
                 u"15.02.2018 (01) - placila.csv"_qs, u"15.02.2018 (01) - placila.htm"_qs}));
    QVERIFY(preberi(arhiv + u"/15.02.2018 (01) - placila (2).csv"_qs).contains("QXZ;87654321;"));
    QVERIFY(preberi(arhiv + u"/15.02.2018 (01) - placila.csv"_qs).contains("QXZ;12345678;"));
    TReportViewFrm1 okno2(*okno);
    okno2.show();
    QMap<QString, QString> podjetja;
    for (int r = 0; r < okno2.seznam->rowCount(); ++r)
        podjetja[okno2.seznam->index(r, TReportViewFrm1::Ime).data().toString()] =
            okno2.seznam->index(r, TReportViewFrm1::Podjetje).data().toString();
    QCOMPARE(podjetja,
             (QMap<QString, QString>{{u"15.02.2018 (01) - placila.htm"_qs, alfa.ime},
                                     {u"15.02.2018 (01) - placila (2).htm"_qs, beta.ime}}));
    // Beta is the company selected last.
    okno2.SamoPodjetje1->click();
    QCOMPARE(okno2.seznam->rowCount(), 1);
    QCOMPARE(okno2.seznam->index(0, TReportViewFrm1::Ime).data().toString(),
             u"15.02.2018 (01) - placila (2).htm"_qs);
    okno2.accept();
}

// The grid of a correction shows beside each row what followed its amount in the list as read
// (names with their blanks) and the messages of this processing only; a repeat shows its own.
void TstSeznam::gridShowsNamesAndReasons() {
    novoOkno();
    izberiAlfo();
    const QString glava = u"QXZ;12345678;15022018;01;F;0088123456789\r\n"_qs;
    const auto podrobnosti = [] {
        const ModelVnosa &m = VnosFrm1->model();
        QStringList r;
        for (qsizetype i = 0; i < m.vrstic(); ++i)
            r << m.celica(i, ModelVnosa::Komentar) + u'|' + m.celica(i, ModelVnosa::Napake);
        return r;
    };
    QStringList prvic, drugic;
    sp.odgovori = {true};
    voznik->koraki = {obdelaj(),
                      {VnosFrm1,
                       [&] {
                           prvic = podrobnosti();
                           QVERIFY(!VnosFrm1->Grid1->isColumnHidden(ModelVnosa::Napake));
                           aktiviraj(VnosFrm1);
                           prepisiCelico(1, ModelVnosa::Znesek, u"25,50"_qs);
                           QTest::mouseClick(VnosFrm1->OKBtn1, Qt::LeftButton);
                       }},
                      ponovi(),
                      {VnosFrm1,
                       [&] {
                           drugic = podrobnosti();
                           aktiviraj(VnosFrm1);
                           prepisiCelico(0, ModelVnosa::Davcna, u"12345679"_qs);
                           QTest::mouseClick(VnosFrm1->OKBtn1, Qt::LeftButton);
                       }},
                      ponovi()};
    okno->uvoziSeznam(vhodna(u"maj.csv"_qs, v1250(glava + u"POD;1234567;40,00;001;Ana Novak\r\n"
                                                          u"POD;87654326;25,505;001;Žiga Čuk\r\n"
                                                          u"POD;11223332;30,00\r\n"_qs)));
    QCOMPARE(prvic, (QStringList{u"001;Ana Novak|"_qs + kDavcna,
                                 u"001;Žiga Čuk|Napaka pri znesku. Napaka se ročno odpravlja."_qs,
                                 u"|"_qs}));
    // The correction file holds tax numbers and amounts only: nothing followed them any more.
    QCOMPARE(drugic, (QStringList{u"|"_qs + kDavcna, u"|"_qs, u"|"_qs}));
    QCOMPARE(preberi(zacasna(u"maj.csv"_qs)),
             v1250(glava + u"POD;12345679;40,00;03\r\nPOD;87654326;25,50;03\r\n"
                           u"POD;11223332;30,00;03\r\n"_qs));
}

// A DAT row left for correction shows its amount field and its plan code apart, never as one
// string of digits.
void TstSeznam::gridShowsDatFieldsApart() {
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true};
    QStringList videno;
    voznik->koraki = {obdelaj(), {VnosFrm1, [&] {
                                      const ModelVnosa &m = VnosFrm1->model();
                                      for (int s = ModelVnosa::Davcna; s <= ModelVnosa::Napake; ++s)
                                          videno << m.celica(1, s);
                                      VnosFrm1->reject(); // nothing changed: no question
                                  }}};
    okno->uvoziSeznam(vhodna(u"junij.dat"_qs, v1250(u"QXZ123456781502201801F0088123456789\r\n"
                                                    u"POD87654326000000000004000001\r\n"
                                                    u"POD55667783000000000003000002\r\n"_qs)));
    QCOMPARE(videno,
             (QStringList{u"55667783"_qs, u"000000000003000"_qs, u"002"_qs,
                          u"Napaka pri znesku. Dolžina zapisa ni ustrezala kriterijem. Napaka se "
                          u"ročno odpravlja."_qs}));
    QCOMPARE(sp.besedila(), (QStringList{vprasanjeDatuma(), kRocno}));
}

void TstSeznam::unsentListAsksBeforeClosing_data() {
    QTest::addColumn<bool>("zapri");
    QTest::newRow("Da closes") << true;
    QTest::newRow("Ne stays") << false;
}

// Closing the main window with a processed list not sent asks first: the corrected list goes at
// exit only on the user's word. Without such a list it closes at once.
void TstSeznam::unsentListAsksBeforeClosing() {
    QFETCH(bool, zapri);
    const QString kNeposlan =
        u"Seznam še ni bil poslan. Če program zaprete, se popravljeni seznam izbriše.\r"
        u"Želite program vseeno zapreti?"_qs;
    novoOkno();
    izberiAlfo();
    QSignalSpy zaprto(okno.get(), &TMainFrm1::zaprto);
    okno->close();
    QCOMPARE(zaprto.size(), 1);
    QVERIFY(sp.zapisi.empty());
    okno->zapri = false;

    sp.odgovori = {true, false, false};
    voznik->koraki = {obdelaj()};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(kSeznam)));
    QVERIFY(okno->Poslji1->isEnabled());
    sp.zapisi.clear();
    sp.odgovori = {zapri};
    okno->close();
    QCOMPARE(sp.besedila(), QStringList{kNeposlan});
    QCOMPARE(sp.zapisi[0].vrsta, VrstaVprasanja::Opozorilo);
    QCOMPARE(zaprto.size(), zapri ? 2 : 1);
    QCOMPARE(okno->zapri, zapri);
    QVERIFY(QFile::exists(zacasna(u"placila.csv"_qs)));
}

// A send the server refuses leaves "Pošlji" ready; with the server mended the list goes out
// from the main window without processing it again, once. It never goes out under another
// company than the one it was processed for.
void TstSeznam::failedSendRetriedFromTheMainWindow() {
    SmtpTestServer::Options o;
    o.mechs.clear();
    o.refuseRcpt = true;
    SmtpTestServer streznik(o);
    QVERIFY2(streznik.start(), qPrintable(streznik.errorText()));
    novoOkno(streznik.port());
    izberiAlfo();
    const auto posiljanje = [](QString *razlog) -> Voznik::Korak {
        return {EmailFrm1, [razlog] {
                    QTRY_VERIFY_WITH_TIMEOUT(EmailFrm1->OKBtn1->isEnabled(), 30000);
                    if (razlog)
                        *razlog = EmailFrm1->Status1->text() + u'|' + EmailFrm1->Razlog1->text();
                    EmailFrm1->OKBtn1->click();
                }};
    };
    QString razlog;
    sp.odgovori = {true, false, true};
    voznik->koraki = {obdelaj(), posiljanje(&razlog)};
    okno->uvoziSeznam(vhodna(u"placila.csv"_qs, v1250(kSeznam)));
    QCOMPARE(razlog, u"Prišlo je do napake pri pošiljanju seznama!|Strežnik je zavrnil "
                     u"prejemnika prijava@zavarovalnica.test.\nOdgovor strežnika: 550 5.1.1 "
                     u"Mailbox unavailable"_qs);
    QVERIFY(okno->Poslji1->isEnabled());
    QCOMPARE(streznik.messages().size(), 0);

    // Another company chosen meanwhile: refused with a message, nothing sent.
    izbira::kopiraj(beta, *okno);
    sp.zapisi.clear();
    voznik->videno.clear();
    okno->Poslji1->trigger();
    QCOMPARE(sp.besedila(),
             QStringList{u"Seznam je obdelan za podjetje z davčno številko 12345678, izbrano pa "
                         u"je podjetje z davčno številko 87654321.\rIzberite podjetje, za katero "
                         u"je seznam obdelan, ali seznam uvozite znova."_qs});
    QVERIFY(voznik->videno.isEmpty());

    izberiAlfo();
    o.refuseRcpt = false;
    QVERIFY(streznik.reconfigure(o));
    voznik->koraki = {posiljanje(&razlog)};
    okno->Poslji1->trigger();
    QCOMPARE(razlog, u"Poslano.|"_qs);
    QVERIFY(!okno->Poslji1->isEnabled());
    QCOMPARE(streznik.messages().size(), 1);
    const Izid<int> oddanih = okno->baza.steviloDatumov(u"15.02.2018"_qs, u"12345678"_qs);
    QVERIFY(oddanih);
    QCOMPARE(*oddanih, 1);
}

// "Datoteka" offers the last five lists opened, newest first, and the open dialog starts in the
// folder of the last one; the settings file keeps both in ASCII, whatever the names.
void TstSeznam::lastListsAndTheirFolder() {
    novoOkno();
    izberiAlfo();
    QStringList poti;
    for (int i = 1; i <= 6; ++i) {
        const QString mapa = vhod->filePath(QStringLiteral("Plače %1").arg(i));
        QVERIFY(QDir().mkpath(mapa));
        poti << mapa + QStringLiteral("/seznam&%1.csv").arg(i);
        QVERIFY(zapisi(poti.last(), v1250(kSeznam)));
    }
    for (const QString &pot : poti) {
        sp.odgovori = {true};
        voznik->koraki = {obdelaj()};
        okno->uvoziDatoteko(pot);
    }
    const auto meni = [this] {
        Q_EMIT okno->Datoteka1->aboutToShow();
        QStringList r;
        for (QAction *a : okno->ZadnjiSeznami1->actions())
            r << a->statusTip();
        return r;
    };
    QCOMPARE(meni(), (QStringList{poti[5], poti[4], poti[3], poti[2], poti[1]}));
    QVERIFY(okno->ZadnjiSeznami1->isEnabled());
    const QAction *prvi = okno->ZadnjiSeznami1->actions().first();
    QVERIFY2(prvi->text().startsWith(u"&1 seznam&&6.csv  ("_qs), qPrintable(prvi->text()));
    const QByteArray ini = preberi(program->filePath(u"Taborin.ini"_qs));
    for (char c : ini)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);

    // The open dialog starts in the last list's folder.
    QString zacetna;
    voznik->koraki = {{okno->OpenDlg1, [&] {
                           zacetna = okno->OpenDlg1->directory().absolutePath();
                           okno->OpenDlg1->reject();
                       }}};
    okno->Uvozi1->trigger();
    QCOMPARE(zacetna, vhod->filePath(u"Plače 6"_qs));

    // A list from the menu is taken up and comes first again.
    sp.zapisi.clear();
    sp.odgovori = {true};
    voznik->koraki = {obdelaj()};
    okno->ZadnjiSeznami1->actions().at(2)->trigger();
    QCOMPARE(okno->seznamFullName, poti[3]);
    QCOMPARE(meni().first(), poti[3]);

    // One that is gone says so and leaves the menu.
    QVERIFY(QFile::remove(poti[4]));
    sp.zapisi.clear();
    voznik->videno.clear();
    okno->ZadnjiSeznami1->actions().at(2)->trigger();
    QCOMPARE(sp.besedila(), QStringList{u"Seznama \""_qs + poti[4] +
                                        u"\" ni več, zato je odstranjen iz zadnjih seznamov."_qs});
    QVERIFY(voznik->videno.isEmpty());
    QCOMPARE(meni(), (QStringList{poti[3], poti[5], poti[2], poti[1]}));
}

void TstSeznam::unansweredAmountQuestion_data() {
    QTest::addColumn<bool>("escape"); // else the box's close button
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

// Escape or the close button on the question about an amount without cents, in the real message
// box: neither Yes nor No (which would make 30 into 0,30), so the import stops with nothing saved.
void TstSeznam::unansweredAmountQuestion() {
    QFETCH(bool, escape);
    novoOkno();
    izberiAlfo();
    voznik.reset(); // a message box is a dialog too: this test drives the dialogs itself
    SpremembeVOknih odgovori;
    odgovori.odgovori = {true};
    const ScopedSporocila vOknih(&odgovori);
    QString vprasanje;
    std::function<void(QDialog *)> naVprasanju = [&](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        if (!box)
            return testi::obModalnemOknu(okno.get(), naVprasanju);
        vprasanje = box->text();
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    };
    testi::obModalnemOknu(okno.get(), [&](QDialog *d) {
        QCOMPARE(d, ObdelavaFrm1);
        testi::obModalnemOknu(okno.get(), naVprasanju);
        obdelaj().dejanje();
    });
    okno->uvoziSeznam(
        vhodna(u"placila.csv"_qs, v1250(u"QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                        u"POD;87654326;40,5;001\r\n"
                                        u"POD;11223332;30;001\r\n"_qs)));
    QCOMPARE(vprasanje,
             u"Znesek pri davčni številki '11223332' je brez stotinov! \n\nZnesek v datoteki:  "
             u"30\n\nV primeru potrditve (YES) se bo znesek samodejno spremenil v: 30,00\nV "
             u"primeru zavrnitve (NO), se bo znesek samodejno spremenil v: 0,30\n\nV kolikor "
             u"noben ponujen popravek NE USTREZA, pred pošiljanjem POPRAVITE izvorno datoteko."_qs);
    QCOMPARE(odgovori.besedila(), QStringList{vprasanjeDatuma()});
    QVERIFY(!ObdelavaFrm1->isVisible());
    QCOMPARE(ObdelavaFrm1->result(), int(QDialog::Rejected));
    QVERIFY(!ObdelavaFrm1->error);
    QCOMPARE(datotekeVTemp(), QStringList());
    QVERIFY(!okno->Report1->isEnabled());
    QVERIFY(!okno->Poslji1->isEnabled());
}

void TstSeznam::checkDigitQuestion_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QByteArray>("vsebina");
    QTest::addColumn<bool>("zavrni"); // No to the question, then the row corrected in the grid
    QTest::addColumn<QByteArray>("shranjeno");

    const QString glava = u"QXZ;12345678;15022018;01;F;0088123456789\r\n"_qs;
    const QByteArray csv =
        v1250(glava + u"POD;87654326;40,00;001\r\nPOD;87654321;25,50;001\r\n"_qs);
    const QByteArray dat = v1250(u"QXZ123456781502201801F0088123456789\r\n"
                                 u"POD87654326000000000004000001\r\n"
                                 u"POD87654321000000000002550001\r\n"_qs);
    const QByteArray takoKot =
        v1250(glava + u"POD;87654326;40,00;01\r\nPOD;87654321;25,50;01\r\n"_qs);
    const QByteArray popravljen =
        v1250(glava + u"POD;87654326;40,00;03\r\nPOD;12345679;25,50;03\r\n"_qs);
    QTest::newRow("CSV, Yes") << u"junij.csv"_qs << csv << false << takoKot;
    QTest::newRow("CSV, No") << u"junij.csv"_qs << csv << true << popravljen;
    // The grid writes CSV lines: the repeat processes them as CSV under the .dat name.
    QTest::newRow("DAT, No") << u"junij.dat"_qs << dat << true << popravljen;
}

// A tax number that fails its check digit does not stop processing, but is named in one
// question before anything else happens: Yes goes on with the list as it is, No opens the grid
// with the cell marked, and the corrected list is processed again.
void TstSeznam::checkDigitQuestion() {
    QFETCH(QString, ime);
    QFETCH(QByteArray, vsebina);
    QFETCH(bool, zavrni);
    novoOkno();
    izberiAlfo();
    sp.odgovori = {true, !zavrni};
    voznik->koraki = {obdelaj()};
    if (zavrni)
        voznik->koraki.insert(voznik->koraki.end(),
                              {popravi({u"87654326;40,00"_qs, u"!87654321;25,50"_qs},
                                       {u"87654326;40,00"_qs, u"12345679;25,50"_qs}, 1),
                               ponovi()});
    okno->uvoziSeznam(vhodna(ime, vsebina));

    const QString vprasanje =
        u"Davčna številka v teh vrsticah nima pravilne kontrolne števke, zato je verjetno "
        u"napačno vpisana:\rvrstica 2: 87654321\r\rČe jih želite popraviti, izberite Ne: "
        u"odpre se ročni vnos podatkov.\rŽelite vseeno nadaljevati?"_qs;
    QStringList pricakovano{vprasanjeDatuma(), kUspeh, vprasanje};
    if (zavrni)
        pricakovano << kUspeh;
    pricakovano << kPoglej << kPoslji;
    QCOMPARE(sp.besedila(), pricakovano);
    QCOMPARE(sp.zapisi[2].vrsta, VrstaVprasanja::Opozorilo);
    QCOMPARE(voznik->videno.size(), zavrni ? 3 : 1);
    QTEST(preberi(zacasna(ime)), "shranjeno");
    // The row's message stays in the error list, which the report and the mail carry.
    QCOMPARE(okno->napake,
             (QStringList{u"#2: "_qs,
                          u"Davčna številka nima pravilne kontrolne števke, zato je verjetno "
                          u"napačno vpisana."_qs,
                          QString()}));
    QVERIFY(okno->Poslji1->isEnabled());
}

QTEST_MAIN(TstSeznam)
#include "tst_seznam.moc"
