#include "datoteke.h"
#include "inifile.h"
#include "podpis.h"
#include "posodobitev.h"
#include "prikaz.h"
#include "testnikljuc.h"
#include "tlsknjiznice.h"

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
    void initTestCase() { QVERIFY(mapa.isValid()); }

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
        QTest::newRow("large") << qint64(5'000'000'500) << qint64(1000) << qint64(5'000'000);
    }
    void zaokrozevanje() {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, rezultat);
        QCOMPARE(zaokrozi(a, b), rezultat);
    }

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
        QTest::newRow("size, half to even 0") << qint64(1500) << 300 << 2 << "0%";
        QTest::newRow("size, half to even 2") << qint64(4500) << 300 << 4 << "2%";
        QTest::newRow("size, half") << qint64(150'000) << 300 << 150 << "50%";
        QTest::newRow("size, end") << qint64(300'000) << 300 << 300 << "100%";
        // fileSize is rounded, so the count may pass it; the bar stops at its end.
        QTest::newRow("size, past the rounded size") << qint64(1400) << 1 << 1 << "140%";
        QTest::newRow("size, past the size") << qint64(451'000) << 300 << 300 << "150%";
    }
    void napredek() {
        QFETCH(qint64, prejeto);
        QFETCH(qint32, fileSize);
        QFETCH(int, pozicija);
        QFETCH(QString, besedilo);
        const Prikaz p = prikazNapredka(prejeto, fileSize);
        QVERIFY(p.pozicija && p.napredek);
        QCOMPARE(*p.pozicija, pozicija);
        QCOMPARE(*p.napredek, besedilo);
        QVERIFY(!p.status);
        QVERIFY(!p.maksimum);
        QVERIFY(p.medPrenosom);
    }

    // The bar at the start and at the end of a transfer: it fills up to the size, and a file of
    // unknown size leaves it empty with a maximum Qt does not draw as a busy bar.
    void trakZacetekInKonec_data() {
        QTest::addColumn<qint32>("fileSize");
        QTest::addColumn<int>("maksimum");
        QTest::addColumn<int>("konec");
        QTest::newRow("no size") << 0 << 1 << 0;
        QTest::newRow("size") << 300 << 300 << 300;
        QTest::newRow("one thousand") << 1 << 1 << 1;
    }
    void trakZacetekInKonec() {
        QFETCH(qint32, fileSize);
        QFETCH(int, maksimum);
        QFETCH(int, konec);
        const Prikaz z = prikazZacetka(fileSize);
        QVERIFY(z.maksimum && z.pozicija && z.napredek);
        QCOMPARE(*z.maksimum, maksimum);
        QCOMPARE(*z.pozicija, 0);
        QCOMPARE(*z.napredek, QStringLiteral("0%"));
        QVERIFY(!z.status);
        QVERIFY(z.medPrenosom);
        const Prikaz k = prikazKonca(fileSize);
        QVERIFY(k.pozicija);
        QCOMPARE(*k.pozicija, konec);
        QVERIFY(!k.maksimum && !k.napredek && !k.status);
        // Reported once the transfer has returned: nothing lets the window paint it later.
        QVERIFY(!k.medPrenosom);
    }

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
        QFile::remove(pot);
        if (!ini.isEmpty())
            ustvari(pot, ini);
        QCOMPARE(::pasivniNacin(IniFile(pot), dosedanji), pasivno);
    }

    void javniKljuc_data() {
        QTest::addColumn<QString>("besedilo");
        QTest::addColumn<bool>("velja");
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
        if (velja)
            QCOMPARE(*k, QByteArray(32, 'k'));
    }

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
        QTest::addColumn<QByteArray>("datoteka");
        QTest::addColumn<bool>("drugKljuc");
        QTest::addColumn<bool>("velja");
        const QByteArray program = programZVerzijo(QStringLiteral("1.0.0.1"));
        QByteArray spremenjen = program;
        spremenjen[1000] = char(spremenjen[1000] ^ 1);
        QTest::newRow("the signed file") << program << program << false << true;
        QTest::newRow("empty file") << QByteArray() << QByteArray() << false << true;
        QTest::newRow("one bit changed") << program << spremenjen << false << false;
        QTest::newRow("cut short") << program << program.left(program.size() - 1) << false << false;
        QTest::newRow("longer") << program << (program + '\0') << false << false;
        QTest::newRow("another publisher") << program << program << true << false;
    }
    void podpisVelja() {
        QFETCH(QByteArray, podpisano);
        QFETCH(QByteArray, datoteka);
        QFETCH(bool, drugKljuc);
        QFETCH(bool, velja);
        const TestniKljuc kljuc, drug;
        const QString pot = mapa.filePath(QStringLiteral("podpisana"));
        ustvari(pot, datoteka);
        const QByteArray podpis = *::podpisIzBesedila(kljuc.podpis(podpisano));
        const QByteArray javni = *::javniKljuc(drugKljuc ? drug.javni() : kljuc.javni());
        QCOMPARE(::podpisVelja(pot, podpis, javni), velja);
    }

    void podpisBrezDatoteke() {
        const TestniKljuc kljuc;
        QVERIFY(!::podpisVelja(mapa.filePath(QStringLiteral("ni je")),
                               *::podpisIzBesedila(kljuc.podpis({})),
                               *::javniKljuc(kljuc.javni())));
    }

    void verzijaLibcrypto_data() {
        QTest::addColumn<QByteArray>("vsebina");
        QTest::addColumn<QString>("verzija");
        const QByteArray z(1, '\0');
        QTest::newRow("release") << (z + "OpenSSL 3.0.19 27 Jan 2026" + z) << "3.0.19.0";
        QTest::newRow("not after a string's end")
            << QByteArray("OpenSSL 3.1.4 24 Oct 2023") << QString();
        QTest::newRow("pre-release") << (z + "OpenSSL 3.2.0-alpha1 7 Sep 2023" + z) << "3.2.0.0";
        QTest::newRow("inside another text")
            << (z + "compiled with OpenSSL 3.0.19 27 Jan 2026" + z) << QString();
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
        const QString pot = mapa.filePath(QStringLiteral("libcrypto.so.3"));
        ustvari(pot, vsebina);
        QCOMPARE(::verzijaLibcrypto(pot), verzija);
    }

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
        QTemporaryDir m;
        QVERIFY(m.isValid());
        const QString pot = m.path() + u'/';
        if (ssl)
            ustvari(pot + tlsknjiznice::libssl, "libssl without a version");
        if (crypto)
            ustvari(pot + tlsknjiznice::libcrypto,
                    QByteArray(1, '\0') + "OpenSSL 3.0.50 1 Jan 2030" + QByteArray(1, '\0'));
        QCOMPARE(::verzijaTlsKnjiznic(pot), verzija);
    }
};

QTEST_GUILESS_MAIN(TstPravila)
#include "tst_pravila.moc"
