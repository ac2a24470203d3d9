/*
 * Checks a downloaded program before it may replace the running one. glavaElf reads a file's first
 * bytes as an ELF header, and programZaToNapravo compares that header with the running program's
 * own, read through /proc/self/exe. PreveriProgram runs three checks in order, each failure ending
 * with a Slovenian refusal: the ELF match, the version marker read by verzijaDatoteke, and a run
 * with --version whose output must be exactly "Taborin <version>\n".
 */
#include "novprogram.h"

#include "okolje.h"
#include "verzija.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstring>

#include <elf.h>

namespace {

// The identification and the first fields of an ELF header; nothing when it is not one.
std::optional<Elf64_Ehdr> glavaElf(const QString &pot) {
    QFile f(pot);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A 32-bit header is shorter than an Elf64_Ehdr, so fewer bytes may come back.
    const QByteArray b = f.read(sizeof(Elf64_Ehdr));
    // Both classes share the fields read here (identification, type, machine) at one offset.
    if (b.size() < qsizetype(sizeof(Elf32_Ehdr)) || std::memcmp(b.constData(), ELFMAG, SELFMAG))
        return std::nullopt;
    Elf64_Ehdr g{};
    // Only the bytes read are copied; the compared fields all lie within the 32-bit header's
    // length, and the rest stays zero.
    std::memcpy(&g, b.constData(), size_t(b.size()));
    return g;
}

} // namespace

bool programZaToNapravo(const QString &pot) {
    const std::optional<Elf64_Ehdr> nov = glavaElf(pot);
    const std::optional<Elf64_Ehdr> ta = glavaElf(QStringLiteral("/proc/self/exe"));
    // ET_EXEC or ET_DYN admits fixed and position-independent executables; object files and core
    // dumps fail.
    return nov && ta && nov->e_ident[EI_CLASS] == ta->e_ident[EI_CLASS] &&
           nov->e_ident[EI_DATA] == ta->e_ident[EI_DATA] &&
           nov->e_ident[EI_VERSION] == EV_CURRENT && nov->e_machine == ta->e_machine &&
           (nov->e_type == ET_EXEC || nov->e_type == ET_DYN);
}

Izid<void> PreveriProgram::operator()() const {
    if (!programZaToNapravo(program))
        return Izid<void>::napaka(
            QStringLiteral("Datoteka s strežnika za posodobitve ni program za ta računalnik, "
                           "zato ni nameščena."));
    const std::optional<QString> oznaka = verzijaDatoteke(program);
    // A missing marker is nullopt, which never equals a version, so it is refused and shown as
    // "(brez oznake)".
    if (oznaka != verzija)
        return Izid<void>::napaka(
            QStringLiteral("Program s strežnika za posodobitve je verzije %1, napovedana pa je %2, "
                           "zato ni nameščen.")
                .arg(oznaka.value_or(QStringLiteral("(brez oznake)")), verzija));

    QProcess p;
    p.setProgram(program);
    p.setArguments({QStringLiteral("--version")});
    QProcessEnvironment okolje = QProcessEnvironment::systemEnvironment();
    okolje.remove(QLatin1String(ponovniZagonSpremenljivka));
    p.setProcessEnvironment(okolje);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    QElapsedTimer cas;
    cas.start();
    // The start shares the limit; the wait then runs in 100 ms steps so prekinjeno is asked about
    // ten times a second.
    bool koncan = p.waitForStarted(mejaSekund * 1000);
    while (koncan && !p.waitForFinished(100)) {
        if ((prekinjeno && prekinjeno()) || cas.elapsed() > qint64(mejaSekund) * 1000) {
            koncan = false;
            break;
        }
    }
    // A child still running after a stop or timeout is killed and reaped for up to five seconds.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    const QByteArray pricakovano = "Taborin " + verzija.toLatin1() + '\n';
    // Compared byte for byte: verzija "2.3" needs exactly "Taborin 2.3\n" on standard output;
    // standard error is kept apart and ignored.
    if (!koncan || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        p.readAllStandardOutput() != pricakovano)
        return Izid<void>::napaka(
            QStringLiteral("Program s strežnika za posodobitve se ne zažene pravilno (na "
                           "--version ne odgovori z verzijo %1), zato ni nameščen.")
                .arg(verzija));
    return {};
}
