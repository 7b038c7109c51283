#pragma once
// Whether the stored document is still the one the form shows: the header's
// warehouses, direction and partner, and the lines (item, quantity, price,
// amount, in any order). Another workstation may have saved the document
// since this form read it; approving then would turn lines into stock
// movements that the operator never saw.

#include <string>

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}

namespace documents {

enum class StoredVersion {
    Same,       // the stored document is the one on the screen
    Different,  // it was changed (or deleted) since
    Failed      // it could not be read; the transaction holds the error
};

// What of the window the stored document is compared with: the rows as
// shown (the approval, which first saves what is pending), or the rows as
// they were retrieved, the operator's unsaved changes left out (the
// deletion, which throws those away).
enum class Compared { AsShown, AsRetrieved };

// Compares the document `sheetNo` as stored with header row `headerRow` of
// `header` and the rows of `lines` (rows never filled are left out).
StoredVersion compareStoredVersion(host::db::Transaction& tx, const std::string& sheetNo,
                                   const host::dataview::ResultGrid& header, long headerRow,
                                   const host::dataview::ResultGrid& lines,
                                   Compared compared = Compared::AsShown);

}  // namespace documents
