/*
 * Runs the publishing script as a separate process and checks what it writes with the program's
 * own readers. initTestCase uses the openssl command to make one Ed25519 key and one EC key, which
 * every test shares. Each test fills a QTemporaryDir with files and runs objavi on it. It then
 * reads ver.dat with SeznamVerzij, checks every signature with podpisVelja against the key the
 * script printed, and compares versions with what verzijaDatoteke and verzijaTlsKnjiznic read. The
 * refusal cases check that no list is written and no key is printed.
 */
#include "datoteke.h"
#include "podpis.h"
#include "seznamverzij.h"
#include "testnikljuc.h"
#include "tlsknjiznice.h"
#include "verzija.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using testi::preberi;
using testi::ustvari;

// scripts/publish-update: what a publisher runs before putting files on the update server. The
// program must accept everything it writes.
class TstObjava : public QObject {
    Q_OBJECT

    QTemporaryDir kljuci;

    static bool openssl(const QStringList &argumenti) {
        QProcess p;
        p.start(QStringLiteral("openssl"), argumenti);
        // A command that cannot start, runs longer than 30 s or exits non-zero all count as
        // failure.
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }

    struct Izid {
        // -1 stays when the script did not finish in time or did not exit normally.
        int koda = -1;
        QString izpis;
    };
    static Izid objavi(const QString &kljuc, const QString &mapa,
                       const QStringList &moznosti = {}) {
        QProcess p;
        // Options go first; the key file and the folder are always the last two arguments.
        p.start(QStringLiteral(PUBLISH_UPDATE), moznosti + QStringList{kljuc, mapa});
        Izid iz;
        // The exit code is taken only after a normal exit, so a crash leaves -1. The output is
        // read in every case, so a failed check can print it.
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
            iz.koda = p.exitCode();
        iz.izpis = QString::fromLatin1(p.readAllStandardOutput());
        return iz;
    }

    // Made once in initTestCase and shared by every test that signs.
    QString ed25519() const { return kljuci.filePath(QStringLiteral("ed25519.pem")); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(kljuci.isValid());
        QVERIFY(openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                         QStringLiteral("ed25519"), QStringLiteral("-out"), ed25519()}));
        QVERIFY(
            openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                     QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                     QStringLiteral("-out"), kljuci.filePath(QStringLiteral("ec.pem"))}));
    }

    void signsWhatTheProgramChecks_data() {
        QTest::addColumn<bool>("knjiznice");
        QTest::addColumn<bool>("baza");
        QTest::newRow("program only") << false << false;
        QTest::newRow("program, libraries and database") << true << true;
    }
    void signsWhatTheProgramChecks() {
        QFETCH(bool, knjiznice);
        QFETCH(bool, baza);
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        const QString m = mapa.path() + u'/';
        QStringList datoteke{QStringLiteral("Taborin")};
        ustvari(m + QStringLiteral("Taborin"), programZVerzijo(QStringLiteral("2.3.4.5")));
        if (knjiznice) {
            ustvari(m + tlsknjiznice::libssl, "ssl");
            ustvari(m + tlsknjiznice::libcrypto,
                    "x" + QByteArray(1, '\0') + "OpenSSL 3.0.77 1 Jan 2031" + QByteArray(1, '\0'));
            datoteke << tlsknjiznice::libssl << tlsknjiznice::libcrypto;
        }
        if (baza) {
            ustvari(m + QStringLiteral("data.mdb"), "SQLite format 3");
            datoteke << QStringLiteral("data.mdb");
        }

        const Izid iz = objavi(ed25519(), mapa.path());
        QCOMPARE(iz.koda, 0);
        // The script prints the public key on a line of its own. MultilineOption lets ^ and $
        // match at each line of the whole output.
        const QRegularExpressionMatch k =
            QRegularExpression(QStringLiteral("^publisher_key = (\\S+)$"),
                               QRegularExpression::MultilineOption)
                .match(iz.izpis);
        QVERIFY2(k.hasMatch(), qPrintable(iz.izpis));
        // The printed key must decode as the program decodes publisher_key, or every signature
        // check below would be meaningless.
        const std::optional<QByteArray> javni = javniKljuc(k.captured(1));
        QVERIFY(javni);

        // The version list as the program reads it, signed.
        const QByteArray ver = preberi(m + QStringLiteral("ver.dat"));
        QVERIFY(ver.endsWith("\r\n"));
        // Four header lines (program, libraries, sequence, expiry) plus one digest line per file.
        // With libraries and a database that is 4 + 4 = 8 line breaks.
        QCOMPARE(ver.count("\r\n"), 4 + datoteke.size());
        const ::Izid<SeznamVerzij> seznam = SeznamVerzij::iz(ver);
        QVERIFY2(seznam, qPrintable(seznam.sporocilo()));
        QCOMPARE(seznam->vrstice.mid(0, 2),
                 (QStringList{QStringLiteral("2.3.4.5"),
                              knjiznice ? QStringLiteral("3.0.77.0") : QString()}));
        QCOMPARE(seznam->zaporedje, quint64(1));
        // Without --days the list is valid for 31 days from today's UTC date.
        QCOMPARE(seznam->veljaDo, QDateTime::currentDateTimeUtc().date().addDays(31));
        QCOMPARE(seznam->povzetki.size(), datoteke.size());
        // Each digest must be the hex SHA-256 of the file as it lies in the folder.
        for (const QString &d : datoteke)
            QCOMPARE(seznam->povzetki.value(d),
                     QCryptographicHash::hash(preberi(m + d), QCryptographicHash::Sha256).toHex());
        const std::optional<QByteArray> podpis =
            podpisIzBesedila(preberi(m + QStringLiteral("ver.dat.sig")));
        QVERIFY(podpis);
        QVERIFY(podpisVelja(ver, *podpis, *javni));
        // The program reads the versions the same way.
        QCOMPARE(verzijaDatoteke(m + QStringLiteral("Taborin")).value_or(QString()),
                 QStringLiteral("2.3.4.5"));
        if (knjiznice)
            QCOMPARE(verzijaTlsKnjiznic(m), QStringLiteral("3.0.77.0"));
        // Each file signed on its own as well, for programs that read only two lines.
        for (const QString &d : datoteke) {
            const QByteArray sig = preberi(m + d + QStringLiteral(".sig"));
            // A per-file signature is exactly one line: base64 and a single line break.
            QVERIFY2(sig.endsWith('\n') && sig.count('\n') == 1, qPrintable(d));
            const std::optional<QByteArray> p = podpisIzBesedila(sig);
            QVERIFY2(p, qPrintable(d));
            QVERIFY2(podpisVelja(preberi(m + d), *p, *javni), qPrintable(d));
        }
        // A data.mdb.sig may exist only in the row that published a database.
        QVERIFY(!QFileInfo::exists(m + QStringLiteral("data.mdb.sig")) || baza);
        // Nothing half-written stays beside them.
        QCOMPARE(QDir(m).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".new")),
                 QStringList());
    }

    // Each publication comes after the one before it; the publisher may set the number and how
    // long the list is valid.
    void sequenceAndExpiry_data() {
        // prvic and drugic are the options of the first and second run in one folder; zaporedje
        // and dni are what the second list must hold.
        QTest::addColumn<QStringList>("prvic");
        QTest::addColumn<QStringList>("drugic");
        QTest::addColumn<quint64>("zaporedje");
        QTest::addColumn<int>("dni");
        // With no options, the second run reads 1 from the first list and writes 2.
        QTest::newRow("one more than before") << QStringList() << QStringList() << quint64(2) << 31;
        // The first run writes 41, and the second adds one to get 42.
        QTest::newRow("one more than a set number")
            << QStringList{"--sequence", "41"} << QStringList() << quint64(42) << 31;
        // The second run's --sequence 7 is written as it is, in place of the 2 it would otherwise
        // get.
        QTest::newRow("a set number")
            << QStringList() << QStringList{"--sequence", "7"} << quint64(7) << 31;
        // --days 0 makes veljaDo today's date itself.
        QTest::newRow("valid through today only")
            << QStringList() << QStringList{"--days", "0"} << quint64(2) << 0;
        QTest::newRow("valid for a week")
            << QStringList() << QStringList{"--days", "7"} << quint64(2) << 7;
    }
    void sequenceAndExpiry() {
        QFETCH(QStringList, prvic);
        QFETCH(QStringList, drugic);
        QFETCH(quint64, zaporedje);
        QFETCH(int, dni);
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        ustvari(mapa.filePath(QStringLiteral("Taborin")),
                programZVerzijo(QStringLiteral("2.3.4.5")));
        // Both runs share the folder, so the second run finds the list the first one wrote.
        QCOMPARE(objavi(ed25519(), mapa.path(), prvic).koda, 0);
        QCOMPARE(objavi(ed25519(), mapa.path(), drugic).koda, 0);
        const ::Izid<SeznamVerzij> s =
            SeznamVerzij::iz(preberi(mapa.filePath(QStringLiteral("ver.dat"))));
        QVERIFY(s);
        QCOMPARE(s->zaporedje, zaporedje);
        QCOMPARE(s->veljaDo, QDateTime::currentDateTimeUtc().date().addDays(dni));
    }

    void refuses_data() {
        QTest::addColumn<QString>("kaj");
        QTest::newRow("not an Ed25519 key") << "ec key";
        QTest::newRow("libssl without libcrypto") << "one library";
        QTest::newRow("no program") << "no program";
        QTest::newRow("a program without a version") << "no version";
        QTest::newRow("libcrypto without a version text") << "no library version";
        QTest::newRow("days that are not a number") << "days";
        QTest::newRow("a sequence that is not a number") << "sequence";
    }
    void refuses() {
        QFETCH(QString, kaj);
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        const QString m = mapa.path() + u'/';
        // Every row but "no program" has a program file. "no version" writes bytes that carry no
        // version marker.
        if (kaj != QStringLiteral("no program"))
            ustvari(m + QStringLiteral("Taborin"),
                    kaj == QStringLiteral("no version")
                        ? QByteArray("ELF")
                        : programZVerzijo(QStringLiteral("1.0.0.1")));
        // libssl alone for "one library". "no library version" adds a libcrypto with no version
        // text in it.
        if (kaj == QStringLiteral("one library") || kaj == QStringLiteral("no library version"))
            ustvari(m + tlsknjiznice::libssl, "ssl");
        if (kaj == QStringLiteral("no library version"))
            ustvari(m + tlsknjiznice::libcrypto, "crypto");
        QStringList moznosti;
        // A negative day count and a number in exponent form; both must be refused.
        if (kaj == QStringLiteral("days"))
            moznosti = {QStringLiteral("--days"), QStringLiteral("-3")};
        if (kaj == QStringLiteral("sequence"))
            moznosti = {QStringLiteral("--sequence"), QStringLiteral("1e3")};
        const Izid iz = objavi(
            kaj == QStringLiteral("ec key") ? kljuci.filePath(QStringLiteral("ec.pem")) : ed25519(),
            mapa.path(), moznosti);
        // A refusal must be a normal exit with a code above zero; a crash or timeout leaves -1 and
        // fails here.
        QVERIFY(iz.koda > 0);
        // Nothing half-done: no list is left behind and no key is printed, so a publisher cannot
        // copy out a key from a failed run.
        QVERIFY(!QFileInfo::exists(m + QStringLiteral("ver.dat")));
        QVERIFY(!iz.izpis.contains(QStringLiteral("publisher_key")));
    }
};

// The tests only run processes and read files, so they need no GUI application object.
QTEST_GUILESS_MAIN(TstObjava)
#include "tst_objava.moc"
