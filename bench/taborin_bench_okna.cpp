// Speed of the window program's road for one list: from taking up the file to the saved
// corrected list and the report, through the real main window and processing dialog, offscreen.
// Every question of processing is answered Yes; the two questions after it ("view the report?",
// "send?") No, so that no further window opens. Compare with BM_CelotnaPotCSV of taborin-bench,
// the same road without windows, and with taborin-cli itself (see README.md).
//
// Run (measure with an optimised build):
//   cmake --build build-release -j2 --target taborin-bench-okna
//   build-release/bench/taborin-bench-okna
#include "baza.h"
#include "generator.h"
#include "izbira.h"
#include "mainfrm.h"
#include "obdelavafrm.h"
#include "sporocila.h"
#include "vnosfrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Yes to every question of processing, No to the two after it; messages are only read.
class Odgovori : public Sporocila {
public:
    void sporocilo(const QString &) override {}
    bool vprasanje(VrstaVprasanja, const QString &besedilo) override {
        return besedilo != u"Želite pogledati vsebino popravljenega seznama?" &&
               besedilo != u"Seznam je pripravljen za pošiljanje. Pošljem?";
    }
    Odgovor vprasanjeOSpremembi(VrstaVprasanja, const QString &) override { return Odgovor::Da; }
    Odgovor vprasanjeSPreklicem(VrstaVprasanja, const QString &) override {
        return Odgovor::Preklici;
    }
};

// The program's windows over a program folder and a temporary folder of their own.
struct Program {
    QTemporaryDir mapa;
    QString vhodi;
    std::unique_ptr<TMainFrm1> okno;

    bool pripravi() {
        if (!mapa.isValid())
            return false;
        const QString programska = mapa.filePath(QStringLiteral("program"));
        const QString zacasna = mapa.filePath(QStringLiteral("temp"));
        vhodi = mapa.filePath(QStringLiteral("vhod"));
        if (!QDir().mkpath(programska) || !QDir().mkpath(zacasna) || !QDir().mkpath(vhodi))
            return false;
        qputenv("TEMP", QFile::encodeName(zacasna));
        const QString baza = programska + QStringLiteral("/data.mdb");
        if (!QFile::copy(QStringLiteral(TABORIN_EMPTY_DB), baza) ||
            !QFile::setPermissions(baza, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        Podjetje p;
        p.ime = QStringLiteral("Podjetje d.o.o.");
        p.naslov = QStringLiteral("Cesta 1, Ljubljana");
        p.e_mail = QStringLiteral("placila@podjetje.test");
        p.davcna = QStringLiteral("12345678");
        p.pogodba = QStringLiteral("123456789");
        p.sec_type = QStringLiteral("BREZ");
        {
            BazaPodjetij b;
            if (!b.odpri(baza, NacinOdpiranja::Izkljucno) || !b.shrani(p))
                return false;
        }
        okno = std::make_unique<TMainFrm1>(nullptr, programska + QStringLiteral("/Taborin"));
        if (!okno->bazaOdprta())
            return false;
        MainFrm1 = okno.get();
        izbira::kopiraj(p, *okno);
        ObdelavaFrm1 = new TObdelavaFrm1(*okno, okno.get());
        ObdelavaFrm1->steviloDatumov = [this](const QString &datum, const QString &davcna) {
            return okno->baza.steviloDatumov(datum, davcna);
        };
        ObdelavaFrm1->jeRocniVnos = [] { return false; };
        VnosFrm1 = new TVnosFrm1(*okno, okno.get());
        return true;
    }

    ~Program() {
        okno.reset();
        MainFrm1 = nullptr;
        ObdelavaFrm1 = nullptr;
        VnosFrm1 = nullptr;
    }
};

// Made in main, so that the windows go before the application object.
Program *g_program = nullptr;

// The user's part in the processing dialog: the date confirmed, the employer, "&Obdelaj".
void obdelajKoSePokaze() {
    QTimer::singleShot(0, ObdelavaFrm1, [] {
        TObdelavaFrm1 *d = ObdelavaFrm1;
        d->DatePicker1->setDate(QDate(2018, 2, 15));
        d->SpeedButton1->click();
        d->PlacnikItems[0]->click();
        d->ParametriOK1->click();
    });
}

void BM_OknaCSV(benchmark::State &state) {
    Program &p = *g_program;
    NastavitveGeneratorja n;
    n.vrstic = state.range(0);
    const QByteArray seznam = generirajSeznam(n);
    const QString pot = p.vhodi + QStringLiteral("/seznam-%1.csv").arg(n.vrstic);
    {
        QFile f(pot);
        if (!f.open(QIODevice::WriteOnly) || f.write(seznam) != seznam.size()) {
            state.SkipWithError("the input list cannot be written");
            return;
        }
    }
    const QString izhod = p.okno->tempPath + QStringLiteral("seznam-%1.csv").arg(n.vrstic);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(izhod);
        state.ResumeTiming();
        obdelajKoSePokaze();
        p.okno->uvoziSeznam(pot);
        if (!QFile::exists(izhod) || !p.okno->Report1->isEnabled()) {
            state.SkipWithError("the list did not go through");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * seznam.size());
}

} // namespace

BENCHMARK(BM_OknaCSV)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Lists one after another, as a user takes them up: each comes while the last one is still held.
BENCHMARK(BM_OknaCSV)
    ->Name("BM_OknaCSV_zaporedoma")
    ->Arg(1000000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Odgovori odgovori;
    const ScopedSporocila namesceno(&odgovori);
    Program program;
    g_program = &program;
    if (!program.pripravi()) {
        std::fprintf(stderr, "the program's windows cannot be prepared\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
