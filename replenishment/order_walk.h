#pragma once
// The order walk of the automatic purchase (the 生成单据 command): each step
// writes one purchase order, for the next supplier and warehouse that still
// has lines to order. The walk knows no window: it reads the lines as plain
// values, asks where a supplier stands in the window's supplier list, and
// remembers which orders of the walk were written and which failed.
//
// Rules of the walk:
// - a line is to order when it has a supplier and an item, is ticked and
//   its quantity is above 0; its warehouse must be known (a walk over rows
//   retrieved for all warehouses cannot order them); a line that would be
//   ordered but has no supplier is one no order can take, and the window
//   names it;
// - suppliers come in the order of the supplier list (one not listed comes
//   last), each supplier's warehouses in the order of the lines;
// - a supplier and warehouse that failed in this walk waits until the others
//   are written, then is offered again;
// - the lines of a written order are unticked by the window, so a later step
//   does not see them again; a line added later is ordered by a later step;
// - a supplier is numbered when it is first announced and keeps its number.

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "replenishment/purchase_order_writer.h"

namespace replenishment {

// One order of the walk: a supplier's lines of one warehouse.
struct SupplierBranch {
    std::string supplier;
    std::string branch;

    friend auto operator<=>(const SupplierBranch&, const SupplierBranch&) = default;
};

class OrderWalk {
  public:
    // The position of a supplier in the window's supplier list; nullopt when
    // the supplier is not listed.
    using ListPosition = std::function<std::optional<int>(const std::string& supplier)>;

    enum class StepKind {
        Order,           // write the order `next`
        NoBranch,        // a line to order has no warehouse: nothing can be written
        NothingToOrder,  // no line to order, and nothing written in this walk
        AllWritten,      // no line left to order after the orders of this walk
    };

    struct Step {
        StepKind kind = StepKind::NothingToOrder;
        SupplierBranch next;              // Order: the order to write
        std::optional<int> listPosition;  // Order: its supplier's place in the list
        size_t suppliers = 0;             // Order: suppliers of the walk, written or still to order
        size_t orders = 0;                // Order: orders of the walk, written or still to order
        // Order: the number of this order's supplier among the walk's
        // suppliers, from 1, in the order they are first announced: a
        // supplier keeps the number it was first announced with (its second
        // warehouse, its order offered again after a failure), and no two
        // suppliers share one.
        size_t ordinal = 0;
    };

    // Whether `line` is still to be ordered by the walk.
    static bool toOrder(const PurchaseLine& line);
    // The lines that would be ordered but have no supplier: no order can
    // take them.
    static std::vector<PurchaseLine> withoutSupplier(const std::vector<PurchaseLine>& lines);

    // The next step over `lines` as they stand.
    [[nodiscard]] Step next(const std::vector<PurchaseLine>& lines,
                            const ListPosition& position) const;
    // What became of the order of a step: written (true) or failed (false).
    void recordWritten(const SupplierBranch& order);
    void recordFailed(const SupplierBranch& order);
    // The step's supplier was announced to the operator with its number.
    void recordAnnounced(const Step& step);
    // A new walk: nothing written or failed in it yet.
    void restart();

    [[nodiscard]] size_t written() const { return written_.size(); }

  private:
    std::vector<SupplierBranch> written_;
    std::set<SupplierBranch> failed_;
    std::vector<std::string> announced_;  // suppliers, in the order first announced
};

}  // namespace replenishment
