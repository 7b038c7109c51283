#pragma once
// One save of a document sheet (a header row and its lines), window-free:
// the sheet's windows hand over their grids, whose rows are written by the
// grids' own update (its update-start checks included), and show the answer.
//
// A new document ("adding") draws its number from the numbering
// (host/services/sheet_numbers.h) inside the unit of work and has it written
// into its header row and every stored line; header and lines are written in
// that order in one unit of work, which is committed. Inside the unit, which
// holds the write lock, a stored document is first tested for approval: an
// approval on another workstation either committed before (the save is
// refused) or waits until the save has committed. On any failure the unit is
// rolled back whole, and a number drawn is taken out of the rows again.

#include <string>

#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}

namespace host::app {

// The refusal of a save of a document approved meanwhile.
inline constexpr const char* kSheetApprovedNoSave = "此单据已审核，不可再对其操作!";

// What one save writes.
struct SheetSaveRequest {
    std::string kind;         // the document kind a new number is drawn for
    bool adding = false;      // a new document: a number is drawn
    std::string headerTable;  // the header's table, for the approval test
    std::string sheetNo;      // the stored document's number (not adding)
    Date today;               // the day a new number is drawn for
    dataview::ResultGrid* header = nullptr;
    long headerRow = 0;
    dataview::ResultGrid* lines = nullptr;
};

// Saves as described above. The document's number once committed (row
// statuses are left for the caller to reset). Otherwise nothing is written:
//   Refused (kSheetApprovedNoSave)  approved on another workstation;
//   ChangedElsewhere                another workstation saved the document
//                                   since it was read (the grid's own text);
//   AlreadyTold                     a grid's update-start check cancelled the
//                                   writing and said why;
//   Failed                          the database's error text (numbering
//                                   failures in the numbering's words).
Result<std::string> saveSheet(db::Transaction& tx, const SheetSaveRequest& request);

}  // namespace host::app
