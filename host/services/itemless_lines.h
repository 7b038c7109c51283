#pragma once
// Lines that name no item. No line of a stock document or a count sheet is
// stored without an item: a line left without one and holding nothing (an
// entry row never filled, or emptied by a code that names no item) is passed
// over by the save, and a line that holds a quantity, price or amount but no
// item (a quantity typed first, an item emptied under its figures) refuses
// the save, naming the line, since storing it would keep figures that no
// stock movement knows. The approval refuses a stored document holding such
// a line (stored by an earlier version) instead of passing over it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// Whether `item` (an item code as stored or typed) names no item.
bool namesNoItem(const Value& item);
// Whether any of a line's `figures` (quantity, price, amount) is set: not
// null and not 0.
bool holdsFigure(const std::vector<Value>& figures);

// The save's refusal of line `line` (its number as the window shows it).
std::string itemlessLineNotSaved(long line);
// The approval's refusal of stored line `line` (1 = the first in line order)
// of document `sheetNo`.
std::string itemlessLineNotApproved(const std::string& sheetNo, long line);

// The first stored line of unapproved document `sheetNo`, whose header is
// in `headerTable` (ic_t_inout_store_master or ic_t_check_master), that
// holds a figure but no item: its number, 1 for the first in line order;
// none when there is none (or the document is approved, or the table is
// neither). A failure is the database's (the transaction holds it).
Result<std::optional<long>> firstItemlessLine(db::Transaction& tx, std::string_view headerTable,
                                              std::string_view sheetNo);

}  // namespace host::services
