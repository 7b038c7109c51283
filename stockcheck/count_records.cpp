/*
 * Keeps the count records in ic_t_check_count in step with the sheets in ic_t_check_master that
 * name them, and with each count's backup rows in ic_t_check_bak, all through one transaction.
 * Each read gives nullopt when no row is found and the transaction's status when the statement
 * fails. begin clears any record of the same number before inserting. leave either drops a count
 * that has no sheets left or renames it to the lowest remaining sheet number, and sheetDeleted
 * looks up a sheet's count and passes it to leave. Every value reaches SQL as a bound parameter.
 */
#include "stockcheck/count_records.h"

#include <vector>

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace stockcheck {
namespace {

using host::Status;
using host::Value;
namespace db = host::db;

// The counts that still hold a sheet (:sheet left aside), latest first.
constexpr const char* kLatestFirst =
    " AND EXISTS (SELECT 1 FROM ic_t_check_master m WHERE m.count_no = c.count_no "
    "AND m.sheet_no <> :sheet) ORDER BY c.begin_date DESC, c.count_no DESC LIMIT 1";

// The count number goes through str2str and begin_date is read as a date.
CountInfo infoOf(const Value& countNo, const Value& began) {
    return CountInfo{host::services::str2str(countNo), began.toDate()};
}

}  // namespace

host::Result<std::optional<CountInfo>> CountRecords::latestOfWarehouse(std::string_view branch) {
    std::vector<Value> row;
    // kLatestFirst keeps only counts that some sheet still names and orders them by begin_date,
    // then count_no, both descending. LIMIT 1 takes the latest, and a tie on the date goes to the
    // higher count number.
    const db::SqlCode rc =
        tx_.selectInto(std::string("SELECT c.count_no, c.begin_date FROM ic_t_check_count c "
                                   "WHERE c.branch_no = :branch") +
                           kLatestFirst,
                       {{"branch", Value(branch)}, {"sheet", Value("")}}, row);
    // A failed statement gives the transaction's status; on success the row holds count_no then
    // begin_date.
    if (rc == db::kSqlFailed) return tx_.status();
    if (rc == db::kSqlNotFound) return std::optional<CountInfo>();
    return std::optional<CountInfo>(infoOf(row[0], row[1]));
}

host::Result<std::optional<CountInfo>> CountRecords::latestOf(std::string_view branch,
                                                              std::string_view batch,
                                                              std::string_view sheetNo) {
    // An empty batch returns none without a query, since such a sheet is a count of its own.
    if (batch.empty()) return std::optional<CountInfo>();
    std::vector<Value> row;
    const db::SqlCode rc = tx_.selectInto(
        std::string("SELECT c.count_no, c.begin_date FROM ic_t_check_count c "
                    "WHERE c.branch_no = :branch AND c.meno = :batch") +
            kLatestFirst,
        {{"branch", Value(branch)}, {"batch", Value(batch)}, {"sheet", Value(sheetNo)}}, row);
    if (rc == db::kSqlFailed) return tx_.status();
    if (rc == db::kSqlNotFound) return std::optional<CountInfo>();
    return std::optional<CountInfo>(infoOf(row[0], row[1]));
}

host::Result<std::optional<CountRecords::Record>> CountRecords::find(std::string_view countNo) {
    std::vector<Value> row;
    const db::SqlCode rc = tx_.selectInto(
        "SELECT count_no, begin_date, branch_no, meno, restore_date FROM ic_t_check_count "
        "WHERE count_no = :count",
        {{"count", Value(countNo)}}, row);
    if (rc == db::kSqlFailed) return tx_.status();
    if (rc == db::kSqlNotFound) return std::optional<Record>();
    return std::optional<Record>(Record{infoOf(row[0], row[1]), host::services::str2str(row[2]),
                                        host::services::str2str(row[3]), row[4].toDateTime()});
}

host::Result<std::optional<CountBackupMark>> CountRecords::backupOf(std::string_view countNo) {
    std::vector<Value> row;
    const db::SqlCode rc = tx_.selectInto(
        "SELECT branch_no, bak_date, bak_flow FROM ic_t_check_count WHERE count_no = :count",
        {{"count", Value(countNo)}}, row);
    if (rc == db::kSqlFailed) return tx_.status();
    if (rc == db::kSqlNotFound) return std::optional<CountBackupMark>();
    // A null or non-integer bak_flow gives lastFlow 0; takenAt stays none when bak_date is null,
    // which marks a count without a backup.
    CountBackupMark mark{host::services::str2str(row[0]), std::nullopt,
                         row[2].toInteger().value_or(0)};
    if (!row[1].isNull()) mark.takenAt = row[1];
    return std::optional<CountBackupMark>(mark);
}

host::Result<std::optional<host::Date>> CountRecords::waitingBefore(std::string_view countNo,
                                                                    std::string_view sheetNo,
                                                                    const host::Date& day) {
    // A sheet is dated by check_date, or by oper_date when that is null, and a null approve_flag
    // counts as unapproved. With no matching sheet, min gives SQL NULL.
    const host::Result<std::optional<Value>> earliest = tx_.selectValue(
        "SELECT min(COALESCE(check_date, oper_date)) FROM ic_t_check_master "
        "WHERE count_no = :count AND sheet_no <> :sheet AND COALESCE(approve_flag, '0') <> '1' "
        "AND COALESCE(check_date, oper_date) < :day",
        {{"count", Value(countNo)}, {"sheet", Value(sheetNo)}, {"day", Value(day)}});
    if (!earliest) return earliest.status();
    return earliest->value_or(Value()).toDate();
}

Status CountRecords::begin(const std::string& sheetNo, const Value& branch, const Value& batch,
                           const Value& began) {
    // Dropping first clears a record and backup rows that a deleted sheet left under this number,
    // so the insert does not meet an old row.
    if (Status dropped = drop(sheetNo); !dropped) return dropped;
    if (tx_.execute("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) "
                    "VALUES (:count, :branch, :batch, :began)",
                    {{"count", Value(sheetNo)},
                     {"branch", Value(host::services::str2str(branch))},
                     {"batch", batch},
                     {"began", began}}) != db::kSqlOk)
        return tx_.status();
    return Status::success();
}

Status CountRecords::leave(const std::string& sheetNo, const std::string& countNo) {
    // A sheet that names no count has nothing to leave.
    if (countNo.empty()) return Status::success();
    const host::Result<std::optional<Value>> first = tx_.selectValue(
        "SELECT min(sheet_no) FROM ic_t_check_master WHERE count_no = :count "
        "AND sheet_no <> :sheet",
        {{"count", Value(countNo)}, {"sheet", Value(sheetNo)}});
    if (!first) return first.status();
    const Value next = first->value_or(Value());
    // A null minimum means no other sheet names the count, so the count and its backup go. When
    // the leaving sheet did not name the count, the count keeps its number.
    if (next.isNull()) return drop(countNo);
    if (countNo != sheetNo) return Status::success();
    // The count goes on under the number of its first sheet left.
    const db::Params rename = {{"to", next}, {"count", Value(countNo)}, {"sheet", Value(sheetNo)}};
    // Example: count S1 holds sheets S1, S2 and S3, and S1 leaves, so next is S2. Any stale record
    // under S2 is dropped first so the renamed count cannot meet another of that number. Then the
    // count, its backup rows and the other sheets move to S2, while the leaving sheet keeps its
    // old count_no.
    if (Status dropped = drop(host::services::str2str(next)); !dropped) return dropped;
    for (const char* sql : {"UPDATE ic_t_check_count SET count_no = :to WHERE count_no = :count",
                            "UPDATE ic_t_check_bak SET count_no = :to WHERE count_no = :count",
                            "UPDATE ic_t_check_master SET count_no = :to WHERE count_no = :count "
                            "AND sheet_no <> :sheet"}) {
        if (tx_.execute(sql, rename) != db::kSqlOk) return tx_.status();
    }
    return Status::success();
}

Status CountRecords::sheetDeleted(const std::string& sheetNo) {
    // The count the stored sheet names now is read before it goes.
    const host::Result<std::optional<Value>> count =
        tx_.selectValue("SELECT count_no FROM ic_t_check_master WHERE sheet_no = :sheet",
                        {{"sheet", Value(sheetNo)}});
    if (!count) return count.status();
    return leave(sheetNo, host::services::str2str(count->value_or(Value())));
}

Status CountRecords::markRestored(std::string_view countNo, const host::DateTime& when) {
    if (tx_.execute("UPDATE ic_t_check_count SET restore_date = :when WHERE count_no = :count",
                    {{"when", Value(when)}, {"count", Value(countNo)}}) != db::kSqlOk)
        return tx_.status();
    return Status::success();
}

Status CountRecords::drop(const std::string& countNo) {
    const db::Params of = {{"count", Value(countNo)}};
    // Backup rows go before the count record; when the first delete fails the second is not run,
    // and either failure gives the transaction's status.
    if (tx_.execute("DELETE FROM ic_t_check_bak WHERE count_no = :count", of) != db::kSqlOk ||
        tx_.execute("DELETE FROM ic_t_check_count WHERE count_no = :count", of) != db::kSqlOk)
        return tx_.status();
    return Status::success();
}

}  // namespace stockcheck
