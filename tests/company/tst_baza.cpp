/*
 * Tests the company register class over SQLite files: the shipped empty database, upgrades of
 * files that earlier versions left, locking against other processes, refusal of foreign, damaged
 * or read-only files, the record of submissions, password keeping in a credential store or encoded
 * in the file, and Slovenian name order. Each test builds its own file in a temporary folder,
 * either as a copy of the shipped database or from plain SQL through the fixture helpers. It then
 * checks the results through the class and also by reading the file back over a separate read-only
 * connection. The same binary is the second process of the locking and permission tests: main
 * handles --odpri, --drzi and --beri before it hands control to QTest. Store behaviour is driven
 * with PoskusnaShramba, whose call log fixes how often the store may be asked.
 */
#include "baza.h"
#include "datoteke.h"
#include "deploysettings.h"
#include "gesloshramba.h"
#include "poskusnashramba.h"
#include "surovutf16.h"
#include "zbirka.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <iostream>
#include <string>
#include <tuple>

#include <sys/stat.h>

using namespace testi;

namespace {

// A file's permissions masked with this are empty exactly when neither its group nor other users
// may read or write it.
const QFileDevice::Permissions samoDrugi = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther;

// Deploy settings with a preset mail account. upgradeRefreshesPresetAccount derives both its data
// rows and its expected values from these fields, so changing them changes only the inputs.
DeploySettings preset() {
    DeploySettings d;
    d.preset_smtp_host = QStringLiteral("mail.zavarovalnica.si");
    d.preset_smtp_former_host = QStringLiteral("smtp.stara-zavarovalnica.si");
    d.preset_smtp_user = QStringLiteral("taborinsk");
    d.preset_smtp_password = QStringLiteral("Ab3$efGh1!jkLm9#opQr");
    return d;
}

} // namespace

// Every test that needs a file takes a new numbered name in m_dir, so files never collide within a
// run; the folder and all its files are removed when the test object is destroyed.
class TstBaza : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised once per file made, giving data1.mdb, data2.mdb and so on.
    int m_n = 0;

    // A fresh copy of the empty database that the build ships.
    QString praznaBaza() {
        const QString pot = m_dir.filePath(QStringLiteral("data%1.mdb").arg(++m_n));
        // QFile::copy refuses an existing target, which the numbering avoids; a failed copy gives
        // an empty path for the caller to check.
        if (!QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot))
            return {};
        // The copy is made readable by group and others on purpose, so that the password tests can
        // see the class narrow it to its owner.
        QFile::setPermissions(pot, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return pot;
    }

    // The file does not exist beforehand, so the helper's SQLite connection creates it; any
    // failing statement gives an empty path.
    QString bazaIz(const QStringList &stavki) {
        const QString pot = m_dir.filePath(QStringLiteral("data%1.mdb").arg(++m_n));
        return izvedi(pot, stavki) ? pot : QString();
    }

    // The test binary itself, which main turns into the helper process when it gets one of its
    // helper options.
    QString program() const { return QCoreApplication::applicationFilePath(); }

private Q_SLOTS:
    void initTestCase();

    // Each _data slot adds the rows that QTest feeds, one run per row, to the slot of the same
    // name without the suffix.
    void endecrypt_data();
    void endecrypt();

    void shippedDatabase();
    void readsAndWritesEveryColumn();
    void missingFileIsNotCreated();

    void upgradeAddsMissingColumns_data();
    void upgradeAddsMissingColumns();
    void upgradeRefreshesPresetAccount_data();
    void upgradeRefreshesPresetAccount();
    void upgradeWithoutPresetHostTouchesNothing();

    void exclusiveOpenRefusedToSecondProcess();
    void openFailsWhileAnotherProcessHolds_data();
    void openFailsWhileAnotherProcessHolds();

    void foreignFileLeftUntouched_data();
    void foreignFileLeftUntouched();
    void damagedDatabaseRefused();

    void upgradeAddsSubmissionRecord();
    void submissionRecordReadBack();
    void submissionRecordAllOrNothing();
    void submissionRecordWithoutUpgrade();

    void registerUsesBoundParameters_data();
    void registerUsesBoundParameters();
    void registerFailureIsExplained();

    void failedSaveLeavesRowIntact();

    void fallbackWithoutCredentialStore_data();
    void fallbackWithoutCredentialStore();
    void legacyTextPasswordDecoded();

    void readOnlyFileRefused_data();
    void readOnlyFileRefused();
    void readingChangesNothing_data();
    void readingChangesNothing();
    void identifierPerRegister();
    void storeKeysCarryIdentifier();
    void oldEntriesTakenOverOnce();
    void freshRegisterIgnoresOldEntries();
    void failingStoreFallsBackAtOnce_data();
    void failingStoreFallsBackAtOnce();
    void slovenianOrder_data();
    void slovenianOrder();
};

void TstBaza::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The fallback path is under test here: no session bus may answer.
    QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
}

// The rows cover the empty string, ASCII, Slovenian letters, a whole block of code units and both
// ends of the 16-bit range.
void TstBaza::endecrypt_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("geslo123");
    QTest::newRow("slovenian") << QStringLiteral("ČŠŽčšž đĐ");
    QTest::newRow("U+2000..U+27FF") << enote(0x2000, 0x27FF);
    // U+0000 and U+FFFF map onto each other; a NUL inside the QString also checks that the length
    // is not cut at the first zero.
    QTest::newRow("extremes") << QString(QChar(u'\0')) + QChar(u'\xFFFF');
}

// The encoding keeps the length and turns each UTF-16 unit u into 0xFFFF - u, so 'A' (0x41)
// becomes 0xFFBE; encoding the result again restores the original.
void TstBaza::endecrypt() {
    QFETCH(QString, plain);
    const QString enc = EnDeCrypt(plain);
    QCOMPARE(enc.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        QCOMPARE(enc[i].unicode(), static_cast<char16_t>(0xFFFF - plain[i].unicode()));
    QCOMPARE(EnDeCrypt(enc), plain);
}

void TstBaza::shippedDatabase() {
    const QString pot = praznaBaza();
    QVERIFY(!pot.isEmpty());
    BazaPodjetij baza;
    const Izid<void> izid = baza.odpri(pot, NacinOdpiranja::Izkljucno);
    QVERIFY2(izid, qPrintable(izid.sporocilo()));
    QCOMPARE(baza.steviloPodjetij(), 0);
    // The base columns may be wider than in the nine-column layout, but the six mail columns must
    // have exactly the widths that the upgrade would give them.
    QVERIFY(baza.sirinaStolpca(QStringLiteral("davcna")) >= 8);
    QVERIFY(baza.sirinaStolpca(QStringLiteral("pogodba")) >= 9);
    QCOMPARE(baza.sirinaStolpca(QStringLiteral("smtp")), 40);
    QCOMPARE(baza.sirinaStolpca(QStringLiteral("pwd")), 30);
    QCOMPARE(baza.sirinaStolpca(QStringLiteral("sec_type")), 8);
    // Already up to date: the upgrade adds nothing.
    QVERIFY(baza.upgrade_db(preset()));
    baza.zapri();
    // 15 = the nine base columns plus smtp, user_required, username, pwd, port and sec_type.
    QCOMPARE(poizvedba(pot, QStringLiteral("SELECT count(*) FROM pragma_table_info('podjetja')"))
                 .value(0)
                 .value(0)
                 .toInt(),
             15);
    // The shipped file carries no identifier of its own: each copy gets one when first opened.
    QVERIFY(poizvedba(QStringLiteral(TABORIN_EMPTY_DB), QStringLiteral("SELECT * FROM namestitev"))
                .isEmpty());
    // The CHECK on ID allows only row 1, so each file holds one identity; opening the copy created
    // it with a UUID.
    const auto namestitev =
        poizvedba(pot, QStringLiteral("SELECT ID, oznaka, stari_kljuci FROM namestitev"));
    QCOMPARE(namestitev.size(), 1);
    QCOMPARE(namestitev[0][0].toInt(), 1);
    QVERIFY(!QUuid::fromString(namestitev[0][1].toString()).isNull());
    QCOMPARE(namestitev[0][2].toInt(), 0); // nothing to take over from an earlier version
}

void TstBaza::readsAndWritesEveryColumn() {
    const QString pot = praznaBaza();
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    // b is saved first although its name sorts after a's, so a reading in ID order and a reading
    // in name order give different results.
    Podjetje b{0,           "Beta d.o.o.", "Cesta 2", "b@beta.si", "87654321",
               "000000002", "Bojan",       "Bek",     "",          "smtp.beta.si",
               true,        "bojan",       "tajno",   587,         "STARTTLS"};
    Podjetje a{0,           "Alfa d.d.", "Ulica 1", "a@alfa.si", "12345678",
               "123456789", "Ana",       "Novak",   "01 234",    "",
               false,       "",          "",        0,           "BREZ"};
    // A company with ID 0 is inserted, and the new row's ID is returned.
    const auto idB = baza.shrani(b);
    const auto idA = baza.shrani(a);
    QVERIFY(idB && idA);
    QVERIFY(*idA > *idB);
    b.ID = *idB;
    a.ID = *idA;
    const auto vse = baza.preberiVse();
    QVERIFY(vse);
    QCOMPARE(vse->size(), size_t(2));
    QCOMPARE(vse->at(0), b); // ID order, not name order
    QCOMPARE(vse->at(1), a);

    b.k_tel = QStringLiteral("041 000 000");
    b.geslo.clear();
    // The same ID coming back shows an update in place rather than a new row; the cleared password
    // must read back empty.
    QCOMPARE(baza.shrani(b).value_or(0), b.ID);
    QCOMPARE(baza.preberi(b.ID), std::optional<Podjetje>(b));
    QCOMPARE(baza.steviloPodjetij(), 2);

    QVERIFY(baza.izbrisi(a.ID));
    QVERIFY(!baza.preberi(a.ID));
    // The row is already gone, so a second delete reports a failure.
    QVERIFY(!baza.izbrisi(a.ID));
    QCOMPARE(baza.steviloPodjetij(), 1);
    // Updating a row that is gone is a failure, not a silent insert.
    QVERIFY(!baza.shrani(a));
    QCOMPARE(baza.steviloPodjetij(), 1);
}

// A default SQLite open would create a missing file; this checks that neither mode does.
void TstBaza::missingFileIsNotCreated() {
    const QString pot = m_dir.filePath(QStringLiteral("ni.mdb"));
    BazaPodjetij baza;
    QVERIFY(!baza.odpri(pot, NacinOdpiranja::Izkljucno));
    QVERIFY(!baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    QVERIFY(!baza.odprta());
    QVERIFY(!QFileInfo::exists(pot));
}

// The three starting points are nine columns, nine plus two mail columns, and all fifteen.
void TstBaza::upgradeAddsMissingColumns_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("nine base columns") << QStringList();
    QTest::newRow("two mail columns already")
        << QStringList{"smtp nvarchar(40)", "user_required bit"};
    QTest::newRow("all columns already") << QStringList{
        "smtp nvarchar(40)", "user_required bit", "username nvarchar(40)",
        "pwd nvarchar(30)",  "port smallint",     "sec_type nvarchar(8) DEFAULT 'BREZ'"};
}

void TstBaza::upgradeAddsMissingColumns() {
    QFETCH(QStringList, extra);
    QStringList stavki{nineColumns, datumiTable};
    for (const QString &s : extra)
        stavki << QStringLiteral("ALTER TABLE podjetja ADD %1").arg(s);
    // Only the full file also gets the identity and record tables; this makes its layout this
    // version's own, so the upgrade has nothing to write.
    if (extra.size() == 6) // a file of this version
        stavki << namestitevTable << namestitevRow << oddajeTable << oddajeIndex;
    stavki << QStringLiteral("INSERT INTO podjetja (ime, naslov, e_mail, davcna, pogodba, k_ime, "
                             "k_priimek, k_tel) VALUES ('Alfa', 'Ulica 1', 'a@alfa.si', "
                             "'12345678', '123456789', 'Ana', 'Novak', '01')");
    const QString pot = bazaIz(stavki);
    QVERIFY(!pot.isEmpty());
    // Bytes before the upgrade, compared after the inner scope has closed the database.
    const QByteArray prej = preberi(pot);
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        const Izid<void> izid = baza.upgrade_db(preset());
        QVERIFY2(izid, qPrintable(izid.sporocilo()));
        const auto vse = baza.preberiVse();
        QVERIFY(vse && vse->size() == 1);
        QCOMPARE(vse->at(0).ime, QStringLiteral("Alfa"));
        QCOMPARE(vse->at(0).smtp, QString());
        QCOMPARE(vse->at(0).port, 0);
        QVERIFY(!vse->at(0).user_required);
    }
    if (extra.size() == 6)
        QCOMPARE(preberi(pot), prej); // nothing to add: the file is not written

    QStringList imena;
    QStringList tipi;
    for (const QVariantList &v :
         poizvedba(pot, QStringLiteral("SELECT name, type, dflt_value FROM "
                                       "pragma_table_info('podjetja') ORDER BY cid"))) {
        imena << v[0].toString();
        tipi << v[1].toString().toLower();
        if (v[0].toString() == QLatin1String("sec_type"))
            QCOMPARE(v[2].toString(), QStringLiteral("'BREZ'"));
    }
    QCOMPARE(imena, (QStringList{"ID", "ime", "naslov", "e_mail", "davcna", "pogodba", "k_ime",
                                 "k_priimek", "k_tel", "smtp", "user_required", "username", "pwd",
                                 "port", "sec_type"}));
    // mid(9) skips the nine base columns, whose declared types are not checked here.
    QCOMPARE(tipi.mid(9), (QStringList{"nvarchar(40)", "bit", "nvarchar(40)", "nvarchar(30)",
                                       "smallint", "nvarchar(8)"}));
    // The existing row got no values: the mail columns hold nothing.
    const auto vrstica = poizvedba(pot, QStringLiteral("SELECT smtp, user_required, username, "
                                                       "pwd, port FROM podjetja"));
    // The one company row existed before the upgrade, so all five added columns are NULL there,
    // not defaults written into the row.
    QCOMPARE(vrstica.size(), 1);
    for (const QVariant &v : vrstica[0])
        QVERIFY(v.isNull());
}

// Only an exact match of the stored host against the preset host or the former preset host
// refreshes the row; a difference in case, a trailing blank, another host or an empty host leave
// it alone.
void TstBaza::upgradeRefreshesPresetAccount_data() {
    QTest::addColumn<QString>("smtp");
    QTest::addColumn<bool>("refreshed");
    const DeploySettings d = preset();
    QTest::newRow("former preset host") << d.preset_smtp_former_host << true;
    QTest::newRow("preset host, old account") << d.preset_smtp_host << true;
    QTest::newRow("preset host in other case") << d.preset_smtp_host.toUpper() << false;
    QTest::newRow("former host with a blank") << d.preset_smtp_former_host + u' ' << false;
    QTest::newRow("own server") << QStringLiteral("smtp.lastni.si") << false;
    QTest::newRow("no server") << QString() << false;
}

void TstBaza::upgradeRefreshesPresetAccount() {
    QFETCH(QString, smtp);
    QFETCH(bool, refreshed);
    // An older file: nine columns plus the mail columns of a former version, no sec_type yet.
    const QString pot = bazaIz(
        {nineColumns, datumiTable, "ALTER TABLE podjetja ADD smtp nvarchar(40)",
         "ALTER TABLE podjetja ADD user_required bit",
         "ALTER TABLE podjetja ADD username nvarchar(40)",
         "ALTER TABLE podjetja ADD pwd nvarchar(30)", "ALTER TABLE podjetja ADD port smallint"});
    QVERIFY(!pot.isEmpty());
    // ID 1 because it is the first row of a new AUTOINCREMENT table; sec_type is empty since that
    // column does not exist yet.
    const Podjetje staro{1,           "Alfa",  "Ulica 1",     "a@alfa.si", "12345678",
                         "123456789", "Ana",   "Novak",       "01",        smtp,
                         false,       "stari", "staro geslo", 587,         ""};
    // The password goes into the SQL as its encoded text, as an older writer would have stored it.
    QVERIFY(izvedi(pot, {QStringLiteral("INSERT INTO podjetja (ime, naslov, e_mail, davcna, "
                                        "pogodba, k_ime, k_priimek, k_tel, smtp, user_required, "
                                        "username, pwd, port) VALUES ('Alfa', 'Ulica 1', "
                                        "'a@alfa.si', '12345678', '123456789', 'Ana', 'Novak', "
                                        "'01', '%1', 0, 'stari', '%2', 587)")
                             .arg(smtp, EnDeCrypt(staro.geslo))}));
    const DeploySettings d = preset();
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const Izid<void> izid = baza.upgrade_db(d);
    QVERIFY2(izid, qPrintable(izid.sporocilo()));
    const auto po = baza.preberi(staro.ID);
    QVERIFY(po);
    Podjetje pricakovano = staro;
    // A refreshed row gets the preset host, port 25, no encryption, a required login and the
    // preset user and password; the name and address fields keep their values.
    if (refreshed) {
        pricakovano.smtp = d.preset_smtp_host;
        pricakovano.port = 25;
        pricakovano.sec_type = QStringLiteral("BREZ");
        pricakovano.user_required = true;
        pricakovano.username = d.preset_smtp_user;
        pricakovano.geslo = d.preset_smtp_password;
    } else {
        // sec_type was added by the upgrade; the row reads the column's default.
        pricakovano.sec_type = QStringLiteral("BREZ");
    }
    QCOMPARE(*po, pricakovano);
    baza.zapri();
    // Without a credential store the column holds the encoded password.
    const auto pwd = poizvedba(pot, QStringLiteral("SELECT pwd FROM podjetja"));
    const QVariant stolpec = pwd.value(0).value(0);
    // A refreshed row's pwd is rewritten in the form that izSurovihBajtov decodes, while an
    // untouched row keeps the plain encoded text exactly as it was inserted.
    if (refreshed)
        QCOMPARE(izSurovihBajtov(stolpec.toByteArray()),
                 std::optional<QString>(EnDeCrypt(pricakovano.geslo)));
    else
        QCOMPARE(stolpec, QVariant(EnDeCrypt(staro.geslo))); // as it was written
}

// The company is saved with an empty smtp field, and the delivery's preset host is empty too; the
// two must not count as a match.
void TstBaza::upgradeWithoutPresetHostTouchesNothing() {
    const QString pot = praznaBaza();
    const Podjetje p{0,  "Alfa", "Ulica 1", "a@alfa.si", "12345678", "123456789", "Ana", "Novak",
                     "", "",     false,     "",          "",         0,           "BREZ"};
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        QVERIFY(baza.shrani(p));
    }
    const QByteArray prej = preberi(pot);
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    // A delivery without a preset account: an empty host must not match companies without one.
    QVERIFY(baza.upgrade_db(DeploySettings{}));
    baza.zapri();
    // Same bytes: the upgrade wrote nothing at all.
    QCOMPARE(preberi(pot), prej);
}

void TstBaza::exclusiveOpenRefusedToSecondProcess() {
    const QString pot = praznaBaza();
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));

    QProcess drugi;
    // With no third argument the helper opens exclusively; exit code 2 means it was refused.
    drugi.start(program(), {QStringLiteral("--odpri"), pot});
    QVERIFY(drugi.waitForFinished(20000));
    QCOMPARE(drugi.exitCode(), 2);

    // Any other SQLite reader is kept out as well.
    QProcess cli;
    // Needs the sqlite3 tool on the path; its refusal message must mention the lock.
    cli.start(QStringLiteral("sqlite3"), {pot, QStringLiteral("SELECT count(*) FROM podjetja;")});
    QVERIFY(cli.waitForFinished(20000));
    QVERIFY(cli.exitCode() != 0);
    QVERIFY(cli.readAllStandardError().contains("locked"));

    baza.zapri();
    // Once this process has closed the file, the same helper opens it and exits 0.
    drugi.start(program(), {QStringLiteral("--odpri"), pot});
    QVERIFY(drugi.waitForFinished(20000));
    QCOMPARE(drugi.exitCode(), 0);
}

void TstBaza::openFailsWhileAnotherProcessHolds_data() {
    QTest::addColumn<NacinOdpiranja>("nacin");
    QTest::newRow("exclusive") << NacinOdpiranja::Izkljucno;
    QTest::newRow("read-write") << NacinOdpiranja::BranjePisanje;
}

// The helper holds the file exclusively, since --drzi is given no "rw" argument, and this process
// then tries each mode in turn.
void TstBaza::openFailsWhileAnotherProcessHolds() {
    QFETCH(NacinOdpiranja, nacin);
    const QString pot = praznaBaza();
    QProcess drugi;
    drugi.start(program(), {QStringLiteral("--drzi"), pot});
    // The helper prints its line only after its open has succeeded, so the lock is in place before
    // this process tries.
    QVERIFY(drugi.waitForReadyRead(20000));
    QCOMPARE(drugi.readLine().trimmed(), QByteArray("odprto"));

    BazaPodjetij baza;
    const Izid<void> izid = baza.odpri(pot, nacin);
    QVERIFY(!izid);
    QVERIFY(!izid.sporocilo().isEmpty());
    QVERIFY(!baza.odprta());

    // Closing the helper's input ends its reading loop; it exits and releases the file, after
    // which the same mode succeeds here.
    drugi.closeWriteChannel();
    QVERIFY(drugi.waitForFinished(20000));
    QCOMPARE(drugi.exitCode(), 0);
    QVERIFY(baza.odpri(pot, nacin));
}

void TstBaza::foreignFileLeftUntouched_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray access(4096, '\0');
    // The explicit length is needed because the literal contains zero bytes, and a plain C string
    // would end at the first one.
    access.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    QTest::newRow("access file") << access;
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("ime;naslov\nAlfa;Ulica 1\n");
    QByteArray samoGlava(100, '\0');
    // Sixteen bytes of header and nothing else: it starts like SQLite but has no pages behind it.
    samoGlava.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    QTest::newRow("bare sqlite header") << samoGlava;
}

void TstBaza::foreignFileLeftUntouched() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pot = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(zapisi(pot, content));
    for (NacinOdpiranja nacin : {NacinOdpiranja::Izkljucno, NacinOdpiranja::BranjePisanje}) {
        BazaPodjetij baza;
        const Izid<void> izid = baza.odpri(pot, nacin);
        QVERIFY(!izid);
        QVERIFY(!izid.sporocilo().isEmpty());
        // After a refused open nothing is open, so an upgrade and a save must fail as well.
        QVERIFY(!baza.upgrade_db(preset()));
        QVERIFY(!baza.shrani(Podjetje{}));
    }
    QCOMPARE(preberi(pot), content);
    // Only Files are listed, so a journal or any other file left beside data.mdb would show up
    // here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.mdb"});
}

void TstBaza::damagedDatabaseRefused() {
    // Another program's SQLite file, and a company database with a damaged table page.
    QStringList stavki{nineColumns, datumiTable, QStringLiteral("BEGIN")};
    // 200 rows of 200-character addresses come to roughly 40 KB, which is why the file is expected
    // to be more than eight 4096-byte blocks.
    for (int i = 0; i < 200; ++i)
        stavki << QStringLiteral("INSERT INTO podjetja (ime, naslov) VALUES ('Podjetje %1', "
                                 "'%2')")
                      .arg(i)
                      .arg(QString(200, u'x'));
    stavki << QStringLiteral("COMMIT");
    const QString poskodovana = bazaIz(stavki);
    // A valid SQLite file that has none of the register's tables.
    const QString tuja = bazaIz({QStringLiteral("CREATE TABLE drugo (a, b)")});
    QVERIFY(!poskodovana.isEmpty() && !tuja.isEmpty());
    {
        QFile f(poskodovana);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 8 * 4096);
        // The fifth 4096-byte block is overwritten with a filler byte; the header in the first
        // block stays intact, so the file still looks like SQLite.
        f.seek(4 * 4096);
        f.write(QByteArray(4096, '\x5A'));
    }
    for (const QString &pot : {poskodovana, tuja}) {
        const QByteArray prej = preberi(pot);
        BazaPodjetij baza;
        const Izid<void> izid = baza.odpri(pot, NacinOdpiranja::Izkljucno);
        QVERIFY2(!izid, qPrintable(pot));
        // The refused file is not changed by the attempt.
        QCOMPARE(preberi(pot), prej);
    }
}

namespace {

// A record as a send leaves it; `n` makes each one different.
Oddaja oddaja(const QString &davcna, const QString &sha256Seznama, int n) {
    // n runs through the stored values: each record has its own number, file name, line count,
    // amount, digests, message ID, reply and second of sending.
    Oddaja o;
    o.davcna = davcna;
    o.datum = QStringLiteral("15.01.2018");
    o.stevilka = QStringLiteral("0%1").arg(n);
    // The apostrophe in the file name makes the value break any query that pastes it in unquoted.
    o.datoteka = QStringLiteral("12345678_O'Brien %1.csv").arg(n);
    o.vrstic = 1000 + n;
    o.znesek = QStringLiteral("40,0%1").arg(n);
    // n padded with zeros to 64 digits, so n = 3 gives 63 zeros followed by 3.
    o.sha256 = QStringLiteral("%1").arg(n, 64, 10, QChar(u'0'));
    o.sha256Seznama = sha256Seznama;
    o.messageId = QStringLiteral("<%1.abc@cebelica.test>").arg(n);
    o.odgovor = QStringLiteral("250 2.0.0 Ok: queued as 4F1A2B%1").arg(n);
    // The second of the time is n, so n = 1 gives 09:22:01 UTC.
    o.cas = QDateTime(QDate(2018, 1, 15), QTime(9, 22, n), Qt::UTC);
    // A fixed +01:00 offset that does not depend on the zone of the machine running the test.
    o.lokalno = o.cas.toOffsetFromUtc(3600);
    o.verzija = QStringLiteral("1.2.3.4");
    o.porocilo = QStringLiteral("15.01.2018 (0%1) - junij.htm").arg(n);
    o.kopija = QStringLiteral("15.01.2018 (0%1) - junij.csv").arg(n);
    return o;
}

const QString shaA = QString(64, u'a');
const QString shaB = QString(64, u'b');

// Names and declared types of a table's columns.
QStringList stolpciTabele(const QString &pot, const QString &tabela) {
    // Each entry joins name, lowercased type, NOT NULL flag and default; a NOT NULL column without
    // a default reads "davcna nvarchar(8) 1 ", so comparing two lists compares constraints as
    // well.
    QStringList out;
    for (const QVariantList &v :
         poizvedba(pot, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM "
                                       "pragma_table_info('%1') ORDER BY cid")
                            .arg(tabela)))
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(v[0].toString(), v[1].toString().toLower(), v[2].toString(),
                        v[3].toString());
    return out;
}

} // namespace

// A register of an earlier version gets the record of submissions as the shipped file has it,
// and keeps everything it held.
void TstBaza::upgradeAddsSubmissionRecord() {
    // An earlier file: the nine-column table, one company and two dates, without the identity and
    // record tables.
    const QString pot = bazaIz(
        {nineColumns, datumiTable,
         QStringLiteral("INSERT INTO podjetja (ime, davcna) VALUES ('Alfa', '12345678')"),
         QStringLiteral("INSERT INTO datumi (davcna, datum) VALUES ('12345678', '15.01.2018')"),
         QStringLiteral("INSERT INTO datumi (davcna, datum) VALUES ('12345678', '15.02.2018')")});
    QVERIFY(!pot.isEmpty());
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const Izid<void> izid = baza.upgrade_db(preset());
    QVERIFY2(izid, qPrintable(izid.sporocilo()));
    QCOMPARE(*baza.steviloDatumov(QStringLiteral("15.01.2018"), QStringLiteral("12345678")), 1);
    QCOMPARE(*baza.steviloDatumov(QStringLiteral("15.02.2018"), QStringLiteral("12345678")), 1);
    QCOMPARE(baza.preberiVse()->at(0).ime, QStringLiteral("Alfa"));
    // The record can only be written if the upgrade created its table; it also adds a date row.
    QVERIFY(baza.zapisiOddajo(oddaja(QStringLiteral("12345678"), shaA, 1)));
    baza.zapri();

    const QStringList stolpci = stolpciTabele(pot, QStringLiteral("oddaje"));
    // 16 columns with the same names, types, flags and defaults, and the same indexes, as the
    // shipped file.
    QCOMPARE(stolpci.size(), 16);
    QCOMPARE(stolpci, stolpciTabele(QStringLiteral(TABORIN_EMPTY_DB), QStringLiteral("oddaje")));
    QCOMPARE(poizvedba(pot, QStringLiteral("SELECT name FROM pragma_index_list('oddaje')")),
             poizvedba(QStringLiteral(TABORIN_EMPTY_DB),
                       QStringLiteral("SELECT name FROM pragma_index_list('oddaje')")));
    // Three rows: the two that existed plus the one that the record wrote.
    QCOMPARE(poizvedba(pot, QStringLiteral("SELECT datum FROM datumi ORDER BY ID")).size(), 3);

    // Up to date now: a later start writes nothing.
    const QByteArray prej = preberi(pot);
    // The same object is opened again after zapri.
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    QVERIFY(baza.upgrade_db(preset()));
    baza.zapri();
    QCOMPARE(preberi(pot), prej);
}

// Every value comes back as written, the newest first, only the company's own; the newest send
// of one list is found by the list's digest.
void TstBaza::submissionRecordReadBack() {
    const QString pot = praznaBaza();
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const QString a = QStringLiteral("12345678"), b = QStringLiteral("87654321");
    std::vector<Oddaja> zapisane;
    // Four records are written: a with list A (n 1), b with A (n 2), a with B (n 3) and a with A
    // again (n 4).
    for (const auto &[davcna, sha, n] : {std::tuple{a, shaA, 1}, std::tuple{b, shaA, 2},
                                         std::tuple{a, shaB, 3}, std::tuple{a, shaA, 4}}) {
        Oddaja o = oddaja(davcna, sha, n);
        if (n == 3)
            o.porocilo.clear(); // the report could not be archived
        const Izid<qint64> id = baza.zapisiOddajo(o);
        QVERIFY2(id, qPrintable(id.sporocilo()));
        o.ID = *id;
        zapisane.push_back(o);
    }
    // Every record is a sent list in the payment-date register too.
    QCOMPARE(*baza.steviloDatumov(QStringLiteral("15.01.2018"), a), 3);
    // All four share one date, so a has three rows and b has one.
    QCOMPARE(*baza.steviloDatumov(QStringLiteral("15.01.2018"), b), 1);

    const auto oddaje = baza.oddaje(a);
    QVERIFY2(oddaje, qPrintable(oddaje.sporocilo()));
    // Only a's records come back, latest written first: n 4, 3, 1.
    QCOMPARE(*oddaje, (std::vector<Oddaja>{zapisane[3], zapisane[2], zapisane[0]}));
    // back() is the oldest of a's records, n = 1.
    const Oddaja &prva = oddaje->back();
    QCOMPARE(prva.cas.timeSpec(), Qt::UTC);
    QCOMPARE(prva.cas.toString(Qt::ISODate), QStringLiteral("2018-01-15T09:22:01Z"));
    // The local time as the clock showed it, whatever the zone of this run.
    QCOMPARE(prva.lokalno.offsetFromUtc(), 3600);
    // 09:22:01 UTC at an offset of +3600 seconds reads 10:22:01 local time.
    QCOMPARE(prva.lokalno.time(), QTime(10, 22, 1));
    // The record with n = 3 had its report cleared, and it comes back empty.
    QCOMPARE(oddaje->at(1).porocilo, QString());

    // The outer result succeeds and its inner value is present; of a's two records of list A, the
    // later one (n 4) is returned.
    const auto najnovejsa = baza.zadnjaOddaja(a, shaA);
    QVERIFY(najnovejsa && *najnovejsa);
    QCOMPARE(**najnovejsa, zapisane[3]);
    QCOMPARE(baza.zadnjaOddaja(b, shaA)->value_or(Oddaja{}), zapisane[1]);
    // Success with no value: b never sent list B.
    QVERIFY(!*baza.zadnjaOddaja(b, shaB));
    // A quoted injection as the tax number matches no row, so the value is bound, not pasted into
    // the SQL.
    QVERIFY(!*baza.zadnjaOddaja(QStringLiteral("1' OR '1'='1"), shaA));
    QVERIFY(baza.oddaje(QStringLiteral("11111111"))->empty());
    // The text is built while prva is still valid; the file is read only after the connection has
    // closed.
    const QString sql = QStringLiteral("SELECT cas_lokalno FROM oddaje WHERE ID = %1").arg(prva.ID);
    baza.zapri();
    // The stored local time keeps its offset in ISO form.
    QCOMPARE(poizvedba(pot, sql).value(0).value(0).toString(),
             QStringLiteral("2018-01-15T10:22:01+01:00"));
}

// The register row and the record go together: when the record cannot be written, the register
// is left as it was.
void TstBaza::submissionRecordAllOrNothing() {
    BazaPodjetij baza;
    // Without an open file, writing fails with the shared "not open" message, and reading the
    // records fails rather than giving an empty list.
    const Izid<qint64> zaprta = baza.zapisiOddajo(oddaja(QStringLiteral("12345678"), shaA, 1));
    QVERIFY(!zaprta);
    QCOMPARE(zaprta.sporocilo(), zbirkaNiOdprta);
    QVERIFY(!baza.oddaje(QStringLiteral("12345678")));

    const QString pot = praznaBaza();
    // A trigger refuses every insert into oddaje with its own message, which must reach the
    // message the caller gets.
    QVERIFY(izvedi(pot, {"CREATE TRIGGER polno BEFORE INSERT ON oddaje BEGIN SELECT "
                         "RAISE(ABORT, 'disk je poln'); END"}));
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const Izid<qint64> izid = baza.zapisiOddajo(oddaja(QStringLiteral("12345678"), shaA, 1));
    QVERIFY(!izid);
    QVERIFY2(izid.sporocilo().contains(QStringLiteral("disk je poln")),
             qPrintable(izid.sporocilo()));
    // No date row is left behind after the record failed.
    QCOMPARE(*baza.steviloDatumov(QStringLiteral("15.01.2018"), QStringLiteral("12345678")), 0);
    baza.zapri();
    QVERIFY(poizvedba(pot, QStringLiteral("SELECT * FROM datumi")).isEmpty());
}

// A register opened without the upgrade (fetched during the update check) has no record yet:
// it reads as empty, and the first accepted list makes it.
void TstBaza::submissionRecordWithoutUpgrade() {
    // Only the two old tables: no oddaje table exists yet.
    const QString pot = bazaIz({nineColumns, datumiTable});
    QVERIFY(!pot.isEmpty());
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    // Reading a record table that does not exist succeeds and gives no records.
    const auto prazne = baza.oddaje(QStringLiteral("12345678"));
    QVERIFY2(prazne, qPrintable(prazne.sporocilo()));
    QVERIFY(prazne->empty());
    const auto nobena = baza.zadnjaOddaja(QStringLiteral("12345678"), shaA);
    QVERIFY(nobena && !*nobena);

    const Oddaja o = oddaja(QStringLiteral("12345678"), shaA, 1);
    // The first write creates the table; its columns then match the shipped file's.
    const Izid<qint64> id = baza.zapisiOddajo(o);
    QVERIFY2(id, qPrintable(id.sporocilo()));
    QCOMPARE(baza.oddaje(QStringLiteral("12345678"))->size(), size_t(1));
    QCOMPARE(*baza.steviloDatumov(o.datum, o.davcna), 1);
    baza.zapri();
    QCOMPARE(stolpciTabele(pot, QStringLiteral("oddaje")),
             stolpciTabele(QStringLiteral(TABORIN_EMPTY_DB), QStringLiteral("oddaje")));
}

void TstBaza::registerUsesBoundParameters_data() {
    QTest::addColumn<QString>("davcna");
    QTest::newRow("plain") << QStringLiteral("12345678");
    QTest::newRow("quote") << QStringLiteral("1234'678");
    QTest::newRow("injection") << QStringLiteral("x' OR '1'='1");
}

void TstBaza::registerUsesBoundParameters() {
    QFETCH(QString, davcna);
    const QString pot = praznaBaza();
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const QString datum = QStringLiteral("15.01.2026");
    // A date of another tax number goes in first, so a pasted-in OR '1'='1 would count it.
    QVERIFY(baza.dodajDatum(QStringLiteral("99999999"), datum));
    QCOMPARE(*baza.steviloDatumov(datum, davcna), 0);
    QVERIFY(baza.dodajDatum(davcna, datum));
    // The same date is added twice, and both rows are kept and counted.
    QVERIFY(baza.dodajDatum(davcna, datum));
    QVERIFY(baza.dodajDatum(davcna, QStringLiteral("16.01.2026")));
    QCOMPARE(*baza.steviloDatumov(datum, davcna), 2);
    QCOMPARE(*baza.steviloDatumov(QStringLiteral("17.01.2026"), davcna), 0);
    baza.zapri();
    // Rows in ID order: the other number's row first, then the first row of the tested number,
    // with its quotes intact.
    const auto vrstice =
        poizvedba(pot, QStringLiteral("SELECT davcna, datum FROM datumi ORDER BY ID"));
    QCOMPARE(vrstice.size(), 4);
    QCOMPARE(vrstice[1][0].toString(), davcna);
    QCOMPARE(vrstice[1][1].toString(), datum);
}

// The processing window shows this text after its own sentence; a blank one would explain
// nothing.
void TstBaza::registerFailureIsExplained() {
    const QString datum = QStringLiteral("15.01.2026");
    const QString davcna = QStringLiteral("12345678");
    BazaPodjetij baza;
    // Without an open file the count fails with the shared "not open" message.
    const Izid<int> zaprta = baza.steviloDatumov(datum, davcna);
    QVERIFY(!zaprta);
    QCOMPARE(zaprta.sporocilo(), zbirkaNiOdprta);

    const QString pot = praznaBaza();
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    // A second connection drops the table while this one has the file open for reading and
    // writing, which that mode allows.
    QVERIFY(izvedi(pot, {"DROP TABLE datumi"}));
    // The error message names the table, so the window can show something useful.
    const Izid<int> brezTabele = baza.steviloDatumov(datum, davcna);
    QVERIFY(!brezTabele);
    QVERIFY2(brezTabele.sporocilo().contains(QStringLiteral("datumi")),
             qPrintable(brezTabele.sporocilo()));
}

void TstBaza::failedSaveLeavesRowIntact() {
    const QString pot = praznaBaza();
    Podjetje p{0,           "Alfa", "Ulica 1", "a@alfa.si", "12345678",
               "123456789", "Ana",  "Novak",   "01",        "smtp.alfa.si",
               true,        "ana",  "geslo",   25,          "BREZ"};
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        // value_or(0) turns a failed save into 0, which the next line rejects.
        p.ID = baza.shrani(p).value_or(0);
        QVERIFY(p.ID != 0);
    }
    // The write fails half way: the second statement of the save is refused (a full disk).
    QVERIFY(izvedi(pot, {"CREATE TABLE dnevnik (x)",
                         "CREATE TRIGGER t AFTER UPDATE ON podjetja BEGIN INSERT INTO dnevnik "
                         "VALUES (1); SELECT RAISE(ABORT, 'database or disk is full'); END"}));
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    Podjetje novo = p;
    novo.ime = QStringLiteral("Alfa nova");
    novo.geslo = QStringLiteral("novo geslo");
    QVERIFY(!baza.shrani(novo));
    // The row reads back with the old name and the old password: nothing of the refused save
    // stayed.
    QCOMPARE(baza.preberi(p.ID), std::optional<Podjetje>(p));
    baza.zapri();
    // The trigger's own insert is gone as well.
    QVERIFY(poizvedba(pot, QStringLiteral("SELECT * FROM dnevnik")).isEmpty());
}

void TstBaza::fallbackWithoutCredentialStore_data() {
    QTest::addColumn<QString>("geslo");
    QTest::newRow("ascii") << QStringLiteral("Ab3$efGh1!jkLm9#opQr");
    // The complement maps U+2000..U+201D to units 0xDFFF..0xDFE2, and U+27E2..U+27FF to
    // 0xD81D..0xD800; both are lone surrogate units. The first two rows put them in the password,
    // and the last row puts them in the encoded column.
    QTest::newRow("complements of U+2000..U+201D") << EnDeCrypt(enote(0x2000, 0x201D));
    QTest::newRow("complements of U+27E2..U+27FF") << EnDeCrypt(enote(0x27E2, 0x27FF));
    QTest::newRow("U+2000..U+201D") << enote(0x2000, 0x201D);
}

void TstBaza::fallbackWithoutCredentialStore() {
    QFETCH(QString, geslo);
    // The real store; it must not answer, because initTestCase made sure no session bus is set.
    KeychainShramba sistemska;
    QVERIFY(!sistemska.dosegljiva());

    const QString pot = praznaBaza();
    Podjetje p{0,           "Alfa", "Ulica 1", "a@alfa.si", "12345678",
               "123456789", "Ana",  "Novak",   "01",        "smtp.alfa.si",
               true,        "ana",  geslo,     25,          "SSL/TLS"};
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        // Without a store, passwords are kept in the file.
        QVERIFY(!baza.hraniVShrambi());
        p.ID = baza.shrani(p).value_or(0);
        QVERIFY(p.ID != 0);
        // The journal kept while the file is open holds earlier pages: owner only as well.
        const QString dnevnik = pot + QStringLiteral("-journal");
        if (QFileInfo::exists(dnevnik))
            QCOMPARE(QFileInfo(dnevnik).permissions() & samoDrugi, QFileDevice::Permissions());
    }
    // Readable by its owner only, though it was readable by everybody before.
    QCOMPARE(QFileInfo(pot).permissions() & samoDrugi, QFileDevice::Permissions());
    // The owner keeps read access; only group and others lose theirs.
    QVERIFY(QFileInfo(pot).permissions() & QFileDevice::ReadOwner);
    const auto pwd = poizvedba(pot, QStringLiteral("SELECT pwd FROM podjetja"));
    // The column's bytes decode to exactly the complemented units, lone surrogates included.
    QCOMPARE(izSurovihBajtov(pwd.value(0).value(0).toByteArray()),
             std::optional<QString>(EnDeCrypt(geslo)));
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    // A reopen in the other mode gives back the whole company, password included.
    QCOMPARE(baza.preberi(p.ID), std::optional<Podjetje>(p));
}

void TstBaza::legacyTextPasswordDecoded() {
    // Written as text by another program: the complement of each character of the password.
    const QString geslo = QStringLiteral("Tajno123");
    const QString pot = praznaBaza();
    // The password is put into the SQL as text, the way another writer would have stored it.
    QVERIFY(izvedi(pot, {QStringLiteral("INSERT INTO podjetja (ime, pwd) VALUES ('Alfa', '%1')")
                             .arg(EnDeCrypt(geslo))}));
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const auto vse = baza.preberiVse();
    QVERIFY(vse && vse->size() == 1);
    // Reading decodes the text form to the original password.
    QCOMPARE(vse->at(0).geslo, geslo);
    // A file found holding a password is made readable by its owner only.
    QCOMPARE(QFileInfo(pot).permissions() & samoDrugi, QFileDevice::Permissions());
}

void TstBaza::readOnlyFileRefused_data() {
    QTest::addColumn<QString>("nacin");
    QTest::addColumn<bool>("samoZaBranje");
    QTest::newRow("exclusive, read-only") << "izkljucno" << true;
    QTest::newRow("read-write, read-only") << "rw" << true;
    QTest::newRow("exclusive, writable") << "izkljucno" << false;
    QTest::newRow("read-write, writable") << "rw" << false;
}

// A file the program may only read opens without complaint in SQLite; only its first write
// fails. It is refused when it is opened, like a locked one.
void TstBaza::readOnlyFileRefused() {
    QFETCH(QString, nacin);
    QFETCH(bool, samoZaBranje);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is writable by everyone, so a helper running as another user could create a
    // journal there, and only the file's own permissions decide.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString pot = dir.filePath(QStringLiteral("data.mdb"));
    QVERIFY(QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot));
    const auto beri = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto pisi = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Either read-only for everyone or readable and writable by everyone.
    QVERIFY(QFile::setPermissions(pot, samoZaBranje ? beri : beri | pisi));
    const QByteArray prej = preberi(pot);

    QProcess drugi;
    // Root ignores file permissions, so the helper is switched to an unprivileged user when the
    // test runs as root; the result is not needed.
    testi::kotNeprivilegiran(drugi);
    // "izkljucno" is not "rw", so the helper opens exclusively; "rw" gives reading and writing.
    drugi.start(program(), {QStringLiteral("--odpri"), pot, nacin});
    QVERIFY(drugi.waitForFinished(20000));
    const QString napaka = QString::fromUtf8(drugi.readAllStandardError());
    // A read-only file is refused at open (exit 2), while a writable one opens (exit 0).
    QCOMPARE(drugi.exitCode(), samoZaBranje ? 2 : 0);
    if (samoZaBranje) {
        // The message must contain this phrase, and the refused file stays byte for byte as it
        // was.
        QVERIFY2(napaka.contains(QStringLiteral("ni mogoče pisati")), qPrintable(napaka));
        QCOMPARE(preberi(pot), prej);
    }
}

void TstBaza::readingChangesNothing_data() {
    QTest::addColumn<bool>("samoZaBranje");
    QTest::newRow("writable file") << false;
    QTest::newRow("file that may only be read") << true;
}

// Opened for reading only, a register of an earlier version (no identity table, no mail
// columns) gives its companies and its dates, refuses every write, and stays as it was to the
// byte and to the time of its last change, with no journal left beside it.
void TstBaza::readingChangesNothing() {
    QFETCH(bool, samoZaBranje);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString pot = dir.filePath(QStringLiteral("data.mdb"));
    // An earlier-version file with one company and one date for that company.
    QVERIFY(izvedi(pot, {nineColumns, datumiTable,
                         QStringLiteral("INSERT INTO podjetja (ime, davcna, pogodba) VALUES "
                                        "('Alfa d.d.', '12345678', '123456789')"),
                         QStringLiteral("INSERT INTO datumi (davcna, datum) VALUES "
                                        "('12345678', '15.02.2018')")}));
    const auto beri = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto pisi = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QVERIFY(QFile::setPermissions(pot, samoZaBranje ? beri : beri | pisi));
    const QByteArray prej = preberi(pot);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(pot).constData(), &st), 0);
    // The modification time is kept to the nanosecond, so the reading helper must not even rewrite
    // the file's bytes unchanged.
    const timespec spremenjena = st.st_mtim;

    QProcess drugi;
    testi::kotNeprivilegiran(drugi);
    // The helper opens for reading only and tries four kinds of write.
    drugi.start(program(), {QStringLiteral("--beri"), pot});
    QVERIFY(drugi.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(drugi.readAllStandardError()), QString());
    QCOMPARE(drugi.exitCode(), 0);
    // Name, tax number, contract, one list on the checked date, and every write refused.
    QCOMPARE(drugi.readAllStandardOutput(),
             QByteArray("Alfa d.d.;12345678;123456789;1;zavrnjeno\n"));

    QCOMPARE(preberi(pot), prej);
    QCOMPARE(::stat(QFile::encodeName(pot).constData(), &st), 0);
    QCOMPARE(st.st_mtim.tv_sec, spremenjena.tv_sec);
    QCOMPARE(st.st_mtim.tv_nsec, spremenjena.tv_nsec);
    // Hidden entries are listed too, so no journal or lock file may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.mdb"});
}

void TstBaza::identifierPerRegister() {
    const QString a = praznaBaza();
    const QString b = praznaBaza();
    QString oznakaA;
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(a, NacinOdpiranja::Izkljucno));
        // Opening a copy gives it an identifier in UUID form.
        oznakaA = baza.oznakaNamestitve();
        QVERIFY(!QUuid::fromString(oznakaA).isNull());
        // Opening another file on the same object replaces the first, and that file gets its own
        // identifier.
        QVERIFY(baza.odpri(b, NacinOdpiranja::BranjePisanje));
        QVERIFY(!baza.oznakaNamestitve().isEmpty());
        QVERIFY(baza.oznakaNamestitve() != oznakaA);
        // Kept in the file: the same register keeps its identifier.
        QVERIFY(baza.odpri(a, NacinOdpiranja::BranjePisanje));
        QCOMPARE(baza.oznakaNamestitve(), oznakaA);
        baza.zapri();
        // After zapri the object has no identifier.
        QVERIFY(baza.oznakaNamestitve().isEmpty());
    }
    // Reopening file a added no second identity row.
    QCOMPARE(poizvedba(a, QStringLiteral("SELECT count(*) FROM namestitev")).value(0).value(0),
             QVariant(1));
}

// Two registers whose companies both have ID 1 keep their own passwords in one store.
void TstBaza::storeKeysCarryIdentifier() {
    PoskusnaShramba shramba;
    const QString a = praznaBaza();
    const QString b = praznaBaza();
    Podjetje p{0,           "Alfa", "Ulica 1", "a@alfa.si", "12345678",
               "123456789", "Ana",  "Novak",   "01",        "smtp.alfa.si",
               true,        "ana",  "geslo A", 25,          "BREZ"};
    // Two registers share one store object.
    BazaPodjetij bazaA(&shramba);
    BazaPodjetij bazaB(&shramba);
    QVERIFY(bazaA.odpri(a, NacinOdpiranja::Izkljucno));
    QVERIFY(bazaB.odpri(b, NacinOdpiranja::Izkljucno));
    // Both files are new, so each company gets ID 1.
    QCOMPARE(bazaA.shrani(p).value_or(0), 1);
    p.geslo = QStringLiteral("geslo B");
    QCOMPARE(bazaB.shrani(p).value_or(0), 1);

    QCOMPARE(bazaA.preberi(1)->geslo, QStringLiteral("geslo A"));
    QCOMPARE(bazaB.preberi(1)->geslo, QStringLiteral("geslo B"));
    QCOMPARE(shramba.vnosi.size(), std::size_t(2));
    // Each password's key is the register's identifier followed by "/1".
    QCOMPARE(shramba.vnosi[bazaA.oznakaNamestitve() + QStringLiteral("/1")],
             QStringLiteral("geslo A"));
    QCOMPARE(shramba.vnosi[bazaB.oznakaNamestitve() + QStringLiteral("/1")],
             QStringLiteral("geslo B"));
    // The old key of the company ID alone is never written.
    QVERIFY(!shramba.klici.contains(QStringLiteral("shrani 1")));
    QVERIFY(bazaA.izbrisi(1));
    // Deleting the company in register A leaves register B's password in the store.
    QCOMPARE(bazaB.preberi(1)->geslo, QStringLiteral("geslo B"));
    QVERIFY(!shramba.klici.contains(QStringLiteral("izbrisi 1")));
}

// A register of an earlier version found its passwords under the company ID alone. They are
// read once and kept under the new key; the old entries are left as they are.
void TstBaza::oldEntriesTakenOverOnce() {
    // Five mail columns and no identity table: Alfa needs a login, Beta does not.
    const QString pot = bazaIz(
        {nineColumns, datumiTable, "ALTER TABLE podjetja ADD smtp nvarchar(40)",
         "ALTER TABLE podjetja ADD user_required bit",
         "ALTER TABLE podjetja ADD username nvarchar(40)",
         "ALTER TABLE podjetja ADD pwd nvarchar(30)", "ALTER TABLE podjetja ADD port smallint",
         "INSERT INTO podjetja (ime, user_required, username) VALUES ('Alfa', 1, 'ana')",
         "INSERT INTO podjetja (ime) VALUES ('Beta')"});
    QVERIFY(!pot.isEmpty());
    PoskusnaShramba shramba;
    // An entry under the bare company ID, as an earlier version kept it.
    shramba.vnosi[QStringLiteral("1")] = QStringLiteral("staro geslo");
    QString oznaka;
    {
        BazaPodjetij baza(&shramba);
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        // The upgrade creates the identity and marks that old entries are to be taken over.
        QVERIFY(baza.upgrade_db(preset()));
        oznaka = baza.oznakaNamestitve();
        QCOMPARE(baza.preberi(1)->geslo, QStringLiteral("staro geslo"));
        // Beta has no old entry, so its password is empty.
        QCOMPARE(baza.preberi(2)->geslo, QString());
    }
    // The old password is copied under the new key, and the bare-ID entry stays as it was.
    QCOMPARE(shramba.vnosi[oznaka + QStringLiteral("/1")], QStringLiteral("staro geslo"));
    QCOMPARE(shramba.vnosi[QStringLiteral("1")], QStringLiteral("staro geslo"));
    // Each old key is read exactly once.
    QCOMPARE(shramba.klici.count(QStringLiteral("preberi 1")), 1);
    QCOMPARE(shramba.klici.count(QStringLiteral("preberi 2")), 1);
    // Apart from that one read, no call touched the bare key "1": no save and no delete.
    for (const QString &klic : std::as_const(shramba.klici))
        QVERIFY2(!klic.endsWith(QLatin1String(" 1")) || klic == QLatin1String("preberi 1"),
                 qPrintable(klic));

    // Taken over: a changed old entry is not read again.
    shramba.vnosi[QStringLiteral("1")] = QStringLiteral("tuje geslo");
    // The log is cleared, so the next check sees only the reopen.
    shramba.klici.clear();
    BazaPodjetij baza(&shramba);
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    // The password comes from the new key; the changed old entry is not read.
    QCOMPARE(baza.preberi(1)->geslo, QStringLiteral("staro geslo"));
    QVERIFY(!shramba.klici.contains(QStringLiteral("preberi 1")));
}

// A new register starts its IDs at 1 again: entries other registers left under the bare ID are
// not its passwords.
void TstBaza::freshRegisterIgnoresOldEntries() {
    PoskusnaShramba shramba;
    shramba.vnosi[QStringLiteral("1")] = QStringLiteral("geslo drugega registra");
    const QString pot = praznaBaza();
    BazaPodjetij baza(&shramba);
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    Podjetje p;
    p.ime = QStringLiteral("Alfa");
    // A new register's first company gets ID 1, the same ID as the foreign entry.
    QCOMPARE(baza.shrani(p).value_or(0), 1);
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    QCOMPARE(baza.preberi(1)->geslo, QString());
    // A fresh register never looks up bare IDs, so the foreign entry is neither read nor changed.
    QVERIFY(!shramba.klici.contains(QStringLiteral("preberi 1")));
    QCOMPARE(shramba.vnosi[QStringLiteral("1")], QStringLiteral("geslo drugega registra"));
}

void TstBaza::failingStoreFallsBackAtOnce_data() {
    QTest::addColumn<int>("odpoved"); // 0 no answer to the probe, 1 reads fail, 2 writes fail
    QTest::addColumn<int>("klicev");  // calls the store gets in the whole run
    // The counts rise by one for each step the store passes before it fails: 1, 2, 3.
    QTest::newRow("store does not answer") << 0 << 1;
    QTest::newRow("locked: reading is cancelled") << 1 << 2;
    QTest::newRow("writing is cancelled or times out") << 2 << 3;
}

// The store fails the first time it matters: the company is saved all the same, with its
// password in the file (owner only), the user is told once, and the store is not asked again.
void TstBaza::failingStoreFallsBackAtOnce() {
    QFETCH(int, odpoved);
    QFETCH(int, klicev);
    PoskusnaShramba shramba;
    // 0 makes the probe fail, 1 makes reads fail and 2 makes writes fail.
    shramba.odziva = odpoved != 0;
    shramba.branjeOdpove = odpoved == 1;
    shramba.pisanjeOdpove = odpoved == 2;
    const QString pot = praznaBaza();
    BazaPodjetij baza(&shramba);
    QStringList opombe;
    // Collects every note the register gives the user.
    baza.obOpombi = [&](const QString &opomba) { opombe << opomba; };
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));

    Podjetje a{0,           "Alfa", "Ulica 1",     "a@alfa.si", "12345678",
               "123456789", "Ana",  "Novak",       "01",        "smtp.alfa.si",
               true,        "ana",  "Geslo Alfe!", 587,         "STARTTLS"};
    const Izid<qint64> id = baza.shrani(a);
    QVERIFY2(id, qPrintable(id.sporocilo()));
    a.ID = *id;
    QVERIFY(!baza.hraniVShrambi());
    // Exactly klicev calls after the first save: the store is dropped at its first failure.
    QCOMPARE(shramba.klici.size(), qsizetype(klicev));

    // Everything else of the run goes on without the store.
    Podjetje b = a;
    b.ID = 0;
    b.ime = QStringLiteral("Beta");
    b.geslo = QStringLiteral("Geslo Bete");
    b.ID = baza.shrani(b).value_or(0);
    QVERIFY(b.ID != 0);
    QCOMPARE(baza.preberi(a.ID), std::optional<Podjetje>(a));
    QCOMPARE(baza.preberiVse()->size(), std::size_t(2));
    QVERIFY(baza.izbrisi(b.ID));
    // The same object is reopened and still does not ask the store again.
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje)); // reopened in the same run
    QCOMPARE(baza.preberi(a.ID), std::optional<Podjetje>(a));
    QCOMPARE(shramba.klici.size(), qsizetype(klicev));
    // One note, the fixed no-store text, over the whole run.
    QCOMPARE(opombe, QStringList{BazaPodjetij::opombaBrezShrambe});
    QVERIFY(shramba.vnosi.empty());

    baza.zapri();
    const auto pwd = poizvedba(pot, QStringLiteral("SELECT pwd FROM podjetja"));
    // The password went into the file in encoded form instead of the store.
    QCOMPARE(izSurovihBajtov(pwd.value(0).value(0).toByteArray()),
             std::optional<QString>(EnDeCrypt(a.geslo)));
    QCOMPARE(QFileInfo(pot).permissions() & samoDrugi, QFileDevice::Permissions());
}

void TstBaza::slovenianOrder_data() {
    QTest::addColumn<QStringList>("imena");
    QTest::addColumn<QStringList>("pricakovano");
    // Each row gives names in scrambled order and then the same names in the expected Slovenian
    // alphabetical order.
    QTest::newRow("Č after C, before D") << QStringList{"Podjetje Čšž", "Čebelarstvo", "Beta"}
                                         << QStringList{"Beta", "Čebelarstvo", "Podjetje Čšž"};
    QTest::newRow("C, Č, D") << QStringList{"Dom", "Čebelarstvo", "Cvet"}
                             << QStringList{"Cvet", "Čebelarstvo", "Dom"};
    QTest::newRow("S, Š, T and Z, Ž") << QStringList{"Žaga", "Tabor", "Šola", "Zima", "Sava"}
                                      << QStringList{"Sava", "Šola", "Tabor", "Zima", "Žaga"};
    // Case is ignored when comparing, so "beta" sorts between "Alfa" and "čaj".
    QTest::newRow("letter case does not split the alphabet")
        << QStringList{"beta", "Alfa", "čaj", "Delta"}
        << QStringList{"Alfa", "beta", "čaj", "Delta"};
}

void TstBaza::slovenianOrder() {
    QFETCH(QStringList, imena);
    QFETCH(QStringList, pricakovano);
    std::vector<Podjetje> podjetja;
    // IDs 1, 2, 3… follow the input order.
    const auto dodaj = [&](qint64 id, const QString &ime) {
        Podjetje p;
        p.ID = id;
        p.ime = ime;
        podjetja.push_back(p);
    };
    for (const QString &ime : imena)
        dodaj(qint64(podjetja.size() + 1), ime);
    // Two of the same name keep their order.
    dodaj(100, pricakovano.front());
    // urediPoImenu sorts in place; the extra company with ID 100 repeats the first expected name
    // and is added last.
    urediPoImenu(podjetja);
    QStringList dobljeno;
    for (const Podjetje &p : podjetja)
        dobljeno << p.ime;
    // For "C, Č, D" the expected list is Cvet, Cvet, Čebelarstvo, Dom.
    pricakovano.insert(1, pricakovano.front());
    QCOMPARE(dobljeno, pricakovano);
    // The lower ID comes first, so equal names keep their input order.
    QVERIFY(podjetja[0].ID < podjetja[1].ID);
}

// Besides the tests, the program serves as the second process of the locking tests:
// `--odpri FILE [rw]` opens exclusively (or for reading and writing) and exits 0, or 2 when
// refused; `--drzi FILE` opens, says "odprto" and holds the file until its input ends.
// `--beri FILE` opens for reading only and prints the first company (name, tax number,
// contract), the count of its lists for 15.02.2018, and "zavrnjeno" when every write is refused.
int main(int argc, char *argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--beri") == 0) {
        QCoreApplication app(argc, argv);
        BazaPodjetij baza;
        // The file is opened for reading only; a failure, an unreadable list or no companies all
        // end with exit code 2.
        const Izid<void> izid = baza.odpri(QString::fromLocal8Bit(argv[2]), NacinOdpiranja::Branje);
        const auto podjetja = baza.preberiVse();
        if (!izid || !podjetja || podjetja->empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(izid.sporocilo()));
            return 2;
        }
        Podjetje p = podjetja->front();
        // The count is -1 when reading the dates fails.
        const int oddanih =
            baza.steviloDatumov(QStringLiteral("15.02.2018"), p.davcna).value_or(-1);
        p.ime = QStringLiteral("Beta d.o.o.");
        // && stops at the first write that succeeds, so "zapisano" means at least one write was
        // accepted and the later ones were not tried.
        const bool zavrnjeno = !baza.shrani(p) && !baza.dodajDatum(p.davcna, u"16.02.2018"_qs) &&
                               !baza.izbrisi(p.ID) && !baza.upgrade_db(DeploySettings{});
        // The name printed is the one read from the file, not the changed copy.
        std::printf("%s;%s;%s;%d;%s\n", qPrintable(podjetja->front().ime), qPrintable(p.davcna),
                    qPrintable(p.pogodba), oddanih, zavrnjeno ? "zavrnjeno" : "zapisano");
        return 0;
    }
    if ((argc == 3 || argc == 4) &&
        (qstrcmp(argv[1], "--odpri") == 0 || qstrcmp(argv[1], "--drzi") == 0)) {
        QCoreApplication app(argc, argv);
        BazaPodjetij baza;
        // Only the literal "rw" picks reading and writing; anything else, such as "izkljucno",
        // opens exclusively.
        const NacinOdpiranja nacin = argc == 4 && qstrcmp(argv[3], "rw") == 0
                                         ? NacinOdpiranja::BranjePisanje
                                         : NacinOdpiranja::Izkljucno;
        const Izid<void> izid = baza.odpri(QString::fromLocal8Bit(argv[2]), nacin);
        if (!izid) {
            std::fprintf(stderr, "%s\n", qPrintable(izid.sporocilo()));
            return 2;
        }
        if (qstrcmp(argv[1], "--drzi") == 0) {
            std::printf("odprto\n");
            // Standard output is a pipe and so is buffered; without the flush the parent would
            // wait for the line until it timed out.
            std::fflush(stdout);
            std::string vrstica;
            // Blocks until the parent closes this process's input, while baza keeps the file open
            // the whole time.
            while (std::getline(std::cin, vrstica)) {
            }
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstBaza t;
    // argv is passed on, so the usual QTest options and test function names still apply.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_baza.moc"
