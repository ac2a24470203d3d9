/*
 * Tests each step of CSV processing on its own, driven by a _data table per step. vprasanjaGlave
 * gets a header parsed by preberiGlavoCSV. ocistiSeznam cleans whole lists, with or without
 * collecting text after the amount. urediPodpicja and zaZneskomVrstice find the text after the
 * amount. davcnaVrstice splits off the tax number, znesekVrstice takes the amount field,
 * popraviZnesek corrects it through a recorded question callback, and nacrtVrstice reads the plan
 * code. Each test compares the step's output with the expected column.
 */
#include "koraki.h"
#include "listformat.h"
#include "obdelava.h"
#include "workingstate.h"

#include <QTest>

// The steps of CSV processing one by one: the header questions, the cleaning, and each row's
// tax number, amount and plan code.
class TestKoraki : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerQuestions_data();
    void headerQuestions();
    void cleaning_data();
    void cleaning();
    void textAfterAmount_data();
    void textAfterAmount();
    void cleaningKeepsTextAfterAmount();
    void taxNumber_data();
    void taxNumber();
    void amountField_data();
    void amountField();
    void amountCorrection_data();
    void amountCorrection();
    void planCode_data();
    void planCode();
};

// Payer 0 and 1 expect code F with prefix 0088, and payer 2 expects P with 0087. When several
// fields differ, the questions come in the order tax number, date, payment type, contract.
void TestKoraki::headerQuestions_data() {
    QTest::addColumn<QString>("glava");
    QTest::addColumn<int>("placnik");
    QTest::addColumn<QStringList>("zacetki"); // how each question asked begins
    const QString davcna = QStringLiteral("Davčna številka podjetja");
    const QString datum = QStringLiteral("Datum plačila");
    const QString vrsta = QStringLiteral("Vrsta plačila");
    const QString pogodba = QStringLiteral("Številka pogodbe");
    QTest::newRow("matching employer")
        << "QXZ;12345678;15022018;01;F;0088123456789" << 0 << QStringList();
    QTest::newRow("matching from gross pay")
        << "QXZ;12345678;15022018;01;F;0088123456789" << 1 << QStringList();
    QTest::newRow("matching individual")
        << "QXZ;12345678;15022018;01;P;0087123456789" << 2 << QStringList();
    QTest::newRow("tax number") << "QXZ;12345679;15022018;01;F;0088123456789" << 0
                                << QStringList{davcna};
    QTest::newRow("date") << "QXZ;12345678;16022018;01;F;0088123456789" << 0 << QStringList{datum};
    QTest::newRow("F code for an individual")
        << "QXZ;12345678;15022018;01;F;0088123456789" << 2 << QStringList{vrsta};
    // A P code with its 0087 prefix raises only the payment-type question, not the contract
    // question as well.
    QTest::newRow("P code for the employer")
        << "QXZ;12345678;15022018;01;P;0087123456789" << 0 << QStringList{vrsta};
    QTest::newRow("contract") << "QXZ;12345678;15022018;01;F;0088123456780" << 0
                              << QStringList{pogodba};
    QTest::newRow("all four in order") << "QXZ;12345679;16022018;01;P;0087123456780" << 0
                                       << QStringList{davcna, datum, vrsta, pogodba};
    // The blank is not trimmed from the tax number field, so " 12345678" counts as a different tax
    // number.
    QTest::newRow("blank before the tax number")
        << "QXZ; 12345678;15022018;01;F;0088123456789" << 0 << QStringList{davcna};
}

void TestKoraki::headerQuestions() {
    QFETCH(QString, glava);
    QFETCH(int, placnik);
    QFETCH(QStringList, zacetki);
    WorkingState s;
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = placnik;
    const QStringList vprasanja = vprasanjaGlave(preberiGlavoCSV(glava), s);
    QCOMPARE(vprasanja.size(), zacetki.size());
    for (qsizetype i = 0; i < vprasanja.size(); ++i) {
        QVERIFY2(vprasanja[i].startsWith(zacetki[i]), qPrintable(vprasanja[i]));
        // Each question ends with a carriage return and the prompt asking whether to continue.
        QVERIFY(vprasanja[i].endsWith(QStringLiteral("\rŽelite nadaljevati?")));
    }
}

// Cleaning removes blanks and quotes inside lines. It drops empty lines and separator-only lines,
// and every other line shorter than 9 characters, but the header always stays.
void TestKoraki::cleaning_data() {
    QTest::addColumn<QStringList>("vhod");
    QTest::addColumn<QStringList>("izhod");
    QTest::newRow("header cleaned too")
        << QStringList{"QXZ; 1;2 ", "87654326;40,00"} << QStringList{"QXZ;1;2", "87654326;40,00"};
    QTest::newRow("short header stays") << QStringList{"Q"} << QStringList{"Q"};
    QTest::newRow("blank and separator lines go")
        << QStringList{"H", "", ";;;;", "  ", "87654326;40,00"}
        << QStringList{"H", "87654326;40,00"};
    QTest::newRow("8 characters go, 9 stay")
        << QStringList{"H", "1234;678", "1234;6789"} << QStringList{"H", "1234;6789"};
    // "1 2 3 4;6 7 8" cleans to "1234;678", which has 8 characters, and "\"1234\";\"67\"" cleans
    // to "1234;67". Both are dropped, so the length is counted after cleaning.
    QTest::newRow("length counted after cleaning")
        << QStringList{"H", "1 2 3 4;6 7 8", "\"1234\";\"67\""} << QStringList{"H"};
    // After a short line is dropped the next line is still checked, so a run of short lines goes
    // entirely, as does a short last line.
    QTest::newRow("consecutive short lines")
        << QStringList{"H", "a", "b", "c", "87654326;1,00", "d"}
        << QStringList{"H", "87654326;1,00"};
}

void TestKoraki::cleaning() {
    QFETCH(QStringList, vhod);
    ocistiSeznam(vhod);
    QTEST(vhod, "izhod");
}

// The text after the amount is taken from the original line, so blanks inside names survive.
// Blanks and control characters at its ends are trimmed. The cleaned line is used to find where
// the amount ends.
void TestKoraki::textAfterAmount_data() {
    QTest::addColumn<QString>("vrstica");
    QTest::addColumn<QString>("za");
    QTest::newRow("nothing after the amount") << "87654321;40,00"
                                              << "";
    QTest::newRow("plan code") << "POD;87654321;40,00;001"
                               << "001";
    QTest::newRow("name keeps its blank") << "87654321;40,00;Žiga Čuk"
                                          << "Žiga Čuk";
    QTest::newRow("name and plan") << "POD;87654321;40,00;001;Ana Marija Novak"
                                   << "001;Ana Marija Novak";
    QTest::newRow("blanks in the tax number and around fields")
        << " 8765 4321 ; 40,00 ;  Ana Novak  "
        << "Ana Novak";
    // ";; ;" counts as one separator, so 40,00 is still the second field. The separators after the
    // name are kept.
    QTest::newRow("run of separators with blanks counts once") << "87654321;; ;40,00; ;;Ana Novak;;"
                                                               << "Ana Novak;;";
    QTest::newRow("quoted fields") << "\"87654321\";\"40,00\";\"Ana Novak\""
                                   << "\"Ana Novak\"";
    QTest::newRow("quotes alone between separators keep both") << "87654321;40,00;\";Ana Novak"
                                                               << "\";Ana Novak";
    // With an empty first field, 87654321 is taken as the tax number and 40,00 as the amount
    // position, so everything from 40,00 on is returned.
    QTest::newRow("empty first field: the next one is the amount") << ";87654321;40,00;Ana"
                                                                   << "40,00;Ana";
    // An empty quoted amount makes the amount the whole rest of the line, so nothing follows it.
    QTest::newRow("empty amount field: the amount is the whole rest") << "87654321;\"\";40,00;Ana"
                                                                      << "";
    QTest::newRow("trailing separator only") << "87654321;40,00;"
                                             << "";
    QTest::newRow("trailing control characters") << "87654321;40,00;Ana Novak\t\r"
                                                 << "Ana Novak";
    QTest::newRow("tab inside a field stays") << "87654321;40,00;Ana\tNovak"
                                              << "Ana\tNovak";
}

void TestKoraki::textAfterAmount() {
    QFETCH(QString, vrstica);
    const QString ociscena = urediPodpicja(vrstica);
    // The result is converted with toString() before the comparison, so only its characters count.
    QTEST(zaZneskomVrstice(vrstica, ociscena).toString(), "za");
}

// The cleaning keeps what followed the amount at the index of its line, short lines dropped.
void TestKoraki::cleaningKeepsTextAfterAmount() {
    // The list mixes a row with a name, a separator-only line, a row with nothing after the
    // amount, an empty line, and a row with a plan code and a name.
    QStringList seznam{"QXZ;12345678;15022018;01;F;0088123456789",
                       "87654321;40,00;Ana Novak",
                       ";;;",
                       "11223344;25,50",
                       "",
                       "55667788;30,00;001;Bor Kos"};
    ZaZneskom za;
    // za is filled during the same pass, with one entry for each line that is kept.
    ocistiSeznam(seznam, &za);
    // The blanks inside names are removed in the cleaned rows, while za keeps them.
    QCOMPARE(seznam,
             (QStringList{"QXZ;12345678;15022018;01;F;0088123456789", "87654321;40,00;AnaNovak",
                          "11223344;25,50", "55667788;30,00;001;BorKos"}));
    QStringList po;
    for (qsizetype i = 0; i < 4; ++i)
        po << za.at(i).toString();
    // The header and the row with nothing after its amount give null entries.
    QCOMPARE(po, (QStringList{QString(), "Ana Novak", QString(), "001;Bor Kos"}));

    // A second cleaning starts afresh.
    QStringList bez{"H", "87654321;40,00"};
    // za is reused on purpose. Entries at indexes 1 and 3 from the first list must not survive
    // into the second.
    ocistiSeznam(bez, &za);
    QCOMPARE(za.at(1), QStringView());
    QCOMPARE(za.at(3), QStringView());
}

// The first field is the tax number unless it reads POD in any case, in which case the second
// field is. A first field is upper-cased, including non-ASCII letters, but a field after POD stays
// as written. The remainder starts after the tax number's separator.
void TestKoraki::taxNumber_data() {
    QTest::addColumn<QString>("vrstica");
    QTest::addColumn<QString>("davcna");
    QTest::addColumn<bool>("brezDavcne"); // the row holds no tax number field at all
    QTest::addColumn<QString>("ostanek");
    QTest::addColumn<int>("napaka"); // NapakaDavcne
    constexpr int brez = int(NapakaDavcne::Brez);
    constexpr int dolzina = int(NapakaDavcne::Dolzina);
    constexpr int znak = int(NapakaDavcne::Znak);
    constexpr int kontrolna = int(NapakaDavcne::KontrolnaStevka);
    QTest::newRow("plain") << "87654326;40,00;001"
                           << "87654326" << false << "40,00;001" << brez;
    QTest::newRow("POD field") << "POD;87654326;40,00;001"
                               << "87654326" << false << "40,00;001" << brez;
    QTest::newRow("pod in lower case") << "pod;87654326;40,00"
                                       << "87654326" << false << "40,00" << brez;
    QTest::newRow("Pod mixed case") << "Pod;87654326;40,00"
                                    << "87654326" << false << "40,00" << brez;
    QTest::newRow("first field upper-cased") << "abcdefgh;40,00"
                                             << "ABCDEFGH" << false << "40,00" << znak;
    QTest::newRow("after POD as written") << "POD;abcdefgh;40,00"
                                          << "abcdefgh" << false << "40,00" << znak;
    QTest::newRow("non-ASCII upper-cased") << "čšžčšžčš;1,00"
                                           << "ČŠŽČŠŽČŠ" << false << "1,00" << znak;
    // 87654326 passes the check-digit test in these rows and 87654321 fails it.
    QTest::newRow("wrong check digit") << "87654321;40,00"
                                       << "87654321" << false << "40,00" << kontrolna;
    QTest::newRow("nine digits") << "876543260;40,00"
                                 << "876543260" << false << "40,00" << dolzina;
    QTest::newRow("seven digits") << "8765432;40,00"
                                  << "8765432" << false << "40,00" << dolzina;
    // With no separator after the candidate field, there is no tax field at all. The whole rest
    // becomes the remainder and the error is the length error.
    QTest::newRow("no separator") << "876543264000,00"
                                  << "" << true << "876543264000,00" << dolzina;
    QTest::newRow("POD without a second separator") << "POD;87654326"
                                                    << "" << true << "87654326" << dolzina;
    QTest::newRow("empty first field") << ";87654326;40,00"
                                       << "" << false << "87654326;40,00" << dolzina;
    // Only the exact field POD is skipped. PODX is taken as a four-character tax number.
    QTest::newRow("PODX is a tax number") << "PODX;40,00"
                                          << "PODX" << false << "40,00" << dolzina;
}

void TestKoraki::taxNumber() {
    QFETCH(QString, vrstica);
    QFETCH(QString, davcna);
    QFETCH(bool, brezDavcne);
    QFETCH(QString, ostanek);
    const DavcnaVrstice d = davcnaVrstice(vrstica);
    QCOMPARE(d.davcna(), davcna);
    // Only a null zapisana marks a row without a tax field. An empty first field gives an empty
    // tax number that is not null.
    QCOMPARE(d.zapisana.isNull(), brezDavcne);
    QCOMPARE(d.ostanek, ostanek);
    QTEST(int(d.napaka()), "napaka");
}

// The amount is the remainder up to its first separator. A comma at the end of that field is
// dropped.
void TestKoraki::amountField_data() {
    QTest::addColumn<QString>("ostanek");
    QTest::addColumn<QString>("znesek");
    QTest::newRow("amount and plan") << "40,00;001"
                                     << "40,00";
    QTest::newRow("amount alone") << "40,00"
                                  << "40,00";
    // An empty amount field makes the amount the whole remainder.
    QTest::newRow("empty field: the whole rest") << ";40,00;001"
                                                 << ";40,00;001";
    QTest::newRow("trailing comma dropped") << "40,;001"
                                            << "40";
    QTest::newRow("comma of a later field stays") << "40;1,5"
                                                  << "40";
    // The comma in "4,0" is not last, so the trailing comma after it stays too.
    QTest::newRow("only the first comma counts") << "4,0,"
                                                 << "4,0,";
    QTest::newRow("bare comma") << ","
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKoraki::amountField() {
    QFETCH(QString, ostanek);
    QTEST(znesekVrstice(ostanek).toString(), "znesek");
}

// A one-digit cent part is padded without a question, and more than two digits go to manual
// correction. An amount without a comma triggers a question. Yes appends ",00", and No treats the
// last two digits as cents, so "4000" becomes "40,00" and "5" becomes "0,05". Escape stops
// processing.
void TestKoraki::amountCorrection_data() {
    QTest::addColumn<QString>("znesek");
    QTest::addColumn<int>("odgovor");        // Sporocila::Odgovor to every question
    QTest::addColumn<QString>("popravljen"); // null: stands as read
    QTest::addColumn<QString>("sporocilo");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("doExit");
    QTest::addColumn<QStringList>("vprasanja"); // how each question asked begins
    const QString stotini = besedila::napakaStotinov;
    const QString rocno = besedila::napakaRocno;
    const QString stevilo = besedila::napakaStevila;
    const QString nic = QStringLiteral("Znesek pri davčni številki '87654326' je 0! ");
    const QString brez = QStringLiteral("Znesek pri davčni številki '87654326' je brez stotinov! ");
    constexpr int da = int(Sporocila::Odgovor::Da);
    constexpr int ne = int(Sporocila::Odgovor::Ne);
    constexpr int pobeg = int(Sporocila::Odgovor::Preklici); // Escape or the close button
    QTest::newRow("right") << "40,00" << da << QString() << QString() << false << false
                           << QStringList();
    QTest::newRow("one digit of cents")
        << "40,5" << da << "40,50" << stotini << false << false << QStringList();
    QTest::newRow("three digits of cents")
        << "40,505" << da << QString() << rocno << true << false << QStringList();
    QTest::newRow("four characters after the comma")
        << ",1234" << da << QString() << rocno << true << false << QStringList();
    QTest::newRow("no cents, Yes")
        << "4000" << da << "4000,00" << stotini << false << false << QStringList{brez};
    QTest::newRow("no cents, No") << "4000" << ne << "40,00" << stotini << false << false
                                  << QStringList{brez};
    QTest::newRow("no cents, Escape")
        << "30" << pobeg << QString() << QString() << false << true << QStringList{brez};
    QTest::newRow("one digit, No")
        << "5" << ne << "0,05" << stotini << false << false << QStringList{brez};
    // For a zero amount, only Yes continues, giving "0,00" with no message. No and Escape both
    // stop processing.
    QTest::newRow("zero, Yes") << "0" << da << "0,00" << QString() << false << false
                               << QStringList{nic};
    QTest::newRow("zero, No") << "0" << ne << QString() << QString() << false << true
                              << QStringList{nic};
    QTest::newRow("zero, Escape") << "0" << pobeg << QString() << QString() << false << true
                                  << QStringList{nic};
    QTest::newRow("zero with cents asks nothing")
        << "0,00" << da << QString() << QString() << false << false << QStringList();
    // An amount that is no number goes to manual correction; without a comma it is not asked
    // about, as neither answer would make a number of it.
    QTest::newRow("empty") << "" << ne << QString() << stevilo << true << false << QStringList();
    QTest::newRow("letters") << "ab,cd" << da << QString() << stevilo << true << false
                             << QStringList();
    QTest::newRow("thousands separator")
        << "1.250,00" << da << QString() << stevilo << true << false << QStringList();
    QTest::newRow("thousands separator without cents")
        << "1.250" << da << QString() << stevilo << true << false << QStringList();
    // The cent part is padded before the number check, so "4O,50" is returned and still flagged as
    // not a number.
    QTest::newRow("letter O and one digit of cents")
        << "4O,5" << da << "4O,50" << stevilo << true << false << QStringList();
    QTest::newRow("blank") << "40 ,00" << da << QString() << stevilo << true << false
                           << QStringList();
    QTest::newRow("non-ASCII digits")
        << "٤٠,٠٠" << da << QString() << stevilo << true << false << QStringList();
    // No splits "+5" into "0,+5" before the number check, which then rejects it.
    QTest::newRow("sign, No") << "+5" << ne << "0,+5" << stevilo << true << false
                              << QStringList{brez};
}

void TestKoraki::amountCorrection() {
    QFETCH(QString, znesek);
    QFETCH(int, odgovor);
    QFETCH(QString, popravljen);
    QFETCH(QStringList, vprasanja);
    QStringList vprasano;
    QList<VrstaVprasanja> vrste;
    // Records each question's kind and text, and answers every question with the row's answer.
    const Vprasanje vprasaj = [&](VrstaVprasanja v, const QString &t) {
        vprasano << t;
        vrste << v;
        return Sporocila::Odgovor(odgovor);
    };
    const PopravekZneska p = popraviZnesek(u"87654326", znesek, vprasaj);
    // QString compares a null string as equal to an empty one, so nullness is checked separately.
    QCOMPARE(p.znesek.isNull(), popravljen.isNull());
    QCOMPARE(p.znesek, popravljen);
    QTEST(p.sporocilo ? *p.sporocilo : QString(), "sporocilo");
    QTEST(p.error, "error");
    QTEST(p.doExit, "doExit");
    QCOMPARE(vprasano.size(), vprasanja.size());
    for (qsizetype i = 0; i < vprasano.size(); ++i)
        QVERIFY2(vprasano[i].startsWith(vprasanja[i]), qPrintable(vprasano[i]));
    // Every question asked must be of the Informacija kind.
    QCOMPARE(vrste, QList<VrstaVprasanja>(vprasanja.size(), VrstaVprasanja::Informacija));
}

// The plan code comes from the fields after the amount, joined with blanks and separators removed.
// The shown spellings of 1 ("1", "01", "001") give "01". Every other shown remainder gives "03",
// including no remainder at all.
void TestKoraki::planCode_data() {
    QTest::addColumn<QString>("ostanek");
    QTest::addColumn<QString>("nacrt");
    QTest::newRow("001") << "40,00;001"
                         << "01";
    QTest::newRow("01") << "40,00;01"
                        << "01";
    QTest::newRow("1") << "40,00;1"
                       << "01";
    QTest::newRow("blanks and separators dropped") << "40,00;; 0 ;01"
                                                   << "01";
    QTest::newRow("003") << "40,00;003"
                         << "03";
    QTest::newRow("no further field") << "40,00"
                                      << "03";
    QTest::newRow("empty further field") << "40,00;"
                                         << "03";
    // "001;x" joins to "001x", which is not a spelling of 1, so the code is "03".
    QTest::newRow("fields joined: 001 and x") << "40,00;001;x"
                                              << "03";
    // Three leading zeros are too many, so "0001" gives "03".
    QTest::newRow("0001") << "40,00;0001"
                          << "03";
    QTest::newRow("a name") << "40,00;Janez"
                            << "03";
}

void TestKoraki::planCode() {
    QFETCH(QString, ostanek);
    QTEST(nacrtVrstice(ostanek), "nacrt");
}

QTEST_GUILESS_MAIN(TestKoraki)
#include "tst_koraki.moc"
