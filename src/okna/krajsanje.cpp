/*
 * Cuts long one-line texts with an ellipsis in the middle and shows the whole text as a tooltip
 * only while it is cut. It does this in two places: a label that paints its own cut text, and an
 * item view whose delegate caps every item at the viewport's width. Both measure what fits against
 * the whole text at the moment a tooltip is asked for, so a resize needs no bookkeeping. A tooltip
 * set on the label or on an item takes precedence over the whole text.
 */
#include "krajsanje.h"

#include <QEvent>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace {

// Items as wide as the list at most, so the view cuts what is longer; the whole text of a cut item
// as its tooltip.
class ImenaSeznama : public QStyledItemDelegate {
public:
    explicit ImenaSeznama(QAbstractItemView &pogled)
        : QStyledItemDelegate(&pogled), m_pogled(pogled) {
        // The filter sits on the viewport because the items lie under the mouse there; the
        // delegate is the view's child, so it lives as long as the view.
        pogled.viewport()->installEventFilter(this);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Capping the width makes the view cut a longer text inside the narrower rectangle;
        // krajsajImena turns the horizontal scroll bar off, so nothing wider could be reached
        // anyway.
        return QSize(std::min(s.width(), m_pogled.viewport()->width()), s.height());
    }

    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::ToolTip)
            return false;
        const auto *h = static_cast<QHelpEvent *>(e);
        const QModelIndex i = m_pogled.indexAt(h->pos());
        // An item's own tooltip comes first.
        if (!i.isValid() || i.data(Qt::ToolTipRole).isValid())
            return false;
        // Builds the same option the view paints with, so the measured room for the text matches
        // what the style drew.
        QStyleOptionViewItem o;
        o.initFrom(m_pogled.viewport());
        o.rect = m_pogled.visualRect(i);
        o.features = QStyleOptionViewItem::HasDisplay;
        initStyleOption(&o, i);
        const QRect prostor =
            m_pogled.style()->subElementRect(QStyle::SE_ItemViewItemText, &o, &m_pogled);
        // Equal or narrower text fits; hiding then removes a tooltip left over from a neighbouring
        // cut item.
        if (o.fontMetrics.horizontalAdvance(o.text) > prostor.width())
            QToolTip::showText(h->globalPos(), o.text, m_pogled.viewport());
        else
            QToolTip::hideText();
        // Consuming the event keeps the view from showing a tooltip of its own.
        return true;
    }

private:
    QAbstractItemView &m_pogled;
};

} // namespace

KrajsanaOznaka::KrajsanaOznaka(QWidget *parent) : QLabel(parent) {
    // Plain text, because paintEvent measures and draws text() literally.
    setTextFormat(Qt::PlainText);
}

QString KrajsanaOznaka::prikazano() const {
    // The room is the contents less margin and indent on both sides, the same rectangle paintEvent
    // draws in: contents 200 wide, margin 2, indent 0 gives 196.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle,
                                    contentsRect().width() - 2 * margin() - 2 * indent());
}

QSize KrajsanaOznaka::sizeHint() const {
    // As wide as the text up to some thirty characters; a longer one is cut.
    const QSize s = QLabel::sizeHint();
    // With an average character of 7 pixels and a frame of 1, the hint is at most 212.
    const int najvec = 30 * fontMetrics().averageCharWidth() + 2 * frameWidth();
    return QSize(std::min(s.width(), najvec), s.height());
}

QSize KrajsanaOznaka::minimumSizeHint() const {
    const QSize s = QLabel::minimumSizeHint();
    // About four characters, so a layout can shrink the label to little more than an ellipsis.
    return QSize(std::min(s.width(), 4 * fontMetrics().averageCharWidth() + 2 * frameWidth()),
                 s.height());
}

void KrajsanaOznaka::paintEvent(QPaintEvent *) {
    QPainter p(this);
    drawFrame(&p);
    QStyleOption o;
    o.initFrom(this);
    const QRect r =
        contentsRect().adjusted(margin() + indent(), margin(), -margin() - indent(), -margin());
    // Draws only the cut text, on one line, in place of QLabel's own painting.
    style()->drawItemText(&p, r, int(alignment()) | Qt::TextSingleLine, o.palette, isEnabled(),
                          prikazano(), foregroundRole());
}

bool KrajsanaOznaka::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto *h = static_cast<QHelpEvent *>(event);
        if (prikazano() != text())
            QToolTip::showText(h->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void krajsajImena(QAbstractItemView &seznam) {
    seznam.setItemDelegate(new ImenaSeznama(seznam));
    seznam.setTextElideMode(Qt::ElideMiddle);
    seznam.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The items of a list are laid out again at every width it gets.
    if (auto *l = qobject_cast<QListView *>(&seznam))
        l->setResizeMode(QListView::Adjust);
}
