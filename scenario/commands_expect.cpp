// Expectations: message boxes, grid cells and row counts, control states,
// window variables, whether the window is open, and the rows of a query.

#include <algorithm>
#include <optional>

#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/db/transaction.h"
#include "host/ui/choice_controls.h"
#include "host/ui/commands.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/window.h"
#include "scenario/execution.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"
#include "scenario/values.h"

namespace scenario {

using namespace host::ui;

namespace {

// Raises the step's failure with three parts: what differs, then the expected text and the actual
// text on their own indented lines, so every mismatch in this file reads alike.
[[noreturn]] void differs(const std::string& what, const std::string& expected,
                          const std::string& actual) {
    throw StepFailure{what + "\n  expected: " + expected + "\n  actual:   " + actual};
}

// Wraps a text in double quotes so that empty or space-padded values stay visible in a failure
// message.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Names of icons and button sets as scenarios write them.
bool sameName(const char* actual, const std::string& expected) {
    // Compares without regard to case, and an expected "stop" also matches an actual "stopsign",
    // so "Stop" passes against StopSign.
    return lower(actual) == lower(expected) ||
           (lower(expected) == "stop" && lower(actual) == "stopsign");
}

}  // namespace

// The step is the message text followed by option/value pairs, so its argument count must be odd:
// the text alone is 1, and the text with icon and buttons is 5.
void cmdExpectMessage(Execution& x, const Step& step) {
    if (step.argCount() % 2 == 0)
        throw StepFailure{"usage: " + std::string(step.shape->usage) + " (options come in pairs)"};
    const std::string text = step.arg(0);
    const auto& boxes = x.env().ui().messageBoxes();
    if (x.nextMessage >= boxes.size())
        differs("no further message box was shown", quoted(text), "(none)");
    // Message boxes are checked in the order they were shown. The index advances before the
    // comparison, so a box that does not match still counts as seen and the next expectation looks
    // at the box after it.
    const MessageBoxRequest& box = boxes[x.nextMessage++].shape;
    if (box.text != text) differs("the message box differs", quoted(text), quoted(box.text));
    // Walks the pairs from argument 1: with 5 arguments i takes 1 and then 3, reading (1,2) and
    // (3,4); option names are matched without regard to case.
    for (size_t i = 1; i + 1 < step.argCount(); i += 2) {
        const std::string option = lower(step.arg(i));
        const std::string& value = step.arg(i + 1);
        if (option == "icon") {
            if (!sameName(toString(box.icon), value))
                differs("the message box's icon differs", value, toString(box.icon));
        } else if (option == "buttons") {
            if (!sameName(toString(box.buttons), value))
                differs("the message box's buttons differ", value, toString(box.buttons));
        } else if (option == "title") {
            if (box.title != value)
                differs("the message box's title differs", quoted(value), quoted(box.title));
        } else if (option == "default") {
            // The expected default button may be given as a name, which is turned into a number
            // against the box's own button set before it is compared with defaultButton.
            const int n = ScenarioUi::buttonNumber(value, box.buttons);
            if (n != box.defaultButton)
                differs("the message box's default button differs", value,
                        std::to_string(box.defaultButton));
        } else {
            throw StepFailure{"unknown option '" + step.arg(i) +
                              "' (icon, buttons, title, default)"};
        }
    }
}

// Passes when every message box shown so far has already been matched by an expectation.
void cmdExpectNoMessage(Execution& x, const Step&) {
    const auto& boxes = x.env().ui().messageBoxes();
    if (x.nextMessage >= boxes.size()) return;
    std::string shown;
    for (size_t i = x.nextMessage; i < boxes.size(); ++i)
        shown += "\n    " + quoted(boxes[i].shape.text);
    // Marks all remaining boxes as seen before failing, so a later expectation in the same
    // scenario does not report them again.
    x.nextMessage = boxes.size();
    throw StepFailure{"message boxes were shown that no expectation checked:" + shown};
}

// The arguments are grid, row and column, then the expected value as the rest of the step from
// argument 3, so the value may contain spaces.
void cmdExpectCell(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const long row = parseNumber(step.arg(1), "the row");
    const long rows = g.grid().rowCount();
    const std::string expected = step.rest(3);
    // Rows count from 1. A row of 0 or past rowCount fails with the grid's row count as the actual
    // value, and this is checked before the column.
    if (row < 1 || row > rows)
        differs("the grid " + g.name() + " has no row " + std::to_string(row), quoted(expected),
                std::to_string(rows) + " rows");
    if (g.grid().columnIndex(step.arg(2)) < 0)
        throw StepFailure{"the grid " + g.name() + " has no column " + step.arg(2)};
    // Compares the raw item value, not its display text, through valueMatches; a null value is
    // reported through describeValue instead of as quoted text.
    const host::Value actual = g.grid().getItem(row, step.arg(2));
    if (!valueMatches(actual, expected))
        differs(g.name() + " row " + std::to_string(row) + " column " + step.arg(2) + " differs",
                quoted(expected),
                actual.isNull() ? describeValue(actual) : quoted(actual.toString()));
}

void cmdExpectShown(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const host::dataview::ResultGrid& grid = g.grid();
    // The row argument "total", in any case, selects the totals row and leaves row at 0; any other
    // text must be a number.
    const bool total = lower(step.arg(1)) == "total";
    const long row = total ? 0 : parseNumber(step.arg(1), "the row (or total)");
    const std::string expected = step.rest(3);
    const int index = grid.columnIndex(step.arg(2));
    if (index < 0) throw StepFailure{"the grid " + g.name() + " has no column " + step.arg(2)};
    // The row range is checked only for a numbered row, since the totals row has no row number.
    if (!total && (row < 1 || row > grid.rowCount()))
        differs("the grid " + g.name() + " has no row " + std::to_string(row), quoted(expected),
                std::to_string(grid.rowCount()) + " rows");
    // The text as the desktop grid draws it: the column's shown format,
    // taken over all its rows, or the totals row's text under the column.
    const std::string actual = total ? host::dataview::shownTotal(grid, index)
                                     : host::dataview::shownText(grid, row, index);
    // The comparison is of exact text, so separators and decimals must match character for
    // character.
    if (actual != expected)
        differs(g.name() + (total ? " totals row" : " row " + std::to_string(row)) + " column " +
                    step.arg(2) + " shows another text",
                quoted(expected), quoted(actual));
}

void cmdExpectRows(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const long expected = parseNumber(step.arg(1), "the row count");
    const long actual = g.grid().rowCount();
    if (actual != expected)
        differs("the grid " + g.name() + " has another number of rows", std::to_string(expected),
                std::to_string(actual));
}

// Reads one property of any control as text and then compares it. Flag properties set flag so that
// the comparison is made on truth values rather than on text.
void cmdExpectControl(Execution& x, const Step& step) {
    Control& c = x.control(step.arg(0));
    const std::string property = lower(step.arg(1));
    const std::string expected = step.rest(2);
    std::string actual;
    bool flag = false;
    if (property == "visible") {
        flag = true;
        actual = c.visible() ? "true" : "false";
    } else if (property == "enabled") {
        flag = true;
        actual = c.enabled() ? "true" : "false";
    } else if (property == "text") {
        actual = c.text();
    } else if (property == "tag") {
        actual = c.tag();
    } else if (property == "checked") {
        flag = true;
        // Check boxes and radio buttons are asked separately; any other control fails rather than
        // reporting false.
        if (auto* b = dynamic_cast<CheckBox*>(&c))
            actual = b->checked() ? "true" : "false";
        else if (auto* r = dynamic_cast<RadioButton*>(&c))
            actual = r->checked() ? "true" : "false";
        else
            throw StepFailure{c.name() + " is not a check box or radio button"};
    } else if (property == "selected") {
        // A drop-down list answers with the text of its selected item. A group box answers with
        // the name of its checked button, or empty text when none is checked.
        if (auto* d = dynamic_cast<DropDownListBox*>(&c))
            actual = d->itemText(d->selectedIndex());
        else if (auto* gb = dynamic_cast<GroupBox*>(&c))
            actual = gb->checkedButton() ? gb->checkedButton()->name() : "";
        else
            throw StepFailure{c.name() + " is not a drop-down list or group box"};
    } else if (property == "items") {
        auto* d = dynamic_cast<DropDownListBox*>(&c);
        if (!d) throw StepFailure{c.name() + " is not a drop-down list"};
        // The item count as decimal text, compared exactly.
        actual = std::to_string(d->totalItems());
    } else if (property == "readonly") {
        flag = true;
        // A grid reports readOnly and a single-line edit reports displayOnly; both map to the one
        // "readonly" property.
        if (auto* g = dynamic_cast<GridControl*>(&c))
            actual = g->readOnly() ? "true" : "false";
        else if (auto* e = dynamic_cast<SingleLineEdit*>(&c))
            actual = e->displayOnly() ? "true" : "false";
        else
            throw StepFailure{c.name() + " is not a grid or edit field"};
    } else if (property == "stamp") {
        auto* g = dynamic_cast<host::app::SheetGrid*>(&c);
        if (!g) throw StepFailure{c.name() + " is not a sheet grid"};
        // Empty text when the sheet grid carries no mark, so expecting an empty stamp checks that
        // the grid is unmarked.
        actual = g->marked() ? g->markText() : "";
    } else if (property == "row" || property == "column") {
        auto* g = dynamic_cast<GridControl*>(&c);
        if (!g) throw StepFailure{c.name() + " is not a grid"};
        // "row" gives the grid's current row number as decimal text; "column" gives the current
        // column as the grid returns it.
        actual = property == "row" ? std::to_string(g->row()) : g->column();
    } else if (property == "focus") {
        flag = true;
        // Focus means the control the window asked to focus, compared by identity; a control
        // without a window is never reported as focused.
        const Control* asked = c.window() ? c.window()->focusRequest() : nullptr;
        actual = asked == &c ? "true" : "false";
    } else {
        throw StepFailure{"unknown property '" + step.arg(1) +
                          "' (visible, enabled, text, tag, checked, selected, items, readonly, "
                          "row, column, stamp, focus)"};
    }
    // For flags, the expected text goes through parseFlag and is compared with whether actual is
    // "true". Other properties need exact equality, so a text of "Save" does not match "save".
    const bool same = flag ? parseFlag(expected) == (actual == "true") : actual == expected;
    if (!same) differs(c.name() + "." + property + " differs", quoted(expected), quoted(actual));
}

void cmdExpectToolbar(Execution& x, const Step& step) {
    auto* t = dynamic_cast<Toolbar*>(&x.control(step.arg(0)));
    if (!t) throw StepFailure{step.arg(0) + " is not a toolbar"};
    const std::string& which = step.arg(1);
    // An argument made only of digits names the button by number, so "3" is button 3. Anything
    // else, including an empty argument, is looked up by button name.
    const bool byNumber =
        !which.empty() && which.find_first_not_of("0123456789") == std::string::npos;
    const int number = byNumber ? static_cast<int>(parseNumber(which, "the button number"))
                                : t->buttonNumber(which);
    // A number outside the toolbar or an unknown name leaves no button, and the step fails here.
    const Toolbar::Button* b = t->button(number);
    if (!b) throw StepFailure{"the toolbar " + t->name() + " has no button " + which};
    const std::string property = lower(step.arg(2));
    const std::string expected = step.rest(3);
    const std::string what =
        "toolbar button " + std::to_string(number) + " (" + b->text + ") " + property + " differs";
    // Text is compared as text and returns early; the remaining properties are flags.
    if (property == "text") {
        if (b->text != expected) differs(what, quoted(expected), quoted(b->text));
        return;
    }
    bool actual = false;
    if (property == "enabled")
        actual = b->enabled;
    else if (property == "visible")
        actual = b->visible;
    else if (property == "usable")
        actual = host::ui::toolbarUsable(*t, number);
    else
        throw StepFailure{"unknown property '" + step.arg(2) +
                          "' (enabled, visible, usable, text)"};
    if (parseFlag(expected) != actual) differs(what, expected, actual ? "true" : "false");
}

// The expected title is the whole step, so it may contain spaces; it is compared exactly with the
// current window's title.
void cmdExpectTitle(Execution& x, const Step& step) {
    const std::string expected = step.rest(0);
    const std::string& actual = x.window().title();
    if (actual != expected)
        differs("the title of " + x.window().className() + " differs", quoted(expected),
                quoted(actual));
}

void cmdExpectButton(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    // Buttons are display objects of the grid's data view definition and are found by name without
    // regard to case.
    const auto& objects = g.grid().definition().objects;
    auto it =
        std::find_if(objects.begin(), objects.end(), [&](const host::dataview::DisplayObject& o) {
            return o.kind == host::dataview::ObjectKind::Button &&
                   equalsNoCase(o.name, step.arg(1));
        });
    // For an unknown name, the failure lists the view's button names separated by commas, or
    // "none".
    if (it == objects.end()) {
        std::string names;
        for (const auto& o : objects)
            if (o.kind == host::dataview::ObjectKind::Button)
                names += (names.empty() ? "" : ", ") + o.name;
        throw StepFailure{"the data view of " + g.name() + " has no button " + step.arg(1) +
                          "\n(its buttons: " + (names.empty() ? "none" : names) + ")"};
    }
    const std::string property = lower(step.arg(2));
    const std::string expected = step.rest(3);
    const std::string what = g.name() + " button " + it->name + " " + property + " differs";
    if (property == "text") {
        // The button text is read through describe on "NAME.text", so it shows what the view holds
        // now rather than the definition.
        const std::string actual = g.grid().describe(it->name + ".text");
        if (actual != expected) differs(what, quoted(expected), quoted(actual));
        return;
    }
    // A button shows when its grid shows and its visible property is not
    // "0"; it takes clicks when its grid does.
    bool actual = false;
    // "visible" needs both the grid's visibility and a describe answer other than "0"; "enabled"
    // follows only the grid's visible and enabled states.
    if (property == "visible")
        actual = g.visible() && g.grid().describe(it->name + ".visible") != "0";
    else if (property == "enabled")
        actual = g.visible() && g.enabled();
    else
        throw StepFailure{"unknown property '" + step.arg(2) + "' (visible, enabled, text)"};
    if (parseFlag(expected) != actual) differs(what, expected, actual ? "true" : "false");
}

void cmdExpectColumn(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    // A column or a computed field of the grid.
    const int col = g.grid().columnIndex(step.arg(1));
    if (col < 0) throw StepFailure{"the grid " + g.name() + " has no column " + step.arg(1)};
    // columnIndex numbers the computed fields after the columns, so an index at or past
    // columnCount is a computed field: with 5 columns, index 6 is computed field 1.
    const bool computed = col >= g.grid().columnCount();
    const std::string property = lower(step.arg(2));
    const std::string expected = step.rest(3);
    const long row = g.row();
    // The current row is added to the message only when it is above 0.
    const std::string what = g.name() + " column " + step.arg(1) + " " + property + " differs" +
                             (row > 0 ? " (row " + std::to_string(row) + ")" : "");
    if (property == "label" || property == "heading") {
        // The heading text object, as changed by modify(); else the column's label.
        std::string actual = g.grid().describe(g.grid().columnName(col) + "_t.text");
        // When describe answers "!" or "?" for the heading object, the label comes from the view
        // definition, using the same index arithmetic for computed fields.
        if (actual == "!" || actual == "?") {
            const auto& d = g.grid().definition();
            actual = computed ? d.computed[static_cast<size_t>(col - g.grid().columnCount())].label
                              : d.columns[static_cast<size_t>(col)].label;
        }
        if (actual != expected) differs(what, quoted(expected), quoted(actual));
        return;
    }
    if (property == "width" || property == "x") {
        // The width modify() gave it (0: the grid's own); its horizontal position.
        const std::string actual = g.grid().describe(g.grid().columnName(col) + "." + property);
        // Width and x are compared as the text that describe returns, without converting to
        // numbers.
        if (actual != expected) differs(what, expected, actual);
        return;
    }
    if (property == "place") {
        // Its place among the columns the grid shows, from 1 at the left; 0 hidden.
        const std::vector<int> shown = host::dataview::shownColumns(g.grid());
        const auto at = std::find(shown.begin(), shown.end(), col);
        // The place is the position found in the shown order plus 1: if shownColumns gives {4, 1,
        // 7}, column 1 is at place 2.
        const std::string actual = at == shown.end() ? "0" : std::to_string(at - shown.begin() + 1);
        if (actual != expected) differs(what, expected, actual);
        return;
    }
    if (property == "color") {
        // Its text colour in the current row, r + 256*g + 65536*b; empty for
        // the grid's own.
        const std::optional<long> rgb = g.grid().textColor(col, row);
        // The colour is compared as its decimal number, so pure red is expected as 255.
        const std::string actual = rgb ? std::to_string(*rgb) : std::string();
        if (actual != expected) differs(what, quoted(expected), quoted(actual));
        return;
    }
    // In the current row, as the operator meets the column there.
    bool actual = false;
    // Visibility is asked of the grid for this column and the current row, since it can differ
    // from row to row.
    if (property == "visible")
        actual = g.grid().columnVisible(col, row);
    else if (property == "readonly" && computed)
        actual = true;  // a computed field is shown only
    else if (property == "readonly") {
        // As the desktop grid decides whether the cell takes typing.
        const std::string tab = g.grid().describe(g.grid().columnName(col) + ".tabsequence");
        // Any one of these makes the cell read-only: the control or the view being read-only, the
        // control being disabled, the column being protected in this row, or a tab sequence of "0"
        // or "!".
        actual = g.readOnly() || g.grid().readOnly() || !g.enabled() ||
                 g.grid().columnProtected(col, row) || tab == "0" || tab == "!";
    } else
        throw StepFailure{"unknown property '" + step.arg(2) +
                          "' (visible, readonly, label, width, x, place, color)"};
    if (parseFlag(expected) != actual) differs(what, expected, actual ? "true" : "false");
}

// Whether the current window takes a host command now (host/ui/commands.h),
// as the desktop program's menu shows it; printing, finding, sorting and
// filtering are the host's own for any window.
void cmdExpectCommand(Execution& x, const Step& step) {
    // The first argument is a list of event names separated by commas and lowercased. Empty pieces
    // are skipped, so "ue_save,,ue_delete" gives two names and an empty argument gives none.
    std::vector<std::string> events;
    std::string list = lower(step.arg(0));
    // The bound includes list.size() so that the last piece, after the final comma or in a list
    // with no comma, is also taken.
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (comma > start) events.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    // Only the enabled property exists, and it is checked before any lookup.
    if (lower(step.arg(1)) != "enabled")
        throw StepFailure{"unknown property '" + step.arg(1) + "' (enabled)"};
    // Names the five events that are passed to findCommand as generic.
    auto generic = [](std::string_view e) {
        return e == "ue_print" || e == "ue_query" || e == "ue_find" || e == "ue_sort" ||
               e == "ue_filter";
    };
    // Reads the command's enabled state from findCommand's result for the current window and the
    // listed events.
    const bool actual = host::ui::findCommand(x.window(), events, generic).enabled;
    if (parseFlag(step.arg(2)) != actual)
        differs("the command " + step.arg(0) + " enabled differs", step.arg(2),
                actual ? "true" : "false");
}

void cmdExpectVar(Execution& x, const Step& step) {
    Window& w = x.window();
    // An empty optional means the window exposes no variable of that name, which fails differently
    // from a value that differs.
    const std::optional<host::Value> actual = w.variable(step.arg(0));
    if (!actual)
        throw StepFailure{"the window " + w.className() + " does not expose a variable " +
                          step.arg(0)};
    const std::string expected = step.rest(1);
    // Compared through valueMatches as in cmdExpectCell, with null values described rather than
    // quoted.
    if (!valueMatches(*actual, expected))
        differs("the window variable " + step.arg(0) + " differs", quoted(expected),
                actual->isNull() ? describeValue(*actual) : quoted(actual->toString()));
}

void cmdExpectClosed(Execution& x, const Step&) {
    // A closed window passes first. Otherwise the step tells a scenario that never opened a window
    // apart from one whose window is still open.
    if (x.windowClosed()) return;
    if (!x.hasWindow()) throw StepFailure{"no window was opened"};
    differs("the window " + x.windowClass() + " is still open", "closed", "open");
}

void cmdExpectOpen(Execution& x, const Step&) {
    if (x.hasWindow()) return;
    // Mirrors cmdExpectClosed: an open window passes, and the step fails as "closed" only if a
    // window had been opened.
    if (!x.windowClosed()) throw StepFailure{"no window was opened"};
    differs("the window " + x.windowClass() + " has closed", "open", "closed");
}

void cmdQuery(Execution& x, const Step& step) {
    // The expected rows are read from the step before the query is declared and opened.
    const std::vector<ExpectedRow> expected = expectedRows(step);
    host::db::Transaction& tx = x.env().sqlca();
    const std::string sql = step.rest(0);
    host::db::Cursor cursor = tx.declare(sql);
    if (cursor.open() != host::db::kSqlOk) throw StepFailure{"the query fails: " + tx.sqlerrtext()};
    std::vector<std::vector<host::Value>> actual;
    std::vector<host::Value> row;
    host::db::SqlCode rc = host::db::kSqlOk;
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk) actual.push_back(row);
    // The cursor is closed before the ending code is judged. Only kSqlFailed counts as an error,
    // and any other ending code ends the rows.
    cursor.close();
    if (rc == host::db::kSqlFailed) throw StepFailure{"the query fails: " + tx.sqlerrtext()};
    // compareRows returns empty text when the rows match, and otherwise the report that the step
    // fails with.
    const std::string report = compareRows(actual, expected);
    if (!report.empty()) throw StepFailure{report};
}

}  // namespace scenario
