#pragma once
// Whether the stored count sheet is the one on the screen: the header's
// warehouse and every line (item, counted quantity, book stock and the two
// line prices, found by flow_id) as the approval will read them. Read through
// the transaction's open unit of work, so that what was compared is what the
// approval in the same unit approves.

#include <string>

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}

namespace stockcheck {

enum class StoredSheet { Same, Different, Failed };

// What of the window the stored sheet is compared with: the rows as shown
// (the approval), or as they were retrieved, the operator's unsaved changes
// left out and the lines taken out included (the deletion, which throws
// those changes away).
enum class SheetCompared { AsShown, AsRetrieved };

// `header` row `headerRow` and every line of `lines` (shown and filtered)
// against the stored sheet `sheetNo`. Failed: a read failed (the transaction
// holds the error).
StoredSheet compareStoredSheet(host::db::Transaction& tx, const std::string& sheetNo,
                               const host::dataview::ResultGrid& header, long headerRow,
                               const host::dataview::ResultGrid& lines,
                               SheetCompared compared = SheetCompared::AsShown);

}  // namespace stockcheck
