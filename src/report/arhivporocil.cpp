/*
 * Lists the report archive by reading the folder through one descriptor. It keeps visible regular
 * *.htm files, reads each file's header from its first bytes, and sorts the reports by a
 * day-and-name key. Entries are checked with fstatat relative to that descriptor, so every check
 * concerns the folder that was opened.
 */
#include "arhivporocil.h"

#include "varnedatoteke.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool imePorocila(QByteArrayView ime) {
    // More than four bytes, so ".htm" alone is no report; a leading dot marks a hidden file.
    return ime.size() > 4 && !ime.startsWith('.') &&
           ime.last(4).compare(".htm", Qt::CaseInsensitive) == 0;
}

std::optional<GlavaPorocila> glavaDatoteke(const QByteArray &pot) {
    VhodnaDatoteka vhod(pot, najvecjePorociloBajtov);
    const std::optional<QByteArray> zacetek = vhod.preberiZacetek(bajtovZaGlavo);
    // An unreadable file or one of another layout still shows in the list, only without a header.
    return zacetek ? preberiGlavoPorocila(*zacetek) : std::nullopt;
}

} // namespace

QString kljucArhiva(const QDate &dan, const QString &ime) {
    // yyMMdd comes before the name, so the day decides the order before the name does.
    return dan.toString(QStringLiteral("yyMMdd")) + u' ' + ime;
}

QList<PorociloVArhivu> porocilaVArhivu(const QString &mapa) {
    if (mapa.isEmpty())
        return {}; // it would be taken for the current folder
    const QByteArray pot = QFile::encodeName(mapa);
    const int fd = ::open(pot.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // closedir also closes fd; the descriptor is closed by hand only when fdopendir failed.
    const std::unique_ptr<DIR, int (*)(DIR *)> mapaDir(::fdopendir(fd), &::closedir);
    if (!mapaDir) {
        ::close(fd);
        return {};
    }
    struct Kljuc {
        QString kljuc;
        PorociloVArhivu porocilo;
    };
    std::vector<Kljuc> najdeni;
    while (const dirent *e = ::readdir(mapaDir.get())) {
        const QByteArray ime(e->d_name);
        if (!imePorocila(ime))
            continue;
        // What a link leads to decides: a folder, a pipe or a device is no report.
        struct stat st {};
        // Flags 0 follow a link, so a link to a regular file counts.
        if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        PorociloVArhivu p;
        p.ime = ime;
        p.prikaz = QFile::decodeName(ime);
        p.dan = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).date();
        p.glava = glavaDatoteke(zdruzi(pot, ime));
        najdeni.push_back({kljucArhiva(p.dan, p.prikaz), std::move(p)});
    }
    std::sort(najdeni.begin(), najdeni.end(), [](const Kljuc &a, const Kljuc &b) {
        // Keys that differ only in letter case keep a fixed order between them.
        const int r = a.kljuc.compare(b.kljuc, Qt::CaseInsensitive);
        // Descending with case ignored; an exact comparison breaks ties so the order does not
        // depend on the sort.
        return r != 0 ? r > 0 : a.kljuc > b.kljuc;
    });
    QList<PorociloVArhivu> porocila;
    porocila.reserve(qsizetype(najdeni.size()));
    for (Kljuc &k : najdeni)
        porocila.push_back(std::move(k.porocilo));
    return porocila;
}
