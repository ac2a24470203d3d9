#include "zaslon.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zaslon {

namespace {

const char *const kUmesceno = "taborin_umesceno";

// The frame the window system puts around a window not yet shown, which it has not told yet: a
// usual title bar and border. Too much costs a few pixels of the window; too little a few
// pixels off the screen until the correction after showing.
constexpr QMargins kObicajenOkvir(4, 32, 4, 4);

QMargins okvirOkna(const QWidget &okno) {
    if (okno.windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow *w = okno.windowHandle(); w && !w->frameMargins().isNull())
        return w->frameMargins();
    return kObicajenOkvir;
}

QRect obmocjeZaslona(const QWidget &okno) {
    const QScreen *s = okno.screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

// Once shown, the window system has told the real frame: a window that reaches past the area
// after all is put back inside.
void popraviPoPrikazu(QWidget &okno) {
    QTimer::singleShot(0, &okno, [p = QPointer<QWidget>(&okno)] {
        if (!p || !p->isVisible())
            return;
        const QRect obmocje = obmocjeZaslona(*p);
        const QRect okvir = p->frameGeometry();
        if (obmocje.isEmpty() || obmocje.contains(okvir))
            return;
        const QRect znotraj = p->geometry();
        const QMargins rob(znotraj.left() - okvir.left(), znotraj.top() - okvir.top(),
                           okvir.right() - znotraj.right(), okvir.bottom() - znotraj.bottom());
        const QRect r = umestitev(p->size(), p->minimumSize(), rob, obmocje);
        if (p->minimumSize() == p->maximumSize())
            p->setFixedSize(r.size());
        p->setGeometry(r);
    });
}

} // namespace

QRect umestitev(QSize zeljena, QSize najmanjsa, const QMargins &okvir, const QRect &obmocje) {
    const QSize najvec = obmocje.size().shrunkBy(okvir).expandedTo(QSize(1, 1));
    const QSize velikost = zeljena.expandedTo(najmanjsa.expandedTo(QSize(0, 0)))
                               .boundedTo(najvec)
                               .expandedTo(QSize(1, 1));
    const QSize zunaj = velikost.grownBy(okvir);
    const QPoint levoZgoraj(obmocje.left() + (obmocje.width() - zunaj.width()) / 2,
                            obmocje.top() + (obmocje.height() - zunaj.height()) / 2);
    return QRect(levoZgoraj + QPoint(okvir.left(), okvir.top()), velikost);
}

void umesti(QWidget &okno, QSize zeljena, Velikost velikost) {
    const QRect obmocje = obmocjeZaslona(okno);
    if (obmocje.isEmpty())
        return;
    const QMargins okvir = okvirOkna(okno);
    const QSize najvec = obmocje.size().shrunkBy(okvir);
    // What the layout and the window itself ask for at least, unless that is more than the
    // screen has.
    const QSize najmanjsa = okno.minimumSizeHint()
                                .expandedTo(okno.minimumSize())
                                .expandedTo(QSize(0, 0))
                                .boundedTo(najvec);
    const bool prvic = !okno.property(kUmesceno).toBool();
    if (velikost == Velikost::Spremenljiva && !prvic)
        zeljena = okno.size();
    else if (zeljena.isEmpty())
        zeljena = okno.sizeHint();
    const QRect r = umestitev(zeljena, najmanjsa, okvir, obmocje);
    if (velikost == Velikost::Stalna)
        okno.setFixedSize(r.size());
    else
        okno.setMinimumSize(najmanjsa);
    // The client area where it belongs; the frame, whatever its size, goes around it.
    okno.setGeometry(r);
    okno.setProperty(kUmesceno, true);
    popraviPoPrikazu(okno);
}

} // namespace zaslon
