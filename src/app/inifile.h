#pragma once

#include <QString>

// Sectioned settings file (Taborin.ini). The full rules come with the settings work.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};
