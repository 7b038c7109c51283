/*
 * Reads and deletes one stored document's header and lines through the shared transaction. state()
 * reads the header's approval flag and is also the first step of remove(), which works inside one
 * unit of work: it checks that the document is present, not approved and unchanged (through the
 * caller's asRetrieved), runs the caller's alongside writes, then deletes the lines and the header
 * and commits.
 */
#include "host/services/stored_sheets.h"

#include <optional>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "host/value/value.h"

namespace host::services {

Status StoredSheets::failure() const {
    return db::databaseFailure(tx_, {});
}

Result<StoredSheets::State> StoredSheets::state(const std::string& sheet) {
    const Result<std::optional<Value>> flag = tx_.selectValue(
        "SELECT COALESCE(approve_flag, '0') FROM " + headerTable_ + " WHERE sheet_no = :sheet",
        {{"sheet", Value(sheet)}});
    if (!flag) return failure();
    // No header row means Missing; a stored null flag reads as '0' through COALESCE, so it is
    // Open, not Missing.
    if (!flag->has_value()) return State::Missing;
    // A flag of "1" with blanks around it still counts as approved; anything else, such as "0" or
    // "", is open.
    return trimBlanks(str2str(**flag)) == "1" ? State::Approved : State::Open;
}

Result<StoredSheets::Deletion> StoredSheets::remove(
    const std::string& sheet, const std::function<Result<bool>()>& asRetrieved,
    const std::function<Status()>& alongside) {
    // Nothing half-done rides along; the unit rolls back whole as it ends
    // without its commit.
    db::UnitOfWork unit(tx_, db::StrayWork::Discard);
    if (!unit.started()) return failure();
    const Result<State> stored = state(sheet);
    if (!stored) return stored.status();
    if (*stored == State::Missing) return Deletion::Gone;
    if (*stored == State::Approved) return Deletion::Approved;
    // Asked only after the state checks and inside the unit, so the comparison sees the rows the
    // deletes will then remove.
    const Result<bool> unchanged = asRetrieved();
    if (!unchanged) return unchanged.status();
    if (!*unchanged) return Deletion::Changed;
    if (alongside) {
        if (Status done = alongside(); !done) return done;
    }
    const db::Params key = {{"sheet", Value(sheet)}};
    // Lines go before the header; when either delete fails, returning without the commit rolls the
    // whole unit back.
    if (tx_.execute("DELETE FROM " + lineTable_ + " WHERE sheet_no = :sheet", key) != db::kSqlOk ||
        tx_.execute("DELETE FROM " + headerTable_ + " WHERE sheet_no = :sheet", key) != db::kSqlOk)
        return failure();
    if (!unit.commit()) return failure();
    return Deletion::Deleted;
}

}  // namespace host::services
