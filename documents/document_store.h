#pragma once
// The stored stock documents (ic_t_inout_store_master and its lines), as the
// document form asks for them: the approval of the stored document the
// operator sees, and the deletion's test that the stored document is still
// the one the form retrieved. Window-free: the form reads its grids into the
// request, asks, and shows what the store answers. The save is handed the
// form's header and line grids and writes their rows by the grids' checked
// update, in one unit of work that is committed or rolled back whole.
//
// The approval is one unit of work, opened here: the stock an outgoing kind
// takes (the first item short refuses it, named), the stored document
// against the form's copy (another workstation's change refuses it), the
// approving operator's stamp and the host's approval
// (host/services/approval.h) are all committed, or none of it.

#include <string>
#include <string_view>
#include <vector>

#include "documents/sheet_kinds.h"
#include "host/app/sheet_save.h"
#include "host/services/stock_shortage.h"
#include "host/services/stored_copy.h"
#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}

namespace documents {

// The store's operator texts.
namespace store_text {
inline constexpr const char* kChangedElsewhere = "单据已被修改或删除，请重新打开单据后再审核！";
// Followed by the database's error text.
inline constexpr const char* kDatabaseFailure = "数据处理失败！\r\n";
}  // namespace store_text

// What an approval is asked for.
struct DocumentApproval {
    std::string sheetNo;
    std::string operId;  // the approving operator
    host::DateTime now;
    // The approving operator is written into the header's oper_id first.
    bool stampOperator = false;
    // An outgoing document: what its lines take of `branch`, checked first.
    bool checkStock = false;
    std::string branch;
    std::vector<host::services::StockNeed> needs;
    // The document as the form shows it (DocumentStore::storedCopy()).
    host::services::ShownCopy shown;
};

class DocumentStore {
  public:
    explicit DocumentStore(host::db::Transaction& tx) : tx_(tx) {}

    // What of a stored document the form's copy is compared with: every
    // header field the form's save writes, but the approval's flag and stamp;
    // each line's item, quantity, line price and amount.
    static const host::services::StoredCopyShape& storedCopy();

    // Whether approving a document of `kind` first checks the stock its
    // lines take: an outgoing kind always, a kind that goes out only by its
    // header's direction when `dbNo` (the header's db_no, trimmed) is "-";
    // no kind (nullptr) never.
    static bool checksStock(const SheetKind* kind, std::string_view dbNo);

    // Approves the stored document as one unit of work. Success: approved
    // and committed. Refused (nothing written): the stock short
    // (host::services::stockShortageText), the document changed or deleted since
    // the form read it (kChangedElsewhere), the approval's own refusals.
    // Otherwise the database's failure in the operator's words (Busy when
    // another workstation held the database).
    host::Status approve(const DocumentApproval& request);

    // Saves the document the form shows, its header row and its lines as the
    // request's grids hold them (host/app/sheet_save.h), its header in
    // kHeaderTable: a new one numbered, header and lines in one unit of work,
    // refused when it was approved (kSheetApprovedNoSave) or changed elsewhere
    // meanwhile, AlreadyTold when a grid's update-start check cancelled it.
    // The document's number once committed; otherwise nothing is written and
    // a number drawn is out of the rows again.
    host::Result<std::string> save(host::app::SheetSaveRequest request);

    // Before the lines are written: every stored line (one not new) that
    // carries no document number, in the shown and the filtered rows, gets
    // `number`, so that none is written without one. Nothing for an empty
    // number or a line grid without the column.
    static void numberStoredLines(host::dataview::ResultGrid& lines, const host::Value& number);

    // Whether stored document `sheetNo` is still `retrieved`, the form's copy
    // as it retrieved it (host::app::CopyAs::Retrieved), read in the caller's
    // unit of work. The database's failure when it could not be read.
    host::Result<bool> isAsRetrieved(std::string_view sheetNo,
                                     const host::services::ShownCopy& retrieved);

  private:
    // The stock check, the stored copy and the stamp, ahead of the approval.
    host::Status beforeApproval(const DocumentApproval& request);

    host::db::Transaction& tx_;
};

}  // namespace documents
