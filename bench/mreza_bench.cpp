// Speed and memory of the manual entry grid on corrections of 1,000, 100,000 and 1,000,000 rows,
// in a window on the offscreen platform:
//   BM_MrezaOdpri      rows handed over with the messages of their blocks, window shown and
//                      painted (the goal: 100,000 rows in under 0.5 s, a million in under 3 s);
//                      the counter MB_nad_seznamom is the heap the open grid adds over the list
//                      itself (goal: at most 100 MB per million rows)
//   BM_MrezaDrsenje    one jump of the scroll bar and a repaint, across the whole list
//   BM_MrezaPotrditev  "V redu" on a correction with 1 % of the rows edited: the rows gathered
//                      and the correction file written
//   BM_MrezaZbiranje   only the gathering of those rows, without the writing
//   BM_ZapisSeznama    the engine's writer on the same lines, for comparison
//   BM_MrezaLepljenje  a new list pasted whole (tax number, amount, name per row) into the grid;
//                      the counter MB_lepljenje is the heap the pasted rows and their undo step
//                      take
//   BM_MrezaRazveljavi that paste undone and done again
//
// Run (measure with an optimised build):
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release -j2 --target taborin-bench-mreza
//   build-release/bench/taborin-bench-mreza
#include "listformat.h"
#include "obdelava.h"
#include "vnosfrm.h"
#include "workingstate.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>

namespace {

// A processed list that stopped for manual correction: its header record and one line per row,
// each its own string as processing leaves them; every 50th row needs a hand.
const QStringList &obdelan(qsizetype vrstic) {
    static std::map<qsizetype, QStringList> zaloga;
    QStringList &s = zaloga[vrstic];
    if (s.isEmpty()) {
        s.reserve(vrstic + 1);
        s << QStringLiteral("QXZ;12345678;15022018;01;F;0088123456789");
        for (qsizetype i = 0; i < vrstic; ++i) {
            QString davcna = QString::number(10000000 + i % 89999999);
            if (i % 50 == 7)
                davcna.chop(1);
            s << davcna + u';' + QString::number(i % 500) + QStringLiteral(",00");
        }
    }
    return s;
}

QString zacasnaMapa() {
    static QTemporaryDir dir;
    return dir.path() + u'/';
}

// The messages processing gave the rows that need a hand, as the grid shows them.
const QStringList &napake(qsizetype vrstic) {
    static std::map<qsizetype, QStringList> zaloga;
    QStringList &n = zaloga[vrstic];
    if (n.isEmpty()) {
        for (qsizetype i = 7; i < vrstic; i += 50)
            n << QStringLiteral("#%1: ").arg(i + 1)
              << QStringLiteral("Dolžina davčne številke ni ustrezala kriterijem. Pravilna davčna "
                                "številka je 8-mestna.")
              << QString();
    }
    return n;
}

void pripraviStanje(WorkingState &s, qsizetype vrstic) {
    s.tempPath = zacasnaMapa();
    s.seznamFileName = QStringLiteral("seznam.csv");
    s.seznam = obdelan(vrstic);
    s.napake = napake(vrstic);
}

// Rows as a spreadsheet gives them to the clipboard.
QList<QStringList> celiceZaLepljenje(qsizetype vrstic) {
    QList<QStringList> c;
    c.reserve(vrstic);
    for (qsizetype i = 0; i < vrstic; ++i)
        c << QStringList{QString::number(10000000 + i % 89999999),
                         QString::number(i % 500) + QStringLiteral(",00"),
                         QStringLiteral("Ime Priimek %1").arg(i)};
    return c;
}

qint64 kopica() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>(m.uordblks + m.hblkhd);
}

void odpri(TVnosFrm1 &okno, WorkingState &s) {
    okno.isManual = false;
    okno.nastaviPopravek(vrsticeMreze(s.seznam), KodiranjeSeznama::Windows1250, 0);
    okno.show();
    QCoreApplication::processEvents();
    okno.Grid1->viewport()->repaint();
}

void BM_MrezaOdpri(benchmark::State &state) {
    WorkingState s;
    pripraviStanje(s, state.range(0));
    qint64 dodano = 0;
    {
        // The heap the grid adds, in a window of its own that has never held a list.
        TVnosFrm1 okno(s);
        const qint64 prej = kopica();
        odpri(okno, s);
        dodano = kopica() - prej;
        okno.hide();
    }
    TVnosFrm1 okno(s);
    for (auto _ : state) {
        odpri(okno, s);
        state.PauseTiming();
        okno.hide();
        okno.izprazni();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["MB_nad_seznamom"] = static_cast<double>(dodano) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MrezaDrsenje(benchmark::State &state) {
    WorkingState s;
    pripraviStanje(s, state.range(0));
    TVnosFrm1 okno(s);
    odpri(okno, s);
    QScrollBar *drsnik = okno.Grid1->verticalScrollBar();
    const qint64 najvec = drsnik->maximum();
    qint64 korak = 0;
    for (auto _ : state) {
        // Jumps spread over the whole list, as a dragged scroll bar gives them.
        korak = (korak + 7919) % (najvec + 1);
        drsnik->setValue(static_cast<int>(korak));
        okno.Grid1->viewport()->repaint();
    }
    okno.hide();
}

void BM_MrezaPotrditev(benchmark::State &state) {
    WorkingState s;
    pripraviStanje(s, state.range(0));
    TVnosFrm1 okno(s);
    odpri(okno, s);
    ModelVnosa &m = okno.model();
    for (qsizetype i = 7; i < m.vrstic(); i += 100)
        m.nastaviCelico(i, ModelVnosa::Davcna, QStringLiteral("12345678"));
    for (auto _ : state) {
        state.PauseTiming();
        s.seznam = obdelan(state.range(0));
        state.ResumeTiming();
        okno.OKBtn1Click();
        if (okno.result() != QDialog::Accepted)
            state.SkipWithError("the correction file cannot be written");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Only the gathering of the rows that "V redu" does before it writes.
void BM_MrezaZbiranje(benchmark::State &state) {
    WorkingState s;
    pripraviStanje(s, state.range(0));
    TVnosFrm1 okno(s);
    odpri(okno, s);
    ModelVnosa &m = okno.model();
    for (qsizetype i = 7; i < m.vrstic(); i += 100)
        m.nastaviCelico(i, ModelVnosa::Davcna, QStringLiteral("12345678"));
    for (auto _ : state) {
        QStringList r = m.popravek(s.seznam);
        benchmark::DoNotOptimize(r.size());
        state.PauseTiming();
        r = QStringList();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ZapisSeznama(benchmark::State &state) {
    const QStringList &s = obdelan(state.range(0));
    const QString pot = zacasnaMapa() + QStringLiteral("zapis.csv");
    for (auto _ : state)
        if (!zapisiSeznam(pot, s, KodiranjeSeznama::Windows1250))
            state.SkipWithError("the list cannot be written");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MrezaLepljenje(benchmark::State &state) {
    WorkingState s;
    s.tempPath = zacasnaMapa();
    const QList<QStringList> celice = celiceZaLepljenje(state.range(0));
    qint64 dodano = 0;
    {
        ModelVnosa m;
        const qint64 prej = kopica();
        m.prilepi(0, ModelVnosa::Davcna, celice);
        dodano = kopica() - prej;
    }
    TVnosFrm1 okno(s);
    okno.isManual = true;
    okno.izprazni();
    okno.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        okno.model().prilepi(0, ModelVnosa::Davcna, celice);
        okno.Grid1->viewport()->repaint();
        state.PauseTiming();
        okno.izprazni();
        state.ResumeTiming();
    }
    okno.hide();
    state.counters["MB_lepljenje"] = static_cast<double>(dodano) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MrezaRazveljavi(benchmark::State &state) {
    WorkingState s;
    s.tempPath = zacasnaMapa();
    TVnosFrm1 okno(s);
    okno.isManual = true;
    okno.izprazni();
    okno.show();
    okno.model().prilepi(0, ModelVnosa::Davcna, celiceZaLepljenje(state.range(0)));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        okno.razveljavi();
        okno.ponovi();
        okno.Grid1->viewport()->repaint();
    }
    okno.hide();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void velikosti(benchmark::internal::Benchmark *b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_MrezaOdpri)->Apply(velikosti);
BENCHMARK(BM_MrezaDrsenje)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MrezaPotrditev)->Apply(velikosti)->MinTime(3);
BENCHMARK(BM_MrezaZbiranje)->Apply(velikosti);
BENCHMARK(BM_ZapisSeznama)->Apply(velikosti);
BENCHMARK(BM_MrezaLepljenje)->Apply(velikosti);
BENCHMARK(BM_MrezaRazveljavi)->Apply(velikosti);

int main(int argc, char **argv) {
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
