#pragma once

#include "gesloshramba.h"

#include <QString>
#include <QStringList>

#include <map>

namespace testi {

// A credential store held in memory that records every call and can be made to fail as a
// desktop's store does: locked, cancelled or not answering.
class PoskusnaShramba : public GesloShramba {
public:
    std::map<QString, QString> vnosi;
    bool odziva = true;        // answers the probe
    bool branjeOdpove = false; // reads fail
    bool pisanjeOdpove = false;
    QStringList klici; // "dosegljiva", "preberi KEY", "shrani KEY", "izbrisi KEY"

    bool dosegljiva() override {
        klici << QStringLiteral("dosegljiva");
        return odziva;
    }
    Branje preberi(const QString &kljuc) override {
        klici << QStringLiteral("preberi ") + kljuc;
        if (branjeOdpove)
            return {Izid::Napaka, {}};
        const auto it = vnosi.find(kljuc);
        return it == vnosi.end() ? Branje{Izid::NiVnosa, {}} : Branje{Izid::Uspeh, it->second};
    }
    bool shrani(const QString &kljuc, const QString &geslo) override {
        klici << QStringLiteral("shrani ") + kljuc;
        if (pisanjeOdpove)
            return false;
        vnosi[kljuc] = geslo;
        return true;
    }
    bool izbrisi(const QString &kljuc) override {
        klici << QStringLiteral("izbrisi ") + kljuc;
        if (pisanjeOdpove)
            return false;
        vnosi.erase(kljuc);
        return true;
    }
};

} // namespace testi
