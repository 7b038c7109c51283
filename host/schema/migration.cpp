#include "host/schema/migration.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "host/db/transaction.h"
#include "host/schema/count_numbers.h"
#include "host/schema/schema_texts.h"

namespace schema {

namespace {

// Version 2: the settlement summary tables' primary key leads with the day or
// period instead of the warehouse (a settlement's new rows go to the end of
// the key index instead of onto every page of it); their index on the day or
// period alone is gone, the key serving it, and so is the daily table's index
// leading with the item.
std::string quoted(const std::string& name);

// Version 5: the point-of-sale day sums' key leads with the day as well (the
// till day-end writes a day's sums together), its index on the day alone gone.
struct Changed {
    int before;  // databases of an earlier version than this have the old form
    const char* table;
    std::vector<const char*> indexes;  // of the old form
    const char* key;                   // the new primary key's columns
};
const std::vector<Changed>& changedTables() {
    static const std::vector<Changed> all = {
        {2,
         "ic_t_jxc_daysum",
         {"ix_ic_t_jxc_daysum_date", "ix_ic_t_jxc_daysum_item"},
         "oper_date, branch_no, item_no"},
        {2,
         "ic_t_total_inout_info",
         {"ix_ic_t_total_inout_info_date", "ix_ic_t_total_inout_info_end",
          "ix_ic_t_total_inout_info_item"},
         "oper_date, branch_no, item_no"},
        {5, "pos_t_daysum", {"ix_pos_t_daysum_date"}, "oper_date, branch_no, item_no"},
    };
    return all;
}

// On a server a table's key is changed where it stands (its rows are not
// stored in key order there): the old key and indexes dropped, the new key
// added.
host::db::SqlCode rekeyOnServer(host::db::Transaction& tx, const Changed& c) {
    for (const char* index : c.indexes)
        if (tx.execute("DROP INDEX IF EXISTS " + quoted(index)) != host::db::kSqlOk)
            return host::db::kSqlFailed;
    const std::string table = quoted(c.table);
    if (tx.execute("ALTER TABLE " + table + " DROP CONSTRAINT IF EXISTS " +
                   quoted(std::string(c.table) + "_pkey")) != host::db::kSqlOk ||
        tx.execute("ALTER TABLE " + table + " ADD PRIMARY KEY (" + c.key + ")") != host::db::kSqlOk)
        return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

// Version 3: a count sheet names its count (count_no) and its batch is kept
// trimmed; the backup of branch stock keeps each row's cost price and when it
// was taken. Version 5: a count records when the restore undid it. Columns
// added to tables that keep their form otherwise.
struct Added {
    int before;  // databases of an earlier version than this lack the column
    const char* table;
    const char* column;
    const char* type;
};
const std::vector<Added>& addedColumns() {
    static const std::vector<Added> all = {
        {3, "ic_t_check_master", "count_no", "varchar(14)"},
        {3, "ic_t_check_bak", "cost_price", "numeric(16,4)"},
        {3, "ic_t_check_bak", "bak_date", "timestamp"},
        {5, "ic_t_check_count", "restore_date", "timestamp"},
    };
    return all;
}

// The blanks trimmed from a batch, as the count window trims it.
constexpr const char* kTrimmedBatch = "trim(meno, ' ' || char(9, 10, 11, 12, 13))";

// Whether the database holds table `name`. A catalogue that cannot be read
// is a failure, never a table that is not there: the upgrade would skip it.
host::Result<bool> tableExists(host::db::Transaction& tx, const std::string& name) {
    return tx.hasTable(name);
}

// The columns of `table`; the failure when they cannot be read.
host::Result<std::set<std::string>> columnsOf(host::db::Transaction& tx, const std::string& table) {
    const host::Result<std::vector<std::string>> names = tx.columnsOf(table);
    if (!names) return names.status();
    return std::set<std::string>(names->begin(), names->end());
}

// Table and column names here come from the program and from the database's
// own catalogue; they are quoted all the same.
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

host::db::SqlCode addColumns(host::db::Transaction& tx, int existing);

}  // namespace

host::db::SqlCode setAsideChangedTables(host::db::Transaction& tx, int existing,
                                        std::vector<SetAside>& aside) {
    aside.clear();
    if (existing == 0) return host::db::kSqlOk;  // a new database: the scripts make everything
    if (addColumns(tx, existing) != host::db::kSqlOk) return host::db::kSqlFailed;
    for (const Changed& c : changedTables()) {
        if (existing >= c.before) continue;
        const host::Result<bool> exists = tableExists(tx, c.table);
        if (!exists) return host::db::kSqlFailed;
        if (!*exists) continue;
        if (tx.engine().changesKeysInPlace()) {
            if (rekeyOnServer(tx, c) != host::db::kSqlOk) return host::db::kSqlFailed;
            continue;
        }
        for (const char* index : c.indexes)
            if (tx.execute("DROP INDEX IF EXISTS " + quoted(index)) != host::db::kSqlOk)
                return host::db::kSqlFailed;
        SetAside a{c.table, std::string(c.table) + "_before_v" + std::to_string(c.before)};
        if (tx.execute("ALTER TABLE " + quoted(a.table) + " RENAME TO " + quoted(a.old)) !=
            host::db::kSqlOk)
            return host::db::kSqlFailed;
        aside.push_back(std::move(a));
    }
    return host::db::kSqlOk;
}

host::db::SqlCode refillSetAsideTables(host::db::Transaction& tx,
                                       const std::vector<SetAside>& aside) {
    for (const SetAside& a : aside) {
        const host::Result<std::set<std::string>> now = columnsOf(tx, a.table);
        if (!now) return host::db::kSqlFailed;
        const host::Result<std::set<std::string>> old = columnsOf(tx, a.old);
        if (!old) return host::db::kSqlFailed;
        std::string cols;
        for (const std::string& c : *old) {
            if (!now->count(c)) continue;
            if (!cols.empty()) cols += ", ";
            cols += quoted(c);
        }
        if (cols.empty()) return tx.fail(0, schema_text::nothingToCopy(a.old));
        if (tx.execute("INSERT INTO " + quoted(a.table) + " (" + cols + ") SELECT " + cols +
                       " FROM " + quoted(a.old) + " ORDER BY oper_date, branch_no, item_no") !=
            host::db::kSqlOk)
            return host::db::kSqlFailed;
        if (tx.execute("DROP TABLE " + quoted(a.old)) != host::db::kSqlOk)
            return host::db::kSqlFailed;
    }
    return host::db::kSqlOk;
}

namespace {

host::db::SqlCode addColumns(host::db::Transaction& tx, int existing) {
    for (const Added& a : addedColumns()) {
        if (existing >= a.before) continue;
        const host::Result<bool> exists = tableExists(tx, a.table);
        if (!exists) return host::db::kSqlFailed;
        if (!*exists) continue;
        const host::Result<std::set<std::string>> columns = columnsOf(tx, a.table);
        if (!columns) return host::db::kSqlFailed;
        if (columns->count(a.column)) continue;
        if (tx.execute("ALTER TABLE " + quoted(a.table) + " ADD COLUMN " + quoted(a.column) + " " +
                       a.type) != host::db::kSqlOk)
            return host::db::kSqlFailed;
    }
    if (existing >= 3) return host::db::kSqlOk;
    const host::Result<bool> counted = tableExists(tx, "ic_t_check_master");
    if (!counted) return host::db::kSqlFailed;
    if (!*counted) return host::db::kSqlOk;
    // The batch trimmed ("B1 " was a batch of its own), then each stored
    // sheet given the count it was entered in.
    if (tx.execute(std::string("UPDATE ic_t_check_master SET meno = ") + kTrimmedBatch +
                   " WHERE meno <> " + kTrimmedBatch) != host::db::kSqlOk)
        return host::db::kSqlFailed;
    return numberCounts(tx);
}

}  // namespace

}  // namespace schema
