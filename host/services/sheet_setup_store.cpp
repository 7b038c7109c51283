/*
 * Stores one grid layout template inside a single unit of work. The master row is upserted as type
 * '2', the template's column rows are deleted, and the lines are inserted again. The work is
 * committed only after every statement has succeeded.
 */
#include "host/services/sheet_setup_store.h"

#include <cstdint>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/value/value.h"

namespace host::services {

Status saveSheetSetup(db::Transaction& sqlca, const std::string& sheetname,
                      const std::string& tempname, const std::vector<SheetSetupLine>& lines) {
    // An operator's command: nothing half-done rides along, and the unit
    // rolls back whole as it ends without its commit.
    db::UnitOfWork unit(sqlca, db::StrayWork::Discard);
    // Each early return below passes on the transaction's database failure, and no statement after
    // a failed one is run.
    auto fail = [&]() { return db::databaseFailure(sqlca, {}); };
    if (!unit.started()) return fail();
    const db::Params key = {{"main", Value(sheetname)}, {"tmpl", Value(tempname)}};
    // The upsert keeps an existing master row of the same (main_name, template_name) and only sets
    // its type_flag back to '2', so saving a template again does not fail on the key.
    if (sqlca.execute("INSERT INTO sys_t_sheet_master_info (main_name, template_name, type_flag) "
                      "VALUES (:main, :tmpl, '2') "
                      "ON CONFLICT (main_name, template_name) DO UPDATE SET type_flag = '2'",
                      key) != host::db::kSqlOk)
        return fail();
    // Deleting the old columns first leaves the template with exactly the given lines; an empty
    // `lines` leaves it with no columns at all.
    if (sqlca.execute(
            "DELETE FROM sys_t_sheet_detail_info WHERE main_name = :main AND template_name = :tmpl",
            key) != host::db::kSqlOk)
        return fail();
    long order = 0;
    for (const SheetSetupLine& line : lines) {
        // order_no counts from 1 in the order of `lines`: the third line is stored with 3.
        ++order;
        // One flag fills both display_flag and print_flag, so a hidden column is not printed
        // either; a width of 0 or less is stored as NULL.
        const Value flag(line.shown ? "1" : "0");
        if (sqlca.execute(
                "INSERT INTO sys_t_sheet_detail_info (main_name, template_name, column_code, "
                "head_name, head_code, display_flag, x, width, print_flag, masterdetail_flag, "
                "order_no) "
                "VALUES (:main, :tmpl, :col, :head, :headcode, :flag, :x, :width, :flag, '0', "
                ":ord)",
                {{"main", Value(sheetname)},
                 {"tmpl", Value(tempname)},
                 {"col", Value(line.column)},
                 {"head", Value(line.heading)},
                 {"headcode", Value(line.column + "_t")},
                 {"flag", flag},
                 {"x", Value(static_cast<int64_t>(line.x))},
                 {"width", line.width > 0 ? Value(static_cast<int64_t>(line.width)) : Value()},
                 {"ord", Value(static_cast<int64_t>(order))}}) != host::db::kSqlOk)
            return fail();
    }
    // A failed commit is reported like a failed statement.
    if (!unit.commit()) return fail();
    return {};
}

}  // namespace host::services
