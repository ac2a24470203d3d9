// A batch of 1,000 lists of 1,000 rows against the same 1,000,000 rows as one list, both through
// the whole road of taborin-cli (reading, processing, the corrected list and the report written
// as a pair; for the batch also each list's folder and messages), in this process, each run
// into a fresh output folder. The goal: the batch within 1.5 times the one list on two cores.
// The counter `na_en_seznam` of BM_Skupina is its best time over the best time of BM_EnSeznam
// (the best of a few runs is the steadiest figure on a shared machine);
// `procesor_s` is the processor time of the whole process (all threads) per run.
//
//   cmake --build build-release -j2 --target taborin-bench-skupina
//   build-release/bench/taborin-bench-skupina
#include "generator.h"
#include "skupina.h"
#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int Seznamov = 1000;
constexpr int Vrstic = 1000;

struct Priprava {
    QTemporaryDir mapa;
    QByteArray seznami; // folder of the 1,000 lists
    QByteArray velik;   // the one list of all their rows
    bool ok = false;
};

// The lists once: each with a seed of its own, and one list with all their payment rows.
const Priprava &priprava() {
    static const std::unique_ptr<Priprava> p = [] {
        auto p = std::make_unique<Priprava>();
        if (!p->mapa.isValid())
            return p;
        const QString seznami = p->mapa.filePath(QStringLiteral("seznami"));
        if (!QDir().mkpath(seznami))
            return p;
        QByteArray vse;
        for (int i = 0; i < Seznamov; ++i) {
            NastavitveGeneratorja n;
            n.vrstic = Vrstic;
            n.seme = quint64(i + 1);
            const QByteArray b = generirajSeznam(n);
            QFile f(seznami + QStringLiteral("/s%1.csv").arg(i, 4, 10, QLatin1Char('0')));
            if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size())
                return p;
            // The header once, then every list's rows.
            vse += i == 0 ? b : b.mid(b.indexOf('\n') + 1);
        }
        QFile f(p->mapa.filePath(QStringLiteral("velik.csv")));
        if (!f.open(QIODevice::WriteOnly) || f.write(vse) != vse.size())
            return p;
        p->seznami = QFile::encodeName(seznami);
        p->velik = QFile::encodeName(f.fileName());
        p->ok = true;
        return p;
    }();
    return *p;
}

// The company of the generated header; every question answered Yes.
MoznostiObdelave moznosti(const QByteArray &izhod) {
    MoznostiObdelave m;
    m.davcna = QStringLiteral("12345678");
    m.pogodba = QStringLiteral("123456789");
    m.datum = QStringLiteral("15.02.2018");
    m.placnik = 0;
    m.naziv = QStringLiteral("Podjetje d.o.o.");
    m.odgovori = QList<bool>{true};
    m.izhod = izhod;
    return m;
}

struct Nic {
    std::FILE *f = std::fopen("/dev/null", "w");
    ~Nic() {
        if (f)
            std::fclose(f);
    }
};

double najboljseEn = 0; // seconds

// Processor time of every thread of the process so far, in seconds.
double procesor() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    const auto s = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(r.ru_utime) + s(r.ru_stime);
}

// A fresh output folder for every run.
QByteArray novaMapa(const Priprava &p, const char *ime) {
    static int stevec = 0;
    return QFile::encodeName(p.mapa.filePath(QStringLiteral("%1-%2").arg(ime).arg(++stevec)));
}

void BM_EnSeznam(benchmark::State &state) {
    const Priprava &p = priprava();
    Nic nic;
    if (!p.ok || !nic.f) {
        state.SkipWithError("the lists cannot be written");
        return;
    }
    MoznostiObdelave m = moznosti({});
    m.seznam = p.velik;
    const Konzola konzola{nic.f, nic.f, {}};
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.izhod = novaMapa(p, "en");
        state.ResumeTiming();
        const double cpuPrej = procesor();
        const auto zacetek = std::chrono::steady_clock::now();
        auto stanje = std::make_unique<WorkingState>();
        if (obdelajUkaz(m, konzola, *stanje).koda != Uspeh) {
            state.SkipWithError("the list did not go through");
            break;
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - zacetek).count();
        najboljseEn = najboljseEn == 0 ? s : std::min(najboljseEn, s);
        cpu += procesor() - cpuPrej;
        // Taken down outside the time: taborin-cli leaves that to the system.
        state.PauseTiming();
        stanje.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Seznamov * Vrstic);
    if (state.iterations() > 0)
        state.counters["procesor_s"] = cpu / double(state.iterations());
}

void BM_Skupina(benchmark::State &state) {
    const Priprava &p = priprava();
    Nic nic;
    if (!p.ok || !nic.f) {
        state.SkipWithError("the lists cannot be written");
        return;
    }
    MoznostiObdelave m = moznosti({});
    const Konzola konzola{nic.f, nic.f, {}};
    double najboljse = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.izhod = novaMapa(p, "skupina");
        state.ResumeTiming();
        const double cpuPrej = procesor();
        const auto zacetek = std::chrono::steady_clock::now();
        if (obdelajSkupino({p.seznami}, m, false, konzola) != Uspeh) {
            state.SkipWithError("the batch did not go through");
            break;
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - zacetek).count();
        najboljse = najboljse == 0 ? s : std::min(najboljse, s);
        cpu += procesor() - cpuPrej;
    }
    state.SetItemsProcessed(state.iterations() * Seznamov * Vrstic);
    state.counters["niti"] = QThread::idealThreadCount();
    if (state.iterations() > 0)
        state.counters["procesor_s"] = cpu / double(state.iterations());
    if (najboljseEn > 0 && najboljse > 0)
        state.counters["na_en_seznam"] = najboljse / najboljseEn;
}

} // namespace

BENCHMARK(BM_EnSeznam)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Skupina)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
