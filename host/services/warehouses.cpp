/*
 * Reads warehouse rows from bi_t_branch_info: one branch's name by its number, or every branch
 * ordered by number. Each read turns a failed query into the transaction's status.
 */
#include "host/services/warehouses.h"

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace host::services {

Result<std::optional<std::string>> Warehouses::name(std::string_view branch) {
    const Result<std::optional<Value>> name =
        tx_.selectValue("SELECT branch_name FROM bi_t_branch_info WHERE branch_no = :branch",
                        {{"branch", Value(branch)}});
    if (!name) return name.status();
    // No row means there is no such warehouse; a null name on a found row becomes "".
    if (!*name) return std::optional<std::string>();
    return std::optional<std::string>(str2str(**name));
}

Result<std::vector<Warehouses::Entry>> Warehouses::all() {
    db::Cursor cursor =
        tx_.declare("SELECT branch_no, branch_name FROM bi_t_branch_info ORDER BY branch_no ASC");
    if (cursor.open() != db::kSqlOk) return tx_.status();
    std::vector<Entry> list;
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk)
        list.push_back({str2str(row[0]), str2str(row[1])});
    cursor.close();
    // Fetching stops at the first code that is not OK; only kSqlNotFound means the rows ran out,
    // and any other code drops the partial list as a failure.
    if (rc != db::kSqlNotFound) return tx_.status();
    return list;
}

}  // namespace host::services
