/*
 * Qt Test cases for the code that turns the bytes of the terms page into text: dekodirajHtml,
 * which picks the encoding from a byte order mark, a charset declared in the head, or windows-1250
 * when none applies; potPogojev, which resolves where the page is read from; and beriPogoje, which
 * reads and decodes a page into an Izid holding the text or a message. The anonymous namespace
 * keeps one sample text in three encodings, and stran wraps a head entry and body bytes into a
 * minimal page.
 */
#include "datoteke.h"
#include "pogoji.h"
#include "viri.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using testi::preberi;
using testi::zapisi;

namespace {
// "Šola, čaj in žaba" in three encodings.
const QString besedilo = QStringLiteral("Šola, čaj in žaba");
// The literal is split after each hex escape so the next letter is not read as one more hex digit.
const QByteArray cp1250 = "\x8Aola, \xE8"
                          "aj in \x9E"
                          "aba";
const QByteArray latin2 = "\xA9ola, \xE8"
                          "aj in \xBE"
                          "aba";
const QByteArray utf8 = besedilo.toUtf8();

// The meta text goes into the head and the body bytes are inserted unchanged, so the page's
// encoding is whatever the caller passes.
QByteArray stran(const QByteArray &meta, const QByteArray &telo) {
    return "<html><head>" + meta + "<title>x</title></head><body>" + telo + "</body></html>";
}
} // namespace

class TstPogoji : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodedByTheDeclaredCharset_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("telo");
        const QByteArray httpEquiv =
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">";
        QTest::newRow("windows-1250 in http-equiv") << stran(httpEquiv, cp1250) << besedilo;
        QTest::newRow("windows-1250, upper case, no quotes")
            << stran("<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; CHARSET=WINDOWS-1250\">",
                     cp1250)
            << besedilo;
        QTest::newRow("utf-8 in meta charset")
            << stran("<meta charset=\"utf-8\">", utf8) << besedilo;
        QTest::newRow("iso-8859-2 in meta charset")
            << stran("<meta charset='iso-8859-2'>", latin2) << besedilo;
        // The byte order mark must win over the meta naming windows-1250, since the body here is
        // UTF-8.
        QTest::newRow("utf-8 byte order mark over a windows-1250 meta")
            << QByteArray("\xEF\xBB\xBF") + stran(httpEquiv, utf8) << besedilo;
        QTest::newRow("no declaration: windows-1250") << stran("", cp1250) << besedilo;
        QTest::newRow("unknown charset: windows-1250")
            << stran("<meta charset=\"x-ne-obstaja\">", cp1250) << besedilo;
        // A meta in the body is not honoured: the bytes decode as windows-1250, as with no
        // declaration at all.
        QTest::newRow("a charset in the body does not count")
            << QByteArray("<html><head></head><body><meta charset=\"utf-8\">") + cp1250 +
                   "</body></html>"
            << besedilo;
    }
    void decodedByTheDeclaredCharset() {
        QFETCH(QByteArray, html);
        QFETCH(QString, telo);
        const QString dekodirano = dekodirajHtml(html);
        QVERIFY2(dekodirano.contains(telo), qPrintable(dekodirano));
        // No replacement character means every byte was mapped, and a leading byte order mark must
        // not survive into the text.
        QVERIFY(!dekodirano.contains(QChar::ReplacementCharacter));
        QVERIFY(!dekodirano.startsWith(QChar::ByteOrderMark));
    }

    void utf16WithByteOrderMark() {
        const QString html =
            QStringLiteral("<html><head><meta charset=\"windows-1250\"></head><body>") + besedilo +
            QStringLiteral("</body></html>");
        // FF FE marks little-endian UTF-16; the units are appended in host byte order, and the
        // result must equal the page even though its meta names windows-1250.
        QByteArray bajti("\xFF\xFE");
        bajti.append(reinterpret_cast<const char *>(html.utf16()), html.size() * 2);
        QCOMPARE(dekodirajHtml(bajti), html);
    }

    // The page built into the program is a windows-1250 page that says so, with the eight
    // sections of the terms in order.
    void builtInPage() {
        viri::zagotovi();
        const QByteArray bajti = preberi(viri::pogoji);
        QVERIFY(!bajti.isEmpty());
        QVERIFY(bajti.toLower().contains("charset=windows-1250"));
        // The heading is checked in its raw bytes, before any decoding.
        QVERIFY(bajti.contains("SPLO\x8ANI POGOJI IN POGOJI UPORABE"));
        // Decoding the raw bytes as UTF-8 must report an error, showing the page is not valid
        // UTF-8 and has to be decoded by its declaration; the decoded text itself is not used.
        QStringDecoder kotUtf8(QStringDecoder::Utf8);
        const QString kotBesedilo = kotUtf8.decode(bajti);
        Q_UNUSED(kotBesedilo);
        QVERIFY(kotUtf8.hasError());

        const Izid<QString> stran = beriPogoje(viri::pogoji);
        QVERIFY2(stran, qPrintable(stran.sporocilo()));
        QVERIFY(stran->contains(u"SPLOŠNI POGOJI IN POGOJI UPORABE PROGRAMA TABORIN"));
        QVERIFY(!stran->contains(QChar::ReplacementCharacter));
        // Each heading must be found after the previous one; prej starts at 0, so a missing
        // heading, for which indexOf returns -1, fails the check.
        qsizetype prej = 0;
        for (const char16_t *naslov :
             {u"1. Uvodne določbe", u"2. Lastnik programa", u"3. Uporabnik programa",
              u"4. Uporaba programa", u"5. Posodobitve", u"6. Prenehanje uporabe",
              u"7. Prepoved razširjanja", u"8. Končne določbe"}) {
            const qsizetype kje = stran->indexOf(QString::fromUtf16(naslov));
            QVERIFY2(kje > prej, qPrintable(QString::fromUtf16(naslov)));
            prej = kje;
        }
    }

    void whereThePageIsRead_data() {
        QTest::addColumn<QString>("termsFile");
        QTest::addColumn<QString>("pot");
        // Null and blank names give the built-in resource path; relative names are joined to the
        // program folder passed as the second argument, and absolute paths are kept as they are.
        QTest::newRow("none: built in") << QString() << viri::pogoji;
        QTest::newRow("blank: built in") << u"  "_qs << viri::pogoji;
        QTest::newRow("a name beside the program")
            << u"pogoji.htm"_qs << u"/usr/lib/taborin/pogoji.htm"_qs;
        QTest::newRow("a folder beside the program")
            << u"dobava/pogoji.htm"_qs << u"/usr/lib/taborin/dobava/pogoji.htm"_qs;
        QTest::newRow("an absolute path stands") << u"/srv/pogoji.htm"_qs << u"/srv/pogoji.htm"_qs;
    }
    void whereThePageIsRead() {
        QFETCH(QString, termsFile);
        QTEST(potPogojev(termsFile, u"/usr/lib/taborin/"_qs), "pot");
    }

    void deliveryFileReadAndDecoded() {
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        const QString pot = mapa.filePath(u"pogoji.htm"_qs);
        QVERIFY(zapisi(pot, stran("", cp1250)));
        const Izid<QString> prebrano = beriPogoje(pot);
        QVERIFY2(prebrano, qPrintable(prebrano.sporocilo()));
        QVERIFY(prebrano->contains(besedilo));
    }

    void missingFileGivesTheSystemMessage() {
        QTemporaryDir mapa;
        QVERIFY(mapa.isValid());
        const Izid<QString> prebrano = beriPogoje(mapa.filePath(u"ni.htm"_qs));
        // A failed Izid converts to false and must still carry a non-empty message.
        QVERIFY(!prebrano);
        QVERIFY(!prebrano.sporocilo().isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the cases with a core application only, as none of them creates widgets.
QTEST_GUILESS_MAIN(TstPogoji)
#include "tst_pogoji.moc"
