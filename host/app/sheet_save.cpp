#include "host/app/sheet_save.h"

#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "host/services/sheet_numbers.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

using dataview::Buffer;
using dataview::RowStatus;

// The rows a save numbered, to take the number out again when it did not
// commit.
class Numbering {
  public:
    explicit Numbering(const SheetSaveRequest& request) : request_(request) {}

    // A new document's number, drawn inside the unit of work and written
    // into its header and its stored lines.
    Result<std::string> draw(db::Transaction& tx) {
        Result<std::string> drawn = services::SheetNumbers(tx).draw(request_.kind, request_.today);
        if (!drawn) {
            return Status::failure(drawn.message().empty() ? "取单据号失败！" : drawn.message(),
                                   drawn.status().dbCode());
        }
        request_.header->setItem(request_.headerRow, "sheet_no", Value(*drawn));
        numbered_ = true;
        dataview::ResultGrid& lines = *request_.lines;
        if (lines.columnIndex("sheet_no") < 0) return drawn;
        for (auto buffer : {Buffer::Primary, Buffer::Filtered}) {
            const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
            for (long r = 1; r <= n; ++r) {
                if (lines.getRowStatus(r, buffer) == RowStatus::New) continue;
                lines.setItem(r, "sheet_no", Value(*drawn), buffer);
                lines_.push_back({buffer, r});
            }
        }
        return drawn;
    }

    void takeBack() {
        if (!numbered_) return;
        request_.header->setItem(request_.headerRow, "sheet_no", Value());
        for (const Line& n : lines_) request_.lines->setItem(n.row, "sheet_no", Value(), n.buffer);
    }

  private:
    struct Line {
        Buffer buffer;
        long row;
    };
    const SheetSaveRequest& request_;
    bool numbered_ = false;
    std::vector<Line> lines_;
};

// The database's error of the last statement (a grid's update, the commit
// or the begin answer with the data window's numbers and leave it in the
// transaction), as the operator reads it.
Status lastFailure(const db::Transaction& tx) {
    return db::databaseFailure(tx, {});
}

// The writes inside `unit`: the number on success.
Result<std::string> writeInUnit(db::Transaction& tx, const SheetSaveRequest& request,
                                Numbering& numbering, db::UnitOfWork& unit) {
    if (!unit.started()) return lastFailure(tx);
    if (!request.adding && isIdentifier(request.headerTable)) {
        const Result<bool> approved =
            services::isSheetApproved(tx, request.headerTable, request.sheetNo);
        if (!approved) return Status::failure(approved.message(), approved.status().dbCode());
        if (*approved) return Status::refusal(kSheetApprovedNoSave);
    }
    std::string number = request.sheetNo;
    if (request.adding) {
        const Result<std::string> drawn = numbering.draw(tx);
        if (!drawn) return drawn.status();
        number = *drawn;
    }
    // The grid's update answers as the data window does (1 written, 0
    // cancelled by its update-start check, which said why, -1 failed) and
    // leaves a failure's text in the transaction.
    int written = request.header->update(tx);
    if (written == 1) written = request.lines->update(tx);
    if (written == 0) return Status::alreadyTold();
    if (written != 1 && dataview::failedRowChanged(tx))
        return Status::changedElsewhere(tx.sqlerrtext());
    if (written != 1 || !unit.commit()) return lastFailure(tx);
    return number;
}

}  // namespace

Result<std::string> saveSheet(db::Transaction& tx, const SheetSaveRequest& request) {
    Numbering numbering(request);
    Result<std::string> saved = Status::failure("");
    {
        // The unit rolls back whole as it ends without its commit; the
        // operator is told after that, with no lock held.
        db::UnitOfWork unit(tx, db::StrayWork::Discard);
        saved = writeInUnit(tx, request, numbering, unit);
    }
    if (!saved) numbering.takeBack();
    return saved;
}

}  // namespace host::app
