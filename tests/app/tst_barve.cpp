#include "barve.h"
#include "krajsanje.h"
#include "vsaokna.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <memory>

namespace {

// A dark colour scheme as many desktops give it: Qt's Fusion style with a dark palette.
QPalette temnaShema() {
    QPalette p;
    const QColor temna(53, 53, 53), temnejsa(42, 42, 42), siva(127, 127, 127);
    p.setColor(QPalette::Window, temna);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, temnejsa);
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::ToolTipBase, temna);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::PlaceholderText, siva);
    p.setColor(QPalette::Button, temna);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (const auto vloga : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, vloga, siva);
    return p;
}

// The device pixels of the image that cover `obmocje`, given in the window's coordinates: a
// window grabbed on a scaled screen has more pixels than coordinates.
QRect vSliki(const QImage &slika, const QRect &obmocje) {
    const qreal k = slika.devicePixelRatio();
    return QRectF(obmocje.x() * k, obmocje.y() * k, obmocje.width() * k, obmocje.height() * k)
               .toAlignedRect() &
           slika.rect();
}

// The colour most of `obmocje` of `slika` has: what a text there is drawn on.
QColor prevladujoca(const QImage &slika, const QRect &obmocje) {
    QHash<QRgb, int> stetje;
    const QRect r = vSliki(slika, obmocje);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++stetje[slika.pixel(x, y)];
    QRgb najvec = 0;
    int n = -1;
    for (auto i = stetje.cbegin(); i != stetje.cend(); ++i)
        if (i.value() > n) {
            n = i.value();
            najvec = i.key();
        }
    return QColor::fromRgb(najvec);
}

// The greatest contrast a pixel of `obmocje` has with the area's own colour: the text drawn there.
double najvecjiKontrast(const QImage &slika, const QRect &obmocje) {
    const QColor ozadje = prevladujoca(slika, obmocje);
    double najvec = 1;
    const QRect r = vSliki(slika, obmocje);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            najvec = std::max(najvec, barve::kontrast(QColor::fromRgb(slika.pixel(x, y)), ozadje));
    return najvec;
}

} // namespace

// Every window rendered in a dark colour scheme, set before the windows are made or changed
// while they are open: each label's text contrasts with what it is drawn on at 4.5:1 at least.
class TstBarve : public QObject {
    Q_OBJECT

    QPalette m_izvirna;
    ScriptedSporocila sp;
    std::unique_ptr<ScopedSporocila> namesceno;

private Q_SLOTS:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        m_izvirna = QApplication::palette();
        namesceno = std::make_unique<ScopedSporocila>(&sp);
    }
    void cleanup() {
        QApplication::setPalette(m_izvirna);
        QCoreApplication::processEvents();
    }

    void labelsReadable_data() {
        QTest::addColumn<QString>("ime");
        QTest::addColumn<bool>("prej");
        for (const char *ime : {"MainFrm1", "UpdateFrm1", "NastavitveFrm1", "AboutFrm1",
                                "ObdelavaFrm1", "IzbiraFrm1", "VnosFrm1", "NapakeFrm1", "EmailFrm1",
                                "PogojiFrm1", "ReportViewFrm1", "PoslaniFrm1", "OpenDlg1"}) {
            QTest::addRow("%s, scheme at start", ime) << QString::fromLatin1(ime) << true;
            QTest::addRow("%s, scheme changed", ime) << QString::fromLatin1(ime) << false;
        }
    }
    void labelsReadable() {
        QFETCH(QString, ime);
        QFETCH(bool, prej);
        if (prej)
            QApplication::setPalette(temnaShema());
        testi::VsaOkna vsa;
        QVERIFY2(vsa.pripravi(QStringLiteral(TABORIN_EMPTY_DB)), qPrintable(vsa.napaka));
        vsa.glavno->izbira = false;
        QWidget *okno = vsa.okno(ime);
        QVERIFY(okno);
        okno->show();
        QVERIFY(QTest::qWaitForWindowExposed(okno));
        // The mail window sends as it opens; with no server set it ends at once.
        if (ime == u"EmailFrm1")
            QTRY_VERIFY(EmailFrm1->OKBtn1->isEnabled());
        if (!prej)
            QApplication::setPalette(temnaShema());
        // The scheme's change and what it lays out anew arrive as events.
        QTest::qWait(20);
        if (ime == u"ReportViewFrm1") {
            // An archived report on view.
            auto *arhiv = static_cast<TReportViewFrm1 *>(okno);
            arhiv->List1->setCurrentIndex(arhiv->List1->model()->index(0, 0));
            QTest::qWait(20);
        }
        const QImage slika = okno->grab().toImage();
        int preverjenih = 0;
        for (QLabel *l : okno->findChildren<QLabel *>()) {
            const auto *krajsana = qobject_cast<KrajsanaOznaka *>(l);
            const QString besedilo = krajsana ? krajsana->prikazano() : l->text();
            if (!l->isVisible() || !l->isEnabled() || besedilo.trimmed().isEmpty() ||
                l->window() != okno)
                continue;
            const QRect r(l->mapTo(okno, QPoint(0, 0)), l->size());
            const QColor ozadje = prevladujoca(slika, r.marginsRemoved(QMargins(2, 2, 2, 2)));
            const QColor pisava = l->palette().color(l->foregroundRole());
            const double k = barve::kontrast(pisava, ozadje);
            QVERIFY2(k >= barve::najmanjsiKontrast,
                     qPrintable(
                         QStringLiteral("\"%1\" (%2): %3 on %4, %5:1")
                             .arg(besedilo.left(40), l->objectName(), pisava.name(), ozadje.name())
                             .arg(k, 0, 'f', 2)));
            ++preverjenih;
        }
        // The menu titles too, where the window has them.
        if (auto *glavno = qobject_cast<TMainFrm1 *>(okno)) {
            const QRect meni(glavno->menuBar()->mapTo(okno, QPoint(0, 0)),
                             glavno->menuBar()->size());
            QVERIFY2(najvecjiKontrast(slika, meni) >= barve::najmanjsiKontrast, "menu bar");
        }
        // The pages of text: the terms, a document.
        for (QTextBrowser *b : okno->findChildren<QTextBrowser *>()) {
            if (!b->isVisible() || b->document()->isEmpty())
                continue;
            const QRect r(b->viewport()->mapTo(okno, QPoint(0, 0)), b->viewport()->size());
            QVERIFY2(najvecjiKontrast(slika, r) >= barve::najmanjsiKontrast,
                     qPrintable(b->objectName()));
            ++preverjenih;
        }
        // A window with something to read was read.
        QVERIFY(preverjenih > 0);
    }
};

QTEST_MAIN(TstBarve)
#include "tst_barve.moc"
