/*
 * Finds item codes in the point-of-sale day sums and the stock flow that match a master code only
 * when letter case is ignored, and writes the master's spelling back. readMaster has to run first:
 * it fills exact_ and byUpper_, and repaired() answers from those alone. Each scan takes its
 * SELECT from the definitions lookup and keeps the whole fetched row as the change's key.
 * planDaySums also tests each day-sum rewrite against stored keys and the other rewrites. save
 * then binds those rows to an UPDATE inside one unit of work.
 */
#include "settlement/item_code_repair.h"

#include <tuple>

#include "host/dataview/definition.h"
#include "host/db/sql_code.h"
#include "host/schema/till_days.h"
#include "host/value/ascii.h"
#include "settlement/failures.h"

namespace settlement {

// A view with no definition fails with kSourceUnread followed by the view's name, so the message
// says which definition is missing.
host::Result<std::string> ItemCodeRepair::selectOf(const char* view) const {
    std::shared_ptr<const host::dataview::Definition> def = definitions_(view);
    if (!def) return host::Status::failure(std::string(kSourceUnread) + view);
    return def->sql;
}

std::string ItemCodeRepair::repaired(const std::string& code) const {
    // An empty code, or one the master holds exactly, stays as it is. Otherwise the upper-cased
    // form picks the master code: "abc01" becomes whatever code was first stored under "ABC01". No
    // match gives "", which callers read as unchanged.
    if (code.empty() || exact_.count(code)) return {};
    auto it = byUpper_.find(host::asciiUpper(code));
    return it == byUpper_.end() ? std::string() : it->second;
}

host::Result<bool> ItemCodeRepair::readMaster() {
    // Both maps are cleared so that a second read does not keep codes from an earlier master.
    exact_.clear();
    byUpper_.clear();
    const host::Result<std::string> sql = selectOf("st_d_checkitemno_info");
    if (!sql) return sql.status();
    auto cursor = tx_.declare(*sql);
    if (cursor.open() != host::db::kSqlOk) return databaseFailure(tx_);
    std::vector<host::Value> v;
    host::db::SqlCode rc;
    while ((rc = cursor.fetch(v)) == host::db::kSqlOk) {
        if (v[0].isNull()) continue;
        const std::string code = v[0].toString();
        exact_.insert(code);
        // try_emplace keeps the first code the view returns for each upper-cased form; later codes
        // of the same form never replace it.
        byUpper_.try_emplace(host::asciiUpper(code), code);
    }
    // The loop also stops on an error code, so only kSqlNotFound means the master was read to its
    // end; an empty master is never mistaken for a failed read.
    if (rc != host::db::kSqlNotFound) return databaseFailure(tx_);
    cursor.close();
    return !exact_.empty();
}

host::Result<std::vector<ItemCodeRepair::Change>> ItemCodeRepair::changesOf(
    const char* view, const host::db::Params& params, size_t codeColumn) {
    const host::Result<std::string> sql = selectOf(view);
    if (!sql) return sql.status();
    auto cursor = tx_.declare(*sql);
    if (cursor.open(params) != host::db::kSqlOk) return databaseFailure(tx_);
    std::vector<Change> changes;
    std::vector<host::Value> v;
    host::db::SqlCode rc;
    while ((rc = cursor.fetch(v)) == host::db::kSqlOk) {
        // A null code reads as "", which repaired() leaves unchanged.
        const std::string fixed = repaired(v[codeColumn].isNull() ? "" : v[codeColumn].toString());
        if (!fixed.empty()) changes.push_back({v, fixed});
    }
    if (rc != host::db::kSqlNotFound) return databaseFailure(tx_);
    cursor.close();
    return changes;
}

host::Result<ItemCodeRepair::DaySumPlan> ItemCodeRepair::planDaySums(const host::DateTime& from,
                                                                     const host::DateTime& to) {
    // Day bounds are bound as day keys, and the code is in column 0. The rows also carry the day
    // in column 1 and the branch in column 2, the order saveDaySums binds.
    host::Result<std::vector<Change>> changes =
        changesOf("st_d_checkitemno_pos",
                  {{"as_from", host::Value(from.date.toDayKey())},
                   {"as_to", host::Value(to.date.toDayKey())}},
                  0);
    if (!changes) return changes.status();
    DaySumPlan plan;
    plan.changes = *std::move(changes);
    // The keys the table would hold: a repaired row must not meet a row
    // already there (in or outside the range) nor another repaired row.
    std::set<std::tuple<std::string, std::string, std::string>> taken;
    for (const Change& c : plan.changes) {
        const std::string day = c.key[1].toString(), branch = c.key[2].toString();
        const host::Result<std::optional<host::Value>> there = tx_.selectValue(
            "SELECT 1 FROM pos_t_daysum WHERE branch_no = :b AND item_no = :i AND oper_date = "
            ":d",
            {{"b", host::Value(branch)}, {"i", host::Value(c.newCode)}, {"d", host::Value(day)}});
        if (!there) return databaseFailure(there.status());
        // A rewrite conflicts when a stored row already has its new key, or when an earlier
        // rewrite here took that key. For example, "abc01" and "Abc01" in one branch and day both
        // become "ABC01": the second insert into taken fails, so only the second is listed.
        if (there->has_value() || !taken.insert({branch, c.newCode, day}).second)
            plan.conflicts.push_back("仓库 " + branch + " 日期 " + day + "：" +
                                     c.key[0].toString() + " → " + c.newCode);
    }
    return plan;
}

host::Result<std::vector<ItemCodeRepair::Change>> ItemCodeRepair::flowChanges(
    const host::DateTime& from, const host::DateTime& to) {
    // Flow bounds are bound as full datetimes. The code is in column 1, and column 0 is the sheet
    // number that saveFlow binds.
    return changesOf("st_d_checkitemno_flow",
                     {{"adt_from", host::Value(from)}, {"adt_to", host::Value(to)}}, 1);
}

host::Status ItemCodeRepair::save(const char* update, const std::vector<Change>& changes,
                                  const std::vector<const char*>& keyNames,
                                  const std::set<std::string>& goneKeyDays) {
    // With nothing to write, no unit of work is opened.
    if (changes.empty()) return {};
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return databaseFailure(tx_);
    for (const Change& c : changes) {
        host::db::Params p{{"new_code", host::Value(c.newCode)}};
        // keyNames[i] binds key[i], so the view's column order must match the names the caller
        // passes.
        for (size_t i = 0; i < keyNames.size(); ++i) p.emplace_back(keyNames[i], c.key[i]);
        // Only kSqlFailed stops the loop; an UPDATE that matches no row is not treated as a
        // failure.
        if (tx_.execute(update, p) == host::db::kSqlFailed) return databaseFailure(tx_);
    }
    // The days are marked in the same unit as the updates, so the marks and the rewrites are
    // committed together or not at all.
    for (const std::string& day : goneKeyDays)
        if (schema::markTillDayKeysGone(tx_, day) == host::db::kSqlFailed)
            return databaseFailure(tx_);
    if (!unit.commit()) return databaseFailure(tx_);
    return {};
}

host::Status ItemCodeRepair::saveDaySums(const std::vector<Change>& changes) {
    // A repaired sum's code is the master's, which no till line of its day
    // may have: its days are marked, so that the day-end which next sums such
    // a day again looks there for sums whose key no line has.
    std::set<std::string> days;
    for (const Change& c : changes) days.insert(c.key[1].toString());
    return save(
        "UPDATE pos_t_daysum SET item_no = :new_code "
        " WHERE item_no = :item_no AND oper_date = :oper_date AND branch_no = :branch_no",
        changes, {"item_no", "oper_date", "branch_no"}, days);
}

host::Status ItemCodeRepair::saveFlow(const std::vector<Change>& changes) {
    return save(
        "UPDATE ic_t_flow SET item_no = :new_code WHERE sheet_no = :sheet_no AND item_no = "
        ":item_no",
        changes, {"sheet_no", "item_no"});
}

}  // namespace settlement
