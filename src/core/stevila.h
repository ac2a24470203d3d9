#pragma once

#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <optional>

// The one reader of integers written as text. Only the ASCII digits count: a digit of another
// script, a blank or a sign where the form allows none makes the text no number at all.

// Digits of the base (10 or 16; hexadecimal in either letter case) and nothing else, with a value
// of at most `najvec`. An empty text, any other character or a larger value gives nothing.
std::optional<quint64> preberiStevke(QStringView stevke,
                                     quint64 najvec = std::numeric_limits<quint64>::max(),
                                     int osnova = 10);

// The integer form of the settings file and the proxy text: blanks around, an optional sign, then
// decimal digits, or up to 8 hexadecimal ones after "0x" or "$" taken as 32 bits (so "$FFFFFFFF"
// is -1). An empty text, any other character or a value beyond 32 bits gives nothing.
std::optional<qint32> celoStevilo(QStringView besedilo);
