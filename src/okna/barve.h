#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace barve {

// The smallest contrast of text with its background that reads well (WCAG 2, normal text).
inline constexpr double najmanjsiKontrast = 4.5;

// Relative luminance of a colour: its sRGB channels made linear and weighted, 0 to 1.
double svetlost(const QColor &barva);
// Contrast ratio of two colours, 1 (the same) to 21 (black on white).
double kontrast(const QColor &a, const QColor &b);

// `barva` as close to itself as it can stay while it contrasts with `ozadje` at least
// `najmanj`: mixed towards black on a light background, towards white on a dark one.
QColor berljiva(const QColor &barva, const QColor &ozadje, double najmanj = najmanjsiKontrast);

// Colours that a window sets for an area of its own, with the matching text: the white of a
// page or of the program's emblem, whatever the desktop's colour scheme.
void belaPodlaga(QWidget &povrsina);

// Draws the text of `oznaka` (a label, a note) in `barva`, made readable on its background, with
// room for the shades a style paints panels in, now and whenever the palette changes.
void obarvajBesedilo(QWidget &oznaka, const QColor &barva);

} // namespace barve
