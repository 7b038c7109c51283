#include "settlement/lookups.h"

#include <vector>

namespace settlement {

namespace {

Num toNum(const host::Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.type() == host::ValueType::Decimal) return v.decimal().rounded(4);
    if (v.type() == host::ValueType::Integer) return host::Decimal(v.integer());
    if (auto d = host::Decimal::parse(v.toString())) return d->rounded(4);
    return std::nullopt;
}

Lookup one(host::db::Transaction& tx, std::string_view sql, const host::db::Params& params) {
    std::vector<host::Value> into(1);
    int rc = tx.selectInto(sql, params, into);
    if (rc == 0) return {0, toNum(into[0])};
    // Several rows cannot happen on a key; count it as a failure all the same.
    return {rc == 100 ? 100 : -1, std::nullopt};
}

}  // namespace

Lookup PriceLookups::itemPrice(std::string_view item) {
    auto it = items_.find(std::string(item));
    if (it != items_.end()) return it->second;
    Lookup l = one(tx_, "SELECT price FROM bi_t_item_info WHERE item_no = :item",
                   {{"item", host::Value(item)}});
    if (l.status != -1) items_.emplace(std::string(item), l);
    return l;
}

Lookup PriceLookups::costPrice(std::string_view branch, std::string_view item) {
    return one(tx_,
               "SELECT ifnull(cost_price, 0) FROM ic_t_branch_stock WHERE branch_no = :branch AND "
               "item_no = :item",
               {{"branch", host::Value(branch)}, {"item", host::Value(item)}});
}

bool readPeriodRows(host::db::Transaction& tx, const std::string& period,
                    std::vector<PreviousRow>& rows) {
    rows.clear();
    auto cursor = tx.declare(
        "SELECT branch_no, item_no, avg_inprice, settle_qty, settle_amt FROM ic_t_total_inout_info "
        " WHERE oper_date = :ym");
    if (cursor.open({{"ym", host::Value(period)}}) < 0) return false;
    std::vector<host::Value> v;
    int rc;
    while ((rc = cursor.fetch(v)) == 0)
        rows.push_back({v[0].isNull() ? "" : v[0].toString(), v[1].isNull() ? "" : v[1].toString(),
                        toNum(v[2]), toNum(v[3]), toNum(v[4])});
    cursor.close();
    return rc == 100;
}

}  // namespace settlement
