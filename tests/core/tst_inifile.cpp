/*
 * Exercises IniFile, which reads and rewrites an INI file on disk, together with the zadnjiSeznami
 * helpers and upgrade_INI that are built on it. Each test writes its starting text through napisi
 * into Taborin.ini in the shared dir and opens an IniFile on that path. It then checks a read
 * result, or the exact bytes left in the file as returned by preberi. The byte-exact checks pin
 * down what a write must keep: comments, blank lines, the spelling of keys, a byte-order mark and
 * CR LF line ends. Section and key names match regardless of letter case throughout.
 */
#include "datoteke.h"
#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every call targets the same Taborin.ini, and the path is returned for the IniFile
    // constructor.
    QString napisi(const QByteArray &vsebina) {
        const QString pot = dir.filePath(QStringLiteral("Taborin.ini"));
        testi::ustvari(pot, vsebina);
        return pot;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(dir.isValid(), qPrintable(dir.errorString())); }

    void readBool_data() {
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<bool>("privzeto");
        QTest::addColumn<bool>("pricakovano");
        const QByteArray glava = "[Agreement]\n";
        // readBool goes through integer parsing: zero is false and any other integer is true,
        // including hex written as 0x10 or $1F.
        QTest::newRow("0 is false") << glava + "show=0\n" << true << false;
        QTest::newRow("1 is true") << glava + "show=1\n" << false << true;
        QTest::newRow("hex 0x10 is true") << glava + "show=0x10\n" << false << true;
        QTest::newRow("hex $1F is true") << glava + "show=$1F\n" << false << true;
        QTest::newRow("hex 0x0 is false") << glava + "show=0x0\n" << true << false;
        // "True" and "False" are not integers, so the caller's default comes back whatever the
        // word says. The three rows with both defaults show the text is ignored.
        QTest::newRow("True reads as the default false") << glava + "show=True\n" << false << false;
        QTest::newRow("True reads as the default true") << glava + "show=True\n" << true << true;
        QTest::newRow("False reads as the default true") << glava + "show=False\n" << true << true;
        // These rows pass true as the default while the file holds 0 somewhere, so a result of
        // true shows the value was not taken.
        QTest::newRow("missing key") << glava + "other=0\n" << true << true;
        // A show key under another section does not count as ours.
        QTest::newRow("missing section") << QByteArray("[FTP]\nshow=0\n") << true << true;
        QTest::newRow("empty value") << glava + "show=\n" << true << true;
        QTest::newRow("names in other case")
            << QByteArray("[AGREEMENT]\nSHOW=0\n") << true << false;
        // Blanks inside the brackets and around the name and value are trimmed.
        QTest::newRow("blanks around")
            << QByteArray(" [ Agreement ] \n  show = 0 \n") << true << false;
        QTest::newRow("CR LF lines") << QByteArray("[Agreement]\r\nshow=0\r\n") << true << false;
        // A section ends at the next header, so show=0 here belongs to [FTP].
        QTest::newRow("key of a later section is not ours")
            << QByteArray("[Agreement]\n[FTP]\nshow=0\n") << true << true;
        QTest::newRow("commented key") << glava + ";show=0\n" << true << true;
        // The byte-order mark must not hide the first section header.
        QTest::newRow("byte-order mark before the first section")
            << QByteArray("\xef\xbb\xbf[Agreement]\nshow=0\n") << true << false;
    }
    void readBool() {
        QFETCH(QByteArray, vsebina);
        QFETCH(bool, privzeto);
        QFETCH(bool, pricakovano);
        IniFile ini(napisi(vsebina));
        // The lookup is written as "agreement" and "Show" while the file uses other spellings, so
        // every row also tests case-insensitive matching.
        QCOMPARE(ini.readBool(QStringLiteral("agreement"), QStringLiteral("Show"), privzeto),
                 pricakovano);
    }

    void readInteger_data() {
        QTest::addColumn<QByteArray>("vrednost");
        QTest::addColumn<int>("pricakovano");
        QTest::newRow("decimal") << QByteArray("42") << 42;
        QTest::newRow("negative") << QByteArray("-7") << -7;
        QTest::newRow("0x10") << QByteArray("0x10") << 16;
        QTest::newRow("0X1f") << QByteArray("0X1f") << 31;
        QTest::newRow("$1F") << QByteArray("$1F") << 31;
        // $FFFFFFFF is 4294967295 unsigned, and as a 32-bit int that is -1.
        QTest::newRow("eight hex digits wrap to 32 bits") << QByteArray("$FFFFFFFF") << -1;
        // Nine hex digits do not fit in 32 bits, so the default -99 comes back.
        QTest::newRow("nine hex digits") << QByteArray("$1FFFFFFFF") << -99;
        // 2147483648 is one more than the int maximum. A decimal value does not wrap the way hex
        // does, and falls back to the default.
        QTest::newRow("too large") << QByteArray("2147483648") << -99;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so
        // -2147483648 in source would be a negated wider literal.
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
        QTest::newRow("text") << QByteArray("True") << -99;
        // Text after the digits rejects the whole value: there is no prefix parse that would give
        // 1.
        QTest::newRow("number and text") << QByteArray("1x") << -99;
        QTest::newRow("bare $") << QByteArray("$") << -99;
        // Matching quotes are removed before the number is parsed, as readString does.
        QTest::newRow("quoted") << QByteArray("\"5\"") << 5;
    }
    void readInteger() {
        QFETCH(QByteArray, vrednost);
        QFETCH(int, pricakovano);
        IniFile ini(napisi("[e-mail]\nDefault=" + vrednost + "\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("e-mail"), QStringLiteral("Default"), -99),
                 pricakovano);
    }

    void writesKeepOtherContent() {
        const QByteArray prej = "; kept comment\n"
                                "[Agreement]\n"
                                "Show=1\n"
                                "note=  spaced  \n"
                                "\n"
                                "[Other]\n"
                                "x=$10\n";
        const QString pot = napisi(prej);
        IniFile ini(pot);
        // The key is found as "show" under "AGREEMENT", but the line keeps its own spelling
        // "Show". Every other line, including the comment and the blanks inside note's value,
        // stays byte for byte.
        ini.writeBool(QStringLiteral("AGREEMENT"), QStringLiteral("show"), false);
        QCOMPARE(preberi(pot), QByteArray("; kept comment\n"
                                          "[Agreement]\n"
                                          "Show=0\n"
                                          "note=  spaced  \n"
                                          "\n"
                                          "[Other]\n"
                                          "x=$10\n"));
        // A new key in an existing section goes after that section's last key and before the blank
        // line that separates it from [Other].
        ini.writeString(QStringLiteral("Agreement"), QStringLiteral("new"), QStringLiteral("v"));
        // A section that does not exist is appended at the end, after one blank line.
        ini.writeString(QStringLiteral("FTP"), QStringLiteral("passive"), QStringLiteral("True"));
        QCOMPARE(preberi(pot), QByteArray("; kept comment\n"
                                          "[Agreement]\n"
                                          "Show=0\n"
                                          "note=  spaced  \n"
                                          "new=v\n"
                                          "\n"
                                          "[Other]\n"
                                          "x=$10\n"
                                          "\n"
                                          "[FTP]\n"
                                          "passive=True\n"));
        // deleteKey removes only the note line. eraseSection removes [Other] and its key, and of
        // the two blank lines around it, one also goes, leaving a single blank line before [FTP].
        ini.deleteKey(QStringLiteral("agreement"), QStringLiteral("NOTE"));
        ini.eraseSection(QStringLiteral("other"));
        QCOMPARE(preberi(pot), QByteArray("; kept comment\n"
                                          "[Agreement]\n"
                                          "Show=0\n"
                                          "new=v\n"
                                          "\n"
                                          "[FTP]\n"
                                          "passive=True\n"));
    }

    void readString_data() {
        QTest::addColumn<QByteArray>("vrstica");
        QTest::addColumn<QString>("pricakovano");
        QTest::newRow("plain") << QByteArray("k=v") << u"v"_qs;
        QTest::newRow("blanks around") << QByteArray("  k  =  a b  ") << u"a b"_qs;
        // Only the first = splits the name from the value.
        QTest::newRow("equals sign in the value") << QByteArray("k=a=b") << u"a=b"_qs;
        // Matching double or single quotes around the value are removed, and the blank inside them
        // is kept.
        QTest::newRow("double quotes removed") << QByteArray("k=\"a b\"") << u"a b"_qs;
        QTest::newRow("single quotes removed") << QByteArray("k='a'") << u"a"_qs;
        QTest::newRow("unmatched quote stays") << QByteArray("k=\"a") << u"\"a"_qs;
        // A key that is present with an empty value reads as an empty string, not the default.
        // readBool in the same case returns its default (row "empty value" above).
        QTest::newRow("empty") << QByteArray("k=") << QString();
        // A commented line, or one with no =, is not a key, so the default comes back.
        QTest::newRow("commented") << QByteArray(";k=v") << u"default"_qs;
        QTest::newRow("no equals sign") << QByteArray("k") << u"default"_qs;
    }
    void readString() {
        QFETCH(QByteArray, vrstica);
        IniFile ini(napisi("[S]\n" + vrstica + "\n"));
        // The file says [S] and k, and the lookup uses "s" and "K".
        QTEST(ini.readString(u"s"_qs, u"K"_qs, u"default"_qs), "pricakovano");
    }

    // Rewriting a value leaves the byte-order mark at the front and the CR LF line ends in place.
    void byteOrderMarkStays() {
        const QString pot = napisi("\xef\xbb\xbf[A]\r\nk=1\r\n");
        IniFile ini(pot);
        ini.writeBool(QStringLiteral("a"), QStringLiteral("k"), false);
        QCOMPARE(preberi(pot), QByteArray("\xef\xbb\xbf[A]\r\nk=0\r\n"));
    }

    // A newly added line uses CR LF, to match the file it joins.
    void crLfFileStaysCrLf() {
        const QString pot = napisi("[A]\r\nk=1\r\n");
        IniFile ini(pot);
        ini.writeBool(QStringLiteral("A"), QStringLiteral("j"), true);
        QCOMPARE(preberi(pot), QByteArray("[A]\r\nk=1\r\nj=1\r\n"));
    }

    // Two objects on one path: each write must reach the file before the other object's next
    // write, or b would write back a copy that lacks a's setting.
    void everyWriteReachesTheFile() {
        const QString pot = napisi("");
        IniFile a(pot);
        IniFile b(pot);
        a.writeBool(QStringLiteral("Agreement"), QStringLiteral("show"), false);
        b.writeString(QStringLiteral("FTP"), QStringLiteral("passive"), QStringLiteral("0"));
        // Each object sees what the other wrote, and neither lost the other's setting.
        QCOMPARE(b.readBool(QStringLiteral("Agreement"), QStringLiteral("show"), true), false);
        // "0" written as a string reads as false through readBool.
        QCOMPARE(a.readBool(QStringLiteral("FTP"), QStringLiteral("passive"), true), false);
    }

    void existence() {
        // [Empty] has no keys at all, and passive has an empty value. Both still count as
        // existing.
        IniFile ini(napisi("[FTP]\npassive=\n[Empty]\n"));
        QVERIFY(ini.sectionExists(QStringLiteral("ftp")));
        QVERIFY(ini.sectionExists(QStringLiteral("Empty")));
        QVERIFY(!ini.sectionExists(QStringLiteral("Agreement")));
        QVERIFY(ini.valueExists(QStringLiteral("FTP"), QStringLiteral("PASSIVE")));
        // A key is looked up only in its own section, so passive under [Empty] does not exist.
        QVERIFY(!ini.valueExists(QStringLiteral("Empty"), QStringLiteral("passive")));
    }

    void createIfMissingMakesAnEmptyFileOnce() {
        const QString pot = dir.filePath(QStringLiteral("new.ini"));
        IniFile ini(pot);
        // On a missing file, createIfMissing makes it with zero bytes.
        QVERIFY(ini.createIfMissing());
        QCOMPARE(QFileInfo(pot).size(), 0);
        ini.writeBool(QStringLiteral("A"), QStringLiteral("b"), true);
        // A second call on a file that now has content still returns true and leaves the content
        // as it is.
        QVERIFY(ini.createIfMissing());
        QCOMPARE(preberi(pot), QByteArray("[A]\nb=1\n"));
    }

    void failedWritesEndTheStepButDeletionsDoNot() {
        // The superuser can write through 0444 and 0555, which would make the expected failures
        // pass as writes.
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        QTemporaryDir ro;
        QVERIFY(ro.isValid());
        const QString pot = ro.filePath(QStringLiteral("Taborin.ini"));
        // The file is made read-only and so is its folder, so neither rewriting the file in place
        // nor replacing it can succeed.
        QVERIFY(testi::zapisi(pot, "[e-mail]\nHost=x\n"));
        ::chmod(QFile::encodeName(pot).constData(), 0444);
        ::chmod(QFile::encodeName(ro.path()).constData(), 0555);
        IniFile ini(pot);
        QVERIFY_THROWS_EXCEPTION(IniWriteError,
                                 ini.writeBool(QStringLiteral("A"), QStringLiteral("b"), true));
        QVERIFY_THROWS_EXCEPTION(IniWriteError, ini.eraseSection(QStringLiteral("e-mail")));
        ini.deleteKey(QStringLiteral("e-mail"), QStringLiteral("Host"));
        ini.updateFile();
        QCOMPARE(ini.readString(QStringLiteral("e-mail"), QStringLiteral("Host"), {}),
                 QStringLiteral("x"));
        ::chmod(QFile::encodeName(ro.path()).constData(), 0755);
    }

    void unwritableFileReadsDefaults() {
        // The folders in this path do not exist. createIfMissing reports false, reads give their
        // defaults, and a write throws.
        IniFile ini(dir.filePath(QStringLiteral("no/such/folder/Taborin.ini")));
        QVERIFY(!ini.createIfMissing());
        QCOMPARE(ini.readBool(QStringLiteral("Agreement"), QStringLiteral("show"), true), true);
        QVERIFY_THROWS_EXCEPTION(IniWriteError,
                                 ini.writeBool(QStringLiteral("A"), QStringLiteral("b"), true));
    }

    // Any name the system gives comes back as it was, written in ASCII.
    void pathsInAscii_data() {
        QTest::addColumn<QString>("pot");
        QTest::newRow("plain") << QStringLiteral("/home/ana/placila.csv");
        QTest::newRow("Slovenian letters and blanks")
            << QStringLiteral("/home/ana/Plače 2024/Šolnina ž.csv");
        // These characters mean something in the file format: =, ;, #, quotes and a blank.
        QTest::newRow("characters the file reads") << QStringLiteral("/tmp/a=b;#c \"d\" 'e'%.csv");
        // A trailing blank that plain trimming would lose.
        QTest::newRow("a blank at the end") << QStringLiteral("/tmp/seznam.csv ");
        // Bytes that are not UTF-8, as the system may name a file.
        QTest::newRow("not UTF-8") << QFile::decodeName(QByteArray("/tmp/pla\xe8ila.csv"));
    }
    void pathsInAscii() {
        QFETCH(QString, pot);
        const QString datoteka = napisi("[Agreement]\nshow=0\n");
        IniFile ini(datoteka);
        ini.writePath(QStringLiteral("Seznami"), QStringLiteral("mapa"), pot);
        QCOMPARE(ini.readPath(QStringLiteral("Seznami"), QStringLiteral("mapa")), pot);
        const QByteArray bajti = preberi(datoteka);
        // Every byte of the file must be below 0x80, however the path was spelled.
        for (char c : bajti)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        // The existing lines stay at the front, untouched.
        QVERIFY(bajti.startsWith("[Agreement]\nshow=0\n"));
        // Five line breaks: the two original lines, then the blank separator, the [Seznami] header
        // and a single mapa line. The path therefore takes exactly one line.
        QCOMPARE(bajti.count('\n'), 5);
        // A key that was never written reads back as an empty QString.
        QCOMPARE(ini.readPath(QStringLiteral("Seznami"), QStringLiteral("ni")), QString());
    }

    // The last five lists opened, newest first, without repeats; the folder of the last one.
    void lastLists() {
        IniFile ini(napisi(""));
        QCOMPARE(zadnjiSeznami::preberi(ini), QStringList());
        QCOMPARE(zadnjiSeznami::mapa(ini), QString());
        // Six paths go in, but only five are kept, so /m1/s1.csv, the oldest, drops out.
        for (int i = 1; i <= 6; ++i)
            zadnjiSeznami::zapomni(ini, QStringLiteral("/m%1/s%1.csv").arg(i));
        QCOMPARE(zadnjiSeznami::preberi(ini), (QStringList{"/m6/s6.csv", "/m5/s5.csv", "/m4/s4.csv",
                                                           "/m3/s3.csv", "/m2/s2.csv"}));
        QCOMPARE(zadnjiSeznami::mapa(ini), QStringLiteral("/m6"));
        // Opening a list that is already there moves it to the front instead of adding it a second
        // time.
        zadnjiSeznami::zapomni(ini, QStringLiteral("/m3/s3.csv"));
        QCOMPARE(zadnjiSeznami::preberi(ini), (QStringList{"/m3/s3.csv", "/m6/s6.csv", "/m5/s5.csv",
                                                           "/m4/s4.csv", "/m2/s2.csv"}));
        // mapa follows the newest entry: the folder of /m3/s3.csv.
        QCOMPARE(zadnjiSeznami::mapa(ini), QStringLiteral("/m3"));
        // pozabi removes the named entry and keeps the order of the rest. A path that is not in
        // the list changes nothing.
        zadnjiSeznami::pozabi(ini, QStringLiteral("/m6/s6.csv"));
        zadnjiSeznami::pozabi(ini, QStringLiteral("/m9/s9.csv"));
        QCOMPARE(zadnjiSeznami::preberi(ini),
                 (QStringList{"/m3/s3.csv", "/m5/s5.csv", "/m4/s4.csv", "/m2/s2.csv"}));
        // A new object on the same file reads the same.
        QCOMPARE(zadnjiSeznami::preberi(IniFile(ini.path())), zadnjiSeznami::preberi(ini));
    }

    // The old [e-mail] section goes as a whole, including a key that upgrade_INI does not name.
    // [FTP] passive=True is appended after a blank line.
    void upgradeOldFile() {
        const QString pot = napisi("[Agreement]\n"
                                   "show=0\n"
                                   "[e-mail]\n"
                                   "Default=1\n"
                                   "Host=mail.example.si\n"
                                   "UName=janez\n"
                                   "Pwd=secret\n"
                                   "Extra=kept until the section goes\n");
        IniFile ini(pot);
        upgrade_INI(ini);
        QCOMPARE(preberi(pot), QByteArray("[Agreement]\n"
                                          "show=0\n"
                                          "\n"
                                          "[FTP]\n"
                                          "passive=True\n"));
        // "True" is not an integer: passive mode reads as its default, on.
        QCOMPARE(ini.readBool(QStringLiteral("FTP"), QStringLiteral("passive"), true), true);
        // A second run changes nothing.
        upgrade_INI(ini);
        QCOMPARE(preberi(pot), QByteArray("[Agreement]\n"
                                          "show=0\n"
                                          "\n"
                                          "[FTP]\n"
                                          "passive=True\n"));
    }

    // In an empty file, [FTP] is written without a leading blank line.
    void upgradeEmptyFile() {
        const QString pot = napisi("");
        IniFile ini(pot);
        upgrade_INI(ini);
        QCOMPARE(preberi(pot), QByteArray("[FTP]\npassive=True\n"));
    }

    // An [FTP] passive value the user already set is left alone, not replaced with True.
    void upgradeKeepsUsersPassiveChoice() {
        const QString pot = napisi("[FTP]\npassive=0\n");
        IniFile ini(pot);
        upgrade_INI(ini);
        QCOMPARE(preberi(pot), QByteArray("[FTP]\npassive=0\n"));
        QCOMPARE(ini.readBool(QStringLiteral("FTP"), QStringLiteral("passive"), true), false);
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
