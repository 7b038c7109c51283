#pragma once
// A grid's holder: the widget a window's grid sits in, which keeps the grid's
// stamp (the mark of an approved or cancelled sheet) near its top right
// corner, where it covers no label or field.

#include <QWidget>

class QLabel;
class QResizeEvent;

namespace gui {

class GridHolder : public QWidget {
  public:
    using QWidget::QWidget;
    QLabel* stamp = nullptr;

    // The top-most, then right-most free place (the title's row, right of
    // it, when the header leaves room there); the top right corner when the
    // header is full.
    void placeStamp();

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace gui
