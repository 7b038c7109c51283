#include "settlement/result_buffer.h"

namespace settlement {

namespace {

constexpr const char* kNumColNames[kNumCols] = {
    "avg_inprice", "init_qty",        "init_amt",    "in_qty",     "in_amt",     "pi_qty",
    "pi_amt",      "out_qty",         "out_price",   "out_amt",    "pf_qty",     "pf_amt",
    "ls_qty",      "ls_amt",          "deploy_qty",  "deploy_amt", "settle_qty", "settle_amt",
    "sale_cost",   "sale_profit_tax", "sale_profit", "check_qty",  "check_amt",  "sale_cost_tax"};

}  // namespace

const char* numColName(NumCol col) {
    return kNumColNames[col];
}

ResultRow::ResultRow() {
    for (auto& v : n) v = host::Decimal(0);
    n[sale_cost_tax].reset();
}

const std::string& ResultBuffer::key(std::string_view branch, std::string_view item,
                                     std::string_view day) const {
    keyBuf_.clear();
    keyBuf_.append(item);
    keyBuf_.push_back('\x1f');
    keyBuf_.append(branch);
    if (form_ == Form::Daily) {
        keyBuf_.push_back('\x1f');
        keyBuf_.append(day);
    }
    return keyBuf_;
}

long ResultBuffer::find(std::string_view branch, std::string_view item,
                        std::string_view day) const {
    auto it = index_.find(std::string_view(key(branch, item, day)));
    return it == index_.end() ? -1 : static_cast<long>(it->second);
}

ResultRow& ResultBuffer::findOrAppend(std::string_view branch, std::string_view item,
                                      std::string_view day, std::string_view operDate,
                                      bool* created) {
    const std::string& k = key(branch, item, day);
    auto it = index_.find(std::string_view(k));
    if (it != index_.end()) {
        if (created) *created = false;
        return rows_[it->second];
    }
    index_.emplace(k, rows_.size());
    if (created) *created = true;
    ResultRow& row = rows_.emplace_back();
    row.branch_no = branch;
    row.oper_date = operDate;
    row.item_no = item;
    return row;
}

void ResultBuffer::clear() {
    rows_.clear();
    index_.clear();
}

void ResultBuffer::reserve(size_t n) {
    rows_.reserve(n);
    index_.reserve(n);
}

}  // namespace settlement
