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

}  // namespace

int PriceLookups::load(std::unordered_map<std::string, Num>& into, int& state, const char* sql,
                       int keyColumns) {
    if (state != 0) return state;
    auto cursor = tx_.declare(sql);
    if (cursor.open({}) < 0) return state = -1;
    std::vector<host::Value> v;
    int rc;
    std::string key;
    while ((rc = cursor.fetch(v)) == 0) {
        key.clear();
        for (int c = 0; c < keyColumns; ++c) {
            if (c) key.push_back('\x1f');
            if (!v[c].isNull()) key += v[c].toString();
        }
        into.emplace(key, toNum(v[keyColumns]));
    }
    cursor.close();
    return state = rc == 100 ? 1 : -1;
}

Lookup PriceLookups::get(const std::unordered_map<std::string, Num>& in, int state) {
    if (state < 0) return {-1, std::nullopt};
    auto it = in.find(key_);
    if (it == in.end()) return {100, std::nullopt};
    return {0, it->second};
}

Lookup PriceLookups::itemPrice(std::string_view item) {
    const int state = load(items_, itemsState_, "SELECT item_no, price FROM bi_t_item_info", 1);
    key_.assign(item);
    return get(items_, state);
}

Lookup PriceLookups::costPrice(std::string_view branch, std::string_view item) {
    const int state =
        load(costs_, costsState_,
             "SELECT branch_no, item_no, ifnull(cost_price, 0) FROM ic_t_branch_stock", 2);
    key_.assign(branch).push_back('\x1f');
    key_.append(item);
    return get(costs_, state);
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
