#pragma once
// What the host's grid dialogs share: the find, sort and filter dialogs
// (pub_w_dw_find, pub_w_dw_sort, pub_w_dw_filter) and the layout set-up
// (pub_w_sheet_setup) work on a grid of the window that opens them. They are
// response windows of the frame: the opener hands its grid control over in
// the message object and waits until the dialog has closed, so the grid
// cannot go away under the dialog.

#include <string>
#include <string_view>
#include <vector>

#include "host/ui/message.h"
#include "host/value/value.h"

namespace host::dataview {
class ResultGrid;
}
namespace host::ui {
class GridControl;
class Window;
}  // namespace host::ui

namespace host::app {

// A column the dialogs offer: its name and the heading the operator sees.
struct GridColumnChoice {
    std::string name;
    std::string heading;  // the heading text as the grid shows it, else the name
    int index = 0;        // data columns first, then computed fields
    bool numeric = false;
    bool date = false;      // a date column
    bool dateTime = false;  // a date-and-time column
    bool computed = false;
    bool shown = true;  // visible in the grid now
};

// The detail columns and computed fields of the grid in their order;
// `shownOnly` leaves out those the grid hides.
std::vector<GridColumnChoice> gridColumns(const dataview::ResultGrid& grid, bool shownOnly);
// The heading the grid shows for the column `name` (its label object's text,
// as modify() may have changed it), "" when it has none.
std::string columnHeading(const dataview::ResultGrid& grid, const std::string& name);

// The grid control a grid dialog was opened on; nullptr when the message
// holds none or it has no grid.
ui::GridControl* gridParameter(const ui::Message& param);

// The grid dialog the host's command `event` opens on the grid in front:
// pub_w_dw_sort for ue_sort, pub_w_dw_find for ue_query / ue_find,
// pub_w_dw_filter for ue_filter; nullptr for any other event.
const char* gridDialogFor(std::string_view event);

// Opens the grid dialog `className` on `grid` from `opener` and waits until
// it has closed; its return value ("1" when it changed the grid).
Value openGridDialog(ui::Window& opener, const std::string& className, ui::GridControl& grid);

}  // namespace host::app
