#pragma once

#include "sporocila.h"

// The message interface as the user meets it: modal message boxes over the active window, their
// buttons in Slovenian.
class SporocilaOkna : public Sporocila {
public:
    void sporocilo(const QString &besedilo) override;
    void obvestilo(const QString &besedilo) override;
    bool vprasanje(VrstaVprasanja vrsta, const QString &besedilo) override;
    bool vprasanjePrivzetoNe(VrstaVprasanja vrsta, const QString &besedilo) override;
    Odgovor vprasanjeOSpremembi(VrstaVprasanja vrsta, const QString &besedilo) override;
    Odgovor vprasanjeSPreklicem(VrstaVprasanja vrsta, const QString &besedilo) override;
    void napaka(const QString &besedilo) override;
    void opozorilo(const QString &besedilo) override;
};
