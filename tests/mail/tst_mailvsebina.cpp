/*
 * Tests the mail-building code: quoted-printable and Base64 body encoding, header encoding and
 * folding, attachment and archive file names, and the assembled list mail. Most mail tests fill a
 * WorkingState with izpolniPodjetje and pass the result of pripraviMailVsebino to
 * sestaviSporocilo. They then parse the raw bytes back with beriMail and check the JSON fields a
 * mail program would see. Other tests cover temp and archive folder handling, list digests, the
 * submission record and the Slovenian failure text built from an SMTP result. Each data-driven
 * slot reads the rows of the matching _data slot with QFETCH.
 */
#include "beri_mail.h"
#include "datoteke.h"
#include "mailposiljanje.h"
#include "mailvsebina.h"
#include "mime.h"
#include "okolje.h"
#include "verzija.h"
#include "workingstate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using testi::cp1250;
using testi::preberi;
using testi::ustvari;

namespace {

// Splits on LF and strips CR from each piece, so a CRLF-terminated line is measured by its visible
// characters only; for example "abc\r\ndef" gives pieces of 3 and 3. Returns false at the first
// piece longer than najvec. The default 76 is the MIME limit for encoded lines.
bool vrsticeKratke(const QByteArray &besedilo, qsizetype najvec = 76) {
    for (const QByteArray &v : besedilo.split('\n')) {
        // The copy is needed because replace changes the array in place and v is a const
        // reference.
        if (QByteArray(v).replace("\r", "").size() > najvec)
            return false;
    }
    // Empty input splits into one empty piece, so it passes.
    return true;
}

// Every line break is CR LF followed by a blank: the value stays one header field.
bool enoPolje(const QByteArray &glava) {
    // A field must not end in a line break. A trailing "\r\n" fails because the CR has no blank
    // two places after it, so callers append their own CRLF before the next field.
    for (qsizetype i = 0; i < glava.size(); ++i) {
        const char c = glava[i];
        // A bare LF without a preceding CR would end the field for a mail reader.
        if (c == '\n' && (i == 0 || glava[i - 1] != '\r'))
            return false;
        // Only a space counts as continuation here, so a CR LF followed by a tab or by a letter,
        // as in "A\r\nB", is rejected.
        if (c == '\r' && (i + 2 >= glava.size() || glava[i + 1] != '\n' || glava[i + 2] != ' '))
            return false;
    }
    return true;
}

// The name carries Slovenian letters so windows-1250 encoding is exercised. The contract number
// has a leading zero that attachment names drop, so "012345678" gives "12345678_junij.csv". The
// e-mail domain is what Message-ID checks later expect.
void izpolniPodjetje(WorkingState &s) {
    s.email = QStringLiteral("placila@cebelica.si");
    s.naziv = QStringLiteral("Čebelica Šmarje Žiri d.o.o.");
    s.naslov = QStringLiteral("Cesta 1, 1000 Ljubljana");
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("012345678");
    s.k_ime = QStringLiteral("Janez");
    s.k_priimek = QStringLiteral("Novak");
    s.k_tel = QStringLiteral("01 234 56 78");
    s.appVersion = QStringLiteral("1.7.3");
}

} // namespace

// QTest runs every slot under private Q_SLOTS, and each X_data slot supplies the rows for the slot
// X of the same stem.
class TestMailVsebina : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotedPrintable_data();
    void quotedPrintable();
    void quotedPrintableDolgeVrstice_data();
    void quotedPrintableDolgeVrstice();
    void base64Vrstice();
    void glava_data();
    void glava();
    void glavaDolga_data();
    void glavaDolga();
    void imePriponke_data();
    void imePriponke();
    void teloSeznama();
    void imeArhiva_data();
    void imeArhiva();
    void mailSeznama();
    void imenaPriponkVPosti_data();
    void imenaPriponkVPosti();
    void vdorVGlave();
    void testniMail();
    void datumGlave();
    void sendingNameOfHandEnteredList_data();
    void sendingNameOfHandEnteredList();
    void datPostaneCsv();
    void arhivInBrisanje();
    void kopijaPoslanega();
    void istiSeznam_data();
    void istiSeznam();
    void zapisOddaje();
    void razlogNeuspeha_data();
    void razlogNeuspeha();
};

// Expected rules: blanks and tabs are encoded only at the end of the encoded text; '=' always
// becomes =3D; bytes above 127 become two upper-case hex digits; inner blanks stay as they are.
void TestMailVsebina::quotedPrintable_data() {
    QTest::addColumn<QByteArray>("vhod");
    QTest::addColumn<QByteArray>("izhod");
    QTest::newRow("plain") << QByteArray("Kontaktna oseba") << QByteArray("Kontaktna oseba");
    // A lone blank is also a trailing blank, so it is encoded.
    QTest::newRow("single blank") << QByteArray(" ") << QByteArray("=20");
    QTest::newRow("trailing blank") << QByteArray("Podjetje ") << QByteArray("Podjetje=20");
    QTest::newRow("trailing tab") << QByteArray("a\t") << QByteArray("a=09");
    QTest::newRow("inner blanks stay") << QByteArray("a  b") << QByteArray("a  b");
    QTest::newRow("equals sign") << QByteArray("a=b") << QByteArray("a=3Db");
    // The expected hex values are the windows-1250 codes of č, š and Ž.
    QTest::newRow("windows-1250 letters")
        << cp1250("Davčna številka: Žiri") << QByteArray("Dav=E8na =9Atevilka: =8Eiri");
    // Empty input must give empty output, with no soft break or padding.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // CR and LF in the data are encoded, so the output holds no hard line break that would split a
    // body line.
    QTest::newRow("control bytes") << QByteArray("a\rb\nc") << QByteArray("a=0Db=0Ac");
    // Exactly 76 characters fill one line without a soft break.
    QTest::newRow("76 characters fit") << QByteArray(76, 'x') << QByteArray(76, 'x');
    // 75 characters plus the soft-break "=" make the 76-character limit, so the last two
    // characters move to the next line.
    QTest::newRow("77 characters break") << QByteArray(77, 'x') << QByteArray(75, 'x') + "=\r\nxx";
}

void TestMailVsebina::quotedPrintable() {
    QFETCH(QByteArray, vhod);
    QFETCH(QByteArray, izhod);
    QCOMPARE(mime::quotedPrintable(vhod), izhod);
}

// Each row is far longer than one line, so several soft breaks are needed.
void TestMailVsebina::quotedPrintableDolgeVrstice_data() {
    QTest::addColumn<QByteArray>("vhod");
    QTest::newRow("letters") << QByteArray(300, 'a');
    // Every input byte becomes a three-character triple, so a break can only fall between triples.
    QTest::newRow("encoded bytes") << cp1250("čšž").repeated(80);
    // The input ends in two blanks, so the trailing-blank rule meets folding at the end.
    QTest::newRow("mixed, blank at the end") << (cp1250("aččš ").repeated(40) + ' ');
}

// Long lines fold within 76 characters and never inside an =XX triple; removing the soft breaks
// gives back the one-line encoding.
void TestMailVsebina::quotedPrintableDolgeVrstice() {
    QFETCH(QByteArray, vhod);
    // The encoded text is checked three ways: line length, unsplit triples and an exact round
    // trip.
    const QByteArray qp = mime::quotedPrintable(vhod);
    QVERIFY(vrsticeKratke(qp));
    for (const QByteArray &v : qp.split('\n')) {
        // Only the last '=' on a line can be cut by a break. When it is not the soft-break marker
        // at the end, at least two hex digits must follow. A line ending "=E" gives a difference
        // of 2 and fails.
        const qsizetype eq = v.lastIndexOf('=');
        // CR appears only at the end of a line, so eq is also a valid index into vr.
        const QByteArray vr = QByteArray(v).replace("\r", "");
        if (eq >= 0 && eq != vr.size() - 1)
            QVERIFY2(vr.size() - eq >= 3, vr.constData());
    }
    QByteArray zdruzeno = qp;
    // Dropping every soft break rejoins the encoding into one line, so each remaining '=' starts a
    // triple.
    zdruzeno.replace("=\r\n", "");
    QByteArray dekodirano;
    // A minimal decoder: each '=' takes the next two hex digits as one byte, and any other byte is
    // copied.
    for (qsizetype i = 0; i < zdruzeno.size(); ++i) {
        if (zdruzeno[i] == '=') {
            dekodirano.append(char(zdruzeno.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            dekodirano.append(zdruzeno[i]);
        }
    }
    // A lost or doubled byte at a fold would show up here.
    QCOMPARE(dekodirano, vhod);
}

// The 1000 bytes run through every byte value, since i*7 wraps. Their Base64 form is 1336
// characters: 17 full lines of 76 and a last line of 44.
void TestMailVsebina::base64Vrstice() {
    QByteArray podatki;
    for (int i = 0; i < 1000; ++i)
        podatki.append(char(i * 7));
    const QByteArray b64 = mime::base64Lines(podatki);
    // The encoding ends with a line break, so it can be followed directly by the next MIME part.
    QVERIFY(b64.endsWith("\r\n"));
    // trimmed drops the final CRLF so the split yields no empty last piece.
    const QList<QByteArray> vrstice = b64.trimmed().split('\n');
    // Every line except the last must hold exactly 76 characters; the last one may be shorter.
    for (qsizetype i = 0; i + 1 < vrstice.size(); ++i)
        QCOMPARE(QByteArray(vrstice[i]).replace("\r", "").size(), 76);
    // Removing all CRLF must give back the original bytes.
    QCOMPARE(QByteArray::fromBase64(QByteArray(b64).replace("\r\n", "")), podatki);
}

// Each row pairs a Subject value with the exact header line expected, so encoding, merging of
// encoded words and removal of line breaks are all fixed byte for byte.
void TestMailVsebina::glava_data() {
    QTest::addColumn<QString>("vrednost");
    QTest::addColumn<QByteArray>("izhod");
    // A pure ASCII value is left as plain text.
    QTest::newRow("ascii stays plain")
        << QStringLiteral("Nakazilo premije - ACME d.o.o. (12345678)")
        << QByteArray("Subject: Nakazilo premije - ACME d.o.o. (12345678)");
    // Only the word with a non-ASCII letter becomes a windows-1250 Q encoded word; the ASCII words
    // around it stay plain.
    QTest::newRow("one word encoded")
        << QStringLiteral("Nakazilo premije - Čebela (12345678)")
        << QByteArray("Subject: Nakazilo premije - =?windows-1250?Q?=C8ebela?= (12345678)");
    // "iz" sits between two encoded words, so all three merge into one word with '_' for each
    // blank. Readers drop whitespace between adjacent encoded words, so a plain blank there would
    // be lost.
    QTest::newRow("blanks between encoded words kept")
        << QStringLiteral("Testna pošta iz šole")
        << QByteArray("Subject: Testna =?windows-1250?Q?po=9Ata_iz_=9Aole?=");
    // In the Q form '_', '?' and '=' have special meaning, so they are hex-encoded.
    QTest::newRow("underscore, question mark and equals are encoded")
        << QStringLiteral("ž_?=") << QByteArray("Subject: =?windows-1250?Q?=9E=5F=3F=3D?=");
    // Text that already has the shape of an encoded word is itself encoded, so a reader shows it
    // literally instead of decoding it.
    QTest::newRow("text that looks like an encoded word")
        << QStringLiteral("=?utf-8?Q?x?=")
        << QByteArray("Subject: =?windows-1250?Q?=3D=3Futf-8=3FQ=3Fx=3F=3D?=");
    // Line breaks are removed rather than replaced with blanks, so no new header line can start.
    QTest::newRow("line breaks removed")
        << QStringLiteral("ACME\r\nBcc: x@y") << QByteArray("Subject: ACMEBcc: x@y");
    // U+2028 and LF are removed like CR LF.
    QTest::newRow("line separators removed")
        << QStringLiteral("A\u2028B\nC") << QByteArray("Subject: ABC");
    // A letter with no windows-1250 code becomes '?', which the Q form writes as =3F.
    QTest::newRow("characters outside the code page")
        << QStringLiteral("Д") << QByteArray("Subject: =?windows-1250?Q?=3F?=");
}

void TestMailVsebina::glava() {
    QFETCH(QString, vrednost);
    QFETCH(QByteArray, izhod);
    QCOMPARE(mime::glava("Subject", vrednost), izhod);
}

// The rows cover a 279-character ASCII value, 60 encoded words, a 300-character value with no
// blank to fold at, and a value whose breaks disappear and leave one 200-character word.
void TestMailVsebina::glavaDolga_data() {
    QTest::addColumn<QString>("vrednost");
    QTest::newRow("long ascii") << QStringLiteral("beseda ").repeated(40).trimmed();
    QTest::newRow("long non-ascii") << QStringLiteral("Čšž ").repeated(60).trimmed();
    QTest::newRow("one very long word") << QStringLiteral("x").repeated(300);
    QTest::newRow("long word with breaks inside") << QStringLiteral("ab\r\n").repeated(100);
}

// Long values fold into short lines that still form one field, and no encoded word exceeds 75
// characters.
void TestMailVsebina::glavaDolga() {
    QFETCH(QString, vrednost);
    // The header is checked for line length, for being one field, for the size of each encoded
    // word and for reading back unchanged.
    const QByteArray g = mime::glava("Subject", vrednost);
    QVERIFY(vrsticeKratke(g));
    QVERIFY(enoPolje(g));
    // Unfolding keeps the continuation blank, so splitting on blanks yields whole words. Encoded
    // words are limited to 75 characters by the MIME header rules.
    for (const QByteArray &beseda : QByteArray(g).replace("\r\n", "").split(' ')) {
        if (beseda.startsWith("=?"))
            QVERIFY2(beseda.size() <= 75, beseda.constData());
    }
    // The header carries no final break, so one is added before the From field and the empty line
    // that ends the headers.
    const QJsonObject m = beriMail(g + "\r\nFrom: a@b.si\r\n\r\nx\r\n");
    // The decoded subject equals the value with its breaks removed, so folding neither adds nor
    // loses characters.
    QCOMPARE(m.value("subject").toString(), mime::brezPrelomov(vrednost));
}

// The expected name is the contract number without its leading zeros, then '_', then the list's
// file name. For example, "000000123" gives "123". Zeros inside the number stay.
void TestMailVsebina::imePriponke_data() {
    QTest::addColumn<QString>("pogodba");
    QTest::addColumn<QString>("datoteka");
    QTest::addColumn<QString>("ime");
    QTest::newRow("one leading zero") << "012345678"
                                      << "junij.csv"
                                      << "12345678_junij.csv";
    QTest::newRow("many leading zeros") << "000000123"
                                        << "junij.csv"
                                        << "123_junij.csv";
    QTest::newRow("no leading zero") << "123456789"
                                     << "a.csv"
                                     << "123456789_a.csv";
    QTest::newRow("inner zeros kept") << "010203040"
                                      << "a.csv"
                                      << "10203040_a.csv";
    QTest::newRow("hand-entered") << "012345678"
                                  << "rocni_vnos_F.csv"
                                  << "12345678_rocni_vnos_F.csv";
}

void TestMailVsebina::imePriponke() {
    QFETCH(QString, pogodba);
    QFETCH(QString, datoteka);
    QFETCH(QString, ime);
    QCOMPARE(::imePriponke(pogodba, datoteka), ime);
}

// The body lines of a list mail, compared as a whole.
void TestMailVsebina::teloSeznama() {
    WorkingState s;
    izpolniPodjetje(s);
    // Leading zeros are set to show that the body keeps the contract number as entered, unlike the
    // attachment name.
    s.pogodba = QStringLiteral("000000123");
    const QStringList brez = ::teloSeznama(s);
    // The lone blanks and the trailing blank of "Podjetje " are kept exactly; they are the cases
    // the quoted-printable rows encode as =20.
    const QStringList pricakovano = {
        "Kontaktna oseba",
        "Ime in priimek: Janez Novak",
        "Telefonska številka: 01 234 56 78",
        " ",
        "Podjetje ",
        "Naziv: Čebelica Šmarje Žiri d.o.o.",
        "Naslov: Cesta 1, 1000 Ljubljana",
        "Davčna številka: 12345678",
        "Številka pogodbe: 000000123",
        " ",
        "Verzija programa: 1.7.3",
        " ",
        " ",
        " ",
    };
    QCOMPARE(brez, pricakovano);

    s.napake = {"#3: ", "Davčna številka ni pravilna.", ""};
    // Error lines are appended after the fixed lines, unchanged and in order, including the empty
    // one.
    QCOMPARE(::teloSeznama(s), pricakovano + s.napake);
}

// The expected name is the date, then the index in parentheses with a "0" before it, then the list
// name with its last extension changed to .htm. The "0" is a prefix rather than padding: "10"
// gives "(010)". Only the last suffix changes: "a.b.csv" gives "a.b.htm".
void TestMailVsebina::imeArhiva_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("datoteka");
    QTest::addColumn<QString>("ime");
    QTest::newRow("first") << "1"
                           << "seznam.csv"
                           << "15.01.2018 (01) - seznam.htm";
    QTest::newRow("third") << "3"
                           << "seznam.csv"
                           << "15.01.2018 (03) - seznam.htm";
    QTest::newRow("tenth") << "10"
                           << "seznam.csv"
                           << "15.01.2018 (010) - seznam.htm";
    QTest::newRow("dat list") << "1"
                              << "place.dat"
                              << "15.01.2018 (01) - place.htm";
    QTest::newRow("hand-entered") << "2"
                                  << "rocni_vnos.csv"
                                  << "15.01.2018 (02) - rocni_vnos.htm";
    QTest::newRow("points in the name") << "1"
                                        << "a.b.csv"
                                        << "15.01.2018 (01) - a.b.htm";
}

void TestMailVsebina::imeArhiva() {
    QFETCH(QString, index);
    QFETCH(QString, datoteka);
    QFETCH(QString, ime);
    QCOMPARE(::imeArhiva(QStringLiteral("15.01.2018"), index, datoteka), ime);
}

// The list mail as a mail program reads it.
void TestMailVsebina::mailSeznama() {
    WorkingState s;
    izpolniPodjetje(s);
    s.napake = {"#2: ", "Znesek ni pravilen.", ""};
    // A header line and one row in windows-1250, as a list attachment would carry them.
    QByteArray csv = cp1250("H;12345678;15012018;F;0088;012345678;01\r\nPOD;87654321;40,00;01\r\n");
    // With the extra bytes the attachment needs many Base64 lines.
    csv += QByteArray(3000, 'x'); // long enough for many Base64 lines
    const QByteArray surovo = sestaviSporocilo(
        pripraviMailVsebino(s, QStringLiteral("prejem@zavarovalnica.si"),
                            Priponka{::imePriponke(s.pogodba, "junij.csv"), csv},
                            QDateTime::currentDateTime(), novMessageId(s.email), novaMeja()));
    // Every line of the whole message, headers included, stays within 76 characters.
    QVERIFY(vrsticeKratke(surovo));
    QVERIFY(surovo.endsWith("\r\n"));

    const QJsonObject m = beriMail(surovo);
    QVERIFY(!m.isEmpty());
    // The parser must report no structural defects and no LF without CR.
    QCOMPARE(m.value("defects").toArray().size(), 0);
    QVERIFY(!m.value("bare_lf").toBool());
    QCOMPARE(m.value("subject").toString(),
             QStringLiteral("Nakazilo premije - Čebelica Šmarje Žiri d.o.o. (12345678)"));
    // From, Sender and Reply-To all carry the company address.
    QCOMPARE(nizi(m.value("from")), QStringList{s.email});
    QCOMPARE(m.value("sender").toString(), s.email);
    QCOMPARE(nizi(m.value("reply_to")), QStringList{s.email});
    QCOMPARE(nizi(m.value("to")), QStringList{"prejem@zavarovalnica.si"});
    // No copy recipients may appear.
    QVERIFY(!m.value("cc").toBool());
    QVERIFY(!m.value("bcc").toBool());
    // Both read-receipt headers ask for a receipt to the company address.
    QCOMPARE(m.value("disposition_notification_to").toString(), s.email);
    QCOMPARE(m.value("return_receipt_to").toString(), s.email);
    QVERIFY(m.value("date_ok").toBool());
    // The Message-ID takes its domain from s.email, which novMessageId was given.
    QVERIFY(m.value("message_id").toString().endsWith("@cebelica.si>"));
    QCOMPARE(m.value("mime_version").toString(), "1.0");
    QCOMPARE(m.value("content_type").toString(), "multipart/mixed");

    QStringList telo = nizi(m.value("body"));
    // The body ends with a line break, so the parsed lines end with an empty one. It is removed
    // before comparing with teloSeznama.
    QCOMPARE(telo.takeLast(), QString()); // the last line ends in a line break
    QCOMPARE(telo, ::teloSeznama(s));
    QCOMPARE(m.value("body_charset").toString(), "windows-1250");
    QCOMPARE(m.value("body_cte").toString(), "quoted-printable");

    const QJsonArray priponke = m.value("attachments").toArray();
    QCOMPARE(priponke.size(), 1);
    const QJsonObject p = priponke[0].toObject();
    // The RFC 2231 filename and the plain name parameter agree when the name is plain ASCII.
    QCOMPARE(p.value("filename").toString(), "12345678_junij.csv");
    QCOMPARE(p.value("name").toString(), "12345678_junij.csv");
    QCOMPARE(p.value("charset").toString(), "windows-1250");
    QCOMPARE(p.value("cte").toString(), "base64");
    QCOMPARE(p.value("disposition").toString(), "attachment");
    // The attachment bytes survive Base64 exactly.
    QCOMPARE(QByteArray::fromBase64(p.value("data").toString().toLatin1()), csv);
}

// Each row pairs a file name with the ASCII form expected in the name parameter.
void TestMailVsebina::imenaPriponkVPosti_data() {
    QTest::addColumn<QString>("ime");
    QTest::addColumn<QString>("ascii"); // the `name` fallback of programs without RFC 2231
    const QString dolgo = QStringLiteral("123_") + QStringLiteral("dolgo_ime_").repeated(12);
    // A plain ASCII name is used unchanged in both parameters.
    QTest::newRow("plain") << QStringLiteral("123_junij.csv") << QStringLiteral("123_junij.csv");
    // Slovenian letters lose their marks: č becomes c, and Đ becomes D.
    QTest::newRow("slovenian letters") << QStringLiteral("123_plače_šola_žaga_ČŠŽĆĐ.csv")
                                       << QStringLiteral("123_place_sola_zaga_CSZCD.csv");
    // Any other non-ASCII character becomes one '_' each. Here €, § and ß give three underscores,
    // five in all.
    QTest::newRow("other signs") << QStringLiteral("123_€_§ß.csv")
                                 << QStringLiteral("123_____.csv");
    // Quote and backslash come back unchanged through the quoted parameter.
    QTest::newRow("quote and backslash")
        << QStringLiteral("123_a\"b\\c.csv") << QStringLiteral("123_a\"b\\c.csv");
    // The ASCII form keeps only the first 63 characters of the stem and then adds ".csv", so it is
    // 67 characters long.
    QTest::newRow("long") << dolgo + QStringLiteral(".csv")
                          << dolgo.left(63) + QStringLiteral(".csv");
    // The letters lose their marks first, and the stem is then cut to 63 characters.
    QTest::newRow("long with letters")
        << QStringLiteral("123_") + QStringLiteral("čšž_").repeated(30) + QStringLiteral(".csv")
        << (QStringLiteral("123_") + QStringLiteral("csz_").repeated(30)).left(63) +
               QStringLiteral(".csv");
}

// Whatever the list's file name, the recipient sees it unchanged and the lines stay short. The
// `name` parameter is plain ASCII: encoded words inside quotes are not allowed there.
void TestMailVsebina::imenaPriponkVPosti() {
    QFETCH(QString, ime);
    QFETCH(QString, ascii);
    WorkingState s;
    izpolniPodjetje(s);
    const QByteArray surovo = sestaviSporocilo(
        pripraviMailVsebino(s, "a@b.si", Priponka{ime, "x;y\r\n"}, QDateTime::currentDateTime(),
                            novMessageId(s.email), novaMeja()));
    QVERIFY(vrsticeKratke(surovo));
    // The name parameter must start on its own continuation line; od + 2 skips the CRLF before it.
    const qsizetype od = surovo.indexOf("\r\n name=\"");
    QVERIFY(od >= 0);
    // The line that holds the name parameter must contain no encoded word.
    QVERIFY(!surovo.mid(od + 2, surovo.indexOf("\r\n", od + 2) - od - 2).contains("=?"));
    const QJsonObject m = beriMail(surovo);
    const QJsonObject p = m.value("attachments").toArray().at(0).toObject();
    // The full name, with any non-ASCII letters, reaches the recipient through filename.
    QCOMPARE(p.value("filename").toString(), ime);
    QCOMPARE(p.value("name").toString(), ascii);
    QCOMPARE(m.value("defects").toArray().size(), 0);
}

// Company data with line breaks neither adds headers nor breaks the ones it stands in.
void TestMailVsebina::vdorVGlave() {
    WorkingState s;
    izpolniPodjetje(s);
    // Line breaks are placed in the company name, the sender address and the recipient, each
    // followed by text shaped like a header.
    s.naziv = QStringLiteral("ACME\r\nBcc: tuj@napadalec.si\r\nX-Vdor: da");
    s.email = QStringLiteral("placila@acme.si\r\nCc: tuj@napadalec.si");
    const QByteArray surovo = sestaviSporocilo(pripraviMailVsebino(
        s, QStringLiteral("prejem@zavarovalnica.si\nBcc: x@y.si"), Priponka{"1_a.csv", "x"},
        QDateTime::currentDateTime(), novMessageId(s.email), novaMeja()));
    const QJsonObject m = beriMail(surovo);
    const QStringList glave = nizi(m.value("header_names"));
    // None of the injected field names may appear among the parsed headers.
    QVERIFY(!glave.contains("bcc"));
    QVERIFY(!glave.contains("cc"));
    QVERIFY(!glave.contains("x-vdor"));
    // The recipient value with its break still produces exactly one To header.
    QCOMPARE(glave.count("to"), 1);
    // The breaks are removed and the injected text stays inside the subject.
    QCOMPARE(m.value("subject").toString(),
             QStringLiteral("Nakazilo premije - ACMEBcc: tuj@napadalec.siX-Vdor: da (12345678)"));
    // The body line keeps the text; quoted-printable carries the breaks as data.
    QVERIFY(nizi(m.value("body")).contains("Naziv: ACME"));
}

// The test mail goes from and to the company address, with a fixed subject and one body line.
void TestMailVsebina::testniMail() {
    WorkingState s;
    izpolniPodjetje(s);
    const QJsonObject m =
        beriMail(sestaviSporocilo(::testniMail(s, QDateTime::currentDateTime(), "1@x.si")));
    QCOMPARE(m.value("subject").toString(), QStringLiteral("Testna pošta iz Taborin aplikacije"));
    QCOMPARE(nizi(m.value("to")), QStringList{s.email});
    QCOMPARE(nizi(m.value("from")), QStringList{s.email});
    // Unlike the list mail, the test mail asks for no read receipt.
    QVERIFY(m.value("disposition_notification_to").isNull());
    QVERIFY(m.value("return_receipt_to").isNull());
    QCOMPARE(m.value("attachments").toArray().size(), 0);
    QCOMPARE(
        nizi(m.value("body")),
        (QStringList{
            QStringLiteral("Test pošiljanja elektronske pošte iz aplikacije Taborin je uspešen."),
            QString()}));
    QCOMPARE(m.value("body_charset").toString(), "windows-1250");
}

void TestMailVsebina::datumGlave() {
    // A fixed moment in a zone one hour east of UTC, which may differ from the local zone.
    const QDateTime t(QDate(2026, 3, 5), QTime(7, 8, 9), QTimeZone(3600));
    const QByteArray d = ::datumGlave(t);
    // The same moment in the local zone, in the English form mail programs expect.
    const QDateTime lokalni = t.toLocalTime();
    // The C locale gives English day and month names whatever the system language is.
    QVERIFY2(d.startsWith(QLocale::c().toString(lokalni, "ddd, d MMM yyyy HH:mm:ss ").toLatin1()),
             d.constData());
    // Parsed back as an RFC 2822 date, the string gives the same instant. Qt compares the moments,
    // so the written offset has to match the local time written.
    QCOMPARE(QDateTime::fromString(QString::fromLatin1(d), Qt::RFC2822Date), t);
}

void TestMailVsebina::sendingNameOfHandEnteredList_data() {
    QTest::addColumn<int>("placnik");
    QTest::addColumn<QString>("ime");
    // Payer kinds 0 and 1 give the F suffix; kind 2 gives the P suffix.
    QTest::newRow("employer") << 0 << "rocni_vnos_F.csv";
    QTest::newRow("gross deduction") << 1 << "rocni_vnos_F.csv";
    QTest::newRow("net deduction") << 2 << "rocni_vnos_P.csv";
}

// A hand-entered list takes its sending name, replacing one left by an earlier failed send.
void TestMailVsebina::sendingNameOfHandEnteredList() {
    QFETCH(int, placnik);
    QFETCH(QString, ime);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    s.tempPath = dir.path() + '/';
    s.seznamFileName = QStringLiteral("rocni_vnos.csv");
    s.placnik = placnik;
    // The new list sits under its entry name, and an old file already holds the sending name.
    ustvari(s.tempPath + "rocni_vnos.csv", "nov");
    ustvari(s.tempPath + ime, "star");
    // The new content replaces the stale file, and the entry name is removed.
    QCOMPARE(pripraviDatotekoPriponke(s), s.tempPath + ime);
    QVERIFY(!QFile::exists(s.tempPath + "rocni_vnos.csv"));
    QCOMPARE(preberi(s.tempPath + ime), QByteArray("nov"));

    // Sent again without a new list: the file keeps its sending name.
    QCOMPARE(pripraviDatotekoPriponke(s), s.tempPath + ime);
    QCOMPARE(preberi(s.tempPath + ime), QByteArray("nov"));
}

// preimenujDatVCsv renames a .dat list to .csv and replaces an older .csv of the same stem.
void TestMailVsebina::datPostaneCsv() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingState s;
    s.tempPath = dir.path() + '/';
    s.seznamFileName = QStringLiteral("junij.dat");
    ustvari(s.tempPath + "junij.dat", "seznam");
    ustvari(s.tempPath + "junij.csv", "star seznam");
    preimenujDatVCsv(s);
    QVERIFY(!QFile::exists(s.tempPath + "junij.dat"));
    QCOMPARE(preberi(s.tempPath + "junij.csv"), QByteArray("seznam"));
    // After the rename, the attachment is taken from the .csv path.
    QCOMPARE(pripraviDatotekoPriponke(s), s.tempPath + "junij.csv");

    // A csv list is not renamed.
    s.seznamFileName = QStringLiteral("julij.csv");
    ustvari(s.tempPath + "julij.csv", "j");
    preimenujDatVCsv(s);
    QCOMPARE(preberi(s.tempPath + "julij.csv"), QByteArray("j"));
}

void TestMailVsebina::arhivInBrisanje() {
    QTemporaryDir temp, program;
    QVERIFY(temp.isValid() && program.isValid());
    WorkingState s;
    s.tempPath = temp.path() + '/';
    s.pathName = program.path() + '/';
    // The archive folder is the Porocila folder under the program path.
    QVERIFY(QDir(program.path()).mkdir("Porocila"));
    s.datum = QStringLiteral("15.01.2018");
    s.index = QStringLiteral("2");
    s.seznamFileName = QStringLiteral("junij.dat");
    const QString arhiv = s.pathName + "Porocila/15.01.2018 (02) - junij.htm";
    // An existing report already holds the name the new report would get.
    ustvari(arhiv, "staro porocilo");
    ustvari(s.tempPath + "Report.htm", "<html>porocilo</html>");
    // These are the temporary list files, including both hand-entered variants, plus one unrelated
    // file.
    for (const char *ime : {"junij.dat", "junij.csv", "rocni_vnos.csv", "rocni_vnos_F.csv",
                            "rocni_vnos_P.csv", "drugo.csv"})
        ustvari(s.tempPath + ime, "x");

    // An archived report of that name (another company's list of the same name and date) is
    // never replaced: the new one is numbered, and the name used is handed back.
    QCOMPARE(arhivirajPorocilo(s).value_or(QString()),
             QStringLiteral("15.01.2018 (02) - junij (2).htm"));
    QCOMPARE(preberi(arhiv), QByteArray("staro porocilo"));
    const QString drugi = s.pathName + "Porocila/15.01.2018 (02) - junij (2).htm";
    QCOMPARE(preberi(drugi), QByteArray("<html>porocilo</html>"));
    // Hidden entries are listed too, so a leftover hidden file would change the count.
    QCOMPARE(QDir(program.path() + "/Porocila").entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"15.01.2018 (02) - junij (2).htm", "15.01.2018 (02) - junij.htm"}));
    // Only the list files are removed; Report.htm and the unrelated drugo.csv remain.
    izbrisiVmesneDatoteke(s);
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"Report.htm", "drugo.csv"}));

    // No report to archive: nothing is added, and the failure says why.
    QVERIFY(QFile::remove(s.tempPath + "Report.htm"));
    const Izid<QString> brezPorocila = arhivirajPorocilo(s);
    QVERIFY(!brezPorocila);
    QVERIFY(!brezPorocila.sporocilo().isEmpty());
    QCOMPARE(preberi(arhiv), QByteArray("staro porocilo"));
    // Still two files: a failed attempt adds nothing to the archive.
    QCOMPARE(QDir(program.path() + "/Porocila").entryList(QDir::Files | QDir::Hidden).size(), 2);

    // No archive folder: the copy fails and says why.
    ustvari(s.tempPath + "Report.htm", "<html>porocilo</html>");
    QVERIFY(QDir(s.pathName + "Porocila").removeRecursively());
    const Izid<QString> brezMape = arhivirajPorocilo(s);
    QVERIFY(!brezMape);
    QVERIFY(!brezMape.sporocilo().isEmpty());
    // The archive folder is not recreated, so the old report is gone along with it.
    QVERIFY(!QFile::exists(arhiv));
    // The warning joins its parts with '\r'. It shows the folder in native separators and ends
    // with the failure message.
    QCOMPARE(opozoriloArhiva(s, brezMape.sporocilo()),
             QStringLiteral("Seznam je bil uspešno poslan, vendar poročila ni bilo mogoče shraniti "
                            "v arhiv poročil.\rMapa arhiva: ") +
                 QDir::toNativeSeparators(s.pathName + "Porocila") + u'\r' + brezMape.sporocilo());
}

// The bytes sent are kept beside their report, and nothing already in the archive is written over:
// not an older copy, not what a link there leads to.
void TestMailVsebina::kopijaPoslanega() {
    QTemporaryDir program, drugje;
    QVERIFY(program.isValid() && drugje.isValid());
    WorkingState s;
    s.pathName = program.path() + '/';
    s.datum = QStringLiteral("15.01.2018");
    s.index = QStringLiteral("2");
    s.seznamFileName = QStringLiteral("junij.dat");
    const QString mapa = s.pathName + "Porocila/";
    QVERIFY(QDir(program.path()).mkdir("Porocila"));
    const QByteArray poslano = cp1250("QXZ;12345678;15012018;02;F;0088012345678\r\nPOD;87654321;"
                                      "40,00;01\r\n");

    // The copy takes the report's archive name with .htm changed to .csv.
    QCOMPARE(arhivirajPoslano(s, "15.01.2018 (02) - junij.htm", poslano).value_or(QString()),
             QStringLiteral("15.01.2018 (02) - junij.csv"));
    QCOMPARE(preberi(mapa + "15.01.2018 (02) - junij.csv"), poslano);

    // The name is taken: the next number, the older copy as it was.
    QCOMPARE(arhivirajPoslano(s, "15.01.2018 (02) - junij.htm", "drugic").value_or(QString()),
             QStringLiteral("15.01.2018 (02) - junij (2).csv"));
    QCOMPARE(preberi(mapa + "15.01.2018 (02) - junij.csv"), poslano);
    QCOMPARE(preberi(mapa + "15.01.2018 (02) - junij (2).csv"), QByteArray("drugic"));

    // A link where the next name would be is passed over, and what it leads to stays untouched.
    const QString tuja = drugje.path() + "/tuja.csv";
    ustvari(tuja, "tuje");
    // A link takes the (3) name; it points to a file outside the archive.
    QVERIFY(QFile::link(tuja, mapa + "15.01.2018 (02) - junij (3).csv"));
    // The (3) name is skipped and (4) is used.
    QCOMPARE(arhivirajPoslano(s, "15.01.2018 (02) - junij.htm", "tretjic").value_or(QString()),
             QStringLiteral("15.01.2018 (02) - junij (4).csv"));
    QCOMPARE(preberi(tuja), QByteArray("tuje"));
    QCOMPARE(preberi(mapa + "15.01.2018 (02) - junij (4).csv"), QByteArray("tretjic"));

    // Without a report in the archive the copy takes the report's archive name.
    s.index = QStringLiteral("3");
    // With no report name, the copy uses the archive name built from the date, index and list
    // name, so index 3 gives "(03)".
    QCOMPARE(arhivirajPoslano(s, {}, poslano).value_or(QString()),
             QStringLiteral("15.01.2018 (03) - junij.csv"));

    // No archive folder: the failure says why and leaves nothing.
    QVERIFY(QDir(mapa).removeRecursively());
    const Izid<QString> brezMape = arhivirajPoslano(s, {}, poslano);
    QVERIFY(!brezMape);
    QVERIFY(!brezMape.sporocilo().isEmpty());
    // A failed copy does not create the archive folder.
    QVERIFY(!QFileInfo::exists(mapa));
    QCOMPARE(opozoriloKopije(s, brezMape.sporocilo()),
             QStringLiteral("Seznam je bil uspešno poslan, vendar kopije poslanega seznama ni "
                            "bilo mogoče shraniti v arhiv poročil.\rMapa arhiva: ") +
                 QDir::toNativeSeparators(s.pathName + "Porocila") + u'\r' + brezMape.sporocilo());
}

// A list counts as sent before when its content is the same, whatever its submission field: the
// same list processed again gets the next number. The payment date, the company and every row
// make another list.
void TestMailVsebina::istiSeznam_data() {
    QTest::addColumn<QByteArray>("prej");
    QTest::addColumn<QByteArray>("zdaj");
    QTest::addColumn<bool>("isti");
    // In the rows below, each changed list differs from these lines in exactly one field, in the
    // amount, in a missing row or in row order.
    const QByteArray glava = "QXZ;12345678;15012018;01;F;0088012345678\r\n";
    const QByteArray vrstice = "POD;87654321;40,00;01\r\nPOD;11111111;12,50;01\r\n";
    QTest::newRow("the same bytes") << glava + vrstice << glava + vrstice << true;
    QTest::newRow("another submission number")
        << glava + vrstice << QByteArray("QXZ;12345678;15012018;02;F;0088012345678\r\n") + vrstice
        << true;
    QTest::newRow("another payment date")
        << glava + vrstice << QByteArray("QXZ;12345678;15022018;01;F;0088012345678\r\n") + vrstice
        << false;
    QTest::newRow("another company")
        << glava + vrstice << QByteArray("QXZ;87654321;15012018;01;F;0088012345678\r\n") + vrstice
        << false;
    QTest::newRow("another amount")
        << glava + vrstice
        << glava + QByteArray("POD;87654321;40,01;01\r\nPOD;11111111;12,50;01\r\n") << false;
    QTest::newRow("a row fewer") << glava + vrstice
                                 << glava + QByteArray("POD;87654321;40,00;01\r\n") << false;
    QTest::newRow("rows in another order")
        << glava + vrstice
        << glava + QByteArray("POD;11111111;12,50;01\r\nPOD;87654321;40,00;01\r\n") << false;
}

void TestMailVsebina::istiSeznam() {
    QFETCH(QByteArray, prej);
    QFETCH(QByteArray, zdaj);
    QFETCH(bool, isti);
    // Each row expects the two digests to be equal exactly when isti is true.
    QCOMPARE(sha256Seznama(prej) == sha256Seznama(zdaj), isti);
    // 64 characters is the hex form of a 32-byte SHA-256 digest.
    QCOMPARE(sha256Seznama(prej).size(), 64);
}

// What the record of a list mail holds before it goes out: the list as the report shows it, the
// digest of the exact bytes attached, and the Message-ID as the mail's header carries it.
void TestMailVsebina::zapisOddaje() {
    WorkingState s;
    izpolniPodjetje(s);
    s.datum = QStringLiteral("15.01.2018");
    s.index = QStringLiteral("10");
    // The first entry is the list header; the others are rows of tax number and amount as the
    // report shows them.
    s.izpis = {"QXZ;12345678;15012018;010;F;0088012345678", "87654321;40,00", "11111111;12,55",
               "22222222;0,45"};
    const QByteArray bajti = cp1250("QXZ;12345678;15012018;010;F;0088012345678\r\n"
                                    "POD;87654321;40,00;01\r\nPOD;11111111;12,55;01\r\n"
                                    "POD;22222222;0,45;01\r\n");
    const Priponka priponka{QStringLiteral("12345678_junij.csv"), bajti};
    const QString id = novMessageId(s.email);
    // The record is built before sending, from the state, the attachment and the Message-ID that
    // the mail will use.
    const Oddaja o = oddajaSeznama(s, priponka, id);
    QCOMPARE(o.davcna, s.davcna);
    QCOMPARE(o.datum, s.datum);
    // Index "10" becomes "010", the same form imeArhiva gives.
    QCOMPARE(o.stevilka, QStringLiteral("010"));
    QCOMPARE(o.datoteka, QStringLiteral("12345678_junij.csv"));
    // Three rows follow the header line.
    QCOMPARE(o.vrstic, 3);
    // 40,00 + 12,55 + 0,45 = 53,00, written with a decimal comma.
    QCOMPARE(o.znesek, QStringLiteral("53,00"));
    // The digest covers the exact attached bytes, as lower-case hex.
    QCOMPARE(o.sha256, QString::fromLatin1(
                           QCryptographicHash::hash(bajti, QCryptographicHash::Sha256).toHex()));
    // The list digest is kept separately, so a resent list can be recognised.
    QCOMPARE(o.sha256Seznama, sha256Seznama(bajti));
    QCOMPARE(o.verzija, verzijaPrograma());
    // No server reply and no time exist yet, since nothing has been sent.
    QVERIFY(o.odgovor.isEmpty());
    QVERIFY(!o.cas.isValid());

    const QJsonObject m = beriMail(
        sestaviSporocilo(pripraviMailVsebino(s, QStringLiteral("prejem@zavarovalnica.si"), priponka,
                                             QDateTime::currentDateTime(), id, novaMeja())));
    // The same id is given to both, and the header carries it in angle brackets.
    QCOMPARE(o.messageId, m.value("message_id").toString());
    QVERIFY(o.messageId.startsWith(u'<') && o.messageId.endsWith(QStringLiteral("@cebelica.si>")));
}

// Why a send failed, in Slovenian, with the server's reply or the system's words; the password
// never shows, not even in base64 as a server may echo it.
void TestMailVsebina::razlogNeuspeha_data() {
    QTest::addColumn<int>("napaka"); // SmtpError
    QTest::addColumn<int>("koda");
    QTest::addColumn<QString>("odgovor");
    QTest::addColumn<QString>("podrobnost");
    QTest::addColumn<QString>("uporabnik");
    QTest::addColumn<QString>("razlog");
    const QString geslo = QStringLiteral("Skrivn0st!");
    const QString b64 = QString::fromLatin1(("\0ana\0" + geslo.toUtf8()).toBase64());
    // The reason joins the Slovenian message and the server reply with '\r'; the reply is shown as
    // the code, then the text.
    QTest::newRow("login refused")
        << int(SmtpError::AuthFailed) << 535 << "5.7.8 Authentication credentials invalid"
        << "every login mechanism was refused"
        << "ana"
        << "Strežnik je zavrnil prijavo; preverite uporabniško ime in geslo.\r"
           "Odgovor strežnika: 535 5.7.8 Authentication credentials invalid";
    // The password inside the reply text is replaced by ****.
    QTest::newRow("password echoed")
        << int(SmtpError::AuthFailed) << 535 << "5.7.8 Bad password " + geslo + " for ana"
        << ""
        << "ana"
        << "Strežnik je zavrnil prijavo; preverite uporabniško ime in "
           "geslo.\rOdgovor strežnika: 535 5.7.8 Bad password **** "
           "for ana";
    // The base64 token in the reply is also replaced by ****.
    QTest::newRow("password echoed in base64")
        << int(SmtpError::AuthFailed) << 535 << "5.7.8 Bad login " + b64 << ""
        << "ana"
        << "Strežnik je zavrnil prijavo; preverite uporabniško ime in geslo.\r"
           "Odgovor strežnika: 535 5.7.8 Bad login ****";
    // Host errors name the host from the settings and add the system's detail.
    QTest::newRow("host not found")
        << int(SmtpError::HostNotFound) << 0 << ""
        << "Host not found"
        << ""
        << "Strežnika za odhodno pošto \"smtp.podjetje.test\" ni mogoče najti.\r"
           "Sistemsko sporočilo: Host not found";
    // The timeout of 5000 ms is shown as 5 s, with the host and port from the settings.
    QTest::newRow("connect time-out") << int(SmtpError::ConnectTimeout) << 0 << ""
                                      << "no connection within 5000 ms"
                                      << ""
                                      << "Strežnik smtp.podjetje.test se na vratih 587 ni odzval v "
                                         "5 s.";
    // The same error gives different advice depending on whether a user name was set.
    QTest::newRow("no login without a user name")
        << int(SmtpError::NoAuthMechanism) << 0 << ""
        << "no usable login among: PLAIN"
        << ""
        << "Strežnik ne ponuja prijave brez uporabniškega imena; označite \"zahtevaj prijavo\" "
           "in vpišite uporabniško ime in geslo.";
    QTest::newRow("no login offered") << int(SmtpError::NoAuthMechanism) << 0 << ""
                                      << "the server offers no login"
                                      << "ana"
                                      << "Strežnik ne ponuja nobenega od podprtih načinov prijave.";
    QTest::newRow("STARTTLS refused")
        << int(SmtpError::StartTlsRefused) << 454 << "4.7.0 TLS not available"
        << ""
        << ""
        << "Strežnik je zavrnil zaščito STARTTLS.\rOdgovor strežnika: 454 4.7.0 TLS not "
           "available";
    // With no reply text, only the code follows "Odgovor strežnika:".
    QTest::newRow("recipient refused")
        << int(SmtpError::RecipientRefused) << 550 << ""
        << ""
        << ""
        << "Strežnik je zavrnil prejemnika prijava@zavarovalnica.test.\rOdgovor strežnika: 550";
}

void TestMailVsebina::razlogNeuspeha() {
    QFETCH(int, napaka);
    QFETCH(int, koda);
    QFETCH(QString, odgovor);
    QFETCH(QString, podrobnost);
    QFETCH(QString, uporabnik);
    QFETCH(QString, razlog);
    SmtpSettings n;
    n.host = QStringLiteral("smtp.podjetje.test");
    n.port = 587;
    n.connectTimeoutMs = 5000;
    n.username = uporabnik;
    n.password = QStringLiteral("Skrivn0st!");
    // A failed result built from the row's error, code, detail and reply, in member order.
    const SmtpResult izid{false, SmtpError(napaka), koda, podrobnost, odgovor};
    QCOMPARE(::razlogNeuspeha(izid, n, QStringLiteral("placila@podjetje.test"),
                              QStringLiteral("prijava@zavarovalnica.test")),
             razlog);
}

// Creates a main without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TestMailVsebina)
#include "tst_mailvsebina.moc"
