#pragma once

#include "podjetje.h"

#include <QString>

class WorkingState;

// The chosen company in the shared state, and whether it is complete enough to process a list.
namespace izbira {

// Copies every column of the company into the shared company fields, the password in plain
// form; a company without a row (an empty register) clears them.
void kopiraj(const Podjetje &p, WorkingState &ws);

// A list can be processed for the company: name, address and e-mail given, an 8-character tax
// number and a 9-character contract number other than "000000000". Lengths only; the mail
// settings are the settings dialog's concern.
bool pripravljeno(const WorkingState &ws);

// The message shown when the company is not ready.
QString sporociloNepripravljeno(const QString &naziv);

} // namespace izbira
