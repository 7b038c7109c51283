// 删单: the deletion of the document open in a sheet window. The document
// is deleted only as this window retrieved it: another workstation's change
// made since is not thrown away with it, and a document another workstation
// already deleted is said to be so.

#include <optional>

#include "host/app/sheet_window.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

constexpr const char* kApproved = "此单据已审核，不可再对其操作!";
constexpr const char* kDeleteFailed = "删除数据失败！\r\n";

// How a deletion ended.
enum class Deletion { Deleted, Approved, Gone, Changed, Failed };

// The stored document's approval flag: "1" approved, "0" not, "" no such
// document; nullopt when the read failed (the transaction says why).
std::optional<std::string> storedFlag(db::Transaction& tx, const std::string& headerTable,
                                      const std::string& sheet) {
    const Result<std::optional<Value>> flag = tx.selectValue(
        "SELECT COALESCE(approve_flag, '0') FROM " + headerTable + " WHERE sheet_no = :sheet",
        {{"sheet", Value(sheet)}});
    if (!flag) return std::nullopt;
    if (!flag->has_value()) return std::string();
    return trimBlanks(services::str2str(**flag)) == "1" ? "1" : "0";
}

// The deletion's unit of work: under the write lock the document is tested
// (still stored, not approved, as the window retrieved it) and its lines and
// header deleted, all of it committed or nothing. `error`: the database's
// text of a failure.
Deletion deleteStored(pub_w_sheetno_input& w, const std::string& lineTable,
                      const std::string& headerTable, const std::string& sheet,
                      std::string& error) {
    db::Transaction& tx = w.sqlca();
    auto failed = [&] {
        error = tx.sqlerrtext();
        return Deletion::Failed;
    };
    db::UnitOfWork unit(tx, db::StrayWork::Discard);
    if (!unit.started()) return failed();
    const std::optional<std::string> flag = storedFlag(tx, headerTable, sheet);
    if (!flag) return failed();
    if (flag->empty()) return Deletion::Gone;
    if (*flag == "1") return Deletion::Approved;
    const Result<bool> asRetrieved = w.wf_stored_as_retrieved();
    if (!asRetrieved) return failed();
    if (!*asRetrieved) return Deletion::Changed;
    const db::Params key = {{"sheet", Value(sheet)}};
    if (tx.execute("DELETE FROM " + lineTable + " WHERE sheet_no = :sheet", key) != db::kSqlOk ||
        tx.execute("DELETE FROM " + headerTable + " WHERE sheet_no = :sheet", key) != db::kSqlOk)
        return failed();
    if (!unit.commit()) return failed();
    return Deletion::Deleted;
}

}  // namespace

int pub_w_sheetno_input::wf_delete_sheet(const std::string& lineTable,
                                         const std::string& headerTable) {
    const std::string sheet = trimBlanks(is_sheetno);
    if (sheet.empty() || asciiUpper(is_optype) == "ADD") {
        // Nothing stored to delete: what the operator has typed is thrown
        // away on request, and the window starts a new document; with nothing
        // typed there is nothing to ask about.
        const bool typed = newStarted_ || contents() != newContents_;
        if (!typed || messageBox(kDiscardUnsaved, ui::Icon::Question, ui::Buttons::YesNo, 2) == 1)
            raiseEvent("ue_new");
        return 0;
    }
    if (!host::isIdentifier(lineTable) || !host::isIdentifier(headerTable)) return 0;
    // Said before the question; tested again inside the unit, which holds
    // the write lock.
    const std::optional<std::string> flag = storedFlag(sqlca(), headerTable, sheet);
    Deletion ended = Deletion::Failed;
    std::string error = sqlca().sqlerrtext();
    if (flag && flag->empty()) {
        ended = Deletion::Gone;
    } else if (flag && *flag == "1") {
        ended = Deletion::Approved;
    } else if (flag) {
        if (messageBox("确定要删除单据[" + sheet + "]吗？", ui::Icon::Question, ui::Buttons::YesNo,
                       2) != 1)
            return 0;
        // The operator is told after the unit ended, with no lock held.
        ended = deleteStored(*this, lineTable, headerTable, sheet, error);
    }
    switch (ended) {
        case Deletion::Deleted:
            raiseEvent("ue_new");
            return 1;
        case Deletion::Approved:
            messageBox(kApproved);
            return 0;
        case Deletion::Gone:
            // The number no longer exists: the window goes on with a new one.
            messageBox(kDeletedElsewhere, ui::Icon::Exclamation);
            raiseEvent("ue_new");
            return 0;
        case Deletion::Changed:
            messageBox(kChangedNotDeleted, ui::Icon::Exclamation);
            return 0;
        case Deletion::Failed:
            break;
    }
    messageBox(kDeleteFailed + error, ui::Icon::StopSign);
    return 0;
}

}  // namespace host::app
