#pragma once
// A sheet's line grid before its save: the rows that name no item
// (host/services/itemless_lines.h). A row holding a figure (quantity, price
// or amount) but no item refuses the save, named by its number as shown; a
// row holding nothing is passed over (an entry row is not written, a stored
// one is deleted with the save).

#include <string_view>
#include <vector>

namespace host::dataview {
class ResultGrid;
}

namespace host::app {

// The first row of `lines` (primary buffer, as shown) without an item code
// (`itemColumn`) whose `figures` hold a value other than 0; 0 when none.
long firstItemlessRow(const dataview::ResultGrid& lines, std::string_view itemColumn,
                      const std::vector<std::string_view>& figures);

// Takes the rows of `lines` without an item and without figures out of the
// save: one never stored stays as an entry row the save does not write
// (its status new again), a stored one is deleted with the save. The rows of
// the filter's buffer too.
void passOverItemlessRows(dataview::ResultGrid& lines, std::string_view itemColumn,
                          const std::vector<std::string_view>& figures);

}  // namespace host::app
