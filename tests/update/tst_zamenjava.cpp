/*
 * Checks the file replacement helpers, each test in a fresh temporary folder. They create a hidden
 * new file beside its target, write and finish it, put it in place, and swap several targets at
 * once with zamenjaj. A counting rename functor passed to zamenjaj makes a chosen call fail. This
 * lets the tests check that a failed or refused swap leaves every target and backup as it was.
 * Each NovaDatoteka stays in scope or in a vector until the end, so the tests can check that
 * destroying it removes a file that was never put in place.
 */
#include "datoteke.h"
#include "zamenjava.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;
using testi::ustvari;

namespace {

// A rename that fails at its n-th call (counting from 1), as a full disk or a lost device would.
struct NeuspesnoPreimenovanje {
    // The call number that fails. With the default 0 nothing fails, because the count is already 1
    // at the first call, so the functor only forwards to ::rename.
    int neuspesen = 0;
    int klicev = 0;
    int operator()(const char *od, const char *na) {
        // Pre-increment makes the first call number 1: with neuspesen 2, the first call renames
        // and the second returns -1.
        if (++klicev == neuspesen) {
            // The failure looks like one from ::rename: -1 with errno set.
            errno = EIO;
            return -1;
        }
        return ::rename(od, na);
    }
};

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file matches none of the modes the tests expect.
mode_t dovoljenja(const QString &pot) {
    struct stat st {};
    if (::stat(QFile::encodeName(pot).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

// Each test runs in its own empty temporary folder, so folder listings can be compared exactly.
class TstZamenjava : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mapa;
    // Valid only between init and cleanup, while mapa exists.
    QString pot(const QString &ime) const { return mapa->filePath(ime); }
    // Sorted names of regular files only. Hidden new files are listed only when QDir::Hidden is
    // passed, which lets a test compare the listing before and after the new files' owners are
    // destroyed.
    QStringList vsebinaMape(QDir::Filters skrite = {}) const {
        return QDir(mapa->path()).entryList(QDir::Files | skrite, QDir::Name);
    }

private Q_SLOTS:
    // Qt calls this before every test function and every data row, so no test sees another's
    // files.
    void init() {
        mapa = std::make_unique<QTemporaryDir>();
        QVERIFY(mapa->isValid());
    }
    // Destroying the QTemporaryDir removes the folder and everything in it.
    void cleanup() { mapa.reset(); }

    void novaDatotekaBesideItsTarget() {
        QString ime;
        {
            // The target need not exist. The new file goes into the target's folder under a hidden
            // name: a dot, the target's name, then a dot.
            Izid<NovaDatoteka> n = NovaDatoteka::ustvari(pot(QStringLiteral("Taborin")));
            QVERIFY2(n, qPrintable(n.sporocilo()));
            ime = n->pot();
            QCOMPARE(QFileInfo(ime).absolutePath(), QFileInfo(mapa->path()).absoluteFilePath());
            QVERIFY(QFileInfo(ime).fileName().startsWith(QStringLiteral(".Taborin.")));
            // Nobody else may open it while it is written.
            QCOMPARE(dovoljenja(ime), mode_t(0600));
            // Writes append: "vse" then "bina" give "vsebina".
            QVERIFY(n->pisi("vse"));
            QVERIFY(n->pisi("bina"));
            // The final mode 0750 replaces the 0600 used while writing.
            QVERIFY(n->dokoncaj(0750));
            QCOMPARE(preberi(ime), QByteArray("vsebina"));
            QCOMPARE(dovoljenja(ime), mode_t(0750));
            // Closed for writing: nothing more goes in.
            QVERIFY(!n->pisi("x"));
        }
        // Not put in place: gone with its owner.
        QVERIFY(!QFileInfo::exists(ime));
    }

    void postaviReplacesTheTarget() {
        const QString cilj = pot(QStringLiteral("Taborin.update"));
        ustvari(cilj, "staro");
        Izid<NovaDatoteka> n = NovaDatoteka::ustvari(cilj);
        QVERIFY(n);
        QVERIFY(n->pisi("novo"));
        QVERIFY(n->dokoncaj(0600));
        // postavi moves the new file over the target, so the hidden listing then holds only the
        // target and the temporary name is gone.
        QVERIFY(n->postavi(cilj));
        QCOMPARE(preberi(cilj), QByteArray("novo"));
        QCOMPARE(vsebinaMape(QDir::Hidden), QStringList{QStringLiteral("Taborin.update")});
    }

    // A new file is never written through what stands under its name: an earlier file of ours
    // goes first, a link stays and its target is untouched.
    void zapisiNovo() {
        const QString cilj = pot(QStringLiteral("ver.dat"));
        // The second call must succeed even though the first left a file under the name.
        QVERIFY(::zapisiNovo(cilj, "prvi"));
        QVERIFY(::zapisiNovo(cilj, "drugi"));
        QCOMPARE(preberi(cilj), QByteArray("drugi"));
        // Written files get 0600 whatever the content.
        QCOMPARE(dovoljenja(cilj), mode_t(0600));
        QVERIFY(QFile::remove(cilj));
        const QString tarca = pot(QStringLiteral("tarca"));
        ustvari(tarca, "tuje");
        // The name is now a symbolic link to a file zapisiNovo never wrote.
        QVERIFY(QFile::link(tarca, cilj));
        // The link is refused rather than followed, so its target keeps "tuje".
        QVERIFY(!::zapisiNovo(cilj, "tretji"));
        QCOMPARE(preberi(tarca), QByteArray("tuje"));
        QVERIFY(QFileInfo(cilj).isSymLink());
    }

    // The new file is made beside its target, so a missing folder makes ustvari fail.
    void noFolderNoFile() { QVERIFY(!NovaDatoteka::ustvari(pot(QStringLiteral("ni/mape")))); }

    void dovoljenjaDatoteke() {
        ustvari(pot(QStringLiteral("x")));
        QVERIFY(QFile::setPermissions(pot(QStringLiteral("x")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // An existing file's mode beats the default: 0700 from the owner bits set above. The
        // default 0644 is used only for a missing file.
        QCOMPARE(::dovoljenjaDatoteke(pot(QStringLiteral("x")), 0644), mode_t(0700));
        QCOMPARE(::dovoljenjaDatoteke(pot(QStringLiteral("ni je")), 0644), mode_t(0644));
    }

    // A .old file is expected only in the first row, where the target existed and keeping is asked
    // for.
    void zamenjava_data() {
        QTest::addColumn<bool>("obstaja");
        QTest::addColumn<bool>("ohrani");
        QTest::newRow("replaces, keeps the old one") << true << true;
        QTest::newRow("replaces, drops the old one") << true << false;
        QTest::newRow("a file that was not there") << false << false;
    }
    void zamenjava() {
        QFETCH(bool, obstaja);
        QFETCH(bool, ohrani);
        const QString cilj = pot(QStringLiteral("Taborin"));
        if (obstaja)
            ustvari(cilj, "star");
        Izid<NovaDatoteka> n = NovaDatoteka::ustvari(cilj);
        QVERIFY(n);
        // The content goes in through the test helper rather than pisi; zamenjaj only needs a file
        // at that path.
        ustvari(n->pot(), "nov");
        // One Zamenjava: the new file, the target, the backup name, and whether to keep the old
        // target there. The default functor never fails.
        const Izid<void> izid = zamenjaj({{n->pot(), cilj, cilj + QStringLiteral(".old"), ohrani}},
                                         NeuspesnoPreimenovanje{});
        QVERIFY2(izid, qPrintable(izid.sporocilo()));
        QCOMPARE(preberi(cilj), QByteArray("nov"));
        QCOMPARE(QFileInfo::exists(cilj + QStringLiteral(".old")), obstaja && ohrani);
        if (obstaja && ohrani)
            QCOMPARE(preberi(cilj + QStringLiteral(".old")), QByteArray("star"));
        // The new file was renamed onto the target, so its hidden name is free again.
        QVERIFY(!QFileInfo::exists(n->pot()));
    }

    void anOldBackupIsReplaced() {
        const QString cilj = pot(QStringLiteral("Taborin"));
        ustvari(cilj, "star");
        // A backup from an earlier update already sits under .old.
        ustvari(cilj + QStringLiteral(".old"), "prejsnji");
        Izid<NovaDatoteka> n = NovaDatoteka::ustvari(cilj);
        QVERIFY(n);
        ustvari(n->pot(), "nov");
        QVERIFY(zamenjaj({{n->pot(), cilj, cilj + QStringLiteral(".old"), true}},
                         NeuspesnoPreimenovanje{}));
        // The backup now holds the content just replaced, "star", not "prejsnji".
        QCOMPARE(preberi(cilj + QStringLiteral(".old")), QByteArray("star"));
    }

    // Whichever rename fails, every file is as it was before: the old content where there was
    // one, nothing where there was none, and no backup left behind.
    void allOrNone_data() {
        QTest::addColumn<int>("neuspesen");
        QTest::addColumn<bool>("drugaObstaja");
        // At call 1 nothing has moved yet. At call 2 the first rename has already happened and has
        // to be undone.
        QTest::newRow("first rename fails") << 1 << true;
        QTest::newRow("second rename fails") << 2 << true;
        // Here the first target listed did not exist, so undoing means removing the new file from
        // that name rather than restoring old content.
        QTest::newRow("second fails, first was new") << 2 << false;
    }
    void allOrNone() {
        QFETCH(int, neuspesen);
        QFETCH(bool, drugaObstaja);
        const QString ssl = pot(QStringLiteral("libssl.so.3"));
        const QString crypto = pot(QStringLiteral("libcrypto.so.3"));
        ustvari(ssl, "star ssl");
        if (drugaObstaja)
            ustvari(crypto, "star crypto");
        // The first one listed is the one that may not have existed.
        std::vector<QString> cilji{drugaObstaja ? ssl : crypto, drugaObstaja ? crypto : ssl};
        std::vector<NovaDatoteka> nove;
        std::vector<Zamenjava> zamenjave;
        for (const QString &c : cilji) {
            Izid<NovaDatoteka> n = NovaDatoteka::ustvari(c);
            QVERIFY(n);
            ustvari(n->pot(), "nov");
            zamenjave.push_back({n->pot(), c, c + QStringLiteral(".old"), false});
            // Keeping the owners alive in nove means the new files still exist while zamenjaj
            // runs.
            nove.push_back(std::move(*n));
        }
        // Regular, non-hidden files only: the targets as they were before the swap.
        const QStringList prej = vsebinaMape();

        const Izid<void> izid = zamenjaj(zamenjave, NeuspesnoPreimenovanje{neuspesen});
        QVERIFY(!izid);
        // The failure message names the operation that failed.
        QVERIFY(izid.sporocilo().contains(QStringLiteral("rename")));
        QCOMPARE(preberi(ssl), QByteArray("star ssl"));
        QCOMPARE(QFileInfo::exists(crypto), drugaObstaja);
        if (drugaObstaja)
            QCOMPARE(preberi(crypto), QByteArray("star crypto"));
        // No backup and no half-moved file shows up among the regular files.
        QCOMPARE(vsebinaMape(), prej);
        // The new files that were not put in place go with their owners.
        nove.clear();
        // With the owners gone, even hidden entries match, so every new file left unplaced was
        // deleted.
        QCOMPARE(vsebinaMape(QDir::Hidden), prej);
    }

    // The files in place are looked at once more; when the look refuses them, the old files
    // come back and the new ones are gone.
    void aRefusalAfterTheSwapBringsTheOldBack() {
        const QString ssl = pot(QStringLiteral("libssl.so.3"));
        const QString crypto = pot(QStringLiteral("libcrypto.so.3"));
        ustvari(ssl, "star ssl");
        std::vector<NovaDatoteka> nove;
        std::vector<Zamenjava> zamenjave;
        // ssl exists before the swap; crypto does not.
        for (const QString &c : {ssl, crypto}) {
            Izid<NovaDatoteka> n = NovaDatoteka::ustvari(c);
            QVERIFY(n);
            QVERIFY(n->pisi("nov"));
            QVERIFY(n->dokoncaj(0644));
            zamenjave.push_back({n->pot(), c, c + QStringLiteral(".old"), false});
            nove.push_back(std::move(*n));
        }
        QStringList videno;
        // The third argument runs after every rename, while the new files are in place. Its error
        // undoes the swap.
        const Izid<void> izid = zamenjaj(zamenjave, NeuspesnoPreimenovanje{}, [&]() -> Izid<void> {
            videno << QString::fromLatin1(preberi(ssl)) << QString::fromLatin1(preberi(crypto));
            return Izid<void>::napaka(QStringLiteral("spremenjena"));
        });
        // The check saw both new contents, so it ran after both renames.
        QCOMPARE(videno, (QStringList{"nov", "nov"}));
        // The check's own message comes back unchanged.
        QCOMPARE(izid.sporocilo(), QStringLiteral("spremenjena"));
        QCOMPARE(preberi(ssl), QByteArray("star ssl"));
        QVERIFY(!QFileInfo::exists(crypto));
        nove.clear();
        // Only the old ssl remains: no backup, no new crypto, and no hidden new files once their
        // owners are gone.
        QCOMPARE(vsebinaMape(QDir::Hidden), QStringList{QStringLiteral("libssl.so.3")});
    }

    void vrniPrejsnjo() {
        const QString cilj = pot(QStringLiteral("Taborin"));
        ustvari(cilj, "nov");
        ustvari(cilj + QStringLiteral(".old"), "star");
        // Moves the kept .old back over the target, consuming it.
        QVERIFY(::vrniPrejsnjo(cilj, cilj + QStringLiteral(".old")));
        QCOMPARE(preberi(cilj), QByteArray("star"));
        QVERIFY(!QFileInfo::exists(cilj + QStringLiteral(".old")));
        // Nothing kept: the new file stays.
        QVERIFY(!::vrniPrejsnjo(cilj, cilj + QStringLiteral(".old")));
        QCOMPARE(preberi(cilj), QByteArray("star"));
    }

    // What a killed update left: our own hidden new files of the names it writes. Anything
    // else stays, whoever made it.
    void izbrisiNedokoncane_data() {
        QTest::addColumn<QString>("ime");
        QTest::addColumn<bool>("izbrisana");
        // The three names passed below, each followed by a dot and a six-character suffix of the
        // kind mkstemp makes.
        QTest::newRow("the program") << ".Taborin.aB3xZ9" << true;
        // Digits count as suffix characters, and the name's own dots do not stop the match.
        QTest::newRow("a library") << ".libcrypto.so.3.000000" << true;
        QTest::newRow("the database") << ".data.mdb.Qq1Ww2" << true;
        // Only a suffix of exactly six characters matches.
        QTest::newRow("five characters") << ".Taborin.aB3xZ" << false;
        QTest::newRow("seven characters") << ".Taborin.aB3xZ9q" << false;
        QTest::newRow("not a name it writes") << ".Drugi.aB3xZ9" << false;
        QTest::newRow("not hidden") << "Taborin.aB3xZ9" << false;
        // A "-" in the suffix is refused.
        QTest::newRow("a character mkstemp never puts") << ".Taborin.aB3x-9" << false;
        QTest::newRow("the program itself") << "Taborin" << false;
        QTest::newRow("the kept program") << "Taborin.old" << false;
    }
    void izbrisiNedokoncane() {
        QFETCH(QString, ime);
        QFETCH(bool, izbrisana);
        // An empty file under the row's name; the call lists the three names the update writes.
        ustvari(pot(ime));
        ::izbrisiNedokoncane(mapa->path(),
                             {QStringLiteral("Taborin"), QStringLiteral("libcrypto.so.3"),
                              QStringLiteral("data.mdb")});
        // Rows marked for deletion must be gone, and every other entry must remain.
        QCOMPARE(QFileInfo::exists(pot(ime)), !izbrisana);
    }

    void izbrisiNedokoncaneLeavesLinksAndFolders() {
        const QString tarca = pot(QStringLiteral("tarca"));
        ustvari(tarca);
        // A link with a matching name must stay, and so must its target.
        QVERIFY(QFile::link(tarca, pot(QStringLiteral(".Taborin.aaaaaa"))));
        QVERIFY(QDir(mapa->path()).mkdir(QStringLiteral(".Taborin.bbbbbb")));
        // Another user's, in a folder shared with them (only the superuser can make one here).
        const QString tuja = pot(QStringLiteral(".Taborin.cccccc"));
        // Only root can give a file another owner. Otherwise the file is never made, and the check
        // below expects it to be absent.
        const bool drugUporabnik = ::geteuid() == 0;
        if (drugUporabnik) {
            ustvari(tuja);
            // Hands the file to a user and group other than the test's own.
            QVERIFY(::chown(QFile::encodeName(tuja).constData(), 65534, 65534) == 0);
        }
        ::izbrisiNedokoncane(mapa->path(), {QStringLiteral("Taborin")});
        QVERIFY(QFileInfo(pot(QStringLiteral(".Taborin.aaaaaa"))).isSymLink());
        QVERIFY(QFileInfo(pot(QStringLiteral(".Taborin.bbbbbb"))).isDir());
        QVERIFY(QFileInfo::exists(tarca));
        // The file exists afterwards exactly when it was made, so another user's file is not
        // removed.
        QCOMPARE(QFileInfo::exists(tuja), drugUporabnik);
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TstZamenjava)
#include "tst_zamenjava.moc"
