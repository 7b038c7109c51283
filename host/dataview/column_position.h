#pragma once
// The horizontal position (x) of a grid's detail columns and computed
// fields. A layout template moves a column by giving it an x through
// modify(); the grid, its print preview and its report output then show the
// columns left to right by x. A column nobody moved stands at its design
// position: the design widths of the detail items before it in the design
// order (the definition's `order`, then the rest in the definition's order:
// columns, then computed fields), a column of the grid's own width (0)
// counting kNominalColumnWidth.

#include <optional>
#include <string_view>
#include <vector>

namespace host::dataview {

class ResultGrid;

inline constexpr long kNominalColumnWidth = 100;

// A position as modify() takes it: a whole number, optionally signed.
std::optional<long> parsePosition(std::string_view text);

// Every grid index (columns, then computed fields) in the design order.
std::vector<int> designOrder(const ResultGrid& grid);

// The design x of grid index `index` (column, or columnCount() + computed
// field); 0 for an item outside the detail band.
long designX(const ResultGrid& grid, int index);
// Its x now: the one modify() gave it, else its design x.
long columnX(const ResultGrid& grid, int index);

// `indexes` (grid indexes, -1 for an unknown name kept where it stands in
// the order) left to right by x, equal positions keeping their order. When
// none of them has been moved and the definition has no design `order` the
// list comes back as it was, so a grid without either keeps its
// definition's order.
std::vector<int> orderByX(const ResultGrid& grid, std::vector<int> indexes);

}  // namespace host::dataview
