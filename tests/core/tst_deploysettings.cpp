/*
 * Checks DeploySettings::load against files written into a temporary folder. Each row of
 * values_data is written with testi::zapisi and loaded, and its ftp_pass and ftp_addr are
 * compared. everyKey ties each of the fourteen keys to its field. caFile checks that a relative
 * ca_file is resolved against the settings file's folder while the current folder is somewhere
 * else. whereTheFileIs checks DeploySettings::pot for portable and packaged programs, and a
 * missing file gives empty fields. m_dir is shared by the tests that write into it, so
 * initTestCase has to find it valid first.
 */
#include "datoteke.h"
#include "deploysettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The deployment settings file: a password may hold any character but a line break, key names
// match in any letter case, and sections and comments do not count.
class TstDeploySettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Stops the run at once when the shared folder could not be made, so that no later test writes
    // into a folder that does not exist.
    void initTestCase() { QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString())); }

    void values_data() {
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<QString>("geslo");    // ftp_pass as read
        QTest::addColumn<QString>("streznik"); // ftp_addr as read
        QTest::newRow("plain") << QByteArray("ftp_addr=ftp.example.si\nftp_pass=skrivno\n")
                               << u"skrivno"_qs << u"ftp.example.si"_qs;
        // Spaces and tabs on both sides of the name and the value are trimmed, but the space
        // inside "a b" is kept.
        QTest::newRow("blanks around names and values")
            << QByteArray("  ftp_pass  =  a b  \n\tftp_addr\t=\th\t\n") << u"a b"_qs << u"h"_qs;
        QTest::newRow("names in any case")
            << QByteArray("FTP_Pass=x\nFTP_ADDR=h\n") << u"x"_qs << u"h"_qs;
        // Everything after the first = belongs to the value, including ;, #, a second = and both
        // kinds of quote, so none of them starts a comment or ends the value.
        QTest::newRow("password with every special character")
            << QByteArray("ftp_pass=;#=[x]\"'\\$%&\n") << u";#=[x]\"'\\$%&"_qs << QString();
        // IniFile::readString in tst_inifile.cpp strips matching quotes, but this reader keeps
        // them as part of the password.
        QTest::newRow("quotes stay part of the password")
            << QByteArray("ftp_pass=\"quoted\"\n") << u"\"quoted\""_qs << QString();
        QTest::newRow("sections do not count")
            << QByteArray("[FTP]\nftp_pass=a\n[Other]\nftp_addr=h\n") << u"a"_qs << u"h"_qs;
        // Comment lines start with ; or #, and leading blanks do not change that.
        QTest::newRow("comments do not count")
            << QByteArray("; ftp_pass=no\n# ftp_addr=no\n  ;ftp_pass=no\n") << QString()
            << QString();
        // A line that opens with [ is expected to yield no key, even without a closing bracket.
        QTest::newRow("a line that looks like a section is not a key")
            << QByteArray("[ftp_pass=no\n") << QString() << QString();
        // When a key is repeated, the later line replaces the earlier value.
        QTest::newRow("the last of two counts")
            << QByteArray("ftp_pass=a\nftp_pass=b\n") << u"b"_qs << QString();
        // An empty value reads as a null QString. The last line has no line break and is still
        // read.
        QTest::newRow("empty value") << QByteArray("ftp_pass=\nftp_addr=h") << QString() << u"h"_qs;
        QTest::newRow("CR LF lines")
            << QByteArray("ftp_pass=a\r\nftp_addr=h\r\n") << u"a"_qs << u"h"_qs;
        // The value bytes are decoded as UTF-8, so the six bytes become three letters.
        QTest::newRow("UTF-8 text")
            << QByteArray("ftp_pass=\xc4\x8d\xc5\xa1\xc5\xbe\n") << u"čšž"_qs << QString();
        // The byte-order mark must not become part of the first key's name, or ftp_pass would not
        // match.
        QTest::newRow("byte-order mark before the first key") << QByteArray("\xef\xbb\xbf"
                                                                            "ftp_pass=a\n")
                                                              << u"a"_qs << QString();
        // U+00A0 is trimmed like an ordinary blank.
        QTest::newRow("non-breaking blanks around a value")
            << QByteArray("ftp_pass=\xc2\xa0x\xc2\xa0\n") << u"x"_qs << QString();
        QTest::newRow("a key without = is nothing")
            << QByteArray("ftp_pass\nftp_addr=h\n") << QString() << u"h"_qs;
        // Names must match in full: neither a longer name nor a prefix of ftp_pass is taken.
        QTest::newRow("unknown keys ignored")
            << QByteArray("ftp_password=x\nftp=y\n") << QString() << QString();
    }
    // QTEST compares each read field with the column of the same name in the current row.
    void values() {
        QFETCH(QByteArray, vsebina);
        const QString pot = m_dir.filePath(u"Taborin.deploy.ini"_qs);
        QVERIFY(testi::zapisi(pot, vsebina));
        const DeploySettings d = DeploySettings::load(pot);
        QTEST(d.ftp_pass, "geslo");
        QTEST(d.ftp_addr, "streznik");
    }

    // The value of each key is its position from 1 to 14, so a field read from the wrong key fails
    // at a known index. ca_file gets "/12", an absolute path, so the resolution tested in caFile
    // leaves it as written.
    void everyKey() {
        const QString pot = m_dir.filePath(u"every.ini"_qs);
        QVERIFY(testi::zapisi(pot, "default_recipient=1\nftp_addr=2\nftp_user=3\nftp_pass=4\n"
                                   "ftp_path=5\npreset_smtp_host=6\npreset_smtp_former_host=7\n"
                                   "preset_smtp_user=8\npreset_smtp_password=9\n"
                                   "instructions_url=10\npublisher_key=11\nca_file=/12\n"
                                   "terms_file=13\nftp_tls=14\n"));
        const DeploySettings d = DeploySettings::load(pot);
        const QStringList prebrano{d.default_recipient,
                                   d.ftp_addr,
                                   d.ftp_user,
                                   d.ftp_pass,
                                   d.ftp_path,
                                   d.preset_smtp_host,
                                   d.preset_smtp_former_host,
                                   d.preset_smtp_user,
                                   d.preset_smtp_password,
                                   d.instructions_url,
                                   d.publisher_key,
                                   d.ca_file,
                                   d.terms_file,
                                   d.ftp_tls};
        QStringList pricakovano;
        for (int i = 1; i <= 14; ++i)
            pricakovano << QString::number(i);
        // Index 11 is the twelfth key, ca_file, whose value was written as "/12".
        pricakovano[11] = u"/12"_qs;
        QCOMPARE(prebrano, pricakovano);
    }

    void caFile_data() {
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
        // An empty ca_file stays empty and is not turned into the settings folder. cleanPath of ""
        // is also "".
        QTest::newRow("none") << ""
                              << "";
    }

    // A relative CA file is found beside the settings file, not in the folder the program was
    // started from.
    void caFile() {
        QFETCH(QString, vrednost);
        QFETCH(QString, pricakovano);
        // mapa holds the settings file in its program subfolder, and drugje becomes the current
        // folder, so a relative path resolved against the current folder would point into drugje
        // instead.
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        QTemporaryDir drugje;
        QVERIFY(drugje.isValid());
        const QString program = mapa.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        const QString pot = program + QStringLiteral("/Taborin.deploy.ini");
        QVERIFY(testi::zapisi(pot,
                              "default_recipient = a@b.si\nca_file = " + vrednost.toUtf8() + "\n"));

        // The previous current folder is restored right after load and before any comparison, so a
        // failed check does not leave the process inside drugje, which is deleted when the test
        // ends.
        const QString prej = QDir::currentPath();
        QVERIFY(QDir::setCurrent(drugje.path()));
        const DeploySettings d = DeploySettings::load(pot);
        QVERIFY(QDir::setCurrent(prej));

        pricakovano.replace(QStringLiteral("@"), program);
        QCOMPARE(d.ca_file, QDir::cleanPath(pricakovano));
        // default_recipient was written with blanks around the = and must still read back trimmed,
        // next to the ca_file line.
        QCOMPARE(d.default_recipient, QStringLiteral("a@b.si"));
    }

    // The portable program reads the file beside itself; a packaged one never does, whatever
    // lies in its folder: its file is the configuration file the package manager keeps.
    void whereTheFileIs_data() {
        QTest::addColumn<bool>("paket");
        QTest::addColumn<QString>("pot");
        // The program folder is passed with a trailing slash, and the expected path has no doubled
        // slash.
        QTest::newRow("portable") << false << u"/opt/taborin/Taborin.deploy.ini"_qs;
        // For a packaged program the folder argument is ignored, and the path comes from
        // TABORIN_SYSCONF_DIR, set at build time.
        QTest::newRow("package") << true
                                 << QStringLiteral(TABORIN_SYSCONF_DIR "/Taborin.deploy.ini");
    }
    void whereTheFileIs() {
        QFETCH(bool, paket);
        QFETCH(QString, pot);
        QCOMPARE(DeploySettings::pot(u"/opt/taborin/"_qs, paket), pot);
    }

    // A file that does not exist is not an error: load returns settings whose fields are all
    // empty.
    void missingFileGivesEmptyValues() {
        const DeploySettings d = DeploySettings::load(m_dir.filePath(u"missing.ini"_qs));
        QVERIFY(d.default_recipient.isEmpty());
        QVERIFY(d.ftp_addr.isEmpty());
        QVERIFY(d.publisher_key.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstDeploySettings)
#include "tst_deploysettings.moc"
