#include "datoteke.h"
#include "pogledporocila.h"
#include "sporocilaokna.h"
#include "vsaokna.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

using testi::preberi;
using testi::zapisi;

namespace {

// Answers the program's windows with the keyboard only: each dialog, as it comes up and takes the
// keys, gets the next step. A dialog that is not the one expected is recorded and closed, so the
// test ends instead of waiting.
class Tipkovnica : public QObject {
public:
    struct Korak {
        QString kaj;
        std::function<bool(QWidget *)> je;
        std::function<void(QWidget *)> tipke;
    };
    std::deque<Korak> koraki;
    QStringList napake;
    QStringList sporocila; // the texts of the message boxes, in order

    Tipkovnica() {
        qApp->installEventFilter(this);
        poskusi();
    }
    ~Tipkovnica() override { qApp->removeEventFilter(this); }

    // Keys to whatever has them now.
    static void tipka(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w ? w : QApplication::activeWindow(), k, m);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && !e->spontaneous())
            if (auto *d = qobject_cast<QDialog *>(o); d && d->isWindow())
                m_cakajo.emplace_back(d);
        return false;
    }

private:
    // The next one is looked for before a step runs: a step's keys open the dialogs after it.
    void poskusi() {
        QTimer::singleShot(10, this, [this] {
            poskusi();
            while (!m_cakajo.empty() && (!m_cakajo.front() || !m_cakajo.front()->isVisible()))
                m_cakajo.pop_front();
            if (m_cakajo.empty())
                return;
            QPointer<QDialog> d = m_cakajo.front();
            if (QApplication::activeModalWidget() != d || !d->isActiveWindow())
                return;
            m_cakajo.pop_front();
            if (auto *box = qobject_cast<QMessageBox *>(d.data()))
                sporocila << box->text();
            if (koraki.empty() || !koraki.front().je(d)) {
                napake << QStringLiteral("unexpected %1 \"%2\"")
                              .arg(QString::fromLatin1(d->metaObject()->className()),
                                   d->windowTitle());
                d->reject();
                return;
            }
            const Korak k = koraki.front();
            koraki.pop_front();
            k.tipke(d);
            if (QTest::currentTestFailed() && d && d->isVisible())
                d->reject();
        });
    }

    std::deque<QPointer<QDialog>> m_cakajo;
};

template <class T> std::function<bool(QWidget *)> vrste() {
    return [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; };
}

std::function<bool(QWidget *)> sporocilo(const QString &besedilo) {
    return [besedilo](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        return box && box->text() == besedilo;
    };
}

const QString kSeznam = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789\r\n"
                                       "POD;87654326;40,00;01\r\n"
                                       "POD;11223332;25,50;01\r\n"
                                       "POD;55667783;30,00;01\r\n");

} // namespace

// The month's job without a mouse: the terms at the first start, the company, "Uvozi", the date,
// the payer kind, "Obdelaj", a look at the report, and the list left ready to be sent.
class TstTipkovnica : public QObject {
    Q_OBJECT

    QTemporaryDir uporabnik, vhod;

private Q_SLOTS:
    void initTestCase() {
        // The open dialog keeps its history in the user's settings: these are the test's own.
        QVERIFY(uporabnik.isValid() && vhod.isValid());
        for (const char *ime : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString mapa = uporabnik.filePath(QString::fromLatin1(ime));
            QVERIFY(QDir().mkpath(mapa));
            qputenv(ime, QFile::encodeName(mapa));
        }
    }

    void mainPath() {
        const QString seznam = vhod.filePath(u"placila.csv"_qs);
        QVERIFY(zapisi(seznam, kSeznam.toLatin1()));
        SporocilaOkna okna;
        const ScopedSporocila namesceno(&okna);
        testi::VsaOkna vsa;
        QVERIFY2(vsa.pripravi(QStringLiteral(TABORIN_EMPTY_DB), false), qPrintable(vsa.napaka));
        TMainFrm1 *glavno = vsa.glavno.get();
        glavno->Panels[1]->clear();
        const QString kDatum = u"Izbrali ste sledeči datum 15.02.2018. Je to pravilen datum "
                               u"plačila premij?"_qs;

        Tipkovnica t;
        t.koraki = {
            // The terms: Enter accepts.
            {u"terms"_qs, vrste<TPogojiFrm1>(),
             [](QWidget *) { Tipkovnica::tipka(Qt::Key_Return); }},
            // The company: Enter moves to "V redu", a second Enter confirms.
            {u"company"_qs, vrste<TIzbiraFrm1>(),
             [](QWidget *) {
                 Tipkovnica::tipka(Qt::Key_Return);
                 Tipkovnica::tipka(Qt::Key_Return);
             }},
            // The list's path typed into the open dialog.
            {u"open"_qs, vrste<QFileDialog>(),
             [seznam](QWidget *) {
                 QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
                 QTest::keyClicks(QApplication::focusWidget(), seznam);
                 Tipkovnica::tipka(Qt::Key_Return);
             }},
            // The date typed over the day and confirmed with Enter, the payer kind with space,
            // processing with Enter.
            {u"processing"_qs, vrste<TObdelavaFrm1>(),
             [](QWidget *) {
                 QCOMPARE(QApplication::focusWidget(), ObdelavaFrm1->DatePicker1);
                 QTest::keyClicks(QApplication::focusWidget(), u"15022018"_qs);
                 Tipkovnica::tipka(Qt::Key_Return);
                 // Back from the question (the window system gives the dialog the keys
                 // again), the payer kinds have them.
                 QApplication::setActiveWindow(ObdelavaFrm1);
                 QTRY_COMPARE(QApplication::focusWidget(), ObdelavaFrm1->PlacnikItems[0]);
                 Tipkovnica::tipka(Qt::Key_Space);
                 Tipkovnica::tipka(Qt::Key_Return);
             }},
            {u"date question"_qs, sporocilo(kDatum),
             [](QWidget *) { Tipkovnica::tipka(Qt::Key_Return); }},
            {u"processed"_qs, sporocilo(u"Obdelava se je uspešno izvedla."_qs),
             [](QWidget *) { Tipkovnica::tipka(Qt::Key_Return); }},
            {u"view the report?"_qs,
             sporocilo(u"Želite pogledati vsebino popravljenega seznama?"_qs),
             [](QWidget *) { Tipkovnica::tipka(Qt::Key_Return); }},
            // The report: a tax number found, the last row, then away with Escape.
            {u"report"_qs, vrste<TNapakeFrm1>(),
             [](QWidget *) {
                 PogledPorocila *v = NapakeFrm1->Web1;
                 Tipkovnica::tipka(Qt::Key_F, Qt::ControlModifier);
                 QTest::keyClicks(QApplication::focusWidget(), u"11223332"_qs);
                 Tipkovnica::tipka(Qt::Key_Return);
                 QCOMPARE(v->tabela()->currentIndex().row(), 1);
                 Tipkovnica::tipka(Qt::Key_Escape);
                 Tipkovnica::tipka(Qt::Key_End, Qt::ControlModifier);
                 QCOMPARE(v->tabela()->currentIndex().row(), 2);
                 Tipkovnica::tipka(Qt::Key_Escape);
             }},
            // Not sent now: Tab to "Ne", space presses it.
            {u"send?"_qs, sporocilo(u"Seznam je pripravljen za pošiljanje. Pošljem?"_qs),
             [](QWidget *) {
                 for (int i = 0; i < 4; ++i) {
                     auto *b = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
                     if (b && b->text() == u"Ne")
                         break;
                     Tipkovnica::tipka(Qt::Key_Tab);
                 }
                 Tipkovnica::tipka(Qt::Key_Space);
             }},
        };

        glavno->show();
        // The start-up: the terms, then the company.
        QTRY_VERIFY_WITH_TIMEOUT(!glavno->izbira, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(glavno->windowTitle(), u"Taborin - Čebelarstvo Žiri d.o.o."_qs);
        QApplication::setActiveWindow(glavno);
        QVERIFY(QTest::qWaitForWindowActive(glavno));
        // "Uvozi" by its shortcut; everything up to the question of sending runs inside it.
        QTest::keyClick(glavno, Qt::Key_O, Qt::ControlModifier);

        QVERIFY2(t.napake.isEmpty(), qPrintable(t.napake.join(u'\n')));
        QVERIFY2(t.koraki.empty(), qPrintable(u"steps left from "_qs + t.koraki.front().kaj));
        QCOMPARE(t.sporocila.size(), 4);
        QCOMPARE(preberi(glavno->pathName + u"Taborin.ini"_qs).contains("show=0"), true);
        QCOMPARE(glavno->datum, u"15.02.2018"_qs);
        QCOMPARE(glavno->placnik, 0);
        QVERIFY(glavno->Poslji1->isEnabled());
        QVERIFY(glavno->Report1->isEnabled());
        QCOMPARE(glavno->Panels[1]->text(), u"placila.csv"_qs);
        QVERIFY(QFile::exists(glavno->tempPath + u"placila.csv"_qs));
    }
};

QTEST_MAIN(TstTipkovnica)
#include "tst_tipkovnica.moc"
