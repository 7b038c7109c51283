#include "host/schema/procedures.h"

#include <string>
#include <tuple>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/schema_texts.h"
#include "host/schema/till_days.h"
#include "host/value/datetime.h"
#include "host/value/decimal.h"

namespace schema {

namespace {

using host::Decimal;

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
    if (!host::Date::parse(first) || !host::Date::parse(last))
        return tx.fail(1, schema_text::daySumDays(first, last));
    std::vector<std::tuple<host::Value, host::Value, host::Value, Decimal>> prices;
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
            if (!qty.isZero()) price = Decimal::divide(amt, qty, 8).value_or(Decimal(0)).rounded(4);
            prices.emplace_back(v[0], v[1], v[2], price);
        }
        cursor.close();
        if (rc == host::db::kSqlFailed) return host::db::kSqlFailed;
    }
    for (const auto& [branch, item, day, price] : prices)
        if (tx.execute("UPDATE ic_t_jxc_daysum SET out_price = :p WHERE branch_no = :b AND item_no "
                       "= :i AND "
                       "oper_date = :d",
                       {{"p", host::Value(price)}, {"b", branch}, {"i", item}, {"d", day}}) ==
            host::db::kSqlFailed)
            return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

void registerProcedures(host::db::Transaction& tx) {
    tx.registerProcedure(
        "POS_PR_DAYSUM",
        [](host::db::Transaction& t, const std::vector<host::Value>&) { return posDaySum(t); });
    tx.registerProcedure(
        "ic_pr_jxc_daysum", [](host::db::Transaction& t, const std::vector<host::Value>& args) {
            if (args.size() != 2 || args[0].isNull() || args[1].isNull())
                return t.fail(1, schema_text::kDaySumArguments);
            return jxcDaySum(t, args[0].toString().c_str(), args[1].toString().c_str());
        });
}

}  // namespace schema
