#include "supplier/sup_result.h"

namespace supplier {

std::string SupResult::key(std::string_view branch, std::string_view item) {
    std::string k;
    k.reserve(branch.size() + item.size() + 1);
    k.append(branch);
    k.push_back('\0');
    k.append(item);
    return k;
}

long SupResult::find(std::string_view branch, std::string_view item) const {
    auto it = index_.find(key(branch, item));
    return it == index_.end() ? -1 : static_cast<long>(it->second);
}

size_t SupResult::findOrAppend(std::string_view branch, std::string_view item, bool* appended) {
    auto [it, inserted] = index_.try_emplace(key(branch, item), rows_.size());
    if (inserted) {
        SupRow& row = rows_.emplace_back();
        row.sup_no = supNo_;
        row.branch_no = std::string(branch);
        row.issue_date = yearMonth_;
        row.item_no = std::string(item);
    }
    if (appended) *appended = inserted;
    return it->second;
}

void SupResult::clear() {
    rows_.clear();
    index_.clear();
    layers_.clear();
}

}  // namespace supplier
