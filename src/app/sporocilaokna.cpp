#include "sporocilaokna.h"

#include <QApplication>
#include <QMessageBox>

namespace {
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
    box.setDefaultButton(privzeti);
    return box.exec();
}
} // namespace

void SporocilaOkna::sporocilo(const QString &besedilo) {
    pokazi(QMessageBox::NoIcon, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}

void SporocilaOkna::obvestilo(const QString &besedilo) {
    pokazi(QMessageBox::Information, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}

bool SporocilaOkna::vprasanje(VrstaVprasanja vrsta, const QString &besedilo) {
    QMessageBox::Icon ikona = QMessageBox::Question;
    switch (vrsta) {
    case VrstaVprasanja::Potrditev:
        ikona = QMessageBox::Question;
        break;
    case VrstaVprasanja::Informacija:
        ikona = QMessageBox::Information;
        break;
    case VrstaVprasanja::Opozorilo:
        ikona = QMessageBox::Warning;
        break;
    }
    return pokazi(ikona, besedilo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void SporocilaOkna::napaka(const QString &besedilo) {
    pokazi(QMessageBox::Critical, besedilo, QMessageBox::Ok, QMessageBox::Ok);
}
