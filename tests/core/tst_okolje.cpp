#include "datoteke.h"
#include "enainstanca.h"
#include "okolje.h"
#include "proxy.h"
#include "verzija.h"
#include "workingstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testi::ustvari;

class TstOkolje : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void proxy_data() {
        QTest::addColumn<QVariant>("streznik");
        QTest::addColumn<QVariant>("omogocen");
        QTest::addColumn<bool>("najden");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("enabled");
        const QVariant nic;
        QTest::newRow("host and port") << QVariant(u"proxy.firma.si:8080"_qs) << nic << true
                                       << u"proxy.firma.si"_qs << 8080 << true;
        QTest::newRow("no colon: port 80")
            << QVariant(u"proxy.firma.si"_qs) << nic << true << u"proxy.firma.si"_qs << 80 << true;
        QTest::newRow("list per protocol") << QVariant(u"http=p1:8080;ftp=p2:2121"_qs) << nic
                                           << true << u"http=p1"_qs << 80 << true;
        QTest::newRow("empty port") << QVariant(u"p:"_qs) << nic << true << u"p"_qs << 80 << true;
        QTest::newRow("hex port") << QVariant(u"p:$50"_qs) << nic << true << u"p"_qs << 0x50
                                  << true;
        QTest::newRow("disabled in any case") << QVariant(u"p:3128"_qs) << QVariant(u"DisAbled"_qs)
                                              << true << u"p"_qs << 3128 << false;
        QTest::newRow("0 turns a set server off")
            << QVariant(u"p:3128"_qs) << QVariant(u"0"_qs) << true << u"p"_qs << 3128 << false;
        QTest::newRow("YES in capitals")
            << QVariant(u"p:3128"_qs) << QVariant(u"YES"_qs) << true << u"p"_qs << 3128 << true;
        QTest::newRow("a word in neither list is on")
            << QVariant(u"p:3128"_qs) << QVariant(u"maybe"_qs) << true << u"p"_qs << 3128 << true;
        QTest::newRow("none") << QVariant(u"p:3128"_qs) << QVariant(u"none"_qs) << true << u"p"_qs
                              << 3128 << false;
        QTest::newRow("enabled without a server: caller's fields stay")
            << nic << QVariant(u"1"_qs) << false << u"caller"_qs << 1 << true;
        QTest::newRow("nothing at all") << nic << nic << false << u"caller"_qs << 1 << false;
    }
    void proxy() {
        QFETCH(QVariant, streznik);
        QFETCH(QVariant, omogocen);
        ProxyVir vir;
        if (streznik.isValid())
            vir.proxyServer = streznik.toString();
        if (omogocen.isValid())
            vir.proxyEnable = omogocen.toString();
        QString host = u"caller"_qs;
        qint32 port = 1;
        bool enabled = true;
        QTEST(getProxy(vir, host, port, enabled), "najden");
        QTEST(host, "host");
        QTEST(int(port), "port");
        QTEST(enabled, "enabled");
    }

    void proxyFromEnvironment_data() {
        QTest::addColumn<QStringList>("spremenljivke");
        QTest::addColumn<QVariant>("streznik");
        QTest::newRow("ftp_proxy with scheme and slash")
            << QStringList{u"ftp_proxy=http://proxy.si:3128/"_qs} << QVariant(u"proxy.si:3128"_qs);
        QTest::newRow("ftp_proxy before all_proxy")
            << QStringList{u"all_proxy=a:1"_qs, u"FTP_PROXY=f:2"_qs} << QVariant(u"f:2"_qs);
        QTest::newRow("lower case first")
            << QStringList{u"FTP_PROXY=upper:1"_qs, u"ftp_proxy=lower:2"_qs}
            << QVariant(u"lower:2"_qs);
        QTest::newRow("ALL_PROXY")
            << QStringList{u"ALL_PROXY=socks5://s:1080"_qs} << QVariant(u"s:1080"_qs);
        QTest::newRow("credentials are not the host")
            << QStringList{u"ftp_proxy=http://user:pa:ss@p.si:8080/"_qs}
            << QVariant(u"p.si:8080"_qs);
        QTest::newRow("empty value is unset") << QStringList{u"ftp_proxy="_qs} << QVariant();
        QTest::newRow("nothing") << QStringList{u"http_proxy=h:1"_qs} << QVariant();
    }
    void proxyFromEnvironment() {
        QFETCH(QStringList, spremenljivke);
        QFETCH(QVariant, streznik);
        QProcessEnvironment env;
        for (const QString &s : spremenljivke)
            env.insert(s.section(u'=', 0, 0), s.section(u'=', 1));
        const ProxyVir vir = proxyIzOkolja(env);
        QCOMPARE(vir.proxyServer.has_value(), streznik.isValid());
        if (streznik.isValid())
            QCOMPARE(*vir.proxyServer, streznik.toString());
        QVERIFY(!vir.proxyEnable);
        env.insert(u"TABORIN_PROXY_ENABLE"_qs, u"no"_qs);
        QCOMPARE(proxyIzOkolja(env).proxyEnable, std::optional<QString>(u"no"_qs));
    }

    void tempPath_data() {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("pricakovano");
        QTest::newRow("without delimiter") << u"/var/tmp/x"_qs << u"/var/tmp/x/"_qs;
        QTest::newRow("with delimiter") << u"/var/tmp/x/"_qs << u"/var/tmp/x/"_qs;
        QTest::newRow("only one delimiter removed") << u"/var/tmp/x//"_qs << u"/var/tmp/x//"_qs;
    }
    void tempPath() {
        QFETCH(QString, temp);
        QTEST(zacasnaMapa(temp), "pricakovano");
    }

    void unsetTempGivesPrivateFolder() {
        QTemporaryDir sistemska;
        qputenv("TMPDIR", QFile::encodeName(sistemska.path()));
        for (const auto &temp : {std::optional<QString>(), std::optional<QString>(QString())}) {
            const QString mapa = zacasnaMapa(temp);
            QVERIFY2(mapa.startsWith(sistemska.path() + u'/'), qPrintable(mapa));
            QVERIFY(mapa.endsWith(u'/') && !mapa.endsWith(u"//"));
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(mapa).constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(st.st_mode & 0777, 0700u);
            QCOMPARE(st.st_uid, ::getuid());
        }
        // A name taken by a link elsewhere is not followed: the program takes another folder.
        QTemporaryDir drugam;
        QDir(sistemska.path()).removeRecursively();
        QDir().mkpath(sistemska.path());
        const QString ime = sistemska.path() + u"/taborin-"_qs + QString::number(::getuid());
        QVERIFY(QFile::link(drugam.path(), ime));
        const QString mapa = zacasnaMapa(std::nullopt);
        QVERIFY(!mapa.startsWith(ime + u'/'));
        QVERIFY(mapa.startsWith(sistemska.path() + u'/'));
        qunsetenv("TMPDIR");
    }

    void programNames() {
        QTemporaryDir dir;
        const ProgramskaDatoteka p = programskaDatoteka(dir.filePath(u"Drugo.ime.bin"_qs));
        QCOMPARE(p.pathName, dir.path() + u'/');
        QCOMPARE(p.fileExt, u".bin"_qs);
        QCOMPARE(p.fileName, u"Drugo.ime"_qs);
        QCOMPARE(p.completeName, dir.filePath(u"Drugo.ime.bin"_qs));
        const ProgramskaDatoteka brez = programskaDatoteka(dir.filePath(u"Taborin"_qs));
        QCOMPARE(brez.fileExt, QString());
        QCOMPARE(brez.fileName, u"Taborin"_qs);
    }

    void readOnlyProgramFolderFallsBackToDataHome() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        QTemporaryDir dir, dom;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dom.path()));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
        const ProgramskaDatoteka p = programskaDatoteka(dir.filePath(u"Taborin"_qs));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(p.pathName, dom.path() + u"/Taborin/"_qs);
        QVERIFY(QFileInfo(p.pathName).isDir());
    }

    void leftoversAreDeleted() {
        QTemporaryDir temp, program;
        WorkingState s;
        s.tempPath = temp.path() + u'/';
        s.pathName = program.path() + u'/';
        const ProgramskaDatoteka p = programskaDatoteka(program.filePath(u"Taborin"_qs));
        const QStringList ostanki{u"ver.dat"_qs,          u"rocni_vnos.csv"_qs,
                                  u"rocni_vnos_F.csv"_qs, u"rocni_vnos_P.csv"_qs,
                                  u"Report.htm"_qs,       u"Taborin.new"_qs};
        for (const QString &ime : ostanki)
            ustvari(s.tempPath + ime);
        ustvari(s.pathName + u"Taborin.old"_qs);
        ustvari(s.tempPath + u"seznam.csv"_qs);
        ustvari(s.pathName + u"Taborin.ini"_qs);
        izbrisiOstanke(s, p);
        for (const QString &ime : ostanki)
            QVERIFY2(!QFile::exists(s.tempPath + ime), qPrintable(ime));
        QVERIFY(!QFile::exists(s.pathName + u"Taborin.old"_qs));
        QVERIFY(QFile::exists(s.tempPath + u"seznam.csv"_qs));
        QVERIFY(QFile::exists(s.pathName + u"Taborin.ini"_qs));
    }

    void intermediateFilesAreDeletedAtTheEnd() {
        QTemporaryDir temp;
        WorkingState s;
        s.tempPath = temp.path() + u'/';
        s.seznamFileName = u"placila.csv"_qs;
        for (const char *ime : {"rocni_vnos.csv", "rocni_vnos_F.csv", "rocni_vnos_P.csv",
                                "placila.csv", "Report.htm"})
            ustvari(s.tempPath + QLatin1String(ime));
        izbrisiVmesneDatoteke(s);
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList{u"Report.htm"_qs});
    }

    void versionMarker() {
        QCOMPARE(verzijaPrograma(), QStringLiteral(TABORIN_VERSION));
        QCOMPARE(appVersionIz(u"1.7.3.0"_qs), u"1.7.3"_qs);
        // This test program carries the marker too, through the library that holds it.
        QCOMPARE(verzijaDatoteke(QCoreApplication::applicationFilePath()),
                 std::optional<QString>(QStringLiteral(TABORIN_VERSION)));
        QTemporaryDir dir;
        const QString drugi = dir.filePath(u"prog"_qs);
        // Put together at run time, so this program does not carry these markers itself.
        const QByteArray oznaka = QByteArray("TABORIN_FILE_") + "VERSION=";
        QByteArray vsebina = "junk " + oznaka;
        vsebina += '\0';
        vsebina += " " + oznaka + "9.8";
        vsebina += '\0';
        vsebina += " " + oznaka + "2.10.3.41";
        vsebina += '\0';
        vsebina += "tail";
        ustvari(drugi, vsebina);
        QCOMPARE(verzijaDatoteke(drugi), std::optional<QString>(u"2.10.3.41"_qs));
        ustvari(drugi, "no marker here");
        QCOMPARE(verzijaDatoteke(drugi), std::nullopt);
        QCOMPARE(verzijaDatoteke(dir.filePath(u"missing"_qs)), std::nullopt);
    }

    void lockIsExclusiveAndWaits() {
        QTemporaryDir dir;
        const QString pot = dir.filePath(u"Taborin.lock"_qs);
        auto prvi = EnaInstanca::zakleni(pot);
        QVERIFY(prvi);
        QVERIFY(!EnaInstanca::zakleni(pot));
        QVERIFY(!EnaInstanca::zakleni(pot, std::chrono::milliseconds(100)));
        prvi.reset();
        QVERIFY(EnaInstanca::zakleni(pot));
    }
};

QTEST_GUILESS_MAIN(TstOkolje)
#include "tst_okolje.moc"
