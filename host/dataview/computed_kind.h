#pragma once
// Whether a computed field gives figures, known without rows to read: its
// expression evaluated over a row whose columns hold a value of their type
// (0 for a number, "" for a text, a day for a date). A report without lines
// still shows its totals at the right of the columns of figures.

namespace host::dataview {

class ResultGrid;

// `index` is a grid column (its type says) or a computed field
// (columnCount() + i).
bool givesNumber(const ResultGrid& grid, int index);

}  // namespace host::dataview
