#include "okolje.h"

#include "imena.h"

#include "workingstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString sKoncnico(QString mapa) {
    if (!mapa.endsWith(u'/'))
        mapa += u'/';
    return mapa;
}

// Deletes a regular file of the current user; anything else of that name stays.
void izbrisiLastnoDatoteko(const QString &pot) {
    const QByteArray p = QFile::encodeName(pot);
    struct stat st {};
    if (::lstat(p.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(p.constData());
}

// Copies a file to a name that is not taken yet, readable by its owner only (a register may hold
// passwords). It appears complete or not at all: written under a temporary name, then renamed.
void kopirajNovo(const QString &izvor, const QString &cilj) {
    QFile vhod(izvor);
    if (QFileInfo::exists(cilj) || !vhod.open(QIODevice::ReadOnly))
        return;
    QByteArray vzorec = QFile::encodeName(cilj + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(vzorec.data()); // mode 0600
    if (fd < 0)
        return;
    QFile izhod;
    if (!izhod.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(vzorec.constData());
        return;
    }
    bool ok = true;
    while (ok && !vhod.atEnd()) {
        const QByteArray kos = vhod.read(1 << 16);
        ok = !kos.isEmpty() && izhod.write(kos) == kos.size();
    }
    ok = ok && izhod.flush() && ::fsync(fd) == 0;
    izhod.close();
    // link() rather than rename(): a file that appeared meanwhile is never replaced. A file
    // system without links gets the rename.
    const QByteArray koncna = QFile::encodeName(cilj);
    if (ok && ::link(vzorec.constData(), koncna.constData()) != 0 && errno != EEXIST &&
        !QFileInfo::exists(cilj))
        ::rename(vzorec.constData(), koncna.constData());
    ::unlink(vzorec.constData());
}
} // namespace

QString tempPathIz(const QString &temp) {
    QString t = temp;
    if (t.endsWith(u'/'))
        t.chop(1);
    return t + u'/';
}

namespace {
// The user's own real folder, closed to everybody else.
bool zasebnaMapa(const QString &mapa) {
    QString pot = mapa;
    while (pot.size() > 1 && pot.endsWith(u'/'))
        pot.chop(1); // with its '/' the name of a link would be followed
    struct stat st {};
    return ::lstat(QFile::encodeName(pot).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

// The folder "taborin-<uid>" in `osnova` (which ends in '/'), made when missing.
Izid<QString> privatnaMapaV(const QString &osnova) {
    const QString mapa = osnova + QStringLiteral("taborin-") + QString::number(::getuid());
    const QByteArray pot = QFile::encodeName(mapa);
    const QString prikaz = QDir::toNativeSeparators(mapa);
    const auto sistemska = [&](int napaka) {
        return Izid<QString>::napaka(prikaz + QStringLiteral(": ") + qt_error_string(napaka));
    };
    if (::mkdir(pot.constData(), 0700) != 0 && errno != EEXIST)
        return sistemska(errno);
    // Checked on the folder itself, opened without following a link, so nothing can be slipped
    // in between the check and the change of its mode.
    const int fd = ::open(pot.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ELOOP && errno != ENOTDIR)
            return sistemska(errno);
        return Izid<QString>::napaka(
            QStringLiteral("Na mestu mape %1 je simbolna povezava ali datoteka.").arg(prikaz));
    }
    struct stat st {};
    int napaka = 0;
    if (::fstat(fd, &st) != 0)
        napaka = errno;
    else if (st.st_uid == ::getuid() && (st.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0)
        napaka = errno;
    ::close(fd);
    if (napaka != 0)
        return sistemska(napaka);
    if (st.st_uid != ::getuid())
        return Izid<QString>::napaka(
            QStringLiteral("Mapa %1 pripada drugemu uporabniku.").arg(prikaz));
    return mapa + u'/';
}
} // namespace

Izid<QString> zacasnaMapa(const std::optional<QString> &temp) {
    if (temp && !temp->isEmpty()) {
        const QString mapa = tempPathIz(*temp);
        if (zasebnaMapa(mapa))
            return mapa;
        return privatnaMapaV(mapa);
    }
    return privatnaMapaV(sKoncnico(QDir::tempPath()));
}

ProgramskaDatoteka programskaDatoteka(const QString &programFile, bool paket) {
    ProgramskaDatoteka p;
    p.vPaketu = paket;
    const QFileInfo fi(programFile);
    p.completeName = fi.absoluteFilePath();
    p.imeDatoteke = fi.fileName();
    p.mapaPrograma = sKoncnico(fi.absolutePath());
    const qsizetype pika = p.imeDatoteke.lastIndexOf(u'.');
    p.fileExt = pika > 0 ? p.imeDatoteke.mid(pika) : QString();
    p.fileName = p.imeDatoteke;
    if (!p.fileExt.isEmpty())
        p.fileName.remove(p.fileName.indexOf(p.fileExt), p.fileExt.size());

    if (!paket && QFileInfo(p.mapaPrograma).isWritable()) {
        p.pathName = p.mapaPrograma;
    } else {
        p.pathName = podatkovnaMapa();
        QDir().mkpath(p.pathName);
        // The register the program folder holds (the shipped empty one, or an existing one)
        // is the user's own from the first run on.
        kopirajNovo(p.mapaPrograma + imena::baza, p.pathName + imena::baza);
    }
    return p;
}

QString zamenjajKoncnico(const QString &ime, const QString &koncnica) {
    const qsizetype pika = ime.lastIndexOf(u'.');
    return (pika >= 0 ? ime.left(pika) : ime) + koncnica;
}

void izbrisiOstanke(const WorkingState &s, const ProgramskaDatoteka &program) {
    if (s.tempPath.isEmpty())
        return; // no folder: the names would be taken from the current one
    for (const QString &ime :
         {imena::verzije, imena::rocniVnos, imena::rocniVnosF, imena::rocniVnosP, imena::porocilo})
        izbrisiLastnoDatoteko(s.tempPath + ime);
    izbrisiLastnoDatoteko(s.tempPath + program.imeDatoteke + QStringLiteral(".new"));
    izbrisiLastnoDatoteko(s.pathName + program.imeDatoteke + QStringLiteral(".old"));
    if (program.mapaPrograma != s.pathName && !program.vPaketu)
        izbrisiLastnoDatoteko(program.mapaPrograma + program.imeDatoteke + QStringLiteral(".old"));
}

void izbrisiVmesneDatoteke(const WorkingState &s) {
    if (s.tempPath.isEmpty())
        return;
    for (const QString &ime : {imena::rocniVnos, imena::rocniVnosF, imena::rocniVnosP})
        izbrisiLastnoDatoteko(s.tempPath + ime);
    // An empty name would point at the folder itself.
    if (!s.seznamFileName.isEmpty()) {
        izbrisiLastnoDatoteko(s.tempPath + s.seznamFileName);
        // A list read from a .dat file is sent under its name with ".csv".
        izbrisiLastnoDatoteko(s.tempPath +
                              zamenjajKoncnico(s.seznamFileName, QStringLiteral(".csv")));
    }
}

QString podatkovnaMapa() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Taborin/");
}

Izid<QString> mapaZaklepa(const QString &xdgRuntimeDir) {
    // A relative value is to be ignored; a folder others may enter could hold a lock of theirs.
    if (QDir::isAbsolutePath(xdgRuntimeDir)) {
        struct stat st {};
        const QByteArray pot = QFile::encodeName(xdgRuntimeDir);
        if (::lstat(pot.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 07777) == 0700)
            return sKoncnico(xdgRuntimeDir);
    }
    const QString podatki = podatkovnaMapa();
    if (!QDir().mkpath(podatki))
        return Izid<QString>::napaka(podatki + QStringLiteral(": ") + qt_error_string(errno));
    return podatki;
}

bool ponovniZagon(const QString &programFile) {
    QProcess proces;
    proces.setProgram(programFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(ponovniZagonSpremenljivka), QStringLiteral("1"));
    proces.setProcessEnvironment(env);
    return proces.startDetached();
}
