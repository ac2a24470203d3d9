/*
 * Reads and edits an INI-style file line by line while keeping what it does not touch: comments,
 * blank lines, key spelling, a leading UTF-8 mark and the CRLF or LF ending. Every lookup re-reads
 * the whole file through beri, and every change reads it, edits the line list and rewrites it
 * through shrani, so each call sees what is on disk now. razcleni classifies one line, and
 * najdiRazdelek and najdiKljuc locate a section and a key within it. zadnjiSeznami keeps a
 * recent-file list in the section Seznami on top of IniFile, and upgrade_INI adjusts an older
 * file's sections.
 */
#include "inifile.h"

#include "stevila.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Names are matched without regard to case, so the key "ftp" finds a header written "[FTP]".
bool enakoIme(const QByteArray &a, const QString &b) {
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Lines [zacetek, konec) of a section: its header line and the lines up to the next header.
struct Obseg {
    qsizetype zacetek = -1;
    qsizetype konec = -1;
};

// Only the first section of that name counts; konec stops at the next header of any name. For
// "[A]", "x=1", "[B]" and the name "a" the result is {0, 2}; a missing section leaves zacetek at
// -1.
Obseg najdiRazdelek(const QList<QByteArray> &vrstice, const QString &section) {
    Obseg o;
    for (qsizetype i = 0; i < vrstice.size(); ++i) {
        const ini::Vrstica v = ini::razcleni(vrstice[i]);
        if (v.vrsta != ini::Vrstica::Vrsta::Razdelek)
            continue;
        if (o.zacetek >= 0) {
            o.konec = i;
            return o;
        }
        if (enakoIme(v.ime, section))
            o.zacetek = i;
    }
    if (o.zacetek >= 0)
        o.konec = vrstice.size();
    return o;
}

// The first matching key inside the section wins; a later duplicate of it is never read or
// changed.
qsizetype najdiKljuc(const QList<QByteArray> &vrstice, Obseg o, const QString &key) {
    for (qsizetype i = o.zacetek + 1; i < o.konec; ++i) {
        const ini::Vrstica v = ini::razcleni(vrstice[i]);
        if (v.vrsta == ini::Vrstica::Vrsta::Kljuc && enakoIme(v.ime, key))
            return i;
    }
    return -1;
}

// Names and values are written as Latin-1 bytes, matching the Latin-1 reading in readString.
QByteArray ascii(const QString &s) {
    return s.toLatin1();
}

} // namespace

namespace ini {

// Only the first '=' splits a line, so "a = b=c" gives the name "a" and the value "b=c". A line
// starting '=' (empty name), a '[' without ']', or a comment is neither a section nor a key.
Vrstica razcleni(const QByteArray &vrstica) {
    const QByteArray t = vrstica.trimmed();
    Vrstica v;
    if (t.startsWith('[')) {
        if (const qsizetype konec = t.indexOf(']'); konec >= 0) {
            v.vrsta = Vrstica::Vrsta::Razdelek;
            // Text after the ']' is ignored: "[ Name ] x" gives the section "Name".
            v.ime = t.mid(1, konec - 1).trimmed();
        }
        return v;
    }
    if (t.startsWith(';') || t.startsWith('#'))
        return v;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return v;
    v.vrsta = Vrstica::Vrsta::Kljuc;
    v.ime = t.left(eq).trimmed();
    v.vrednost = t.mid(eq + 1).trimmed();
    return v;
}

// The mark is kept so bajti() writes it back. A single CRLF anywhere makes the whole file CRLF on
// writing. The final newline is dropped before splitting so it does not become an empty last line;
// for "a\r\nb\r\n" the lines are "a" and "b".
Besedilo Besedilo::iz(QByteArray bajti) {
    Besedilo b;
    static constexpr char bom[] = "\xEF\xBB\xBF";
    if (bajti.startsWith(bom)) {
        b.oznaka = bom;
        bajti.remove(0, b.oznaka.size());
    }
    if (bajti.contains("\r\n"))
        b.konecVrstice = "\r\n";
    bajti.replace("\r\n", "\n");
    if (bajti.isEmpty())
        return b;
    if (bajti.endsWith('\n'))
        bajti.chop(1);
    b.vrstice = bajti.split('\n');
    return b;
}

// Every line, the last included, gets the line ending, which restores the final newline that iz
// removed.
QByteArray Besedilo::bajti() const {
    QByteArray r = oznaka;
    for (const QByteArray &vrstica : vrstice) {
        r += vrstica;
        r += konecVrstice;
    }
    return r;
}

} // namespace ini

ini::Besedilo IniFile::beri() const {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ini::Besedilo::iz(f.readAll());
}

// QSaveFile writes beside the file and replaces it only on commit, so a failed write leaves the
// old file as it was.
bool IniFile::shrani(const ini::Besedilo &v) const {
    QSaveFile f(m_path);
    // A file in a folder we may not create files in is still written in place.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(v.bajti());
    return f.commit();
}

// An existing file is left untouched; otherwise an empty one is created, and NewOnly makes the
// open fail if the file appears in the meantime.
bool IniFile::createIfMissing() const {
    if (QFile::exists(m_path))
        return true;
    QFile f(m_path);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// A missing section or key gives no value; a key with an empty value gives an empty array, which
// valueExists still counts as present.
std::optional<QByteArray> IniFile::vrednost(const QString &section, const QString &key) const {
    const ini::Besedilo v = beri();
    const Obseg o = najdiRazdelek(v.vrstice, section);
    if (o.zacetek < 0)
        return std::nullopt;
    const qsizetype i = najdiKljuc(v.vrstice, o, key);
    if (i < 0)
        return std::nullopt;
    QByteArray val = ini::razcleni(v.vrstice[i]).vrednost;
    // Only a matching pair of quotes is stripped: 'abc' gives abc, while "abc' is kept as it is.
    if (val.size() >= 2 && (val.front() == '"' || val.front() == '\'') && val.back() == val.front())
        val = val.mid(1, val.size() - 2);
    return val;
}

bool IniFile::sectionExists(const QString &section) const {
    return najdiRazdelek(beri().vrstice, section).zacetek >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const {
    return vrednost(section, key).has_value();
}

// A missing key or a value that celoStevilo cannot convert both give def.
qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 def) const {
    const auto v = vrednost(section, key);
    if (!v)
        return def;
    return celoStevilo(QString::fromLatin1(*v)).value_or(def);
}

// Any non-zero integer reads as true; a value that readInteger cannot convert gives def.
bool IniFile::readBool(const QString &section, const QString &key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const {
    const auto v = vrednost(section, key);
    return v ? QString::fromLatin1(*v) : def;
}

// Paths are stored percent-encoded (see writePath) and decoded back to the file system's bytes; a
// missing key gives an empty string.
QString IniFile::readPath(const QString &section, const QString &key) const {
    const auto v = vrednost(section, key);
    return v ? QFile::decodeName(QByteArray::fromPercentEncoding(*v)) : QString();
}

// The path's local 8-bit bytes are percent-encoded with '/' left as it is, so the value is plain
// ASCII that survives the Latin-1 write: "/home/x y" is stored as "/home/x%20y".
void IniFile::writePath(const QString &section, const QString &key, const QString &path) {
    writeString(section, key, QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/")));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Three cases: a missing section is appended at the end after one blank line (unless the file
// already ends blank), an existing key has its value replaced in place, and a new key is inserted
// into its section. A failed save throws IniWriteError.
void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    ini::Besedilo v = beri();
    const QByteArray nova = ascii(key) + '=' + ascii(value);
    const Obseg o = najdiRazdelek(v.vrstice, section);
    if (o.zacetek < 0) {
        if (!v.vrstice.isEmpty() && !v.vrstice.back().trimmed().isEmpty())
            v.vrstice.append(QByteArray());
        v.vrstice.append('[' + ascii(section) + ']');
        v.vrstice.append(nova);
    } else if (const qsizetype i = najdiKljuc(v.vrstice, o, key); i >= 0) {
        // Keep the key as it was spelt in the file.
        const QByteArray &stara = v.vrstice[i];
        // stara always holds '=' past position 0, since najdiKljuc only matches key lines. Leading
        // blanks and the old spacing around '=' are not kept.
        v.vrstice[i] = stara.left(stara.indexOf('=')).trimmed() + '=' + ascii(value);
    } else {
        // A new key goes after the section's last non-empty line, before any blank lines.
        qsizetype za = o.konec;
        // For "[A]", "x=1", "", "" the insertion point moves from 4 back to 2, just after "x=1";
        // in a section with only its header, the key goes right after the header.
        while (za - 1 > o.zacetek && v.vrstice[za - 1].trimmed().isEmpty())
            --za;
        v.vrstice.insert(za, nova);
    }
    if (!shrani(v))
        throw IniWriteError("Cannot write " + m_path.toStdString());
}

// Removes the header and every line up to the next header, its comments and blank lines included.
void IniFile::eraseSection(const QString &section) {
    ini::Besedilo v = beri();
    const Obseg o = najdiRazdelek(v.vrstice, section);
    if (o.zacetek < 0)
        return;
    v.vrstice.remove(o.zacetek, o.konec - o.zacetek);
    if (!shrani(v))
        throw IniWriteError("Cannot write " + m_path.toStdString());
}

void IniFile::deleteKey(const QString &section, const QString &key) {
    ini::Besedilo v = beri();
    const Obseg o = najdiRazdelek(v.vrstice, section);
    if (o.zacetek < 0)
        return;
    const qsizetype i = najdiKljuc(v.vrstice, o, key);
    if (i < 0)
        return;
    v.vrstice.removeAt(i);
    shrani(v);
}

// Flushes the file's written data to disk; a file that cannot be opened is skipped without notice.
void IniFile::updateFile() {
    const QByteArray pot = QFile::encodeName(m_path);
    const int fd = ::open(pot.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

namespace zadnjiSeznami {

namespace {
const QString razdelek = QStringLiteral("Seznami");
const QString kljucMape = QStringLiteral("mapa");
// Keys are numbered from 1: index 0 is "zadnji1".
QString kljuc(int i) {
    return QStringLiteral("zadnji%1").arg(i + 1);
}

// Slots past the end of the list are emptied rather than removed, and only when present, so no
// stale path survives; preberi skips empty values, so an emptied slot reads as absent.
void zapisi(IniFile &ini, const QStringList &seznami) {
    for (int i = 0; i < najvec; ++i) {
        if (i < seznami.size())
            ini.writePath(razdelek, kljuc(i), seznami.at(i));
        else if (ini.valueExists(razdelek, kljuc(i)))
            ini.writeString(razdelek, kljuc(i), QString());
    }
}
} // namespace

// Empty and repeated paths are skipped with the order kept, so the result may be shorter than
// najvec.
QStringList preberi(const IniFile &ini) {
    QStringList r;
    for (int i = 0; i < najvec; ++i) {
        const QString pot = ini.readPath(razdelek, kljuc(i));
        if (!pot.isEmpty() && !r.contains(pot))
            r << pot;
    }
    return r;
}

QString mapa(const IniFile &ini) {
    return ini.readPath(razdelek, kljucMape);
}

// The path moves to the front, any earlier copy of it removed: [a, b, c] with b gives [b, a, c].
// The list is cut to najvec, and the path's folder is remembered as the last one used.
void zapomni(IniFile &ini, const QString &pot) {
    QStringList seznami = preberi(ini);
    seznami.removeAll(pot);
    seznami.prepend(pot);
    zapisi(ini, seznami.mid(0, najvec));
    ini.writePath(razdelek, kljucMape, QFileInfo(pot).absolutePath());
}

// The file is rewritten only when the path was listed; later entries move up and the freed last
// slot is emptied.
void pozabi(IniFile &ini, const QString &pot) {
    QStringList seznami = preberi(ini);
    if (seznami.removeAll(pot) > 0)
        zapisi(ini, seznami);
}

} // namespace zadnjiSeznami

// Drops the [e-mail] section, and writes passive=True only when there is no [FTP] section at all,
// so an existing FTP setting is kept.
void upgrade_INI(IniFile &ini) {
    const QString email = QStringLiteral("e-mail");
    if (ini.sectionExists(email)) {
        for (const char *key : {"Default", "Host", "UName", "Pwd"})
            ini.deleteKey(email, QLatin1String(key));
        ini.eraseSection(email);
    }
    if (!ini.sectionExists(QStringLiteral("FTP")))
        ini.writeString(QStringLiteral("FTP"), QStringLiteral("passive"), QStringLiteral("True"));
    ini.updateFile();
}
