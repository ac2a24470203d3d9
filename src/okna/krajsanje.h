#pragma once

#include <QLabel>

class QAbstractItemView;

// A label of one line whose text, when it is longer than the label, is cut with an ellipsis in
// the middle (a file name keeps its end) and shown whole as its tooltip. Its text is the whole
// text; it does not widen its window for a long one.
class KrajsanaOznaka : public QLabel {
    Q_OBJECT
public:
    explicit KrajsanaOznaka(QWidget *parent = nullptr);

    // The text as it is shown in the label's present width.
    QString prikazano() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

// The names in `seznam` no wider than the list: one longer than that is cut with an ellipsis in
// the middle and shown whole as its tooltip.
void krajsajImena(QAbstractItemView &seznam);
