// The five document line views over known lines: per-row computed fields,
// page sums and totals to the exact decimal, validation rules, initial values,
// and a saved line landing in the renamed table columns.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/views/view_database.h"

using host::db::kSqlOk;

namespace {

using host::Decimal;
using host::Value;
using host::dataview::ResultGrid;
using views_test::openGrid;
using views_test::openSchemaDatabase;
using views_test::runScript;

// Item 6901 packs 12 small units in a big one; 6902 has a pack size of 0,
// which counts as 1; the third purchase line's item is missing from the master.
const char* kLines = R"SQL(
INSERT INTO bi_t_item_info (item_no, item_name, num1, num2) VALUES ('6901', '饼干', 12, 0), ('6902', '牛奶', 0, 0);
INSERT INTO bi_t_currency_info (coin_no, coin_name, coin_rate) VALUES ('USD', '美元', 7.1);
INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price, sub_amount, tax, other2, other3)
  VALUES ('PI0001', '6901', 24, 2.5, 3.8, 60, 0.25, '2', '60'),
         ('PI0001', '6902', 3, 10, 12, 29, 0, NULL, NULL),
         ('PI0001', '6999', 5, 4, 5, 20, 0.6, '0', '20'),
         ('IO0001', '6901', 10, 3, 2.5, 30, 0.25, '1234.5', '90.00'),
         ('IO0001', '6902', 4, 5, 4, 20, 0.6, NULL, NULL);
)SQL";

// Parses the text into an exact decimal Value, so expected figures such as "91.2" compare without
// binary rounding.
Value dec(const char* text) {
    return Value(*Decimal::parse(text));
}

// Expected values: per row (row number -> value) or one value on every row.
struct Expect {
    const char* field;
    std::vector<const char*> perRow;  // one entry per row, "" = null
};

// Each test gets a fresh schema database filled with kLines, and its grids run on that same
// connection, so rows a test deletes or inserts are seen by its later retrieves.
class LineViews : public ::testing::Test {
  protected:
    void SetUp() override {
        tx = openSchemaDatabase();
        // Stops SetUp before the script runs against a database that did not open.
        ASSERT_TRUE(tx);
        runScript(*tx, kLines);
    }
    // Opens `view` and retrieves it with the sheet number as its one argument. It uses EXPECT
    // rather than ASSERT because gtest's ASSERT macros only work in functions returning void. A
    // grid that fails to open returns nullptr, so the caller's ASSERT_TRUE ends the test.
    std::unique_ptr<ResultGrid> retrieve(const std::string& view, const char* sheet, long rows) {
        auto grid = openGrid(view, *tx);
        EXPECT_TRUE(grid);
        if (!grid) return nullptr;
        EXPECT_EQ(grid->retrieve({Value(sheet)}), rows) << grid->lastError();
        return grid;
    }
    // Grid rows are 1-based, so perRow[0] is checked against row 1, perRow[1] against row 2, and
    // so on.
    void check(ResultGrid& grid, const std::vector<Expect>& expects) {
        for (const auto& e : expects) {
            for (size_t r = 0; r < e.perRow.size(); ++r) {
                Value got = grid.getItem(static_cast<long>(r + 1), e.field);
                // An empty expected string demands null, not zero.
                if (*e.perRow[r] == '\0') {
                    EXPECT_TRUE(got.isNull())
                        << e.field << " row " << r + 1 << ": " << got.toString();
                } else {
                    EXPECT_EQ(Value::compare(got, dec(e.perRow[r])), 0)
                        << grid.definition().name << "." << e.field << " row " << r + 1 << ": got "
                        << got.toString() << ", expected " << e.perRow[r];
                }
            }
        }
    }
    // The same value on each of `rows` rows.
    static Expect all(const char* field, const char* value, size_t rows = 3) {
        // rows defaults to 3, the line count of PI0001; the transfer sheet IO0001 passes 2.
        return {field, std::vector<const char*>(rows, value)};
    }
    views_test::SchemaDatabase tx;
};

TEST_F(LineViews, DefaultViewComputesRowsPageSumsAndTotals) {
    auto grid = retrieve("ic_d_inout_pifrom_detail", "PI0001", 3);
    ASSERT_TRUE(grid);
    // A line without its item keeps its own columns; num1 is null and counts as 1.
    EXPECT_TRUE(grid->getItem(3, "num1").isNull());
    // Item 6999 has no master row, so the joined name stays null while the line itself is still
    // returned.
    EXPECT_TRUE(grid->getItem(3, "item_name").isNull());
    // Row 1: 24 × 2.5 = 60; tax rate 0.25 leaves 60 / 1.25 = 48 net and 12 tax; unit price 60 / 2
    // = 30; retail 24 × 3.8 = 91.2, difference 31.2. Row 3's other2 of '0' falls back to 4 × a
    // pack size of 1. compute_13 sums the stored sub_amount, 60 + 29 + 20 = 109. The computed
    // total is 110 because row 2 shows 3 × 10 = 30 instead of its stored 29.
    check(*grid, {
                     {"c_sub_amount", {"60", "30", "20"}},
                     // other3 / other2 when both are given, else price x pack size.
                     {"unit_price", {"30", "10", "4"}},
                     {"c_tax_amount", {"12", "0", "7.5"}},
                     {"orgi_price_notax", {"2", "10", "2.5"}},
                     {"amt_notax", {"48", "30", "12.5"}},
                     {"sale_amount", {"91.2", "36", "25"}},
                     {"diff_amt", {"31.2", "6", "5"}},
                     {"ll_width", {"2700", "2700", "2700"}},
                     all("compute_5", "32"),
                     all("compute_6", "110"),
                     all("compute_8", "110"),
                     all("compute_9", "19.5"),
                     all("compute_10", "152.2"),
                     all("compute_11", "90.5"),
                     all("compute_12", "42.2"),
                     all("compute_7", "10"),
                     all("compute_1", "32"),
                     all("compute_2", "10"),
                     all("compute_3", "110"),
                     all("c_total_tax", "19.5"),
                     all("c_sale_amount", "152.2"),
                     all("c_amt_notax", "90.5"),
                     all("compute_4", "42.2"),
                     all("c_total_amount", "110"),
                     all("compute_13", "109"),
                 });
}

TEST_F(LineViews, ReceiptViewWithoutTaxComputesAmountsAndDifference) {
    auto grid = retrieve("ic_d_inout_pifrom_detail_01", "PI0001", 3);
    ASSERT_TRUE(grid);
    check(*grid, {
                     {"c_sub_amount", {"60", "30", "20"}},
                     {"sale_amount", {"91.2", "36", "25"}},
                     {"diff_amt", {"31.2", "6", "5"}},
                     all("compute_5", "32"),
                     all("compute_6", "110"),
                     all("compute_10", "152.2"),
                     all("compute_12", "42.2"),
                     all("compute_1", "32"),
                     all("c_sale_amount", "152.2"),
                     all("compute_4", "42.2"),
                     all("c_total_amount", "110"),
                 });
    // A column the view does not define reports a negative index, so the tax and unit-price fields
    // are absent here.
    EXPECT_LT(grid->columnIndex("c_total_tax"), 0);
    EXPECT_LT(grid->columnIndex("unit_price"), 0);
}

TEST_F(LineViews, DollarViewUsesTheUsdRateOrFallsBackTo8_2) {
    auto grid = retrieve("ic_d_inout_pifrom_detail_mbow", "PI0001", 3);
    ASSERT_TRUE(grid);
    // coin_price is valid_price × rate: 2.5 × 7.1 = 17.75. coin_amt is the computed amount × rate:
    // 60 × 7.1 = 426. The page total is 110 × 7.1 = 781.
    check(*grid, {
                     {"coin_rate", {"7.1", "7.1", "7.1"}},
                     {"coin_price", {"17.75", "71", "28.4"}},
                     {"coin_amt", {"426", "213", "142"}},
                     {"unit_price", {"30", "10", "4"}},
                     all("c_coin_amt", "781"),
                     all("compute_1", "32"),
                     all("compute_2", "10"),
                     all("compute_4", "42.2"),
                     all("c_total_amount", "110"),
                     all("c_total_tax", "19.5"),
                     all("c_amt_notax", "90.5"),
                     all("c_sale_amount", "152.2"),
                 });

    // No USD row: the rate is null and 8.2 is used; a rate of 0 likewise.
    runScript(*tx, "DELETE FROM bi_t_currency_info;");
    // Retrieving the same grid again sees the deleted currency row. At 8.2, row 1's price becomes
    // 2.5 × 8.2 = 20.5 and the total 110 × 8.2 = 902.
    ASSERT_EQ(grid->retrieve({Value("PI0001")}), 3) << grid->lastError();
    check(*grid, {{"coin_rate", {"", "", ""}},
                  {"coin_price", {"20.5", "82", "32.8"}},
                  all("c_coin_amt", "902")});
    // A USD row with rate 0 gives the same 902, so a zero rate falls back to 8.2 just as a missing
    // one does.
    runScript(*tx, "INSERT INTO bi_t_currency_info (coin_no, coin_rate) VALUES ('USD', 0);");
    ASSERT_EQ(grid->retrieve({Value("PI0001")}), 3) << grid->lastError();
    check(*grid, {all("c_coin_amt", "902")});
}

TEST_F(LineViews, TransferViewTaxesTheSendingAmount) {
    auto grid = retrieve("ic_d_redeploy_detail", "IO0001", 2);
    ASSERT_TRUE(grid);
    // base_price shows the table's orgi_price and orgi_price the table's valid_price. The sending
    // amount c_sub_amount1 is qty × base_price: 10 × 2.5 = 25. Tax is taken out of it: 25 − 25 /
    // 1.25 = 5 and 16 − 16 / 1.6 = 6, total 11. c_sub_amount is 10 × 3 = 30.
    check(*grid, {
                     {"base_price", {"2.5", "4"}},
                     {"orgi_price", {"3", "5"}},
                     {"c_sub_amount", {"30", "20"}},
                     {"c_sub_amount1", {"25", "16"}},
                     {"c_tax_amount", {"5", "6"}},
                     all("c_total_amount", "50", 2),
                     all("c_total_tax", "11", 2),
                     all("c_total_amount1", "41", 2),
                     all("compute_1", "14", 2),
                 });
    // other2 comes back as its stored text rather than a number.
    EXPECT_EQ(grid->getItemString(1, "other2"), "1234.5");
}

TEST_F(LineViews, OlderViewComputesAmountsTaxAndRetail) {
    // Reads the same PI0001 lines as the default view, so its amounts, tax and retail figures
    // match that test's.
    auto grid = retrieve("ic_d_inout_from_detail", "PI0001", 3);
    ASSERT_TRUE(grid);
    check(*grid, {
                     {"c_sub_amount", {"60", "30", "20"}},
                     {"c_tax_amount", {"12", "0", "7.5"}},
                     {"sale_amount", {"91.2", "36", "25"}},
                     all("compute_6", "110"),
                     all("compute_9", "19.5"),
                     all("compute_10", "152.2"),
                     all("compute_5", "32"),
                     all("compute_1", "32"),
                     all("c_total_amount", "110"),
                     all("c_total_tax", "19.5"),
                     all("c_sale_amount", "152.2"),
                 });
}

TEST_F(LineViews, ValidationAndInitialValuesHoldInEveryLineView) {
    struct Typed {
        const char* column;
        const char* text;
        bool accepted;
    };
    // in_qty and orgi_price may be zero but not negative. tax must lie in [0, 1): 0.99 is
    // accepted, 1 is refused.
    const std::vector<Typed> cases = {
        {"in_qty", "0", true},          {"in_qty", "12.5", true},
        {"in_qty", "-1", false},        {"orgi_price", "0", true},
        {"orgi_price", "-0.01", false}, {"tax", "0", true},
        {"tax", "0.99", true},          {"tax", "1", false},
        {"tax", "-0.1", false},
    };
    for (const char* view :
         {"ic_d_inout_pifrom_detail", "ic_d_inout_pifrom_detail_01",
          "ic_d_inout_pifrom_detail_mbow", "ic_d_redeploy_detail", "ic_d_inout_from_detail"}) {
        // Names the view in any failure message, since the same checks run for all five.
        SCOPED_TRACE(view);
        auto grid = openGrid(view, *tx);
        ASSERT_TRUE(grid);
        long row = grid->insertRow(0);
        // With nothing retrieved, the inserted row is row 1.
        ASSERT_EQ(row, 1);
        // The transfer view and the older view start their pack sizes at 1.
        bool packOfOne = std::string(view) == "ic_d_redeploy_detail" ||
                         std::string(view) == "ic_d_inout_from_detail";
        EXPECT_EQ(Value::compare(grid->getItem(row, "unit_factor"), dec("1")), 0);
        EXPECT_EQ(Value::compare(grid->getItem(row, "in_qty"), dec("0")), 0);
        EXPECT_EQ(Value::compare(grid->getItem(row, "orgi_price"), dec("0")), 0);
        // The three other views start num1 at 0.
        EXPECT_EQ(Value::compare(grid->getItem(row, "num1"), dec(packOfOne ? "1" : "0")), 0);
        EXPECT_EQ(grid->getItemString(row, "is_tax"), "0");
        EXPECT_TRUE(grid->getItem(row, "end_date").isNull());
        // Each case is typed into the same new row in turn, and only acceptance is checked, not
        // the stored value.
        for (const auto& c : cases) {
            auto result = grid->setText(row, c.column, c.text);
            EXPECT_EQ(result.accepted, c.accepted) << c.column << " = " << c.text;
        }
    }
}

TEST_F(LineViews, SavedLinesLandInTheRenamedTableColumns) {
    for (const char* view : {"ic_d_inout_pifrom_detail", "ic_d_redeploy_detail"}) {
        SCOPED_TRACE(view);
        // The transfer view takes the retail price as base_price and the others as sale_price.
        // Both must land in the table's orgi_price.
        bool transfer = std::string(view) == "ic_d_redeploy_detail";
        auto grid = openGrid(view, *tx);
        ASSERT_TRUE(grid);
        // Zero rows for XX0001 shows nothing is left from the previous view's iteration, and
        // leaves the grid bound to an empty sheet.
        ASSERT_EQ(grid->retrieve({Value("XX0001")}), 0) << grid->lastError();
        long row = grid->insertRow(0);
        ASSERT_EQ(grid->setItem(row, "sheet_no", Value("XX0001")), 1);
        ASSERT_EQ(grid->setItem(row, "item_no", Value("6901")), 1);
        ASSERT_EQ(grid->setItem(row, "in_qty", dec("6")), 1);
        ASSERT_EQ(grid->setItem(row, "orgi_price", dec("2.5")), 1);
        ASSERT_EQ(grid->setItem(row, transfer ? "base_price" : "sale_price", dec("3.8")), 1);
        ASSERT_EQ(
            grid->setItem(row, "end_date", Value(*host::DateTime::parse("2025-01-31 00:00:00"))),
            1);
        // update returns 1 on success. Otherwise both the connection's and the grid's error texts
        // are printed.
        ASSERT_EQ(grid->update(), 1) << tx->sqlerrtext() << grid->lastError();
        ASSERT_EQ(tx->commit(), kSqlOk);
        grid->resetUpdate();
        // The saved row is found again through the identity the grid holds after the save.
        Value id = grid->getItem(row, "ic_t_inout_store_detail_flow_id");
        ASSERT_FALSE(id.isNull()) << "the identity is not read back";
        std::string where = " FROM ic_t_inout_store_detail WHERE flow_id = " + id.toString();
        // The orgi_price typed as 2.5 is stored in valid_price, and the 3.8 retail price in
        // orgi_price.
        EXPECT_EQ(Value::compare(
                      tx->selectValue("SELECT valid_price" + where).value().value_or(host::Value()),
                      dec("2.5")),
                  0);
        EXPECT_EQ(Value::compare(
                      tx->selectValue("SELECT orgi_price" + where).value().value_or(host::Value()),
                      dec("3.8")),
                  0);
        // Only the first 10 characters of the date's text are compared, so the time part does not
        // matter.
        EXPECT_EQ(tx->selectValue("SELECT substr(CAST(valid_date AS VARCHAR(19)), 1, 10)" + where)
                      .value()
                      .value_or(host::Value())
                      .toString(),
                  "2025-01-31");
        // unit_factor and is_tax are never set here, so they must be stored with the initial
        // values 1 and "0".
        EXPECT_EQ(Value::compare(
                      tx->selectValue("SELECT unit_factor" + where).value().value_or(host::Value()),
                      dec("1")),
                  0);
        EXPECT_EQ(
            tx->selectValue("SELECT is_tax" + where).value().value_or(host::Value()).toString(),
            "0");
        // Removes the saved line so the next view's retrieve of XX0001 again finds 0 rows.
        runScript(*tx, "DELETE FROM ic_t_inout_store_detail WHERE sheet_no = 'XX0001';");
    }
}

}  // namespace
