#include "barve.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace barve {

namespace {

double linearno(double kanal) {
    return kanal <= 0.04045 ? kanal / 12.92 : std::pow((kanal + 0.055) / 1.055, 2.4);
}

QColor mesaj(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

constexpr double kontrastSRezervo = 6.0;

// Keeps a widget's text colour readable when its palette changes: the desktop's colour scheme,
// or a parent's colours.
class BarvaBesedila : public QObject {
public:
    BarvaBesedila(QWidget &oznaka, const QColor &barva) : QObject(&oznaka), m_barva(barva) {
        oznaka.installEventFilter(this);
        uveljavi(oznaka);
    }

    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::PaletteChange)
            uveljavi(*static_cast<QWidget *>(o));
        return false;
    }

private:
    void uveljavi(QWidget &oznaka) const {
        // With room to spare: a style paints panels and tab pages a shade off the window's
        // colour, and the text must read on those too.
        const QColor berljivo =
            berljiva(m_barva, oznaka.palette().color(QPalette::Window), kontrastSRezervo);
        // Setting the palette reports a change again; the same colour ends it.
        if (oznaka.palette().color(QPalette::WindowText) == berljivo)
            return;
        // Only the text colour is the label's own: the rest follows the window.
        QPalette lastna;
        lastna.setColor(QPalette::WindowText, berljivo);
        oznaka.setPalette(lastna);
    }

    QColor m_barva;
};

} // namespace

double svetlost(const QColor &barva) {
    const QColor c = barva.toRgb();
    return 0.2126 * linearno(c.redF()) + 0.7152 * linearno(c.greenF()) +
           0.0722 * linearno(c.blueF());
}

double kontrast(const QColor &a, const QColor &b) {
    const double la = svetlost(a), lb = svetlost(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor berljiva(const QColor &barva, const QColor &ozadje, double najmanj) {
    if (kontrast(barva, ozadje) >= najmanj)
        return barva;
    // Black or white: one of them contrasts with any background at 4.58 or more.
    const QColor cilj = kontrast(Qt::black, ozadje) >= kontrast(Qt::white, ozadje)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    constexpr int koraki = 64;
    for (int i = 1; i < koraki; ++i) {
        const QColor c = mesaj(barva, cilj, double(i) / koraki);
        if (kontrast(c, ozadje) >= najmanj)
            return c;
    }
    return cilj;
}

void belaPodlaga(QWidget &povrsina) {
    // Only these colours are the area's own: the rest (a selection, a button) follows the desktop.
    QPalette p;
    for (const auto vloga : {QPalette::Window, QPalette::Base})
        p.setColor(vloga, Qt::white);
    for (const auto vloga : {QPalette::WindowText, QPalette::Text})
        p.setColor(vloga, Qt::black);
    povrsina.setPalette(p);
    povrsina.setAutoFillBackground(true);
}

void obarvajBesedilo(QWidget &oznaka, const QColor &barva) {
    new BarvaBesedila(oznaka, barva);
}

} // namespace barve
