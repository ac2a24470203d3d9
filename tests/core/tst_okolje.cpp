/*
 * Tests the start-up environment helpers: getProxy and proxyIzOkolja for proxy settings,
 * tempPathIz and zacasnaMapa for the folder of intermediate files, and programskaDatoteka for the
 * program's name and folder. It also tests izbrisiOstanke and izbrisiVmesneDatoteke for cleaning,
 * the version marker readers, and the EnaInstanca lock with mapaZaklepa. Most tests build a real
 * folder layout in QTemporaryDir instances, set TMPDIR or XDG_DATA_HOME with qputenv, call the
 * function, and unset the variable so later tests see the process environment as before. Checks
 * use lstat so that a link itself is inspected. Cases that need another owner run only as the
 * superuser, and permission cases skip under it.
 */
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

namespace {
// Lists every entry, hidden ones included. An empty result shows nothing was created in the folder
// a link points to.
QStringList vsebinaDrugam(const QString &mapa) {
    return QDir(mapa).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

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
        // An invalid QVariant leaves that ProxyVir field unset, which is different from an empty
        // string.
        const QVariant nic;
        QTest::newRow("host and port") << QVariant(u"proxy.firma.si:8080"_qs) << nic << true
                                       << u"proxy.firma.si"_qs << 8080 << true;
        QTest::newRow("no colon: port 80")
            << QVariant(u"proxy.firma.si"_qs) << nic << true << u"proxy.firma.si"_qs << 80 << true;
        // A per-protocol list is not split: the host is "http=p1", the text before the first
        // colon, and "8080;ftp=p2:2121" is not a number, so the port falls back to 80.
        QTest::newRow("list per protocol") << QVariant(u"http=p1:8080;ftp=p2:2121"_qs) << nic
                                           << true << u"http=p1"_qs << 80 << true;
        QTest::newRow("empty port") << QVariant(u"p:"_qs) << nic << true << u"p"_qs << 80 << true;
        // $50 is hex, so the port is 0x50, which is 80 in decimal.
        QTest::newRow("hex port") << QVariant(u"p:$50"_qs) << nic << true << u"p"_qs << 0x50
                                  << true;
        // The words that turn the proxy off match in any letter case, and a word in neither list
        // leaves it on.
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
        // Without a server getProxy returns false and host and port keep the caller's values.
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
        // The outputs start as sentinel values so that a field getProxy leaves alone can be told
        // from one it sets.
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
        // The scheme and the trailing slash are stripped and host:port is kept.
        QTest::newRow("ftp_proxy with scheme and slash")
            << QStringList{u"ftp_proxy=http://proxy.si:3128/"_qs} << QVariant(u"proxy.si:3128"_qs);
        // ftp_proxy wins over all_proxy, and in either spelling lower case wins over upper case.
        QTest::newRow("ftp_proxy before all_proxy")
            << QStringList{u"all_proxy=a:1"_qs, u"FTP_PROXY=f:2"_qs} << QVariant(u"f:2"_qs);
        QTest::newRow("lower case first")
            << QStringList{u"FTP_PROXY=upper:1"_qs, u"ftp_proxy=lower:2"_qs}
            << QVariant(u"lower:2"_qs);
        QTest::newRow("ALL_PROXY")
            << QStringList{u"ALL_PROXY=socks5://s:1080"_qs} << QVariant(u"s:1080"_qs);
        // Everything up to the @ is dropped, including a colon inside the password, so "pa" is not
        // taken as the host.
        QTest::newRow("credentials are not the host")
            << QStringList{u"ftp_proxy=http://user:pa:ss@p.si:8080/"_qs}
            << QVariant(u"p.si:8080"_qs);
        // An empty value counts as not set. http_proxy is not read for FTP at all.
        QTest::newRow("empty value is unset") << QStringList{u"ftp_proxy="_qs} << QVariant();
        QTest::newRow("nothing") << QStringList{u"http_proxy=h:1"_qs} << QVariant();
    }
    void proxyFromEnvironment() {
        QFETCH(QStringList, spremenljivke);
        QFETCH(QVariant, streznik);
        // The environment is built from scratch, so the test process's own proxy variables cannot
        // leak into the result.
        QProcessEnvironment env;
        for (const QString &s : spremenljivke)
            env.insert(s.section(u'=', 0, 0), s.section(u'=', 1));
        const ProxyVir vir = proxyIzOkolja(env);
        QCOMPARE(vir.proxyServer.has_value(), streznik.isValid());
        if (streznik.isValid())
            QCOMPARE(*vir.proxyServer, streznik.toString());
        // None of the proxy variables sets proxyEnable. Only TABORIN_PROXY_ENABLE does, and its
        // text is passed on as written.
        QVERIFY(!vir.proxyEnable);
        env.insert(u"TABORIN_PROXY_ENABLE"_qs, u"no"_qs);
        QCOMPARE(proxyIzOkolja(env).proxyEnable, std::optional<QString>(u"no"_qs));
    }

    void tempPath_data() {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("pricakovano");
        // One slash is added when there is none. An existing trailing slash is kept, and a doubled
        // one is not collapsed.
        QTest::newRow("without delimiter") << u"/var/tmp/x"_qs << u"/var/tmp/x/"_qs;
        QTest::newRow("with delimiter") << u"/var/tmp/x/"_qs << u"/var/tmp/x/"_qs;
        QTest::newRow("only one delimiter removed") << u"/var/tmp/x//"_qs << u"/var/tmp/x//"_qs;
    }
    void tempPath() {
        QFETCH(QString, temp);
        QTEST(tempPathIz(temp), "pricakovano");
    }

    void temporaryFolder_data() {
        QTest::addColumn<QString>("temp");    // how TEMP is set up
        QTest::addColumn<QString>("zasebna"); // what stands at taborin-<uid> in it beforehand
        QTest::addColumn<QString>("izid");    // "temp", "private" or the start of the refusal
        QTest::newRow("ours, 0700: TEMP itself") << u"0700"_qs << QString() << u"temp"_qs;
        QTest::newRow("ours, 0700, with a delimiter") << u"0700/"_qs << QString() << u"temp"_qs;
        QTest::newRow("open to the group") << u"0750"_qs << QString() << u"private"_qs;
        QTest::newRow("shared, sticky") << u"1777"_qs << QString() << u"private"_qs;
        // A link is not used as TEMP even when its target would qualify, so the private folder is
        // made inside it.
        QTest::newRow("a link to a folder of ours") << u"link"_qs << QString() << u"private"_qs;
        QTest::newRow("another user's") << u"foreign"_qs << QString() << u"private"_qs;
        QTest::newRow("unset") << u"unset"_qs << QString() << u"private"_qs;
        QTest::newRow("empty") << u"empty"_qs << QString() << u"private"_qs;
        QTest::newRow("private folder there, ours") << u"1777"_qs << u"0700"_qs << u"private"_qs;
        QTest::newRow("private folder of ours left open: closed")
            << u"1777"_qs << u"0755"_qs << u"private"_qs;
        // In the refusal rows, izid holds the text the refusal message must start with.
        QTest::newRow("private folder is a link")
            << u"1777"_qs << u"link"_qs << u"Na mestu mape "_qs;
        QTest::newRow("private folder is a file")
            << u"1777"_qs << u"file"_qs << u"Na mestu mape "_qs;
        QTest::newRow("private folder is another user's")
            << u"1777"_qs << u"foreign"_qs << u"Mapa "_qs;
        // The TEMP folder does not exist, and the refusal message is expected to start with a
        // path.
        QTest::newRow("TEMP missing") << u"missing"_qs << QString() << u"/"_qs;
    }
    // The intermediate files of a user go where no one else can read or replace them: a TEMP that
    // is the user's alone, else a private folder made inside it; one that cannot be had safely is
    // refused with the reason, and nothing is followed or taken over.
    void temporaryFolder() {
        QFETCH(QString, temp);
        QFETCH(QString, zasebna);
        QFETCH(QString, izid);
        // Changing ownership needs the superuser.
        if ((temp == u"foreign" || zasebna == u"foreign") && ::geteuid() != 0)
            QSKIP("only the superuser can give a folder to another user");
        QTemporaryDir okolje, sistemska, drugam;
        QVERIFY(okolje.isValid() && sistemska.isValid() && drugam.isValid());
        qputenv("TMPDIR", QFile::encodeName(sistemska.path()));
        // Unset also when a check fails: later tests make their folders under TMPDIR.
        const struct Pospravi {
            ~Pospravi() { qunsetenv("TMPDIR"); }
        } pospravi;
        const QString mapa = okolje.filePath(u"temp"_qs);
        const QByteArray m = QFile::encodeName(mapa);
        // std::nullopt stands for TEMP unset, and an empty string for TEMP set but empty. The two
        // rows are kept apart.
        std::optional<QString> vrednost = mapa;
        if (temp == u"link") {
            QVERIFY(QFile::link(drugam.path(), mapa));
        } else if (temp == u"foreign") {
            QVERIFY(QDir().mkdir(mapa));
            QCOMPARE(::chmod(m.constData(), 01777), 0);
            // Hands the folder to uid 65534 after making it open to all and sticky.
            QCOMPARE(::chown(m.constData(), 65534, 65534), 0);
        } else if (temp == u"unset") {
            vrednost.reset();
        } else if (temp == u"empty") {
            vrednost = QString();
        } else if (temp != u"missing") {
            QVERIFY(QDir().mkdir(mapa));
            // left(4) drops the slash from "0700/" before the octal parse. The slash is then added
            // to the value passed as TEMP.
            QCOMPARE(::chmod(m.constData(), QStringView(temp).left(4).toUInt(nullptr, 8)), 0);
            if (temp.endsWith(u'/'))
                *vrednost += u'/';
        }
        // The private folder is expected under TEMP when it is set and non-empty, even when TEMP
        // is a link, missing or not the user's, and under TMPDIR otherwise.
        const QString osnova = (vrednost && !vrednost->isEmpty() ? mapa : sistemska.path()) + u'/';
        // The private folder is named taborin- followed by the numeric uid of the user.
        const QString privatna = osnova + u"taborin-"_qs + QString::number(::getuid());
        const QByteArray p = QFile::encodeName(privatna);
        if (zasebna == u"link") {
            QVERIFY(QFile::link(drugam.path(), privatna));
        } else if (zasebna == u"file") {
            ustvari(privatna);
        } else if (!zasebna.isEmpty()) {
            QVERIFY(QDir().mkdir(privatna));
            QCOMPARE(::chmod(p.constData(), zasebna == u"0755" ? 0755 : 0700), 0);
            if (zasebna == u"foreign")
                QCOMPARE(::chown(p.constData(), 65534, 65534), 0);
        }

        const Izid<QString> z = zacasnaMapa(vrednost);
        if (izid == u"temp") {
            QVERIFY2(z, qPrintable(z.sporocilo()));
            QCOMPARE(*z, mapa + u'/');
            return;
        }
        if (izid == u"private") {
            QVERIFY2(z, qPrintable(z.sporocilo()));
            QCOMPARE(*z, privatna + u'/');
            // lstat inspects the entry itself, so a link in its place would fail S_ISDIR. The mode
            // must be exactly 0700 and the owner the running user.
            struct stat st {};
            QCOMPARE(::lstat(p.constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(st.st_mode & 07777, 0700u);
            QCOMPARE(st.st_uid, ::getuid());
            return;
        }
        // A refusal must name the private path, so the user can see which entry is in the way.
        QVERIFY(!z);
        QVERIFY2(z.sporocilo().startsWith(izid), qPrintable(z.sporocilo()));
        QVERIFY2(z.sporocilo().contains(privatna), qPrintable(z.sporocilo()));
        // Nothing was followed or taken over.
        QVERIFY(vsebinaDrugam(drugam.path()).isEmpty());
        // Another user's folder is left with its owner and mode: zacasnaMapa neither took it over
        // nor changed it.
        if (zasebna == u"foreign") {
            struct stat st {};
            QCOMPARE(::lstat(p.constData(), &st), 0);
            QCOMPARE(st.st_uid, uid_t(65534));
            QCOMPARE(st.st_mode & 07777, 0700u);
        }
    }

    void programNames() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The suffix is only the text after the last dot, so "Drugo.ime.bin" gives ".bin" and
        // "Drugo.ime". pathName ends in a slash.
        const ProgramskaDatoteka p = programskaDatoteka(dir.filePath(u"Drugo.ime.bin"_qs), false);
        QCOMPARE(p.pathName, dir.path() + u'/');
        QCOMPARE(p.fileExt, u".bin"_qs);
        QCOMPARE(p.fileName, u"Drugo.ime"_qs);
        QCOMPARE(p.completeName, dir.filePath(u"Drugo.ime.bin"_qs));
        // A name without a dot gives an empty suffix and the whole name as fileName.
        const ProgramskaDatoteka brez = programskaDatoteka(dir.filePath(u"Taborin"_qs), false);
        QCOMPARE(brez.fileExt, QString());
        QCOMPARE(brez.fileName, u"Taborin"_qs);
    }

    void readOnlyProgramFolderFallsBackToDataHome() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        QTemporaryDir dir, dom;
        QVERIFY(dir.isValid() && dom.isValid());
        // The folder is made read-only and restored before the checks, so QTemporaryDir can still
        // remove it when a check fails.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dom.path()));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
        const ProgramskaDatoteka p = programskaDatoteka(dir.filePath(u"Taborin"_qs), false);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        qunsetenv("XDG_DATA_HOME");
        // When the program folder cannot be written, pathName moves to Taborin/ under
        // XDG_DATA_HOME, and that folder is created.
        QCOMPARE(p.pathName, dom.path() + u"/Taborin/"_qs);
        QVERIFY(QFileInfo(p.pathName).isDir());
    }

    void leftoversAreDeleted() {
        QTemporaryDir temp, program;
        QVERIFY(temp.isValid() && program.isValid());
        // The paths are set by hand with trailing slashes, in the same form tempPathIz and
        // programskaDatoteka return.
        WorkingState s;
        s.tempPath = temp.path() + u'/';
        s.pathName = program.path() + u'/';
        const ProgramskaDatoteka p = programskaDatoteka(program.filePath(u"Taborin"_qs), false);
        const QStringList ostanki{u"ver.dat"_qs,          u"rocni_vnos.csv"_qs,
                                  u"rocni_vnos_F.csv"_qs, u"rocni_vnos_P.csv"_qs,
                                  u"Report.htm"_qs,       u"Taborin.new"_qs};
        for (const QString &ime : ostanki)
            ustvari(s.tempPath + ime);
        ustvari(s.pathName + u"Taborin.old"_qs);
        // seznam.csv and Taborin.ini are not among the leftover names and must survive, which
        // shows only the named leftovers are deleted.
        ustvari(s.tempPath + u"seznam.csv"_qs);
        ustvari(s.pathName + u"Taborin.ini"_qs);
        izbrisiOstanke(s, p);
        for (const QString &ime : ostanki)
            QVERIFY2(!QFile::exists(s.tempPath + ime), qPrintable(ime));
        QVERIFY(!QFile::exists(s.pathName + u"Taborin.old"_qs));
        QVERIFY(QFile::exists(s.tempPath + u"seznam.csv"_qs));
        QVERIFY(QFile::exists(s.pathName + u"Taborin.ini"_qs));
    }

    // The folder of a packaged program belongs to the package manager, even where this user
    // (root) may write it: the start-up cleaning looks only into the data folder.
    void packagedProgramFolderIsLeftAlone() {
        QTemporaryDir temp, program, dom;
        QVERIFY(temp.isValid() && program.isValid() && dom.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dom.path()));
        const ProgramskaDatoteka p = programskaDatoteka(program.filePath(u"Taborin"_qs), true);
        qunsetenv("XDG_DATA_HOME");
        WorkingState s;
        s.tempPath = temp.path() + u'/';
        s.pathName = p.pathName;
        // A packaged program's data folder is Taborin/ under XDG_DATA_HOME, even though the
        // program folder here can be written.
        QCOMPARE(s.pathName, dom.path() + u"/Taborin/"_qs);
        ustvari(program.filePath(u"Taborin.old"_qs));
        ustvari(s.pathName + u"Taborin.old"_qs);
        izbrisiOstanke(s, p);
        QVERIFY(QFile::exists(program.filePath(u"Taborin.old"_qs)));
        QVERIFY(!QFile::exists(s.pathName + u"Taborin.old"_qs));
    }

    void onlyOwnFilesAreDeleted_data() {
        QTest::addColumn<QString>("ime");
        QTest::addColumn<QString>("vrsta");
        QTest::addColumn<bool>("obKoncu"); // the cleaner at exit rather than the one at start
        for (const bool obKoncu : {false, true}) {
            const char *kdaj = obKoncu ? "at exit: " : "at start: ";
            const QString ime = obKoncu ? u"rocni_vnos.csv"_qs : u"Report.htm"_qs;
            QTest::addRow("%slink to a file", kdaj) << ime << u"link"_qs << obKoncu;
            QTest::addRow("%slink to nothing", kdaj) << ime << u"dangling"_qs << obKoncu;
            QTest::addRow("%sfolder", kdaj) << ime << u"folder"_qs << obKoncu;
            QTest::addRow("%sanother user's file", kdaj) << ime << u"foreign"_qs << obKoncu;
        }
        // Only the start-up cleaner deletes Taborin.new.
        QTest::newRow("at start: another user's new program")
            << u"Taborin.new"_qs << u"foreign"_qs << false;
        QTest::newRow("at exit: link named as the list") << u"placila.csv"_qs << u"link"_qs << true;
    }
    // TEMP may be a folder others write to: a link, a folder or another user's file that bears
    // the name of an intermediate file stays, and what a link points to is untouched.
    void onlyOwnFilesAreDeleted() {
        QFETCH(QString, ime);
        QFETCH(QString, vrsta);
        QFETCH(bool, obKoncu);
        QTemporaryDir temp, program, drugam;
        QVERIFY(temp.isValid() && program.isValid() && drugam.isValid());
        WorkingState s;
        s.tempPath = temp.path() + u'/';
        s.pathName = program.path() + u'/';
        s.seznamFileName = u"placila.csv"_qs;
        const QString pot = s.tempPath + ime;
        const QString cilj = drugam.filePath(u"cilj"_qs);
        if (vrsta == u"link") {
            ustvari(cilj, "tuje");
            QVERIFY(QFile::link(cilj, pot));
        } else if (vrsta == u"dangling") {
            QVERIFY(QFile::link(cilj, pot));
        } else if (vrsta == u"folder") {
            QVERIFY(QDir().mkdir(pot));
        } else {
            // Handing a file to another user needs the superuser.
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a file to another user");
            ustvari(pot, "tuje");
            QCOMPARE(::chown(QFile::encodeName(pot).constData(), 65534, 65534), 0);
        }
        if (obKoncu)
            izbrisiVmesneDatoteke(s);
        else
            izbrisiOstanke(s, programskaDatoteka(program.filePath(u"Taborin"_qs), false));
        // lstat succeeding shows the entry itself is still there, which for a dangling link is the
        // only way to tell.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(pot).constData(), &st), 0);
        if (vrsta == u"link")
            QCOMPARE(testi::preberi(cilj), QByteArray("tuje"));
        if (vrsta == u"foreign")
            QCOMPARE(testi::preberi(pot), QByteArray("tuje"));
    }

    void intermediateFilesAreDeletedAtTheEnd() {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        WorkingState s;
        s.tempPath = temp.path() + u'/';
        s.seznamFileName = u"placila.csv"_qs;
        for (const char *ime : {"rocni_vnos.csv", "rocni_vnos_F.csv", "rocni_vnos_P.csv",
                                "placila.csv", "Report.htm"})
            ustvari(s.tempPath + QLatin1String(ime));
        izbrisiVmesneDatoteke(s);
        // At exit the three rocni_vnos files and the list file are deleted, but Report.htm stays,
        // although the start-up cleaner removes it.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList{u"Report.htm"_qs});
    }

    void versionMarker() {
        QCOMPARE(verzijaPrograma(), QStringLiteral(TABORIN_VERSION));
        // A four-part version is cut to its first three parts.
        QCOMPARE(appVersionIz(u"1.7.3.0"_qs), u"1.7.3"_qs);
        // This test program carries the marker too, through the library that holds it.
        QCOMPARE(verzijaDatoteke(QCoreApplication::applicationFilePath()),
                 std::optional<QString>(QStringLiteral(TABORIN_VERSION)));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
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
        // A file with no marker, and a file that does not exist, both give std::nullopt rather
        // than an error.
        ustvari(drugi, "no marker here");
        QCOMPARE(verzijaDatoteke(drugi), std::nullopt);
        QCOMPARE(verzijaDatoteke(dir.filePath(u"missing"_qs)), std::nullopt);
    }

    void lockIsExclusiveAndWaits() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pot = dir.filePath(u"Taborin.lock"_qs);
        auto prvi = EnaInstanca::zakleni(pot);
        // The outer test is success of the call, and the inner one whether the lock was actually
        // taken.
        QVERIFY(prvi && *prvi);
        // Held by another instance: no failure, no lock.
        const auto drugi = EnaInstanca::zakleni(pot);
        QVERIFY2(drugi, qPrintable(drugi.sporocilo()));
        QVERIFY(!*drugi);
        // Waiting up to 100 ms still does not get a lock that another holder keeps for that whole
        // time.
        const auto tretji = EnaInstanca::zakleni(pot, std::chrono::milliseconds(100));
        QVERIFY(tretji && !*tretji);
        // Dropping the first holder's object releases the lock, so the next call takes it at once.
        prvi->reset();
        const auto cetrti = EnaInstanca::zakleni(pot);
        QVERIFY(cetrti && *cetrti);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(pot).constData(), &st), 0);
        // The lock file is readable and writable only by its owner.
        QCOMPARE(st.st_mode & 0777, 0600u);
    }

    void lockFailures_data() {
        QTest::addColumn<QString>("vrsta");
        QTest::newRow("folder") << u"folder"_qs;
        QTest::newRow("link to a file") << u"link"_qs;
        QTest::newRow("link to nothing") << u"dangling"_qs;
        QTest::newRow("pipe") << u"fifo"_qs;
        QTest::newRow("folder not writable") << u"readonly"_qs;
        QTest::newRow("folder missing") << u"missing"_qs;
    }
    // Any failure other than a lock held by another instance is a failure with a reason, and a
    // link is never followed.
    void lockFailures() {
        QFETCH(QString, vrsta);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString pot = dir.filePath(u"Taborin.lock"_qs);
        const QString cilj = dir.filePath(u"cilj"_qs);
        const QByteArray p = QFile::encodeName(pot);
        if (vrsta == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(u"Taborin.lock"_qs));
        } else if (vrsta == u"link") {
            ustvari(cilj, "vsebina");
            QVERIFY(QFile::link(cilj, pot));
        } else if (vrsta == u"dangling") {
            QVERIFY(QFile::link(cilj, pot));
        } else if (vrsta == u"fifo") {
            QCOMPARE(::mkfifo(p.constData(), 0600), 0);
        } else if (vrsta == u"readonly") {
            if (::geteuid() == 0)
                QSKIP("file permissions do not bind the superuser");
            ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
        } else {
            // The lock's folder does not exist, so the lock file cannot be created.
            pot = dir.filePath(u"manjka/Taborin.lock"_qs);
        }
        const auto izid = EnaInstanca::zakleni(pot);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QVERIFY(!izid);
        // The reason starts with the lock path and ": ".
        QVERIFY2(izid.sporocilo().startsWith(pot + u": "_qs), qPrintable(izid.sporocilo()));
        // The file behind a link keeps its content, and a dangling link is not followed to create
        // its target.
        if (vrsta == u"link")
            QCOMPARE(testi::preberi(cilj), QByteArray("vsebina"));
        if (vrsta == u"dangling")
            QVERIFY(!QFile::exists(cilj));
    }

    void lockFolder_data() {
        QTest::addColumn<QString>("runtime"); // how XDG_RUNTIME_DIR is set up
        QTest::addColumn<bool>("uporabljena");
        // XDG_RUNTIME_DIR is used only when it is an absolute path to a real folder of the user's
        // own with mode 0700. In every other row the lock goes to Taborin/ under XDG_DATA_HOME.
        QTest::newRow("ours, 0700") << u"0700"_qs << true;
        QTest::newRow("open to the group") << u"0750"_qs << false;
        QTest::newRow("open to all") << u"0777"_qs << false;
        QTest::newRow("sticky, open to all") << u"1777"_qs << false;
        QTest::newRow("a link to a folder of ours") << u"link"_qs << false;
        QTest::newRow("another user's") << u"foreign"_qs << false;
        QTest::newRow("missing") << u"missing"_qs << false;
        QTest::newRow("relative") << u"relative"_qs << false;
        QTest::newRow("unset") << QString() << false;
    }
    void lockFolder() {
        QFETCH(QString, runtime);
        QFETCH(bool, uporabljena);
        QTemporaryDir dom, okolje;
        QVERIFY(dom.isValid() && okolje.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dom.path()));
        const QString mapa = okolje.filePath(u"run"_qs);
        const QByteArray m = QFile::encodeName(mapa);
        QString vrednost = mapa;
        if (runtime == u"link") {
            const QString prava = okolje.filePath(u"prava"_qs);
            QVERIFY(QDir().mkdir(prava));
            ::chmod(QFile::encodeName(prava).constData(), 0700);
            QVERIFY(QFile::link(prava, mapa));
        } else if (runtime == u"foreign") {
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a folder to another user");
            QVERIFY(QDir().mkdir(mapa));
            ::chmod(m.constData(), 0700);
            QCOMPARE(::chown(m.constData(), 65534, 65534), 0);
        } else if (runtime == u"relative") {
            // A relative path is refused even though it names a folder.
            vrednost = u"run"_qs;
        } else if (runtime.isEmpty()) {
            vrednost.clear();
        } else if (runtime != u"missing") {
            QVERIFY(QDir().mkdir(mapa));
            // The runtime text is a mode, parsed as octal.
            QCOMPARE(::chmod(m.constData(), runtime.toUInt(nullptr, 8)), 0);
        }
        // The runtime folder is passed in directly, so the test does not depend on the process's
        // XDG_RUNTIME_DIR.
        const Izid<QString> izid = mapaZaklepa(vrednost);
        qunsetenv("XDG_DATA_HOME");
        QVERIFY2(izid, qPrintable(izid.sporocilo()));
        QCOMPARE(*izid, uporabljena ? mapa + u'/' : dom.path() + u"/Taborin/"_qs);
        QVERIFY(QFileInfo(*izid).isDir());
    }

    // Without a runtime folder every start finds the same lock, even when someone else holds
    // the private temporary folder's name.
    void lockWithoutRuntimeFolderIsStable() {
        QTemporaryDir dom, sistemska, drugam;
        QVERIFY(dom.isValid() && sistemska.isValid() && drugam.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dom.path()));
        qputenv("TMPDIR", QFile::encodeName(sistemska.path()));
        // A link planted at the private temporary folder's name makes zacasnaMapa refuse (row
        // "private folder is a link"), so the lock must not depend on that folder.
        QVERIFY(QFile::link(drugam.path(),
                            sistemska.path() + u"/taborin-"_qs + QString::number(::getuid())));
        // An empty runtime folder sends both calls to the same lock under the data home. The first
        // takes it and the second is told it is held.
        const auto prvi = EnaInstanca::zakleniZaUporabnika(QString());
        const auto drugi = EnaInstanca::zakleniZaUporabnika(QString());
        qunsetenv("TMPDIR");
        qunsetenv("XDG_DATA_HOME");
        QVERIFY2(prvi && *prvi, qPrintable(prvi.sporocilo()));
        QVERIFY2(drugi, qPrintable(drugi.sporocilo()));
        QVERIFY(!*drugi);
        // The lock file lies in Taborin/ under XDG_DATA_HOME.
        QVERIFY(QFileInfo::exists(dom.path() + u"/Taborin/Taborin.lock"_qs));
    }
};

QTEST_GUILESS_MAIN(TstOkolje)
#include "tst_okolje.moc"
