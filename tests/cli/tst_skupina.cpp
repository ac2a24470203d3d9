#include "baza.h"
#include "datoteke.h"
#include "zagon.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using testi::cp1250;
using testi::preberi;
using testi::zapisi;

namespace {

const QStringList Moznosti = {"--davcna", "12345678",   "--pogodba", "123456789",
                              "--datum",  "15.02.2018", "--placnik", "0"};
const QString Glava = QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");

// Lines joined with CR LF, each one ended, in windows-1250.
QByteArray crlf(const QStringList &vrstice) {
    QString s;
    for (const QString &v : vrstice)
        s += v + QStringLiteral("\r\n");
    return cp1250(s);
}

// One list of each outcome; none asks a question unless it is the one to be stopped.
struct Primer {
    QString ime;
    QByteArray vsebina;
};
const Primer Zapisan{"a_zapisan.csv",
                     // The last tax number fails its check digit: a message, yet written.
                     crlf({Glava, "87654326;40,00", "12345679;25,50", "87654321;10,00"})};
const Primer Rocno{"b_rocno.csv",
                   crlf({Glava, "87654326;40,00", "123456789;1,00", "11223332;40,505"})};
// Another company's tax number in the header: a question.
const Primer Ustavljen{"c_ustavljen.csv",
                       crlf({"QXZ;12345679;15022018;01;F;0088123456789", "87654326;40,00"})};
const Primer Neberljiv{"d_neberljiv.csv", QByteArray()};

// Every file under a folder, by its path there, with its bytes.
QMap<QString, QByteArray> datoteke(const QString &mapa) {
    QMap<QString, QByteArray> d;
    QDirIterator it(mapa, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pot = it.next();
        d.insert(QDir(mapa).relativeFilePath(pot), preberi(pot));
    }
    return d;
}

struct Sled {
    QByteArray bajti;
    timespec spremenjena{};
};
Sled sled(const QString &pot) {
    struct stat st {};
    ::stat(QFile::encodeName(pot).constData(), &st);
    return {preberi(pot), st.st_mtim};
}

} // namespace

class TestSkupina : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_vhod;  // folder of the input lists
    QString m_izhod; // the output folder given with --izhod

    Zagon zazeni(const QStringList &argumenti, const QString &program = TABORIN_CLI);
    QString vhod(const Primer &p, const QString &mapa = {});
    void vsiIzidi(); // the four lists of Primer into m_vhod

private Q_SLOTS:
    void init();
    void summaryOfEveryOutcome();
    void jsonLines();
    void exitStatusIsTheWorst_data();
    void exitStatusIsTheWorst();
    void sameNameFromTwoFolders();
    void listNamedTwice_data();
    void listNamedTwice();
    void outputOverItsInputIsRefused();
    void neverThroughALink_data();
    void neverThroughALink();
    void moreListsThanOpenFiles();
    void companyFromRegister_data();
    void companyFromRegister();
};

Zagon TestSkupina::zazeni(const QStringList &argumenti, const QString &program) {
    return zazeniProgram(program, argumenti, m_dir.path());
}

QString TestSkupina::vhod(const Primer &p, const QString &mapa) {
    const QString m = mapa.isEmpty() ? m_vhod : mapa;
    if (!QDir().mkpath(m))
        return {};
    const QString pot = m + u'/' + p.ime;
    return zapisi(pot, p.vsebina) ? pot : QString();
}

void TestSkupina::vsiIzidi() {
    for (const Primer &p : {Zapisan, Rocno, Ustavljen, Neberljiv})
        QVERIFY(!vhod(p).isEmpty());
}

void TestSkupina::init() {
    QVERIFY(m_dir.isValid());
    static int stevec = 0;
    const QString osnova = m_dir.path() + QStringLiteral("/t%1").arg(++stevec);
    m_vhod = osnova + QStringLiteral("/vhod");
    m_izhod = osnova + QStringLiteral("/izhod");
    QVERIFY(QDir().mkpath(m_vhod));
}

// A folder of lists, one of each outcome: one table, each list's files in its own folder, and
// the same again on a second run.
void TestSkupina::summaryOfEveryOutcome() {
    vsiIzidi();
    const QStringList argumenti = QStringList{"obdelaj", m_vhod, "--izhod", m_izhod} + Moznosti;
    const Zagon prvi = zazeni(argumenti);
    QCOMPARE(prvi.koda, 65);
    const QString v = m_vhod + u'/';
    QCOMPARE(prvi.izhod,
             QString("Seznam" + QString(v.size() + 15 - 6, u' ') +
                     "  Vrstic  Skupaj  Stanje          S sporočili\n" + v +
                     "a_zapisan.csv         3   75,50  zapisano                  1\n" + v +
                     "b_rocno.csv           3   81,51  ročni popravek            2\n" + v +
                     "c_ustavljen.csv       –       –  ustavljeno                –\n" + v +
                     "d_neberljiv.csv       –       –  neberljiv                 –\n"));

    const QMap<QString, QByteArray> izhod = datoteke(m_izhod);
    QCOMPARE(izhod.keys(), QStringList({"a_zapisan/Report.htm", "a_zapisan/Sporocila.txt",
                                        "a_zapisan/a_zapisan.csv", "b_rocno/Sporocila.txt",
                                        "c_ustavljen/Sporocila.txt", "d_neberljiv/Sporocila.txt"}));
    QCOMPARE(
        izhod["a_zapisan/a_zapisan.csv"],
        crlf({Glava, "POD;87654326;40,00;03", "POD;12345679;25,50;03", "POD;87654321;10,00;03"}));
    QVERIFY(izhod["a_zapisan/Report.htm"].contains("75,50"));
    // What the terminal would have shown: the error list of the list for manual correction,
    // the question nobody answered, the reason a list is refused.
    const auto sporocila = [&](const QString &mapa) {
        return QString::fromUtf8(izhod[mapa + QStringLiteral("/Sporocila.txt")]);
    };
    QVERIFY(
        sporocila("a_zapisan")
            .endsWith(QStringLiteral("Obdelava se je uspešno izvedla.\n"
                                     "Vrstic z napačno kontrolno števko davčne številke: 1.\n")));
    QVERIFY2(sporocila("b_rocno").startsWith(
                 QStringLiteral("#2: \nDolžina davčne številke ni ustrezala kriterijem.")),
             qPrintable(sporocila("b_rocno")));
    QVERIFY(sporocila("c_ustavljen")
                .endsWith(QStringLiteral("Ni odgovora (ni terminala).\n"
                                         "Obdelava je ustavljena; nič ni zapisano.\n")));
    QCOMPARE(sporocila("d_neberljiv"), QStringLiteral("Seznam je prazen ali nima glave.\n"));

    const Zagon drugi = zazeni(argumenti);
    QCOMPARE(drugi.koda, prvi.koda);
    QCOMPARE(drugi.izhod, prvi.izhod);
    QCOMPARE(datoteke(m_izhod), izhod);
    // The inputs are as they were.
    for (const Primer &p : {Zapisan, Rocno, Ustavljen, Neberljiv})
        QCOMPARE(preberi(v + p.ime), p.vsebina);
}

void TestSkupina::jsonLines() {
    vsiIzidi();
    const Zagon i = zazeni(QStringList{"obdelaj", m_vhod, "--json", "--izhod", m_izhod} + Moznosti);
    QCOMPARE(i.koda, 65);
    QVERIFY(i.izhod.endsWith(u'\n'));
    const QStringList vrstice = i.izhod.chopped(1).split(u'\n');
    QCOMPARE(vrstice.size(), 4);
    const QJsonValue nic(QJsonValue::Null);
    struct Pricakovano {
        QString ime;
        QString stanje;
        int koda;
        QJsonValue vrstic, skupaj, sporocil;
    };
    const Pricakovano pricakovano[] = {
        {"a_zapisan", "zapisano", 0, 3, "75.50", 1},
        {"b_rocno", "rocni_popravek", 1, 3, "81.51", 2},
        {"c_ustavljen", "ustavljeno", 2, nic, nic, nic},
        {"d_neberljiv", "neberljiv", 65, nic, nic, nic},
    };
    for (qsizetype n = 0; n < vrstice.size(); ++n) {
        QJsonParseError napaka;
        const QJsonDocument d = QJsonDocument::fromJson(vrstice[n].toUtf8(), &napaka);
        QVERIFY2(napaka.error == QJsonParseError::NoError, qPrintable(vrstice[n]));
        QVERIFY(d.isObject());
        const QJsonObject o = d.object();
        const Pricakovano &p = pricakovano[n];
        QCOMPARE(o.keys(), QStringList({"koda", "mapa", "seznam", "skupaj", "stanje", "vrstic",
                                        "vrstic_s_sporocili"}));
        QCOMPARE(o["seznam"].toString(), m_vhod + u'/' + p.ime + QStringLiteral(".csv"));
        QCOMPARE(o["mapa"].toString(), m_izhod + u'/' + p.ime);
        QCOMPARE(o["stanje"].toString(), p.stanje);
        QCOMPARE(o["koda"].toInt(-1), p.koda);
        QCOMPARE(o["vrstic"], p.vrstic);
        QCOMPARE(o["skupaj"], p.skupaj);
        QCOMPARE(o["vrstic_s_sporocili"], p.sporocil);
    }
}

void TestSkupina::exitStatusIsTheWorst_data() {
    QTest::addColumn<QStringList>("seznami"); // names of Primer's lists
    QTest::addColumn<QStringList>("dodatno");
    QTest::addColumn<int>("koda");
    QTest::newRow("written") << QStringList{Zapisan.ime} << QStringList{} << 0;
    QTest::newRow("written and manual")
        << QStringList{Zapisan.ime, Rocno.ime} << QStringList{} << 1;
    QTest::newRow("stopped after manual")
        << QStringList{Rocno.ime, Ustavljen.ime} << QStringList{} << 2;
    QTest::newRow("stopped before manual")
        << QStringList{Ustavljen.ime, Rocno.ime} << QStringList{} << 2;
    QTest::newRow("unreadable first")
        << QStringList{Neberljiv.ime, Zapisan.ime, Ustavljen.ime} << QStringList{} << 65;
    // The answers hold for every list: a Yes lets the other company's list through.
    QTest::newRow("answered yes") << QStringList{Ustavljen.ime, Zapisan.ime}
                                  << QStringList{"--odgovori", "da"} << 0;
    QTest::newRow("answered no") << QStringList{Zapisan.ime, Ustavljen.ime}
                                 << QStringList{"--odgovori", "ne"} << 2;
}

void TestSkupina::exitStatusIsTheWorst() {
    QFETCH(QStringList, seznami);
    QFETCH(QStringList, dodatno);
    QFETCH(int, koda);
    QStringList argumenti{"obdelaj"};
    for (const Primer &p : {Zapisan, Rocno, Ustavljen, Neberljiv}) {
        if (seznami.contains(p.ime))
            QVERIFY(!vhod(p).isEmpty());
    }
    for (const QString &s : seznami)
        argumenti << m_vhod + u'/' + s;
    // One list alone is a batch too when the summary is asked for as JSON.
    const Zagon i =
        zazeni(argumenti + QStringList{"--json", "--izhod", m_izhod} + Moznosti + dodatno);
    QCOMPARE(i.koda, koda);
    QCOMPARE(i.izhod.count(u'\n'), seznami.size());
    QCOMPARE(QFile::exists(m_izhod + QStringLiteral("/a_zapisan/a_zapisan.csv")),
             seznami.contains(Zapisan.ime));
}

// Lists of one name from two folders each get a folder of their own, in the order given; names
// that differ only in case too, for a file system that ignores case.
void TestSkupina::sameNameFromTwoFolders() {
    const QString x = vhod({"seznam.csv", crlf({Glava, "87654326;40,00"})}, m_vhod + "/x");
    const QString y = vhod({"seznam.csv", crlf({Glava, "12345679;7"})}, m_vhod + "/y");
    const QString z = vhod({"seznam.dat", QByteArray("QXZ123456781502201801F0088123456789\r\n"
                                                     "POD87654326000000000004000001\r\n")},
                           m_vhod + "/x");
    const QString velike = vhod({"SEZNAM.csv", crlf({Glava, "55667783;1,00"})}, m_vhod + "/v");
    QVERIFY(!x.isEmpty() && !y.isEmpty() && !z.isEmpty() && !velike.isEmpty());
    const Zagon i = zazeni(QStringList{"obdelaj", y, m_vhod + "/x", velike, "--json", "--odgovori",
                                       "da", "--izhod", m_izhod} +
                           Moznosti);
    QCOMPARE(i.koda, 0);
    const QStringList vrstice = i.izhod.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(vrstice.size(), 4);
    const QStringList mape{"seznam", "seznam-2", "seznam-3", "SEZNAM-4"};
    const QStringList seznami{y, x, z, velike};
    for (qsizetype n = 0; n < vrstice.size(); ++n) {
        const QJsonObject o = QJsonDocument::fromJson(vrstice[n].toUtf8()).object();
        QCOMPARE(o["seznam"].toString(), seznami[n]);
        QCOMPARE(o["mapa"].toString(), m_izhod + u'/' + mape[n]);
    }
    QCOMPARE(preberi(m_izhod + "/seznam/seznam.csv"), crlf({Glava, "POD;12345679;7,00;03"}));
    QCOMPARE(preberi(m_izhod + "/seznam-2/seznam.csv"), crlf({Glava, "POD;87654326;40,00;03"}));
    QCOMPARE(preberi(m_izhod + "/seznam-3/seznam.dat"), crlf({Glava, "POD;87654326;40,00;01"}));
    QCOMPARE(preberi(m_izhod + "/SEZNAM-4/SEZNAM.csv"), crlf({Glava, "POD;55667783;1,00;03"}));
}

void TestSkupina::listNamedTwice_data() {
    QTest::addColumn<QStringList>("poti"); // relative to the input folder
    QTest::newRow("the same path") << QStringList{"a_zapisan.csv", "a_zapisan.csv"};
    QTest::newRow("another path to it") << QStringList{"a_zapisan.csv", "../vhod/a_zapisan.csv"};
    QTest::newRow("by itself and in its folder") << QStringList{".", "a_zapisan.csv"};
}

// Naming a list twice is a slip: nothing is checked, nothing written.
void TestSkupina::listNamedTwice() {
    QFETCH(QStringList, poti);
    vsiIzidi();
    QStringList argumenti{"obdelaj"};
    for (const QString &p : poti)
        argumenti << m_vhod + u'/' + p;
    const Zagon i = zazeni(argumenti + QStringList{"--izhod", m_izhod} + Moznosti);
    QCOMPARE(i.koda, 64);
    QVERIFY2(i.napake.contains(QStringLiteral("je podan večkrat")), qPrintable(i.napake));
    QCOMPARE(i.izhod, QString());
    QVERIFY(!QFileInfo::exists(m_izhod));
}

// A list that lies where its corrected list would go is refused, and left as it was; the
// others are checked.
void TestSkupina::outputOverItsInputIsRefused() {
    const QString naMestu = vhod(Zapisan, m_izhod + QStringLiteral("/a_zapisan"));
    const QString drugi = vhod(Rocno);
    QVERIFY(!naMestu.isEmpty() && !drugi.isEmpty());
    const Zagon i =
        zazeni(QStringList{"obdelaj", naMestu, drugi, "--json", "--izhod", m_izhod} + Moznosti);
    QCOMPARE(i.koda, 64);
    QCOMPARE(preberi(naMestu), Zapisan.vsebina);
    const QStringList vrstice = i.izhod.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(vrstice.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(vrstice[0].toUtf8()).object()["stanje"].toString(),
             QStringLiteral("zavrnjen"));
    QCOMPARE(QJsonDocument::fromJson(vrstice[1].toUtf8()).object()["stanje"].toString(),
             QStringLiteral("rocni_popravek"));
    QVERIFY(QFile::exists(m_izhod + QStringLiteral("/a_zapisan/Sporocila.txt")));
    QVERIFY(!QFile::exists(m_izhod + QStringLiteral("/a_zapisan/Report.htm")));
}

void TestSkupina::neverThroughALink_data() {
    QTest::addColumn<QString>("ime"); // the name in the list's folder that is a link
    QTest::addColumn<bool>("trda");   // a second name of the file rather than a symbolic link
    QTest::newRow("corrected list") << Zapisan.ime << false;
    QTest::newRow("report") << "Report.htm" << false;
    QTest::newRow("messages") << "Sporocila.txt" << false;
    QTest::newRow("messages, a second name") << "Sporocila.txt" << true;
}

// A link in a list's folder is never written through: the list fails, the file the link names
// stays as it was, and the other lists go on.
void TestSkupina::neverThroughALink() {
    QFETCH(QString, ime);
    QFETCH(bool, trda);
    vsiIzidi();
    const QString cilj = m_dir.path() + QStringLiteral("/cilj-") + QTest::currentDataTag();
    QVERIFY(zapisi(cilj, "ne prepiši"));
    QVERIFY(QDir().mkpath(m_izhod + "/a_zapisan"));
    const QString povezava = m_izhod + "/a_zapisan/" + ime;
    if (trda)
        QCOMPARE(
            ::link(QFile::encodeName(cilj).constData(), QFile::encodeName(povezava).constData()),
            0);
    else
        QVERIFY(QFile::link(cilj, povezava));
    const Zagon i = zazeni(QStringList{"obdelaj", m_vhod + u'/' + Zapisan.ime,
                                       m_vhod + u'/' + Rocno.ime, "--json", "--izhod", m_izhod} +
                           Moznosti);
    QCOMPARE(i.koda, 73);
    QCOMPARE(preberi(cilj), QByteArray("ne prepiši"));
    const QStringList vrstice = i.izhod.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(vrstice.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(vrstice[0].toUtf8()).object()["stanje"].toString(),
             QStringLiteral("napaka_pisanja"));
    QCOMPARE(QJsonDocument::fromJson(vrstice[1].toUtf8()).object()["stanje"].toString(),
             QStringLiteral("rocni_popravek"));
    QVERIFY(QFile::exists(m_izhod + "/b_rocno/Sporocila.txt"));
}

// A bureau's folder may hold more lists than the process may open files: the pairs waiting to
// be put in place hold their folders open, so they go in place in groups, and every list is
// written.
void TestSkupina::moreListsThanOpenFiles() {
    constexpr int Seznamov = 120;
    for (int n = 0; n < Seznamov; ++n)
        QVERIFY(!vhod({QStringLiteral("s%1.csv").arg(n, 3, 10, QLatin1Char('0')), Zapisan.vsebina})
                     .isEmpty());
    // The shell lowers the limit for the checker alone.
    const Zagon i = zazeni(QStringList{"-c", "ulimit -n 64 && exec \"$0\" \"$@\"", TABORIN_CLI,
                                       "obdelaj", m_vhod, "--json", "--izhod", m_izhod} +
                               Moznosti,
                           QStringLiteral("/bin/sh"));
    QVERIFY2(i.koda == 0, qPrintable(i.napake));
    QCOMPARE(i.izhod.count(QStringLiteral("\"stanje\":\"zapisano\"")), Seznamov);
    for (int n = 0; n < Seznamov; ++n) {
        const QString mapa = m_izhod + QStringLiteral("/s%1").arg(n, 3, 10, QLatin1Char('0'));
        QCOMPARE(QDir(mapa).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"Report.htm", "Sporocila.txt",
                              QStringLiteral("s%1.csv").arg(n, 3, 10, QLatin1Char('0'))}));
    }
}

void TestSkupina::companyFromRegister_data() {
    QTest::addColumn<QStringList>("argumenti"); // besides the list, the date and the payer
    QTest::addColumn<int>("koda");
    QTest::addColumn<QString>("glava");  // of the corrected list; empty: none written
    QTest::addColumn<QString>("naziv");  // in the report
    QTest::addColumn<QString>("napaka"); // in the error stream
    const QString glava = QStringLiteral("QXZ;12345678;15022018;03;F;0088123456789");
    QTest::newRow("the company and its count of lists")
        << QStringList{"--podjetje", "12345678"} << 0 << glava << "Čebelarstvo Žalec d.o.o."
        << QString();
    QTest::newRow("the count given") << QStringList{"--podjetje", "12345678", "--oddanih", "0"} << 0
                                     << QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789")
                                     << "Čebelarstvo Žalec d.o.o." << QString();
    QTest::newRow("the name given") << QStringList{"--podjetje", "12345678", "--naziv", "Drugo"}
                                    << 0 << glava << "Drugo" << QString();
    QTest::newRow("a batch") << QStringList{"--podjetje", "12345678", "--json"} << 0 << glava
                             << "Čebelarstvo Žalec d.o.o." << QString();
    QTest::newRow("not in the register")
        << QStringList{"--podjetje", "87654326"} << 65 << QString() << QString()
        << "Podjetja z davčno številko 87654326 ni v registru podjetij";
    QTest::newRow("two companies with one tax number")
        << QStringList{"--podjetje", "11223332"} << 65 << QString() << QString()
        << "ima davčno številko 11223332 več podjetij (Prvo d.o.o., Drugo d.o.o.)";
    QTest::newRow("and a tax number")
        << QStringList{"--podjetje", "12345678", "--davcna", "12345678"} << 64 << QString()
        << QString() << "Možnosti --podjetje in --davcna ne gresta skupaj";
}

// The company comes from the register of the program's folder, made by the program's own
// register code; the register is only read: its bytes and its time of change stay.
void TestSkupina::companyFromRegister() {
    QFETCH(QStringList, argumenti);
    QFETCH(int, koda);
    QFETCH(QString, glava);
    QFETCH(QString, naziv);
    QFETCH(QString, napaka);

    // A program folder of its own: the checker and its register.
    const QString program = m_vhod + QStringLiteral("/program");
    QVERIFY(QDir().mkpath(program));
    const QString cli = program + QStringLiteral("/taborin-cli");
    QVERIFY(QFile::copy(QStringLiteral(TABORIN_CLI), cli));
    QVERIFY(QFile::setPermissions(cli, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner));
    const QString register_ = program + QStringLiteral("/data.mdb");
    QVERIFY(QFile::copy(QStringLiteral(TABORIN_CLEAN_DB), register_));
    QVERIFY(QFile::setPermissions(register_, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        BazaPodjetij baza;
        const Izid<void> odprta = baza.odpri(register_, NacinOdpiranja::BranjePisanje);
        QVERIFY2(odprta, qPrintable(odprta.sporocilo()));
        Podjetje p;
        p.ime = QStringLiteral("Čebelarstvo Žalec d.o.o.");
        p.davcna = QStringLiteral("12345678");
        p.pogodba = QStringLiteral("123456789");
        QVERIFY(baza.shrani(p));
        for (const char *ime : {"Prvo d.o.o.", "Drugo d.o.o."}) {
            Podjetje d;
            d.ime = QString::fromUtf8(ime);
            d.davcna = QStringLiteral("11223332");
            d.pogodba = QStringLiteral("123456789");
            QVERIFY(baza.shrani(d));
        }
        // Two lists sent for the date, one for another date.
        QVERIFY(baza.dodajDatum(p.davcna, QStringLiteral("15.02.2018")));
        QVERIFY(baza.dodajDatum(p.davcna, QStringLiteral("15.02.2018")));
        QVERIFY(baza.dodajDatum(p.davcna, QStringLiteral("16.02.2018")));
    }
    const QStringList prej = QDir(program).entryList(QDir::Files | QDir::Hidden);
    const Sled sledPrej = sled(register_);

    const QString seznam =
        vhod({"seznam.csv", crlf({"QXZ;12345678;15022018;03;F;0088123456789", "87654326;40,00"})},
             m_vhod + QStringLiteral("/seznami"));
    QVERIFY(!seznam.isEmpty());
    const bool skupina = argumenti.contains(u"--json"_qs);
    const Zagon i = zazeni(QStringList{"obdelaj", seznam, "--datum", "15.02.2018", "--placnik", "0",
                                       "--izhod", m_izhod} +
                               argumenti,
                           cli);
    QCOMPARE(i.koda, koda);
    QVERIFY2(i.napake.contains(napaka), qPrintable(i.napake));
    const QString mapa = m_izhod + (skupina ? QStringLiteral("/seznam/") : QStringLiteral("/"));
    if (glava.isEmpty()) {
        QVERIFY(!QFile::exists(mapa + "seznam.csv"));
    } else {
        QCOMPARE(preberi(mapa + "seznam.csv"), crlf({glava, "POD;87654326;40,00;03"}));
        QVERIFY(preberi(mapa + "Report.htm").contains(cp1250("Podjetje: " + naziv + "<br>\r\n")));
    }

    const Sled sledPotem = sled(register_);
    QCOMPARE(sledPotem.bajti, sledPrej.bajti);
    QCOMPARE(sledPotem.spremenjena.tv_sec, sledPrej.spremenjena.tv_sec);
    QCOMPARE(sledPotem.spremenjena.tv_nsec, sledPrej.spremenjena.tv_nsec);
    QCOMPARE(QDir(program).entryList(QDir::Files | QDir::Hidden), prej);
}

QTEST_GUILESS_MAIN(TestSkupina)
#include "tst_skupina.moc"
