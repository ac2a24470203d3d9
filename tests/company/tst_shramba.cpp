/*
 * Checks that company records saved through BazaPodjetij keep their SMTP password in the desktop
 * keyring and leave the pwd column of the database file empty. Each test copies a fresh empty
 * database with praznaBaza and works on it through BazaPodjetij. It then reads the raw file with
 * poizvedba/izvedi and reads the keyring with KeychainShramba or with secret-tool. Store keys are
 * the installation label, a slash and the row ID. initTestCase must pass first, because it needs a
 * private keyring and a session bus. main also serves as a child helper for the hanging-bus test.
 */
#include "baza.h"
#include "deploysettings.h"
#include "gesloshramba.h"
#include "surovutf16.h"
#include "zbirka.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace testi;

namespace {

// The secret that the Secret Service itself holds under a key, asked through its own tool
// (QtKeychain files binary data as base64 under the attributes server and user).
QByteArray izSkrivnostneSluzbe(const QString &kljuc) {
    // secret-tool prints the stored value of the entry matching both attributes; this is a look at
    // the keyring that does not go through KeychainShramba.
    QProcess p;
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Taborin"),
             QStringLiteral("user"), kljuc});
    // A 20 s limit and a non-zero exit both yield an empty array, so the comparison in the test
    // fails instead of hanging.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    // trimmed drops the trailing newline before the base64 decode.
    return QByteArray::fromBase64(p.readAllStandardOutput().trimmed());
}

// Every field is filled and ID is 0, so shrani inserts a new row; only the password varies between
// tests.
Podjetje podjetje(const QString &geslo) {
    return Podjetje{0,           "Alfa", "Ulica 1", "a@alfa.si", "12345678",
                    "123456789", "Ana",  "Novak",   "01",        "smtp.alfa.si",
                    true,        "ana",  geslo,     587,         "STARTTLS"};
}

} // namespace

class TstShramba : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the copied files data1.mdb, data2.mdb and so on, so no two tests share a database.
    int m_n = 0;

    QString praznaBaza() {
        const QString pot = m_dir.filePath(QStringLiteral("data%1.mdb").arg(++m_n));
        // A failed copy returns an empty path, which makes the next odpri check fail.
        return QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), pot) ? pot : QString();
    }

private Q_SLOTS:
    void initTestCase();
    void passwordGoesToStore_data();
    void passwordGoesToStore();
    void filledColumnMovedIntoStore_data();
    void filledColumnMovedIntoStore();
    void failedSaveRestoresStoreEntry();
    void deleteRemovesEntry();
    void presetAccountRefreshedIntoStore();
    void registersWithTheSameIdsKeepTheirPasswords();
    void hangingBusTimesOut();
};

void TstShramba::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Only a keyring of its own: the user's real entries of the program must stay untouched.
    QVERIFY2(qEnvironmentVariableIsSet("TABORIN_PRIVATE_KEYRING"), "run through with-keyring.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    KeychainShramba shramba;
    // Without a reachable store, every later test would fail for reasons unrelated to what it
    // checks.
    QVERIFY(shramba.dosegljiva());
}

void TstShramba::passwordGoesToStore_data() {
    QTest::addColumn<QString>("geslo");
    QTest::newRow("ascii") << QStringLiteral("Ab3$efGh1!jkLm9#opQr");
    QTest::newRow("slovenian") << QStringLiteral("čaša šŽ");
    // These rows use passwords built by EnDeCrypt over ranges of code units, to check that the
    // store gives back exactly what it received.
    QTest::newRow("complements of U+2000..U+201D") << EnDeCrypt(enote(0x2000, 0x201D));
    QTest::newRow("complements of U+27E2..U+27FF") << EnDeCrypt(enote(0x27E2, 0x27FF));
}

void TstShramba::passwordGoesToStore() {
    QFETCH(QString, geslo);
    const QString pot = praznaBaza();
    Podjetje p = podjetje(geslo);
    QString kljuc;
    {
        // The enclosing block destroys the database before the file is queried directly.
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        QVERIFY(baza.hraniVShrambi());
        // value_or(0) turns a failed save into 0, which the next check rejects.
        p.ID = baza.shrani(p).value_or(0);
        QVERIFY(p.ID != 0);
        // For a row with ID 1 the key is the installation label followed by "/1".
        kljuc = baza.oznakaNamestitve() + u'/' + QString::number(p.ID);
    }
    // The file holds no password; the Secret Service holds the entry of this company.
    QVERIFY(poizvedba(pot, QStringLiteral("SELECT pwd FROM podjetja")).value(0).value(0).isNull());
    // vSuroveBajte gives the bytes the keyring is expected to hold for this password.
    QCOMPARE(izSkrivnostneSluzbe(kljuc), vSuroveBajte(geslo));

    KeychainShramba shramba;
    const GesloShramba::Branje b = shramba.preberi(kljuc);
    QCOMPARE(b.izid, GesloShramba::Izid::Uspeh);
    QCOMPARE(b.geslo, geslo);
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::BranjePisanje));
    // The record read back gets its password from the store, so it equals the saved one only if
    // the round trip kept every field.
    QCOMPARE(baza.preberi(p.ID), std::optional<Podjetje>(p));
}

void TstShramba::filledColumnMovedIntoStore_data() {
    QTest::addColumn<QString>("vrednost"); // SQL literal of the column
    QTest::addColumn<QString>("geslo");
    const QString ascii = QStringLiteral("Tajno123");
    // The text row stores the EnDeCrypt output as a quoted SQL string.
    QTest::newRow("text") << QStringLiteral("'%1'").arg(EnDeCrypt(ascii)) << ascii;
    // Raw UTF-16LE of the encoded password, as the program writes it without a store.
    const QString nenavadno = enote(0x2000, 0x2007);
    // Each UTF-16 code unit takes two bytes, so n units give 2n bytes and 4n hex digits in the
    // X'..' blob literal.
    QTest::newRow("raw utf-16") << QStringLiteral("X'%1'").arg(QString::fromLatin1(
                                       QByteArray(reinterpret_cast<const char *>(
                                                      EnDeCrypt(nenavadno).utf16()),
                                                  nenavadno.size() * 2)
                                           .toHex()))
                                << nenavadno;
}

void TstShramba::filledColumnMovedIntoStore() {
    QFETCH(QString, vrednost);
    QFETCH(QString, geslo);
    const QString pot = praznaBaza();
    // The row is written around BazaPodjetij, with the password still in the pwd column.
    QVERIFY(izvedi(
        pot,
        {QStringLiteral("INSERT INTO podjetja (ime, pwd) VALUES ('Alfa', %1)").arg(vrednost)}));
    QString oznaka;
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        oznaka = baza.oznakaNamestitve();
        const auto vse = baza.preberiVse();
        QVERIFY(vse && vse->size() == 1);
        // The password must be read correctly from the old column before anything else is checked.
        QCOMPARE(vse->at(0).geslo, geslo);
    }
    const auto vrstice = poizvedba(pot, QStringLiteral("SELECT ID, pwd FROM podjetja"));
    // After the block the column is NULL, and the password is found under the installation label
    // and the row's ID.
    QVERIFY(vrstice.value(0).value(1).isNull());
    KeychainShramba shramba;
    const GesloShramba::Branje b = shramba.preberi(oznaka + u'/' + vrstice[0][0].toString());
    QCOMPARE(b.izid, GesloShramba::Izid::Uspeh);
    QCOMPARE(b.geslo, geslo);
}

void TstShramba::failedSaveRestoresStoreEntry() {
    const QString pot = praznaBaza();
    Podjetje p = podjetje(QStringLiteral("staro"));
    {
        BazaPodjetij baza;
        QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
        p.ID = baza.shrani(p).value_or(0);
        QVERIFY(p.ID != 0);
    }
    // The row's write fails after the store was written: the store must not run ahead of it.
    QVERIFY(izvedi(pot, {"CREATE TRIGGER t AFTER UPDATE ON podjetja BEGIN SELECT "
                         "RAISE(ABORT, 'database or disk is full'); END"}));
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    Podjetje novo = p;
    novo.geslo = QStringLiteral("novo");
    // shrani has to report the failure.
    QVERIFY(!baza.shrani(novo));
    // The record still reads "staro", so the store entry was put back to the old password.
    QCOMPARE(baza.preberi(p.ID), std::optional<Podjetje>(p));
}

void TstShramba::deleteRemovesEntry() {
    const QString pot = praznaBaza();
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    const auto id = baza.shrani(podjetje(QStringLiteral("zbrisi me")));
    QVERIFY(id);
    // The key is taken before deletion, so the entry can still be looked up after the row is gone.
    const QString kljuc = baza.oznakaNamestitve() + u'/' + QString::number(*id);
    KeychainShramba shramba;
    QCOMPARE(shramba.preberi(kljuc).izid, GesloShramba::Izid::Uspeh);
    QVERIFY(baza.izbrisi(*id));
    // NiVnosa shows that izbrisi removed the store entry, not just the row.
    QCOMPARE(shramba.preberi(kljuc).izid, GesloShramba::Izid::NiVnosa);
}

void TstShramba::presetAccountRefreshedIntoStore() {
    DeploySettings d;
    d.preset_smtp_host = QStringLiteral("mail.zavarovalnica.si");
    d.preset_smtp_former_host = QStringLiteral("smtp.stara-zavarovalnica.si");
    d.preset_smtp_user = QStringLiteral("taborinsk");
    d.preset_smtp_password = QStringLiteral("Ab3$efGh1!jkLm9#opQr");
    const QString pot = praznaBaza();
    QVERIFY(izvedi(pot, {QStringLiteral("INSERT INTO podjetja (ime, smtp, pwd) VALUES ('Alfa', "
                                        "'smtp.stara-zavarovalnica.si', '%1')")
                             .arg(EnDeCrypt(QStringLiteral("staro")))}));
    BazaPodjetij baza;
    QVERIFY(baza.odpri(pot, NacinOdpiranja::Izkljucno));
    // The row's host equals preset_smtp_former_host, so upgrade_db gives it the preset host and
    // the preset password in place of "staro".
    QVERIFY(baza.upgrade_db(d));
    const auto vse = baza.preberiVse();
    QVERIFY(vse && vse->size() == 1);
    QCOMPARE(vse->at(0).smtp, d.preset_smtp_host);
    QCOMPARE(vse->at(0).geslo, d.preset_smtp_password);
    // Closing first lets the raw query see the file as the program left it.
    baza.zapri();
    QVERIFY(poizvedba(pot, QStringLiteral("SELECT pwd FROM podjetja")).value(0).value(0).isNull());
}

// Two program folders, or a replaced data.mdb whose IDs start again at 1: each register keeps
// its own password in the one store, and the entry an earlier version kept under "1" is left
// alone.
void TstShramba::registersWithTheSameIdsKeepTheirPasswords() {
    KeychainShramba sistemska;
    // A bare key "1", as an earlier version stored it, must survive both registers.
    QVERIFY(sistemska.shrani(QStringLiteral("1"), QStringLiteral("geslo prejsnje razlicice")));
    const QString a = praznaBaza();
    const QString b = praznaBaza();
    {
        BazaPodjetij bazaA;
        QVERIFY(bazaA.odpri(a, NacinOdpiranja::Izkljucno));
        // Both fresh files start IDs at 1, so the two keys differ only in the installation label.
        QCOMPARE(bazaA.shrani(podjetje(QStringLiteral("geslo mape A"))).value_or(0), 1);
    }
    {
        BazaPodjetij bazaB;
        QVERIFY(bazaB.odpri(b, NacinOdpiranja::Izkljucno));
        QCOMPARE(bazaB.shrani(podjetje(QStringLiteral("geslo mape B"))).value_or(0), 1);
    }
    BazaPodjetij bazaA;
    QVERIFY(bazaA.odpri(a, NacinOdpiranja::BranjePisanje));
    QCOMPARE(bazaA.preberi(1)->geslo, QStringLiteral("geslo mape A"));
    BazaPodjetij bazaB;
    QVERIFY(bazaB.odpri(b, NacinOdpiranja::BranjePisanje));
    QCOMPARE(bazaB.preberi(1)->geslo, QStringLiteral("geslo mape B"));
    const GesloShramba::Branje staro = sistemska.preberi(QStringLiteral("1"));
    QCOMPARE(staro.izid, GesloShramba::Izid::Uspeh);
    QCOMPARE(staro.geslo, QStringLiteral("geslo prejsnje razlicice"));
    // Removing the entry leaves the private keyring as the test found it.
    QVERIFY(sistemska.izbrisi(QStringLiteral("1")));
}

void TstShramba::hangingBusTimesOut() {
    // A session bus that accepts the connection and never answers.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QLocalServer tiho;
    // The server accepts connections but never reads or replies, so any D-Bus call on it waits
    // until it times out.
    QVERIFY(tiho.listen(dir.filePath(QStringLiteral("bus"))));
    QProcess otrok;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + tiho.fullServerName());
    otrok.setProcessEnvironment(env);
    // Runs this same test binary again, in helper mode, against the silent bus.
    otrok.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dosegljiva")});
    // The 30 s bound only guards the test; the child's 500 ms limit should make it answer well
    // before that.
    QVERIFY(otrok.waitForFinished(30000));
    QCOMPARE(otrok.readAllStandardOutput().trimmed(), QByteArray("ne"));
}

// `--dosegljiva`: asks whether a store answers, with a short time limit, and prints da/ne.
int main(int argc, char *argv[]) {
    // Helper mode is chosen only when this flag is the sole argument.
    if (argc == 2 && qstrcmp(argv[1], "--dosegljiva") == 0) {
        QCoreApplication app(argc, argv);
        // The short limit makes dosegljiva give up on a bus that never answers, instead of
        // waiting.
        KeychainShramba shramba(QStringLiteral("Taborin"), std::chrono::milliseconds(500));
        std::printf("%s\n", shramba.dosegljiva() ? "da" : "ne");
        // _Exit does not flush stdio, so the answer is flushed by hand first.
        std::fflush(stdout);
        std::_Exit(0); // the abandoned job may still wait on the bus
    }
    // Otherwise runs the test slots in the usual QTest way.
    QCoreApplication app(argc, argv);
    TstShramba t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_shramba.moc"
