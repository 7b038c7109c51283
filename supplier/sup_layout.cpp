/*
 * Reads the stored layout templates of the result grid. layoutTemplateExists counts the template's
 * header rows of type '2' for the sheet and name, and layoutTemplate walks its grid lines
 * (masterdetail_flag '0') in order_no order into LayoutLine values. Both report a database failure
 * with the busy text, and neither keeps state between calls.
 */
#include "supplier/sup_layout.h"

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/value/ascii.h"
#include "supplier/sup_texts.h"

namespace supplier {

host::Result<bool> layoutTemplateExists(host::db::Transaction& tx, const std::string& owner,
                                        const std::string& name) {
    const host::Result<std::optional<host::Value>> count = tx.selectValue(
        "SELECT count(*) FROM sys_t_sheet_master_info WHERE main_name = :owner AND "
        "template_name = :name AND type_flag = '2'",
        {{"owner", host::Value(owner)}, {"name", host::Value(name)}});
    if (!count) return host::db::databaseFailure(count.status(), texts::kDatabaseBusy);
    // A null count, or one that is no integer, counts as zero, so the answer is false.
    return count->value_or(host::Value()).toInteger().value_or(0) > 0;
}

host::Result<std::vector<LayoutLine>> layoutTemplate(host::db::Transaction& tx,
                                                     const std::string& owner,
                                                     const std::string& name) {
    auto cursor = tx.declare(
        "SELECT column_code, head_name, display_flag, width, head_code, x FROM "
        "sys_t_sheet_detail_info WHERE main_name = :owner AND template_name = :name AND "
        "masterdetail_flag = '0' ORDER BY order_no");
    if (cursor.open({{"owner", host::Value(owner)}, {"name", host::Value(name)}}) !=
        host::db::kSqlOk)
        return host::db::databaseFailure(tx, texts::kDatabaseBusy);
    std::vector<LayoutLine> lines;
    std::vector<host::Value> row;
    host::db::SqlCode rc;
    // Each fetched row is indexed in the SELECT's column order; only a display_flag whose text is
    // "0" hides the line.
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk)
        lines.push_back({host::trimBlanks(row[0].toString()), row[1], row[2].toString() != "0",
                         row[3], host::trimBlanks(row[4].toString()), row[5]});
    // The loop stops on any code other than a fetched row; only running out of rows counts as
    // success.
    if (rc != host::db::kSqlNotFound) return host::db::databaseFailure(tx, texts::kDatabaseBusy);
    cursor.close();
    return lines;
}

}  // namespace supplier
