#include "host/schema/count_upgrade.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/count_numbers.h"
#include "host/value/unicode_blanks.h"

namespace schema {
namespace {

using host::Value;
namespace db = host::db;

constexpr const char* kBackup = "ic_t_check_bak";
constexpr const char* kOldBackup = "ic_t_check_bak_before_v4";

std::string textOf(const Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// Whether the database holds table `name`; nullopt when the catalogue could
// not be read.
std::optional<bool> hasTable(db::Transaction& tx, const char* name) {
    const host::Result<bool> held = tx.hasTable(name);
    if (!held) return std::nullopt;
    return *held;
}

// Every stored batch without the Unicode blanks at its ends.
db::SqlCode trimBatches(db::Transaction& tx) {
    std::vector<std::pair<std::string, std::string>> trimmed;  // sheet, batch
    db::Cursor cursor =
        tx.declare("SELECT sheet_no, meno FROM ic_t_check_master WHERE meno IS NOT NULL");
    if (cursor.open() != db::kSqlOk) return db::kSqlFailed;
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk) {
        const std::string batch = textOf(row[1]);
        std::string clean = host::trimUnicodeBlanks(batch);
        if (clean != batch) trimmed.emplace_back(textOf(row[0]), std::move(clean));
    }
    cursor.close();
    if (rc == db::kSqlFailed) return rc;
    for (const auto& [sheet, batch] : trimmed) {
        if (tx.execute("UPDATE ic_t_check_master SET meno = :batch WHERE sheet_no = :sheet",
                       {{"batch", Value(batch)}, {"sheet", Value(sheet)}}) != db::kSqlOk)
            return db::kSqlFailed;
    }
    return db::kSqlOk;
}

// The sheets still without a count: one count per warehouse and batch, the
// number of its first sheet; a sheet without a batch stands alone.
db::SqlCode numberTheRest(db::Transaction& tx) {
    std::vector<std::pair<std::string, std::string>> numbered;  // sheet, count
    std::map<std::pair<std::string, std::string>, std::string> first;
    db::Cursor cursor = tx.declare(
        "SELECT sheet_no, branch_no, meno FROM ic_t_check_master WHERE count_no IS NULL "
        "ORDER BY sheet_no");
    if (cursor.open() != db::kSqlOk) return db::kSqlFailed;
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk) {
        const std::string sheet = textOf(row[0]);
        const std::string batch = textOf(row[2]);
        if (batch.empty()) {
            numbered.emplace_back(sheet, sheet);
            continue;
        }
        const auto [at, added] = first.try_emplace({textOf(row[1]), batch}, sheet);
        numbered.emplace_back(sheet, at->second);
    }
    cursor.close();
    if (rc == db::kSqlFailed) return rc;
    for (const auto& [sheet, count] : numbered) {
        if (tx.execute("UPDATE ic_t_check_master SET count_no = :count WHERE sheet_no = :sheet",
                       {{"count", Value(count)}, {"sheet", Value(sheet)}}) != db::kSqlOk)
            return db::kSqlFailed;
    }
    return db::kSqlOk;
}

// A warehouse's backup as the earlier version kept it.
struct OldBackup {
    std::string branch;
    bool timed = false;  // every row says when it was taken
    Value taken;         // the latest of those times
};

db::SqlCode readOldBackups(db::Transaction& tx, std::vector<OldBackup>& out) {
    db::Cursor cursor = tx.declare(std::string("SELECT branch_no, count(*), count(bak_date), "
                                               "max(bak_date) FROM ") +
                                   kOldBackup + " GROUP BY branch_no ORDER BY branch_no");
    if (cursor.open() != db::kSqlOk) return db::kSqlFailed;
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk)
        out.push_back({textOf(row[0]), row[1].toInteger() == row[2].toInteger(), row[3]});
    cursor.close();
    return rc == db::kSqlFailed ? rc : db::kSqlOk;
}

// Gives warehouse `old.branch`'s backup to its latest count when that count
// holds none of it; leaves it to no count otherwise.
db::SqlCode moveOldBackup(db::Transaction& tx, const OldBackup& old) {
    if (!old.timed || old.taken.isNull()) return db::kSqlOk;
    std::vector<Value> latest;
    db::SqlCode rc = tx.selectInto(
        "SELECT c.count_no FROM ic_t_check_count c WHERE c.branch_no = :branch "
        "AND EXISTS (SELECT 1 FROM ic_t_check_master m WHERE m.count_no = c.count_no) "
        "ORDER BY c.begin_date DESC, c.count_no DESC LIMIT 1",
        {{"branch", Value(old.branch)}}, latest);
    if (rc != db::kSqlOk) return rc == db::kSqlNotFound ? db::kSqlOk : rc;
    const db::Params of = {
        {"count", latest[0]}, {"branch", Value(old.branch)}, {"taken", old.taken}};
    // A sheet of the count approved before the backup (or at a time nobody
    // knows): the backup may hold its result.
    const host::Result<std::optional<Value>> approvedBefore = tx.selectValue(
        "SELECT count(*) FROM ic_t_check_master WHERE count_no = :count AND approve_flag = '1' "
        "AND (confirm_date IS NULL OR confirm_date <= :taken)",
        of);
    if (!approvedBefore) return db::kSqlFailed;
    if (approvedBefore->value_or(Value()).toInteger().value_or(1) > 0) return db::kSqlOk;
    if (tx.execute(std::string("INSERT INTO ") + kBackup +
                       " (count_no, branch_no, item_no, stock_qty, cost_price) "
                       "SELECT :count, branch_no, item_no, stock_qty, cost_price FROM " +
                       kOldBackup + " WHERE branch_no = :branch",
                   of) != db::kSqlOk)
        return db::kSqlFailed;
    // Every flow row from the backup's time on is after it (a row of the
    // same second included: a restore refused rather than one that undoes a
    // document).
    return tx.execute(
        "UPDATE ic_t_check_count SET bak_date = :taken, bak_flow = COALESCE("
        "(SELECT min(f.sheet_no) - 1 FROM ic_t_flow f WHERE f.oper_date >= :taken), "
        "(SELECT COALESCE(max(f.sheet_no), 0) FROM ic_t_flow f)) WHERE count_no = :count",
        of);
}

}  // namespace

db::SqlCode setAsideCountBackup(db::Transaction& tx, int existing) {
    if (existing == 0 || existing >= 4) return db::kSqlOk;
    const std::optional<bool> exists = hasTable(tx, kBackup);
    if (!exists) return db::kSqlFailed;
    if (!*exists) return db::kSqlOk;
    return tx.execute(std::string("ALTER TABLE ") + kBackup + " RENAME TO " + kOldBackup);
}

db::SqlCode upgradeCounts(db::Transaction& tx, int existing) {
    if (existing == 0 || existing >= 4) return db::kSqlOk;
    if (trimBatches(tx) != db::kSqlOk || numberTheRest(tx) != db::kSqlOk ||
        recordCounts(tx) != db::kSqlOk)
        return db::kSqlFailed;
    const std::optional<bool> old = hasTable(tx, kOldBackup);
    if (!old) return db::kSqlFailed;
    if (!*old) return db::kSqlOk;
    std::vector<OldBackup> backups;
    if (readOldBackups(tx, backups) != db::kSqlOk) return db::kSqlFailed;
    for (const OldBackup& backup : backups)
        if (moveOldBackup(tx, backup) != db::kSqlOk) return db::kSqlFailed;
    return tx.execute(std::string("DROP TABLE ") + kOldBackup);
}

}  // namespace schema
