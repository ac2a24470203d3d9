#include "datoteke.h"
#include "podpis.h"
#include "testnikljuc.h"
#include "tlsknjiznice.h"
#include "verzija.h"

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
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }

    struct Izid {
        int koda = -1;
        QString izpis;
    };
    static Izid objavi(const QString &kljuc, const QString &mapa) {
        QProcess p;
        p.start(QStringLiteral(PUBLISH_UPDATE), {kljuc, mapa});
        Izid iz;
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
            iz.koda = p.exitCode();
        iz.izpis = QString::fromLatin1(p.readAllStandardOutput());
        return iz;
    }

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
        QTest::addColumn<QByteArray>("verDat");
        QTest::newRow("program only") << false << false << QByteArray("2.3.4.5\r\n\r\n");
        QTest::newRow("program, libraries and database")
            << true << true << QByteArray("2.3.4.5\r\n3.0.77.0\r\n");
    }
    void signsWhatTheProgramChecks() {
        QFETCH(bool, knjiznice);
        QFETCH(bool, baza);
        QFETCH(QByteArray, verDat);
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
        const QRegularExpressionMatch k =
            QRegularExpression(QStringLiteral("^publisher_key = (\\S+)$"),
                               QRegularExpression::MultilineOption)
                .match(iz.izpis);
        QVERIFY2(k.hasMatch(), qPrintable(iz.izpis));
        const std::optional<QByteArray> javni = javniKljuc(k.captured(1));
        QVERIFY(javni);
        QCOMPARE(preberi(m + QStringLiteral("ver.dat")), verDat);
        // The program reads the versions the same way.
        QCOMPARE(verzijaDatoteke(m + QStringLiteral("Taborin")).value_or(QString()),
                 QStringLiteral("2.3.4.5"));
        if (knjiznice)
            QCOMPARE(verzijaTlsKnjiznic(m), QStringLiteral("3.0.77.0"));
        for (const QString &d : datoteke) {
            const QByteArray sig = preberi(m + d + QStringLiteral(".sig"));
            QVERIFY2(sig.endsWith('\n') && sig.count('\n') == 1, qPrintable(d));
            const std::optional<QByteArray> podpis = podpisIzBesedila(sig);
            QVERIFY2(podpis, qPrintable(d));
            QVERIFY2(podpisVelja(m + d, *podpis, *javni), qPrintable(d));
        }
        QVERIFY(!QFileInfo::exists(m + QStringLiteral("data.mdb.sig")) || baza);
    }

    void refuses_data() {
        QTest::addColumn<QString>("kaj");
        QTest::newRow("not an Ed25519 key") << "ec key";
        QTest::newRow("libssl without libcrypto") << "one library";
        QTest::newRow("no program") << "no program";
        QTest::newRow("a program without a version") << "no version";
        QTest::newRow("libcrypto without a version text") << "no library version";
    }
    void refuses() {
        QFETCH(QString, kaj);
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        const QString m = mapa.path() + u'/';
        if (kaj != QStringLiteral("no program"))
            ustvari(m + QStringLiteral("Taborin"),
                    kaj == QStringLiteral("no version")
                        ? QByteArray("ELF")
                        : programZVerzijo(QStringLiteral("1.0.0.1")));
        if (kaj == QStringLiteral("one library") || kaj == QStringLiteral("no library version"))
            ustvari(m + tlsknjiznice::libssl, "ssl");
        if (kaj == QStringLiteral("no library version"))
            ustvari(m + tlsknjiznice::libcrypto, "crypto");
        const Izid iz = objavi(
            kaj == QStringLiteral("ec key") ? kljuci.filePath(QStringLiteral("ec.pem")) : ed25519(),
            mapa.path());
        QVERIFY(iz.koda > 0);
        QVERIFY(!QFileInfo::exists(m + QStringLiteral("ver.dat")));
        QVERIFY(!iz.izpis.contains(QStringLiteral("publisher_key")));
    }
};

QTEST_GUILESS_MAIN(TstObjava)
#include "tst_objava.moc"
