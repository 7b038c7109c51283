#include "host/schema/procedures.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/schema_texts.h"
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

struct DaySum {
    Decimal saleQty, retQty, givQty, saleAmt, retAmt, givAmt;
};

}  // namespace

host::db::SqlCode posDaySum(host::db::Transaction& tx) {
    // Sums are made here in exact decimals, not by the database's SUM.
    std::map<std::tuple<std::string, std::string, std::string>, DaySum>
        sums;  // day key, warehouse, item
    std::set<std::string> days;
    {
        auto cursor = tx.declare(
            "SELECT branch_no, item_no, oper_date, sell_way, sale_price, source_price, sale_qnty, "
            "sale_money "
            "  FROM pos_t_saleflow WHERE oper_date IS NOT NULL");
        if (cursor.open() != host::db::kSqlOk) return host::db::kSqlFailed;
        std::vector<host::Value> v;
        host::db::SqlCode rc;
        while ((rc = cursor.fetch(v)) == host::db::kSqlOk) {
            auto when = host::DateTime::parse(v[2].toString());
            if (!when || v[0].isNull() || v[1].isNull()) continue;
            const std::string day = when->date.toDayKey();
            days.insert(day);
            DaySum& s = sums[{day, v[0].toString(), v[1].toString()}];
            const std::string way = v[3].isNull() ? "" : v[3].toString();
            const Decimal qty = number(v[6]), money = number(v[7]);
            if (way == "B") {
                s.retQty += qty;
                s.retAmt += money;
            } else if (!v[4].isNull() && number(v[4]).isZero() && money.isZero()) {
                // Given away: nothing charged; valued at the regular price.
                s.givQty += qty;
                s.givAmt += number(v[5]) * qty;
            } else {
                s.saleQty += qty;
                s.saleAmt += money;
            }
        }
        cursor.close();
        if (rc == host::db::kSqlFailed) return host::db::kSqlFailed;
    }
    for (const std::string& day : days)
        if (tx.execute("DELETE FROM pos_t_daysum WHERE oper_date = :d",
                       {{"d", host::Value(day)}}) == host::db::kSqlFailed)
            return host::db::kSqlFailed;
    auto insert = tx.prepare(
        "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, "
        "ret_amount, giv_amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.valid()) return host::db::kSqlFailed;
    for (const auto& [key, s] : sums) {
        const auto& [day, branch, item] = key;
        insert.reset();
        insert.bindText(1, branch);
        insert.bindText(2, item);
        insert.bindText(3, day);
        int i = 4;
        for (const Decimal* d :
             {&s.saleQty, &s.retQty, &s.givQty, &s.saleAmt, &s.retAmt, &s.givAmt})
            insert.bind(i++, host::Value(d->rounded(4)));
        if (insert.step() == host::db::kSqlFailed) {
            insert.reset();
            return host::db::kSqlFailed;
        }
    }
    insert.reset();
    return host::db::kSqlOk;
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
