#pragma once
// The count sheet's lines as its line grid holds them, without a window: the
// pass that prepares them for the save (empty lines dropped, the retail
// price, the difference and the sheet number stored, the count limit
// checked), what the save hands the store of them, the sheet number put on
// them, the lines the approval booked against what was left, the fold of a
// collector import into the earlier lines, and the changes not yet written.
// The lines hidden by the re-check filter are lines of the sheet as well.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"
#include "stockcheck/added_items.h"

namespace host::dataview {
class ResultGrid;
}

namespace stockcheck {

// Called before line `row` of `count` shown lines is prepared (the window
// shows the progress and the line).
using LineProgress = std::function<void(long row, long count)>;

// Prepares every line for the save: a line without an item code is dropped
// (a hidden one with it); out_price2 takes the retail price, balance_qty the
// difference (CountSheetStore::lineDifference), sheet_no `sheetNo` when it is
// not "". The first count above the limit refuses the save
// (CountSheetStore::checkCount); the lines before it stay prepared.
host::Status prepareCountLines(host::dataview::ResultGrid& lines, const std::string& sheetNo,
                               const LineProgress& progress);

// The lines as the save leaves them, shown and hidden, and the stored lines
// it deletes.
std::vector<SavedLine> savedLines(const host::dataview::ResultGrid& lines);
std::vector<int64_t> deletedLines(const host::dataview::ResultGrid& lines);

// Puts `sheet` into every line's sheet_no (null takes it out again).
void numberLines(host::dataview::ResultGrid& lines, const host::Value& sheet);

// After the approval: the lines (by flow_id) the batch's rule counted against
// what was left show book stock 0 and their count as the difference, as
// stored; no line is left to write.
void showAsBooked(host::dataview::ResultGrid& lines,
                  const std::vector<int64_t>& againstWhatWasLeft);

// Folds rows `begin`..`end` that an import produced into the lines before
// them: a row whose item an earlier line holds adds its count to that line
// (and, on a re-check sheet, its memo to the memo) and goes; a new item's row
// stays, an empty row goes.
void foldImportedRows(host::dataview::ResultGrid& lines, long begin, long end, bool recheck);

// Every header row's batch ("other") without any Unicode blank at its ends
// ("B1 " and "月盘　", with the ideographic space, are "B1" and "月盘").
void trimBatches(host::dataview::ResultGrid& header);

// Copies every line's computed difference c_balance_qty into balance_qty.
void copyDifferences(host::dataview::ResultGrid& lines);

// The line an item chosen goes to: the last line when it has no item code,
// else a new line at the end (0 when none could be added).
long entryLine(host::dataview::ResultGrid& lines);

// Whether the header grid holds a change to write (a stored column changed,
// a row new or deleted); the entry mode and the warehouse name are not
// stored.
bool headerChanged(const host::dataview::ResultGrid& header);
// Whether the line grid holds a line changed, new or deleted.
bool linesChanged(const host::dataview::ResultGrid& lines);

}  // namespace stockcheck
