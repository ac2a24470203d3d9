#pragma once

#include <QString>

// Files built into the program.
namespace viri {

// Registers the built-in files; call before the first use. Nothing else refers to them, so
// without this call the linker would leave them out of the program. Safe to call often.
void zagotovi();

// The terms of use: an HTML page in windows-1250 that a delivery may replace.
inline const QString pogoji = QStringLiteral(":/taborin/POGOJI.htm");
// The program icon, one SVG for every size.
inline const QString ikona = QStringLiteral(":/taborin/taborin.svg");

} // namespace viri
