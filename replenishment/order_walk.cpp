/*
 * Works out each step of the order walk from the lines as they stand. next gathers the distinct
 * supplier and warehouse pairs of the lines to order, sorts them by the supplier's list position,
 * and picks the first pair that has not failed in this walk. recordWritten, recordFailed and
 * recordAnnounced store what became of a step, and that state is what next reads. restart clears
 * it for a new walk. next is const, so asking for a step again does not change the walk.
 */
#include "replenishment/order_walk.h"

#include <algorithm>
#include <climits>

namespace replenishment {

namespace {

// An order still to write and where its supplier stands in the list.
struct Pending {
    SupplierBranch order;
    std::optional<int> listPosition;

    // INT_MAX puts a supplier missing from the list after every listed one.
    [[nodiscard]] int sortKey() const { return listPosition.value_or(INT_MAX); }
};

// A ticked line with an item and a quantity above 0, whatever its supplier.
bool wanted(const PurchaseLine& line) {
    // A line without a quantity is not wanted.
    return !line.item.empty() && line.ticked && line.quantity && *line.quantity > host::Decimal(0);
}

}  // namespace

bool OrderWalk::toOrder(const PurchaseLine& line) {
    return !line.supplier.empty() && wanted(line);
}

std::vector<PurchaseLine> OrderWalk::withoutSupplier(const std::vector<PurchaseLine>& lines) {
    std::vector<PurchaseLine> out;
    for (const PurchaseLine& line : lines)
        if (line.supplier.empty() && wanted(line)) out.push_back(line);
    return out;
}

OrderWalk::Step OrderWalk::next(const std::vector<PurchaseLine>& lines,
                                const ListPosition& position) const {
    Step step;
    std::vector<Pending> pending;
    for (const PurchaseLine& line : lines) {
        if (!toOrder(line)) continue;
        // One line without a warehouse stops the whole step, even when other lines could be
        // ordered.
        if (line.branch.empty()) {
            step.kind = StepKind::NoBranch;
            return step;
        }
        SupplierBranch order{line.supplier, line.branch};
        // Only the first line of a pair adds it, so the pair keeps the place of its first line.
        if (std::any_of(pending.begin(), pending.end(),
                        [&](const Pending& p) { return p.order == order; })) {
            continue;
        }
        // An empty position function makes every supplier unlisted.
        pending.push_back({std::move(order), position ? position(line.supplier) : std::nullopt});
    }
    // The sort is stable, so equal keys keep the order of the lines. Example: B is at position 0
    // and A is unlisted; lines A/1, B/1, B/2 become B/1, B/2, A/1.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.sortKey() < b.sortKey(); });
    if (pending.empty()) {
        // Nothing is pending but something was written, so the walk is finished.
        step.kind = written_.empty() ? StepKind::NothingToOrder : StepKind::AllWritten;
        return step;
    }

    // An order that failed in this walk waits until the others are written.
    auto chosen = std::find_if(pending.begin(), pending.end(),
                               [&](const Pending& p) { return !failed_.count(p.order); });
    // When every pending pair has failed, the first one is offered again.
    if (chosen == pending.end()) chosen = pending.begin();

    std::set<std::string> suppliers;
    for (const SupplierBranch& w : written_) suppliers.insert(w.supplier);
    for (const Pending& p : pending) suppliers.insert(p.order.supplier);

    step.kind = StepKind::Order;
    step.next = chosen->order;
    step.listPosition = chosen->listPosition;
    step.suppliers = suppliers.size();
    step.orders = written_.size() + pending.size();
    // The number it was announced with; a supplier not announced yet the next.
    const auto known = std::find(announced_.begin(), announced_.end(), step.next.supplier);
    // A supplier not yet announced gets the next number. Example: with S1 and S2 announced, S3
    // gets 3 and S2 keeps 2.
    step.ordinal = static_cast<size_t>(known - announced_.begin()) + 1;
    return step;
}

void OrderWalk::recordAnnounced(const Step& step) {
    if (step.kind != StepKind::Order) return;
    if (std::find(announced_.begin(), announced_.end(), step.next.supplier) == announced_.end())
        announced_.push_back(step.next.supplier);
}

void OrderWalk::recordWritten(const SupplierBranch& order) {
    written_.push_back(order);
    // A retry that succeeds no longer counts as failed.
    failed_.erase(order);
}

void OrderWalk::recordFailed(const SupplierBranch& order) {
    failed_.insert(order);
}

void OrderWalk::restart() {
    written_.clear();
    failed_.clear();
    announced_.clear();
}

}  // namespace replenishment
