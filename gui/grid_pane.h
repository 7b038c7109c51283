#pragma once
// GridPane: what the window view needs of the widget that shows a grid
// control, whether as a table (GridView) or as a form (FreeformView).

#include <QWidget>
#include <functional>

namespace gui {

class GridPane : public QWidget {
  public:
    using QWidget::QWidget;
    // Control state -> widgets.
    virtual void sync() = 0;
    // The control is going away: the widget stays, inert.
    virtual void detach() = 0;
    // Shows the control as read-only (an approved document): nothing takes input.
    virtual void showReadOnly(bool on) = 0;
    // Called after the operator acted on the grid (the window view syncs).
    std::function<void()> afterInput;

  protected:
    void inputDone() {
        if (afterInput) afterInput();
    }
};

}  // namespace gui
