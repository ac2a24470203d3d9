#include "datoteke.h"
#include "verzija.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;

namespace {

struct Izhod {
    int koda = -1;
    QByteArray besedilo; // standard output and error together
};

Izhod pozeni(const QString &program, const QStringList &argumenti, int casMs = 120000,
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, argumenti);
    if (!p.waitForFinished(casMs) || p.exitStatus() != QProcess::NormalExit)
        return {-1, p.readAll()};
    return {p.exitCode(), p.readAll()};
}

QMap<QString, QString> desktopVnos(const QByteArray &vsebina) {
    QMap<QString, QString> kljuci;
    for (const QByteArray &vrstica : vsebina.split('\n')) {
        const qsizetype enacaj = vrstica.indexOf('=');
        if (enacaj > 0)
            kljuci.insert(QString::fromUtf8(vrstica.left(enacaj)),
                          QString::fromUtf8(vrstica.mid(enacaj + 1)));
    }
    return kljuci;
}

// Package names in a relation field ("a (>= 1) | b, c:any"), alternatives included.
QStringList imenaVOdvisnostih(const QString &polje) {
    QStringList imena;
    for (const QString &del : polje.split(u',', Qt::SkipEmptyParts))
        for (const QString &moznost : del.split(u'|', Qt::SkipEmptyParts)) {
            const QString ime = moznost.trimmed().section(u' ', 0, 0).section(u':', 0, 0);
            if (!ime.isEmpty())
                imena << ime;
        }
    return imena;
}

// Every package that the installed system pulls in through the Depends and Pre-Depends of
// `odvisnosti`, virtual packages resolved to their providers.
QSet<QString> zaprtjeOdvisnosti(const QString &odvisnosti) {
    const Izhod q =
        pozeni(u"dpkg-query"_qs, {u"-W"_qs, u"-f=${db:Status-Status}\t${Package}\t${Provides}\t"
                                            "${Depends}, ${Pre-Depends}\n"_qs});
    QHash<QString, QStringList> potrebuje, ponudniki;
    for (const QByteArray &vrstica : q.besedilo.split('\n')) {
        const QStringList polja = QString::fromUtf8(vrstica).split(u'\t');
        if (polja.size() != 4 || polja[0] != u"installed")
            continue;
        potrebuje[polja[1]] += imenaVOdvisnostih(polja[3]);
        ponudniki[polja[1]] << polja[1];
        for (const QString &virtualni : imenaVOdvisnostih(polja[2]))
            ponudniki[virtualni] << polja[1];
    }
    QSet<QString> zaprtje;
    QStringList vrsta = imenaVOdvisnostih(odvisnosti);
    while (!vrsta.isEmpty()) {
        for (const QString &paket : ponudniki.value(vrsta.takeLast()))
            if (!zaprtje.contains(paket)) {
                zaprtje.insert(paket);
                vrsta += potrebuje.value(paket);
            }
    }
    return zaprtje;
}

// The package that holds each file; the same file may be registered under /lib or /usr/lib.
QMap<QString, QString> paketiDatotek(const QStringList &poti) {
    QStringList iskane;
    for (const QString &pot : poti) {
        iskane << pot;
        if (pot.startsWith(u"/usr/"))
            iskane << pot.mid(4);
        else
            iskane << u"/usr"_qs + pot;
    }
    QMap<QString, QString> paketi;
    const Izhod s = pozeni(u"dpkg"_qs, QStringList{u"-S"_qs} + iskane);
    for (const QByteArray &vrstica : s.besedilo.split('\n')) {
        const qsizetype loci = vrstica.indexOf(": /");
        if (loci <= 0 || vrstica.startsWith("dpkg-query:") || vrstica.startsWith("diversion"))
            continue;
        QString pot = QString::fromUtf8(vrstica.mid(loci + 2)).trimmed();
        if (!poti.contains(pot))
            pot = pot.startsWith(u"/usr/") ? pot.mid(4) : u"/usr"_qs + pot;
        // "a, b: path" when two packages share a folder; a file has one.
        paketi.insert(
            pot, QString::fromUtf8(vrstica.left(loci)).section(u',', 0, 0).section(u':', 0, 0));
    }
    return paketi;
}

// A file's path as the dynamic loader finds a library by its name.
QString potKnjiznice(const QString &soname) {
    const Izhod l = pozeni(u"/sbin/ldconfig"_qs, {u"-p"_qs});
    const QRegularExpression vrstica(u"^\\s*"_qs + QRegularExpression::escape(soname) +
                                         u" \\((libc6,x86-64|[^)]*)\\) => (\\S+)$"_qs,
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = vrstica.match(QString::fromUtf8(l.besedilo));
    return m.hasMatch() ? m.captured(2) : QString();
}

QByteArray izvlecek(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Every file under `mapa` with its digest and mode: what "unchanged" means for a folder.
QMap<QString, QByteArray> posnetekMape(const QString &mapa) {
    QMap<QString, QByteArray> posnetek;
    QDirIterator it(mapa, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pot = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(pot).constData(), &st);
        posnetek.insert(pot, izvlecek(pot) + ' ' + QByteArray::number(st.st_mode, 8) + ' ' +
                                 QByteArray::number(qint64(st.st_mtime)));
    }
    return posnetek;
}

} // namespace

// The Debian package as `make package` builds it, checked as a Debian developer and a user
// would: lintian, its fields and dependencies, its files, and the installed program at work.
class TstDeb : public QObject {
    Q_OBJECT

    QTemporaryDir mapa;
    QString paket, koren, programi, kontrola;
    // What the installed program had loaded once it was up.
    QStringList nalozene;

    QString vKorenu(const QString &pot) const { return koren + u'/' + pot; }
    QByteArray polje(const char *ime) const {
        return pozeni(u"dpkg-deb"_qs, {u"-f"_qs, paket, QLatin1String(ime)}).besedilo.trimmed();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mapa.isValid());
        // The build's own folder keeps the compiled package build between runs.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(u"JOBS"_qs))
            env.insert(u"JOBS"_qs, u"2"_qs);
        const Izhod gradnja = pozeni(QStringLiteral(TABORIN_SOURCE_DIR "/packaging/build-deb"),
                                     {QStringLiteral(TABORIN_PACKAGE_DIR)}, 1500000, env);
        QVERIFY2(gradnja.koda == 0, gradnja.besedilo.right(6000).constData());
        paket = QString::fromUtf8(gradnja.besedilo.trimmed().split('\n').last());
        QVERIFY2(QFileInfo(paket).isFile(), qPrintable(paket));

        koren = mapa.filePath(u"koren"_qs);
        kontrola = mapa.filePath(u"kontrola"_qs);
        for (const auto &[ukaz, cilj] : {std::pair{u"-x"_qs, koren}, {u"-e"_qs, kontrola}}) {
            const Izhod x = pozeni(u"dpkg-deb"_qs, {ukaz, paket, cilj});
            QVERIFY2(x.koda == 0, x.besedilo.constData());
        }
        programi = vKorenu(u"usr/lib/taborin"_qs);
    }

    // No error and no warning, but those the package overrides, each with its reason.
    void lintian() {
        const Izhod l =
            pozeni(u"lintian"_qs, {u"--fail-on"_qs, u"error,warning"_qs, paket}, 600000);
        QVERIFY2(l.koda == 0, l.besedilo.constData());
        for (const QByteArray &vrstica : l.besedilo.split('\n'))
            QVERIFY2(!vrstica.startsWith("E:") && !vrstica.startsWith("W:"), vrstica.constData());
        const QByteArray preglasitve = preberi(vKorenu(u"usr/share/lintian/overrides/taborin"_qs));
        bool razlog = false;
        for (const QByteArray &v : preglasitve.split('\n')) {
            if (v.trimmed().isEmpty())
                continue;
            if (v.startsWith('#')) {
                razlog = true;
                continue;
            }
            QVERIFY2(razlog, ("an override without its reason: " + v).constData());
            razlog = false;
        }
    }

    void packageFields() {
        QCOMPARE(polje("Package"), QByteArray("taborin"));
        QCOMPARE(polje("Version"), QByteArray(TABORIN_VERSION));
        QVERIFY(polje("Maintainer").contains('@'));
        QVERIFY(polje("Homepage").startsWith("https://"));
        const QList<QByteArray> opis = polje("Description").split('\n');
        for (const QByteArray &vrstica : opis)
            QVERIFY2(vrstica.size() < 80, vrstica.constData());
        const QByteArray besedilo = opis.join('\n');
        QVERIFY(besedilo.contains("Slovenian"));
        QVERIFY(besedilo.contains("taborin-cli"));
    }

    void hardening_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("lastnost");
        for (const QString &program : {u"Taborin"_qs, u"taborin-cli"_qs}) {
            for (const char *lastnost : {"pie", "relro", "bindnow", "stack protector"})
                QTest::addRow("%s: %s", qPrintable(program), lastnost)
                    << program << QString::fromLatin1(lastnost);
        }
        // The checker calls no function that the fortified headers guard; the program, built
        // with the same flags, shows that they were given.
        QTest::newRow("Taborin: fortify") << u"Taborin"_qs << u"fortify"_qs;
    }
    void hardening() {
        QFETCH(QString, program);
        QFETCH(QString, lastnost);
        const QString pot = programi + u'/' + program;
        const QByteArray glava = pozeni(u"readelf"_qs, {u"-hld"_qs, u"-W"_qs, pot}).besedilo;
        const QByteArray simboli =
            pozeni(u"readelf"_qs, {u"--dyn-syms"_qs, u"-W"_qs, pot}).besedilo;
        if (lastnost == u"pie")
            QVERIFY(glava.contains("DYN (Position-Independent Executable file)"));
        else if (lastnost == u"relro")
            QVERIFY(glava.contains("GNU_RELRO"));
        else if (lastnost == u"bindnow")
            QVERIFY(glava.contains("BIND_NOW") || glava.contains("Flags: NOW"));
        else if (lastnost == u"stack protector")
            QVERIFY(simboli.contains("__stack_chk_fail"));
        else
            QVERIFY(QRegularExpression(u"__\\w+_chk@"_qs)
                        .match(QString::fromLatin1(simboli))
                        .hasMatch());
    }

    void installedFiles_data() {
        QTest::addColumn<QString>("pot");
        QTest::addColumn<bool>("izvrsljiva");
        QTest::newRow("program") << u"usr/lib/taborin/Taborin"_qs << true;
        QTest::newRow("checker") << u"usr/lib/taborin/taborin-cli"_qs << true;
        QTest::newRow("empty database") << u"usr/lib/taborin/data.mdb"_qs << false;
        QTest::newRow("deployment settings") << u"etc/taborin/Taborin.deploy.ini"_qs << false;
        QTest::newRow("icon beside the program") << u"usr/lib/taborin/taborin.svg"_qs << false;
        QTest::newRow("desktop entry")
            << u"usr/share/applications/si.taborin.Taborin.desktop"_qs << false;
        QTest::newRow("metainfo") << u"usr/share/metainfo/si.taborin.Taborin.metainfo.xml"_qs
                                  << false;
        QTest::newRow("desktop icon")
            << u"usr/share/icons/hicolor/scalable/apps/taborin.svg"_qs << false;
        QTest::newRow("manual page of the program")
            << u"usr/share/man/man1/Taborin.1.gz"_qs << false;
        QTest::newRow("manual page of the checker")
            << u"usr/share/man/man1/taborin-cli.1.gz"_qs << false;
        QTest::newRow("copyright") << u"usr/share/doc/taborin/copyright"_qs << false;
        QTest::newRow("changelog") << u"usr/share/doc/taborin/changelog.gz"_qs << false;
    }
    void installedFiles() {
        QFETCH(QString, pot);
        QFETCH(bool, izvrsljiva);
        const QFileInfo fi(vKorenu(pot));
        QVERIFY2(fi.isFile() && !fi.isSymLink(), qPrintable(pot));
        QCOMPARE(fi.permission(QFileDevice::ExeOther), izvrsljiva);
        QVERIFY(fi.permission(QFileDevice::ReadOther));
    }

    void commandsOnThePath_data() {
        QTest::addColumn<QString>("ime");
        QTest::newRow("Taborin") << u"Taborin"_qs;
        QTest::newRow("taborin-cli") << u"taborin-cli"_qs;
    }
    void commandsOnThePath() {
        QFETCH(QString, ime);
        const QFileInfo povezava(vKorenu(u"usr/bin/"_qs + ime));
        QVERIFY(povezava.isSymLink());
        // Relative, so that it holds wherever the package is unpacked.
        char cilj[256] = {};
        QVERIFY(::readlink(QFile::encodeName(povezava.filePath()).constData(), cilj,
                           sizeof cilj - 1) > 0);
        QCOMPARE(QByteArray(cilj), "../lib/taborin/" + ime.toLatin1());
        QCOMPARE(povezava.canonicalFilePath(),
                 QFileInfo(programi + u'/' + ime).canonicalFilePath());
        const Izhod v = pozeni(povezava.filePath(), {u"--version"_qs});
        QCOMPARE(v.koda, 0);
        QCOMPARE(v.besedilo, ime.toLatin1() + " " TABORIN_VERSION "\n");
    }

    // Stripped for the package, the program still tells its version to the update.
    void installedProgramCarriesItsVersion() {
        QCOMPARE(verzijaDatoteke(programi + u"/Taborin"_qs),
                 std::optional<QString>(TABORIN_VERSION));
    }

    // The shipped database is the empty one, whatever companies the build folder's copy holds.
    void shippedDatabaseIsEmpty() {
        const QString kopija = mapa.filePath(u"data.mdb"_qs);
        QVERIFY(QFile::copy(programi + u"/data.mdb"_qs, kopija));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"paket"_qs);
            db.setDatabaseName(kopija);
            QVERIFY(db.open());
            QStringList tabele;
            for (const QString &t : db.tables())
                if (!t.startsWith(u"sqlite_"))
                    tabele << t;
            tabele.sort();
            QCOMPARE(tabele,
                     (QStringList{u"datumi"_qs, u"namestitev"_qs, u"oddaje"_qs, u"podjetja"_qs}));
            // Not even the register's identifier: every copy makes its own when first opened.
            for (const char *tabela : {"podjetja", "datumi", "oddaje", "namestitev"}) {
                QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)),
                            db);
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"paket"_qs);
    }

    // A delivery's settings survive upgrades: the package manager keeps a changed conffile.
    // The installed program reads exactly that file, never one beside itself.
    void deploymentSettingsAreAConffile() {
        const QString conffile = u"/etc/taborin/Taborin.deploy.ini"_qs;
        QVERIFY(preberi(kontrola + u"/conffiles"_qs).split('\n').contains(conffile.toLatin1()));
        QCOMPARE(preberi(vKorenu(conffile.mid(1))), preberi(QStringLiteral(TABORIN_DEPLOY_INI)));
        QVERIFY(!QFileInfo::exists(programi + u"/Taborin.deploy.ini"_qs));
        // The folder, as the program's UTF-16 text literal holds it.
        const QString mapa = u"/etc/taborin/"_qs;
        QVERIFY(preberi(programi + u"/Taborin"_qs)
                    .contains(
                        QByteArray(reinterpret_cast<const char *>(mapa.utf16()), mapa.size() * 2)));
    }

    void manualPages_data() {
        QTest::addColumn<QString>("ime");
        QTest::newRow("Taborin") << u"Taborin"_qs;
        QTest::newRow("taborin-cli") << u"taborin-cli"_qs;
    }
    // Shown without a complaint of the formatter, with the sections a user looks for.
    void manualPages() {
        QFETCH(QString, ime);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"MANWIDTH"_qs, u"80"_qs);
        env.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
        QProcess man;
        man.setProcessEnvironment(env);
        man.start(u"man"_qs, {u"--warnings"_qs, u"-l"_qs,
                              vKorenu(u"usr/share/man/man1/"_qs + ime + u".1.gz"_qs)});
        QVERIFY(man.waitForFinished(60000));
        QCOMPARE(man.exitCode(), 0);
        QCOMPARE(man.readAllStandardError(), QByteArray());
        const QByteArray stran = man.readAllStandardOutput();
        for (const char *poglavje :
             {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "FILES", "ENVIRONMENT"})
            QVERIFY2(stran.contains(QByteArray("\n") + poglavje + '\n'), poglavje);
    }

    void desktopEntry() {
        const QString pot = vKorenu(u"usr/share/applications/si.taborin.Taborin.desktop"_qs);
        const QMap<QString, QString> vnos = desktopVnos(preberi(pot));
        QCOMPARE(vnos.value(u"Type"_qs), u"Application"_qs);
        QCOMPARE(vnos.value(u"Name"_qs), u"Taborin"_qs);
        // English by default, Slovenian for a Slovenian desktop.
        QVERIFY(vnos.value(u"Comment"_qs).contains(u"pension insurance"));
        QVERIFY(vnos.value(u"Comment[sl]"_qs).contains(u"pokojninskega zavarovanja"));
        QVERIFY(vnos.contains(u"GenericName[sl]"_qs) && vnos.contains(u"Keywords[sl]"_qs));
        QCOMPARE(vnos.value(u"StartupNotify"_qs), u"true"_qs);
        // "Open with Taborin" for a list: the entry starts the command on the PATH with the file.
        QCOMPARE(vnos.value(u"Exec"_qs), u"Taborin %f"_qs);
        QCOMPARE(vnos.value(u"MimeType"_qs), u"text/csv;"_qs);
        QCOMPARE(vnos.value(u"Icon"_qs), u"taborin"_qs);
        QVERIFY(QFileInfo(vKorenu(u"usr/bin/"_qs + vnos.value(u"Exec"_qs).section(u' ', 0, 0)))
                    .isExecutable());
        const Izhod v = pozeni(u"desktop-file-validate"_qs, {pot});
        QVERIFY2(v.koda == 0 && v.besedilo.trimmed().isEmpty(), v.besedilo.constData());
    }

    void metainfo() {
        const QString pot = vKorenu(u"usr/share/metainfo/si.taborin.Taborin.metainfo.xml"_qs);
        const QByteArray vsebina = preberi(pot);
        // The id names the desktop entry's file.
        QVERIFY(vsebina.contains("<id>si.taborin.Taborin</id>"));
        QVERIFY(vsebina.contains(
            "<launchable type=\"desktop-id\">si.taborin.Taborin.desktop</launchable>"));
        QVERIFY(vsebina.contains("<url type=\"homepage\">" + polje("Homepage")));
        QVERIFY(vsebina.contains("<developer_name>"));
        QVERIFY(vsebina.contains("/screenshots/main-window.png</image>"));
        // The newest release is the changelog's newest entry, with the day it was written.
        const QByteArray datum =
            pozeni(u"dpkg-parsechangelog"_qs,
                   {u"-l"_qs, QStringLiteral(TABORIN_SOURCE_DIR "/debian/changelog"),
                    u"-STimestamp"_qs})
                .besedilo.trimmed();
        const QString dan = QDateTime::fromSecsSinceEpoch(datum.toLongLong(), QTimeZone::utc())
                                .toString(u"yyyy-MM-dd");
        QVERIFY2(vsebina.contains("<release version=\"" TABORIN_VERSION "\" date=\"" +
                                  dan.toLatin1() + "\"/>"),
                 vsebina.constData());
        const Izhod v = pozeni(u"appstreamcli"_qs, {u"validate"_qs, u"--no-net"_qs, pot});
        QVERIFY2(v.koda == 0, v.besedilo.constData());
    }

    // Installed by the package manager, the program folder belongs to it: root, who may write
    // there, runs the program, and not one file of the folder changes. The settings, the
    // register and the reports go to root's own data folder.
    void runsWithoutWritingItsFolder() {
        const QString dom = mapa.filePath(u"dom"_qs);
        const QString runtime = mapa.filePath(u"runtime"_qs);
        const QString temp = mapa.filePath(u"temp"_qs);
        for (const QString &m : {dom, runtime, temp}) {
            QVERIFY(QDir().mkpath(m));
            QVERIFY(::chmod(QFile::encodeName(m).constData(), 0700) == 0);
        }
        // The test may run as an ordinary user: the folder is then the user's own, unpacked by
        // them, and just as writable.
        QVERIFY(QFileInfo(programi).isWritable());
        const QMap<QString, QByteArray> prej = posnetekMape(koren);

        QProcessEnvironment env;
        env.insert(u"PATH"_qs, vKorenu(u"usr/bin"_qs) + u":/usr/bin:/bin"_qs);
        env.insert(u"HOME"_qs, dom);
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        env.insert(u"TEMP"_qs, temp);
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"LANG"_qs, u"C.UTF-8"_qs);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // As the desktop entry starts it: the command on the PATH.
        program.start(vKorenu(u"usr/bin/Taborin"_qs));
        QVERIFY(program.waitForStarted());

        // The first activation writes the settings file; the terms then wait for the user.
        const QString podatki = dom + u"/.local/share/Taborin/"_qs;
        QTRY_VERIFY_WITH_TIMEOUT(
            preberi(podatki + u"Taborin.ini"_qs).contains("[Agreement]\nshow=1"), 30000);
        QCOMPARE(program.state(), QProcess::Running);
        for (const QByteArray &vrstica :
             preberi(u"/proc/%1/maps"_qs.arg(program.processId())).split('\n')) {
            const qsizetype kosa = vrstica.indexOf('/');
            if (kosa > 0 && vrstica.contains(".so"))
                nalozene << QString::fromUtf8(vrstica.mid(kosa));
        }
        nalozene.removeDuplicates();
        program.kill();
        QVERIFY(program.waitForFinished());

        QVERIFY(QFileInfo(podatki + u"Porocila"_qs).isDir());
        // The company register is copied from the shipped empty one on first use.
        QVERIFY(QFileInfo(podatki + u"data.mdb"_qs).isFile());
        QCOMPARE(posnetekMape(koren), prej);
    }

    // Every library the programs load, when they start and later at the user's request, comes
    // with a package that the Depends field pulls in on a clean system.
    void dependsCoverEveryLibrary() {
        QVERIFY2(!nalozene.isEmpty(), "the installed program was not seen running");
        const QSet<QString> zaprtje =
            zaprtjeOdvisnosti(QString::fromUtf8(polje("Depends") + ", " + polje("Pre-Depends")));
        QMap<QString, QString> razlog; // file -> why the program needs it
        // Linked: what the loader resolves for both programs.
        for (const QString &program : {u"Taborin"_qs, u"taborin-cli"_qs}) {
            const Izhod l = pozeni(u"ldd"_qs, {programi + u'/' + program});
            QVERIFY2(l.koda == 0 && !l.besedilo.contains("not found"), l.besedilo.constData());
            static const QRegularExpression pot(u"=> (/\\S+)"_qs);
            for (auto m = pot.globalMatch(QString::fromUtf8(l.besedilo)); m.hasNext();)
                razlog.insert(QFileInfo(m.next().captured(1)).canonicalFilePath(),
                              u"linked by "_qs + program);
        }
        // Loaded by the running program: Qt's plugins for the platform, the register, the icon.
        for (const QString &pot : std::as_const(nalozene))
            if (!pot.startsWith(koren))
                razlog.insert(pot, u"loaded by the running program"_qs);
        // Loaded later, when the user asks for what needs them.
        const QString vticniki = QLibraryInfo::path(QLibraryInfo::PluginsPath);
        const std::pair<QString, QString> pozneje[] = {
            {potKnjiznice(u"libcurl-gnutls.so.4"_qs), u"the update's FTP download"_qs},
            {vticniki + u"/tls/libqopensslbackend.so"_qs, u"the TLS of the mail"_qs},
            {potKnjiznice(u"libssl.so.3"_qs), u"OpenSSL for the TLS of the mail"_qs},
            {potKnjiznice(u"libcrypto.so.3"_qs), u"OpenSSL for the TLS of the mail"_qs},
            {vticniki + u"/sqldrivers/libqsqlite.so"_qs, u"the company register"_qs},
            {vticniki + u"/iconengines/libqsvgicon.so"_qs, u"the program icon"_qs},
            {vticniki + u"/platforms/libqxcb.so"_qs, u"windows on an X11 desktop"_qs},
            {QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qt_sl.qm"_qs,
             u"Qt's own texts in Slovenian"_qs},
        };
        for (const auto &[pot, zakaj] : pozneje) {
            QVERIFY2(!pot.isEmpty() && QFileInfo::exists(pot), qPrintable(zakaj));
            razlog.insert(QFileInfo(pot).canonicalFilePath(), zakaj);
        }
        const QMap<QString, QString> paketi = paketiDatotek(razlog.keys());
        for (auto it = razlog.cbegin(); it != razlog.cend(); ++it) {
            const QString paketDatoteke = paketi.value(it.key());
            QVERIFY2(!paketDatoteke.isEmpty(),
                     qPrintable(it.key() + u" ("_qs + it.value() + u") belongs to no package"_qs));
            QVERIFY2(zaprtje.contains(paketDatoteke),
                     qPrintable(paketDatoteke + u" is not pulled in by Depends, yet "_qs +
                                it.key() + u" is needed: "_qs + it.value()));
        }
    }
};

QTEST_GUILESS_MAIN(TstDeb)
#include "tst_deb.moc"
