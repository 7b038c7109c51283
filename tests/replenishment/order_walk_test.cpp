// The order walk without a window: which lines it orders, the order of its
// steps (supplier list, then lines), the warehouse it needs, a failed order
// waiting for the others, and the counts the operator is told.

#include "replenishment/order_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace replenishment {
namespace {

using host::Decimal;

PurchaseLine line(const char* supplier, const char* branch, const char* item,
                  std::optional<Decimal> qty = Decimal(1), bool ticked = true) {
    PurchaseLine l;
    l.supplier = supplier;
    l.branch = branch;
    l.item = item;
    l.quantity = qty;
    l.ticked = ticked;
    return l;
}

// A supplier list "S2", "S1" (positions 1 and 2); other suppliers unlisted.
std::optional<int> listed(const std::string& supplier) {
    static const std::map<std::string, int> list{{"S2", 1}, {"S1", 2}};
    const auto found = list.find(supplier);
    if (found == list.end()) return std::nullopt;
    return found->second;
}

TEST(OrderWalkTest, TakesOnlyTickedLinesWithSupplierItemAndPositiveQuantity) {
    struct Case {
        const char* name;
        PurchaseLine line;
        bool toOrder;
    };
    const Case cases[] = {
        {"plain", line("S1", "01", "I1"), true},
        {"no supplier", line("", "01", "I1"), false},
        {"no item", line("S1", "01", ""), false},
        {"unticked", line("S1", "01", "I1", Decimal(1), false), false},
        {"null quantity", line("S1", "01", "I1", std::nullopt), false},
        {"zero quantity", line("S1", "01", "I1", Decimal(0)), false},
        {"negative quantity", line("S1", "01", "I1", Decimal(-2)), false},
        {"fraction", line("S1", "01", "I1", *Decimal::parse("0.5")), true},
    };
    for (const Case& c : cases) EXPECT_EQ(OrderWalk::toOrder(c.line), c.toOrder) << c.name;
}

TEST(OrderWalkTest, StepsFollowTheSupplierListThenTheLines) {
    const std::vector<PurchaseLine> lines{
        line("S9", "01", "I1"), line("S1", "02", "I2"), line("S1", "01", "I3"),
        line("S2", "01", "I4"), line("S1", "02", "I5"),
    };
    OrderWalk walk;
    std::vector<SupplierBranch> seen;
    std::vector<PurchaseLine> left = lines;
    // The announcement counts suppliers: S1's second warehouse is still its
    // second supplier.
    const size_t ordinals[] = {1, 2, 2, 3};
    for (int i = 0; i < 4; ++i) {
        const OrderWalk::Step step = walk.next(left, listed);
        ASSERT_EQ(step.kind, OrderWalk::StepKind::Order);
        EXPECT_EQ(step.ordinal, ordinals[i]);
        walk.recordAnnounced(step);  // as the window announces each step
        EXPECT_EQ(step.orders, 4u);
        EXPECT_EQ(step.suppliers, 3u);
        seen.push_back(step.next);
        walk.recordWritten(step.next);
        // The window unticks the lines of a written order.
        for (PurchaseLine& l : left)
            if (l.supplier == step.next.supplier && l.branch == step.next.branch) l.ticked = false;
    }
    const std::vector<SupplierBranch> expected{
        {"S2", "01"}, {"S1", "02"}, {"S1", "01"}, {"S9", "01"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(walk.next(left, listed).kind, OrderWalk::StepKind::AllWritten);
    EXPECT_EQ(walk.written(), 4u);
}

TEST(OrderWalkTest, LinesNoOrderCanTakeAreThoseWithoutSupplier) {
    const std::vector<PurchaseLine> lines{
        line("S1", "01", "I1"),
        line("", "01", "I2"),
        line("", "01", "I3", Decimal(0)),
        line("", "01", "I4", Decimal(2), false),
        line("", "01", ""),
        line("", "", "I5"),
    };
    std::vector<std::string> items;
    for (const PurchaseLine& l : OrderWalk::withoutSupplier(lines)) items.push_back(l.item);
    EXPECT_EQ(items, (std::vector<std::string>{"I2", "I5"}));
    // They do not keep the others from being ordered.
    OrderWalk walk;
    EXPECT_EQ(walk.next(lines, listed).next, (SupplierBranch{"S1", "01"}));
}

TEST(OrderWalkTest, ListPositionOfTheChosenSupplier) {
    OrderWalk walk;
    OrderWalk::Step step = walk.next({line("S1", "01", "I1")}, listed);
    ASSERT_EQ(step.kind, OrderWalk::StepKind::Order);
    EXPECT_EQ(step.listPosition, std::optional<int>(2));
    step = walk.next({line("S7", "01", "I1")}, listed);
    EXPECT_EQ(step.listPosition, std::nullopt);
    // Without a list every supplier is unlisted and the lines decide.
    step = walk.next({line("S1", "01", "I1"), line("S2", "01", "I2")}, {});
    EXPECT_EQ(step.next, (SupplierBranch{"S1", "01"}));
}

TEST(OrderWalkTest, ALineToOrderWithoutWarehouseStopsTheWalk) {
    OrderWalk walk;
    EXPECT_EQ(walk.next({line("S1", "01", "I1"), line("S2", "", "I2")}, listed).kind,
              OrderWalk::StepKind::NoBranch);
    // A line without a warehouse that is not to order does not matter.
    EXPECT_EQ(walk.next({line("S1", "01", "I1"), line("S2", "", "I2", Decimal(0))}, listed).kind,
              OrderWalk::StepKind::Order);
}

TEST(OrderWalkTest, NothingToOrderUntilAnOrderIsWritten) {
    OrderWalk walk;
    const std::vector<PurchaseLine> none{line("S1", "01", "I1", Decimal(0))};
    EXPECT_EQ(walk.next(none, listed).kind, OrderWalk::StepKind::NothingToOrder);
    EXPECT_EQ(walk.next({}, listed).kind, OrderWalk::StepKind::NothingToOrder);
    walk.recordWritten({"S1", "01"});
    EXPECT_EQ(walk.next(none, listed).kind, OrderWalk::StepKind::AllWritten);
    walk.restart();
    EXPECT_EQ(walk.next(none, listed).kind, OrderWalk::StepKind::NothingToOrder);
    EXPECT_EQ(walk.written(), 0u);
}

// A failed order waits for the others; its supplier keeps the number it was
// announced with, and the supplier announced after it gets the next one.
TEST(OrderWalkTest, AFailedOrderWaitsForTheOthersThenComesAgain) {
    std::vector<PurchaseLine> lines{line("S2", "01", "I1"), line("S1", "01", "I2")};
    OrderWalk walk;
    OrderWalk::Step step = walk.next(lines, listed);
    ASSERT_EQ(step.next, (SupplierBranch{"S2", "01"}));
    EXPECT_EQ(step.ordinal, 1u);
    walk.recordAnnounced(step);
    walk.recordFailed(step.next);

    step = walk.next(lines, listed);
    ASSERT_EQ(step.next, (SupplierBranch{"S1", "01"}));
    EXPECT_EQ(step.ordinal, 2u);
    walk.recordAnnounced(step);
    walk.recordWritten(step.next);
    lines[1].ticked = false;

    // Only the failed one is left: it is offered again and may now be written.
    step = walk.next(lines, listed);
    ASSERT_EQ(step.kind, OrderWalk::StepKind::Order);
    EXPECT_EQ(step.next, (SupplierBranch{"S2", "01"}));
    EXPECT_EQ(step.ordinal, 1u);
    walk.recordAnnounced(step);
    EXPECT_EQ(step.orders, 2u);
    EXPECT_EQ(step.suppliers, 2u);
    walk.recordWritten(step.next);
    lines[0].ticked = false;
    EXPECT_EQ(walk.next(lines, listed).kind, OrderWalk::StepKind::AllWritten);

    // A restart forgets the failures too.
    lines[0].ticked = true;
    lines[1].ticked = true;
    walk.recordFailed({"S2", "01"});
    EXPECT_EQ(walk.next(lines, listed).next, (SupplierBranch{"S1", "01"}));
    walk.restart();
    EXPECT_EQ(walk.next(lines, listed).next, (SupplierBranch{"S2", "01"}));
}

}  // namespace
}  // namespace replenishment
