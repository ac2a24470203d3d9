#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// The icon a question is shown with.
enum class VrstaVprasanja { Potrditev, Informacija, Opozorilo };

// Every message box and question of the program goes through this interface, so tests can
// answer questions and read the exact texts.
class Sporocila {
public:
    // The answer to a question that may also be cancelled.
    enum class Odgovor { Da, Ne, Preklici };

    virtual ~Sporocila() = default;
    // Plain message: caption "Taborin", no icon, one OK button.
    virtual void sporocilo(const QString &besedilo) = 0;
    // Information box: caption "Taborin", information icon, one OK button.
    virtual void obvestilo(const QString &besedilo) { sporocilo(besedilo); }
    // Question with an icon and the buttons Yes and No; true means Yes. Escape and the close
    // button answer No.
    virtual bool vprasanje(VrstaVprasanja vrsta, const QString &besedilo) = 0;
    // The same question with No as the default button, for a step to take only on purpose (a
    // list sent again). Without boxes of its own an implementation answers as vprasanje().
    virtual bool vprasanjePrivzetoNe(VrstaVprasanja vrsta, const QString &besedilo) {
        return vprasanje(vrsta, besedilo);
    }
    // Question with an icon and the buttons Yes and No that only a button answers, since either
    // answer may change data (an amount corrected one way or the other): Escape and the close
    // button choose neither and give Preklici.
    virtual Odgovor vprasanjeOSpremembi(VrstaVprasanja vrsta, const QString &besedilo) = 0;
    // Question with an icon and the buttons Yes, No and Cancel; closing the box cancels.
    virtual Odgovor vprasanjeSPreklicem(VrstaVprasanja vrsta, const QString &besedilo) = 0;
    // Error box (caption "Taborin", error icon, OK) for the few failures shown with the failing
    // layer's own message, such as an error at start-up.
    virtual void napaka(const QString &besedilo) { sporocilo(besedilo); }
    // Warning box (caption "Taborin", warning icon, OK): something went wrong that the user must
    // know of, though what they did succeeded.
    virtual void opozorilo(const QString &besedilo) { sporocilo(besedilo); }
};

// The interface in force; the program installs the message-box one at start.
Sporocila &sporocila();
// Installs another one (tests); returns the previous one. Not owned.
Sporocila *namestiSporocila(Sporocila *nova);

// Records every message and answers questions from a script: for tests and batch use.
class ScriptedSporocila : public Sporocila {
public:
    struct Zapis {
        bool jeVprasanje;
        VrstaVprasanja vrsta;
        QString besedilo;
        bool privzetoNe = false; // a question asked with No as its default button
    };

    void sporocilo(const QString &besedilo) override;
    // A scripted Preklici answers No here, as Escape does on the box.
    bool vprasanje(VrstaVprasanja vrsta, const QString &besedilo) override;
    // Recorded with privzetoNe.
    bool vprasanjePrivzetoNe(VrstaVprasanja vrsta, const QString &besedilo) override;
    Odgovor vprasanjeOSpremembi(VrstaVprasanja vrsta, const QString &besedilo) override;
    // Recorded as a message with the kind Opozorilo.
    void opozorilo(const QString &besedilo) override;
    Odgovor vprasanjeSPreklicem(VrstaVprasanja vrsta, const QString &besedilo) override;

    // One answer to a question with Yes and No: true or false for Yes or No, or Preklici for
    // the box left with Escape or its close button.
    struct Odziv {
        Odziv(bool da) : odgovor(da ? Odgovor::Da : Odgovor::Ne) {}
        Odziv(Odgovor o) : odgovor(o) {}
        Odgovor odgovor;
    };
    // Answers to the questions with Yes and No, in order; when they run out, `privzetOdgovor`
    // answers. Questions that may be cancelled take theirs from their own script.
    std::deque<Odziv> odgovori;
    bool privzetOdgovor = false;
    std::deque<Odgovor> odgovoriSPreklicem;
    Odgovor privzetOdgovorSPreklicem = Odgovor::Preklici;
    // Called after each record, e.g. to close a dialog the message interrupted.
    std::function<void(const Zapis &)> obZapisu;

    std::vector<Zapis> zapisi;
    QStringList besedila() const;

private:
    void zapisi_(Zapis z);
    Odgovor naslednji();
};

// Installs another interface for one scope and restores the previous interface afterwards.
class ScopedSporocila {
public:
    explicit ScopedSporocila(Sporocila *nova) : m_prejsnja(namestiSporocila(nova)) {}
    ~ScopedSporocila() { namestiSporocila(m_prejsnja); }
    ScopedSporocila(const ScopedSporocila &) = delete;
    ScopedSporocila &operator=(const ScopedSporocila &) = delete;

private:
    Sporocila *m_prejsnja;
};
