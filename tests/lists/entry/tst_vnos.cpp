/*
 * Unit tests, run under QtTest without a GUI, for manual entry of a payment list. They cover the
 * vnos functions that judge tax numbers and amounts, restore saved files and move cells through
 * the clipboard, and the grid model ModelVnosa that holds, edits, pastes and undoes rows. Each
 * data-driven test has a matching _data slot whose columns give inputs and expected results. Model
 * tests fill the grid either by typing through vpisi or by handing over processed lines through
 * predane. They then read it back through celica, vrsticeModela, noviSeznam or popravek, checking
 * marks, headers and the undo history on the way.
 */
#include "datoteke.h"
#include "modelvnosa.h"
#include "obdelava.h"
#include "vnos.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using testi::zapisi;

namespace {

// Header record that starts every handed-over list here; the tests only copy it whole into
// expected output and never read its fields.
const QString glava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");

// The grid rows that processing hands over for these payment lines.
MrezaVnosa predane(const QStringList &placila) {
    // The header is put first because the lines given to vrsticeMreze are indexed with 0 as the
    // header, the same indexing zaZneskom relies on.
    return vrsticeMreze(QStringList{glava} + placila);
}

// A model with the given rows typed in: tax number, amount, comment.
void vpisi(ModelVnosa &m, const QList<QStringList> &vrstice) {
    // Rows are added first so that every row index written below exists; a new model already holds
    // one row, as praznaMreza checks.
    while (m.vrstic() < vrstice.size())
        m.dodajVrstico(vnos::najvecVrstic);
    for (qsizetype i = 0; i < vrstice.size(); ++i)
        for (int s = 0; s < vrstice[i].size(); ++s)
            m.nastaviCelico(i, ModelVnosa::Davcna + s, vrstice[i][s]);
}

// Flattens each row to "tax|amount|comment" from columns 1 to 3, skipping the row number in column
// 0; an empty row comes out as "||".
QStringList vrsticeModela(const ModelVnosa &m) {
    QStringList r;
    for (qsizetype i = 0; i < m.vrstic(); ++i)
        r << m.celica(i, 1) + u'|' + m.celica(i, 2) + u'|' + m.celica(i, 3);
    return r;
}

// What followed the amounts, by the index of the list's lines (0: the header).
ZaZneskom zaZneskom(const QStringList &besedila) {
    ZaZneskom z;
    for (qsizetype i = 1; i < besedila.size(); ++i)
        z.nastavi(i, besedila[i]);
    return z;
}

} // namespace

// Each private slot is one test run by QTEST_GUILESS_MAIN; a slot with a matching _data slot runs
// once per row that slot adds.
class TstVnos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void davcnaOznacena_data() {
        QTest::addColumn<QString>("davcna");
        QTest::addColumn<bool>("oznacena");
        // "12345679" and the next row's "12345678" differ only in the last digit, so the check
        // digit alone decides the mark here.
        QTest::newRow("8 digits") << u"12345679"_qs << false;
        QTest::newRow("wrong check digit") << u"12345678"_qs << true;
        QTest::newRow("7 digits") << u"1234567"_qs << true;
        QTest::newRow("9 digits") << u"123456789"_qs << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blank inside") << u"1234 678"_qs << true;
        QTest::newRow("trailing blank") << u"1234567 "_qs << true;
        QTest::newRow("comma") << u"1234,678"_qs << true;
        QTest::newRow("semicolon") << u"1234;678"_qs << true;
        QTest::newRow("colon") << u"1234:678"_qs << true;
        // What processing sends to manual correction or names as a likely typo is marked.
        QTest::newRow("letters") << u"ABCDEFGH"_qs << true;
        // Eight digits are not enough: a leading 0 marks the number even though its length is
        // right.
        QTest::newRow("begins with 0") << u"02345676"_qs << true;
    }
    void davcnaOznacena() {
        QFETCH(QString, davcna);
        QFETCH(bool, oznacena);
        QCOMPARE(vnos::davcnaOznacena(davcna), oznacena);
    }

    void znesekOznacen_data() {
        QTest::addColumn<QString>("znesek");
        QTest::addColumn<bool>("oznacen");
        // Only an amount with exactly two digits after the comma stays unmarked; ",00" shows the
        // part before the comma may be empty.
        QTest::newRow("40,00") << u"40,00"_qs << false;
        QTest::newRow(",00") << u",00"_qs << false;
        QTest::newRow("one cent digit") << u"40,0"_qs << true;
        QTest::newRow("three cent digits") << u"40,000"_qs << true;
        QTest::newRow("no comma") << u"40"_qs << true;
        QTest::newRow("point") << u"40.00"_qs << true;
        QTest::newRow("empty") << QString() << true;
        // Only the first comma splits the amount, so "4,0,0" has the three characters "0,0" after
        // it and is marked.
        QTest::newRow("first comma counts") << u"4,0,0"_qs << true;
        QTest::newRow("two characters after the first comma, no number") << u"1,2,"_qs << true;
        QTest::newRow("thousands separator") << u"1.250,00"_qs << true;
        QTest::newRow("letter O") << u"4O,00"_qs << true;
    }
    void znesekOznacen() {
        QFETCH(QString, znesek);
        QFETCH(bool, oznacen);
        QCOMPARE(vnos::znesekOznacen(znesek), oznacen);
    }

    // The cases line up on the combined length of both fields: "1234" with "40,00" is 9 characters
    // and stays, "1234" with "1,0" is 7 and drops, an 8-digit tax number alone is 8 and stays.
    void vrsticaIzpade_data() {
        QTest::addColumn<QString>("davcna");
        QTest::addColumn<QString>("znesek");
        QTest::addColumn<bool>("izpade");
        QTest::newRow("both empty") << QString() << QString() << true;
        QTest::newRow("complete") << u"12345678"_qs << u"40,00"_qs << false;
        QTest::newRow("8-digit tax number, no amount") << u"12345678"_qs << QString() << false;
        QTest::newRow("4 digits and 40,00 (9 characters)") << u"1234"_qs << u"40,00"_qs << false;
        QTest::newRow("4 digits and 1,0 (7 characters)") << u"1234"_qs << u"1,0"_qs << true;
        QTest::newRow("7-digit tax number alone") << u"1234567"_qs << QString() << true;
        QTest::newRow("only an amount of 8 characters") << QString() << u"12345,00"_qs << false;
    }
    void vrsticaIzpade() {
        QFETCH(QString, davcna);
        QFETCH(QString, znesek);
        QFETCH(bool, izpade);
        QCOMPARE(vnos::vrsticaIzpade(davcna, znesek), izpade);
    }

    // A reminder comes only when the tax number is exactly 8 digits and the amount is marked or
    // empty. "12345678" fails the check digit in davcnaOznacena yet still counts here, so only its
    // form matters.
    void opomniNaZnesek_data() {
        QTest::addColumn<QString>("davcna");
        QTest::addColumn<QString>("znesek");
        QTest::addColumn<bool>("opomni");
        QTest::newRow("complete tax number, 40,0") << u"12345678"_qs << u"40,0"_qs << true;
        QTest::newRow("complete tax number, no amount") << u"12345678"_qs << QString() << true;
        QTest::newRow("complete tax number, 40,00") << u"12345678"_qs << u"40,00"_qs << false;
        QTest::newRow("incomplete tax number") << u"1234"_qs << u"40,0"_qs << false;
        QTest::newRow("tax number with a blank") << u"1234 678"_qs << u"40,0"_qs << false;
        QTest::newRow("9-digit tax number") << u"123456789"_qs << u"40,0"_qs << false;
    }
    void opomniNaZnesek() {
        QFETCH(QString, davcna);
        QFETCH(QString, znesek);
        QFETCH(bool, opomni);
        QCOMPARE(vnos::opomniNaZnesek(davcna, znesek), opomni);
    }

    // Expected rows are written as "tax|amount|comment" to match how obnoviVnos below flattens
    // each restored row.
    void obnoviVnos_data() {
        QTest::addColumn<QStringList>("datoteka");
        QTest::addColumn<QStringList>("vrstice"); // tax number|amount|comment
        QTest::newRow("processed list")
            << QStringList{glava, u"POD;12345678;40,00;03"_qs, u"POD;87654321;25,50;03"_qs}
            << QStringList{u"12345678|40,00|"_qs, u"87654321|25,50|"_qs};
        // In a processed list a field counts only when a ';' follows it: "40,00" at the line's end
        // is dropped and "POD;12345678" yields an empty row.
        QTest::newRow("field not closed by a further ;")
            << QStringList{glava, u"POD;12345678;40,00"_qs, u"POD;12345678"_qs}
            << QStringList{u"12345678||"_qs, u"||"_qs};
        // The line tag is matched without regard to case.
        QTest::newRow("tag in lower case") << QStringList{glava, u"pod;12345678;40,00;01"_qs}
                                           << QStringList{u"12345678|40,00|"_qs};
        // Confirmed in the grid but never processed (the processing dialog was cancelled).
        QTest::newRow("new manual list as written")
            << QStringList{QString(), u"12345678;40,00;Ana Novak"_qs, u"87654321;25,50;"_qs,
                           u"1234;1,00;x;y"_qs}
            << QStringList{u"12345678|40,00|Ana Novak"_qs, u"87654321|25,50|"_qs,
                           u"1234|1,00|x;y"_qs};
        // Corrected in the grid, but the repeated processing was cancelled.
        QTest::newRow("correction file")
            << QStringList{glava, u"12345678;40,00"_qs, u"123456789"_qs}
            << QStringList{u"12345678|40,00|"_qs, u"123456789||"_qs};
        QTest::newRow("header only") << QStringList{glava} << QStringList{};
        // Neither a lone header nor an empty file yields any row.
        QTest::newRow("empty file") << QStringList{} << QStringList{};
    }
    void obnoviVnos() {
        QFETCH(QStringList, datoteka);
        QFETCH(QStringList, vrstice);
        const vnos::ObnovljenVnos o = vnos::obnoviVnos(datoteka);
        QStringList dobljene;
        for (qsizetype i = 0; i < o.vrstice.size(); ++i)
            dobljene << o.vrstice[i].davcna().toString() + u'|' + o.vrstice[i].znesek().toString() +
                            u'|' + o.komentarji.value(i);
        QCOMPARE(dobljene, vrstice);
    }

    // The same file content is given in two encodings, and the function must decode the name "Žiga
    // Čeh" from either one.
    void obnoviVnosIzDatoteke_data() {
        QTest::addColumn<QByteArray>("bajti");
        QStringEncoder cp1250("windows-1250");
        QTest::newRow("windows-1250")
            << QByteArray("\r\n12345678;40,00;" + QByteArray(cp1250.encode(u"Žiga Čeh")) + "\r\n");
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF\r\n12345678;40,00;" + u"Žiga Čeh"_qs.toUtf8() + "\r\n");
    }
    void obnoviVnosIzDatoteke() {
        QFETCH(QByteArray, bajti);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pot = dir.filePath(u"rocni_vnos.csv"_qs);
        // zapisi writes the raw bytes unchanged, so the file holds exactly the encoding under
        // test.
        QVERIFY(zapisi(pot, bajti));
        const auto o = vnos::obnoviVnosIzDatoteke(pot);
        // The result tests false when nothing is restored, as the missing file "ni.csv" shows at
        // the end.
        QVERIFY(o);
        QCOMPARE(o->vrstice.size(), 1);
        QCOMPARE(o->vrstice[0].davcna(), u"12345678");
        QCOMPARE(o->vrstice[0].znesek(), u"40,00");
        QCOMPARE(o->komentarji.value(0), u"Žiga Čeh"_qs);
        QVERIFY(!vnos::obnoviVnosIzDatoteke(dir.filePath(u"ni.csv"_qs)));
    }

    // Clipboard text splits into rows on line breaks and into cells on tabs, or on semicolons when
    // no tab appears. Cells are trimmed of blanks.
    void razcleniOdlozisce_data() {
        QTest::addColumn<QString>("besedilo");
        QTest::addColumn<QList<QStringList>>("celice");
        QTest::newRow("spreadsheet rows")
            << u"12345678\t40,00\tAna\n87654321\t25,50\tBor\n"_qs
            << QList<QStringList>{{u"12345678"_qs, u"40,00"_qs, u"Ana"_qs},
                                  {u"87654321"_qs, u"25,50"_qs, u"Bor"_qs}};
        QTest::newRow("semicolons, CR LF")
            << u"12345678;40,00\r\n87654321;25,50"_qs
            << QList<QStringList>{{u"12345678"_qs, u"40,00"_qs}, {u"87654321"_qs, u"25,50"_qs}};
        QTest::newRow("a tab wins over semicolons")
            << u"Novak; Ana\t40,00"_qs << QList<QStringList>{{u"Novak; Ana"_qs, u"40,00"_qs}};
        QTest::newRow("blanks around cells")
            << u" 12345678 \t 40,00 "_qs << QList<QStringList>{{u"12345678"_qs, u"40,00"_qs}};
        // A final line break ends the last row without adding one, but the empty line before it
        // becomes a row with a single empty cell.
        QTest::newRow("empty cell and empty row")
            << u"12345678\t\n\n"_qs << QList<QStringList>{{u"12345678"_qs, QString()}, {QString()}};
        QTest::newRow("nothing") << QString() << QList<QStringList>{};
    }
    void razcleniOdlozisce() {
        QFETCH(QString, besedilo);
        QFETCH(QList<QStringList>, celice);
        QCOMPARE(vnos::razcleniOdlozisce(besedilo), celice);
    }

    // sestaviOdlozisce joins cells with tabs and ends every row with "\n", even after empty cells,
    // so parsing the text back restores the trailing empty cells too.
    void odlozisceTjaInNazaj() {
        const QList<QStringList> celice{{u"12345678"_qs, u"40,00"_qs, u"Ana Novak"_qs},
                                        {u"1234"_qs, QString(), QString()}};
        const QString besedilo = vnos::sestaviOdlozisce(celice);
        QCOMPARE(besedilo, u"12345678\t40,00\tAna Novak\n1234\t\t\n"_qs);
        QCOMPARE(vnos::razcleniOdlozisce(besedilo), celice);
    }

    // A new list opens with one empty row, numbered 1, with both value cells marked.
    void praznaMreza() {
        ModelVnosa m;
        QCOMPARE(m.rowCount(), 1);
        // Five columns: row number, tax number, amount, comment, and column 4, which shows
        // processing messages in a correction (see popravekPrikaze).
        QCOMPARE(m.columnCount(), 5);
        QCOMPARE(m.data(m.index(0, 0)).toString(), u"1"_qs);
        for (int s = 1; s <= 3; ++s)
            QCOMPARE(m.data(m.index(0, s)).toString(), QString());
        QVERIFY(m.data(m.index(0, 1), ModelVnosa::VlogaOznacena).toBool());
        QVERIFY(m.data(m.index(0, 2), ModelVnosa::VlogaOznacena).toBool());
        // The comment column is optional, so it is never marked even when empty.
        QVERIFY(!m.data(m.index(0, 3), ModelVnosa::VlogaOznacena).toBool());
    }

    void glaveInNamigi() {
        ModelVnosa m;
        const QStringList glave{u"#"_qs, u"Davčna št."_qs, u"Znesek"_qs,
                                u"Komentar (ime in priimek) - ni obvezno!"_qs};
        const QString namigDavcna = u"Vnesite 8-mestno davčno številko zaposlenega"_qs;
        const QString namigZnesek =
            u"Vnesite znesek plačane premije na dve decimalni mesti natančno (npr. 40,00)"_qs;
        const QStringList namigi{QString(), namigDavcna, namigZnesek, QString()};
        for (int s = 0; s < 4; ++s) {
            QCOMPARE(m.headerData(s, Qt::Horizontal).toString(), glave[s]);
            // The hint covers the column, heading included.
            QCOMPARE(m.headerData(s, Qt::Horizontal, Qt::ToolTipRole).toString(), namigi[s]);
            // Each body cell in row 0 carries the same hint as its heading.
            QCOMPARE(m.data(m.index(0, s), Qt::ToolTipRole).toString(), namigi[s]);
        }
    }

    void stolpecStevilkeJeStalen() {
        ModelVnosa m;
        // The number column has no flags at all, so it cannot be selected or edited, and setData
        // refuses it.
        QCOMPARE(m.flags(m.index(0, 0)), Qt::NoItemFlags);
        QVERIFY(!m.setData(m.index(0, 0), u"7"_qs));
        QCOMPARE(m.data(m.index(0, 0)).toString(), u"1"_qs);
        for (int s = 1; s <= 3; ++s)
            QVERIFY(m.flags(m.index(0, s)) & Qt::ItemIsEditable);
        QVERIFY(m.setData(m.index(0, 3), u"Ana"_qs));
        QCOMPARE(m.celica(0, 3), u"Ana"_qs);
    }

    // Adding rows stops at vnos::najvecVrstic, 100 by these expected counts, and removing stops at
    // one row.
    void mejeVrstic_data() {
        QTest::addColumn<int>("zacetnih");
        QTest::addColumn<int>("dodaj");
        QTest::addColumn<int>("odstrani");
        QTest::addColumn<int>("koncnih");
        QTest::newRow("add to 100") << 1 << 99 << 0 << 100;
        QTest::newRow("add at 100 changes nothing") << 1 << 150 << 0 << 100;
        QTest::newRow("remove at 1 changes nothing") << 1 << 0 << 1 << 1;
        QTest::newRow("remove down to 1") << 1 << 5 << 10 << 1;
    }
    void mejeVrstic() {
        QFETCH(int, zacetnih);
        QFETCH(int, dodaj);
        QFETCH(int, odstrani);
        QFETCH(int, koncnih);
        ModelVnosa m;
        QCOMPARE(m.vrstic(), zacetnih);
        for (int i = 0; i < dodaj; ++i)
            m.dodajVrstico(vnos::najvecVrstic);
        for (int i = 0; i < odstrani; ++i)
            m.odstraniVrstico();
        QCOMPARE(m.vrstic(), koncnih);
        QCOMPARE(m.rowCount(), koncnih);
        // Column 0 of the last row shows the row count, so numbering follows each row's position.
        QCOMPARE(m.data(m.index(koncnih - 1, 0)).toString(), QString::number(koncnih));
    }

    // Three filled rows and an empty one: an empty line for the header record, then the three
    // rows with their comments; `seznam` gets the rows without comments.
    void noviSeznam() {
        ModelVnosa m;
        vpisi(m, {{u"12345678"_qs, u"40,00"_qs, u"Ana Novak"_qs},
                  {QString(), QString(), QString()},
                  {u"87654321"_qs, u"25,50"_qs, QString()},
                  {u"11223344"_qs, u"30,00"_qs, u"Žiga Čeh"_qs}});
        // The empty second row is left out of both lists, and the rows after it close up.
        const NoviSeznam n = m.noviSeznam();
        // Each datoteka line has two semicolons, even when the comment is empty.
        QCOMPARE(n.datoteka, (QStringList{QString(), u"12345678;40,00;Ana Novak"_qs,
                                          u"87654321;25,50;"_qs, u"11223344;30,00;Žiga Čeh"_qs}));
        QCOMPARE(n.seznam,
                 (QStringList{u"12345678;40,00"_qs, u"87654321;25,50"_qs, u"11223344;30,00"_qs}));
    }

    void noviSeznamPoPravilihIzpada() {
        ModelVnosa m;
        vpisi(m, {{u"12345678"_qs, QString(), QString()},
                  {u"1234"_qs, u"40,00"_qs, QString()},
                  {u"1234"_qs, u"1,0"_qs, u"dropped"_qs}});
        // The third row has 7 characters in all, so it drops under vrsticaIzpade and takes its
        // comment with it. The first row has no amount yet stays as "12345678;".
        const NoviSeznam n = m.noviSeznam();
        QCOMPARE(n.seznam, (QStringList{u"12345678;"_qs, u"1234;40,00"_qs}));
        QCOMPARE(n.datoteka, (QStringList{QString(), u"12345678;;"_qs, u"1234;40,00;"_qs}));
    }

    // A row removed is not part of the confirmed list, and a row added in its place is empty.
    void odstranjenaVrsticaNiVSeznamu() {
        ModelVnosa m;
        m.nastaviVrstice(predane({u"12345678;40,00"_qs, u"87654321;25,50"_qs}));
        // The last row, 87654321, is the one removed.
        QVERIFY(m.odstraniVrstico());
        QCOMPARE(m.popravek({glava}), (QStringList{glava, u"12345678;40,00"_qs}));
        QVERIFY(m.dodajVrstico(vnos::najvecVrstic));
        // The row added back is empty, and an empty row adds nothing to the correction.
        QCOMPARE(m.celica(1, 1), QString());
        QCOMPARE(m.celica(1, 2), QString());
        QCOMPARE(m.popravek({glava}), (QStringList{glava, u"12345678;40,00"_qs}));
    }

    // A correction: the header record, then every kept row as tax number ";" amount, edited or
    // as handed over; comments never.
    void popravek() {
        ModelVnosa m;
        m.nastaviVrstice(
            predane({u"12345678;40,00"_qs, u"1234567;25,50"_qs, u"123456789;30,000"_qs,
                     u"11223344"_qs, u"1234;1,0"_qs, u"1234567"_qs, u";"_qs, u"1234;40,00"_qs}));
        // All eight handed-over lines become rows, including the empty ";" and the short ones.
        QCOMPARE(m.vrstic(), 8);
        m.nastaviCelico(1, 1, u"12345670"_qs);
        m.nastaviCelico(2, 2, u"30,00"_qs);
        // A comment typed into row 0 leaves the correction unchanged.
        m.nastaviCelico(0, 3, u"Ana Novak"_qs);
        const QStringList seznam{glava, u"12345678;40,00"_qs, u"1234567;25,50"_qs};
        // Only the first line of the given list is taken, as the header; the grid supplies the
        // rest. Row 1 shows its edited tax number and row 2 its edited amount. "1234;1,0",
        // "1234567" and ";" are left out because they drop.
        QCOMPARE(m.popravek(seznam),
                 (QStringList{glava, u"12345678;40,00"_qs, u"12345670;25,50"_qs,
                              u"123456789;30,00"_qs, u"11223344;"_qs, u"1234;40,00"_qs}));
        // With an empty list there is no header, and the rest is the same.
        QCOMPARE(m.popravek({}), m.popravek(seznam).mid(1));
    }

    // Tax numbers of 7 and 9 digits arrive whole and marked.
    void oznacevanjePopravka_data() {
        QTest::addColumn<QString>("vrstica");
        QTest::addColumn<QString>("davcna");
        QTest::addColumn<QString>("znesek");
        QTest::addColumn<bool>("davcnaOznacena");
        QTest::addColumn<bool>("znesekOznacen");
        QTest::newRow("7 digits") << u"1234567;40,00"_qs << u"1234567"_qs << u"40,00"_qs << true
                                  << false;
        QTest::newRow("9 digits") << u"123456789;40,00"_qs << u"123456789"_qs << u"40,00"_qs << true
                                  << false;
        QTest::newRow("three cent digits")
            << u"12345679;40,000"_qs << u"12345679"_qs << u"40,000"_qs << false << true;
        QTest::newRow("amount with a letter")
            << u"12345679;4O,00"_qs << u"12345679"_qs << u"4O,00"_qs << false << true;
        QTest::newRow("wrong check digit")
            << u"12345678;40,00"_qs << u"12345678"_qs << u"40,00"_qs << true << false;
        // A long run of digits arrives in the amount cell unchanged and marked.
        QTest::newRow("raw DAT digits") << u"12345679;000000000004000001"_qs << u"12345679"_qs
                                        << u"000000000004000001"_qs << false << true;
        // A line with no semicolon is all tax number, and the empty amount is marked as well.
        QTest::newRow("no semicolon")
            << u"123456789"_qs << u"123456789"_qs << QString() << true << true;
    }
    void oznacevanjePopravka() {
        QFETCH(QString, vrstica);
        QFETCH(QString, davcna);
        QFETCH(QString, znesek);
        QFETCH(bool, davcnaOznacena);
        QFETCH(bool, znesekOznacen);
        ModelVnosa m;
        m.nastaviVrstice(predane({vrstica}));
        QCOMPARE(m.data(m.index(0, 1)).toString(), davcna);
        QCOMPARE(m.data(m.index(0, 2)).toString(), znesek);
        QCOMPARE(m.data(m.index(0, 1), ModelVnosa::VlogaOznacena).toBool(), davcnaOznacena);
        QCOMPARE(m.data(m.index(0, 2), ModelVnosa::VlogaOznacena).toBool(), znesekOznacen);
        // Typing valid values clears both marks, so marks follow each edit rather than only the
        // handed-over text.
        m.setData(m.index(0, 1), u"12345679"_qs);
        m.setData(m.index(0, 2), u"40,00"_qs);
        QVERIFY(!m.data(m.index(0, 1), ModelVnosa::VlogaOznacena).toBool());
        QVERIFY(!m.data(m.index(0, 2), ModelVnosa::VlogaOznacena).toBool());
    }

    void celicaSporociSpremembo() {
        ModelVnosa m;
        QSignalSpy spremembe(&m, &QAbstractItemModel::dataChanged);
        m.setData(m.index(0, 2), u"40,00"_qs);
        QCOMPARE(spremembe.size(), 1);
        // Only the first argument of the one dataChanged signal is checked, the top-left index of
        // the changed cell.
        QCOMPARE(spremembe[0][0].toModelIndex(), m.index(0, 2));
    }

    void prilepi_data() {
        QTest::addColumn<int>("zacetnih");
        QTest::addColumn<int>("vrstica");
        QTest::addColumn<int>("prilepljenih");
        QTest::addColumn<int>("koncnih");
        // The paste starts at column 1 of row vrstica. The grid grows as far as the pasted rows
        // reach, even past the 100 that dodajVrstico stops at.
        QTest::newRow("new list grows") << 1 << 0 << 3 << 3;
        QTest::newRow("past 100 rows, nothing dropped") << 1 << 0 << 120 << 120;
        QTest::newRow("from row 98") << 98 << 97 << 10 << 107;
        // Rows 1 and 2 already exist in a 5-row grid, so the count stays 5.
        QTest::newRow("inside the rows there are") << 5 << 1 << 2 << 5;
        // From row 97 of 98, ten rows end at row 106, so the grid has 107 rows.
        QTest::newRow("a list already over 100") << 101 << 100 << 2 << 102;
    }
    void prilepi() {
        QFETCH(int, zacetnih);
        QFETCH(int, vrstica);
        QFETCH(int, prilepljenih);
        QFETCH(int, koncnih);
        ModelVnosa m;
        // An empty grid handed over with a row count gives that many empty rows.
        m.nastaviVrstice(MrezaVnosa(), zacetnih);
        QList<QStringList> celice;
        for (int i = 0; i < prilepljenih; ++i)
            celice << QStringList{QStringLiteral("%1").arg(10000000 + i), u"40,00"_qs};
        QCOMPARE(m.prilepi(vrstica, 1, celice), prilepljenih);
        QCOMPARE(m.vrstic(), koncnih);
        QCOMPARE(m.rowCount(), koncnih);
        QCOMPARE(m.celica(vrstica, 1), u"10000000"_qs);
        QCOMPARE(m.celica(vrstica + prilepljenih - 1, 1),
                 QString::number(10000000 + prilepljenih - 1));
        QCOMPARE(m.celica(vrstica + prilepljenih - 1, 2), u"40,00"_qs);
        // One step undoes the whole paste, the rows it added included.
        QVERIFY(m.razveljavi());
        QCOMPARE(m.vrstic(), zacetnih);
        QCOMPARE(m.celica(vrstica, 1), QString());
        // Undoing the only step brings the history back to its start, which counts as unchanged.
        QVERIFY(!m.spremenjen());
    }

    // Cells beyond the last column a new list takes join the comment; nothing is lost.
    void prilepiOdSrede() {
        ModelVnosa m;
        m.nastaviVrstice(predane({u"12345678;40,00"_qs, u"87654321;25,50"_qs}));
        // Pasting at the amount puts "30,00" there and "Bor" in the comment. "Kos" and "001" fall
        // past the comment and are joined to it with blanks.
        QCOMPARE(m.prilepi(1, 2, {{u"30,00"_qs, u"Bor"_qs, u"Kos"_qs, u"001"_qs}}), 1);
        QCOMPARE(vrsticeModela(m),
                 (QStringList{u"12345678|40,00|"_qs, u"87654321|30,00|Bor Kos 001"_qs}));
        // Pasting from the comment column joins "Novak" to "Ana" with a blank.
        QCOMPARE(m.prilepi(0, 3, {{u"Ana"_qs, u"Novak"_qs}}), 1);
        QCOMPARE(m.celica(0, 3), u"Ana Novak"_qs);
    }

    // A correction shows, read only, what followed each amount and the messages of each row's
    // block from this processing; earlier blocks are not this grid's.
    void popravekPrikaze() {
        // Messages come in blocks: a "#n: " line naming row n counted from 1, its messages, then
        // an empty line. The last argument of nastaviPopravek, 3, starts the scan at index 3, so
        // the "#2" block at index 0 is skipped.
        const QStringList napake{u"#2: "_qs,    u"Starejša napaka."_qs,
                                 QString(),     u"#1: "_qs,
                                 u"Prva."_qs,   u"Druga."_qs,
                                 QString(),     u"#3: "_qs,
                                 u"Tretja."_qs, QString()};
        ModelVnosa m;
        m.nastaviPopravek(
            vrsticeMreze(
                QStringList{glava, u"1234567;40,00"_qs, u"87654321;25,50"_qs, u"11223344;1,00"_qs},
                zaZneskom({QString(), u"Ana Novak"_qs, QString(), u"001;Bor Kos"_qs})),
            napake, 3);
        QVERIFY(m.jePopravek());
        // In a correction only the tax number and amount stay editable, so the last editable
        // column is the amount.
        QCOMPARE(m.zadnjiUrejiv(), int(ModelVnosa::Znesek));
        QCOMPARE(m.headerData(3, Qt::Horizontal).toString(), u"Za zneskom v datoteki"_qs);
        QCOMPARE(m.headerData(4, Qt::Horizontal).toString(), u"Napake pri obdelavi"_qs);
        QCOMPARE(m.celica(0, 3), u"Ana Novak"_qs);
        QCOMPARE(m.celica(2, 3), u"001;Bor Kos"_qs);
        // A block's messages are joined with a blank in the cell and with a line break in the
        // hint.
        QCOMPARE(m.celica(0, 4), u"Prva. Druga."_qs);
        QCOMPARE(m.data(m.index(0, 4), Qt::ToolTipRole).toString(), u"Prva.\nDruga."_qs);
        // Row 1 gets nothing because its "#2" block lies before index 3.
        QCOMPARE(m.celica(1, 4), QString());
        QCOMPARE(m.sporocilaVrstice(2), QStringList{u"Tretja."_qs});
        for (int s : {3, 4}) {
            QVERIFY(!(m.flags(m.index(0, s)) & Qt::ItemIsEditable));
            QVERIFY(!m.setData(m.index(0, s), u"x"_qs));
        }
        // nastaviCelico also leaves the read-only column alone and records no change.
        m.nastaviCelico(0, 3, u"x"_qs);
        QCOMPARE(m.celica(0, 3), u"Ana Novak"_qs);
        QVERIFY(!m.spremenjen());
        // Neither goes into the correction.
        QCOMPARE(m.popravek({glava}), (QStringList{glava, u"1234567;40,00"_qs, u"87654321;25,50"_qs,
                                                   u"11223344;1,00"_qs}));
        // A new list has its comment back and no messages.
        m.izprazni();
        QVERIFY(!m.jePopravek());
        QCOMPARE(m.headerData(3, Qt::Horizontal).toString(),
                 u"Komentar (ime in priimek) - ni obvezno!"_qs);
        // Column 4 is empty again once the grid is a new list.
        QCOMPARE(m.celica(0, 4), QString());
    }

    void blokiNapak() {
        const QStringList napake{u"#1: "_qs, u"a"_qs,    QString(),  u"#12: "_qs, u"b"_qs,  u"c"_qs,
                                 QString(),  u"#x: "_qs, u"#0: "_qs, u"# 4: "_qs, u"#5:"_qs};
        // Only "#1: " at index 0 and "#12: " at index 3 count as markers, giving rows 0 and 11
        // with first messages at indexes 1 and 4. "#x: ", "#0: ", "# 4: " and "#5:" are not
        // accepted. Starting at index 3 leaves one block, and starting past the end leaves none.
        const std::vector<vnos::ZacetekBloka> b = vnos::blokiNapak(napake, 0);
        QCOMPARE(b.size(), size_t(2));
        QCOMPARE(b[0].vrstica, 0);
        QCOMPARE(b[0].prvoSporocilo, 1);
        QCOMPARE(b[1].vrstica, 11);
        QCOMPARE(b[1].prvoSporocilo, 4);
        QCOMPARE(vnos::blokiNapak(napake, 3).size(), size_t(1));
        QVERIFY(vnos::blokiNapak(napake, 99).empty());
    }

    // The arguments are grid rows, first pasted row, pasted row count, first pasted column, last
    // editable column and pasted column count; the result is a message only when the paste does
    // not fit.
    void zavrnitevLepljenja_data() {
        QTest::addColumn<int>("vseh");
        QTest::addColumn<int>("odVrstice");
        QTest::addColumn<int>("vrstic");
        QTest::addColumn<int>("odStolpca");
        QTest::addColumn<int>("stolpcev");
        QTest::addColumn<QString>("sporocilo"); // empty: the paste fits
        const QString vrstice =
            u"Vrstic ni mogoče prilepiti: pri popravljanju seznama mreža ne dobi novih vrstic.\r"
            u"Vrstic v odložišču: %1\rVrstic od izbrane do konca mreže: %2\r"
            u"Neprilepljenih vrstic bi bilo: %3"_qs;
        const QString stolpci =
            u"Stolpcev ni mogoče prilepiti: pri popravljanju seznama se spreminjata le davčna "
            u"številka in znesek.\rStolpcev v odložišču: %1\rStolpcev od izbranega do zneska: "
            u"%2\rNeprilepljenih stolpcev bi bilo: %3"_qs;
        const QString konec = u"\r\rNič ni prilepljeno."_qs;
        QTest::newRow("fits exactly") << 5 << 3 << 2 << 1 << 2 << QString();
        QTest::newRow("amounts only") << 5 << 0 << 5 << 2 << 1 << QString();
        // Rows from row 3 to the end of 5 are 2, so 3 rows leave 1 unpasted.
        QTest::newRow("one row too many")
            << 5 << 3 << 3 << 1 << 2 << vrstice.arg(3).arg(2).arg(1) + konec;
        QTest::newRow("a million rows into five")
            << 5 << 0 << 1000000 << 1 << 2 << vrstice.arg(1000000).arg(5).arg(999995) + konec;
        // With the amount in column 2, columns 1 and 2 take two cells, so a third leaves one over.
        QTest::newRow("a name column")
            << 5 << 0 << 2 << 1 << 3 << stolpci.arg(3).arg(2).arg(1) + konec;
        QTest::newRow("from the amount, two columns")
            << 5 << 0 << 1 << 2 << 2 << stolpci.arg(2).arg(1).arg(1) + konec;
        // From column 3 no editable column remains, so the message counts 0 available.
        QTest::newRow("from a column shown only")
            << 5 << 0 << 1 << 3 << 1 << stolpci.arg(1).arg(0).arg(1) + konec;
        // The row message comes first, then a blank line, then the column message, then the
        // closing line.
        QTest::newRow("both") << 2 << 1 << 2 << 1 << 3
                              << vrstice.arg(2).arg(1).arg(1) + u"\r\r"_qs +
                                     stolpci.arg(3).arg(2).arg(1) + konec;
    }
    void zavrnitevLepljenja() {
        QFETCH(int, vseh);
        QFETCH(int, odVrstice);
        QFETCH(int, vrstic);
        QFETCH(int, odStolpca);
        QFETCH(int, stolpcev);
        QFETCH(QString, sporocilo);
        // value_or turns "no message" into an empty string, matching the empty sporocilo of the
        // fitting rows.
        QCOMPARE(vnos::zavrnitevLepljenja(vseh, odVrstice, vrstic, odStolpca, ModelVnosa::Znesek,
                                          stolpcev)
                     .value_or(QString()),
                 sporocilo);
    }

    // Each change is one step: undone and done again in order, the grid's rows and cells back
    // as they were at each point; a new change drops what was undone.
    void zgodovina() {
        ModelVnosa m;
        m.nastaviVrstice(predane({u"1234567;40,00"_qs, u"87654321;25,5"_qs}));
        // korakUveljavljen is raised when a step is undone, and its arguments are checked below.
        QSignalSpy koraki(&m, &ModelVnosa::korakUveljavljen);
        QVERIFY(!m.lahkoRazveljavi());
        const QStringList zacetek = vrsticeModela(m);

        // Four steps follow: this edit, the row removed, the row added, and the paste; the
        // repeated edit with the same text adds none.
        m.nastaviCelico(0, 1, u"12345670"_qs);
        m.nastaviCelico(0, 1, u"12345670"_qs); // the same text: no step
        const QStringList poUrejanju = vrsticeModela(m);
        QVERIFY(m.odstraniVrstico());
        const QStringList poOdstranitvi = vrsticeModela(m);
        QVERIFY(m.dodajVrstico(vnos::najvecVrstic));
        QCOMPARE(m.prilepi(1, 1, {{u"11111111"_qs, u"1,00"_qs}, {u"22222222"_qs, u"2,00"_qs}}), 2);
        const QStringList poLepljenju = vrsticeModela(m);
        QCOMPARE(poLepljenju,
                 (QStringList{u"12345670|40,00|"_qs, u"11111111|1,00|"_qs, u"22222222|2,00|"_qs}));
        QVERIFY(m.spremenjen());

        QVERIFY(m.razveljavi()); // the paste
        QCOMPARE(vrsticeModela(m), (QStringList{u"12345670|40,00|"_qs, u"||"_qs}));
        // The first argument is 1 after the paste at row 1 is undone, and 0 after the edit of row
        // 0 is undone below.
        QCOMPARE(koraki.last().at(0).value<qsizetype>(), 1);
        QVERIFY(m.razveljavi()); // the row added
        QCOMPARE(vrsticeModela(m), poOdstranitvi);
        QVERIFY(m.razveljavi()); // the row removed comes back with its handed-over line
        QCOMPARE(vrsticeModela(m), poUrejanju);
        // The restored row brings back its handed-over line "87654321;25,5", so the correction
        // shows that amount as it arrived.
        QCOMPARE(m.popravek({glava}),
                 (QStringList{glava, u"12345670;40,00"_qs, u"87654321;25,5"_qs}));
        QVERIFY(m.razveljavi());
        QCOMPARE(vrsticeModela(m), zacetek);
        QCOMPARE(koraki.last().at(0).value<qsizetype>(), 0);
        QCOMPARE(koraki.last().at(1).toInt(), 1);
        QVERIFY(!m.razveljavi());
        QVERIFY(!m.spremenjen());

        // Exactly four steps can be done again, matching the four made above.
        for (int i = 0; i < 4; ++i)
            QVERIFY(m.ponovi());
        QVERIFY(!m.ponovi());
        QCOMPARE(vrsticeModela(m), poLepljenju);

        QVERIFY(m.razveljavi());
        QVERIFY(m.razveljavi());
        // After the paste and the added row are undone, this new edit drops both from the redo
        // list.
        m.nastaviCelico(0, 2, u"41,00"_qs);
        QVERIFY(!m.lahkoPonovi());
        QCOMPARE(vrsticeModela(m), (QStringList{u"12345670|41,00|"_qs}));

        // Discarding returns to the opening rows and clears redo as well.
        m.zavrziSpremembe();
        QCOMPARE(vrsticeModela(m), zacetek);
        QVERIFY(!m.spremenjen());
        QVERIFY(!m.lahkoPonovi());
    }

    // The history counts from the rows the window opened with.
    void nespremenjen() {
        ModelVnosa m;
        m.nastaviCelico(0, 3, u"Ana"_qs);
        QVERIFY(m.spremenjen());
        // From here the current rows are the starting point: there is no step to undo and the cell
        // keeps "Ana".
        m.oznaciNespremenjen();
        QVERIFY(!m.spremenjen());
        QVERIFY(!m.razveljavi());
        QCOMPARE(m.celica(0, 3), u"Ana"_qs);
        m.nastaviCelico(0, 3, u"Bor"_qs);
        // Discarding goes back to "Ana" from the new starting point, not to the empty grid.
        m.zavrziSpremembe();
        QCOMPARE(m.celica(0, 3), u"Ana"_qs);
        m.nastaviCelico(0, 1, u"12345678"_qs);
        // Handing over a correction replaces rows and history, so the grid counts as unchanged.
        m.nastaviPopravek(predane({u"12345678;40,00"_qs}));
        QVERIFY(!m.spremenjen());
    }

    void celiceZaOdlozisce() {
        ModelVnosa m;
        vpisi(m, {{u"12345678"_qs, u"40,00"_qs, u"Ana"_qs}, {u"87654321"_qs, u"25,50"_qs}});
        // The arguments are first row, first column, last row and last column, all inclusive; row
        // 1 has no comment, so that cell is empty.
        QCOMPARE(m.celice(0, 2, 1, 3),
                 (QList<QStringList>{{u"40,00"_qs, u"Ana"_qs}, {u"25,50"_qs, QString()}}));
        // A last row past the end is cut to the rows the grid has.
        QCOMPARE(m.celice(1, 1, 5, 1), (QList<QStringList>{{u"87654321"_qs}}));
    }

    // Emptying after a correction leaves no trace of the handed-over rows or the edits.
    void izpraznitev() {
        ModelVnosa m;
        m.nastaviVrstice(predane({u"12345678;40,00"_qs, u"87654321;25,50"_qs}));
        m.nastaviCelico(0, 3, u"Ana"_qs);
        m.izprazni();
        // One empty row remains, as in a new grid.
        QCOMPARE(vrsticeModela(m), QStringList{u"||"_qs});
    }
};

// The generated main runs the tests without a GUI. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstVnos)
#include "tst_vnos.moc"
