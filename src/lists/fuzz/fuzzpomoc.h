#pragma once

#include "obdelava.h"
#include "workingstate.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

// Shared by the fuzz targets: a company, and questions answered from the bits of one input byte.
inline void pripraviPodjetje(WorkingState &s) {
    s.davcna = QStringLiteral("12345678");
    s.pogodba = QStringLiteral("123456789");
    s.datum = QStringLiteral("15.02.2018");
    s.placnik = 0;
}

struct Odgovori {
    explicit Odgovori(std::uint8_t b) : bits(b) {}
    std::uint8_t bits;
    int n = 0;
    PovratniKlici klici() {
        PovratniKlici k;
        k.vprasanje = [this](VrstaVprasanja, const QString &) {
            // Mostly Yes, so that processing goes deep; the low bits decide the first answers.
            const bool o = n < 8 ? ((bits >> n) & 1) != 0 || n >= 3 : true;
            ++n;
            return o ? Sporocila::Odgovor::Da : Sporocila::Odgovor::Ne;
        };
        k.sporocilo = [](const QString &) {};
        k.napredek = [](qsizetype p, qsizetype, const QString &) {
            if (p < 0)
                std::abort();
        };
        return k;
    }
};

// The result must stay well formed: a rebuilt header, rows with a separator, numbered blocks.
inline void preveriRezultat(const WorkingState &s, const RezultatObdelave &r, qsizetype napakPrej) {
    if (r.doExit)
        return;
    if (s.seznam.isEmpty() ||
        !s.seznam.first().startsWith(QStringLiteral("QXZ;12345678;15022018;0")))
        std::abort();
    if (r.mreza.size() != s.seznam.size() - 1)
        std::abort();
    for (qsizetype i = 1; i < s.seznam.size(); ++i)
        if (!s.seznam[i].contains(u';'))
            std::abort();
    for (qsizetype i = napakPrej; i < s.napake.size();) {
        const QString &g = s.napake[i];
        if (!g.startsWith(u'#') || !g.endsWith(QStringLiteral(": ")))
            std::abort();
        bool ok = false;
        const qlonglong n = g.mid(1, g.size() - 3).toLongLong(&ok);
        if (!ok || n < 1 || n >= s.seznam.size())
            std::abort();
        ++i;
        if (i >= s.napake.size() || s.napake[i].isEmpty())
            std::abort();
        while (i < s.napake.size() && !s.napake[i].isEmpty())
            ++i;
        if (i >= s.napake.size())
            std::abort();
        ++i;
    }
}
