/*
 * Keeps one supplier's result rows in append order, with an index from key to row; bind sets the
 * codes that a new row takes its warehouse and item texts from.
 */
#include "supplier/sup_result.h"

namespace supplier {

void SupResult::bind(std::shared_ptr<const Codes> codes, Code supCode) {
    // Rows and index are dropped together, so no index entry points past the rows.
    clear();
    codes_ = std::move(codes);
    supCode_ = supCode;
}

long SupResult::find(Key key) const {
    return index_.find(key);
}

long SupResult::find(std::string_view branch, std::string_view item) const {
    if (!codes_) return -1;
    const Code b = codes_->branches.find(branch), i = codes_->items.find(item);
    // A number the run never interned cannot have a row, so the answer is -1 without touching the
    // index.
    if (b == kNoCode || i == kNoCode) return -1;
    return find(makeKey(b, i));
}

size_t SupResult::findOrAppend(Key key, bool* appended) {
    bool inserted = false;
    const size_t at = index_.findOrAdd(key, &inserted);
    if (inserted) {
        SupRow& row = rows_.emplace_back();
        row.key = key;
        row.sup_no = supNo_;
        row.branch_no = codes_->branches.text(keyBranch(key));
        row.issue_date = yearMonth_;
        row.item_no = codes_->items.text(keyItem(key));
    }
    if (appended) *appended = inserted;
    return at;
}

void SupResult::clear() {
    rows_.clear();
    index_.clear();
}

}  // namespace supplier
