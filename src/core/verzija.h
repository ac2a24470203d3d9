#pragma once

#include <QString>

#include <optional>

// The four-part version of this program ("1.0.0.0"), as compiled in.
QString verzijaPrograma();

// The four-part version stored in a program file, read from the marker the build puts into
// every Taborin binary; nothing when the file has none or cannot be read.
std::optional<QString> verzijaDatoteke(const QString &pot);

// The version cut before its last point: "1.7.3.0" gives "1.7.3".
QString appVersionIz(const QString &stiriDelna);
