#pragma once
// Whether a stored document is still the copy a window holds of it. Another
// workstation may have saved (or deleted) the document since the window read
// it: approving it then would turn lines into stock movements the operator
// never saw, and deleting it would throw that workstation's work away.
//
// The header is compared field by field as the window read it: every stored
// field its save writes, so that a change of the header alone (a memo, a
// batch) is another workstation's change like a changed line. The document
// module names the header fields its approval writes itself (its flag and
// stamp), which are left out, and the columns of a line (StoredCopyShape). The lines are compared
// as a whole, in any order: the stored lines and the window's must be the
// same lines, each as many times. A line that carries its key (the line's
// own number, e.g. flow_id) is the stored line of that key; a line of the
// window without one was never stored, and so is none of the stored lines.

#include <cstdint>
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

// How one column of a line is compared.
enum class CopyValue : uint8_t {
    Text,    // as trimmed text; null as ""
    Number,  // as a decimal; null (or no number) as 0
    Key,     // the line's own key, an integer; a line without one was never stored
};

struct CopyColumn {
    std::string name;  // the line table's column
    CopyValue value = CopyValue::Text;
    int scale = -1;  // a Number rounded to these places first (as stored); -1: as it is
};

// What of a stored document is compared: its header row (sheet_no = the
// number) and the columns of its lines. The tables and columns are the
// module's constants, never outside input.
struct StoredCopyShape {
    std::string headerTable;
    // Header fields left out of the compare: those the approval writes itself
    // (its flag, the approver and the approval's date). An approved document
    // is refused by its flag, with words of its own.
    std::vector<std::string> headerStamps;
    std::string lineTable;
    std::vector<CopyColumn> lineColumns;
};

// One stored header field as the window read it.
struct HeaderField {
    std::string column;  // the header table's column
    Value value;
};

// The document as the window holds it, in the shape's columns.
struct ShownCopy {
    // The header fields the window holds (those its save writes), as read;
    // compared as the operator sees them (host/services/stored_value.h). A
    // field the window does not hold is not compared.
    std::vector<HeaderField> header;
    // One row per line, one value per line column (null where the window
    // holds no such column).
    std::vector<std::vector<Value>> lines;
};

class StoredCopy {
  public:
    // std::invalid_argument when a table or column of `shape` is no name
    // (and from matches, when a header field of the copy is none).
    StoredCopy(db::Transaction& tx, StoredCopyShape shape);

    // True when stored document `sheetNo` is `shown`: the header's fields
    // (but the shape's stamps) and the lines agree; false when it was changed, or deleted, since.
    // The database's failure when it could not be read (the transaction keeps it, so the caller can
    // put it in the operator's words).
    Result<bool> matches(std::string_view sheetNo, const ShownCopy& shown);

  private:
    db::Transaction& tx_;
    StoredCopyShape shape_;
};

}  // namespace host::services
