#include "deploysettings.h"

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
} // namespace

// A plain "key = value" reader: sections and comments (';' or '#') are ignored, and no escape
// or list syntax is applied, so a password may hold any character but a line break.
DeploySettings DeploySettings::load(const QString &path) {
    DeploySettings d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    const std::pair<const char *, QString DeploySettings::*> keys[] = {
        {"default_recipient", &DeploySettings::default_recipient},
        {"ftp_addr", &DeploySettings::ftp_addr},
        {"ftp_user", &DeploySettings::ftp_user},
        {"ftp_pass", &DeploySettings::ftp_pass},
        {"ftp_path", &DeploySettings::ftp_path},
        {"preset_smtp_host", &DeploySettings::preset_smtp_host},
        {"preset_smtp_former_host", &DeploySettings::preset_smtp_former_host},
        {"preset_smtp_user", &DeploySettings::preset_smtp_user},
        {"preset_smtp_password", &DeploySettings::preset_smtp_password},
        {"instructions_url", &DeploySettings::instructions_url},
        {"terms_file", &DeploySettings::terms_file},
        {"publisher_key", &DeploySettings::publisher_key},
        {"ca_file", &DeploySettings::ca_file},
    };
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') ||
            line.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        for (const auto &[name, member] : keys) {
            if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                d.*member = line.mid(eq + 1).trimmed().toString();
        }
    }
    // A relative CA file belongs with the settings file, wherever the program is started from.
    if (!d.ca_file.isEmpty() && QDir::isRelativePath(d.ca_file))
        d.ca_file = QDir::cleanPath(QFileInfo(path).absoluteDir().filePath(d.ca_file));
    return d;
}

const DeploySettings &DeploySettings::current() {
    return g_current();
}

void DeploySettings::setCurrent(DeploySettings settings) {
    g_current() = std::move(settings);
}
