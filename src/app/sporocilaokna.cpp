#include "sporocilaokna.h"

#include <QAbstractButton>
#include <QApplication>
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

int pokazi(QMessageBox::Icon ikona, const QString &besedilo, QMessageBox::StandardButtons gumbi,
           QMessageBox::StandardButton privzeti) {
    QMessageBox box(ikona, QStringLiteral("Taborin"), zaPrikaz(besedilo), gumbi,
                    QApplication::activeWindow());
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

Sporocila::Odgovor SporocilaOkna::vprasanjeSPreklicem(VrstaVprasanja vrsta,
                                                      const QString &besedilo) {
    // Escape and the title-bar button give Cancel.
    switch (pokazi(ikonaVprasanja(vrsta), besedilo,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Odgovor::Da;
    case QMessageBox::No:
        return Odgovor::Ne;
    default:
        return Odgovor::Preklici;
    }
}

void SporocilaOkna::napaka(const QString &besedilo) {
    pokazi(QMessageBox::Critical, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}

void SporocilaOkna::opozorilo(const QString &besedilo) {
    pokazi(QMessageBox::Warning, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}
