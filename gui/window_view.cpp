/*
 * Builds the Qt widgets for a host window and keeps them in step with it. The constructor sorts
 * the window's controls into parts, lays them out (toolbars, fields by design geometry or in
 * label/field pairs, trees and grids, a button row, status bars) and binds each through
 * bindControl. Changes reported by the window, its controls or the end of each event schedule one
 * deferred sync(), which syncs every binding and grid view, rebuilds a grid view whose definition
 * was replaced, then places the focus and reports title changes. Keys left by the controls are
 * mapped to host key codes and sent to the window; when the window closes, the view detaches from
 * it and every later call does nothing.
 */
#include "gui/window_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/control_binding.h"
#include "gui/freeform_view.h"
#include "gui/generic_commands.h"
#include "gui/grid_holder.h"
#include "gui/grid_view.h"
#include "gui/qt_text.h"
#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/ui/choice_controls.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/ui/window.h"

namespace gui {

using host::ui::Control;
using host::ui::ControlKind;

namespace {

bool isButton(ControlKind kind) {
    return kind == ControlKind::CommandButton || kind == ControlKind::PictureButton;
}
bool isField(ControlKind kind) {
    return kind == ControlKind::SingleLineEdit || kind == ControlKind::EditMask ||
           kind == ControlKind::DropDownListBox || kind == ControlKind::DatePicker;
}
// The address of the grid's definition serves as its identity: sync() compares it with the one the
// slot was built for and rebuilds the view when it differs. Null without a grid or a definition.
const void* definitionOf(host::ui::GridControl& grid) {
    if (!grid.hasGrid() || !grid.grid().hasDefinition()) return nullptr;
    return &grid.grid().definition();
}

}  // namespace

// The window's controls by where they go.
struct WindowView::Parts {
    // Each control goes into at most one list; a radio button owned by a group box goes into none.
    // The geometry builders move the buttons into their own layout and clear this list.
    std::vector<Control*> small, buttons, trees, grids, bars, toolbars;
};

WindowView::WindowView(host::ui::Window& window, QWidget* parent)
    : QWidget(parent), window_(&window), context_(&window.context()) {
    setObjectName(toQ(window.className()));
    // The view is no field: the focus goes to its controls. Keys they leave
    // (Enter, Esc, function keys) still come here.
    setFocusPolicy(Qt::NoFocus);
    build();
    // Connected for the whole application; focusMoved ignores moves to widgets outside this view.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* from, QWidget* to) { focusMoved(from, to); });
    window.setChangeListener([this](host::ui::Window&) { windowChanged(); });
    // Grids change from code without telling: each finished event syncs.
    window.setEventEndListener([this](host::ui::Window&) { scheduleSync(); });
    for (const auto& control : window.controls())
        control->setChangeListener([this](Control&) { scheduleSync(); });
    // The title is recorded before the first sync so onTitleChanged fires only when the title
    // later differs.
    title_ = toQ(window.title());
    sync();
}

// The listeners are cleared so the window cannot call back into a view that is gone; after
// detach() window_ is null and this is skipped.
WindowView::~WindowView() {
    if (topLevel_) topLevel_->removeEventFilter(this);
    if (window_) {
        window_->setChangeListener(nullptr);
        window_->setEventEndListener(nullptr);
        for (const auto& control : window_->controls()) control->setChangeListener(nullptr);
    }
}

// The binding is kept in bindings_ for sync() and widgetFor(); null comes back when bindControl
// makes no binding for the control.
QWidget* WindowView::bind(Control* c) {
    auto binding = bindControl(*c, this);
    if (!binding) return nullptr;
    binding->afterInput = [this] { afterInput(); };
    // Before a command runs, any edit still open in the focused grid is committed; the command
    // does not run when that fails.
    binding->beforeCommand = [this] { return commitEditing(); };
    binding->genericCommand = [this](const std::string& event) {
        const bool done = runGenericCommand(*this, event);
        afterInput();
        return done;
    };
    QWidget* w = binding->widget();
    bindings_.push_back(std::move(binding));
    return w;
}

// Widgets go top to bottom: toolbars, fields, trees and grids (or a stretch), the button row,
// status bars. The tab order is set last, once every widget exists.
void WindowView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(4);

    Parts parts;
    for (const auto& control : window_->controls()) {
        Control* c = control.get();
        switch (c->kind()) {
            case ControlKind::Toolbar:
                parts.toolbars.push_back(c);
                break;
            case ControlKind::StatusBar:
                parts.bars.push_back(c);
                break;
            case ControlKind::TreeView:
                parts.trees.push_back(c);
                break;
            case ControlKind::Grid:
                parts.grids.push_back(c);
                break;
            case ControlKind::RadioButton:
                // A group box shows its own radio buttons.
                if (!static_cast<host::ui::RadioButton*>(c)->group()) parts.small.push_back(c);
                break;
            default:
                (isButton(c->kind()) ? parts.buttons : parts.small).push_back(c);
        }
    }
    for (Control* c : parts.toolbars) outer->addWidget(bind(c));

    // One small control with a design width is enough to lay the fields out by geometry; otherwise
    // they go in label/field pairs.
    const bool hasGeometry = std::any_of(parts.small.begin(), parts.small.end(),
                                         [](Control* c) { return c->geometry().width > 0; });
    if (hasGeometry)
        buildFieldsByGeometry(outer, parts);
    else if (!parts.small.empty())
        buildFieldPairs(outer, parts);

    if (!parts.trees.empty() || !parts.grids.empty())
        buildGrids(outer, parts);
    else
        outer->addStretch(1);

    // Empty after a geometry layout, which places the buttons among the fields; the leading
    // stretch puts the row's buttons on the right.
    if (!parts.buttons.empty()) {
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        for (Control* c : parts.buttons) row->addWidget(bind(c));
        outer->addLayout(row);
    }
    for (Control* c : parts.bars) outer->addWidget(bind(c));
    applyTabOrder();
}

namespace {

// Edges count as inside. Example: a box at x 10 with width 100 holds a control at x 20 with width
// 90, since 20+90 <= 10+100.
bool inside(const host::ui::Geometry& inner, const host::ui::Geometry& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A group box that frames fields or buttons (not only its own radio
// buttons): the window is drawn as designed, each control at its place.
bool framesFields(const std::vector<Control*>& controls) {
    // Group boxes without a positive size are skipped, and a box holding only other group boxes
    // does not count.
    for (Control* box : controls) {
        const auto& g = box->geometry();
        if (box->kind() != ControlKind::GroupBox || g.width <= 0 || g.height <= 0) continue;
        for (Control* c : controls)
            if (c != box && c->kind() != ControlKind::GroupBox && c->geometry().width > 0 &&
                inside(c->geometry(), g))
                return true;
    }
    return false;
}

}  // namespace

// Each control at its design place on one panel; group boxes behind the
// controls they frame, their radio buttons at their own places.
void WindowView::buildFieldsPlaced(QVBoxLayout* outer, Parts& parts) {
    // The buttons join the panel at their design places; clearing parts.buttons keeps build() from
    // adding a button row.
    std::vector<Control*> placed = parts.small;
    placed.insert(placed.end(), parts.buttons.begin(), parts.buttons.end());
    parts.buttons.clear();
    auto* panel = new QWidget(this);
    int right = 0, bottom = 0;
    // A control without a design width or height takes that of its size hint; right and bottom
    // track the farthest edge for the panel's size.
    auto put = [&](QWidget* w, const host::ui::Geometry& g) {
        w->setParent(panel);
        const QSize hint = w->sizeHint();
        w->setGeometry(g.x, g.y, g.width > 0 ? g.width : hint.width(),
                       g.height > 0 ? g.height : hint.height());
        right = std::max(right, w->geometry().right());
        bottom = std::max(bottom, w->geometry().bottom());
    };
    std::vector<QWidget*> boxes;
    for (Control* c : placed) {
        QWidget* w = bind(c);
        put(w, c->geometry());
        auto* group = dynamic_cast<host::ui::GroupBox*>(c);
        if (!group) continue;
        boxes.push_back(w);
        for (host::ui::RadioButton* radio : group->buttons()) {
            // A group box's radio button is found by name among the box widget's children and
            // moved onto the panel at its own design place; one without a width stays where the
            // box put it.
            auto* button = w->findChild<QWidget*>(toQ(radio->name()));
            if (button && radio->geometry().width > 0) put(button, radio->geometry());
        }
    }
    // Lowered so the boxes are drawn behind the controls they frame.
    for (QWidget* box : boxes) box->lower();
    panel->setMinimumSize(right + 6, bottom + 4);
    // The maximum height keeps the panel from taking spare height from the grids.
    panel->setMaximumHeight(bottom + 4);
    outer->addWidget(panel);
}

// Rows by the controls' positions; the buttons take their places too.
void WindowView::buildFieldsByGeometry(QVBoxLayout* outer, Parts& parts) {
    std::vector<Control*> all = parts.small;
    all.insert(all.end(), parts.buttons.begin(), parts.buttons.end());
    // A group box that frames other controls needs the exact design places, so rows are not used
    // then.
    if (framesFields(all)) {
        buildFieldsPlaced(outer, parts);
        return;
    }
    std::vector<Control*> placed = parts.small;
    placed.insert(placed.end(), parts.buttons.begin(), parts.buttons.end());
    parts.buttons.clear();
    // Sorted top to bottom, then left to right, so each row starts with its topmost control.
    std::stable_sort(placed.begin(), placed.end(), [](Control* a, Control* b) {
        return std::make_pair(a->geometry().y, a->geometry().x) <
               std::make_pair(b->geometry().y, b->geometry().x);
    });
    // Controls whose tops lie within half a height form one row, left to right.
    std::vector<std::vector<Control*>> rows;
    int rowY = 0, rowH = 0;
    for (Control* c : placed) {
        const auto& g = c->geometry();
        // A new row starts when a top lies more than half the row's first height below the row's
        // first top (at least 1). Example: a row at y 10 with height 20 takes a control at y 18 (8
        // <= 10); one at y 25 (15 > 10) starts the next row.
        if (rows.empty() || g.y - rowY > std::max(1, rowH / 2)) {
            rows.emplace_back();
            rowY = g.y;
            rowH = g.height;
        }
        rows.back().push_back(c);
    }
    for (auto& controls : rows) {
        // Re-sorted by x, since a control a little lower in the row can lie left of the others.
        std::stable_sort(controls.begin(), controls.end(),
                         [](Control* a, Control* b) { return a->geometry().x < b->geometry().x; });
        auto* row = new QHBoxLayout();
        outer->addLayout(row);
        for (Control* c : controls) row->addWidget(bind(c));
        // The stretch keeps each row's controls on the left.
        row->addStretch(1);
    }
}

// Label/field pairs, three to a row.
void WindowView::buildFieldPairs(QVBoxLayout* outer, const Parts& parts) {
    const auto& small = parts.small;
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    int slot = 0;
    for (size_t i = 0; i < small.size(); ++i) {
        Control* c = small[i];
        // Each slot takes two columns, three slots to a row. Example: slot 4 is row 1, columns 2
        // and 3.
        const int r = slot / 3, col = (slot % 3) * 2;
        // A static text directly followed by a field becomes that field's label and shares its
        // slot; any other control spans both columns of its slot.
        if (c->kind() == ControlKind::StaticText && i + 1 < small.size() &&
            isField(small[i + 1]->kind())) {
            QWidget* label = bind(c);
            grid->addWidget(label, r, col, Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(bind(small[++i]), r, col + 1);
        } else {
            grid->addWidget(bind(c), r, col, 1, 2);
        }
        ++slot;
    }
    // Only the field columns 1, 3 and 5 widen with the window; the labels keep their width.
    for (int col = 1; col < 6; col += 2) grid->setColumnStretch(col, 1);
    outer->addLayout(grid);
}

// The tree views on the left, the grids on the right.
void WindowView::buildGrids(QVBoxLayout* outer, const Parts& parts) {
    auto* main = new QHBoxLayout();
    if (!parts.trees.empty()) {
        auto* left = new QVBoxLayout();
        // With no tree visible, the tree column gets no stretch and the grids take the width.
        bool shown = false;  // a form without its tree gives the grids the width
        for (Control* c : parts.trees) {
            left->addWidget(bind(c));
            shown = shown || c->visible();
        }
        main->addLayout(left, shown ? 1 : 0);
    }
    auto* right = new QVBoxLayout();
    for (Control* c : parts.grids) {
        GridSlot slot;
        slot.control = static_cast<host::ui::GridControl*>(c);
        auto* holder = new GridHolder(this);
        slot.holder = holder;
        auto* holderLayout = new QVBoxLayout(slot.holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        buildGridView(slot);
        // A freeform view keeps its own height; a tabular grid takes the spare height.
        right->addWidget(slot.holder, slot.freeform ? 0 : 1);
        // The slot is stored once its view exists; sync(), the focus code and widgetFor() reach
        // the grid views through grids_.
        grids_.push_back(slot);
    }
    main->addLayout(right, 4);
    outer->addLayout(main, 1);
}

void WindowView::buildGridView(GridSlot& slot) {
    // A view being replaced is detached from its control and hidden now, but deleted only once
    // control returns to the event loop.
    if (slot.view) {
        slot.holder->layout()->removeWidget(slot.view);
        slot.view->detach();
        slot.view->hide();
        slot.view->deleteLater();
        slot.view = nullptr;
    }
    auto& grid = *slot.control;
    slot.definition = definitionOf(grid);
    // Freeform only when the grid has a definition in the Freeform style; every other case,
    // including no grid, gets a GridView.
    slot.freeform = grid.hasGrid() && grid.grid().hasDefinition() &&
                    grid.grid().definition().style == host::dataview::Style::Freeform;
    if (slot.freeform)
        slot.view = new FreeformView(grid, slot.holder);
    else
        slot.view = new GridView(grid, slot.holder);
    slot.view->afterInput = [this] { afterInput(); };
    slot.holder->layout()->addWidget(slot.view);
}

void WindowView::syncStamp(GridSlot& slot) {
    auto* sheetGrid = dynamic_cast<host::app::SheetGrid*>(slot.control);
    // A stamp shows only for a sheet grid that is marked and has a mark text; any other grid hides
    // a stamp it has.
    const bool marked = sheetGrid && sheetGrid->marked() && !sheetGrid->markText().empty();
    auto* holder = static_cast<GridHolder*>(slot.holder);
    if (!marked) {
        if (slot.stamp) slot.stamp->hide();
        return;
    }
    // The label is made once, on first use, and then only hidden or shown; the holder is given it
    // so placeStamp() can position it.
    if (!slot.stamp) {
        slot.stamp = new QLabel(holder);
        slot.stamp->setObjectName(toQ(slot.control->name() + "_stamp"));
        slot.stamp->setStyleSheet(QStringLiteral(
            "QLabel { color: #c0392b; border: 2px solid #c0392b; border-radius: 5px; padding: 0px "
            "8px;"
            " font-size: 13pt; font-weight: bold; background: rgba(255,255,255,200); }"));
        // Clicks pass through the stamp to the grid beneath.
        slot.stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
        holder->stamp = slot.stamp;
    }
    slot.stamp->setText(toQ(sheetGrid->markText()));
    slot.stamp->show();
    holder->placeStamp();
}

// Empty when the control has no grid slot or its stamp is hidden.
QString WindowView::stampOf(const std::string& controlName) const {
    for (const auto& slot : grids_)
        if (slot.control && slot.control->name() == controlName && slot.stamp &&
            !slot.stamp->isHidden())
            return slot.stamp->text();
    return {};
}

// The visible grid whose table has the focus, else the first visible grid; freeform views are
// passed over, and null comes when no grid qualifies.
GridView* WindowView::focusedGrid() const {
    GridView* first = nullptr;
    for (const auto& slot : grids_) {
        auto* grid = dynamic_cast<GridView*>(slot.view);
        if (!grid || grid->isHidden() || !slot.control || !slot.control->visible()) continue;
        if (grid->table()->hasFocus()) return grid;
        if (!first) first = grid;
    }
    return first;
}

// Once the listeners are cleared and bindings and views are detached, window_ is set to null, so
// sync(), windowChanged() and the event handlers no longer touch the host window.
void WindowView::detach() {
    if (!window_) return;
    window_->setChangeListener(nullptr);
    window_->setEventEndListener(nullptr);
    for (const auto& control : window_->controls()) control->setChangeListener(nullptr);
    for (auto& b : bindings_) b->detach();
    for (auto& slot : grids_) {
        slot.view->detach();
        slot.control = nullptr;
    }
    window_ = nullptr;
}

void WindowView::windowChanged() {
    if (!window_) return;
    // Only a window that is both not open and in the Closed state detaches the view; any other
    // change just schedules a sync.
    if (!window_->isOpen() && window_->state() == host::ui::WindowState::Closed) {
        detach();
        if (onClosed) onClosed();
        return;
    }
    scheduleSync();
}

// Several changes in one event give one sync on a zero timer. Changes raised while sync() runs are
// not scheduled, so a binding's own update does not cause another pass.
void WindowView::scheduleSync() {
    if (syncPending_ || syncing_) return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        syncPending_ = false;
        sync();
    });
}

// The sync runs at once so the operator sees the input's result before anything else is handled.
void WindowView::afterInput() {
    sync();
    // Windows that closed during the events are released once no event of
    // theirs runs any more.
    host::ui::Context* context = context_;
    QTimer::singleShot(0, [context] {
        if (context->hasFrame()) context->frame().collect();
    });
}

void WindowView::sync() {
    // Re-entry is refused: bindings and views synced here may report changes back into the view.
    if (!window_ || syncing_) return;
    syncing_ = true;
    // A disabled window disables the whole view and every control in it.
    setEnabled(window_->enabled());
    for (auto& b : bindings_) b->sync();
    bool rebuilt = false;
    for (auto& slot : grids_) {
        if (definitionOf(*slot.control) != slot.definition) {
            buildGridView(slot);
            rebuilt = true;
        }
        slot.view->sync();
        slot.holder->setVisible(!slot.view->isHidden());
        syncStamp(slot);
    }
    // New grid views bring new tab stops, so the tab order is set again after any rebuild.
    if (rebuilt) applyTabOrder();
    const QString title = toQ(window_->title());
    // The flag is cleared before focus placement and the callbacks, so syncs they ask for are
    // scheduled rather than dropped.
    syncing_ = false;
    applyFocus();
    restoreLostFocus();
    if (title != title_) {
        title_ = title;
        if (onTitleChanged) onTitleChanged(title);
    }
    if (onSynced) onSynced();
}

// Names match without regard to case. Live bindings are searched first, then grid views by their
// control's name, then every child widget, which covers radio buttons inside group boxes. Null
// when nothing matches.
QWidget* WindowView::widgetFor(const std::string& controlName) const {
    const QString name = toQ(controlName);
    for (const auto& b : bindings_)
        if (b->control() && b->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return b->widget();
    for (const auto& slot : grids_)
        if (slot.view && toQ(slot.control ? slot.control->name() : std::string())
                                 .compare(name, Qt::CaseInsensitive) == 0)
            return slot.view;
    // Radio buttons inside group boxes.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

// Null when the name belongs to a freeform view or any other widget.
GridView* WindowView::gridView(const std::string& controlName) const {
    return dynamic_cast<GridView*>(widgetFor(controlName));
}

FreeformView* WindowView::freeformView(const std::string& controlName) const {
    return dynamic_cast<FreeformView*>(widgetFor(controlName));
}

// Returns 0 for any key the window does not take, which sends it on to Qt's default handling. F1
// to F12 map by offset: F5 gives keys::F1 + 4.
int WindowView::keyCode(int qtKey) {
    namespace keys = host::ui::keys;
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return keys::Enter;
        case Qt::Key_Escape:
            return keys::Escape;
        case Qt::Key_Tab:
            return keys::Tab;
        case Qt::Key_Backspace:
            return keys::Back;
        case Qt::Key_PageUp:
            return keys::PageUp;
        case Qt::Key_PageDown:
            return keys::PageDown;
        case Qt::Key_End:
            return keys::End;
        case Qt::Key_Home:
            return keys::Home;
        case Qt::Key_Left:
            return keys::Left;
        case Qt::Key_Up:
            return keys::Up;
        case Qt::Key_Right:
            return keys::Right;
        case Qt::Key_Down:
            return keys::Down;
        case Qt::Key_Insert:
            return keys::Insert;
        case Qt::Key_Delete:
            return keys::Delete;
        default:
            break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return keys::F1 + (qtKey - Qt::Key_F1);
    return 0;
}

void WindowView::keyPressEvent(QKeyEvent* event) {
    const int code = keyCode(event->key());
    if (!window_ || code == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The window handles the key, and afterInput() syncs the view and collects closed windows.
    window_->key(code);
    afterInput();
    event->accept();
}

void WindowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The size is passed on only while the window is open.
    if (window_ && window_->isOpen()) window_->resize(width(), height());
}

}  // namespace gui
