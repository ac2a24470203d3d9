#include "baza.h"
#include "datoteke.h"
#include "gesloshramba.h"
#include "modeloddaj.h"
#include "poslanifrm.h"
#include "sporocila.h"
#include "workingstate.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using testi::ustvari;

namespace {

class BrezShrambe : public GesloShramba {
public:
    bool dosegljiva() override { return false; }
    Branje preberi(const QString &) override { return {}; }
    bool shrani(const QString &, const QString &) override { return false; }
    bool izbrisi(const QString &) override { return false; }
};

// A record as a send leaves it, sent at `cas` (UTC) from a clock one hour ahead.
Oddaja oddaja(const QString &davcna, const QString &datum, int n, const QDateTime &cas) {
    Oddaja o;
    o.davcna = davcna;
    o.datum = datum;
    o.stevilka = QStringLiteral("0%1").arg(n);
    o.datoteka = QStringLiteral("12345678_junij.csv");
    o.vrstic = 10 * n;
    o.znesek = QStringLiteral("%1,00").arg(100 * n);
    o.sha256 = QString(64, QChar(u'0' + n));
    o.sha256Seznama = QString(64, u'a');
    o.messageId = QStringLiteral("<%1.abc@cebelica.test>").arg(n);
    o.odgovor = QStringLiteral("250 2.0.0 Ok: queued as 4F1A2B%1").arg(n);
    o.cas = cas;
    o.lokalno = cas.toOffsetFromUtc(3600);
    o.verzija = QStringLiteral("1.2.3.4");
    o.porocilo = QStringLiteral("%1 (0%2) - junij.htm").arg(datum).arg(n);
    o.kopija = QStringLiteral("%1 (0%2) - junij.csv").arg(datum).arg(n);
    return o;
}

} // namespace

class TestPoslaniFrm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void seznamPodjetja();
    void odgovorInMessageIdZaKopiranje();
    void odpiranje_data();
    void odpiranje();
    void brezZbirke();
    void velikostNaZaslonu();

private:
    // The window shown as the menu shows it; the rows as the table shows them.
    QStringList pokazaneVrstice();

    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<WorkingState> m_stanje;
    WorkingState *m_s = nullptr;
    BrezShrambe m_shramba;
    std::unique_ptr<BazaPodjetij> m_baza;
    std::unique_ptr<TPoslaniFrm1> m_okno;
    QList<QUrl> m_odprto;
    bool m_odpreSe = true;
};

void TestPoslaniFrm::init() {
    m_program = std::make_unique<QTemporaryDir>();
    QVERIFY(m_program->isValid());
    QVERIFY(QDir(m_program->path()).mkdir("Porocila"));
    m_stanje = std::make_unique<WorkingState>();
    m_s = m_stanje.get();
    m_s->pathName = m_program->path() + '/';
    m_s->davcna = QStringLiteral("12345678");
    m_s->naziv = QStringLiteral("Čebelarstvo Šmarje");
    const QString pot = m_s->pathName + "data.mdb";
    QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot));
    QVERIFY(QFile::setPermissions(pot, QFile::ReadOwner | QFile::WriteOwner));
    m_baza = std::make_unique<BazaPodjetij>(&m_shramba);
    QVERIFY(m_baza->odpri(pot, NacinOdpiranja::Izkljucno));
    QVERIFY(m_baza->upgrade_db());

    // Three of this company's, sent out of the order of their payment dates, and one of another
    // company's between them.
    const QDateTime t(QDate(2018, 2, 1), QTime(8, 0), Qt::UTC);
    QVERIFY(m_baza->zapisiOddajo(oddaja("12345678", "15.01.2018", 1, t)));
    QVERIFY(m_baza->zapisiOddajo(oddaja("87654321", "15.01.2018", 1, t.addSecs(60))));
    QVERIFY(m_baza->zapisiOddajo(oddaja("12345678", "15.02.2018", 1, t.addDays(20))));
    QVERIFY(m_baza->zapisiOddajo(oddaja("12345678", "15.01.2018", 2, t.addDays(21))));

    m_okno = std::make_unique<TPoslaniFrm1>(*m_s);
    m_okno->nastaviBazo(m_baza.get());
    m_odprto.clear();
    m_odpreSe = true;
    m_okno->odpri = [this](const QUrl &url) {
        m_odprto << url;
        return m_odpreSe;
    };
}

void TestPoslaniFrm::cleanup() {
    m_okno.reset();
    m_baza.reset();
    m_stanje.reset();
}

QStringList TestPoslaniFrm::pokazaneVrstice() {
    m_okno->show();
    QStringList vrstice;
    const QAbstractItemModel *m = m_okno->Tabela1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celice;
        for (int c = 0; c < m->columnCount(); ++c)
            celice << m->index(r, c).data().toString();
        vrstice << celice.join(u" | ");
    }
    return vrstice;
}

// Only the current company's lists, the newest first, each at the time its sender's clock showed.
void TestPoslaniFrm::seznamPodjetja() {
    QCOMPARE(pokazaneVrstice(),
             (QStringList{
                 "22.02.2018 09:00:00 | 15.01.2018 | 02 | 12345678_junij.csv | 20 | 200,00",
                 "21.02.2018 09:00:00 | 15.02.2018 | 01 | 12345678_junij.csv | 10 | 100,00",
                 "01.02.2018 09:00:00 | 15.01.2018 | 01 | 12345678_junij.csv | 10 | 100,00",
             }));
    QStringList glave;
    for (int c = 0; c < m_okno->model->columnCount(); ++c)
        glave << m_okno->model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(glave,
             (QStringList{"Poslano", "Datum plačila", "Oddaja", "Datoteka", "Vrstic", "Znesek"}));
    QVERIFY(m_okno->Label1->text().contains(u"Čebelarstvo Šmarje (12345678)"));

    // Another company chosen meanwhile: the next showing lists its own.
    m_okno->hide();
    m_s->davcna = QStringLiteral("87654321");
    QCOMPARE(pokazaneVrstice(),
             QStringList{"01.02.2018 09:01:00 | 15.01.2018 | 01 | 12345678_junij.csv | 10 | "
                         "100,00"});

    // A company that has sent nothing: an empty table that says so.
    m_okno->hide();
    m_s->davcna = QStringLiteral("11111111");
    QCOMPARE(pokazaneVrstice(), QStringList());
    QVERIFY(m_okno->Label1->text().contains(u"še ni poslalo nobenega seznama"));
    QCOMPARE(m_okno->Odgovor1->text(), QString());
    QVERIFY(!m_okno->Porocilo1->isEnabled());
    QVERIFY(!m_okno->Mapa1->isEnabled());
}

// The server's receipt and the Message-ID of the selected list, to copy, never to change.
void TestPoslaniFrm::odgovorInMessageIdZaKopiranje() {
    pokazaneVrstice();
    // The newest is selected at once.
    QCOMPARE(m_okno->Odgovor1->text(), QStringLiteral("250 2.0.0 Ok: queued as 4F1A2B2"));
    QCOMPARE(m_okno->MessageId1->text(), QStringLiteral("<2.abc@cebelica.test>"));
    QCOMPARE(m_okno->Utc1->text(), QStringLiteral("22.02.2018 08:00:00 UTC"));
    QCOMPARE(m_okno->Sha1->text(), QString(64, u'2'));
    QCOMPARE(m_okno->Verzija1->text(), QStringLiteral("1.2.3.4"));

    m_okno->Tabela1->selectRow(2);
    QCOMPARE(m_okno->Odgovor1->text(), QStringLiteral("250 2.0.0 Ok: queued as 4F1A2B1"));
    QCOMPARE(m_okno->MessageId1->text(), QStringLiteral("<1.abc@cebelica.test>"));

    for (QLineEdit *polje : {m_okno->Odgovor1, m_okno->MessageId1}) {
        QVERIFY(polje->isReadOnly());
        QVERIFY(polje->isEnabled());
        polje->setFocus();
        QTest::keyClick(polje, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(polje, Qt::Key_X); // typing changes nothing
        QTest::keyClick(polje, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), polje->text());
    }
    QCOMPARE(m_okno->MessageId1->text(), QStringLiteral("<1.abc@cebelica.test>"));
}

void TestPoslaniFrm::odpiranje_data() {
    QTest::addColumn<bool>("porocilo");  // "Odpri poročilo", else "Pokaži mapo"
    QTest::addColumn<bool>("datoteka");  // the report is in the archive
    QTest::addColumn<bool>("odpreSe");   // the desktop opens it
    QTest::addColumn<QString>("napaka"); // %1: the archive folder; empty: none
    QTest::newRow("report") << true << true << true << QString();
    QTest::newRow("report no longer in the archive")
        << true << false << true
        << "Poročila \"%1/15.01.2018 (01) - junij.htm\" ni več v arhivu "
           "poročil.";
    QTest::newRow("report the desktop cannot open")
        << true << true << false
        << "Poročila \"%1/15.01.2018 (01) - junij.htm\" ni bilo mogoče odpreti.";
    QTest::newRow("folder") << false << true << true << QString();
    QTest::newRow("folder the desktop cannot open")
        << false << true << false << "Mape \"%1\" ni bilo mogoče odpreti.";
}

// The archived report of the selected list opens in the desktop's program; the folder with the
// bytes sent is shown. What cannot be opened is said, in Slovenian.
void TestPoslaniFrm::odpiranje() {
    QFETCH(bool, porocilo);
    QFETCH(bool, datoteka);
    QFETCH(bool, odpreSe);
    QFETCH(QString, napaka);
    ScriptedSporocila okna;
    const ScopedSporocila namesceno(&okna);
    const QString mapa = m_s->pathName + "Porocila";
    if (datoteka)
        ustvari(mapa + "/15.01.2018 (01) - junij.htm", "<html></html>");
    m_odpreSe = odpreSe;
    pokazaneVrstice();
    m_okno->Tabela1->selectRow(2);
    QPushButton *gumb = porocilo ? m_okno->Porocilo1 : m_okno->Mapa1;
    QVERIFY(gumb->isEnabled());
    gumb->click();

    const QString cilj = porocilo ? mapa + "/15.01.2018 (01) - junij.htm" : mapa;
    QCOMPARE(m_odprto, datoteka ? QList<QUrl>{QUrl::fromLocalFile(cilj)} : QList<QUrl>());
    if (napaka.isEmpty()) {
        QCOMPARE(okna.besedila(), QStringList());
    } else {
        QCOMPARE(okna.besedila(), QStringList{napaka.arg(QDir::toNativeSeparators(mapa))});
    }
}

// Without the company database the window says why it shows nothing.
void TestPoslaniFrm::brezZbirke() {
    m_baza->zapri();
    QCOMPARE(pokazaneVrstice(), QStringList());
    QCOMPARE(m_okno->Label1->text(),
             QStringLiteral("Poslanih seznamov ni mogoče prebrati.\nZbirka podatkov ni odprta."));
}

// The window opens within the screen's free area.
void TestPoslaniFrm::velikostNaZaslonu() {
    pokazaneVrstice();
    const QRect prostor = m_okno->screen()->availableGeometry();
    QVERIFY(prostor.contains(m_okno->geometry()));
    QVERIFY(m_okno->width() >= m_okno->minimumSizeHint().width());
}

QTEST_MAIN(TestPoslaniFrm)
#include "tst_poslanifrm.moc"
