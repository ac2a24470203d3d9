/*
 * Checks which OpenSSL pair Qt's TLS backend loads when a helper program is given a folder.
 * initTestCase finds the system's OpenSSL once. Each row copies it, changed, into a temporary
 * folder and removes neither, one or both libraries. It then runs the helper on that folder and
 * reads back the version and the library files it reports.
 */
#include "openssltest.h"
#include "tlsknjiznice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The TLS libraries in the program folder are the ones Qt's TLS backend (and so the mail) uses,
// when both are there; otherwise the system's are.
class TstTls : public QObject {
    Q_OBJECT

    std::optional<SistemskiOpenSsl> sistem;

    struct Izpis {
        QString verzija;
        QStringList datoteke;
    };
    // Runs the helper with these arguments and collects its "verzija " and "datoteka " lines. It
    // returns an empty Izpis when the helper times out after 60 s or exits non-zero, so the
    // empty-version check catches both.
    static Izpis pomocnik(const QStringList &argumenti) {
        QProcess p;
        p.start(QStringLiteral(TLS_POMOCNIK), argumenti);
        Izpis iz;
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return iz;
        for (const QString &v : QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n')) {
            if (v.startsWith(QStringLiteral("verzija ")))
                iz.verzija = v.mid(8);
            else if (v.startsWith(QStringLiteral("datoteka ")))
                iz.datoteke << v.mid(9);
        }
        return iz;
    }

private Q_SLOTS:
    void initTestCase() {
        sistem = sistemskiOpenSsl();
        QVERIFY2(sistem, "Qt finds no OpenSSL on this system");
    }

    void programFolderFirst_data() {
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<bool>("crypto");
        QTest::newRow("both in the folder") << true << true;
        QTest::newRow("only libssl") << true << false;
        QTest::newRow("only libcrypto") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void programFolderFirst() {
        QFETCH(bool, ssl);
        QFETCH(bool, crypto);
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        const QString pot = mapa.path() + u'/';
        const std::optional<QString> spremenjena = spremenjenaKopija(*sistem, pot);
        QVERIFY(spremenjena);
        // The copy must report a version that differs from the system's, or the two outcomes below
        // could not be told apart.
        QVERIFY(*spremenjena != sistem->besedilo);
        if (!ssl)
            QVERIFY(QFile::remove(pot + tlsknjiznice::libssl));
        if (!crypto)
            QVERIFY(QFile::remove(pot + tlsknjiznice::libcrypto));

        const Izpis iz = pomocnik({mapa.path()});
        QVERIFY(!iz.verzija.isEmpty());
        // Both rows expect two files, one libssl and one libcrypto: a single library from the
        // folder is not mixed with the system's other one.
        QCOMPARE(iz.datoteke.size(), 2);
        if (ssl && crypto) {
            QCOMPARE(iz.verzija, *spremenjena);
            for (const QString &d : iz.datoteke)
                QVERIFY2(d.startsWith(pot), qPrintable(d));
            // The version the update compares is the one the copy carries.
            QVERIFY(verzijaTlsKnjiznic(pot).startsWith(QStringLiteral("9.9.")));
        } else {
            QCOMPARE(iz.verzija, sistem->besedilo);
            QCOMPARE(QSet<QString>(iz.datoteke.begin(), iz.datoteke.end()),
                     (QSet<QString>{sistem->libssl, sistem->libcrypto}));
        }
    }
};

QTEST_GUILESS_MAIN(TstTls)
#include "tst_tls.moc"
