/*
 * Moves a company into the shared state through the member-pointer table poljaPodjetja, and tests
 * the shared state before a list is processed.
 */
#include "izbira.h"

#include "workingstate.h"

namespace izbira {

void kopiraj(const Podjetje &p, WorkingState &ws) {
    for (const PoljePodjetja &polje : poljaPodjetja)
        std::visit([&](const auto &c) { ws.*c.stanje = p.*c.podjetje; }, polje.clan);
}

bool pripravljeno(const WorkingState &ws) {
    // Example: pogodba "000000123" passes; "000000000" or an 8-character number fails.
    return !ws.naziv.isEmpty() && !ws.naslov.isEmpty() && !ws.email.isEmpty() &&
           ws.davcna.size() == 8 && ws.pogodba.size() == 9 &&
           ws.pogodba != QLatin1String("000000000");
}

QString sporociloNepripravljeno(const QString &naziv) {
    return QStringLiteral("Ni vseh potrebnih nastavitev!\r\rNaziv podjetja: ") + naziv;
}

} // namespace izbira
