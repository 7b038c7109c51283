// The supplier ledger's movement rules: one movement of each source, letter
// and direction posted to a fresh result, every figure column compared with
// what that movement must add (all others staying 0).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settle_core/movement_rules.h"
#include "supplier/sup_passes.h"
#include "tests/supplier/sup_fixture.h"

namespace supplier::testing {
namespace {

// Every figure column of a result row, by name.
const std::vector<std::pair<const char*, Num SupRow::*>>& figureColumns() {
    static const std::vector<std::pair<const char*, Num SupRow::*>> columns = {
        {"avg_inprice", &SupRow::avg_inprice},
        {"init_qty", &SupRow::init_qty},
        {"init_amt", &SupRow::init_amt},
        {"in_qty", &SupRow::in_qty},
        {"in_price", &SupRow::in_price},
        {"in_amt", &SupRow::in_amt},
        {"rtn_qty", &SupRow::rtn_qty},
        {"rtn_amt", &SupRow::rtn_amt},
        {"out_qty", &SupRow::out_qty},
        {"out_price", &SupRow::out_price},
        {"out_amt", &SupRow::out_amt},
        {"settle_qty", &SupRow::settle_qty},
        {"settle_amt", &SupRow::settle_amt},
        {"sale_cost", &SupRow::sale_cost},
        {"sale_profit_tax", &SupRow::sale_profit_tax},
        {"sale_profit", &SupRow::sale_profit},
        {"other1_qty", &SupRow::other1_qty},
        {"other1_amt", &SupRow::other1_amt},
        {"other2_qty", &SupRow::other2_qty},
        {"other2_amt", &SupRow::other2_amt},
        {"other3_qty", &SupRow::other3_qty},
        {"other3_amt", &SupRow::other3_amt},
    };
    return columns;
}

struct RuleCase {
    const char* name;
    Source source;
    const char* letter;  // trans_no, or db_no of a transfer; nullptr: null
    // The movement: quantity 3, price 2, amount 7 (so that each measure
    // shows apart: 3, 6 and 7).
    std::map<std::string, std::string> posted;  // column -> figure; the rest stay 0
    bool namesSupplier = false;                 // memo holds the supplier number
};

const RuleCase kCases[] = {
    {"ReceiptA", Source::Pi, "A", {{"in_qty", "3"}, {"in_amt", "7"}}, true},
    {"ReceiptLowerA", Source::Pi, "a", {{"in_qty", "3"}, {"in_amt", "7"}}, true},
    {"ReturnF", Source::Pi, "F", {{"rtn_qty", "-3"}, {"rtn_amt", "-7"}}, true},
    {"ReceiptOtherLetter", Source::Pi, "E", {}, true},
    {"ReceiptLongerCode", Source::Pi, "AF", {}, true},
    {"ReceiptNullLetter", Source::Pi, nullptr, {}, true},
    {"GiftReceipt", Source::In, "E", {{"other1_qty", "3"}}},
    {"OtherReceipt", Source::In, "O", {{"other1_qty", "3"}}},
    {"PointOfSale", Source::Pos, "S", {{"out_qty", "3"}, {"out_amt", "6"}}},
    {"Wholesale", Source::Sm, nullptr, {{"out_qty", "3"}, {"out_amt", "7"}}},
    {"OtherIssueK", Source::Sale, "K", {{"other1_amt", "3"}}},
    {"OtherIssueO", Source::Sale, "O", {{"other1_amt", "3"}}},
    {"CustomerReturn", Source::Rtn, "D", {{"out_qty", "-3"}, {"out_amt", "-6"}}},
    {"StockCheck", Source::Check, "P", {{"other2_qty", "3"}}},
    {"TransferIn", Source::Deploy, "+", {{"other2_amt", "-3"}}},
    {"TransferOut", Source::Deploy, "-", {{"other2_amt", "3"}}},
    {"TransferNoDirection", Source::Deploy, nullptr, {{"other2_amt", "3"}}},
};

// The result of supplier S001 for 202611, and a movement of warehouse B1 and
// item I001: 3 pieces at 2, amount 7.
struct OneKey {
    std::shared_ptr<Codes> codes = std::make_shared<Codes>();
    SupResult result{"S001", "202611"};
    Movement m;
    OneKey() {
        result.bind(codes, codes->suppliers.intern("S001"));
        m.key = makeKey(codes->branches.intern("B1"), codes->items.intern("I001"));
        m.qty = num("3");
        m.price = num("2");
        m.amount = num("7");
    }
};

class SupRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SupRules, PostsTheMovementToItsColumns) {
    const RuleCase& c = GetParam();
    OneKey one;
    SupResult& result = one.result;
    Movement& m = one.m;
    if (c.letter) m.letter = c.letter;
    applyMovement(c.source, m, SupOptions{}, result);

    // Every pass makes the row, whether or not a rule posts to it.
    ASSERT_EQ(result.size(), 1U);
    const SupRow& row = result[0];
    EXPECT_EQ(row.branch_no, "B1");
    EXPECT_EQ(row.item_no, "I001");
    for (const auto& [name, member] : figureColumns()) {
        auto it = c.posted.find(name);
        EXPECT_EQ(plain(row.*member), it == c.posted.end() ? "0" : it->second) << name;
    }
    EXPECT_EQ(plain(row.memo), c.namesSupplier ? "S001" : "null");
}

INSTANTIATE_TEST_SUITE_P(EverySource, SupRules, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Each source has a case above, and every rule reads a definition the tree
// has.
TEST(SupRuleTable, EverySourceHasACaseAndEveryRuleItsDefinition) {
    for (Source source : kSources) {
        bool covered = false;
        for (const RuleCase& c : kCases) covered = covered || c.source == source;
        EXPECT_TRUE(covered) << static_cast<int>(source);
    }
    const DefinitionLookup definitions = sourceDefinitions();
    int supplierRules = 0;
    for (const settle::MovementRule& rule : settle::movementRules()) {
        EXPECT_NE(definitions(std::string(rule.source)), nullptr) << rule.source;
        if (rule.ledger == settle::Ledger::Supplier) ++supplierRules;
    }
    EXPECT_GT(supplierRules, 0);
}

// A second movement adds to (or nets out of) what the first left.
TEST(SupRuleTable, MovementsAccumulate) {
    OneKey one;
    SupResult& result = one.result;
    Movement& m = one.m;
    m.letter = "-";
    applyMovement(Source::Deploy, m, SupOptions{}, result);
    m.letter = "+";
    m.qty = num("1.5");
    applyMovement(Source::Deploy, m, SupOptions{}, result);
    m.letter = std::nullopt;
    applyMovement(Source::Pos, m, SupOptions{}, result);
    applyMovement(Source::Rtn, m, SupOptions{}, result);
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(plain(result[0].other2_amt), "1.5");
    EXPECT_EQ(plain(result[0].out_qty), "0");
    EXPECT_EQ(plain(result[0].out_amt), "0");
}

}  // namespace
}  // namespace supplier::testing
