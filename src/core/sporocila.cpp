/*
 * Keeps one message interface in force for the whole program and gives a scripted one for tests.
 * sporocila() returns the installed interface, or a static ScriptedSporocila when none is
 * installed; namestiSporocila only swaps the pointer and owns neither object. Each
 * ScriptedSporocila question first takes its answer from a script and then records the text in
 * zapisi, calling obZapisu after each record. Yes/No questions share odgovori, while cancellable
 * questions use odgovoriSPreklicem.
 */
#include "sporocila.h"

namespace {
// Until the program installs its message boxes, messages are recorded and questions say No.
ScriptedSporocila &privzeta() {
    static ScriptedSporocila s;
    return s;
}
Sporocila *g_trenutna = nullptr;
} // namespace

Sporocila &sporocila() {
    // Installing nullptr again, as ScopedSporocila does when it restores an empty start, brings
    // back the default.
    return g_trenutna ? *g_trenutna : privzeta();
}

Sporocila *namestiSporocila(Sporocila *nova) {
    Sporocila *prejsnja = g_trenutna;
    g_trenutna = nova;
    return prejsnja;
}

void ScriptedSporocila::zapisi_(Zapis z) {
    zapisi.push_back(std::move(z));
    if (obZapisu)
        obZapisu(zapisi.back());
}

void ScriptedSporocila::sporocilo(const QString &besedilo) {
    zapisi_({false, VrstaVprasanja::Informacija, besedilo});
}

void ScriptedSporocila::opozorilo(const QString &besedilo) {
    zapisi_({false, VrstaVprasanja::Opozorilo, besedilo});
}

// A scripted Preklici is returned unchanged: vprasanje turns it into false, while
// vprasanjeOSpremembi passes it on.
Sporocila::Odgovor ScriptedSporocila::naslednji() {
    if (odgovori.empty())
        return privzetOdgovor ? Odgovor::Da : Odgovor::Ne;
    const Odgovor odgovor = odgovori.front().odgovor;
    odgovori.pop_front();
    return odgovor;
}

bool ScriptedSporocila::vprasanje(VrstaVprasanja vrsta, const QString &besedilo) {
    // The answer is taken before the record, so answers that obZapisu adds to the script go to
    // later questions only.
    const Odgovor odgovor = naslednji();
    zapisi_({true, vrsta, besedilo});
    return odgovor == Odgovor::Da;
}

bool ScriptedSporocila::vprasanjePrivzetoNe(VrstaVprasanja vrsta, const QString &besedilo) {
    const Odgovor odgovor = naslednji();
    zapisi_({true, vrsta, besedilo, true});
    return odgovor == Odgovor::Da;
}

Sporocila::Odgovor ScriptedSporocila::vprasanjeOSpremembi(VrstaVprasanja vrsta,
                                                          const QString &besedilo) {
    const Odgovor odgovor = naslednji();
    zapisi_({true, vrsta, besedilo});
    return odgovor;
}

Sporocila::Odgovor ScriptedSporocila::vprasanjeSPreklicem(VrstaVprasanja vrsta,
                                                          const QString &besedilo) {
    Odgovor odgovor = privzetOdgovorSPreklicem;
    if (!odgovoriSPreklicem.empty()) {
        odgovor = odgovoriSPreklicem.front();
        odgovoriSPreklicem.pop_front();
    }
    zapisi_({true, vrsta, besedilo});
    return odgovor;
}

QStringList ScriptedSporocila::besedila() const {
    QStringList out;
    for (const auto &z : zapisi)
        out << z.besedilo;
    return out;
}
