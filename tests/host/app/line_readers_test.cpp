// The readers of the master data a document line or a replenishment line
// asks besides the item lookup: the prices beyond the item's own and the
// fallbacks a line applies (ItemPrices), what the master says of one item or
// code (ItemCodes), the partners (Partners) and the warehouses' list. Each
// answers what it found, what it did not find, and a read that failed as
// that failure, never as no row.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "failed_reads.h"
#include "host/db/fault_injector.h"
#include "host/services/item_codes.h"
#include "host/services/item_prices.h"
#include "host/services/partners.h"
#include "host/services/warehouses.h"

namespace host::app {
namespace {

using testing::AppTest;
using testing::dec;

// nullptr means no value, so that table rows can state an expected absence.
std::optional<Decimal> opt(const char* v) {
    return v ? std::optional<Decimal>(dec(v)) : std::nullopt;
}

// W02 has a null name. A2 and A3 share the subno S2. Barcodes B1 (bar_flag 1) and B2 (bar_flag 2)
// each sit on A2 and A3. Customer K1 has prices for C1 to C4, and W01 has price and stock rows
// whose values are positive, zero or null. The detail lines carry PI and RO sheet numbers.
class LineReadersTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('W02', NULL), ('W01', '一号仓');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, display_flag, sup_no) VALUES "
            "('A1', 'S1', '1', 'P1'), ('A2', 'S2', '0', 'P2'), ('A3', 'S2', NULL, NULL),"
            "('C1', NULL, '1', NULL), ('C2', NULL, '1', NULL), ('C3', NULL, '1', NULL),"
            "('C4', NULL, '1', NULL);"
            "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
            "('B2', 'A2', '2'), ('B2', 'A3', '2'), ('B1', 'A3', '1'), ('B1', 'A2', '1');"
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('P1', 'S', '一号供应商'), ('K1', 'C', '一号客户'), ('P3', 'S', NULL);"
            "INSERT INTO bi_t_cust_price (cust_id, item_no, new_price, discount) VALUES "
            "('K1', 'C1', 10, 0.9), ('K1', 'C2', 10, 0), ('K1', 'C3', 0, 0.5),"
            "('K1', 'C4', NULL, NULL);"
            "INSERT INTO bi_t_item_price (branch_no, item_no, sale_price) VALUES "
            "('W01', 'A1', 7.5), ('W01', 'A2', 0), ('W01', 'A3', NULL);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('W01', 'A1', 1, 3.25), ('W01', 'A2', 1, 0), ('W01', 'A3', 1, NULL);"
            "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, valid_price) VALUES "
            "('PI2601010001', 'A1', 4), ('RO2601010001', 'A1', 9), ('PI2601010002', 'A1', 5),"
            "('PI2601010003', 'A2', NULL)");
    }
    // A fresh reader on the same transaction for every call, so no state carries from one case to
    // the next.
    services::ItemPrices prices() { return services::ItemPrices(*sqlca_); }
    services::ItemCodes codes() { return services::ItemCodes(*sqlca_); }
};

// A kept rate counts only when above 0. With no row, 0 or -1, the line takes the default 8.2,
// while keptDollarRate still answers what is stored: nullopt for no row, 0 for 0.
TEST_F(LineReadersTest, TheDollarRateIsTheKeptRateAbove0ElseTheDefault) {
    struct Case {
        const char* kept;  // nullptr: no row
        const char* line;
    };
    for (const Case& c :
         {Case{nullptr, "8.2"}, Case{"7.1", "7.1"}, Case{"0", "8.2"}, Case{"-1", "8.2"}}) {
        SCOPED_TRACE(c.kept ? c.kept : "no row");
        // Cleared on every pass, so each case sees at most the one USD row.
        sql("DELETE FROM bi_t_currency_info");
        if (c.kept)
            sql(std::string("INSERT INTO bi_t_currency_info (coin_no, coin_rate) VALUES ('USD', ") +
                c.kept + ")");
        EXPECT_EQ(prices().keptDollarRate().value(), opt(c.kept));
        EXPECT_EQ(prices().dollarRateForLine().value(), dec(c.line));
    }
}

TEST_F(LineReadersTest, ACustomerReturnTakesTheCustomersPriceAndFactor) {
    struct Case {
        const char* item;
        const char* itemPrice;  // the item's further price
        const char* line;       // nullptr: no price
    };
    // C1: 10 x 0.9 = 9. C2: a factor of 0 leaves 10. C3: price 0, so 8 x 0.5 = 4. C4: both null,
    // so the item's 8 stands. With no customer row, or no item at all, the given price passes
    // through unchanged.
    for (const Case& c : {
             Case{"C1", "8", "9"},          // price x factor
             Case{"C2", "8", "10"},         // a factor of 0 is no discount
             Case{"C3", "8", "4"},          // no price: the item's price x factor
             Case{"C3", nullptr, nullptr},  // ... of no price is none
             Case{"C4", "8", "8"},          // nothing kept: the item's price
             Case{"A1", "6", "6"},          // no customer row
             Case{"ZZ", "6", "6"},          // no such item
         }) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(prices().customerReturnPrice("K1", c.item, opt(c.itemPrice)).value(),
                  opt(c.line));
    }
}

TEST_F(LineReadersTest, AWarehousesOwnRetailAndCostPricesStandInWhenKept) {
    // A warehouse retail price is used only when above 0; otherwise, or with no row as for W09,
    // the given fallback is the answer. The cost price is likewise given only when above 0.
    EXPECT_EQ(prices().retailPriceForLine("W01", "A1", dec("2")).value(), dec("7.5"));
    EXPECT_EQ(prices().retailPriceForLine("W01", "A2", dec("2")).value(), dec("2")) << "0 is none";
    EXPECT_EQ(prices().retailPriceForLine("W01", "A3", dec("2")).value(), dec("2")) << "a null";
    EXPECT_EQ(prices().retailPriceForLine("W09", "A1", std::nullopt).value(), std::nullopt);
    EXPECT_EQ(prices().costPriceForLine("W01", "A1").value(), opt("3.25"));
    EXPECT_EQ(prices().costPriceForLine("W01", "A2").value(), std::nullopt) << "not above 0";
    EXPECT_EQ(prices().costPriceForLine("W01", "A3").value(), std::nullopt) << "unknown";
    EXPECT_EQ(prices().costPriceForLine("W09", "A1").value(), std::nullopt) << "no row";
}

TEST_F(LineReadersTest, TheLastPurchasePriceIsThatOfTheLatestReceiptLine) {
    // For A1 only the PI lines count, 4 and 5; PI2601010002 is the later receipt, so the answer is
    // 5. A2's one line has a null price, which gives a result without a price. A3 has no line at
    // all, which gives no result.
    const auto last = [&](const char* item) { return prices().lastPurchasePrice(item).value(); };
    ASSERT_TRUE(last("A1").has_value());
    EXPECT_EQ(last("A1")->price, opt("5")) << "the latest PI line, not the later RO line";
    ASSERT_TRUE(last("A2").has_value());
    EXPECT_EQ(last("A2")->price, std::nullopt) << "a line without a price";
    EXPECT_FALSE(last("A3").has_value());
}

TEST_F(LineReadersTest, ItemCodesSayWhatTheMasterHolds) {
    EXPECT_EQ(codes().displayFlag("A2").value(), std::optional<std::string>("0"));
    EXPECT_EQ(codes().displayFlag("A3").value(), std::nullopt) << "a null flag";
    EXPECT_EQ(codes().displayFlag("ZZ").value(), std::nullopt);
    // suppliedBy compares the item's sup_no with the partner code given.
    EXPECT_TRUE(codes().suppliedBy("A1", "P1").value());
    EXPECT_FALSE(codes().suppliedBy("A1", "P2").value());
    EXPECT_EQ(codes().subnoCount("S2").value(), 2);
    EXPECT_EQ(codes().subnoCount("S9").value(), 0);
    // Both A2 and A3 carry S2; the answer is A2.
    EXPECT_EQ(codes().firstOfSubno("S2").value(), std::optional<std::string>("A2"));
    EXPECT_EQ(codes().firstOfSubno("S9").value(), std::nullopt);
    // Only bar_flag 2 rows count as shared, so B2 counts 2 and B1 counts 0.
    EXPECT_EQ(codes().sharedBarcodeCount("B2").value(), 2);
    EXPECT_EQ(codes().sharedBarcodeCount("B1").value(), 0) << "second codes are not shared";
    // B1 is on A3 and A2, and the answer is A2 even though A3's row was inserted first. B2 has no
    // flag 1 row, so it names no item.
    EXPECT_EQ(codes().secondBarcodeItem("B1").value(), std::optional<std::string>("A2"));
    EXPECT_EQ(codes().secondBarcodeItem("B2").value(), std::nullopt);
}

TEST_F(LineReadersTest, PartnersAndTheWarehouseListSayWhatIsOnFile) {
    services::Partners partners(*sqlca_);
    EXPECT_EQ(partners.name("K1").value(), std::optional<std::string>("一号客户"));
    EXPECT_EQ(partners.name("P3").value(), std::optional<std::string>("")) << "a null name";
    EXPECT_EQ(partners.name("ZZ").value(), std::nullopt);
    EXPECT_EQ(partners.supplierName("P1").value(), std::optional<std::string>("一号供应商"));
    // supplierName finds only S rows; K1 is a C row.
    EXPECT_EQ(partners.supplierName("K1").value(), std::nullopt) << "a customer";
    EXPECT_EQ(partners.storedCode("P1").value(), std::optional<std::string>("P1"));
    EXPECT_EQ(partners.storedCode("ZZ").value(), std::nullopt);
    const std::vector<services::Warehouses::Entry> all =
        services::Warehouses(*sqlca_).all().value();
    // The fixture may hold other warehouses, so only the ascending order and W02's null name are
    // checked.
    ASSERT_GE(all.size(), 2U);
    // By number, whatever else the fixture holds.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].branch, all[i].branch);
    const auto w02 = std::find_if(all.begin(), all.end(), [](const services::Warehouses::Entry& e) {
        return e.branch == "W02";
    });
    ASSERT_NE(w02, all.end());
    EXPECT_EQ(w02->name, "") << "a null name";
}

// A read that fails hands the caller that failure (the database's code and
// text), never no row, no price or 0.
TEST_F(LineReadersTest, AFailedReadIsSaidNotTakenForNoRow) {
    // Each entry pairs the name used in a failure report with a read that returns only its status;
    // expectEachFailedReadSaid runs them all against the same transaction.
    const std::vector<testing::NamedRead> readers = {
        {"dollar rate", [&] { return prices().keptDollarRate().status(); }},
        {"customer price", [&] { return prices().customerPrice("K1", "C1").status(); }},
        {"warehouse retail", [&] { return prices().warehouseRetailPrice("W01", "A1").status(); }},
        {"last purchase", [&] { return prices().lastPurchasePrice("A1").status(); }},
        {"cost for a line", [&] { return prices().costPriceForLine("W01", "A1").status(); }},
        {"display flag", [&] { return codes().displayFlag("A1").status(); }},
        {"supplied by", [&] { return codes().suppliedBy("A1", "P1").status(); }},
        {"subno count", [&] { return codes().subnoCount("S2").status(); }},
        {"first of subno", [&] { return codes().firstOfSubno("S2").status(); }},
        {"shared barcode", [&] { return codes().sharedBarcodeCount("B2").status(); }},
        {"second barcode", [&] { return codes().secondBarcodeItem("B1").status(); }},
        {"partner", [&] { return services::Partners(*sqlca_).name("K1").status(); }},
        {"supplier", [&] { return services::Partners(*sqlca_).supplierName("P1").status(); }},
        {"stored code", [&] { return services::Partners(*sqlca_).storedCode("P1").status(); }},
        {"warehouse list", [&] { return services::Warehouses(*sqlca_).all().status(); }},
    };
    testing::expectEachFailedReadSaid(*sqlca_, readers);
}

}  // namespace
}  // namespace host::app
