#include "datoteke.h"
#include "deploysettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestDeploySettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void caFile_data();
    void caFile();
};

void TestDeploySettings::caFile_data() {
    QTest::addColumn<QString>("vrednost");
    QTest::addColumn<QString>("pricakovano"); // "@" stands for the folder of the settings file
    QTest::newRow("relative") << "ca.pem"
                              << "@/ca.pem";
    QTest::newRow("relative, in a subfolder") << "certs/./ca.pem"
                                              << "@/certs/ca.pem";
    QTest::newRow("relative, in the parent folder") << "../ca.pem"
                                                    << "@/../ca.pem";
    QTest::newRow("absolute") << "/etc/ssl/ca.pem"
                              << "/etc/ssl/ca.pem";
    QTest::newRow("none") << ""
                          << "";
}

// A relative CA file is found beside the settings file, not in the folder the program was
// started from.
void TestDeploySettings::caFile() {
    QFETCH(QString, vrednost);
    QFETCH(QString, pricakovano);
    QTemporaryDir mapa;
    QVERIFY(mapa.isValid());
    QTemporaryDir drugje;
    QVERIFY(drugje.isValid());
    const QString program = mapa.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    const QString pot = program + QStringLiteral("/Taborin.deploy.ini");
    QVERIFY(
        testi::zapisi(pot, "default_recipient = a@b.si\nca_file = " + vrednost.toUtf8() + "\n"));

    const QString prej = QDir::currentPath();
    QVERIFY(QDir::setCurrent(drugje.path()));
    const DeploySettings d = DeploySettings::load(pot);
    QVERIFY(QDir::setCurrent(prej));

    pricakovano.replace(QStringLiteral("@"), program);
    QCOMPARE(d.ca_file, QDir::cleanPath(pricakovano));
    QCOMPARE(d.default_recipient, QStringLiteral("a@b.si"));
}

QTEST_GUILESS_MAIN(TestDeploySettings)
#include "tst_deploysettings.moc"
