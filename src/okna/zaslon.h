#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace zaslon {

// Where a window goes on `obmocje` (a screen's available area) when its frame adds `okvir`
// around a client area of size `zeljena`: the client area is never larger than the area less
// the frame, nor smaller than `najmanjsa` where that fits; the frame is centred on the area and
// lies wholly inside it. The client geometry.
QRect umestitev(QSize zeljena, QSize najmanjsa, const QMargins &okvir, const QRect &obmocje);

enum class Velikost {
    Stalna,      // the window's size is set here and cannot be changed by the user
    Spremenljiva // the user may resize it; a later showing keeps the user's size
};

// Sizes and centres the top-level window `okno` on the available area of its screen, at any
// scaling: `zeljena` is its client size in the window's own (scaled) pixels, as at 100 %; an
// empty size takes the size its layout asks for. Called as a window is shown.
void umesti(QWidget &okno, QSize zeljena = {}, Velikost velikost = Velikost::Stalna);

} // namespace zaslon
