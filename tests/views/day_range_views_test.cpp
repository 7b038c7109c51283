// The settlement and supplier reports over known rows: which rows a range of
// date-times takes (a day stored as text counts from its midnight, a
// date-time column holding a day without a time counts as that midnight,
// months and days taken from the arguments' texts), the till discount texts
// that count as numbers, and the till price differences summed per day.
// Run on SQLite and on the server alike: each case has one answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/views/view_database.h"

namespace {

using host::Decimal;
using host::Value;
using views_test::openGrid;
using views_test::openSchemaDatabase;
using views_test::runScript;

// Days of the daily settlement, periods of the period summary and the
// supplier settlement (February and March 2026), the stock settlement of
// February stored on 1 March without a time, and two stock documents.
const char* kRows = R"SQL(
INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('0001', '总仓');
INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES ('01', '饮料', '0');
INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_clsno, sup_no) VALUES
  ('6901', '01', '可乐', '01', 'S1'), ('6902', '02', '雪碧', '01', 'S1');
INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES ('0001', '6901', 5);
INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, ls_qty, ls_amt) VALUES
  ('0001', '6901', '2026-03-01', 1, 3), ('0001', '6901', '2026-03-02', 1, 3),
  ('0001', '6901', '2026-03-03', 1, 3);
INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, ls_qty, ls_amt, start_date, end_date, sup_no) VALUES
  ('0001', '6901', '202602', 1, 3, '2026-02-01', '2026-02-28', 'S1'),
  ('0001', '6901', '202603', 1, 3, '2026-03-01', '2026-03-31', 'S1');
INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, start_date, end_date) VALUES
  ('S1', '0001', '6901', '202602', '2026-02-01', '2026-02-28'),
  ('S1', '0001', '6901', '202603', '2026-03-01', '2026-03-31');
INSERT INTO ic_t_stock_settle_info (branch_no, item_no, year_month, settle_date) VALUES
  ('0001', '6901', '202602', '2026-03-01'), ('0001', '6901', '202603', '2026-03-31 18:00:00');
INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, oper_date) VALUES
  ('PI0001', 'A', '2026-03-01 10:00:00'), ('PI0002', 'A', '2026-03-02 00:00:00');
INSERT INTO ic_t_inout_store_detail (sheet_no, item_no) VALUES ('PI0001', '6901'), ('PI0002', '6902');
)SQL";

class DayRangeViews : public ::testing::Test {
  protected:
    void SetUp() override {
        tx = openSchemaDatabase();
        ASSERT_TRUE(tx);
        runScript(*tx, kRows);
    }
    views_test::SchemaDatabase tx;
};

struct RangeCase {
    const char* view;
    const char* from;
    const char* to;
    bool texts;                       // the arguments are texts, not date-times
    const char* column;               // the column whose values are listed
    std::vector<std::string> values;  // sorted
};

Value argument(const char* text, bool asText) {
    return asText ? Value(std::string(text)) : Value(*host::DateTime::parse(text));
}

TEST_F(DayRangeViews, EachReportTakesTheRowsOfItsRange) {
    const RangeCase cases[] = {
        // The daily settlement: a day counts when its midnight lies in the range.
        {"ic_d_report_item_profit_daysum",
         "2026-03-01 00:00:00",
         "2026-03-03 23:59:59",
         false,
         "oper_date",
         {"2026-03-01", "2026-03-02", "2026-03-03"}},
        {"ic_d_report_item_profit_daysum",
         "2026-03-01 00:00:01",
         "2026-03-03 00:00:00",
         false,
         "oper_date",
         {"2026-03-02", "2026-03-03"}},
        {"ic_d_report_class_profit_daysum",
         "2026-03-02 00:00:00",
         "2026-03-02 00:00:00",
         false,
         "oper_date",
         {"2026-03-02"}},
        {"ic_d_report_class1_profit_daysum",
         "2026-03-04 00:00:00",
         "2026-03-31 00:00:00",
         false,
         "oper_date",
         {}},
        // The period summary by its last day.
        {"ic_d_report_item_profit_browse",
         "2026-02-28 00:00:00",
         "2026-03-30 23:59:59",
         false,
         "oper_date",
         {"202602"}},
        {"ic_d_report_item_profit_browse",
         "2026-02-28 00:00:01",
         "2026-03-31 00:00:00",
         false,
         "oper_date",
         {"202603"}},
        {"ic_d_report_class_profit_total",
         "2026-02-01 00:00:00",
         "2026-03-31 00:00:00",
         false,
         "oper_date",
         {"202602", "202603"}},
        // The months of the arguments, whatever their days and times.
        {"ic_d_report_item_profit_master",
         "2026-03-31 23:59:59",
         "2026-04-01 00:00:00",
         false,
         "oper_date",
         {"202603"}},
        {"ic_d_report_item_jxc_master",
         "2026-02-15 00:00:00",
         "2026-03-01 00:00:00",
         false,
         "oper_date",
         {"202602", "202603"}},
        // The stock settlement's date-time; a day without a time is its midnight.
        {"ic_d_report_stock_settle_browse",
         "2026-03-01 00:00:00",
         "2026-03-31 18:00:00",
         false,
         "year_month",
         {"202602", "202603"}},
        {"ic_d_report_stock_settle_browse",
         "2026-03-01 00:00:01",
         "2026-03-31 17:59:59",
         false,
         "year_month",
         {}},
        {"ic_d_report_stock_jxc_detail",
         "2026-02-01 00:00:00",
         "2026-03-01 00:00:00",
         false,
         "year_month",
         {"202602"}},
        // The supplier reports: by the last day, or the first and last days.
        {"st_d_sup_fifo_report_back",
         "2026-02-28 00:00:00",
         "2026-03-31 00:00:00",
         false,
         "issue_date",
         {"202602", "202603"}},
        {"st_d_sup_fifo_report_back",
         "2026-02-28 00:00:01",
         "2026-03-31 23:59:59",
         false,
         "issue_date",
         {"202603"}},
        {"st_d_sup_fifo_report",
         "2026-02-01 00:00:00",
         "2026-02-28 00:00:00",
         false,
         "oper_date",
         {"202602"}},
        {"st_d_sup_fifo_reportbakg",
         "2026-02-01 00:00:00",
         "2026-03-31 00:00:00",
         false,
         "oper_date",
         {"202602", "202603"}},
        {"st_d_sup_fifo_reportbakg",
         "2026-02-01 00:00:01",
         "2026-03-31 00:00:00",
         false,
         "oper_date",
         {"202603"}},
        {"st_d_sup_fifo_reportbakg",
         "2026-02-01 00:00:00",
         "2026-03-30 23:59:59",
         false,
         "oper_date",
         {"202602"}},
        // The settlement's own read of the daily rows: the arguments' days.
        {"st_d_jxc_settle_jxcdaysum",
         "2026-03-01 10:00:00",
         "2026-03-02 00:00:00",
         false,
         "oper_date",
         {"2026-03-01", "2026-03-02"}},
        // Texts compared with the document's date-time as text; a pattern
        // matches nothing and fails nowhere.
        {"st_d_checkitemno_ic", "2026-03-01", "2026-03-01 23:59:59", true, "item_no", {"6901"}},
        {"st_d_checkitemno_ic", "2026-03-01 10:00:00", "2026-03-02", true, "item_no", {"6901"}},
        {"st_d_checkitemno_ic",
         "2026-03-01",
         "2026-03-02 00:00:00",
         true,
         "item_no",
         {"6901", "6902"}},
        {"st_d_checkitemno_ic", "%", "%", true, "item_no", {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.from + " .. " + c.to);
        auto grid = openGrid(c.view, *tx);
        ASSERT_TRUE(grid);
        const long rows = grid->retrieve({argument(c.from, c.texts), argument(c.to, c.texts)});
        ASSERT_GE(rows, 0) << grid->lastError();
        std::vector<std::string> got;
        for (long r = 1; r <= rows; ++r) got.push_back(grid->getItemString(r, c.column));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.values);
    }
}

// The till discount text of a day row counts when it is a number: an
// optional sign, digits and at most one decimal point, blanks around it.
TEST_F(DayRangeViews, TillDiscountTextsCountOnlyAsNumbers) {
    struct Case {
        const char* text;    // nullptr: no text
        const char* number;  // nullptr: counts as none
    };
    const Case cases[] = {
        {"12.5", "12.5"}, {" -3 ", "-3"},   {"+.5", "0.5"},    {"5.", "5"},     {"0.10", "0.1"},
        {".", nullptr},   {"+-", nullptr},  {"-", nullptr},    {"3-", nullptr}, {"1.2.3", nullptr},
        {"1e5", nullptr}, {"abc", nullptr}, {"", nullptr},     {"  ", nullptr}, {nullptr, nullptr},
        {"--1", nullptr}, {"1 2", nullptr}, {"１２", nullptr},
    };
    std::string sql;
    Decimal total;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string item = "T" + std::to_string(100 + i);
        sql += "INSERT INTO bi_t_item_info (item_no, item_name, item_clsno) VALUES ('" + item +
               "', '试', '01');\n";
        sql +=
            "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, ls_qty, other3) "
            "VALUES ('0001', '" +
            item + "', '2026-03-09', 1, " +
            (cases[i].text ? "'" + std::string(cases[i].text) + "'" : std::string("NULL")) + ");\n";
        if (cases[i].number) total += *Decimal::parse(cases[i].number);
    }
    runScript(*tx, sql);
    const std::vector<Value> day = {Value(*host::DateTime::parse("2026-03-09 00:00:00")),
                                    Value(*host::DateTime::parse("2026-03-09 23:59:59"))};

    auto items = openGrid("ic_d_report_item_profit_daysum", *tx);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->retrieve(day), static_cast<long>(std::size(cases))) << items->lastError();
    for (long r = 1; r <= items->rowCount(); ++r) {
        const size_t i = std::stoul(items->getItemString(r, "item_no").substr(1)) - 100;
        SCOPED_TRACE(cases[i].text ? std::string("'") + cases[i].text + "'" : "null");
        const Value got = items->getItem(r, "other3");
        if (!cases[i].number)
            EXPECT_TRUE(got.isNull()) << got.toString();
        else
            EXPECT_EQ(Value::compare(got, Value(*Decimal::parse(cases[i].number))), 0)
                << got.toString();
    }

    auto classes = openGrid("ic_d_report_class_profit_daysum", *tx);
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->retrieve(day), 1) << classes->lastError();
    EXPECT_EQ(Value::compare(classes->getItem(1, "other3"), Value(total)), 0)
        << classes->getItem(1, "other3").toString() << ", expected " << total.toString();
}

// The till's price differences per warehouse, item and day: below the
// regular price counts negative, a return the other way, a 'C' line as 0.
TEST_F(DayRangeViews, TillPriceDifferencesAddUpPerDay) {
    runScript(*tx, R"SQL(
INSERT INTO pos_t_saleflow (branch_no, item_no, source_price, sale_price, sale_qnty, sell_way, oper_date) VALUES
  ('0001', '6901', 3.5, 3.0, 2, 'A', '2026-03-01 09:00:00'),
  ('0001', '6901', 3.5, 3.2, 1, 'B', '2026-03-01 21:30:00'),
  ('0001', '6901', 3.5, 1.0, 4, 'C', '2026-03-01 22:00:00'),
  ('0001', '6901', 3.5, 3.5, 9, 'A', '2026-03-01 23:00:00'),
  ('0001', '6901', 3.5, 3.0, 1, 'A', '2026-03-02 00:00:00'),
  ('0001', '6901', 3.5, 3.0, 1, 'A', '2026-03-02 00:00:01');
)SQL");
    auto grid = openGrid("st_d_jxc_settle_posdct", *tx);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->retrieve({Value(*host::DateTime::parse("2026-03-01 00:00:00")),
                              Value(*host::DateTime::parse("2026-03-02 00:00:00"))}),
              2)
        << grid->lastError();
    ASSERT_EQ(grid->setSort("oper_date A"), 1);
    ASSERT_EQ(grid->sort(), 1);
    EXPECT_EQ(grid->getItemString(1, "oper_date"), "2026-03-01");
    EXPECT_EQ(Value::compare(grid->getItem(1, "sheet_amt"), Value(*Decimal::parse("-0.7"))), 0)
        << grid->getItem(1, "sheet_amt").toString();
    EXPECT_EQ(grid->getItemString(2, "oper_date"), "2026-03-02");
    EXPECT_EQ(Value::compare(grid->getItem(2, "sheet_amt"), Value(*Decimal::parse("-0.5"))), 0)
        << grid->getItem(2, "sheet_amt").toString();
}

}  // namespace
