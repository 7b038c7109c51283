/*
 * Keyed rows for the result buffer. A hash of item, branch and, in the daily form only, day picks
 * a slot in the flat index. The slot's row is then checked against the row's own codes, so a hash
 * collision cannot merge two keys. findOrAppend gives the index rows_.size() before emplacing, so
 * the new slot names the row that is then appended. clear recycles the rows and the index
 * together.
 */
#include "settlement/result_buffer.h"

namespace settlement {

namespace {

// These names are in NumCol order, and PassRules matches rule postings against these strings, so
// each entry must equal the column's name in the rules.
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
    for (auto& v : n) v = Cell::zero();
    // sale_cost_tax starts null, while every other numeric column starts at zero.
    n[sale_cost_tax].reset();
}

uint64_t ResultBuffer::hashOf(std::string_view branch, std::string_view item,
                              std::string_view day) const {
    host::CodeHash h;
    h.feed(item).feed(branch);
    // In the period form the day is left out of the hash, as sameKey also ignores it there.
    if (form_ == Form::Daily) h.feed(day);
    return h.value();
}

long ResultBuffer::find(std::string_view branch, std::string_view item,
                        std::string_view day) const {
    return index_.find(hashOf(branch, item, day), sameKey(branch, item, day));
}

void ResultBuffer::findEach(const std::vector<Key>& keys, std::vector<long>& rows) const {
    rows.assign(keys.size(), -1);
    if (index_.empty()) return;
    std::vector<uint64_t> hashes(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        hashes[i] = hashOf(keys[i].branch, keys[i].item, keys[i].day);
    // Three steps apart: a key's slot is fetched kAhead keys before it is
    // probed, and the row its slot most likely names half as many before.
    constexpr size_t kAhead = 16;
    // The loop runs kAhead past the last key so every stage drains. At step i, key i's slot is
    // fetched, key i-8's row is fetched, and key i-16 is looked up. With 20 keys, for example, i
    // runs to 35 and key 19 is found at i=35.
    for (size_t i = 0; i < keys.size() + kAhead; ++i) {
        if (i < keys.size()) __builtin_prefetch(&index_.likely(hashes[i]));
        if (i >= kAhead / 2 && i - kAhead / 2 < keys.size()) {
            const host::FlatIndex::Slot& likely = index_.likely(hashes[i - kAhead / 2]);
            if (likely.row != 0) __builtin_prefetch(&rows_[likely.row - 1]);
        }
        if (i >= kAhead) {
            const size_t k = i - kAhead;
            rows[k] = index_.find(hashes[k], sameKey(keys[k].branch, keys[k].item, keys[k].day));
        }
    }
}

ResultRow& ResultBuffer::findOrAppend(std::string_view branch, std::string_view item,
                                      std::string_view day, std::string_view operDate,
                                      bool* created) {
    bool added;
    const size_t row = index_.findOrAdd(hashOf(branch, item, day), rows_.size(),
                                        sameKey(branch, item, day), &added);
    if (created) *created = added;
    if (!added) return rows_[row];
    ResultRow& r = rows_.emplace_back();
    r.branch_no = branch;
    r.oper_date = form_ == Form::Daily ? day : operDate;
    r.item_no = item;
    return r;
}

void ResultBuffer::clear() {
    rows_.recycle();
    index_.recycle();
}

void ResultBuffer::reserve(size_t n) {
    index_.reserve(n);
}

}  // namespace settlement
