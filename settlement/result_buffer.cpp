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

uint64_t ResultBuffer::hashOf(std::string_view branch, std::string_view item,
                              std::string_view day) const {
    // FNV-1a over the codes with a separator, then a final mix so that the
    // low bits used for the slot are well spread.
    uint64_t h = 14695981039346656037ull;
    auto feed = [&h](std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0x1f) * 1099511628211ull;
    };
    feed(item);
    feed(branch);
    if (form_ == Form::Daily) feed(day);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

size_t ResultBuffer::probe(uint64_t hash, std::string_view branch, std::string_view item,
                           std::string_view day) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.row == 0) return i;
        if (s.hash != hash) continue;
        const ResultRow& r = rows_[s.row - 1];
        if (r.item_no == item && r.branch_no == branch &&
            (form_ != Form::Daily || r.oper_date == day))
            return i;
    }
}

void ResultBuffer::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.row == 0) continue;
        size_t i = static_cast<size_t>(s.hash) & mask;
        while (slots_[i].row != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

long ResultBuffer::find(std::string_view branch, std::string_view item,
                        std::string_view day) const {
    if (slots_.empty()) return -1;
    const Slot& s = slots_[probe(hashOf(branch, item, day), branch, item, day)];
    return s.row == 0 ? -1 : static_cast<long>(s.row) - 1;
}

void ResultBuffer::findEach(const std::vector<Key>& keys, std::vector<long>& rows) const {
    rows.assign(keys.size(), -1);
    if (slots_.empty()) return;
    std::vector<uint64_t> hashes(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        hashes[i] = hashOf(keys[i].branch, keys[i].item, keys[i].day);
    // Three steps apart: a key's slot is fetched kAhead keys before it is
    // probed, and the row its slot most likely names half as many before.
    constexpr size_t kAhead = 16;
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < keys.size() + kAhead; ++i) {
        if (i < keys.size()) __builtin_prefetch(&slots_[hashes[i] & mask]);
        if (i >= kAhead / 2 && i - kAhead / 2 < keys.size()) {
            const Slot& likely = slots_[hashes[i - kAhead / 2] & mask];
            if (likely.row != 0) __builtin_prefetch(&rows_[likely.row - 1]);
        }
        if (i >= kAhead) {
            const size_t k = i - kAhead;
            const Slot& s = slots_[probe(hashes[k], keys[k].branch, keys[k].item, keys[k].day)];
            if (s.row != 0) rows[k] = static_cast<long>(s.row) - 1;
        }
    }
}

ResultRow& ResultBuffer::findOrAppend(std::string_view branch, std::string_view item,
                                      std::string_view day, std::string_view operDate,
                                      bool* created) {
    if ((rows_.size() + 1) * 2 > slots_.size()) grow();
    const uint64_t h = hashOf(branch, item, day);
    Slot& s = slots_[probe(h, branch, item, day)];
    if (s.row != 0) {
        if (created) *created = false;
        return rows_[s.row - 1];
    }
    ResultRow& row = rows_.emplace_back();
    row.branch_no = branch;
    row.oper_date = form_ == Form::Daily ? day : operDate;
    row.item_no = item;
    s = Slot{h, static_cast<uint32_t>(rows_.size())};
    if (created) *created = true;
    return row;
}

void ResultBuffer::clear() {
    rows_.clear();
    slots_.clear();
}

void ResultBuffer::reserve(size_t n) {
    while (n * 2 > slots_.size()) grow();
}

}  // namespace settlement
