/*
 * Builds the column lists and headings the grid dialogs offer, maps a grid command to its dialog
 * class, and passes a grid control into such a dialog and back out of its message. gridColumns
 * walks the definition's data columns and then its computed fields, asking columnHeading for each
 * heading; openGridDialog puts the grid into the message's objectParm, where gridParameter reads
 * it again.
 */
#include "host/app/grid_dialog.h"

#include <any>

#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"

namespace host::app {

std::vector<GridColumnChoice> gridColumns(const dataview::ResultGrid& grid, bool shownOnly) {
    std::vector<GridColumnChoice> out;
    if (!grid.hasDefinition()) return out;
    const dataview::Definition& d = grid.definition();
    const int n = grid.columnCount();
    // Visibility is asked of row 1 when the grid has rows and of row 0 when it is empty.
    const long sample = grid.rowCount() > 0 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const dataview::Column& c = d.columns[static_cast<size_t>(i)];
        // Only detail-band columns are offered; columns of any other band are skipped.
        if (c.band != "detail") continue;
        GridColumnChoice choice;
        choice.name = c.name;
        choice.index = i;
        choice.numeric = c.type.isNumeric();
        choice.date = c.type.kind == dataview::ColumnType::Date;
        choice.dateTime = c.type.kind == dataview::ColumnType::DateTime;
        choice.shown = grid.columnVisible(i, sample);
        if (shownOnly && !choice.shown) continue;
        choice.heading = columnHeading(grid, c.name);
        out.push_back(std::move(choice));
    }
    for (size_t j = 0; j < d.computed.size(); ++j) {
        const dataview::Computed& c = d.computed[j];
        if (c.band != "detail") continue;
        GridColumnChoice choice;
        choice.name = c.name;
        // Computed fields number on after the n data columns: with 5 data columns, the first
        // computed field gets index 5.
        choice.index = n + static_cast<int>(j);
        choice.computed = true;
        choice.shown = grid.columnVisible(choice.index, sample);
        if (shownOnly && !choice.shown) continue;
        choice.heading = columnHeading(grid, c.name);
        out.push_back(std::move(choice));
    }
    // Runs after the filtering, so every choice returned has a heading, the name when the grid
    // shows none.
    for (GridColumnChoice& c : out)
        if (c.heading.empty()) c.heading = c.name;
    return out;
}

std::string columnHeading(const dataview::ResultGrid& grid, const std::string& name) {
    const std::string text = grid.describe(name + "_t.text");
    // Both "!" and "?" from describe are taken as no heading.
    if (text == "!" || text == "?") return {};
    // Labels of free-form fields end in a colon; a heading does not.
    std::string out = text;
    const std::string wideColon = "\xEF\xBC\x9A";
    // Strips any run of trailing ASCII colons and wideColon sequences in any mix, so "Qty::"
    // becomes "Qty".
    for (;;) {
        if (!out.empty() && out.back() == ':')
            out.pop_back();
        else if (out.size() >= 3 && out.compare(out.size() - 3, 3, wideColon) == 0)
            out.resize(out.size() - 3);
        else
            break;
    }
    return out;
}

ui::GridControl* gridParameter(const ui::Message& param) {
    // any_cast on a pointer yields nullptr when objectParm holds anything but a GridControl*, so a
    // wrong message gives nullptr instead of throwing.
    if (const auto* grid = std::any_cast<ui::GridControl*>(&param.objectParm))
        return *grid && (*grid)->hasGrid() ? *grid : nullptr;
    return nullptr;
}

const char* gridDialogFor(std::string_view event) {
    if (event == "ue_sort") return "pub_w_dw_sort";
    if (event == "ue_query" || event == "ue_find") return "pub_w_dw_find";
    if (event == "ue_filter") return "pub_w_dw_filter";
    return nullptr;
}

Value openGridDialog(ui::Window& opener, const std::string& className, ui::GridControl& grid) {
    ui::Message param;
    param.objectParm = &grid;
    return opener.openResponse(className, param);
}

}  // namespace host::app
