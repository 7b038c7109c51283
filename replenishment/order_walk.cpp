#include "replenishment/order_walk.h"

#include <algorithm>
#include <climits>

namespace replenishment {

namespace {

// An order still to write and where its supplier stands in the list.
struct Pending {
    SupplierBranch order;
    std::optional<int> listPosition;

    [[nodiscard]] int sortKey() const { return listPosition.value_or(INT_MAX); }
};

}  // namespace

bool OrderWalk::toOrder(const PurchaseLine& line) {
    return !line.supplier.empty() && !line.item.empty() && line.ticked && line.quantity &&
           *line.quantity > host::Decimal(0);
}

OrderWalk::Step OrderWalk::next(const std::vector<PurchaseLine>& lines,
                                const ListPosition& position) const {
    Step step;
    std::vector<Pending> pending;
    for (const PurchaseLine& line : lines) {
        if (!toOrder(line)) continue;
        if (line.branch.empty()) {
            step.kind = StepKind::NoBranch;
            return step;
        }
        SupplierBranch order{line.supplier, line.branch};
        if (std::any_of(pending.begin(), pending.end(),
                        [&](const Pending& p) { return p.order == order; })) {
            continue;
        }
        pending.push_back({std::move(order), position ? position(line.supplier) : std::nullopt});
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.sortKey() < b.sortKey(); });
    if (pending.empty()) {
        step.kind = written_.empty() ? StepKind::NothingToOrder : StepKind::AllWritten;
        return step;
    }

    // An order that failed in this walk waits until the others are written.
    auto chosen = std::find_if(pending.begin(), pending.end(),
                               [&](const Pending& p) { return !failed_.count(p.order); });
    if (chosen == pending.end()) chosen = pending.begin();

    std::set<std::string> suppliers;
    for (const SupplierBranch& w : written_) suppliers.insert(w.supplier);
    for (const Pending& p : pending) suppliers.insert(p.order.supplier);

    step.kind = StepKind::Order;
    step.next = chosen->order;
    step.listPosition = chosen->listPosition;
    step.suppliers = suppliers.size();
    step.orders = written_.size() + pending.size();
    step.ordinal = written_.size() + 1;
    return step;
}

void OrderWalk::recordWritten(const SupplierBranch& order) {
    written_.push_back(order);
    failed_.erase(order);
}

void OrderWalk::recordFailed(const SupplierBranch& order) {
    failed_.insert(order);
}

void OrderWalk::restart() {
    written_.clear();
    failed_.clear();
}

}  // namespace replenishment
