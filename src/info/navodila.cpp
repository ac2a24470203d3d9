/*
 * When the desktop cannot open the instructions' address, shows it in a modal dialog from which it
 * can be copied by button or by keyboard. pokaziNaslovNavodil keeps the dialog on its own stack
 * and blocks in exec() until the user closes it.
 */
#include "navodila.h"

#include "zaslon.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

class NaslovNavodil : public QDialog {
public:
    NaslovNavodil(QWidget *lastnik, const QString &naslov) : QDialog(lastnik) {
        setObjectName(QStringLiteral("NaslovNavodil1"));
        setWindowTitle(QStringLiteral("Navodila"));
        auto *besedilo = new QLabel(
            QStringLiteral("Navodil ni bilo mogoče odpreti: namizje nima programa, ki bi odprl "
                           "njihov naslov. Naslov lahko kopirate in ga odprete v brskalniku:"),
            this);
        besedilo->setWordWrap(true);
        m_naslov = new QLineEdit(naslov, this);
        m_naslov->setObjectName(QStringLiteral("Naslov1"));
        m_naslov->setReadOnly(true);
        // The whole address, however long, is in view as far as the screen allows.
        m_naslov->setMinimumWidth(
            std::min(m_naslov->fontMetrics().horizontalAdvance(naslov) + 16, 640));
        auto *kopiraj = new QPushButton(QStringLiteral("&Kopiraj"), this);
        kopiraj->setObjectName(QStringLiteral("Kopiraj1"));
        // Not auto-default, so Enter goes to V redu even after Kopiraj has had the focus.
        kopiraj->setAutoDefault(false);
        auto *vRedu = new QPushButton(QStringLiteral("V redu"), this);
        vRedu->setObjectName(QStringLiteral("OKBtn1"));
        vRedu->setDefault(true);
        // Copies the field's text, which is the address as given because the field is read-only.
        connect(kopiraj, &QPushButton::clicked, this,
                [this] { QApplication::clipboard()->setText(m_naslov->text()); });
        connect(vRedu, &QPushButton::clicked, this, &QDialog::accept);

        auto *gumbi = new QHBoxLayout;
        gumbi->addStretch();
        gumbi->addWidget(kopiraj);
        gumbi->addWidget(vRedu);
        auto *plast = new QVBoxLayout(this);
        plast->addWidget(besedilo);
        plast->addWidget(m_naslov);
        plast->addLayout(gumbi);
    }

protected:
    // Acts only on a show the program asks for, so restoring a minimised dialog does not move it
    // or reset the user's selection.
    void showEvent(QShowEvent *e) override {
        if (!e->spontaneous()) {
            zaslon::umesti(*this);
            // Ready to be copied with the keyboard.
            m_naslov->selectAll();
            m_naslov->setFocus();
        }
        QDialog::showEvent(e);
    }

private:
    QLineEdit *m_naslov;
};

} // namespace

void pokaziNaslovNavodil(QWidget *lastnik, const QString &naslov) {
    // A fresh dialog on each call, destroyed as soon as exec() returns.
    NaslovNavodil okno(lastnik, naslov);
    okno.exec();
}
