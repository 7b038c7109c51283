#pragma once
// GridPane: what the window view needs of the widget that shows a grid
// control, whether as a table (GridView) or as a form (FreeformView).

#include <QWidget>
#include <functional>
#include <vector>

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
    // The widgets the Tab key goes through, in order: the fields the
    // operator types into (in the definition's tab order), then the buttons.
    [[nodiscard]] virtual std::vector<QWidget*> tabStops() const = 0;
    // Where the input focus goes when the window puts it on the grid: the
    // current cell (a form: its current column's field, else its first
    // field that takes typing); nullptr when nothing takes it.
    [[nodiscard]] virtual QWidget* focusTarget() const = 0;
    // Hands a value still being typed to the grid, as leaving the field
    // would (a command is about to run). False when the grid refused it.
    virtual bool commitEditing() = 0;
    // Called after the operator acted on the grid (the window view syncs).
    std::function<void()> afterInput;

  protected:
    void inputDone() {
        if (afterInput) afterInput();
    }
};

}  // namespace gui
