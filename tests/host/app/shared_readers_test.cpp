// The host's readers of the tables several modules share: an item's book
// stock and cost price in a warehouse, a warehouse's name, a document kind's
// name, a count line's difference. Each answers what it found, what it did
// not find, and a read that failed as that failure, never as no row.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "failed_reads.h"
#include "host/db/fault_injector.h"
#include "host/services/branch_stock.h"
#include "host/services/count_difference.h"
#include "host/services/document_kind_names.h"
#include "host/services/sheet_numbers.h"
#include "host/services/warehouses.h"

namespace host::app {
namespace {

using testing::AppTest;
using testing::dec;

class SharedReadersTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('W01', '一号仓'), ('W02', NULL);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('W01', 'A1', 12.5, 3.25), ('W01', 'A2', NULL, NULL), ('W02', 'A1', -2, 0)");
    }
    services::BranchStock stock() { return services::BranchStock(*sqlca_); }
};

TEST_F(SharedReadersTest, BookStockIsTheRowsQuantityOr0ForNoRowOrNull) {
    struct Case {
        const char* branch;
        const char* item;
        const char* expected;
    };
    for (const Case& c : {Case{"W01", "A1", "12.5"}, Case{"W02", "A1", "-2"},
                          Case{"W01", "A2", "0"}, Case{"W02", "A2", "0"}, Case{"W09", "A1", "0"}}) {
        SCOPED_TRACE(std::string(c.branch) + "/" + c.item);
        const Result<Decimal> held = stock().quantity(c.branch, c.item);
        ASSERT_TRUE(held.ok()) << held.message();
        EXPECT_EQ(*held, dec(c.expected));
    }
}

TEST_F(SharedReadersTest, CostPriceIsTheRowsPriceOrNoneForNoRowOrNull) {
    EXPECT_EQ(stock().costPrice("W01", "A1").value(), std::optional<Decimal>(dec("3.25")));
    EXPECT_EQ(stock().costPrice("W02", "A1").value(), std::optional<Decimal>(Decimal(0)));
    EXPECT_EQ(stock().costPrice("W01", "A2").value(), std::nullopt) << "a null price";
    EXPECT_EQ(stock().costPrice("W02", "A2").value(), std::nullopt) << "no stock row";
}

TEST_F(SharedReadersTest, AWarehousesNameSaysWhetherItIsOnFile) {
    EXPECT_EQ(services::Warehouses(*sqlca_).name("W01").value(),
              std::optional<std::string>("一号仓"));
    EXPECT_EQ(services::Warehouses(*sqlca_).name("W02").value(), std::optional<std::string>(""))
        << "a null name";
    EXPECT_EQ(services::Warehouses(*sqlca_).name("W09").value(), std::nullopt);
}

// The one test the issue of every shared reader needs: the read fails, and
// the caller is handed that failure (the database's code and text), never 0,
// no price or no warehouse.
TEST_F(SharedReadersTest, AFailedReadIsSaidNotTakenForNoRow) {
    const std::vector<testing::NamedRead> readers = {
        {"book stock", [&] { return stock().quantity("W01", "A1").status(); }},
        {"cost price", [&] { return stock().costPrice("W01", "A1").status(); }},
        {"warehouse name", [&] { return services::Warehouses(*sqlca_).name("W01").status(); }},
        {"the gfunc's book stock",
         [&] { return host_->gfunc.pub_f_get_item_stock("W01", "A1").status(); }},
    };
    testing::expectEachFailedReadSaid(*sqlca_, readers);
}

TEST_F(SharedReadersTest, AKindsNameIsWrittenOnceAndNumberingUsesIt) {
    EXPECT_EQ(services::documentKindName("PI"), "验收入库单");
    EXPECT_EQ(services::documentKindName("PD"), "盘点录入单");
    EXPECT_EQ(services::documentKindName("PO"), "采购订单");
    EXPECT_EQ(services::documentKindName("ZZ"), "");
    for (const char* kind : {"PI", "GI", "RO", "RI", "JO", "KO", "OO", "IO", "PD", "PO"})
        EXPECT_EQ(services::SheetNumbers::documentName(kind), services::documentKindName(kind))
            << kind;
    EXPECT_EQ(services::SheetNumbers::documentName("ZZ"), "ZZ单");
}

TEST_F(SharedReadersTest, ACountsDifferenceIsCountedLessBookNullAs0) {
    EXPECT_EQ(services::countDifference(Value(dec("9")), Value(dec("12.5"))), dec("-3.5"));
    EXPECT_EQ(services::countDifference(Value(dec("4")), Value()), dec("4"));
    EXPECT_EQ(services::countDifference(Value(), Value(dec("2"))), dec("-2"));
    EXPECT_EQ(services::countDifference(Value(), Value()), Decimal(0));
}

}  // namespace
}  // namespace host::app
