/*
 * Replays every file in the folder named by TABORIN_LISTS_FIXTURES through the whole list
 * pipeline. Each file is read once with preberiSeznam. Its rows then go through obdelajSeznam for
 * each of the extensions .csv and .dat, and for each of three fixed answers, each time in a fresh
 * WorkingState. Runs that end with doExit are skipped. Every other run must produce the expected
 * header, one mreza entry per row and well-formed napake blocks, and it must survive a write with
 * sestaviSeznam and a re-read with razberiSeznam.
 */
#include "listformat.h"
#include "obdelava.h"
#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Every file in the fixtures folder once broke reading or processing. Each is read and put
// through both processings with every question answered Yes, then with every question answered
// No; the result must stay well formed.
class TestListsFixtures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestListsFixtures::replay_data() {
    QTest::addColumn<QString>("pot");
    const QDir dir(QStringLiteral(TABORIN_LISTS_FIXTURES));
    const QStringList imena = dir.entryList(QDir::Files, QDir::Name);
    // An empty or missing folder would otherwise give no rows and pass silently, so it fails here.
    QVERIFY(!imena.isEmpty());
    for (const QString &ime : imena)
        QTest::newRow(qPrintable(ime)) << dir.filePath(ime);
}

void TestListsFixtures::replay() {
    QFETCH(QString, pot);
    const std::optional<PrebraniSeznam> prebran = preberiSeznam(pot);
    QVERIFY(prebran);
    for (const QString &koncnica : {QStringLiteral(".csv"), QStringLiteral(".dat")}) {
        for (const Sporocila::Odgovor odgovor :
             {Sporocila::Odgovor::Da, Sporocila::Odgovor::Ne, Sporocila::Odgovor::Preklici}) {
            // The state is rebuilt for each extension and answer, so corrections from one run
            // cannot leak into the next.
            WorkingState s;
            s.davcna = QStringLiteral("12345678");
            s.pogodba = QStringLiteral("123456789");
            s.datum = QStringLiteral("15.02.2018");
            s.placnik = 0;
            s.seznam = prebran->vrstice;
            s.seznamFileExt = koncnica;
            PovratniKlici klici;
            // Every question gets the same answer, whatever its kind or text.
            klici.vprasanje = [odgovor](VrstaVprasanja, const QString &) { return odgovor; };
            klici.sporocilo = [](const QString &) {};
            const RezultatObdelave r =
                obdelajSeznam(s, {QStringLiteral("15022018"), QStringLiteral("F;0088"), 0}, klici);
            // A run stopped by an answer leaves the list unfinished, so none of the checks below
            // apply to it.
            if (r.doExit)
                continue;
            // Whatever header the file had, it must be replaced by one built from the state's tax
            // number and contract and from the date and code passed in.
            QCOMPARE(s.seznam.first(), QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789"));
            // mreza holds one entry for each row after the header.
            QCOMPARE(r.mreza.size(), s.seznam.size() - 1);
            for (qsizetype i = 1; i < s.seznam.size(); ++i)
                QVERIFY2(s.seznam[i].contains(u';'), qPrintable(s.seznam[i]));
            // Blocks: "#n: ", messages, an empty line; numbers within the list.
            for (qsizetype i = 0; i < s.napake.size();) {
                QVERIFY(s.napake[i].startsWith(u'#') && s.napake[i].endsWith(QStringLiteral(": ")));
                bool ok = false;
                // The number sits between '#' and ": ". For example, "#12: " has size 5, so mid(1,
                // 2) gives "12".
                const qsizetype n = s.napake[i].mid(1, s.napake[i].size() - 3).toLongLong(&ok);
                // Row numbers count from 1, because index 0 of seznam is the header.
                QVERIFY(ok && n >= 1 && n < s.seznam.size());
                ++i;
                QVERIFY(i < s.napake.size() && !s.napake[i].isEmpty());
                while (i < s.napake.size() && !s.napake[i].isEmpty())
                    ++i;
                // Each block must be closed by an empty line, and the loop steps past it.
                QVERIFY(i < s.napake.size());
                ++i;
            }
            // The list is written back in the encoding it was read with, and reading it again must
            // give the same number of lines.
            const QByteArray bajti = sestaviSeznam(s.seznam, prebran->kodiranje);
            QCOMPARE(razberiSeznam(bajti).vrstice.size(), s.seznam.size());
        }
    }
}

QTEST_GUILESS_MAIN(TestListsFixtures)
#include "tst_fixtures.moc"
