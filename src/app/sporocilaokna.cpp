#include "sporocilaokna.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <utility>

namespace {

// The standard buttons are named here: Qt names them in English unless a translation says
// otherwise, and Debian's Slovenian catalogue for Qt 6 does not cover them.
void slovenskiGumbi(QMessageBox &box) {
    static const std::pair<QMessageBox::StandardButton, QString> napisi[] = {
        {QMessageBox::Ok, QStringLiteral("V redu")},
        {QMessageBox::Yes, QStringLiteral("Da")},
        {QMessageBox::No, QStringLiteral("Ne")},
        {QMessageBox::Cancel, QStringLiteral("Prekliči")},
    };
    for (const auto &[gumb, napis] : napisi) {
        if (QAbstractButton *b = box.button(gumb))
            b->setText(napis);
    }
}

// A carriage return in a message stands for a line break.
QString zaPrikaz(QString besedilo) {
    besedilo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    besedilo.replace(u'\r', u'\n');
    return besedilo;
}

// What Escape and the title-bar button do: click the button the box takes for them (Cancel, else
// No), or click none and end the box with Cancel.
enum class Pobeg { KotGumb, BrezOdgovora };

// QMessageBox turns Escape and its close button into a click on No when it has no Cancel
// button; a question that only a button may answer closes without one.
class OknoSporocila : public QMessageBox {
public:
    OknoSporocila(Icon ikona, const QString &besedilo, StandardButtons gumbi, Pobeg pobeg)
        : QMessageBox(ikona, QStringLiteral("Taborin"), besedilo, gumbi,
                      QApplication::activeWindow()),
          m_pobeg(pobeg) {}

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (m_pobeg == Pobeg::BrezOdgovora && e->matches(QKeySequence::Cancel)) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override {
        // A button's click closes the box too; only a close without one is no answer.
        const bool brezGumba = clickedButton() == nullptr;
        QMessageBox::closeEvent(e);
        if (m_pobeg == Pobeg::BrezOdgovora && brezGumba && e->isAccepted())
            setResult(QMessageBox::Cancel);
    }

private:
    Pobeg m_pobeg;
};

int pokazi(QMessageBox::Icon ikona, const QString &besedilo, QMessageBox::StandardButtons gumbi,
           QMessageBox::StandardButton privzeti, Pobeg pobeg = Pobeg::KotGumb) {
    OknoSporocila box(ikona, zaPrikaz(besedilo), gumbi, pobeg);
    box.setTextFormat(Qt::PlainText);
    slovenskiGumbi(box);
    box.setDefaultButton(privzeti);
    return box.exec();
}

QMessageBox::Icon ikonaVprasanja(VrstaVprasanja vrsta) {
    switch (vrsta) {
    case VrstaVprasanja::Potrditev:
        return QMessageBox::Question;
    case VrstaVprasanja::Informacija:
        return QMessageBox::Information;
    case VrstaVprasanja::Opozorilo:
        return QMessageBox::Warning;
    }
    return QMessageBox::Question;
}

Sporocila::Odgovor odgovorGumba(int gumb) {
    switch (gumb) {
    case QMessageBox::Yes:
        return Sporocila::Odgovor::Da;
    case QMessageBox::No:
        return Sporocila::Odgovor::Ne;
    default:
        return Sporocila::Odgovor::Preklici;
    }
}
} // namespace

void SporocilaOkna::sporocilo(const QString &besedilo) {
    pokazi(QMessageBox::NoIcon, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}

void SporocilaOkna::obvestilo(const QString &besedilo) {
    pokazi(QMessageBox::Information, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}

bool SporocilaOkna::vprasanje(VrstaVprasanja vrsta, const QString &besedilo) {
    return pokazi(ikonaVprasanja(vrsta), besedilo, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

bool SporocilaOkna::vprasanjePrivzetoNe(VrstaVprasanja vrsta, const QString &besedilo) {
    return pokazi(ikonaVprasanja(vrsta), besedilo, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}

Sporocila::Odgovor SporocilaOkna::vprasanjeOSpremembi(VrstaVprasanja vrsta,
                                                      const QString &besedilo) {
    return odgovorGumba(pokazi(ikonaVprasanja(vrsta), besedilo, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes, Pobeg::BrezOdgovora));
}

Sporocila::Odgovor SporocilaOkna::vprasanjeSPreklicem(VrstaVprasanja vrsta,
                                                      const QString &besedilo) {
    // Escape and the title-bar button give Cancel.
    return odgovorGumba(pokazi(ikonaVprasanja(vrsta), besedilo,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                               QMessageBox::Yes));
}

void SporocilaOkna::napaka(const QString &besedilo) {
    pokazi(QMessageBox::Critical, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}

void SporocilaOkna::opozorilo(const QString &besedilo) {
    pokazi(QMessageBox::Warning, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}
