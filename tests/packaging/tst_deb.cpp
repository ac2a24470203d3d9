#include "datoteke.h"
#include "verzija.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;

namespace {

struct Izhod {
    int koda = -1;
    QByteArray besedilo; // standard output and error together
};

Izhod pozeni(const QString &program, const QStringList &argumenti, int casMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, argumenti);
    if (!p.waitForFinished(casMs) || p.exitStatus() != QProcess::NormalExit)
        return {-1, p.readAll()};
    return {p.exitCode(), p.readAll()};
}

// The user the installed program runs as: an ordinary user, for whom the program folder of an
// installed package is read only. A test run by root hands the program to "nobody".
constexpr uid_t nobody = 65534;
bool jeRoot() {
    return ::geteuid() == 0;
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

} // namespace

class TstDeb : public QObject {
    Q_OBJECT

    QTemporaryDir mapa;
    QString paket;
    QString koren, programi;
    QProcess *program = nullptr;

    QString vKorenu(const QString &pot) const { return koren + u'/' + pot; }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mapa.isValid());
        const QString izhod = mapa.filePath(u"paket"_qs);
        const Izhod cpack = pozeni(QStringLiteral(TABORIN_CPACK),
                                   {u"--config"_qs, QStringLiteral(TABORIN_CPACK_CONFIG), u"-G"_qs,
                                    u"DEB"_qs, u"-B"_qs, izhod},
                                   600000);
        QVERIFY2(cpack.koda == 0, cpack.besedilo.constData());
        const QStringList deb = QDir(izhod).entryList({u"*.deb"_qs}, QDir::Files);
        QCOMPARE(deb.size(), 1);
        paket = QDir(izhod).filePath(deb.front());

        koren = mapa.filePath(u"koren"_qs);
        const Izhod x = pozeni(u"dpkg"_qs, {u"-x"_qs, paket, koren});
        QVERIFY2(x.koda == 0, x.besedilo.constData());
        programi = vKorenu(u"usr/lib/taborin"_qs);
    }
    void cleanupTestCase() {
        if (program) {
            program->kill();
            program->waitForFinished();
        }
        // Writable again, so that the scratch folder can be removed.
        if (mapa.isValid() && !programi.isEmpty())
            ::chmod(QFile::encodeName(programi).constData(), 0755);
    }

    void packageFields() {
        const auto polje = [this](const char *ime) {
            return pozeni(u"dpkg-deb"_qs, {u"-f"_qs, paket, QLatin1String(ime)}).besedilo.trimmed();
        };
        QCOMPARE(polje("Package"), QByteArray("taborin"));
        QCOMPARE(polje("Version"), QByteArray(TABORIN_VERSION));
        QVERIFY(!polje("Maintainer").isEmpty());
        QSet<QByteArray> odvisnosti;
        for (const QByteArray &del : polje("Depends").split(','))
            for (const QByteArray &moznost : del.split('|'))
                odvisnosti.insert(moznost.trimmed().split(' ').front());
        // Found by dpkg-shlibdeps in the programs, and the plugins and the catalogue of Qt's own
        // Slovenian texts that it cannot see.
        for (const char *ime : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6sql6",
                                "libqt6sql6-sqlite", "libqt6svg6", "qt6-translations-l10n"})
            QVERIFY2(odvisnosti.contains(ime), ime);
    }

    void installedFiles_data() {
        QTest::addColumn<QString>("pot");
        QTest::addColumn<bool>("izvrsljiva");
        QTest::newRow("program") << u"usr/lib/taborin/Taborin"_qs << true;
        QTest::newRow("checker") << u"usr/lib/taborin/taborin-cli"_qs << true;
        QTest::newRow("empty database") << u"usr/lib/taborin/data.mdb"_qs << false;
        QTest::newRow("deployment settings") << u"usr/lib/taborin/Taborin.deploy.ini"_qs << false;
        QTest::newRow("icon beside the program") << u"usr/lib/taborin/taborin.svg"_qs << false;
        QTest::newRow("desktop entry") << u"usr/share/applications/taborin.desktop"_qs << false;
        QTest::newRow("metainfo") << u"usr/share/metainfo/si.taborin.Taborin.metainfo.xml"_qs
                                  << false;
        QTest::newRow("desktop icon")
            << u"usr/share/icons/hicolor/scalable/apps/taborin.svg"_qs << false;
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
            QCOMPARE(tabele, (QStringList{u"datumi"_qs, u"namestitev"_qs, u"podjetja"_qs}));
            // Not even the register's identifier: every copy makes its own when first opened.
            for (const char *tabela : {"podjetja", "datumi", "namestitev"}) {
                QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)),
                            db);
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"paket"_qs);
    }

    void deploymentSettingsAsConfigured() {
        QCOMPARE(preberi(programi + u"/Taborin.deploy.ini"_qs),
                 preberi(QStringLiteral(TABORIN_DEPLOY_INI)));
    }

    // "Open with Taborin" for a list: the entry starts the command on the PATH with the file.
    void desktopEntry() {
        const QString pot = vKorenu(u"usr/share/applications/taborin.desktop"_qs);
        const QMap<QString, QString> vnos = desktopVnos(preberi(pot));
        QCOMPARE(vnos.value(u"Type"_qs), u"Application"_qs);
        QCOMPARE(vnos.value(u"Name"_qs), u"Taborin"_qs);
        QVERIFY(vnos.value(u"Comment"_qs).contains(u"pokojninskega zavarovanja"));
        QCOMPARE(vnos.value(u"Exec"_qs), u"Taborin %f"_qs);
        QCOMPARE(vnos.value(u"MimeType"_qs), u"text/csv;"_qs);
        QCOMPARE(vnos.value(u"Icon"_qs), u"taborin"_qs);
        QVERIFY(QFileInfo(vKorenu(u"usr/bin/"_qs + vnos.value(u"Exec"_qs).section(u' ', 0, 0)))
                    .isExecutable());
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_qs);
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is missing");
        const Izhod v = pozeni(validator, {pot});
        QVERIFY2(v.koda == 0 && v.besedilo.trimmed().isEmpty(), v.besedilo.constData());
    }

    void metainfo() {
        const QString pot = vKorenu(u"usr/share/metainfo/si.taborin.Taborin.metainfo.xml"_qs);
        const QByteArray vsebina = preberi(pot);
        QVERIFY(vsebina.contains("<launchable type=\"desktop-id\">taborin.desktop</launchable>"));
        QVERIFY(vsebina.contains("<release version=\"" TABORIN_VERSION "\""));
        const QString validator = QStandardPaths::findExecutable(u"appstreamcli"_qs);
        QVERIFY2(!validator.isEmpty(), "appstreamcli (appstream) is missing");
        const Izhod v = pozeni(validator, {u"validate"_qs, u"--no-net"_qs, pot});
        QVERIFY2(v.koda == 0, v.besedilo.constData());
    }

    // Installed, the program folder belongs to the system: the program keeps its settings,
    // reports and database in the user's data folder and writes nothing beside itself.
    void startsFromAReadOnlyProgramFolder() {
        const QString dom = mapa.filePath(u"dom"_qs);
        const QString runtime = mapa.filePath(u"runtime"_qs);
        const QString temp = mapa.filePath(u"temp"_qs);
        for (const QString &m : {dom, runtime, temp}) {
            QVERIFY(QDir().mkpath(m));
            QVERIFY(::chmod(QFile::encodeName(m).constData(), 0700) == 0);
            if (jeRoot())
                QVERIFY(::chown(QFile::encodeName(m).constData(), nobody, nobody) == 0);
        }
        if (jeRoot())
            QVERIFY(::chmod(QFile::encodeName(mapa.path()).constData(), 0755) == 0);
        else
            QVERIFY(::chmod(QFile::encodeName(programi).constData(), 0555) == 0);
        const QStringList prej = QDir(programi).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QProcessEnvironment env;
        env.insert(u"PATH"_qs, vKorenu(u"usr/bin"_qs) + u":/usr/bin:/bin"_qs);
        env.insert(u"HOME"_qs, dom);
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        env.insert(u"TEMP"_qs, temp);
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"LANG"_qs, u"C.UTF-8"_qs);
        program = new QProcess(this);
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        // As the desktop entry starts it: the command on the PATH.
        const QString ukaz = vKorenu(u"usr/bin/Taborin"_qs);
        if (jeRoot())
            program->start(u"setpriv"_qs, {u"--reuid=65534"_qs, u"--regid=65534"_qs,
                                           u"--clear-groups"_qs, u"--"_qs, ukaz});
        else
            program->start(ukaz);
        QVERIFY(program->waitForStarted());

        // The first activation writes the settings file; the terms then wait for the user.
        const QString podatki = dom + u"/.local/share/Taborin/"_qs;
        QTRY_VERIFY_WITH_TIMEOUT(
            preberi(podatki + u"Taborin.ini"_qs).contains("[Agreement]\nshow=1"), 30000);
        QCOMPARE(program->state(), QProcess::Running);
        QVERIFY(QFileInfo(podatki + u"Porocila"_qs).isDir());
        QCOMPARE(QDir(programi).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prej);

        // The company database in the data folder is copied from the shipped empty one on first
        // use.
        QVERIFY(QFileInfo(podatki + u"data.mdb"_qs).isFile());

        program->kill();
        QVERIFY(program->waitForFinished());
    }
};

QTEST_GUILESS_MAIN(TstDeb)
#include "tst_deb.moc"
