/*
 * Checks, with Qt Test, the update rules that need no server: rounding to thousands, progress-bar
 * states, FTP status texts, splitting and parsing the signed version list, settings from an INI
 * file and DeploySettings, key and signature decoding and checking, file digests, the stored
 * update memory and the TLS library version. Each _data slot fills named columns, and its paired
 * slot QFETCHes one row and compares the result of a single call. Tests that touch files work in
 * the temporary folder mapa. It is created once and checked in initTestCase, so files from earlier
 * rows or slots may still be in it.
 */
#include "datoteke.h"
#include "deploysettings.h"
#include "inifile.h"
#include "podpis.h"
#include "posodobitev.h"
#include "prikaz.h"
#include "seznamverzij.h"
#include "testnikljuc.h"
#include "tlsknjiznice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using testi::ustvari;

// The rules of the update that need no server: the progress display, the version file, the
// settings, the signatures and the version of the TLS libraries.
class TstPravila : public QObject {
    Q_OBJECT

    QTemporaryDir mapa;

private Q_SLOTS:
    // mapa is shared by every file test; if it could not be made, those tests would write to an
    // invalid path, so the run stops here.
    void initTestCase() { QVERIFY(mapa.isValid()); }

    // zaokrozi(a, b) is expected to divide and round a tie to the even neighbour: 500/1000 = 0.5
    // goes to 0, 1500/1000 = 1.5 to 2, 2500/1000 = 2.5 stays 2.
    void zaokrozevanje_data() {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("rezultat");
        QTest::newRow("zero") << qint64(0) << qint64(1000) << qint64(0);
        QTest::newRow("below half") << qint64(499) << qint64(1000) << qint64(0);
        QTest::newRow("half to even 0") << qint64(500) << qint64(1000) << qint64(0);
        QTest::newRow("above half") << qint64(501) << qint64(1000) << qint64(1);
        QTest::newRow("half to even 2") << qint64(1500) << qint64(1000) << qint64(2);
        QTest::newRow("half stays even 2") << qint64(2500) << qint64(1000) << qint64(2);
        QTest::newRow("half to even 4") << qint64(3500) << qint64(1000) << qint64(4);
        QTest::newRow("exact") << qint64(7000) << qint64(1000) << qint64(7);
        // 5,000,000,500 / 1000 = 5,000,000.5, a tie that goes down to the even 5,000,000; the
        // dividend does not fit in 32 bits, so this row needs 64-bit arithmetic.
        QTest::newRow("large") << qint64(5'000'000'500) << qint64(1000) << qint64(5'000'000);
    }
    void zaokrozevanje() {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, rezultat);
        QCOMPARE(zaokrozi(a, b), rezultat);
    }

    // Bytes become whole thousands with the same rounding to even: 500 gives 0, 1500 gives 2 and
    // 4,734,232 gives 4734, returned as a qint32.
    void tisociBajtov_data() {
        QTest::addColumn<qint64>("bajti");
        QTest::addColumn<qint32>("tisoci");
        QTest::newRow("empty") << qint64(0) << 0;
        QTest::newRow("small") << qint64(400) << 0;
        QTest::newRow("half") << qint64(500) << 0;
        QTest::newRow("one and a half") << qint64(1500) << 2;
        QTest::newRow("program") << qint64(4'734'232) << 4734;
    }
    void tisociBajtov() {
        QFETCH(qint64, bajti);
        QFETCH(qint32, tisoci);
        QCOMPARE(::tisociBajtov(bajti), tisoci);
    }

    // fileSize is in thousands of bytes. With a size, pozicija is the received thousands, rounded
    // and held at fileSize, and the text is the rounded percentage of fileSize*1000. Without a
    // size, the text is "thousands/0".
    void napredek_data() {
        QTest::addColumn<qint64>("prejeto");
        QTest::addColumn<qint32>("fileSize");
        QTest::addColumn<int>("pozicija");
        QTest::addColumn<QString>("besedilo");
        QTest::newRow("no size, start") << qint64(0) << 0 << 0 << "0/0";
        // A bar of unknown size stays empty while the count goes on.
        QTest::newRow("no size, half to even") << qint64(2500) << 0 << 0 << "2/0";
        QTest::newRow("no size, on") << qint64(123'456) << 0 << 0 << "123/0";
        QTest::newRow("size, start") << qint64(0) << 300 << 0 << "0%";
        // 1500 of 300,000 bytes is 0.5%, a tie rounded down to "0%", while 1.5 thousands rounds up
        // to position 2.
        QTest::newRow("size, half to even 0") << qint64(1500) << 300 << 2 << "0%";
        // 4500 bytes is 1.5% and becomes "2%", while 4.5 thousands becomes position 4, both
        // rounded to even.
        QTest::newRow("size, half to even 2") << qint64(4500) << 300 << 4 << "2%";
        QTest::newRow("size, half") << qint64(150'000) << 300 << 150 << "50%";
        QTest::newRow("size, end") << qint64(300'000) << 300 << 300 << "100%";
        // fileSize is rounded, so the count may pass it; the bar stops at its end.
        QTest::newRow("size, past the rounded size") << qint64(1400) << 1 << 1 << "140%";
        // 451,000 bytes is 451 thousands, held at 300 on the bar, while 451,000/300,000 = 150.33%
        // prints as "150%".
        QTest::newRow("size, past the size") << qint64(451'000) << 300 << 300 << "150%";
    }
    void napredek() {
        QFETCH(qint64, prejeto);
        QFETCH(qint32, fileSize);
        QFETCH(int, pozicija);
        QFETCH(QString, besedilo);
        const Prikaz p = prikazNapredka(prejeto, fileSize);
        // A progress step must set only the position and the text; status and maksimum have to
        // stay unset.
        QVERIFY(p.pozicija && p.napredek);
        QCOMPARE(*p.pozicija, pozicija);
        QCOMPARE(*p.napredek, besedilo);
        QVERIFY(!p.status);
        QVERIFY(!p.maksimum);
    }

    // The bar at the start and at the end of a transfer: it fills up to the size, and a file of
    // unknown size leaves it empty with a maximum Qt does not draw as a busy bar.
    void trakZacetekInKonec_data() {
        QTest::addColumn<qint32>("fileSize");
        QTest::addColumn<int>("maksimum");
        QTest::addColumn<int>("konec");
        QTest::newRow("no size") << 0 << 1 << 0;
        QTest::newRow("size") << 300 << 300 << 300;
        // fileSize 1 stands for one thousand bytes, so both the maximum and the end position are
        // 1.
        QTest::newRow("one thousand") << 1 << 1 << 1;
    }
    void trakZacetekInKonec() {
        QFETCH(qint32, fileSize);
        QFETCH(int, maksimum);
        QFETCH(int, konec);
        // The start display sets maksimum, a zero position and "0%" but no status; the end display
        // sets only the position, at fileSize.
        const Prikaz z = prikazZacetka(fileSize);
        QVERIFY(z.maksimum && z.pozicija && z.napredek);
        QCOMPARE(*z.maksimum, maksimum);
        QCOMPARE(*z.pozicija, 0);
        QCOMPARE(*z.napredek, QStringLiteral("0%"));
        QVERIFY(!z.status);
        const Prikaz k = prikazKonca(fileSize);
        QVERIFY(k.pozicija);
        QCOMPARE(*k.pozicija, konec);
        QVERIFY(!k.maksimum && !k.napredek && !k.status);
    }

    // Each FtpStanje maps to one fixed Slovenian status text, compared character for character,
    // including the ellipses and the č.
    void besedilaStanja_data() {
        QTest::addColumn<FtpStanje>("stanje");
        QTest::addColumn<QString>("besedilo");
        QTest::newRow("resolving") << FtpStanje::Iskanje << "Iskanje...";
        QTest::newRow("connecting") << FtpStanje::Povezovanje << "Povezovanje...";
        QTest::newRow("connected") << FtpStanje::Povezan << "Povezava vzpostavljena";
        QTest::newRow("transfer") << FtpStanje::Prenos << "Prenos...";
        QTest::newRow("done") << FtpStanje::PrenosKoncan << "V pripravljenosti";
        QTest::newRow("aborted") << FtpStanje::PrenosPrekinjen << "Povezava prekinjena";
        QTest::newRow("disconnecting") << FtpStanje::Zapiranje << "Povezava se zaključuje...";
        QTest::newRow("disconnected") << FtpStanje::Zaprto << "Povezava zaključena";
    }
    void besedilaStanja() {
        QFETCH(FtpStanje, stanje);
        QFETCH(QString, besedilo);
        QCOMPARE(besediloStanja(stanje), besedilo);
    }

    // vrsticeVerzij splits on CR LF, LF or a lone CR. A final break adds no empty entry, but a
    // blank line inside, or a file holding only a break, does give an empty string, and empty
    // input gives no lines.
    void vrsticeVerzij_data() {
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<QStringList>("vrstice");
        const QStringList dve{QStringLiteral("1.0.0.1"), QStringLiteral("3.0.19.0")};
        QTest::newRow("CR LF") << QByteArray("1.0.0.1\r\n3.0.19.0\r\n") << dve;
        QTest::newRow("LF") << QByteArray("1.0.0.1\n3.0.19.0\n") << dve;
        QTest::newRow("CR") << QByteArray("1.0.0.1\r3.0.19.0\r") << dve;
        QTest::newRow("mixed, no final break") << QByteArray("1.0.0.1\r3.0.19.0") << dve;
        QTest::newRow("further lines") << QByteArray("1.0.0.1\r\n3.0.19.0\r\nx\r\n")
                                       << (dve + QStringList{QStringLiteral("x")});
        QTest::newRow("empty line 2")
            << QByteArray("1.0.0.1\r\n\r\n") << QStringList{QStringLiteral("1.0.0.1"), QString()};
        QTest::newRow("one line") << QByteArray("1.0.0.1\r\n") << QStringList{"1.0.0.1"};
        QTest::newRow("one line, no break") << QByteArray("1.0.0.1") << QStringList{"1.0.0.1"};
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{QString()};
        // Compared as exact text later, so nothing is trimmed.
        QTest::newRow("blanks kept")
            << QByteArray(" 1.0.0.1\r\n3.0.19.0 \r\n") << QStringList{" 1.0.0.1", "3.0.19.0 "};
    }
    void vrsticeVerzij() {
        QFETCH(QByteArray, vsebina);
        QFETCH(QStringList, vrstice);
        QCOMPARE(::vrsticeVerzij(vsebina), vrstice);
    }

    // dosedanji is the current setting and pasivno the expected result. A missing file, section or
    // key keeps dosedanji, and section and key names match in any case. 0 and 0x0 give active; 1,
    // True and also False give passive.
    void pasivniNacin_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("dosedanji");
        QTest::addColumn<bool>("pasivno");
        QTest::newRow("no file, passive stays") << QByteArray() << true << true;
        QTest::newRow("no key, active stays") << QByteArray("[FTP]\r\n") << false << false;
        QTest::newRow("0") << QByteArray("[FTP]\r\npassive=0\r\n") << true << false;
        QTest::newRow("1") << QByteArray("[FTP]\r\npassive=1\r\n") << false << true;
        QTest::newRow("True") << QByteArray("[FTP]\r\npassive=True\r\n") << false << true;
        QTest::newRow("False") << QByteArray("[FTP]\r\npassive=False\r\n") << false << true;
        QTest::newRow("hexadecimal 0") << QByteArray("[ftp]\r\nPASSIVE=0x0\r\n") << true << false;
        QTest::newRow("other section")
            << QByteArray("[Agreement]\r\npassive=0\r\n") << true << true;
    }
    void pasivniNacin() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, dosedanji);
        QFETCH(bool, pasivno);
        const QString pot = mapa.filePath(QStringLiteral("Taborin.ini"));
        // mapa is shared between rows, so the file from the previous row is removed first; the "no
        // file" row depends on this.
        QFile::remove(pot);
        if (!ini.isEmpty())
            ustvari(pot, ini);
        QCOMPARE(::pasivniNacin(IniFile(pot), dosedanji), pasivno);
    }

    void javniKljuc_data() {
        QTest::addColumn<QString>("besedilo");
        QTest::addColumn<bool>("velja");
        // The text must decode from base64 to exactly 32 bytes, and blanks and a newline around it
        // are ignored. 31 or 33 bytes, non-base64 characters, empty text and a PEM header are
        // refused.
        QTest::newRow("32 bytes") << QString::fromLatin1(QByteArray(32, 'k').toBase64()) << true;
        QTest::newRow("with blanks")
            << (u' ' + QString::fromLatin1(QByteArray(32, 'k').toBase64()) + u'\n') << true;
        QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, 'k').toBase64()) << false;
        QTest::newRow("33 bytes") << QString::fromLatin1(QByteArray(33, 'k').toBase64()) << false;
        QTest::newRow("not base64") << QStringLiteral("ključ!") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("PEM") << QStringLiteral("-----BEGIN PUBLIC KEY-----") << false;
    }
    void javniKljuc() {
        QFETCH(QString, besedilo);
        QFETCH(bool, velja);
        const std::optional<QByteArray> k = ::javniKljuc(besedilo);
        QCOMPARE(k.has_value(), velja);
        // On success the decoded bytes are returned, not the text.
        if (velja)
            QCOMPARE(*k, QByteArray(32, 'k'));
    }

    // A signature is accepted only as one base64 line of exactly 64 decoded bytes, with an
    // optional trailing LF or CR LF; a break inside, raw bytes or 63 bytes are refused.
    void podpisIzBesedila_data() {
        QTest::addColumn<QByteArray>("besedilo");
        QTest::addColumn<bool>("velja");
        const QByteArray b64 = QByteArray(64, 's').toBase64();
        QTest::newRow("one line") << (b64 + "\n") << true;
        QTest::newRow("CR LF") << (b64 + "\r\n") << true;
        QTest::newRow("no break") << b64 << true;
        QTest::newRow("broken in two") << (b64.left(40) + "\n" + b64.mid(40)) << false;
        QTest::newRow("63 bytes") << QByteArray(63, 's').toBase64() << false;
        QTest::newRow("raw bytes") << QByteArray(64, 's') << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void podpisIzBesedila() {
        QFETCH(QByteArray, besedilo);
        QFETCH(bool, velja);
        QCOMPARE(::podpisIzBesedila(besedilo).has_value(), velja);
    }

    void podpisVelja_data() {
        QTest::addColumn<QByteArray>("podpisano");
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<bool>("drugKljuc");
        QTest::addColumn<bool>("velja");
        // Built like a real version list: four header lines, then one digest line.
        const QByteArray seznam =
            "1.0.0.1\r\n\r\n3\r\n2030-01-01\r\n" + QByteArray(64, 'a') + " Taborin\r\n";
        QByteArray spremenjen = seznam;
        // The header takes bytes 0 to 25, so byte 30 lies inside the run of 'a' digest characters,
        // and flipping its lowest bit changes exactly one bit.
        spremenjen[30] = char(spremenjen[30] ^ 1);
        QTest::newRow("the signed bytes") << seznam << seznam << false << true;
        // Empty input signed by the same key must still verify.
        QTest::newRow("empty") << QByteArray() << QByteArray() << false << true;
        QTest::newRow("one bit changed") << seznam << spremenjen << false << false;
        QTest::newRow("cut short") << seznam << seznam.left(seznam.size() - 1) << false << false;
        QTest::newRow("longer") << seznam << (seznam + '\0') << false << false;
        QTest::newRow("another publisher") << seznam << seznam << true << false;
    }
    void podpisVelja() {
        QFETCH(QByteArray, podpisano);
        QFETCH(QByteArray, vsebina);
        QFETCH(bool, drugKljuc);
        QFETCH(bool, velja);
        // Two separately created TestniKljuc objects; the last row expects verification against
        // the second one's public key to fail.
        const TestniKljuc kljuc, drug;
        // The signing result is text, decoded by the function tested above; the dereference
        // assumes that decoding succeeds.
        const QByteArray podpis = *::podpisIzBesedila(kljuc.podpis(podpisano));
        const QByteArray javni = *::javniKljuc(drugKljuc ? drug.javni() : kljuc.javni());
        QCOMPARE(::podpisVelja(vsebina, podpis, javni), velja);
    }

    // The digest of the bytes of a file, as the version list names them; a link is not
    // followed and a missing file has none.
    void sha256Datoteke() {
        const QString pot = mapa.filePath(QStringLiteral("program"));
        const QByteArray vsebina = programZVerzijo(QStringLiteral("1.0.0.1"), 300000);
        ustvari(pot, vsebina);
        // The expected result is the lowercase hex digest as a QByteArray inside std::optional, as
        // QCryptographicHash gives for the same bytes.
        QCOMPARE(
            ::sha256Datoteke(pot),
            std::optional(QCryptographicHash::hash(vsebina, QCryptographicHash::Sha256).toHex()));
        // An empty file must still yield a digest rather than nothing.
        ustvari(mapa.filePath(QStringLiteral("prazna")), QByteArray());
        QCOMPARE(::sha256Datoteke(mapa.filePath(QStringLiteral("prazna"))),
                 std::optional(QByteArray(
                     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")));
        const QString povezava = mapa.filePath(QStringLiteral("povezava"));
        // The link's target is readable, yet asking for the digest through the link must give
        // nothing.
        QVERIFY(QFile::link(pot, povezava));
        QVERIFY(!::sha256Datoteke(povezava));
        QVERIFY(!::sha256Datoteke(mapa.filePath(QStringLiteral("ni je"))));
    }

    // The signed version list: four lines the program reads, then a digest and a name per file.
    void seznamVerzij_data() {
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<bool>("velja");
        const QByteArray a(64, 'a'), b = QByteArray("0123456789abcdef").repeated(4);
        // Header: the version, a second line, the sequence and the expiry date. The sequence must
        // be unsigned decimal digits, with no sign, not empty and not 19 nines, and the date a
        // real day in yyyy-MM-dd form.
        const QByteArray glava = "1.0.0.1\r\n3.0.19.0\r\n12\r\n2030-02-28\r\n";
        QTest::newRow("CR LF") << (glava + a + " Taborin\r\n" + b + " libssl.so.3\r\n") << true;
        // replace turns every CR LF in the list into LF, so LF-only lists must be accepted too.
        QTest::newRow("LF") << QByteArray(glava + a + " Taborin\n").replace("\r\n", "\n") << true;
        QTest::newRow("no files") << glava << true;
        QTest::newRow("a name with a blank") << (glava + a + " data base.mdb\r\n") << true;
        QTest::newRow("three lines") << QByteArray("1.0.0.1\r\n\r\n12\r\n") << false;
        QTest::newRow("two lines, as older lists") << QByteArray("1.0.0.1\r\n\r\n") << false;
        QTest::newRow("sequence with a sign") << QByteArray(glava).replace("12", "+12") << false;
        QTest::newRow("sequence too long")
            << QByteArray(glava).replace("12", QByteArray(19, '9')) << false;
        QTest::newRow("no sequence")
            << QByteArray(glava).replace("\r\n12\r\n", "\r\n\r\n") << false;
        QTest::newRow("date in the program's own form")
            << QByteArray(glava).replace("2030-02-28", "28.02.2030") << false;
        QTest::newRow("no such day")
            << QByteArray(glava).replace("2030-02-28", "2030-02-30") << false;
        // Each file line is a 64-character lowercase hex digest, exactly one blank, then a name.
        // The name may contain blanks but no folder part, and may appear only once.
        QTest::newRow("digest in capitals") << (glava + a.toUpper() + " Taborin\r\n") << false;
        QTest::newRow("digest too short") << (glava + a.left(63) + " Taborin\r\n") << false;
        QTest::newRow("two blanks") << (glava + a + "  Taborin\r\n") << false;
        QTest::newRow("no name") << (glava + a + " \r\n") << false;
        QTest::newRow("a name with a folder") << (glava + a + " ../Taborin\r\n") << false;
        QTest::newRow("a name twice") << (glava + a + " Taborin\r\n" + b + " Taborin\r\n") << false;
    }
    void seznamVerzij() {
        QFETCH(QByteArray, vsebina);
        QFETCH(bool, velja);
        // Izid carries success or failure; the parsed SeznamVerzij is reached through s-> only
        // after uspeh() is true.
        const Izid<SeznamVerzij> s = SeznamVerzij::iz(vsebina);
        QCOMPARE(s.uspeh(), velja);
        if (!velja)
            return;
        // vrstice keeps the header lines as text, with the version at index 0.
        QCOMPARE(s->vrstice.value(0), QStringLiteral("1.0.0.1"));
        QCOMPARE(s->zaporedje, quint64(12));
        QCOMPARE(s->veljaDo, QDate(2030, 2, 28));
        // povzetki maps each file name to its digest as written; each check runs only for rows
        // whose text names that file.
        if (vsebina.contains(" Taborin"))
            QCOMPARE(s->povzetki.value(QStringLiteral("Taborin")), QByteArray(64, 'a'));
        if (vsebina.contains("libssl"))
            QCOMPARE(s->povzetki.value(QStringLiteral("libssl.so.3")),
                     QByteArray("0123456789abcdef").repeated(4));
        if (vsebina.contains("data base"))
            QVERIFY(s->povzetki.contains(QStringLiteral("data base.mdb")));
    }

    // The memory of the highest sequence accepted: written whole and private, read back; a link
    // in its place is neither read nor written through.
    void spominPosodobitev() {
        // imeSpomina is the memory's file name; a missing file must read as sequence 0.
        const QString pot = mapa.filePath(imeSpomina);
        QCOMPARE(SpominPosodobitev::beri(pot).zaporedje, quint64(0));
        QVERIFY((SpominPosodobitev{41, QStringLiteral("/mapa 1.0.0.1")}.zapisi(pot)));
        // A second write replaces the first, and reading returns the later sequence and its
        // obvestilo text.
        QVERIFY((SpominPosodobitev{42, QStringLiteral("/mapa 1.0.0.2")}.zapisi(pot)));
        const SpominPosodobitev s = SpominPosodobitev::beri(pot);
        QCOMPARE(s.zaporedje, quint64(42));
        QCOMPARE(s.obvestilo, QStringLiteral("/mapa 1.0.0.2"));
        // The file must be readable and writable by its owner only; on Unix the User flags repeat
        // the Owner flags when the running user owns the file.
        QCOMPARE(QFile::permissions(pot), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser);
        // No file with the .Taborin.update prefix may be left behind; QDir::Hidden is needed
        // because such names start with a dot.
        QCOMPARE(QDir(mapa.path())
                     .entryList({QStringLiteral(".Taborin.update*")}, QDir::Files | QDir::Hidden),
                 QStringList());

        // A target file holding a higher sequence, with a link to it put in place of the memory
        // file.
        const QString tarca = mapa.filePath(QStringLiteral("tarca"));
        ustvari(tarca, "sequence=99\n");
        QVERIFY(QFile::remove(pot));
        QVERIFY(QFile::link(tarca, pot));
        // Reading through the link is refused, so the sequence is 0, not 99.
        QCOMPARE(SpominPosodobitev::beri(pot).zaporedje, quint64(0));
        // Writing must replace the link with a regular file and leave the target's bytes as they
        // were.
        QVERIFY((SpominPosodobitev{43, {}}.zapisi(pot)));
        QCOMPARE(testi::preberi(tarca), QByteArray("sequence=99\n"));
        QVERIFY(!QFileInfo(pot).isSymLink());
        QCOMPARE(SpominPosodobitev::beri(pot).zaporedje, quint64(43));
    }

    // ftp_tls: only an explicit "no" gives plain FTP.
    void ftpTls_data() {
        // The comparison ignores case, so "NO" also gives plain FTP, while an empty value or a
        // mistyped "n0" keeps TLS.
        QTest::addColumn<QString>("vrednost");
        QTest::addColumn<bool>("tls");
        QTest::newRow("required") << "required" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("NO") << "NO" << false;
        QTest::newRow("a typing error") << "n0" << true;
    }
    void ftpTls() {
        QFETCH(QString, vrednost);
        QFETCH(bool, tls);
        // Only ftp_tls is set; the other DeploySettings fields keep their defaults.
        DeploySettings d;
        d.ftp_tls = vrednost;
        QCOMPARE(PosodobitevNastavitve::iz(d).tls, tls);
    }

    void verzijaLibcrypto_data() {
        // "OpenSSL " must follow a NUL byte and be followed by exactly three dot-separated
        // numbers, then a blank or a suffix such as -alpha1. The result gets a fourth part .0, so
        // 3.2.0-alpha1 gives 3.2.0.0. The start of the file does not count as following a NUL.
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<QString>("verzija");
        const QByteArray z(1, '\0');
        QTest::newRow("release") << (z + "OpenSSL 3.0.19 27 Jan 2026" + z) << "3.0.19.0";
        QTest::newRow("not after a string's end")
            << QByteArray("OpenSSL 3.1.4 24 Oct 2023") << QString();
        QTest::newRow("pre-release") << (z + "OpenSSL 3.2.0-alpha1 7 Sep 2023" + z) << "3.2.0.0";
        QTest::newRow("inside another text")
            << (z + "compiled with OpenSSL 3.0.19 27 Jan 2026" + z) << QString();
        // The first candidate has an 'x' rather than a NUL before it, so 3.0.2 is the first match
        // accepted, and the later 3.0.9 is ignored.
        QTest::newRow("the first real one")
            << (z + "xOpenSSL 1.1.1 " + z + "OpenSSL 3.0.2 15 Mar 2022" + z + "OpenSSL 3.0.9 " + z)
            << "3.0.2.0";
        QTest::newRow("two numbers") << (z + "OpenSSL 3.0 x" + z) << QString();
        QTest::newRow("four numbers") << (z + "OpenSSL 1.2.3.4 x" + z) << QString();
        QTest::newRow("none") << QByteArray("no version here") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void verzijaLibcrypto() {
        QFETCH(QByteArray, vsebina);
        QFETCH(QString, verzija);
        // Every row writes its bytes under the same file name in mapa.
        const QString pot = mapa.filePath(QStringLiteral("libcrypto.so.3"));
        ustvari(pot, vsebina);
        QCOMPARE(::verzijaLibcrypto(pot), verzija);
    }

    // A version is expected only when both libraries exist. It comes from libcrypto alone, since
    // the libssl file holds no version text.
    void verzijaTlsKnjiznic_data() {
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<bool>("crypto");
        QTest::addColumn<QString>("verzija");
        QTest::newRow("both") << true << true << "3.0.50.0";
        QTest::newRow("no libssl") << false << true << QString();
        QTest::newRow("no libcrypto") << true << false << QString();
        QTest::newRow("neither") << false << false << QString();
    }
    void verzijaTlsKnjiznic() {
        QFETCH(bool, ssl);
        QFETCH(bool, crypto);
        QFETCH(QString, verzija);
        // A fresh folder for each row keeps libraries from an earlier row from being found.
        QTemporaryDir m;
        QVERIFY(m.isValid());
        // The folder is passed with a trailing slash, and the library names are appended to it
        // directly.
        const QString pot = m.path() + u'/';
        if (ssl)
            ustvari(pot + tlsknjiznice::libssl, "libssl without a version");
        if (crypto)
            ustvari(pot + tlsknjiznice::libcrypto,
                    QByteArray(1, '\0') + "OpenSSL 3.0.50 1 Jan 2030" + QByteArray(1, '\0'));
        QCOMPARE(::verzijaTlsKnjiznic(pot), verzija);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstPravila)
#include "tst_pravila.moc"
