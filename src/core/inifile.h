#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A write to the settings file that did not reach the disk. It ends the step that wrote; the
// step's boundary catches it, so it never reaches the event loop.
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading of a sectioned "key=value" text, shared by the settings file and the deployment
// settings. A section starts with a line "[name]"; a key line is "key=value"; a line that starts
// with ';' or '#' is a comment. Blanks around a line, a name or a value do not count, and nothing
// else is interpreted, so a value may hold any character but a line break.
namespace ini {

struct Vrstica {
    enum class Vrsta { Drugo, Razdelek, Kljuc };
    Vrsta vrsta = Vrsta::Drugo;
    QByteArray ime;      // the section's or the key's name
    QByteArray vrednost; // a key's value: everything after the first '='
};
Vrstica razcleni(const QByteArray &vrstica);

// A file's bytes as lines, kept so that writing them back changes nothing the program did not.
struct Besedilo {
    QByteArray oznaka; // a UTF-8 byte-order mark before the first line, written back as it was
    QList<QByteArray> vrstice;
    QByteArray konecVrstice = "\n"; // "\r\n" when the file used it

    // Lines end at LF or CR LF; a final line end adds no empty line.
    static Besedilo iz(QByteArray bajti);
    QByteArray bajti() const;
};

} // namespace ini

// The sectioned settings file Taborin.ini. Section and key names match without regard to case.
// Every operation reads the file anew and every write goes straight to the file, so two objects
// on the same file never lose each other's settings. Lines the program does not touch (other
// sections, keys, comments, their order) are kept byte for byte.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }

    // Creates the file with zero bytes when it does not exist; false when it cannot.
    bool createIfMissing() const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // A missing key or a value that is not an integer gives the default; other integers are
    // true unless 0 (so "True" and "False" both read as the default).
    bool readBool(const QString &section, const QString &key, bool def) const;
    qint32 readInteger(const QString &section, const QString &key, qint32 def) const;
    // Matching quotes (" or ') around a value are removed.
    QString readString(const QString &section, const QString &key, const QString &def) const;

    // A file or folder name, kept in ASCII as the bytes the system names it with,
    // percent-encoded, so any name reads back as it was. Empty when the key is missing.
    QString readPath(const QString &section, const QString &key) const;

    // Throw IniWriteError when the file cannot be written.
    void writeBool(const QString &section, const QString &key, bool value);
    void writeString(const QString &section, const QString &key, const QString &value);
    void writePath(const QString &section, const QString &key, const QString &path);
    void eraseSection(const QString &section);
    // Fail silently: a key that cannot be deleted stays.
    void deleteKey(const QString &section, const QString &key);
    // Asks the system to write out what it still caches of the file; fails silently.
    void updateFile();

private:
    ini::Besedilo beri() const;
    bool shrani(const ini::Besedilo &v) const;
    std::optional<QByteArray> vrednost(const QString &section, const QString &key) const;

    QString m_path;
};

// The lists opened last, newest first, and the folder of the last one, for the open dialog and
// the menu "Datoteka".
namespace zadnjiSeznami {
inline constexpr int najvec = 5;
QStringList preberi(const IniFile &ini);
// The folder the last list was opened from; empty when none was.
QString mapa(const IniFile &ini);
// `pot` (a full path) becomes the first of the lists and its folder the last one; a list named
// already moves to the front. Throws IniWriteError.
void zapomni(IniFile &ini, const QString &pot);
// `pot` leaves the lists. Throws IniWriteError.
void pozabi(IniFile &ini, const QString &pot);
} // namespace zadnjiSeznami

// Brings a settings file of an earlier version up to date: the old mail section goes, the FTP
// section with passive mode is added when missing, and the file is flushed.
void upgrade_INI(IniFile &ini);
