#include "deploysettings.h"

#include "imena.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <utility>

namespace {
DeploySettings &g_current() {
    static DeploySettings s;
    return s;
}

// UTF-8 text of a name or a value; the file's own mark is gone already, so a mark here is text.
QString izUtf8(const QByteArray &bajti) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bajti);
}
} // namespace

// Read with the settings file's reader: sections and comments (';' or '#') are ignored, and no
// escape, quoting or list syntax is applied, so a password may hold any character but a line
// break. The text is UTF-8; where a key stands twice, the last one counts.
DeploySettings DeploySettings::load(const QString &path) {
    DeploySettings d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    const ini::Besedilo besedilo = ini::Besedilo::iz(f.readAll());
    const std::pair<const char *, QString DeploySettings::*> keys[] = {
        {"default_recipient", &DeploySettings::default_recipient},
        {"ftp_addr", &DeploySettings::ftp_addr},
        {"ftp_user", &DeploySettings::ftp_user},
        {"ftp_pass", &DeploySettings::ftp_pass},
        {"ftp_path", &DeploySettings::ftp_path},
        {"ftp_tls", &DeploySettings::ftp_tls},
        {"preset_smtp_host", &DeploySettings::preset_smtp_host},
        {"preset_smtp_former_host", &DeploySettings::preset_smtp_former_host},
        {"preset_smtp_user", &DeploySettings::preset_smtp_user},
        {"preset_smtp_password", &DeploySettings::preset_smtp_password},
        {"instructions_url", &DeploySettings::instructions_url},
        {"terms_file", &DeploySettings::terms_file},
        {"publisher_key", &DeploySettings::publisher_key},
        {"ca_file", &DeploySettings::ca_file},
    };
    for (const QByteArray &vrstica : besedilo.vrstice) {
        const ini::Vrstica v = ini::razcleni(vrstica);
        if (v.vrsta != ini::Vrstica::Vrsta::Kljuc)
            continue;
        // Blanks beyond ASCII around a name or a value do not count either.
        const QString key = izUtf8(v.ime).trimmed();
        for (const auto &[name, member] : keys) {
            if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                d.*member = izUtf8(v.vrednost).trimmed();
        }
    }
    // A relative CA file belongs with the settings file, wherever the program is started from.
    if (!d.ca_file.isEmpty() && QDir::isRelativePath(d.ca_file))
        d.ca_file = QDir::cleanPath(QFileInfo(path).absoluteDir().filePath(d.ca_file));
    return d;
}

QString DeploySettings::pot(const QString &mapaPrograma, bool paket) {
    return (paket ? QStringLiteral(TABORIN_SYSCONF_DIR "/") : mapaPrograma) + imena::namestitev;
}

const DeploySettings &DeploySettings::current() {
    return g_current();
}

void DeploySettings::setCurrent(DeploySettings settings) {
    g_current() = std::move(settings);
}
