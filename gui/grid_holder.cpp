/*
 * Keeps a grid holder's stamp label clear of the widgets an operator reads. On each resize
 * placeStamp gathers the padded rectangles of visible labels, fields, buttons and item views,
 * shrinking a label to the part its text fills (textPlace). It then scans the upper right quarter
 * for the first place the stamp overlaps none of them.
 */
#include "gui/grid_holder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextEdit>
#include <algorithm>

namespace gui {

namespace {

// What the stamp must not cover: the texts and fields an operator reads or
// types into.
bool coversSomething(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Where a label's text stands within `r` (the label's place): a wide title
// label with its text centred leaves room on both sides.
QRect textPlace(const QLabel& label, const QRect& r) {
    // Wrapped or rich text is not one measurable line, so such labels keep their whole rectangle.
    if (label.text().isEmpty() || label.wordWrap() || label.textFormat() == Qt::RichText) return r;
    // A 100-pixel text with no margin or frame in a 400-pixel centred label gives w = 104 and x =
    // left + 148.
    const int w = std::min(r.width(), label.fontMetrics().horizontalAdvance(label.text()) +
                                          2 * label.margin() + 2 * label.frameWidth() + 4);
    const Qt::Alignment a = label.alignment();
    int x = r.left();
    if (a & Qt::AlignHCenter)
        x = r.left() + (r.width() - w) / 2;
    else if (a & Qt::AlignRight)
        x = r.right() - w + 1;
    return QRect(x, r.top(), w, r.height());
}

}  // namespace

void GridHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStamp();
}

void GridHolder::placeStamp() {
    if (!stamp) return;
    // Sized to its text first, so the overlap tests use its real size.
    stamp->adjustSize();
    QList<QRect> taken;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == stamp || !w->isVisible() || !coversSomething(w)) continue;
        QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
        if (const auto* label = qobject_cast<const QLabel*>(w)) r = textPlace(*label, r);
        taken.push_back(r.adjusted(-3, -3, 3, 3));
    }
    const QSize size = stamp->size();
    const int right = width() - size.width() - 8;
    // Rows from the top in 4-pixel steps, each scanned leftwards from 8 pixels off the right edge
    // in 8-pixel steps, within the top and right halves: the first free place is the highest, then
    // the right-most.
    for (int y = 1; y + size.height() <= height() / 2; y += 4) {
        for (int x = right; x >= width() / 2; x -= 8) {
            const QRect place(QPoint(x, y), size);
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const QRect& r) { return r.intersects(place); })) {
                stamp->move(x, y);
                stamp->raise();
                return;
            }
        }
    }
    // Nothing free: the top right corner, at 0 when the stamp is wider than the holder.
    stamp->move(std::max(0, right), 1);
    stamp->raise();
}

}  // namespace gui
