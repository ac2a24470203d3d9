#include "varnedatoteke.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sistemskoSporocilo(int napaka) {
    return qt_error_string(napaka);
}

// A descriptor closed with its owner.
class Deskriptor {
public:
    explicit Deskriptor(int fd = -1) : m_fd(fd) {}
    ~Deskriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Deskriptor(const Deskriptor &) = delete;
    Deskriptor &operator=(const Deskriptor &) = delete;
    int fd() const { return m_fd; }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool zapri() {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Asks the device, on a thread of its own, to keep what has been written to a file so far
// (fdatasync), whenever asked again. A disk with a write cache of its own otherwise keeps a large
// content until the final fsync, which then waits for all of it.
class SprotnoShranjevanje {
public:
    explicit SprotnoShranjevanje(int fd) : m_fd(fd), m_nit([this] { delaj(); }) {}
    ~SprotnoShranjevanje() { ustavi(); }
    SprotnoShranjevanje(const SprotnoShranjevanje &) = delete;
    SprotnoShranjevanje &operator=(const SprotnoShranjevanje &) = delete;

    void zahtevaj() {
        {
            const std::lock_guard zaklep(m_m);
            m_zahtevano = true;
        }
        m_sprememba.notify_one();
    }
    // Waits for the one under way; the error of one that failed, else 0. The failure must be
    // kept here: the system tells it once per open file, and the final fsync on the same
    // descriptor would no longer hear of it.
    int ustavi() {
        {
            const std::lock_guard zaklep(m_m);
            m_konec = true;
        }
        m_sprememba.notify_one();
        if (m_nit.joinable())
            m_nit.join();
        return m_napaka;
    }

private:
    void delaj() {
        std::unique_lock zaklep(m_m);
        for (;;) {
            m_sprememba.wait(zaklep, [this] { return m_zahtevano || m_konec; });
            if (m_konec)
                return;
            m_zahtevano = false;
            zaklep.unlock();
            const int napaka = ::fdatasync(m_fd) == 0 ? 0 : errno;
            zaklep.lock();
            if (m_napaka == 0)
                m_napaka = napaka;
        }
    }

    const int m_fd;
    std::mutex m_m;
    std::condition_variable m_sprememba;
    bool m_zahtevano = false;
    bool m_konec = false;
    int m_napaka = 0;
    std::thread m_nit; // last: it starts with the members above in place
};

// A file whose written pages the system begins to write out as they pile up, and that the device
// keeps every few steps, so that the wait for the disk at the end is short: the disk works while
// the content is still being made. A small file starts no thread.
class ZgodnjePisanje : public QFile {
public:
    // The error of a write-out on the side that failed, else 0; the device is left alone after.
    int shranjeno() { return m_sprotno ? m_sprotno->ustavi() : 0; }

protected:
    qint64 writeData(const char *data, qint64 len) override {
        const qint64 n = QFile::writeData(data, len);
        if (n > 0 && (m_nezacetih += n) >= Korak) {
            ::sync_file_range(handle(), 0, 0, SYNC_FILE_RANGE_WRITE); // a start, no wait
            m_nezacetih = 0;
            if (++m_korakov % KorakovDoShranjevanja == 0) {
                if (!m_sprotno)
                    m_sprotno = std::make_unique<SprotnoShranjevanje>(handle());
                m_sprotno->zahtevaj();
            }
        }
        return n;
    }

private:
    static constexpr qint64 Korak = qint64(8) << 20;
    static constexpr int KorakovDoShranjevanja = 4;
    qint64 m_nezacetih = 0;
    int m_korakov = 0;
    std::unique_ptr<SprotnoShranjevanje> m_sprotno;
};

// Names in the folder that are removed when the owner goes, unless released first.
class Pospravi {
public:
    explicit Pospravi(int mapa) : m_mapa(mapa) {}
    ~Pospravi() {
        for (const QByteArray &ime : std::as_const(m_imena))
            ::unlinkat(m_mapa, ime.constData(), 0);
    }
    Pospravi(const Pospravi &) = delete;
    Pospravi &operator=(const Pospravi &) = delete;
    void dodaj(const QByteArray &ime) { m_imena.append(ime); }
    void sprosti(const QByteArray &ime) { m_imena.removeOne(ime); }

private:
    int m_mapa;
    QList<QByteArray> m_imena;
};

// A new empty file with a short random name that begins with a dot, open for writing (and for
// reading with `beri`); -1 when none can be made.
int ustvariZacasno(int mapa, QByteArray &ime, mode_t nacin = 0666, bool beri = false) {
    static const char znaki[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int poskus = 0; poskus < 100; ++poskus) {
        QByteArray n = ".taborin-";
        for (int i = 0; i < 6; ++i)
            n += znaki[QRandomGenerator::global()->bounded(int(sizeof znaki) - 1)];
        const int fd =
            ::openat(mapa, n.constData(),
                     (beri ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, nacin);
        if (fd >= 0) {
            ime = n;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// What stands under a name: nothing, a regular file (its mode in `nacin`), or something that
// must not be replaced.
enum class Zaseden { Ne, Datoteka, Drugo, Napaka };

Zaseden kajJeTam(int mapa, const QByteArray &ime, mode_t *nacin = nullptr) {
    struct stat st {};
    if (::fstatat(mapa, ime.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Zaseden::Ne : Zaseden::Napaka;
    if (!S_ISREG(st.st_mode))
        return Zaseden::Drugo;
    if (nacin)
        *nacin = st.st_mode;
    return Zaseden::Datoteka;
}

std::optional<NapakaCilja> preveriCilj(int mapa, const QByteArray &ime, mode_t *nacin,
                                       bool *obstaja) {
    switch (kajJeTam(mapa, ime, nacin)) {
    case Zaseden::Ne:
        *obstaja = false;
        return std::nullopt;
    case Zaseden::Datoteka:
        *obstaja = true;
        return std::nullopt;
    case Zaseden::Drugo:
        return NapakaCilja{NapakaCilja::Vrsta::NiDatoteka, ime, {}};
    case Zaseden::Napaka:
        break;
    }
    return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
}

int odpriMapo(const QByteArray &mapa) {
    return ::open(mapa.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// One target on its way: the temporary file with the new content, and, once it is in place,
// the name under which the old content lies (empty when there was none).
struct Postavitev {
    QByteArray ime;
    QByteArray zacasno;
    bool obstaja = false;
    mode_t nacin = 0;
    bool postavljen = false;
    QByteArray staro;
};

// Puts the new content in place of the target, keeping the old content under a temporary name.
bool postavi(int mapa, Postavitev &p, Pospravi &pospravi) {
    if (!p.obstaja) {
        // A file that appeared meanwhile is not ours to replace.
        int r = ::renameat2(mapa, p.zacasno.constData(), mapa, p.ime.constData(), RENAME_NOREPLACE);
        if (r != 0 && errno == EINVAL) // a file system without the flag
            r = ::renameat(mapa, p.zacasno.constData(), mapa, p.ime.constData());
        if (r != 0)
            return false;
        pospravi.sprosti(p.zacasno);
        p.postavljen = true;
        return true;
    }
    // Exchanged in one step: the target never goes missing, and the old content stays at hand.
    if (::renameat2(mapa, p.zacasno.constData(), mapa, p.ime.constData(), RENAME_EXCHANGE) == 0) {
        p.staro = p.zacasno;
        p.postavljen = true;
        return true;
    }
    if (errno != EINVAL)
        return false;
    // Without exchange: the old file is moved aside first, then the new one put in its place.
    QByteArray stran;
    Deskriptor mesto(ustvariZacasno(mapa, stran));
    if (mesto.fd() < 0)
        return false;
    pospravi.dodaj(stran);
    mesto.zapri();
    if (::renameat(mapa, p.ime.constData(), mapa, stran.constData()) != 0)
        return false;
    if (::renameat(mapa, p.zacasno.constData(), mapa, p.ime.constData()) != 0) {
        const int napaka = errno;
        if (::renameat(mapa, stran.constData(), mapa, p.ime.constData()) == 0)
            pospravi.sprosti(stran);
        errno = napaka;
        return false;
    }
    pospravi.sprosti(p.zacasno);
    p.staro = stran;
    p.postavljen = true;
    return true;
}

// Gives the temporary file `od` the name `na` unless that name is taken by anything at all; errno
// EEXIST when it is. `od` is gone afterwards unless `ostaja` is set (a file system without the
// flag for renaming gets a second link instead, and the temporary name is left to the caller).
bool postaviNovo(int mapa, const QByteArray &od, const QByteArray &na, bool &ostaja) {
    ostaja = false;
    if (::renameat2(mapa, od.constData(), mapa, na.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    if (::linkat(mapa, od.constData(), mapa, na.constData(), 0) == 0) {
        ostaja = true;
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Neither: a check, then a plain rename, as close as such a file system allows.
    struct stat st {};
    if (::fstatat(mapa, na.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(mapa, od.constData(), mapa, na.constData()) == 0;
}

// Writes the whole content into the new temporary file behind `fd` and makes it durable.
std::optional<NapakaCilja> napolni(Deskriptor &fd, const Cilj &c) {
    QFile izhod;
    if (!izhod.open(fd.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return NapakaCilja{NapakaCilja::Vrsta::Pisanje, c.ime, izhod.errorString()};
    const bool napisano = c.pisi(izhod) && izhod.flush();
    const QString opis = izhod.errorString();
    izhod.close();
    if (!napisano)
        return NapakaCilja{NapakaCilja::Vrsta::Pisanje, c.ime, opis};
    if (::fsync(fd.fd()) != 0 || !fd.zapri())
        return NapakaCilja{NapakaCilja::Vrsta::Pisanje, c.ime, sistemskoSporocilo(errno)};
    return std::nullopt;
}

// Undoes postavi(): the old content back under its name, or the new file gone.
void vrni(int mapa, const Postavitev &p, Pospravi &pospravi) {
    if (!p.postavljen)
        return;
    if (p.staro.isEmpty()) {
        ::unlinkat(mapa, p.ime.constData(), 0);
        return;
    }
    if (::renameat(mapa, p.staro.constData(), mapa, p.ime.constData()) == 0)
        pospravi.sprosti(p.staro);
}

} // namespace

std::optional<Istovetnost> istovetnostPoti(const QByteArray &pot) {
    struct stat st {};
    if (::stat(pot.constData(), &st) != 0)
        return std::nullopt;
    return Istovetnost{st.st_dev, st.st_ino};
}

QByteArray zadnjiDel(const QByteArray &pot) {
    const qsizetype poseva = pot.lastIndexOf('/');
    return poseva < 0 ? pot : pot.mid(poseva + 1);
}

QByteArray zdruzi(const QByteArray &mapa, const QByteArray &ime) {
    return mapa.endsWith('/') ? mapa + ime : mapa + '/' + ime;
}

namespace {

// Asks the system to back a large buffer not yet written with large memory pages: a list of
// many megabytes is then read with a few hundred page faults fewer per megabyte.
void velikeStrani(QByteArray &prostor) {
    // Only the whole large pages inside the buffer, and only pages not yet touched gain.
    constexpr quintptr Stran = quintptr(2) << 20;
    const quintptr zacetek =
        (reinterpret_cast<quintptr>(prostor.data()) + Stran - 1) & ~(Stran - 1);
    const quintptr konec =
        (reinterpret_cast<quintptr>(prostor.data()) + quintptr(prostor.size())) & ~(Stran - 1);
    if (konec > zacetek)
        ::madvise(reinterpret_cast<void *>(zacetek), konec - zacetek, MADV_HUGEPAGE);
}

} // namespace

VhodnaDatoteka::VhodnaDatoteka(const QByteArray &pot, qint64 najvecBajtov)
    : m_najvec(najvecBajtov) {
    // Without blocking: a named pipe must not hang the open; it is refused below.
    m_fd = ::open(pot.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        m_napaka = errno;
        return;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_napaka = errno;
        return;
    }
    m_istovetnost = {st.st_dev, st.st_ino};
    if (!S_ISREG(st.st_mode)) {
        m_stanje = Stanje::NiDatoteka;
        return;
    }
    m_velikost = st.st_size;
    m_stanje = m_velikost > m_najvec ? Stanje::Prevelika : Stanje::Odprta;
}

VhodnaDatoteka::~VhodnaDatoteka() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> VhodnaDatoteka::preberi() {
    if (m_stanje != Stanje::Odprta)
        return std::nullopt;
    // One byte more than the file had shows whether it has grown meanwhile.
    QByteArray bajti(m_velikost + 1, Qt::Uninitialized);
    velikeStrani(bajti);
    qint64 prebrano = 0;
    for (;;) {
        if (prebrano == bajti.size()) {
            if (bajti.size() > m_najvec)
                return std::nullopt;
            bajti.resize(std::min(bajti.size() * 2, m_najvec + 1));
        }
        const ssize_t n = ::read(m_fd, bajti.data() + prebrano, size_t(bajti.size() - prebrano));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        prebrano += n;
    }
    if (prebrano > m_najvec)
        return std::nullopt;
    bajti.truncate(prebrano);
    return bajti;
}

std::optional<QByteArray> VhodnaDatoteka::preberiZacetek(qint64 najvec) {
    if (m_stanje != Stanje::Odprta)
        return std::nullopt;
    QByteArray bajti(std::clamp<qint64>(najvec, 0, m_najvec), Qt::Uninitialized);
    qint64 prebrano = 0;
    while (prebrano < bajti.size()) {
        const ssize_t n =
            ::pread(m_fd, bajti.data() + prebrano, size_t(bajti.size() - prebrano), prebrano);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        prebrano += n;
    }
    bajti.truncate(prebrano);
    return bajti;
}

QString VhodnaDatoteka::razlog() const {
    switch (m_stanje) {
    case Stanje::Odprta:
        return {};
    case Stanje::Neberljiva:
        return sistemskoSporocilo(m_napaka);
    case Stanje::NiDatoteka:
        return QStringLiteral("To ni navadna datoteka.");
    case Stanje::Prevelika:
        break;
    }
    constexpr qint64 MiB = qint64(1) << 20;
    return QStringLiteral("Datoteka ima %1 MiB, največ je %2 MiB.")
        .arg((m_velikost + MiB - 1) / MiB)
        .arg(m_najvec / MiB);
}

NovaMapa::~NovaMapa() {
    for (qsizetype i = m_narejene.size() - 1; i >= 0; --i)
        ::rmdir(m_narejene.at(i).constData());
}

bool NovaMapa::ustvari(const QByteArray &pot) {
    struct stat st {};
    if (::stat(pot.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Each missing folder from the top down; one made by someone else meanwhile is fine.
    for (qsizetype i = 1; i <= pot.size(); ++i) {
        if (i < pot.size() && pot[i] != '/')
            continue;
        const QByteArray del = pot.left(i);
        if (::mkdir(del.constData(), 0777) == 0)
            m_narejene.append(del);
        else if (errno != EEXIST)
            return false;
    }
    return ::stat(pot.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ustvariMapo(const QByteArray &pot) {
    NovaMapa mapa;
    if (!mapa.ustvari(pot))
        return false;
    mapa.obdrzi();
    return true;
}

struct SkupnoPisanje::Podatki {
    // One target: where it goes, and the file with its new content.
    struct Cilj {
        Postavitev postavitev;
        std::unique_ptr<Deskriptor> fd;
        std::unique_ptr<ZgodnjePisanje> datoteka;
    };

    Podatki(QByteArray pot, std::optional<mode_t> nacin) : pot(std::move(pot)), nacin(nacin) {}

    QByteArray pot;
    std::optional<mode_t> nacin;
    std::unique_ptr<Deskriptor> mapa;
    std::unique_ptr<Pospravi> pospravi;
    std::vector<Cilj> cilji;
};

SkupnoPisanje::SkupnoPisanje(QByteArray mapa, std::optional<mode_t> nacin)
    : d(std::make_unique<Podatki>(std::move(mapa), nacin)) {}

SkupnoPisanje::SkupnoPisanje(SkupnoPisanje &&) noexcept = default;
SkupnoPisanje &SkupnoPisanje::operator=(SkupnoPisanje &&) noexcept = default;

SkupnoPisanje::~SkupnoPisanje() {
    if (!d)
        return; // moved away
    // The files close before the temporary names go, and the folder last.
    for (Podatki::Cilj &c : d->cilji)
        c.datoteka.reset();
    d->pospravi.reset();
}

std::optional<NapakaCilja> SkupnoPisanje::odpri(const QList<QByteArray> &imena) {
    d->mapa = std::make_unique<Deskriptor>(odpriMapo(d->pot));
    if (d->mapa->fd() < 0)
        return NapakaCilja{NapakaCilja::Vrsta::Mapa, {}, sistemskoSporocilo(errno)};
    d->pospravi = std::make_unique<Pospravi>(d->mapa->fd());
    for (const QByteArray &ime : imena) {
        Podatki::Cilj c;
        Postavitev &p = c.postavitev;
        p.ime = ime;
        if (auto napaka = preveriCilj(d->mapa->fd(), ime, &p.nacin, &p.obstaja))
            return napaka;
        c.fd = std::make_unique<Deskriptor>(
            ustvariZacasno(d->mapa->fd(), p.zacasno, d->nacin.value_or(0666), true));
        if (c.fd->fd() < 0)
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
        d->pospravi->dodaj(p.zacasno);
        // Exactly the mode asked for, whatever the umask took away.
        const std::optional<mode_t> koncni = d->nacin    ? d->nacin
                                             : p.obstaja ? std::optional<mode_t>(p.nacin & 0777)
                                                         : std::nullopt;
        if (koncni && ::fchmod(c.fd->fd(), *koncni) != 0)
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
        c.datoteka = std::make_unique<ZgodnjePisanje>();
        if (!c.datoteka->open(c.fd->fd(), QIODevice::ReadWrite, QFileDevice::DontCloseHandle))
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, c.datoteka->errorString()};
        d->cilji.push_back(std::move(c));
    }
    return std::nullopt;
}

QFile &SkupnoPisanje::datoteka(qsizetype i) {
    return *d->cilji[size_t(i)].datoteka;
}

std::optional<NapakaCilja> SkupnoPisanje::zakljuci() {
    if (auto napaka = dokoncaj(true))
        return napaka;
    return postavi(true);
}

int SkupnoPisanje::mapa() const {
    return d->mapa ? d->mapa->fd() : -1;
}

std::optional<NapakaCilja> SkupnoPisanje::dokoncaj(bool naDisk) {
    // Every content complete (and on disk, when asked) before any name changes.
    for (Podatki::Cilj &c : d->cilji) {
        QFile &f = *c.datoteka;
        const bool napisano = f.error() == QFileDevice::NoError && f.flush();
        const QString opis = f.errorString();
        f.close();
        if (!napisano)
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, c.postavitev.ime, opis};
        if (const int napaka = c.datoteka->shranjeno())
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, c.postavitev.ime,
                               sistemskoSporocilo(napaka)};
        if (!naDisk)
            ::sync_file_range(c.fd->fd(), 0, 0, SYNC_FILE_RANGE_WRITE); // a start, no more
        if ((naDisk && ::fsync(c.fd->fd()) != 0) || !c.fd->zapri())
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, c.postavitev.ime,
                               sistemskoSporocilo(errno)};
    }
    return std::nullopt;
}

std::optional<NapakaCilja> SkupnoPisanje::postavi(bool naDisk) {
    const int mapa = d->mapa->fd();
    // All or none: a target that cannot take its new content puts back the ones before it.
    for (size_t i = 0; i < d->cilji.size(); ++i) {
        Postavitev &p = d->cilji[i].postavitev;
        bool obstaja = false;
        std::optional<NapakaCilja> napaka = preveriCilj(mapa, p.ime, nullptr, &obstaja);
        if (!napaka && obstaja != p.obstaja)
            napaka = NapakaCilja{NapakaCilja::Vrsta::Zamenjava, p.ime,
                                 sistemskoSporocilo(obstaja ? EEXIST : ENOENT)};
        if (!napaka && !::postavi(mapa, p, *d->pospravi))
            napaka = NapakaCilja{NapakaCilja::Vrsta::Zamenjava, p.ime, sistemskoSporocilo(errno)};
        if (napaka) {
            for (size_t j = i; j-- > 0;)
                vrni(mapa, d->cilji[j].postavitev, *d->pospravi);
            return napaka;
        }
    }
    if (naDisk)
        ::fsync(mapa); // the new names as durable as the contents
    return std::nullopt;
}

std::optional<NapakaCilja> zapisiSkupaj(const QByteArray &mapa, const QList<Cilj> &cilji,
                                        std::optional<mode_t> nacin) {
    SkupnoPisanje pisanje(mapa, nacin);
    QList<QByteArray> imena;
    for (const Cilj &c : cilji)
        imena.append(c.ime);
    if (auto napaka = pisanje.odpri(imena))
        return napaka;
    for (qsizetype i = 0; i < cilji.size(); ++i) {
        QFile &f = pisanje.datoteka(i);
        if (!cilji[i].pisi(f))
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, cilji[i].ime, f.errorString()};
    }
    return pisanje.zakljuci();
}

QString opisNapake(const NapakaCilja &napaka) {
    if (napaka.vrsta == NapakaCilja::Vrsta::NiDatoteka)
        return QStringLiteral("Na tem mestu je simbolna povezava, mapa ali druga posebna "
                              "datoteka, ki je program ne zamenja.");
    return napaka.sistem;
}

Izid<void> zapisiZasebno(const QString &pot, const std::function<bool(QIODevice &)> &pisi) {
    const QByteArray p = QFile::encodeName(pot);
    const qsizetype poseva = p.lastIndexOf('/');
    const QByteArray mapa = poseva < 0 ? QByteArray(".") : p.left(poseva + 1);
    const QByteArray ime = zadnjiDel(p);
    if (ime.isEmpty())
        return Izid<void>::napaka(sistemskoSporocilo(EISDIR));
    if (const auto napaka = zapisiSkupaj(mapa, {Cilj{ime, pisi}}, 0600))
        return Izid<void>::napaka(opisNapake(*napaka));
    return {};
}

QByteArray ostevilcenoIme(const QByteArray &ime, int n) {
    if (n <= 1)
        return ime;
    const QByteArray stevilka = " (" + QByteArray::number(n) + ')';
    const qsizetype pika = ime.lastIndexOf('.');
    return pika > 0 ? ime.left(pika) + stevilka + ime.mid(pika) : ime + stevilka;
}

Izid<QByteArray> zapisiNovo(const QByteArray &mapa, const QByteArray &ime,
                            const std::function<bool(QIODevice &)> &pisi) {
    const auto napaka = [](const QString &opis) { return Izid<QByteArray>::napaka(opis); };
    const Deskriptor m(odpriMapo(mapa));
    if (m.fd() < 0)
        return napaka(sistemskoSporocilo(errno));
    Pospravi pospravi(m.fd());
    QByteArray zacasno;
    Deskriptor fd(ustvariZacasno(m.fd(), zacasno));
    if (fd.fd() < 0)
        return napaka(sistemskoSporocilo(errno));
    pospravi.dodaj(zacasno);
    if (const auto n = napolni(fd, Cilj{ime, pisi}))
        return napaka(opisNapake(*n));
    // Every name up to one that nothing holds; a name taken meanwhile just moves on.
    for (int n = 1; n < 100000; ++n) {
        const QByteArray kandidat = ostevilcenoIme(ime, n);
        bool ostaja = false;
        if (postaviNovo(m.fd(), zacasno, kandidat, ostaja)) {
            if (!ostaja)
                pospravi.sprosti(zacasno);
            ::fsync(m.fd());
            return kandidat;
        }
        if (errno != EEXIST)
            return napaka(sistemskoSporocilo(errno));
    }
    return napaka(sistemskoSporocilo(EEXIST));
}

std::optional<NapakaCilja> zapisiZapis(const QByteArray &mapa, const QByteArray &ime,
                                       const QByteArray &vsebina) {
    const Deskriptor m(odpriMapo(mapa));
    if (m.fd() < 0)
        return NapakaCilja{NapakaCilja::Vrsta::Mapa, {}, sistemskoSporocilo(errno)};
    // Not truncated on opening: what stands there is judged first. Without blocking, so that a
    // named pipe cannot hang the open.
    Deskriptor fd(::openat(m.fd(), ime.constData(),
                           O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                           0666));
    if (fd.fd() < 0)
        return errno == ELOOP || errno == ENXIO || errno == EISDIR
                   ? NapakaCilja{NapakaCilja::Vrsta::NiDatoteka, ime, {}}
                   : NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
    struct stat st {};
    if (::fstat(fd.fd(), &st) != 0)
        return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        return NapakaCilja{NapakaCilja::Vrsta::NiDatoteka, ime, {}};
    if (::ftruncate(fd.fd(), 0) != 0)
        return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
    for (qsizetype zapisano = 0; zapisano < vsebina.size();) {
        const ssize_t n =
            ::write(fd.fd(), vsebina.constData() + zapisano, size_t(vsebina.size() - zapisano));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
        zapisano += n;
    }
    if (!fd.zapri())
        return NapakaCilja{NapakaCilja::Vrsta::Pisanje, ime, sistemskoSporocilo(errno)};
    return std::nullopt;
}
