// Speed and memory of the report window and the archive window, offscreen: a report of 100,000
// and of 1,000,000 rows shown, a PDF and a preview of 10,000 rows, the archive list of 1,000
// files.
//
// Run (measure with an optimised build; the default build folder is not one):
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release -j2 --target taborin-bench-porocila
//   build-release/bench/taborin-bench-porocila
//   build-release/bench/taborin-bench-porocila --benchmark_filter=Prikaz
//
// Goals: 100,000 rows shown in under 0.5 s and 1,000,000 in under 3 s, the memory the showing
// takes below twice the report file's size; a PDF of 10,000 rows in under 5 s; the archive
// list of 1,000 files in under 0.2 s. The preview of 100,000 rows is timed for information: the
// print preview keeps every page it shows. The counter `vrh_na_datoteko` is the growth of the
// process's peak resident memory while the report is read and shown, divided by the file's size
// (Linux: measured from /proc/self/status after resetting the peak through clear_refs).
//
// The report files are written by a child process of this program, so that what building them
// takes is not in the memory of the process that measures.
#include "imena.h"
#include "makereport.h"
#include "napakefrm.h"
#include "pogledporocila.h"
#include "reportviewfrm.h"
#include "workingstate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>

namespace {

const char *const ZapisiPorocilo = "--zapisi-porocilo";

// Writes the report of a processed list of `vrstic` rows, 3 % of them with an error, into
// `mapa` + "Report.htm".
int zapisiPorocilo(qsizetype vrstic, const QString &mapa) {
    WorkingState s;
    s.tempPath = mapa;
    s.firmaTxt = QStringLiteral("Čebelarstvo Šmarje Žiri d.o.o.");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.izpis.reserve(vrstic + 1);
    s.izpis << QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");
    for (qsizetype r = 1; r <= vrstic; ++r) {
        s.izpis << QStringLiteral("%1;%2,%3")
                       .arg(10000000 + r % 90000000)
                       .arg(20 + r % 480)
                       .arg(r % 100, 2, 10, QLatin1Char('0'));
        if (r % 33 == 0)
            s.napake << QStringLiteral("#%1: ").arg(r)
                     << QStringLiteral("Napaka pri znesku. Nepravilna dolžina zapisa stotinov.")
                     << QString();
    }
    return makeReport(s) ? 0 : 1;
}

QString mapaPorocil() {
    static QTemporaryDir dir;
    return dir.path() + u'/';
}

// The folder whose Report.htm has `vrstic` rows; written once, by a child process.
std::optional<QString> porocilo(qsizetype vrstic) {
    static std::map<qsizetype, QString> mape;
    if (auto it = mape.find(vrstic); it != mape.end())
        return it->second;
    const QString mapa = mapaPorocil() + QString::number(vrstic) + u'/';
    if (!QDir().mkpath(mapa) || QProcess::execute(QCoreApplication::applicationFilePath(),
                                                  {QString::fromLatin1(ZapisiPorocilo),
                                                   QString::number(vrstic), mapa}) != 0)
        return std::nullopt;
    return mape[vrstic] = mapa;
}

// A value from /proc/self/status in bytes (VmRSS, VmHWM); 0 where there is none.
qint64 stanjePomnilnika(const char *ime) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray kljuc = QByteArray(ime) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(kljuc))
            return line.mid(kljuc.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Lets the peak resident memory start again from what is resident now.
bool ponastaviVrh() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

void prikazi(TNapakeFrm1 &okno) {
    okno.show();
    QCoreApplication::processEvents();
    // The rows in view are painted, not only laid out.
    okno.Web1->tabela()->viewport()->repaint();
}

void BM_PrikazPorocila(benchmark::State &state) {
    const auto mapa = porocilo(state.range(0));
    if (!mapa) {
        state.SkipWithError("the report cannot be written");
        return;
    }
    WorkingState s;
    s.tempPath = *mapa;
    TNapakeFrm1 okno(s);
    const qint64 bajtov = QFile(*mapa + imena::porocilo).size();

    // Memory: the very first showing of this size, before freed memory can be reused.
    static std::map<qsizetype, std::optional<qint64>> rasti;
    if (!rasti.count(state.range(0))) {
        const qint64 prej = stanjePomnilnika("VmRSS");
        const bool vrh = ponastaviVrh();
        prikazi(okno);
        rasti[state.range(0)] =
            vrh ? std::optional<qint64>(stanjePomnilnika("VmHWM") - prej) : std::nullopt;
        okno.accept();
    }
    const std::optional<qint64> rast = rasti[state.range(0)];

    bool tabela = true;
    for (auto _ : state) {
        prikazi(okno);
        state.PauseTiming();
        tabela = okno.Web1->jeTabela();
        okno.accept();
        state.ResumeTiming();
        if (!tabela)
            break;
    }
    if (!tabela)
        state.SkipWithError("the report was not read as rows");
    state.counters["datoteka_MB"] = double(bajtov) / 1e6;
    if (rast) {
        state.counters["vrh_MB"] = double(*rast) / 1e6;
        state.counters["vrh_na_datoteko"] = double(*rast) / double(bajtov);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BranjePorocila(benchmark::State &state) {
    const auto mapa = porocilo(state.range(0));
    if (!mapa) {
        state.SkipWithError("the report cannot be written");
        return;
    }
    for (auto _ : state) {
        const auto n = naloziPorocilo(*mapa + imena::porocilo);
        if (!n || !n->porocilo) {
            state.SkipWithError("the report was not read as rows");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFile(*mapa + imena::porocilo).size());
}

void BM_PdfPorocila(benchmark::State &state) {
    const auto mapa = porocilo(state.range(0));
    if (!mapa) {
        state.SkipWithError("the report cannot be written");
        return;
    }
    PogledPorocila pogled;
    pogled.prikazi(*mapa + imena::porocilo);
    QPrinter tiskalnik(QPrinter::HighResolution);
    tiskalnik.setOutputFormat(QPrinter::PdfFormat);
    tiskalnik.setPageSize(QPageSize(QPageSize::A4));
    tiskalnik.setOutputFileName(*mapa + u"porocilo.pdf"_qs);
    for (auto _ : state) {
        if (!pogled.natisniNa(tiskalnik)) {
            state.SkipWithError("the PDF cannot be written");
            break;
        }
    }
    state.counters["pdf_MB"] = double(QFile(*mapa + u"porocilo.pdf"_qs).size()) / 1e6;
}

void BM_PredogledPorocila(benchmark::State &state) {
    const auto mapa = porocilo(state.range(0));
    if (!mapa) {
        state.SkipWithError("the report cannot be written");
        return;
    }
    PogledPorocila pogled;
    pogled.prikazi(*mapa + imena::porocilo);
    QPrinter tiskalnik(QPrinter::HighResolution);
    tiskalnik.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewWidget predogled(&tiskalnik);
    QObject::connect(&predogled, &QPrintPreviewWidget::paintRequested, &pogled,
                     [&](QPrinter *p) { pogled.natisniNa(*p); });
    // Memory: the very first preview of this size, before freed memory can be reused.
    static std::map<qsizetype, std::optional<qint64>> rasti;
    if (!rasti.count(state.range(0))) {
        const qint64 prej = stanjePomnilnika("VmRSS");
        const bool vrh = ponastaviVrh();
        predogled.updatePreview();
        rasti[state.range(0)] =
            vrh ? std::optional<qint64>(stanjePomnilnika("VmHWM") - prej) : std::nullopt;
    }
    for (auto _ : state)
        predogled.updatePreview();
    state.counters["strani"] = predogled.pageCount();
    if (const auto rast = rasti[state.range(0)])
        state.counters["vrh_MB"] = double(*rast) / 1e6;
}

void BM_SeznamArhiva(benchmark::State &state) {
    const QString program = mapaPorocil() + u"program/"_qs;
    const QString arhiv = program + imena::arhiv + u'/';
    if (!QDir().mkpath(arhiv)) {
        state.SkipWithError("the archive folder cannot be made");
        return;
    }
    const QDateTime zacetek(QDate(2018, 1, 1), QTime(9, 0));
    // Reports of 20 rows, as a small company sends them: each one's header is read for its
    // company.
    WorkingState podjetje;
    podjetje.firmaTxt = QStringLiteral("Čebelarstvo Šmarje Žiri d.o.o.");
    podjetje.datum = QStringLiteral("15.02.2018");
    podjetje.davcna = QStringLiteral("12345678");
    podjetje.izpis << QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");
    for (int r = 1; r <= 20; ++r)
        podjetje.izpis << QStringLiteral("%1;40,00").arg(10000000 + r);
    const QByteArray porocilo = makeReportDocument(podjetje);
    for (int i = 0; i < state.range(0); ++i) {
        QFile f(arhiv + QStringLiteral("%1.%2.2018 (0%3) - seznam.htm")
                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            .arg(1 + i / 28 % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + i / 336));
        if (!f.open(QIODevice::WriteOnly) || f.write(porocilo) != porocilo.size() || !f.flush() ||
            !f.setFileTime(zacetek.addDays(i % 400), QFileDevice::FileModificationTime)) {
            state.SkipWithError("the archive cannot be filled");
            return;
        }
    }
    WorkingState s;
    s.pathName = program;
    TReportViewFrm1 okno(s);
    for (auto _ : state) {
        okno.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        okno.accept();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_BranjePorocila)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrikazPorocila)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PdfPorocila)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PredogledPorocila)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SeznamArhiva)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char *argv[]) {
    if (argc == 4 && qstrcmp(argv[1], ZapisiPorocilo) == 0) {
        QCoreApplication app(argc, argv);
        return zapisiPorocilo(QByteArray(argv[2]).toLongLong(), QString::fromLocal8Bit(argv[3]));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
