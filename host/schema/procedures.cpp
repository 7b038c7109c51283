/*
 * Registers two stored procedures on a transaction and holds their bodies. POS_PR_DAYSUM hands
 * straight to the till-day summing. ic_pr_jxc_daysum reads the day rows of a date range, works out
 * each row's out_price as out_amt divided by out_qty in exact decimals, gathers the prices into
 * row sets and writes each set back with one UPDATE. All work happens in the caller's transaction,
 * and this code neither commits nor rolls back.
 */
#include "host/schema/procedures.h"

#include <string>
#include <vector>

#include "host/db/row_set.h"
#include "host/db/transaction.h"
#include "host/schema/schema_texts.h"
#include "host/schema/till_days.h"
#include "host/value/datetime.h"
#include "host/value/decimal.h"

namespace schema {

namespace {

using host::Decimal;

// Null counts as 0, decimals are rounded to 4 places, integers are taken whole, and anything else
// is parsed from its text; text that does not parse counts as 0 rather than failing.
Decimal number(const host::Value& v) {
    if (v.isNull()) return Decimal(0);
    if (v.type() == host::ValueType::Decimal) return v.decimal().rounded(4);
    if (v.type() == host::ValueType::Integer) return Decimal(v.integer());
    auto d = Decimal::parse(v.toString());
    return d ? d->rounded(4) : Decimal(0);
}

}  // namespace

host::db::SqlCode posDaySum(host::db::Transaction& tx) {
    return sumChangedTillDays(tx);
}

host::db::SqlCode jxcDaySum(host::db::Transaction& tx, const char* first, const char* last) {
    // Only that each date parses is checked; a first day after the last selects no rows and still
    // succeeds.
    if (!host::Date::parse(first) || !host::Date::parse(last))
        return tx.fail(1, schema_text::daySumDays(first, last));
    // The prices worked out in exact decimals as the rows are read, then
    // written in one statement over rows bound whole for each
    // kRowsPerStatement of them (a set holds some 60 bytes a value).
    constexpr size_t kRowsPerStatement = 16384;
    using Kind = host::db::RowSet::Kind;
    const std::vector<host::db::RowSet::Column> columns{{"branch_no", Kind::Text},
                                                        {"item_no", Kind::Text},
                                                        {"oper_date", Kind::Text},
                                                        {"out_price", Kind::Number}};
    std::vector<host::db::RowSet> sets;
    {
        auto cursor = tx.declare(
            "SELECT branch_no, item_no, oper_date, out_qty, out_amt FROM ic_t_jxc_daysum "
            " WHERE oper_date >= :f AND oper_date <= :t");
        if (cursor.open({{"f", host::Value(first)}, {"t", host::Value(last)}}) != host::db::kSqlOk)
            return host::db::kSqlFailed;
        std::vector<host::Value> v;
        host::db::SqlCode rc;
        while ((rc = cursor.fetch(v)) == host::db::kSqlOk) {
            const Decimal qty = number(v[3]), amt = number(v[4]);
            Decimal price(0);
            // A zero quantity leaves the price 0 instead of dividing; out_amt 10 over out_qty 3
            // gives 3.33333333 at 8 places, rounded to 3.3333.
            if (!qty.isZero()) price = Decimal::divide(amt, qty, 8).value_or(Decimal(0)).rounded(4);
            // 40000 rows give sets of 16384, 16384 and 7232.
            if (sets.empty() || sets.back().size() == kRowsPerStatement) sets.emplace_back(columns);
            // The values go in the order of `columns`, which the UPDATE's r.* names rely on.
            sets.back().value(v[0]).value(v[1]).value(v[2]).number(price);
        }
        cursor.close();
        // The fetch loop ends on any code other than kSqlOk, and only kSqlFailed counts as an
        // error.
        if (rc == host::db::kSqlFailed) return host::db::kSqlFailed;
    }
    // Writing starts only after the cursor is closed, and any code but kSqlFailed is taken as
    // success.
    for (const host::db::RowSet& rows : sets)
        if (tx.executeRows("UPDATE ic_t_jxc_daysum SET out_price = r.out_price FROM :rows AS r "
                           "WHERE ic_t_jxc_daysum.oper_date = r.oper_date "
                           "AND ic_t_jxc_daysum.branch_no = r.branch_no "
                           "AND ic_t_jxc_daysum.item_no = r.item_no",
                           rows) == host::db::kSqlFailed)
            return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

void registerProcedures(host::db::Transaction& tx) {
    tx.registerProcedure(
        "POS_PR_DAYSUM",
        [](host::db::Transaction& t, const std::vector<host::Value>&) { return posDaySum(t); });
    tx.registerProcedure(
        "ic_pr_jxc_daysum", [](host::db::Transaction& t, const std::vector<host::Value>& args) {
            // Exactly two non-null arguments are required; anything else fails with code 1.
            if (args.size() != 2 || args[0].isNull() || args[1].isNull())
                return t.fail(1, schema_text::kDaySumArguments);
            return jxcDaySum(t, args[0].toString().c_str(), args[1].toString().c_str());
        });
}

}  // namespace schema
