/*
 * Parses the signed version list into its lines, sequence number, last valid day and per-file
 * digests. It also reads and writes the per-user memory of the highest sequence accepted and the
 * note given. That file is read in one read of at most 4096 bytes, keeping only key lines. It is
 * written through NovaDatoteka: a temporary file beside it, synced with mode 0600, then renamed
 * over the old one.
 */
#include "seznamverzij.h"

#include "inifile.h"
#include "stevila.h"
#include "zamenjava.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kZaporedje = "sequence";
const QByteArray kObvestilo = "read_only_note";

bool jeHex(QStringView s) {
    for (const QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Up to 18 digits, as publish-update writes them: no sequence will come near it.
std::optional<quint64> decimalno(QStringView s) {
    return preberiStevke(s, 999'999'999'999'999'999ULL);
}

Izid<SeznamVerzij> napaka(const QString &kaj) {
    return Izid<SeznamVerzij>::napaka(kaj);
}

} // namespace

QStringList vrsticeVerzij(const QByteArray &vsebina) {
    QString t = QString::fromLatin1(vsebina);
    // CR LF is joined first; replacing lone CRs before it would turn each CR LF into two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    if (t.endsWith(u'\n'))
        t.chop(1);
    // Only truly empty input has no lines; a lone line break gives one empty line.
    if (t.isEmpty() && vsebina.isEmpty())
        return {};
    return t.split(u'\n');
}

Izid<SeznamVerzij> SeznamVerzij::iz(const QByteArray &vsebina) {
    SeznamVerzij s;
    s.vrstice = vrsticeVerzij(vsebina);
    if (s.vrstice.size() < 4)
        return napaka(QStringLiteral("Seznam ima manj kot štiri vrstice."));
    const std::optional<quint64> zaporedje = decimalno(s.vrstice[2]);
    if (!zaporedje)
        return napaka(QStringLiteral("Tretja vrstica ni zaporedna številka izdaje."));
    s.zaporedje = *zaporedje;
    const QString &datum = s.vrstice[3];
    s.veljaDo = QDate::fromString(datum, QStringLiteral("yyyy-MM-dd"));
    // Both tests must pass: a text whose length is not ten is refused whatever Qt parses from it.
    if (datum.size() != 10 || !s.veljaDo.isValid())
        return napaka(QStringLiteral("Četrta vrstica ni datum v obliki llll-mm-dd."));
    for (qsizetype i = 4; i < s.vrstice.size(); ++i) {
        const QString &v = s.vrstice[i];
        if (v.isEmpty())
            continue;
        // A digest line is 64 lower-case hex digits, a blank at index 64, and a name from index 65
        // of at least one character. The name may have no '/', no leading or trailing white space
        // and no earlier duplicate.
        const QString ime = v.mid(65);
        if (v.size() < 66 || v[64] != u' ' || !jeHex(QStringView(v).left(64)) ||
            ime.contains(u'/') || ime.trimmed() != ime || s.povzetki.contains(ime))
            return napaka(QStringLiteral("Vrstica %1 ni povzetek SHA-256 in ime datoteke.").arg(i + 1));
        s.povzetki.insert(ime, v.left(64).toLatin1());
    }
    return s;
}

SpominPosodobitev SpominPosodobitev::beri(const QString &pot) {
    SpominPosodobitev s;
    // O_NOFOLLOW refuses a link in the file's place; O_NONBLOCK keeps the open from waiting on a
    // FIFO found there.
    const int fd =
        ::open(QFile::encodeName(pot).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return s;
    QByteArray bajti(4096, '\0');
    ssize_t n;
    do {
        n = ::read(fd, bajti.data(), size_t(bajti.size()));
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    // An empty file or a failed read gives the empty memory, as a missing file does; a longer file
    // is read only up to 4096 bytes.
    if (n <= 0)
        return s;
    bajti.truncate(n);
    for (const QByteArray &vrstica : ini::Besedilo::iz(bajti).vrstice) {
        const ini::Vrstica v = ini::razcleni(vrstica);
        if (v.vrsta != ini::Vrstica::Vrsta::Kljuc)
            continue;
        // A sequence that is not a number reads as 0; a key given twice keeps its last value.
        if (v.ime == kZaporedje)
            s.zaporedje = decimalno(QString::fromLatin1(v.vrednost)).value_or(0);
        else if (v.ime == kObvestilo)
            s.obvestilo = QString::fromUtf8(v.vrednost);
    }
    return s;
}

Izid<void> SpominPosodobitev::zapisi(const QString &pot) const {
    Izid<NovaDatoteka> nova = NovaDatoteka::ustvari(pot);
    if (!nova)
        return Izid<void>::napaka(nova.sporocilo());
    const QByteArray vsebina = kZaporedje + '=' + QByteArray::number(zaporedje) + '\n' +
                               kObvestilo + '=' + obvestilo.toUtf8() + '\n';
    if (Izid<void> i = nova->pisi(vsebina); !i)
        return i;
    if (Izid<void> i = nova->dokoncaj(0600); !i)
        return i;
    return nova->postavi(pot);
}
