#pragma once

#include <QString>

// The question asked when the payment-date register already holds lists of the company for the
// confirmed date: one line naming how many, then "Ste izbrali pravilen datum? ".
QString vprasanjeOddanih(int oddanih, const QString &datum, const QString &naziv);
