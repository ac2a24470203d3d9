#include "datoteke.h"
#include "pisanjevozadju.h"
#include "varnedatoteke.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testi::preberi;
using testi::ustvari;

namespace {

std::function<bool(QIODevice &)> vsebina(const QByteArray &bajti) {
    return [bajti](QIODevice &d) { return d.write(bajti) == bajti.size(); };
}

mode_t nacinPoti(const QString &pot) {
    struct stat st {};
    return ::lstat(QFile::encodeName(pot).constData(), &st) == 0 ? st.st_mode : 0;
}

// What a folder holds, hidden names included.
QStringList vsebinaMape(const QString &mapa) {
    return QDir(mapa).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Puts at `pot` what the row names: a link to `cilj`, a link to nothing, a folder or a pipe.
bool postaviNaMesto(const QString &vrsta, const QString &pot, const QString &cilj) {
    if (vrsta == u"link")
        return QFile::link(cilj, pot);
    if (vrsta == u"dangling")
        return QFile::link(cilj + u".ni"_qs, pot);
    if (vrsta == u"folder")
        return QDir().mkdir(pot);
    return ::mkfifo(QFile::encodeName(pot).constData(), 0600) == 0;
}

// The umask for one test, put back when it ends.
class Umask {
public:
    explicit Umask(mode_t m) : m_prej(::umask(m)) {}
    ~Umask() { ::umask(m_prej); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_prej;
};

} // namespace

class TstVarneDatoteke : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Personal data in an intermediate file is the owner's alone, whatever the umask and whatever
    // file stood there before.
    void privateFileIsTheOwnersAlone_data() {
        QTest::addColumn<bool>("obstaja");
        QTest::newRow("new") << false;
        QTest::newRow("replacing one readable by all") << true;
    }
    void privateFileIsTheOwnersAlone() {
        QFETCH(bool, obstaja);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pot = dir.filePath(u"Report.htm"_qs);
        if (obstaja) {
            ustvari(pot, "staro");
            QVERIFY(::chmod(QFile::encodeName(pot).constData(), 0644) == 0);
        }
        const Umask umask(0);
        const Izid<void> z = zapisiZasebno(pot, vsebina("novo"));
        QVERIFY2(z, qPrintable(z.sporocilo()));
        QCOMPARE(preberi(pot), QByteArray("novo"));
        QCOMPARE(nacinPoti(pot) & 07777, mode_t(0600));
        QVERIFY(S_ISREG(nacinPoti(pot)));
        QCOMPARE(vsebinaMape(dir.path()), QStringList{u"Report.htm"_qs});
    }

    void privateFileNeverThroughALink_data() {
        QTest::addColumn<QString>("vrsta");
        QTest::newRow("link to a file") << u"link"_qs;
        QTest::newRow("link to nothing") << u"dangling"_qs;
        QTest::newRow("folder") << u"folder"_qs;
        QTest::newRow("pipe") << u"fifo"_qs;
    }
    // A name taken by anything but a regular file is refused with a reason; what a link leads to
    // is neither written nor made, and a pipe does not hold the writer up.
    void privateFileNeverThroughALink() {
        QFETCH(QString, vrsta);
        QTemporaryDir dir, drugam;
        QVERIFY(dir.isValid() && drugam.isValid());
        const QString cilj = drugam.filePath(u"cilj"_qs);
        ustvari(cilj, "tuje");
        const QString pot = dir.filePath(u"placila.csv"_qs);
        QVERIFY(postaviNaMesto(vrsta, pot, cilj));
        const mode_t prej = nacinPoti(pot);
        const Izid<void> z = zapisiZasebno(pot, vsebina("osebni podatki"));
        QVERIFY(!z);
        QVERIFY2(z.sporocilo().contains(u"simbolna povezava"_qs), qPrintable(z.sporocilo()));
        QCOMPARE(preberi(cilj), QByteArray("tuje"));
        QCOMPARE(vsebinaMape(drugam.path()), QStringList{u"cilj"_qs});
        QCOMPARE(nacinPoti(pot), prej);
        QCOMPARE(vsebinaMape(dir.path()), QStringList{u"placila.csv"_qs});
    }

    // A content that cannot be written leaves the old file as it was and nothing beside it.
    void privateFileFailedWriteKeepsTheOld() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pot = dir.filePath(u"Report.htm"_qs);
        ustvari(pot, "staro");
        const Izid<void> z = zapisiZasebno(pot, [](QIODevice &d) {
            d.write("pol");
            return false;
        });
        QVERIFY(!z);
        QCOMPARE(preberi(pot), QByteArray("staro"));
        QCOMPARE(vsebinaMape(dir.path()), QStringList{u"Report.htm"_qs});
        const Izid<void> mapa = zapisiZasebno(dir.filePath(u"ni/Report.htm"_qs), vsebina("x"));
        QVERIFY(!mapa);
        QVERIFY(!mapa.sporocilo().isEmpty());
    }

    void numberedNames_data() {
        QTest::addColumn<QByteArray>("ime");
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("pricakovano");
        QTest::newRow("the first keeps its name")
            << QByteArray("a.htm") << 1 << QByteArray("a.htm");
        QTest::newRow("before the extension") << QByteArray("15.01.2018 (01) - seznam.htm") << 2
                                              << QByteArray("15.01.2018 (01) - seznam (2).htm");
        QTest::newRow("tenth") << QByteArray("a.htm") << 10 << QByteArray("a (10).htm");
        QTest::newRow("no extension") << QByteArray("seznam") << 3 << QByteArray("seznam (3)");
        QTest::newRow("only a leading point") << QByteArray(".htm") << 2 << QByteArray(".htm (2)");
    }
    void numberedNames() {
        QFETCH(QByteArray, ime);
        QFETCH(int, n);
        QTEST(ostevilcenoIme(ime, n), "pricakovano");
    }

    // A new file never replaces anything: a taken name, whatever holds it, moves on to the next
    // number, and every earlier file keeps its content.
    void newFileNeverReplaces() {
        QTemporaryDir dir, drugam;
        QVERIFY(dir.isValid() && drugam.isValid());
        const QByteArray mapa = QFile::encodeName(dir.path());
        const auto zapisi = [&](const QByteArray &v) {
            return zapisiNovo(mapa, "15.01.2018 (01) - seznam.htm", vsebina(v));
        };
        auto prvo = zapisi("Alfa");
        QVERIFY2(prvo, qPrintable(prvo.sporocilo()));
        QCOMPARE(*prvo, QByteArray("15.01.2018 (01) - seznam.htm"));
        auto drugo = zapisi("Beta");
        QVERIFY(drugo);
        QCOMPARE(*drugo, QByteArray("15.01.2018 (01) - seznam (2).htm"));
        // A link to nothing takes a name too: nothing is made where it leads.
        QVERIFY(QFile::link(drugam.filePath(u"cilj"_qs),
                            dir.filePath(u"15.01.2018 (01) - seznam (3).htm"_qs)));
        auto tretje = zapisi("Gama");
        QVERIFY(tretje);
        QCOMPARE(*tretje, QByteArray("15.01.2018 (01) - seznam (4).htm"));
        QCOMPARE(preberi(dir.filePath(u"15.01.2018 (01) - seznam.htm"_qs)), QByteArray("Alfa"));
        QCOMPARE(preberi(dir.filePath(u"15.01.2018 (01) - seznam (2).htm"_qs)), QByteArray("Beta"));
        QCOMPARE(preberi(dir.filePath(u"15.01.2018 (01) - seznam (4).htm"_qs)), QByteArray("Gama"));
        QVERIFY(vsebinaMape(drugam.path()).isEmpty());
        QCOMPARE(vsebinaMape(dir.path()).size(), 4); // no temporary file left
    }

    // A pair completed without waiting for the disk keeps the old contents under its names until
    // it is put in place, also after the writing moved to another owner (as a batch of lists
    // does, to wait for the disk once for all of them).
    void pairPutInPlaceLater() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ustvari(dir.filePath(u"seznam.csv"_qs), "staro");
        std::optional<SkupnoPisanje> kasneje;
        {
            SkupnoPisanje pisanje(QFile::encodeName(dir.path()));
            QVERIFY(!pisanje.odpri({"seznam.csv", "Report.htm"}));
            QVERIFY(pisanje.datoteka(0).write("novo") == 4);
            QVERIFY(pisanje.datoteka(1).write("<html>") == 6);
            QVERIFY(!pisanje.dokoncaj(false));
            kasneje = std::move(pisanje);
        }
        QCOMPARE(preberi(dir.filePath(u"seznam.csv"_qs)), QByteArray("staro"));
        QVERIFY(!QFile::exists(dir.filePath(u"Report.htm"_qs)));
        QVERIFY(::syncfs(kasneje->mapa()) == 0);
        QVERIFY(!kasneje->postavi(false));
        kasneje.reset();
        QCOMPARE(preberi(dir.filePath(u"seznam.csv"_qs)), QByteArray("novo"));
        QCOMPARE(preberi(dir.filePath(u"Report.htm"_qs)), QByteArray("<html>"));
        QCOMPARE(vsebinaMape(dir.path()), QStringList({u"Report.htm"_qs, u"seznam.csv"_qs}));
    }

    // A content of many megabytes, which the device is asked to keep on the way while the next
    // pieces are still written beside the work, takes its place whole.
    void largeContentKeptOnTheWay() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ustvari(dir.filePath(u"Report.htm"_qs), "staro");
        QCryptographicHash pricakovano(QCryptographicHash::Sha256);
        qint64 velikost = 0;
        {
            SkupnoPisanje pisanje(QFile::encodeName(dir.path()));
            QVERIFY(!pisanje.odpri({"seznam.csv", "Report.htm"}));
            QVERIFY(pisanje.datoteka(0).write("novo") == 4);
            {
                PisanjeVOzadju ozadje(pisanje.datoteka(1));
                constexpr qsizetype Kos = qsizetype(1) << 20;
                QByteArray kos(Kos, Qt::Uninitialized);
                for (int i = 0; i < 72; ++i) { // nine steps of 8 MB: the device asked twice
                    const qsizetype n = Kos - i;
                    std::fill_n(kos.data(), n, char('A' + i % 26));
                    pricakovano.addData(kos.first(n));
                    velikost += n;
                    kos = ozadje.oddaj(std::move(kos), n);
                }
                QVERIFY(ozadje.zadnji("</html>", 7));
                pricakovano.addData("</html>");
                velikost += 7;
            }
            QVERIFY(!pisanje.zakljuci());
        }
        QFile f(dir.filePath(u"Report.htm"_qs));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), velikost);
        QCryptographicHash prebrano(QCryptographicHash::Sha256);
        QVERIFY(prebrano.addData(&f));
        QCOMPARE(prebrano.result().toHex(), pricakovano.result().toHex());
        QCOMPARE(preberi(dir.filePath(u"seznam.csv"_qs)), QByteArray("novo"));
        QCOMPARE(vsebinaMape(dir.path()), QStringList({u"Report.htm"_qs, u"seznam.csv"_qs}));
    }

    // Pieces written beside the work arrive whole and in order; a failed write is told, not lost.
    void writingBesideTheWork() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile f(dir.filePath(u"izhod"_qs));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray pricakovano;
        {
            PisanjeVOzadju pisanje(f);
            QByteArray kos(4096, Qt::Uninitialized);
            for (int i = 0; i < 200; ++i) {
                const qsizetype n = 1 + i * 17 % 4096;
                std::fill_n(kos.data(), n, char('a' + i % 26));
                pricakovano += kos.first(n);
                kos = pisanje.oddaj(std::move(kos), n);
                QCOMPARE(kos.size(), qsizetype(4096));
            }
            QVERIFY(pisanje.zadnji("konec", 5));
            pricakovano += "konec";
        }
        f.close();
        QCOMPARE(preberi(f.fileName()), pricakovano);

        QFile poln(u"/dev/full"_qs);
        if (!poln.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("/dev/full cannot be opened here");
        PisanjeVOzadju pisanje(poln);
        pisanje.oddaj(QByteArray(4096, 'x'), 4096);
        QVERIFY(!pisanje.zadnji("konec", 5));
        QVERIFY(!pisanje.pocakaj());
        // A small output written at once on the caller's thread fails alike.
        PisanjeVOzadju takoj(poln);
        QVERIFY(!takoj.zadnji("konec", 5));
    }

    void newFileFailures() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto nic =
            zapisiNovo(QFile::encodeName(dir.filePath(u"ni"_qs)), "a.htm", vsebina("x"));
        QVERIFY(!nic);
        QVERIFY(!nic.sporocilo().isEmpty());
        const auto pol = zapisiNovo(QFile::encodeName(dir.path()), "a.htm", [](QIODevice &d) {
            d.write("pol");
            return false;
        });
        QVERIFY(!pol);
        QVERIFY(vsebinaMape(dir.path()).isEmpty());
    }

    void inputIsARegularFileOfBoundedSize_data() {
        QTest::addColumn<QString>("vrsta");
        QTest::addColumn<int>("stanje");
        QTest::addColumn<QString>("razlog");
        QTest::newRow("regular file")
            << u"file"_qs << int(VhodnaDatoteka::Stanje::Odprta) << QString();
        QTest::newRow("link to a regular file")
            << u"link"_qs << int(VhodnaDatoteka::Stanje::Odprta) << QString();
        QTest::newRow("pipe") << u"fifo"_qs << int(VhodnaDatoteka::Stanje::NiDatoteka)
                              << u"To ni navadna datoteka."_qs;
        QTest::newRow("link to a pipe")
            << u"link to fifo"_qs << int(VhodnaDatoteka::Stanje::NiDatoteka)
            << u"To ni navadna datoteka."_qs;
        QTest::newRow("link to /dev/zero") << u"zero"_qs << int(VhodnaDatoteka::Stanje::NiDatoteka)
                                           << u"To ni navadna datoteka."_qs;
        QTest::newRow("folder") << u"folder"_qs << int(VhodnaDatoteka::Stanje::NiDatoteka)
                                << u"To ni navadna datoteka."_qs;
        QTest::newRow("over the limit") << u"large"_qs << int(VhodnaDatoteka::Stanje::Prevelika)
                                        << u"Datoteka ima 3 MiB, največ je 2 MiB."_qs;
        QTest::newRow("missing") << u"missing"_qs << int(VhodnaDatoteka::Stanje::Neberljiva)
                                 << qt_error_string(ENOENT);
    }
    // Opened without waiting on it, whatever it is; only a regular file within the limit is read.
    void inputIsARegularFileOfBoundedSize() {
        QFETCH(QString, vrsta);
        QFETCH(int, stanje);
        QFETCH(QString, razlog);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pot = dir.filePath(u"vhod"_qs);
        const QString datoteka = dir.filePath(u"datoteka"_qs);
        ustvari(datoteka, "0123456789");
        const QString cev = dir.filePath(u"cev"_qs);
        QCOMPARE(::mkfifo(QFile::encodeName(cev).constData(), 0600), 0);
        if (vrsta == u"file")
            ustvari(pot, "0123456789");
        else if (vrsta == u"link")
            QVERIFY(QFile::link(datoteka, pot));
        else if (vrsta == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(pot).constData(), 0600), 0);
        else if (vrsta == u"link to fifo")
            QVERIFY(QFile::link(cev, pot));
        else if (vrsta == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_qs, pot));
        else if (vrsta == u"folder")
            QVERIFY(QDir().mkdir(pot));
        else if (vrsta == u"large") {
            ustvari(pot);
            QVERIFY(QFile::resize(pot, 3 * (1 << 20) - 100)); // sparse
        }
        VhodnaDatoteka vhod(QFile::encodeName(pot), 2 << 20);
        QCOMPARE(int(vhod.stanje()), stanje);
        QCOMPARE(vhod.razlog(), razlog);
        if (vhod.stanje() != VhodnaDatoteka::Stanje::Odprta) {
            QCOMPARE(vhod.deskriptor(), -1);
            QVERIFY(!vhod.preberiZacetek(4));
            QVERIFY(!vhod.preberi());
            return;
        }
        QCOMPARE(vhod.velikost(), 10);
        QCOMPARE(vhod.preberiZacetek(4), std::optional<QByteArray>("0123"));
        QCOMPARE(vhod.preberiZacetek(100), std::optional<QByteArray>("0123456789"));
        // The beginning is read from the start again, whatever was read before.
        QCOMPARE(vhod.preberi(), std::optional<QByteArray>("0123456789"));
        QCOMPARE(vhod.preberiZacetek(3), std::optional<QByteArray>("012"));
    }
};

QTEST_GUILESS_MAIN(TstVarneDatoteke)
#include "tst_varnedatoteke.moc"
