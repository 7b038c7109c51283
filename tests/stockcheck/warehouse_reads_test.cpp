// What the count sheet window reads of a warehouse, without a window: an
// item's cost price, the warehouse on file, the book stock of the refresh;
// each found, without a row, and as a failed read (never taken for no row).

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "check_fixture.h"
#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck::testing {
namespace {

// Fixture that adds a null-named warehouse and four stock rows on top of CheckTest's data, and
// builds the reads under test.
class WarehouseReadsTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        // Three kinds of row for 000001: I001 with both values, I002 with both columns null, and
        // I'Q (the doubled quote is SQL escaping) holding zeros. Warehouse 000002 has one row. Its
        // name is not inserted here, so the name test depends on CheckTest::SetUp having added it.
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000003', NULL);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 7.5, 1.17), ('000001', 'I002', NULL, NULL), "
            "('000001', 'I''Q', 0, 0), ('000002', 'I001', 11, 2.7)");
    }
    // A new WarehouseReads is built for every call, so each read sees the fault state of sqlca_ at
    // that moment.
    WarehouseReads reads() { return WarehouseReads(*sqlca_); }
};

TEST_F(WarehouseReadsTest, CostPriceIsTheWarehousesOwnOrNoneForNoRowOrNull) {
    // Shows a price with two places, or "none" for an empty optional. The EXPECT makes a failed
    // read a test failure instead of letting it pass as "none".
    const auto price = [&](const std::string& branch, const std::string& item) {
        const host::Result<std::optional<Decimal>> got = reads().costPrice(branch, item);
        EXPECT_TRUE(got.ok()) << got.message();
        return got.ok() && *got ? (*got)->toString(2) : std::string("none");
    };
    EXPECT_EQ(price("000001", "I001"), "1.17");
    EXPECT_EQ(price("000002", "I001"), "2.70");
    // The apostrophe in the item number must reach the query intact to match the zero row; if it
    // did not, the result would be "none".
    EXPECT_EQ(price("000001", "I'Q"), "0.00");
    EXPECT_EQ(price("000001", "I002"), "none") << "a null price";
    EXPECT_EQ(price("000002", "I002"), "none") << "no stock row";
    EXPECT_EQ(price("000009", "I001"), "none") << "no such warehouse";
}

TEST_F(WarehouseReadsTest, WarehouseNameSaysWhetherTheWarehouseIsOnFile) {
    // valueOr(std::nullopt) turns a failed read into nullopt, so the comparison fails. A null name
    // reads as "", a present value, unlike a warehouse that is not on file.
    EXPECT_EQ(reads().warehouseName("000002").valueOr(std::nullopt), "一分店");
    EXPECT_EQ(reads().warehouseName("000003").valueOr(std::nullopt), "") << "a null name";
    const host::Result<std::optional<std::string>> missing = reads().warehouseName("000009");
    ASSERT_TRUE(missing.ok()) << missing.message();
    EXPECT_FALSE(missing->has_value());
}

TEST_F(WarehouseReadsTest, BookStockHoldsEveryRowOfTheWarehouseOnly) {
    const host::Result<std::map<std::string, Decimal>> first = reads().bookStock("000001");
    ASSERT_TRUE(first.ok()) << first.message();
    std::string shown;
    // The map iterates in key order, and "I'Q" comes before "I001" because an apostrophe (0x27)
    // sorts below '0' (0x30).
    for (const auto& [item, qty] : *first) shown += item + "=" + qty.toString(1) + " ";
    EXPECT_EQ(shown, "I'Q=0.0 I001=7.5 I002=0.0 ") << "a null stock counts as 0";
    EXPECT_EQ(reads().bookStock("000002")->size(), 1u);
    const host::Result<std::map<std::string, Decimal>> none = reads().bookStock("000009");
    ASSERT_TRUE(none.ok()) << none.message();
    EXPECT_TRUE(none->empty());
}

TEST_F(WarehouseReadsTest, AFailedReadIsTheDatabasesFailureNeverNoRow) {
    const std::map<std::string, std::function<host::Status()>> readsOf = {
        {"cost price", [&] { return reads().costPrice("000001", "I001").status(); }},
        {"warehouse name", [&] { return reads().warehouseName("000002").status(); }},
        {"book stock", [&] { return reads().bookStock("000001").status(); }},
    };
    for (const auto& [name, read] : readsOf) {
        SCOPED_TRACE(name);
        // Counting injected failures proves the read ran a statement and hit the armed fault,
        // rather than failing some other way.
        const int before = sqlca_->faults().failuresInjected();
        sqlca_->faults().failNthStatement(1);
        const host::Status failed = read();
        EXPECT_EQ(sqlca_->faults().failuresInjected(), before + 1);
        // Cleared before the ASSERT so that an early return cannot leave the fault armed for later
        // reads or teardown.
        sqlca_->faults().clear();
        ASSERT_FALSE(failed.ok());
        EXPECT_TRUE(failed.message().starts_with(check_text::kDatabaseFailure)) << failed.message();
        // The message must carry both the window's database-failure prefix and the injector's own
        // text.
        EXPECT_NE(failed.message().find(host::db::FaultInjector::kInjectedText), std::string::npos);
    }
}

}  // namespace
}  // namespace stockcheck::testing
