#include "arhivporocil.h"
#include "datoteke.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file in `mapa` last modified at `kdaj` (local time).
bool datotekaDne(const QString &mapa, const QString &ime, const QDateTime &kdaj) {
    QFile f(mapa + u'/' + ime);
    // Written out before the time is set, or closing the file would set it anew.
    return f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0 && f.flush() &&
           f.setFileTime(kdaj, QFileDevice::FileModificationTime);
}

QDateTime dne(int leto, int mesec, int dan, int ura = 12) {
    return QDateTime(QDate(leto, mesec, dan), QTime(ura, 0));
}

} // namespace

class TestArhiv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data();
    void order();
    void onlyReportFiles();
    void emptyOrMissingFolder();
    void key_data();
    void key();
};

void TestArhiv::order_data() {
    QTest::addColumn<QStringList>("imena");
    QTest::addColumn<QList<QDateTime>>("casi");
    QTest::addColumn<QStringList>("vrstni");

    QTest::newRow("the later day first")
        << QStringList{"a.htm", "b.htm", "c.htm", "d.htm"}
        << QList<QDateTime>{dne(2018, 1, 3), dne(2018, 1, 5), dne(2018, 1, 3, 23),
                            dne(2018, 1, 5, 0)}
        << QStringList{"d.htm", "b.htm", "c.htm", "a.htm"};
    QTest::newRow("one day: names descending")
        << QStringList{"a.htm", "b.htm"} << QList<QDateTime>{dne(2018, 1, 5, 8), dne(2018, 1, 5, 9)}
        << QStringList{"b.htm", "a.htm"};
    // The time of day plays no part: the earlier file of a day can come first.
    QTest::newRow("one day, the later file named first")
        << QStringList{"a.htm", "b.htm"}
        << QList<QDateTime>{dne(2018, 1, 5, 20), dne(2018, 1, 5, 7)}
        << QStringList{"b.htm", "a.htm"};
    QTest::newRow("letter case ignored")
        << QStringList{"B.htm", "a.htm", "C.HTM", "15.01.2018 (02) - Junij.htm",
                       "15.01.2018 (01) - junij.htm"}
        << QList<QDateTime>(5, dne(2018, 1, 5))
        << QStringList{"C.HTM", "B.htm", "a.htm", "15.01.2018 (02) - Junij.htm",
                       "15.01.2018 (01) - junij.htm"};
    QTest::newRow("archive names of two dates")
        << QStringList{"15.01.2018 (01) - seznam.htm", "15.01.2018 (02) - seznam.htm",
                       "15.02.2018 (01) - rocni_vnos.htm"}
        << QList<QDateTime>{dne(2018, 1, 16), dne(2018, 1, 17), dne(2018, 2, 15)}
        << QStringList{"15.02.2018 (01) - rocni_vnos.htm", "15.01.2018 (02) - seznam.htm",
                       "15.01.2018 (01) - seznam.htm"};
    QTest::newRow("across a year")
        << QStringList{"a.htm", "b.htm"} << QList<QDateTime>{dne(2019, 1, 2), dne(2018, 12, 31)}
        << QStringList{"a.htm", "b.htm"};
}

void TestArhiv::order() {
    QFETCH(QStringList, imena);
    QFETCH(QList<QDateTime>, casi);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (qsizetype i = 0; i < imena.size(); ++i)
        QVERIFY(datotekaDne(dir.path(), imena.at(i), casi.at(i)));
    QTEST(porocilaVArhivu(dir.path()), "vrstni");
}

void TestArhiv::onlyReportFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDateTime cas = dne(2018, 1, 5);
    for (const char *ime : {"porocilo.htm", ".skrito.htm", "seznam.csv", "porocilo.html",
                            "porocilo.htm.bak", "htm", "Report.HTM"})
        QVERIFY(datotekaDne(dir.path(), QString::fromUtf8(ime), cas));
    QVERIFY(QDir(dir.path()).mkdir("mapa.htm"));
    QVERIFY(QFile::link(dir.filePath("porocilo.htm"), dir.filePath("povezava.htm")));
    // A link to a report is a report; a link that leads nowhere is not.
    QVERIFY(QFile::link(dir.filePath("ni.htm"), dir.filePath("prazna povezava.htm")));
    QCOMPARE(porocilaVArhivu(dir.path()),
             (QStringList{"Report.HTM", "povezava.htm", "porocilo.htm"}));
}

void TestArhiv::emptyOrMissingFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(porocilaVArhivu(dir.path()), QStringList());
    QCOMPARE(porocilaVArhivu(dir.filePath("Porocila")), QStringList());
    QCOMPARE(porocilaVArhivu(QString()), QStringList());
}

void TestArhiv::key_data() {
    QTest::addColumn<QDate>("dan");
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("kljuc");
    QTest::newRow("January") << QDate(2018, 1, 5) << "a.htm"
                             << "180105 a.htm";
    QTest::newRow("December") << QDate(2009, 12, 31) << "Seznam.htm"
                              << "091231 Seznam.htm";
}

void TestArhiv::key() {
    QFETCH(QDate, dan);
    QFETCH(QString, ime);
    QTEST(kljucArhiva(dan, ime), "kljuc");
}

QTEST_GUILESS_MAIN(TestArhiv)
#include "tst_arhiv.moc"
