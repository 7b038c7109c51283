// Operator actions on windows: open, type into grid cells, edit fields,
// tick boxes, pick list entries, click buttons, raise events, close, and
// insert or delete grid rows.

#include <algorithm>

#include "host/app/grid_dialog.h"
#include "host/dataview/result_grid.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/frame.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/window.h"
#include "host/ui/window_registry.h"
#include "scenario/execution.h"
#include "scenario/script.h"

namespace scenario {

using namespace host::ui;

namespace {

// Always throws. The reason given is only a reading of the control's state: "hidden" when it is
// not visible, otherwise "disabled", whatever made the action do nothing.
[[noreturn]] void ignored(const Control& c, const char* what) {
    throw StepFailure{std::string(what) + " " + c.name() + " did nothing: it is " +
                      (!c.visible() ? "hidden" : "disabled")};
}

// A grid row given in a step: a number within the grid's rows.
long gridRow(const GridControl& g, const std::string& text) {
    // Rows count from 1 up to the grid's current row count, so 0 is refused here. Callers that
    // give row 0 a meaning check for it before they call this. Example: in a grid with 5 rows, "6"
    // fails with "row 6 is outside the grid G (5 rows)".
    const long row = parseNumber(text, "the row");
    const long rows = g.grid().rowCount();
    if (row < 1 || row > rows)
        throw StepFailure{"row " + std::to_string(row) + " is outside the grid " + g.name() + " (" +
                          std::to_string(rows) + " rows)"};
    return row;
}

// A negative index from columnIndex means the name is unknown. The failure lists every column so
// the script author can see the names the grid does have.
void requireColumn(const GridControl& g, const std::string& column) {
    if (g.grid().columnIndex(column) < 0) {
        std::string names;
        for (int i = 0; i < g.grid().columnCount(); ++i)
            names += (i ? ", " : "") + g.grid().columnName(i);
        throw StepFailure{"the grid " + g.name() + " has no column " + column +
                          "\n(its columns: " + names + ")"};
    }
}

// The buttons of a grid's data view.
std::vector<std::string> viewButtons(const GridControl& g) {
    // Names come in the order the view definition lists its objects. Only objects of kind Button
    // are kept.
    std::vector<std::string> names;
    for (const auto& o : g.grid().definition().objects)
        if (o.kind == host::dataview::ObjectKind::Button) names.push_back(o.name);
    return names;
}

// Only the digits 0 to 9 count, with no sign and no spaces, so "-1", "#2" and "" are not numbers.
// cmdClick uses this to tell a row number from a button name, and cmdChoose uses it to tell "#N"
// from an item text.
bool isNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Runs the operator's work as an event of the current window, so that the
// work it posts runs when it ends.
template <class F>
void asEvent(Execution& x, F&& work) {
    x.window().runEvent(std::forward<F>(work));
}

}  // namespace

// The class is checked against the registry first, so that an unknown class fails with the list of
// known classes. The rest of the line from the second word on becomes the message passed to the
// opened window, and may be empty. The new window then becomes the current one for later steps.
void cmdOpen(Execution& x, const Step& step) {
    const std::string& className = step.arg(0);
    Frame& frame = x.env().frame();
    if (!x.env().windows().contains(className)) {
        std::string names;
        for (const std::string& n : x.env().windows().classNames())
            names += (names.empty() ? "" : ", ") + n;
        throw StepFailure{"unknown window class " + className +
                          "\n(known classes: " + (names.empty() ? "none" : names) + ")"};
    }
    Window* window = frame.open(className, Message(step.rest(1)));
    x.setWindow(window, className);
}

void cmdWindow(Execution& x, const Step& step) {
    // Looks the window up by class among those the frame has open, brings it to the front and
    // makes it the current window for the steps that follow.
    Window* w = x.env().frame().find(step.arg(0));
    if (!w) throw StepFailure{"no open window of class " + step.arg(0)};
    x.env().frame().activate(*w);
    x.setWindow(w, w->className());
}

void cmdType(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    // The row and column are checked before typing, so a bad address fails with its own message
    // rather than as a typing result. The text is everything from the fourth word on.
    const long row = gridRow(g, step.arg(1));
    requireColumn(g, step.arg(2));
    const int result = g.typeText(row, step.arg(2), step.rest(3));
    // Only the results -3 and -2 fail the step. Any other result, including a rejection, is left
    // for expect lines to check.
    if (result == -3)
        throw StepFailure{"the cell " + g.name() + " row " + std::to_string(row) + " column " +
                          step.arg(2) + " takes no typing (read-only, protected or disabled)"};
    if (result == -2) throw StepFailure{"the cell does not exist"};
    // Rejections by the validation rule or item-changed are outcomes the
    // scenario checks with expect lines, not failures of the step.
}

void cmdEdit(Execution& x, const Step& step) {
    Control& c = x.control(step.arg(0));
    const std::string text = step.rest(1);
    // A single-line edit fails when it is hidden or when type() reports the text was not taken. A
    // drop-down list must be editable before typing is tried at all; otherwise the step points to
    // 'choose'. Any other kind of control cannot take typing.
    if (auto* e = dynamic_cast<SingleLineEdit*>(&c)) {
        if (!e->visible() || !e->type(text))
            throw StepFailure{"the field " + c.name() +
                              " takes no typing (hidden, disabled or display-only)"};
    } else if (auto* d = dynamic_cast<DropDownListBox*>(&c)) {
        if (!d->editable())
            throw StepFailure{"the list " + c.name() + " is not editable; use 'choose'"};
        if (!d->visible() || !d->type(text)) ignored(c, "typing into");
    } else {
        throw StepFailure{"cannot type into " + c.name() + " (a " + toString(c.kind()) + ")"};
    }
}

namespace {
// A check box is clicked only when its state differs from the wanted one, so checking an already
// ticked box succeeds without a click. Visibility is tested before click() because of the
// short-circuit, so a hidden box is never clicked. A radio button can only be checked; checking
// one that is already checked does nothing.
void setTicked(Execution& x, const Step& step, bool on) {
    Control& c = x.control(step.arg(0));
    if (auto* b = dynamic_cast<CheckBox*>(&c)) {
        if (b->checked() != on && (!b->visible() || !b->click())) ignored(c, "ticking");
    } else if (auto* r = dynamic_cast<RadioButton*>(&c)) {
        if (!on)
            throw StepFailure{"a radio button is unchecked by checking another one of its group"};
        if (!r->checked() && (!r->visible() || !r->click())) ignored(c, "checking");
    } else {
        throw StepFailure{c.name() + " is not a check box or radio button (a " +
                          std::string(toString(c.kind())) + ")"};
    }
}
}  // namespace

void cmdCheck(Execution& x, const Step& step) {
    setTicked(x, step, true);
}
void cmdUncheck(Execution& x, const Step& step) {
    setTicked(x, step, false);
}

void cmdChoose(Execution& x, const Step& step) {
    Control& c = x.control(step.arg(0));
    const std::string item = step.rest(1);
    // The item is either "#N", a 1-based position, or the exact text of an entry, whose 1-based
    // position is then used. A lone "#" is one character long, so it is treated as text. Example:
    // with items "A", "B", the item "B" gives index 2. An item not found leaves index at 0, which
    // fails below with the list of items.
    if (auto* d = dynamic_cast<DropDownListBox*>(&c)) {
        int index = 0;
        if (item.size() > 1 && item[0] == '#' && isNumber(item.substr(1))) {
            index = static_cast<int>(parseNumber(item.substr(1), "the item number"));
        } else {
            const auto& items = d->items();
            auto it = std::find(items.begin(), items.end(), item);
            if (it != items.end()) index = static_cast<int>(it - items.begin()) + 1;
        }
        // The upper bound is the list's totalItems(). Any index outside 1 to totalItems fails,
        // including a "#N" that is too large.
        if (index < 1 || index > d->totalItems()) {
            std::string names;
            for (const auto& t : d->items()) names += (names.empty() ? "\"" : ", \"") + t + "\"";
            throw StepFailure{"the list " + c.name() + " has no item " + item +
                              "\n(its items: " + (names.empty() ? "none" : names) + ")"};
        }
        if (!d->visible() || !d->choose(index)) ignored(c, "choosing in");
    } else if (auto* group = dynamic_cast<GroupBox*>(&c)) {
        // Radio buttons are matched by name without regard to case, or by their exact text. The
        // first match in the group's order is the only one clicked.
        for (RadioButton* r : group->buttons()) {
            if (equalsNoCase(r->name(), item) || r->text() == item) {
                if (!r->checked() && (!r->visible() || !r->click())) ignored(*r, "checking");
                return;
            }
        }
        throw StepFailure{"the group " + c.name() + " has no radio button " + item};
    } else {
        throw StepFailure{c.name() + " is not a drop-down list or group box (a " +
                          std::string(toString(c.kind())) + ")"};
    }
}

void cmdClick(Execution& x, const Step& step) {
    Control& c = x.control(step.arg(0));
    // For a grid, a numeric second word means a cell click "ROW COLUMN", and anything else names a
    // view button. Row 0 skips the range check and is passed to click() as it is. Only enabled()
    // is checked before the click, not visibility.
    if (auto* g = dynamic_cast<GridControl*>(&c)) {
        if (step.argCount() < 2)
            throw StepFailure{"say what to click in the grid: a button or ROW COLUMN"};
        if (!g->hasGrid()) throw StepFailure{"the grid " + g->name() + " has no data view"};
        if (isNumber(step.arg(1))) {  // click GRID ROW COLUMN
            if (step.argCount() != 3) throw StepFailure{"usage: click GRID ROW COLUMN"};
            const long row = parseNumber(step.arg(1), "the row");
            if (row != 0) gridRow(*g, step.arg(1));
            requireColumn(*g, step.arg(2));
            if (!g->enabled()) ignored(c, "clicking");
            g->click(row, step.arg(2));
            return;
        }
        const std::vector<std::string> buttons = viewButtons(*g);
        auto it = std::find_if(buttons.begin(), buttons.end(),
                               [&](const std::string& b) { return equalsNoCase(b, step.arg(1)); });
        if (it == buttons.end()) {
            std::string names;
            for (const auto& b : buttons) names += (names.empty() ? "" : ", ") + b;
            throw StepFailure{"the view of " + g->name() + " has no button " + step.arg(1) +
                              "\n(its buttons: " + (names.empty() ? "none" : names) + ")"};
        }
        // Without a third word the button acts on the grid's current row. That row can come from
        // an earlier step, such as cmdInsert setting it to the new row.
        long row = g->row();
        if (step.argCount() == 3) row = gridRow(*g, step.arg(2));
        if (!g->enabled()) ignored(c, "clicking");
        g->clickButton(row, *it);
        return;
    }
    // Among controls that are not grids, only a toolbar takes a second word.
    if (step.argCount() > 2 || (step.argCount() == 2 && !dynamic_cast<Toolbar*>(&c)))
        throw StepFailure{"usage: click CONTROL (extra words are for grids and toolbars)"};
    if (auto* t = dynamic_cast<Toolbar*>(&c)) {
        if (step.argCount() != 2) throw StepFailure{"usage: click TOOLBAR BUTTON-NUMBER|EVENT"};
        // A toolbar button is named either by its number or by its event, which buttonNumber()
        // turns into a number. button(number) then confirms that such a button exists before it is
        // clicked.
        int number = isNumber(step.arg(1))
                         ? static_cast<int>(parseNumber(step.arg(1), "the button"))
                         : t->buttonNumber(step.arg(1));
        if (!t->button(number))
            throw StepFailure{"the toolbar " + t->name() + " has no button " + step.arg(1)};
        if (!t->click(number))
            throw StepFailure{
                "the toolbar button " + step.arg(1) +
                " did nothing: it is disabled or hidden, or nothing handles its event"};
    } else if (auto* b = dynamic_cast<CommandButton*>(&c)) {
        if (!b->click()) ignored(c, "the button");
    } else if (auto* box = dynamic_cast<CheckBox*>(&c)) {
        if (!box->click()) ignored(c, "the check box");
    } else if (auto* r = dynamic_cast<RadioButton*>(&c)) {
        if (!r->click()) ignored(c, "the radio button");
    } else if (auto* s = dynamic_cast<StaticText*>(&c)) {
        // The result of clicking static text is not checked, so this click never fails the step.
        s->click();
    } else {
        throw StepFailure{"cannot click " + c.name() + " (a " + std::string(toString(c.kind())) +
                          ")"};
    }
}

// Shares the cell rules of "click GRID ROW COLUMN": row 0 skips the range check, the column must
// exist and the grid must be enabled.
void cmdDoubleClick(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const long row = parseNumber(step.arg(1), "the row");
    if (row != 0) gridRow(g, step.arg(1));
    requireColumn(g, step.arg(2));
    if (!g.enabled()) ignored(g, "double-clicking");
    g.doubleClick(row, step.arg(2));
}

void cmdEvent(Execution& x, const Step& step) {
    // With two words the event goes to the named control. With one word it goes to the current
    // window first.
    if (step.argCount() == 2) {
        Control& c = x.control(step.arg(0));
        if (!c.triggerEvent(step.arg(1)))
            throw StepFailure{"the control " + c.name() + " has no event " + step.arg(1)};
        return;
    }
    Window& w = x.window();
    if (w.triggerEvent(step.arg(0))) return;
    // Sort, find and filter are the host's for any window: its dialog on the
    // grid in front (the first shown one), as the desktop frame does.
    if (const char* dialog = host::app::gridDialogFor(lower(step.arg(0)))) {
        for (const auto& c : w.controls()) {
            auto* g = dynamic_cast<GridControl*>(c.get());
            if (!g || !g->visible() || !g->hasGrid() || !g->grid().hasDefinition()) continue;
            host::app::openGridDialog(w, dialog, *g);
            return;
        }
    }
    throw StepFailure{"the window " + w.className() + " has no event " + step.arg(0)};
}

void cmdClose(Execution& x, const Step&) {
    // A refusal of close-query is an outcome; `expect open` checks it.
    x.env().frame().close(x.window());
}

void cmdInsert(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    // The default of 0 is also what an explicit "0" gives. It skips the range check and is passed
    // to insertRow() as the position to insert before.
    long before = 0;
    if (step.argCount() == 2) {
        before = parseNumber(step.arg(1), "the row");
        if (before != 0) gridRow(g, step.arg(1));
    }
    if (g.readOnly() || !g.enabled())
        throw StepFailure{"the grid " + g.name() + " takes no new rows"};
    asEvent(x, [&] {
        const long row = g.grid().insertRow(before);
        // insertRow() returns the new row's number, and a value below 1 means it refused. On
        // success the new row becomes the grid's current row, so later steps that default to the
        // current row act on it.
        if (row < 1)
            throw StepFailure{"the grid " + g.name() +
                              " refused a new row: " + g.grid().lastError()};
        g.setRow(row);
    });
}

void cmdDelete(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const long row = gridRow(g, step.arg(1));
    if (g.readOnly() || !g.enabled())
        throw StepFailure{"the grid " + g.name() + " does not delete rows"};
    asEvent(x, [&] {
        // Only a return of 1 counts as the row deleted. Any other value fails the step with the
        // grid's last error.
        if (g.grid().deleteRow(row) != 1)
            throw StepFailure{"the grid " + g.name() + " refused to delete row " +
                              std::to_string(row) + ": " + g.grid().lastError()};
    });
}

}  // namespace scenario
