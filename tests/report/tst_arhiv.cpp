#include "arhivporocil.h"
#include "datoteke.h"
#include "makereport.h"
#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names as the archive window lists them.
QStringList imenaPorocil(const QList<PorociloVArhivu> &porocila) {
    QStringList l;
    for (const PorociloVArhivu &p : porocila)
        l << p.prikaz;
    return l;
}

// The report of a one-row list sent by a company.
QByteArray porociloPodjetja(const QString &firma, const QString &davcna) {
    WorkingState s;
    s.firmaTxt = firma;
    s.datum = QStringLiteral("15.01.2018");
    s.placnik = 0;
    s.davcna = davcna;
    s.pogodba = QStringLiteral("123456789");
    s.izpis = {QStringLiteral("QXZ;%1;15012018;01;F;0088123456789").arg(davcna),
               QStringLiteral("87654321;40,00")};
    return makeReportDocument(s, QDate(2018, 1, 16));
}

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
    void specialFilesAreNotListed();
    void nameThatIsNotUtf8();
    void companyOfEachReport();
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
    QFETCH(QStringList, vrstni);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (qsizetype i = 0; i < imena.size(); ++i)
        QVERIFY(datotekaDne(dir.path(), imena.at(i), casi.at(i)));
    QCOMPARE(imenaPorocil(porocilaVArhivu(dir.path())), vrstni);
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
    QCOMPARE(imenaPorocil(porocilaVArhivu(dir.path())),
             (QStringList{"Report.HTM", "povezava.htm", "porocilo.htm"}));
}

void TestArhiv::emptyOrMissingFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(porocilaVArhivu(dir.path()).isEmpty());
    QVERIFY(porocilaVArhivu(dir.filePath("Porocila")).isEmpty());
    QVERIFY(porocilaVArhivu(QString()).isEmpty());
}

// Only what leads to a regular file is listed: a pipe or a device, named as a report or reached
// through a link, would hold the window up when it is read. Listing does not wait on them.
void TestArhiv::specialFilesAreNotListed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(datotekaDne(dir.path(), "porocilo.htm", dne(2018, 1, 5)));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("cev.htm")).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("cev")).constData(), 0600), 0);
    QVERIFY(QFile::link(dir.filePath("cev"), dir.filePath("povezava na cev.htm")));
    QVERIFY(QFile::link("/dev/zero", dir.filePath("nicle.htm")));
    QVERIFY(QDir(dir.path()).mkdir("mapa"));
    QVERIFY(QFile::link(dir.filePath("mapa"), dir.filePath("povezava na mapo.htm")));
    QCOMPARE(imenaPorocil(porocilaVArhivu(dir.path())), QStringList{"porocilo.htm"});
}

// A name that is not valid UTF-8 is listed, shown as well as it can be, and keeps the bytes
// that open its file.
void TestArhiv::nameThatIsNotUtf8() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray ime = "Poro\xe8ilo \xff.htm"; // windows-1250 bytes from another system
    const QByteArray dokument = porociloPodjetja("Alfa d.o.o.", "12345678");
    const int fd = ::open((QFile::encodeName(dir.path()) + '/' + ime).constData(),
                          O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, dokument.constData(), size_t(dokument.size())), ssize_t(dokument.size()));
    ::close(fd);
    const QList<PorociloVArhivu> p = porocilaVArhivu(dir.path());
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].ime, ime);
    QVERIFY(p[0].prikaz.startsWith(u"Poro"_qs));
    QVERIFY(p[0].prikaz.endsWith(u".htm"_qs));
    QVERIFY(p[0].glava);
    QCOMPARE(p[0].glava->podjetje, u"Alfa d.o.o."_qs);
}

// Each report names its company in its own header: two companies that sent lists of one name
// for one date are told apart, and a page of another layout names none.
void TestArhiv::companyOfEachReport() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(testi::zapisi(dir.filePath("15.01.2018 (01) - seznam.htm"),
                          porociloPodjetja("Alfa d.o.o.", "12345678")));
    QVERIFY(testi::zapisi(dir.filePath("15.01.2018 (01) - seznam (2).htm"),
                          porociloPodjetja("Beta & Sinovi", "87654321")));
    QVERIFY(testi::zapisi(dir.filePath("drugo.htm"), "<html><body>Podjetje: X</body></html>"));
    QList<PorociloVArhivu> p = porocilaVArhivu(dir.path());
    std::sort(p.begin(), p.end(),
              [](const PorociloVArhivu &a, const PorociloVArhivu &b) { return a.ime < b.ime; });
    QCOMPARE(imenaPorocil(p), (QStringList{"15.01.2018 (01) - seznam (2).htm",
                                           "15.01.2018 (01) - seznam.htm", "drugo.htm"}));
    QVERIFY(p[0].glava && p[1].glava);
    QCOMPARE(p[0].glava->podjetje, u"Beta & Sinovi"_qs);
    QCOMPARE(p[0].glava->davcna, u"87654321"_qs);
    QCOMPARE(p[1].glava->podjetje, u"Alfa d.o.o."_qs);
    QCOMPARE(p[1].glava->davcna, u"12345678"_qs);
    QVERIFY(!p[2].glava);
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
