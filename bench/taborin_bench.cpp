// Speed of the list engine and the report on generated lists of 1,000, 100,000 and 1,000,000
// payment rows, with a few percent of rows that processing corrects.
//
// Run (measure with an optimised build; the default build folder is not one):
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release -j2 --target taborin-bench taborin-gen taborin-cli
//   build-release/bench/taborin-bench                        # everything
//   build-release/bench/taborin-bench --benchmark_filter=CSV # one group
// `make bench` runs it from the default build folder.
//
// The whole checker on a million rows, with time and peak memory:
//   build-release/bench/taborin-gen --vrstic 1000000 /tmp/seznam.csv
//   /usr/bin/time -v build-release/taborin-cli obdelaj /tmp/seznam.csv --davcna 12345678
//       --pogodba 123456789 --datum 15.02.2018 --placnik 0 --odgovori da --izhod /tmp/izhod
//       >/dev/null                                          (one command line)
#include "generator.h"
#include "listformat.h"
#include "makereport.h"
#include "obdelava.h"
#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QByteArray &seznam(qsizetype vrstic, bool dat) {
    static std::map<std::pair<qsizetype, bool>, QByteArray> zaloga;
    auto &b = zaloga[{vrstic, dat}];
    if (b.isEmpty()) {
        NastavitveGeneratorja n;
        n.vrstic = vrstic;
        n.dat = dat;
        b = generirajSeznam(n);
    }
    return b;
}

QString zacasnaMapa() {
    static QTemporaryDir dir;
    return dir.path() + u'/';
}

// The company and the dialog's choices that match the generated header.
void pripraviStanje(WorkingState &s, bool dat) {
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
    s.firmaTxt = QStringLiteral("Podjetje d.o.o.");
    s.tempPath = zacasnaMapa();
    s.seznamFileName = dat ? QStringLiteral("seznam.dat") : QStringLiteral("seznam.csv");
    s.seznamFileExt = dat ? QStringLiteral(".dat") : QStringLiteral(".csv");
}

ParametriObdelave parametri() {
    ParametriObdelave p;
    p.datum = QStringLiteral("15022018");
    p.tip = tipPlacnika(0);
    p.index = 0;
    return p;
}

// Every question answered Yes, progress not shown.
PovratniKlici klici() {
    PovratniKlici k;
    k.vprasanje = [](VrstaVprasanja, const QString &) { return Sporocila::Odgovor::Da; };
    k.sporocilo = [](const QString &) {};
    k.napredek = [](qsizetype, qsizetype, const QString &) {};
    return k;
}

void stevci(benchmark::State &state, qsizetype bajtov) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bajtov);
}

void BM_BranjeCSV(benchmark::State &state) {
    const QByteArray &b = seznam(state.range(0), false);
    for (auto _ : state) {
        PrebraniSeznam p = razberiSeznam(b);
        benchmark::DoNotOptimize(p.vrstice.size());
    }
    stevci(state, b.size());
}

void obdelava(benchmark::State &state, bool dat, bool zaMrezo = false) {
    const QByteArray &b = seznam(state.range(0), dat);
    const QStringList vrstice = razberiSeznam(b).vrstice;
    const PovratniKlici k = klici();
    WorkingState s;
    pripraviStanje(s, dat);
    for (auto _ : state) {
        state.PauseTiming();
        s.seznam = vrstice;
        s.napake.clear();
        s.seznamFileExt = dat ? QStringLiteral(".dat") : QStringLiteral(".csv");
        state.ResumeTiming();
        ParametriObdelave p = parametri();
        p.zaMrezo = zaMrezo;
        const RezultatObdelave r = obdelajSeznam(s, p, k);
        benchmark::DoNotOptimize(r.error);
    }
    stevci(state, b.size());
}

void BM_ObdelavaCSV(benchmark::State &state) {
    obdelava(state, false);
}
// As the window program processes: what followed each amount kept for the grid.
void BM_ObdelavaCSVZaMrezo(benchmark::State &state) {
    obdelava(state, false, true);
}
void BM_ObdelavaDAT(benchmark::State &state) {
    obdelava(state, true);
}

// A list processed once, for the steps that follow processing.
struct Obdelan {
    QStringList seznam;
    QStringList napake;
    QString nacrt;
};

const Obdelan &obdelan(qsizetype vrstic) {
    static std::map<qsizetype, Obdelan> zaloga;
    auto it = zaloga.find(vrstic);
    if (it == zaloga.end()) {
        WorkingState s;
        pripraviStanje(s, false);
        s.seznam = razberiSeznam(seznam(vrstic, false)).vrstice;
        obdelajSeznam(s, parametri(), klici());
        it = zaloga.emplace(vrstic, Obdelan{s.seznam, s.napake, s.pokojninski_nacrt}).first;
    }
    return it->second;
}

void BM_OznacevanjeInZapis(benchmark::State &state) {
    const Obdelan &o = obdelan(state.range(0));
    WorkingState s;
    pripraviStanje(s, false);
    s.pokojninski_nacrt = o.nacrt;
    for (auto _ : state) {
        state.PauseTiming();
        s.seznam = o.seznam;
        s.izpis.clear();
        state.ResumeTiming();
        if (!zakljuciSeznam(s, KodiranjeSeznama::Windows1250))
            state.SkipWithError("the corrected list cannot be written");
    }
    stevci(state, seznam(state.range(0), false).size());
}

void BM_Porocilo(benchmark::State &state) {
    const Obdelan &o = obdelan(state.range(0));
    WorkingState s;
    pripraviStanje(s, false);
    s.napake = o.napake;
    for (auto _ : state) {
        state.PauseTiming();
        s.izpis = o.seznam;
        state.ResumeTiming();
        if (!makeReport(s))
            state.SkipWithError("the report cannot be written");
    }
    stevci(state, seznam(state.range(0), false).size());
}

// What taborin-cli does with a CSV list: read the file, process, tag and write, report.
void BM_CelotnaPotCSV(benchmark::State &state) {
    const QByteArray &b = seznam(state.range(0), false);
    const QString vhod = zacasnaMapa() + QStringLiteral("vhod/seznam.csv");
    {
        QDir().mkpath(zacasnaMapa() + QStringLiteral("vhod"));
        QFile f(vhod);
        if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size()) {
            state.SkipWithError("the input list cannot be written");
            return;
        }
    }
    const PovratniKlici k = klici();
    for (auto _ : state) {
        WorkingState s;
        pripraviStanje(s, false);
        const auto kodiranje = naloziSeznam(s, vhod, false);
        if (!kodiranje) {
            state.SkipWithError("the input list cannot be read");
            break;
        }
        const RezultatObdelave r = obdelajSeznam(s, parametri(), k);
        if (r.error || r.doExit || !zakljuciSeznam(s, *kodiranje) || !makeReport(s)) {
            state.SkipWithError("the list did not go through");
            break;
        }
    }
    stevci(state, b.size());
}

void velikosti(benchmark::internal::Benchmark *b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_BranjeCSV)->Apply(velikosti);
BENCHMARK(BM_ObdelavaCSV)->Apply(velikosti);
BENCHMARK(BM_ObdelavaCSVZaMrezo)->Apply(velikosti);
BENCHMARK(BM_ObdelavaDAT)->Apply(velikosti);
BENCHMARK(BM_OznacevanjeInZapis)->Apply(velikosti);
BENCHMARK(BM_Porocilo)->Apply(velikosti);
BENCHMARK(BM_CelotnaPotCSV)->Apply(velikosti);

BENCHMARK_MAIN();
