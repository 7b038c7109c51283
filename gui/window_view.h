#pragma once
// WindowView: renders any host::ui::Window as Qt widgets and keeps both sides
// in step. Each control is bound to a widget (control_binding.h); a grid
// control shows as a table (GridView) or, for a free-form definition, as a
// form (FreeformView).
//
// Layout: the window's toolbars on top; then the small controls (texts,
// edits, lists, check boxes, group boxes, date fields) in rows - by their
// geometry when the window gives one, else as label/field pairs; then the
// tree views on the left of the grids; the buttons in a row at the bottom
// (when the window gives no geometry); the status bars last. A grid marked
// by its window (an approved document's "已审核") shows the mark as a stamp
// in its top right corner.
//
// When the window gives its controls a tab order, the Tab key follows it and
// the controls without one are no tab stops; otherwise it follows the
// controls in the window's order. A grid is its fields (a form, in its
// definition's tab order) or its table, then its buttons; in a table, Tab
// goes from column to column in the definition's tab order (grid_view.h).
//
// The input focus: the view itself takes none. It goes where the window asks
// (host::ui::Window::setFocus) once the event that asked has ended; a window
// that asked for nothing when it opened starts at its first tab stop. When
// the window comes back in front (a message box or dialog closed, the
// operator switched back from another window) the focus returns to where
// the operator was working, also when it was lost meanwhile (the cell editor
// it was in went away while a message box showed); a click goes where it
// was made.
//
// Toolbar buttons whose event nothing in the window handles but the host
// does for any window (print, find, sort, filter) run the host's own command
// (generic_commands.h).
//
// Control and window changes made by code schedule a sync; operator input
// syncs at once after the events it raised have run.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace host::ui {
class Context;
class Control;
class GridControl;
class Window;
}  // namespace host::ui

namespace gui {

class ControlBinding;
class GridPane;
class GridView;
class FreeformView;

class WindowView : public QWidget {
  public:
    explicit WindowView(host::ui::Window& window, QWidget* parent = nullptr);
    ~WindowView() override;

    // nullptr once the window has closed.
    [[nodiscard]] host::ui::Window* window() const { return window_; }
    // Every widget: control states -> widgets.
    void sync();
    // Stops using the window (it has closed and is about to be released).
    void detach();

    // The widget of a control (for a grid: its GridView or FreeformView).
    [[nodiscard]] QWidget* widgetFor(const std::string& controlName) const;
    [[nodiscard]] GridView* gridView(const std::string& controlName) const;
    [[nodiscard]] FreeformView* freeformView(const std::string& controlName) const;

    // Called once when the window has closed.
    std::function<void()> onClosed;
    // Called when the window's title changed.
    std::function<void(const QString&)> onTitleChanged;
    // Called after every sync (the frame's commands follow the window).
    std::function<void()> onSynced;

    // The grid the host's generic commands work on: the table with the
    // focus, else the first shown table; nullptr when none.
    [[nodiscard]] GridView* focusedGrid() const;
    // The stamp shown over a grid, empty when none.
    [[nodiscard]] QString stampOf(const std::string& controlName) const;

    // The runtime's key code for a Qt key; 0 when it has none.
    static int keyCode(int qtKey);

    // Hands what is still being typed in a field or cell to its control,
    // as leaving it would (before a command of the frame runs). False when
    // a grid refused the value.
    bool commitEditing();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The window that holds the view came back in front.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct GridSlot {
        host::ui::GridControl* control = nullptr;
        QWidget* holder = nullptr;
        GridPane* view = nullptr;
        QLabel* stamp = nullptr;
        const void* definition = nullptr;
        bool freeform = false;
    };
    struct Parts;
    void build();
    QWidget* bind(host::ui::Control* control);
    void buildFieldsByGeometry(QVBoxLayout* outer, Parts& parts);
    void buildFieldsPlaced(QVBoxLayout* outer, Parts& parts);
    void buildFieldPairs(QVBoxLayout* outer, const Parts& parts);
    void buildGrids(QVBoxLayout* outer, const Parts& parts);
    void buildGridView(GridSlot& slot);
    void syncStamp(GridSlot& slot);
    // The Tab key follows the controls' tab orders, when the window gives
    // them; its controls without one are no tab stops.
    void applyTabOrder();
    void scheduleSync();
    void afterInput();
    void windowChanged();
    // Focus: the widget that stands for a control, the first tab stop, the
    // window's request applied once it shows in front, the operator's place
    // taken back when the focus got lost.
    [[nodiscard]] QWidget* focusWidgetOf(const host::ui::Control& control) const;
    [[nodiscard]] QWidget* firstTabStop() const;
    [[nodiscard]] std::vector<QWidget*> tabStopsOf(host::ui::Control* control) const;
    [[nodiscard]] bool inFront() const;
    void applyFocus();
    void restoreLostFocus();
    // Focus moved: where the operator works now, or back there.
    void focusMoved(QWidget* from, QWidget* to);
    void placeFocus(QWidget* widget);

    host::ui::Window* window_;
    host::ui::Context* context_;
    std::vector<std::unique_ptr<ControlBinding>> bindings_;
    std::vector<GridSlot> grids_;
    bool syncPending_ = false;
    bool syncing_ = false;
    QString title_;
    unsigned long focusApplied_ = 0;  // the window's focus requests applied
    bool shownFocus_ = false;         // the focus was placed once shown
    QPointer<QWidget> lastFocus_;     // where the operator works
    QPointer<GridPane> lastPane_;     // the grid of it
    QPointer<QWidget> topLevel_;      // the window that holds the view
    bool placing_ = false;            // the view itself moves the focus
};

}  // namespace gui
