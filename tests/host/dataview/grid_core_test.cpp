/*
 * Exercises ResultGrid through GridFixture: retrieval with scalar, date-range and list arguments,
 * row and item statuses across the primary, deleted and filtered buffers, computed totals and
 * group breaks, and find, filter and sort with quoted literals. The find index is checked against
 * plain scans after random edits. Later tests cover edit validation with the item-changed hook,
 * describe and modify of properties, CSV, text and workbook output with text import, and a
 * drop-down child grid. Each test builds a grid from a named definition or inline YAML, retrieves
 * through the fixture's transaction and checks rows numbered from 1.
 */
#include <fstream>
#include <iterator>
#include <random>

#include "grid_fixture.h"
#include "host/expr/expression.h"

using host::db::kSqlOk;

using namespace dvtest;
using host::expr::quoteLiteral;

namespace {

// Parses an exact decimal from a literal test text; the parse result is dereferenced directly, so
// it is meant for texts that parse.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

}  // namespace

using GridRetrieve = GridFixture;

// The added line names item GONE, which has no item-master entry, so sheet PD0001 lists four lines
// here instead of the three the other tests see.
TEST_F(GridRetrieve, ArgumentsTypesAndMissingItems) {
    ASSERT_EQ(tx->execute("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty) "
                          "VALUES ('PD0001', 'GONE', 1, 0)"),
              kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 4) << g->lastError();
    EXPECT_EQ(g->getItemString(1, "item_no"), "I1");
    EXPECT_EQ(g->getItemString(1, "item_name"), "Apple");
    EXPECT_EQ(g->getItem(1, "in_price"), Value(dec("3.25")));
    // Decimals are rounded to the column's scale: 2.00005 -> 2.0001.
    EXPECT_EQ(g->getItem(3, "real_qty"), Value(dec("2.0001")));
    // The value carries the column's four decimal places rather than the places of the stored
    // number.
    EXPECT_EQ(g->getItem(3, "real_qty").decimal().scale(), 4);
    // An integer column comes back as an Integer value, not as a decimal.
    EXPECT_EQ(g->getItem(1, "flow_id").type(), ValueType::Integer);
    // A line whose item is missing from the item master is listed with empty item fields.
    EXPECT_EQ(g->getItemString(4, "item_no"), "GONE");
    EXPECT_TRUE(g->getItem(4, "item_name").isNull());
    EXPECT_TRUE(g->getItem(4, "in_price").isNull());
    for (long r = 1; r <= g->rowCount(); ++r) EXPECT_EQ(g->getRowStatus(r), RowStatus::NotModified);

    // The pattern argument reaches both sheets: PD0001's four lines plus PD0002's one give 5.
    EXPECT_EQ(g->retrieve({Value("PD%")}), 5);
    // An argument that matches no sheet gives zero rows, not an error.
    EXPECT_EQ(g->retrieve({Value("none")}), 0);

    auto header = grid("ic_d_check_form_master");
    ASSERT_EQ(header->retrieve({Value("PD0001")}), 1) << header->lastError();
    // A date-only value arrives as a DateTime at midnight.
    EXPECT_EQ(header->getItem(1, "check_date"), Value(DateTime{Date{2026, 3, 1}, Time{}}));
    EXPECT_EQ(header->getItemString(1, "other"), "B1");
    // The formatted text follows the column's display format and shows no time.
    EXPECT_EQ(header->getItemFormatted(1, "check_date"), "2026-03-01");
    // The count the sheet belongs to and the day it began.
    EXPECT_EQ(header->getItemString(1, "count_no"), "PD0001");
    EXPECT_EQ(header->getItemFormatted(1, "count_date"), "2026-03-01");
}

TEST_F(GridRetrieve, DateTimeArgumentsIncludeBothEnds) {
    auto browse = grid("ic_d_check_sheet_browse");
    // Both bounds are the same midnight, so only a sheet dated exactly at that instant can match.
    Value from(DateTime{Date{2026, 3, 1}, Time{}}), to(DateTime{Date{2026, 3, 1}, Time{}});
    // The sheet dated 2026-03-01 00:00 is found with that instant as both start and end, so both
    // bounds are inclusive.
    EXPECT_EQ(browse->retrieve({Value("%"), from, to}), 1) << browse->lastError();
    // Starting one second after that midnight leaves the sheet out.
    EXPECT_EQ(browse->retrieve({Value("%"), Value(DateTime{Date{2026, 3, 1}, Time{0, 0, 1}}),
                                Value(DateTime{Date{2026, 3, 2}, Time{}})}),
              0);
    EXPECT_EQ(browse->retrieve({Value("1"), from, to}), 0);
    // Date arguments given as text are converted before they are bound.
    EXPECT_EQ(browse->retrieve({Value("%"), Value("2026-02-01"), Value("2026-03-31")}), 1);
    EXPECT_EQ(browse->getItemString(1, "c_flag"), "");
    // A text that does not parse as a date fails the retrieve, and the message names the argument
    // it was given for.
    EXPECT_LT(browse->retrieve({Value("%"), Value("not a date"), to}), 0);
    EXPECT_NE(browse->lastError().find("ad_start"), std::string::npos);
}

TEST_F(GridRetrieve, RetrieveErrorsAreReported) {
    // The database rejects the unknown column; retrieve answers -1 and lastError carries the
    // database's text, which names the column.
    auto g = gridFromText(
        "name: bad\nsql: SELECT nosuch FROM ic_t_check_master\ncolumns:\n  - {name: a, type: "
        "long}\n");
    EXPECT_EQ(g->retrieve(), -1);
    EXPECT_NE(g->lastError().find("nosuch"), std::string::npos) << g->lastError();
    // The query yields two columns where the definition declares one; the mismatch is refused with
    // a message counting the result's columns.
    auto wrong = gridFromText(
        "name: w\nsql: SELECT sheet_no, meno FROM ic_t_check_master\ncolumns:\n"
        "  - {name: a, type: char(14)}\n");
    EXPECT_EQ(wrong->retrieve(), -1);
    EXPECT_NE(wrong->lastError().find("2 columns"), std::string::npos) << wrong->lastError();
}

// A read that fails while its rows come is no empty result: the grid keeps
// the rows it held (values, statuses, the row a find gives), and the next
// read that succeeds replaces them.
TEST_F(GridRetrieve, AFailedReadKeepsTheRowsShown) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3) << g->lastError();
    ASSERT_EQ(g->setItem(2, "real_qty", Value(dec("9"))), 1);
    const long found = g->find("item_no = 'I2'", 1, g->rowCount());
    // Makes the first statement run from here on fail, which is the retrieve below.
    tx->faults().failNthStatement(1);
    EXPECT_EQ(g->retrieve({Value("PD%")}), -1);
    EXPECT_NE(g->lastError().find("injected fault"), std::string::npos) << g->lastError();
    // Rows, the edit and the statuses from before the failed read are all still there.
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->getItemString(1, "item_no"), "I1");
    EXPECT_EQ(g->getItem(2, "real_qty"), Value(dec("9")));
    EXPECT_EQ(g->getRowStatus(2), RowStatus::DataModified);
    // The find still answers the same row, so the row order did not change either.
    EXPECT_EQ(g->find("item_no = 'I2'", 1, g->rowCount()), found);
    tx->faults().clear();
    // With the fault cleared, the read of both sheets replaces the three rows with four.
    ASSERT_EQ(g->retrieve({Value("PD%")}), 4) << g->lastError();
    // The replacing read drops the earlier edit, so row 2 is unmodified again.
    EXPECT_EQ(g->getRowStatus(2), RowStatus::NotModified);
    EXPECT_EQ(g->find("item_no = 'I2'", 1, g->rowCount()), found);
}

// A list argument binds one placeholder per value; an empty list matches nothing.
TEST_F(GridRetrieve, ListArguments) {
    // The list expands to one placeholder per value inside IN (...), and each value is bound
    // rather than written into the SQL.
    auto g = gridFromText(R"Y(
name: lst
arguments:
  - {name: items, type: string, list: true}
  - {name: sheet, type: string}
sql: |
  SELECT item_no FROM ic_t_check_detail
   WHERE item_no IN (:items) AND sheet_no = :sheet ORDER BY item_no
columns:
  - {name: item_no, type: char(13)}
)Y");
    // The third value looks like an SQL condition but is bound as plain text, matches no item, and
    // so only I1 and I3 come back.
    EXPECT_EQ(
        g->retrieveLists({{Value("I1"), Value("I3"), Value("x') OR ('1'='1")}, {Value("PD0001")}}),
        2)
        << g->lastError();
    EXPECT_EQ(g->getItemString(2, "item_no"), "I3");
    // An empty list matches nothing and is not an error.
    EXPECT_EQ(g->retrieveLists({{}, {Value("PD0001")}}), 0) << g->lastError();
}

using GridRows = GridFixture;

TEST_F(GridRows, StatusesThroughInsertSetAndDelete) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);

    // Position 0 appends, so after three rows the new one is row 4.
    long row = g->insertRow(0);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(g->getRowStatus(row), RowStatus::New);
    // The column's initial value "0" is applied at insert, already at the column's four places.
    EXPECT_EQ(g->getItem(row, "real_qty"), Value(Decimal(0).rounded(4)));  // initial "0"
    EXPECT_TRUE(g->getItem(row, "item_no").isNull());
    // A new row nobody has set a value in stays New and is not counted as modified.
    EXPECT_EQ(g->modifiedCount(), 0);
    EXPECT_EQ(g->setItem(row, "item_no", Value("I9")), 1);
    // The first edit of a new row makes it NewModified; only the edited column is marked as
    // modified.
    EXPECT_EQ(g->getRowStatus(row), RowStatus::NewModified);
    EXPECT_EQ(g->getItemStatus(row, "item_no"), RowStatus::DataModified);
    EXPECT_EQ(g->getItemStatus(row, "real_qty"), RowStatus::NotModified);

    // Text input is converted to the column's type and rounded: 7.123456 becomes 7.1235.
    EXPECT_EQ(g->setItem(2, "real_qty", Value("7.123456")), 1);
    EXPECT_EQ(g->getItem(2, "real_qty"), Value(dec("7.1235")));
    // The original-value read gives what was retrieved, 4.5.
    EXPECT_EQ(g->getItem(2, "real_qty", Buffer::Primary, true), Value(dec("4.5")));
    EXPECT_EQ(g->getRowStatus(2), RowStatus::DataModified);
    EXPECT_EQ(g->setItem(2, "real_qty", Value("8")), 1);
    EXPECT_EQ(g->getItem(2, "real_qty", Buffer::Primary, true),
              Value(dec("4.5")));  // first original kept
    // Row 2 (DataModified) and row 4 (NewModified) are the two modified rows.
    EXPECT_EQ(g->modifiedCount(), 2);
    // Each failure answers -1: text that is not a number, row 9 past the end, and a column that
    // does not exist.
    EXPECT_EQ(g->setItem(2, "real_qty", Value("abc")), -1);
    EXPECT_EQ(g->setItem(9, "real_qty", Value("1")), -1);
    EXPECT_EQ(g->setItem(1, "nosuch", Value("1")), -1);

    // Inserting before a row moves the rows below it down.
    EXPECT_EQ(g->insertRow(1), 1);
    EXPECT_EQ(g->getItemString(2, "item_no"), "I1");
    // A position past the end is refused rather than turned into an append.
    EXPECT_EQ(g->insertRow(99), -1);

    // Deleting new rows discards them; retrieved rows go to the deleted buffer.
    EXPECT_EQ(g->deleteRow(1), 1);
    EXPECT_EQ(g->deleteRow(4), 1);  // the new-modified I9 row
    // Both deletions hit new rows, the blank row inserted at 1 and I9, which is then row 4, so the
    // deleted buffer stays empty.
    EXPECT_EQ(g->deletedCount(), 0);
    // Row 1 is now the retrieved line I1, which moves to the deleted buffer so that a later update
    // can delete it.
    EXPECT_EQ(g->deleteRow(1), 1);
    EXPECT_EQ(g->deletedCount(), 1);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->getItemString(1, "item_no", Buffer::Deleted), "I1");
    // Only two rows remain, so row 5 is out of range.
    EXPECT_EQ(g->deleteRow(5), -1);

    // Row 1 is now the edited I2 line; column -1 sets the row and every item of it to NotModified
    // at once.
    EXPECT_EQ(g->setItemStatus(1, -1, Buffer::Primary, RowStatus::NotModified), 1);
    EXPECT_EQ(g->getRowStatus(1), RowStatus::NotModified);
    EXPECT_EQ(g->getItemStatus(1, "real_qty"), RowStatus::NotModified);

    // reset clears the primary, deleted and filtered buffers alike.
    g->reset();
    EXPECT_EQ(g->rowCount() + g->deletedCount() + g->filteredCount(), 0);
}

TEST_F(GridRows, MoveDiscardCopyAndShare) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
    // Target row 0 puts the moved row at the end of the deleted buffer; moving it back to row 1
    // restores the first order.
    EXPECT_EQ(g->rowsMove(1, 1, Buffer::Primary, *g, 0, Buffer::Deleted), 1);
    EXPECT_EQ(g->deletedCount(), 1);
    EXPECT_EQ(g->rowsMove(1, 1, Buffer::Deleted, *g, 1, Buffer::Primary), 1);
    EXPECT_EQ(g->getItemString(1, "item_no"), "I1");
    auto other = grid("ic_d_chech_input_form");
    // Copying into another grid appends rows 2 and 3 there as NewModified rows.
    EXPECT_EQ(g->rowsCopy(2, 3, Buffer::Primary, *other, 0, Buffer::Primary), 1);
    EXPECT_EQ(other->rowCount(), 2);
    EXPECT_EQ(other->getRowStatus(1), RowStatus::NewModified);
    EXPECT_EQ(other->getItemString(2, "item_no"), "I3");
    // Discarding removes the row outright; it does not reach the deleted buffer.
    EXPECT_EQ(g->rowsDiscard(1, 1, Buffer::Primary), 1);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->deletedCount(), 0);

    auto viewer = grid("ic_d_chech_input_form");
    // After sharing, both grids see one set of rows, so an edit made through g reads back through
    // viewer.
    EXPECT_EQ(viewer->shareData(*g), 1);
    EXPECT_EQ(viewer->rowCount(), 2);
    g->setItem(1, "memo", Value("shared"));
    EXPECT_EQ(viewer->getItemString(1, "memo"), "shared");
    auto header = grid("ic_d_check_form_master");
    // A grid of a different definition cannot share the rows.
    EXPECT_EQ(header->shareData(*g), -1);
}

using GridComputed = GridFixture;

// The line grid's differences, amounts and totals on three lines.
TEST_F(GridComputed, LineGridFieldsAndTotals) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
    // Line 1: real 10, stock 12, in 3.25, sale 5.5
    EXPECT_EQ(g->getItem(1, "c_balance_qty").toDecimal(), dec("-2"));
    EXPECT_EQ(g->getItem(1, "out_price1_amt").toDecimal(), dec("-6.5"));
    EXPECT_EQ(g->getItem(1, "out_price2_amt").toDecimal(), dec("-11"));
    EXPECT_EQ(g->getItem(1, "pd_price1_amt").toDecimal(), dec("32.5"));
    EXPECT_EQ(g->getItem(1, "pd_price2_amt").toDecimal(), dec("55"));
    // Line 3: real 2.0001, stock 1, in 9.8765, sale 12.345
    EXPECT_EQ(g->getItem(3, "c_balance_qty").toDecimal(), dec("1.0001"));
    // 2.0001 x 12.345 = 24.6912345: computed amounts keep every place rather than being rounded to
    // a column scale.
    EXPECT_EQ(g->getItem(3, "pd_price2_amt").toDecimal(), dec("24.6912345"));
    // Totals: the same value on every row.
    for (long r = 1; r <= 3; ++r) {
        // compute_2 equals the real quantities 10 + 4.5 + 2.0001 = 16.5001, compute_3 equals
        // 16.5001 - 17.5 = -0.9999, and c_total_amount adds the pd_price2 amounts 55 + 36 +
        // 24.6912345.
        EXPECT_EQ(g->getItem(r, "compute_1").toDecimal(), dec("17.5"));
        EXPECT_EQ(g->getItem(r, "compute_2").toDecimal(), dec("16.5001"));
        EXPECT_EQ(g->getItem(r, "compute_3").toDecimal(), dec("-0.9999"));
        EXPECT_EQ(g->getItem(r, "c_total_amount").toDecimal(), dec("115.6912345"));
    }
    // The three terms are the lines' pd_price1 amounts, the last being 2.0001 x 9.8765 =
    // 19.75398765.
    EXPECT_EQ(g->getItem(1, "compute_5").toDecimal(),
              dec("32.5") + dec("27.45") + dec("19.75398765"));
    // The formatted total shows two places.
    EXPECT_EQ(g->getItemFormatted(1, "compute_1"), "17.50");
    // Totals follow changes.
    g->setItem(1, "real_qty", Value("12"));
    EXPECT_EQ(g->getItem(2, "compute_3").toDecimal(), dec("1.0001"));
    EXPECT_EQ(g->getItem(1, "c_balance_qty").toDecimal(), dec("0"));
    g->deleteRow(3);
    EXPECT_EQ(g->getItem(1, "c_total_amount").toDecimal(), dec("66") + dec("36"));
}

TEST_F(GridComputed, GroupAggregatesCoverTheirGroup) {
    auto g = gridFromText(R"Y(
name: grp
sql: SELECT sheet_no, item_no, real_qty FROM ic_t_check_detail
columns:
  - {name: sheet_no, type: char(14)}
  - {name: item_no, type: char(13)}
  - {name: real_qty, type: decimal(4)}
totals:
  - {name: c_sheet_qty, expression: "sum(real_qty for group 1)", band: "group:1"}
  - {name: c_all_qty, expression: "sum(real_qty for all)"}
groups:
  - {by: [sheet_no], trailer: [c_sheet_qty]}
sort: sheet_no A, item_no A
)Y");
    // Sorted by sheet and item, PD0001's three lines come first and PD0002's single line is row 4.
    ASSERT_EQ(g->retrieve(), 4) << g->lastError();
    EXPECT_EQ(g->getItemString(4, "sheet_no"), "PD0002");
    // The group total 16.5001 covers PD0001's three lines; row 4's group holds only its own 1,
    // while the all-rows total is 16.5001 + 1 = 17.5001.
    EXPECT_EQ(g->getItem(1, "c_sheet_qty").toDecimal(), dec("16.5001"));
    EXPECT_EQ(g->getItem(3, "c_sheet_qty").toDecimal(), dec("16.5001"));
    EXPECT_EQ(g->getItem(4, "c_sheet_qty").toDecimal(), dec("1"));
    EXPECT_EQ(g->getItem(4, "c_all_qty").toDecimal(), dec("17.5001"));
    // Row 4 is where the sheet number changes, so a level-1 group starts there and not at row 2.
    EXPECT_TRUE(g->isGroupStart(4, 1));
    EXPECT_FALSE(g->isGroupStart(2, 1));
}

// A group breaks where its columns' values differ, as values compare: one
// number at two scales, or two nulls, stay one group; a text and a null,
// or two numbers, do not.
TEST(GridGroups, GroupsBreakWhereTheValuesDiffer) {
    auto loaded = loadDefinition(R"Y(
name: grp_values
sql: SELECT code, qty FROM t
columns:
  - {name: code, type: char(6)}
  - {name: qty, type: decimal(4)}
groups:
  - {by: [qty]}
  - {by: [code]}
)Y",
                                 "grp_values.yaml");
    ASSERT_TRUE(loaded) << loaded.message();
    // The grid is built straight from the definition and never retrieved; its rows come only from
    // insertRow.
    ResultGrid g(std::move(loaded).valueOr(nullptr));
    // Rows are appended in this order; the two flags say whether each row starts a new qty group
    // and a new code group, so -0 after null starts one while 0.00 right after -0 does not.
    const struct {
        const char* code;  // nullptr: null
        const char* qty;   // nullptr: null
        bool qtyStarts, codeStarts;
    } rows[] = {
        {"A", "1.5", true, true},         {"A", "1.50", false, false},
        {nullptr, "1.5000", false, true}, {nullptr, "2", true, true},
        {nullptr, nullptr, true, true},   {nullptr, nullptr, false, false},
        {"C", nullptr, false, true},      {"B", "-0", true, true},
        {"B", "0.00", false, false},
    };
    for (const auto& r : rows) {
        const long row = g.insertRow(0);
        // A null pointer leaves the item as inserted, null.
        if (r.code) g.setItem(row, "code", Value(std::string(r.code)));
        if (r.qty) g.setItem(row, "qty", Value(*Decimal::parse(r.qty)));
    }
    for (long row = 1; row <= g.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const auto& r = rows[row - 1];
        EXPECT_EQ(g.isGroupStart(row, 1), r.qtyStarts);
        // Level 2 is nested in level 1, so a qty break also breaks the code group: row 4 keeps
        // code null but starts level 2 because qty goes from 1.5 to 2.
        EXPECT_EQ(g.isGroupStart(row, 2), r.qtyStarts || r.codeStarts);
    }
}

using GridSearch = GridFixture;

// Values with quotes, tildes and operators stay literal in find and filter.
TEST_F(GridSearch, FindFilterSortWithQuotes) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
    // Each text holds something the find language treats specially: a single quote, double quotes,
    // or a tilde with a condition after it.
    const std::string tricky[] = {"O'Brien", "say \"hi\"", "a~b' or '1'='1"};
    for (int i = 0; i < 3; ++i) g->setItem(i + 1, "memo", Value(tricky[i]));
    for (int i = 0; i < 3; ++i) {
        // quoteLiteral turns each text into a find literal that matches exactly its own row.
        EXPECT_EQ(g->find("memo = " + quoteLiteral(tricky[i]), 1, g->rowCount()), i + 1)
            << tricky[i];
        // Not an index lookup: the scan path with the same literal.
        EXPECT_EQ(g->find("upper(memo) = " + quoteLiteral(tricky[i]) +
                              " or memo = " + quoteLiteral(tricky[i]),
                          1, 3),
                  i + 1);
    }
    // Literal forms written by hand: doubled quotes, tilde escapes, mixed case keywords.
    EXPECT_EQ(g->find("memo = 'O''Brien'", 1, 3), 1);
    // ~" is an escaped double quote inside a double-quoted literal.
    EXPECT_EQ(g->find("memo = \"say ~\"hi~\"\"", 1, 3), 2);
    // Column names and keywords match whatever their case.
    EXPECT_EQ(g->find("MEMO='O''Brien' AND item_no = 'I1'", 1, 3), 1);
    EXPECT_EQ(g->find("memo = 'O''Brien' and item_no = 'I2'", 1, 3), 0);
    // A dangling and, an unterminated literal, a doubled operator and an unknown column each give
    // a negative answer, not the 0 of no match.
    EXPECT_LT(g->find("memo = 'O''Brien' and", 1, 3), 0);
    EXPECT_LT(g->find("memo = 'unterminated", 1, 3), 0);
    g->setItem(3, "item_size", Value("a\tb"));
    // ~t inside a literal stands for a tab.
    EXPECT_EQ(g->find("item_size = 'a~tb'", 1, 3), 3);
    EXPECT_EQ(g->find("memo = 'nobody'", 1, 3), 0);
    EXPECT_LT(g->find("memo = = 'x'", 1, 3), 0);
    EXPECT_LT(g->find("nosuch = 'x'", 1, 3), 0);
    // Backwards: the last row at or before `from`.
    EXPECT_EQ(g->find("real_qty >= 0", 3, 1), 3);
    EXPECT_EQ(g->find("item_no = 'I1'", 3, 1), 1);
    // I1 is row 1, outside rows 2 to 3, so the answer is 0.
    EXPECT_EQ(g->find("item_no = 'I1'", 2, 3), 0);

    // setFilter only stores the condition; filter() applies it, moving row 3 into the filtered
    // buffer.
    ASSERT_EQ(g->setFilter("memo <> " + quoteLiteral(tricky[2])), 1);
    ASSERT_EQ(g->filter(), 1);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->filteredCount(), 1);
    EXPECT_EQ(g->getItemString(1, "memo", Buffer::Filtered), tricky[2]);
    // An incomplete condition is refused.
    EXPECT_EQ(g->setFilter("memo <> "), -1);
    // An empty filter brings the filtered row back.
    ASSERT_EQ(g->setFilter(""), 1);
    ASSERT_EQ(g->filter(), 1);
    EXPECT_EQ(g->rowCount(), 3);

    // As with the filter, setSort stores the order and sort applies it; D sorts descending.
    ASSERT_EQ(g->setSort("memo D"), 1);
    ASSERT_EQ(g->sort(), 1);
    // Bytewise descending: "say..." > "a~b..." > "O'Brien".
    EXPECT_EQ(g->getItemString(1, "memo"), tricky[1]);
    EXPECT_EQ(g->getItemString(3, "memo"), tricky[0]);
    ASSERT_EQ(g->setSort("c_balance_qty A, item_no D"), 1);
    ASSERT_EQ(g->sort(), 1);
    EXPECT_EQ(g->getItemString(1, "item_no"), "I1");  // -2
    EXPECT_EQ(g->getItemString(3, "item_no"), "I3");  // 1.0001
    // A sort on an unknown column is refused.
    EXPECT_EQ(g->setSort("nosuch A"), -1);
}

// Rows already in the sort's order are left in place (ties keep the order
// they came in, as the stable sort keeps it); one row out of order anywhere,
// also in a later key or in a descending key, makes the grid sort.
TEST_F(GridSearch, SortLeavesOrderedRowsAndSortsTheOthers) {
    const struct {
        const char* sort;
        std::vector<const char*> memos;     // rows 1..3 before the sort
        std::vector<const char*> expected;  // memo per row after it
    } cases[] = {
        {"memo A", {"a", "b", "c"}, {"a", "b", "c"}},
        {"memo A", {"a", "c", "b"}, {"a", "b", "c"}},
        {"memo D", {"c", "b", "a"}, {"c", "b", "a"}},
        {"memo D", {"c", "a", "b"}, {"c", "b", "a"}},
        {"item_size A, memo D", {"b", "a", "c"}, {"c", "b", "a"}},
        {"item_size A, memo A", {"b", "b", "a"}, {"a", "b", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " " + c.memos[0] + c.memos[1] + c.memos[2]);
        auto g = grid("ic_d_chech_input_form");
        ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
        // Every row gets the same item_size, so in the two-key sorts the first key ties and memo
        // decides.
        for (long r = 1; r <= 3; ++r) {
            g->setItem(r, "memo", Value(std::string(c.memos[r - 1])));
            g->setItem(r, "item_size", Value(std::string("same")));
        }
        // Row 1's item before the sort shows afterwards whether rows moved.
        const std::string firstItem = g->getItemString(1, "item_no");
        ASSERT_EQ(g->setSort(c.sort), 1);
        ASSERT_EQ(g->sort(), 1);
        for (long r = 1; r <= 3; ++r) EXPECT_EQ(g->getItemString(r, "memo"), c.expected[r - 1]);
        // Ties keep their order: equal memos keep their items' order.
        if (std::string(c.memos[0]) == c.expected[0] && std::string(c.memos[1]) == c.expected[1]) {
            EXPECT_EQ(g->getItemString(1, "item_no"), firstItem);
        }
    }
}

// Finds of one form in a row are read by the parts around their quoted
// texts; each answer equals that of a grid that reads the text in full, also
// when a quoted text holds a quote, a ~ or the words of the form itself, and
// when the text ends differently.
TEST_F(GridSearch, FindsOfOneFormReadEveryQuotedTextAsWritten) {
    const std::string tricky[] = {"O'Brien", "say \"hi\"", "a~b' or '1'='1"};
    // Builds a fresh grid on each call, so its find reads the text with nothing left over from
    // earlier finds.
    auto make = [&] {
        auto g = grid("ic_d_chech_input_form");
        EXPECT_EQ(g->retrieve({Value("PD0001")}), 3);
        for (int i = 0; i < 3; ++i) g->setItem(i + 1, "memo", Value(tricky[i]));
        return g;
    };
    auto g = make();
    // ' and item_no = ' is a literal holding the form's own words, so memo matches no row and the
    // answer is 0; 'O'' leaves its literal open and is refused.
    const struct {
        std::string text;
        long row;  // -1: refused
    } finds[] = {
        {"memo = 'nobody' and item_no = 'I1'", 0},
        {"memo = 'O''Brien' and item_no = 'I1'", 1},
        {"memo = 'O' and item_no = 'I1'", 0},
        {"memo = 'say \"hi\"' and item_no = 'I2'", 2},
        {"memo = 'a~~b'' or ''1''=''1' and item_no = 'I3'", 3},
        {"memo = ' and item_no = ' and item_no = 'I1'", 0},
        {"memo = 'O'' and item_no = 'I1'", -1},
        {"memo = 'O' and item_no = 'I1' and", -1},
        {"memo = 'O' and item_no = 'I1", -1},
        {"memo = 'O''Brien' and item_no = 'I1' ", 1},
        {"memo = \"O'Brien\" and item_no = 'I1'", 1},
        {"memo = 'O~'Brien' and item_no = 'I1'", 1},
        {"memo = 'say ~\"hi~\"' and item_no = 'I2'", 2},
    };
    // The second round repeats every text on the same grid, so answers given by forms already read
    // are checked against fresh grids too.
    for (int round = 0; round < 2; ++round) {
        for (const auto& f : finds) {
            SCOPED_TRACE(f.text);
            const long hit = g->find(f.text, 1, 3);
            // Each answer on g must equal a fresh grid's answer as well as the expected row.
            EXPECT_EQ(hit, make()->find(f.text, 1, 3));
            if (f.row >= 0)
                EXPECT_EQ(hit, f.row);
            else
                EXPECT_LT(hit, 0);
        }
    }
}

// The hash index answers equality finds; after every kind of change its
// answers equal those of a plain scan.
TEST_F(GridSearch, FindIndexStaysCurrent) {
    // WHERE 0 makes the retrieve empty, so every row below is inserted and filled by the test.
    auto g = gridFromText(R"Y(
name: idx
sql: SELECT item_no, sheet_no, real_qty FROM ic_t_check_detail WHERE 0
columns:
  - {name: a, type: char(10)}
  - {name: b, type: char(10)}
  - {name: q, type: decimal(2)}
)Y");
    ASSERT_EQ(g->retrieve(), 0);
    // A fixed seed makes the random edits the same on every run.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto key = [&](int v) { return std::string(1, static_cast<char>('a' + v)); };
    for (int i = 0; i < 60; ++i) {
        long r = g->insertRow(0);
        g->setItem(r, "a", Value(key(pick(4))));
        g->setItem(r, "b", Value(key(pick(3))));
        g->setItem(r, "q", Value(static_cast<int64_t>(pick(5))));
    }
    // Walks from `from` to `to` in either direction and answers the first row whose a and b both
    // match, or 0, as find answers.
    auto scan = [&](const std::string& a, const std::string& b, long from, long to) -> long {
        long step = to < from ? -1 : 1;
        for (long r = from; step > 0 ? r <= to : r >= to; r += step)
            if (g->getItemString(r, "a") == a && g->getItemString(r, "b") == b) return r;
        return 0;
    };
    auto checkAll = [&](const char* after) {
        long n = g->rowCount();
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 3; ++b) {
                // Ranges are random and may run backwards.
                long from = 1 + pick(static_cast<int>(n)), to = 1 + pick(static_cast<int>(n));
                std::string text =
                    "b = " + quoteLiteral(key(b)) + " and a = " + quoteLiteral(key(a));
                ASSERT_EQ(g->find(text, from, to), scan(key(a), key(b), from, to))
                    << after << ": " << text << " from " << from << " to " << to;
            }
        // An equality find on the decimal column q is checked too, against the rows compared as
        // decimals.
        long hit = g->find("q = 3", 1, n);
        long expect = 0;
        for (long r = 1; r <= n && !expect; ++r)
            if (g->getItem(r, "q").toDecimal() == Decimal(3)) expect = r;
        ASSERT_EQ(hit, expect) << after;
    };
    checkAll("build");
    for (int round = 0; round < 40; ++round) {
        // The six operations: set a, insert a blank row, delete a row (only above 10 rows), sort,
        // set or clear a filter, and move rows 1 to 2 into the deleted buffer.
        int op = pick(6);
        long n = g->rowCount();
        if (op == 0) g->setItem(1 + pick(static_cast<int>(n)), "a", Value(key(pick(4))));
        if (op == 1) g->insertRow(1 + pick(static_cast<int>(n)));
        if (op == 2 && n > 10) g->deleteRow(1 + pick(static_cast<int>(n)));
        if (op == 3) {
            g->setSort(pick(2) ? "b A, a D" : "q D");
            g->sort();
        }
        if (op == 4) {
            g->setFilter(pick(2) ? "a <> 'a'" : "");
            g->filter();
        }
        if (op == 5 && n > 2) g->rowsMove(1, 2, Buffer::Primary, *g, 0, Buffer::Deleted);
        checkAll(("round " + std::to_string(round)).c_str());
    }
    // Literals that do not fit the column's type go the scan way, still right.
    EXPECT_EQ(g->find("q = 3.001", 1, g->rowCount()), 0);
}

// Many distinct keys, so the index grows, keys leave it and probe chains are
// reshaped: after every random edit each indexed answer equals a plain scan.
TEST_F(GridSearch, FindIndexMatchesScanOverManyKeys) {
    auto g = gridFromText(R"Y(
name: idx2
sql: SELECT item_no, sheet_no FROM ic_t_check_detail WHERE 0
columns:
  - {name: a, type: char(10)}
  - {name: b, type: char(10)}
)Y");
    ASSERT_EQ(g->retrieve(), 0);
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto key = [&](int v) { return "k" + std::to_string(v); };
    // 300 keys over 600 rows leave most keys on few rows, so edits add keys to the index and
    // remove them often.
    constexpr int kKeys = 300;
    for (int i = 0; i < 600; ++i) {
        long r = g->insertRow(0);
        g->setItem(r, "a", Value(key(pick(kKeys))));
        g->setItem(r, "b", Value(key(pick(2))));
    }
    auto scan = [&](const std::string& a, const std::string& b, long from, long to) -> long {
        long step = to < from ? -1 : 1;
        for (long r = from; step > 0 ? r <= to : r >= to; r += step)
            if (g->getItemString(r, "a") == a && g->getItemString(r, "b") == b) return r;
        return 0;
    };
    for (int round = 0; round < 300; ++round) {
        long n = g->rowCount();
        switch (pick(5)) {
            case 0:
                g->setItem(1 + pick(static_cast<int>(n)), "a", Value(key(pick(kKeys))));
                break;
            case 1:
                g->setItem(1 + pick(static_cast<int>(n)), "b", Value(key(pick(2))));
                break;
            case 2:
                if (n > 50) g->deleteRow(1 + pick(static_cast<int>(n)));
                break;
            case 3: {
                long r = g->insertRow(1 + pick(static_cast<int>(n)));
                g->setItem(r, "a", Value(key(pick(kKeys))));
                break;
            }
            case 4:
                // Setting a to null takes the row's key away altogether.
                g->setItem(1 + pick(static_cast<int>(n)), "a", Value());
                break;
        }
        n = g->rowCount();
        for (int probe = 0; probe < 8; ++probe) {
            std::string a = key(pick(kKeys)), b = key(pick(2));
            long from = 1 + pick(static_cast<int>(n)), to = 1 + pick(static_cast<int>(n));
            // The first probe of each round covers the whole grid.
            if (probe == 0) from = 1, to = n;
            ASSERT_EQ(g->find("a = " + quoteLiteral(a) + " and b = " + quoteLiteral(b), from, to),
                      scan(a, b, from, to))
                << "round " << round << ": " << a << "/" << b << " from " << from << " to " << to;
        }
    }
}

// A retrieved grid holds its rows in the order they came, which the find
// index takes for their positions without a table of positions; rows added
// at the end keep it; a row inserted before others, rows deleted, discarded
// (their ids given out again) and sorted move the grid off that order. After
// each step every answer equals a plain scan.
TEST_F(GridSearch, FindAnswersByPositionAsRowsComeAndGo) {
    // The recursive query gives 200 rows, row i + 1 holding a = k(i mod 37) and b = b(i mod 3).
    auto g = gridFromText(R"Y(
name: idx3
sql: WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) SELECT 'k' || (i % 37), 'b' || (i % 3) FROM n
columns:
  - {name: a, type: char(10)}
  - {name: b, type: char(10)}
)Y");
    ASSERT_EQ(g->retrieve(), 200);
    std::mt19937 rng(5);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto scan = [&](const std::string& a, const std::string& b, long from, long to) -> long {
        long step = to < from ? -1 : 1;
        for (long r = from; step > 0 ? r <= to : r >= to; r += step)
            if (g->getItemString(r, "a") == a && g->getItemString(r, "b") == b) return r;
        return 0;
    };
    auto checkAll = [&](const char* after) {
        const long n = g->rowCount();
        // a runs up to k38: k37 and k38 are absent after the retrieve, so they answer 0 until the
        // steps below add them.
        for (int a = 0; a < 39; ++a)
            for (int b = 0; b < 3; ++b) {
                const std::string ka = "k" + std::to_string(a), kb = "b" + std::to_string(b);
                const std::string text = "a = '" + ka + "' and b = '" + kb + "'";
                long from = 1 + pick(static_cast<int>(n)), to = 1 + pick(static_cast<int>(n));
                // Every third key is checked over the whole grid.
                if (a % 3 == 0) from = 1, to = n;
                ASSERT_EQ(g->find(text, from, to), scan(ka, kb, from, to))
                    << after << ": " << text << " from " << from << " to " << to;
            }
    };
    auto append = [&](const char* a, const char* b) {
        const long r = g->insertRow(0);
        g->setItem(r, "a", Value(a));
        g->setItem(r, "b", Value(b));
    };
    checkAll("retrieved");
    // Appending at the end keeps the retrieved order.
    append("k37", "b1");
    checkAll("a row added at the end");
    // Inserting before row 100 shifts every later row down by one.
    const long middle = g->insertRow(100);
    g->setItem(middle, "a", Value("k38"));
    g->setItem(middle, "b", Value("b0"));
    checkAll("a row inserted in the middle");
    ASSERT_EQ(g->deleteRow(g->rowCount()), 1);
    checkAll("the last row deleted");
    // Discarding row 1 frees an id, which the next append takes.
    ASSERT_EQ(g->rowsDiscard(1, 1, Buffer::Primary), 1);
    append("k37", "b2");  // takes the id the discarded first row had
    checkAll("the first row discarded, a row added");
    ASSERT_EQ(g->deleteRow(5), 1);
    checkAll("a row in the middle deleted");
    g->setSort("a D, b A");
    g->sort();
    checkAll("sorted");
}

using GridEditing = GridFixture;

// Validation first, then item-changed decides: 0 stores, 1 and 2 reject.
TEST_F(GridEditing, ValidationAndItemChangedCodes) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
    int hookReturn = 0;
    int hookCalls = 0;
    std::string seenText;
    // The hook receives the typed text; its return code decides whether the value is stored.
    g->setItemChangedHook([&](long row, const std::string& col, const std::string& text) {
        ++hookCalls;
        seenText = text;
        g->setItem(row, "memo", Value("hook ran"));  // stays whatever the return code
        EXPECT_TRUE(g->acceptText().accepted);       // no re-entry inside the hook
        return hookReturn;
    });
    // Validation runs first: -1 and abc fail it with a message and code 1, and the hook never
    // runs; texts that pass reach the hook, whose 1 rejects without a message and 2 rejects with
    // code 2, while the memo it sets stays either way.
    struct Case {
        const char* text;
        int hookReturn;
        bool accepted;
        int code;
        bool messageShown;
        bool hookRuns;
        const char* stored;
    } cases[] = {
        {"5", 0, true, 0, false, true, "5"},     {"0", 0, true, 0, false, true, "0"},
        {"-1", 0, false, 1, true, false, "4.5"}, {"abc", 0, false, 1, true, false, "4.5"},
        {"6", 1, false, 1, false, true, "4.5"},  {"7", 2, false, 2, false, true, "4.5"},
    };
    for (const auto& c : cases) {
        // Each case starts from real_qty 4.5 and an empty memo, so the stored value shows whether
        // the text was taken.
        g->setItem(2, "real_qty", Value(dec("4.5")));
        g->setItem(2, "memo", Value());
        hookReturn = c.hookReturn;
        hookCalls = 0;
        EditResult r = g->setText(2, "real_qty", c.text);
        EXPECT_EQ(r.accepted, c.accepted) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(!r.message.empty(), c.messageShown) << c.text;
        EXPECT_EQ(hookCalls, c.hookRuns ? 1 : 0) << c.text;
        EXPECT_EQ(g->getItem(2, "real_qty").toDecimal(), dec(c.stored)) << c.text;
        EXPECT_EQ(g->getItemString(2, "memo"), c.hookRuns ? "hook ran" : "") << c.text;
    }
    // Accept-text of a pending edit runs the same checks; a rejected text stays pending.
    hookReturn = 0;
    // setEditText leaves the text pending in the column; acceptText puts it through the same
    // checks as setText.
    g->setEditText(1, g->columnIndex("real_qty"), "-3");
    EXPECT_FALSE(g->acceptText().accepted);
    // The rejected text stays pending for correction.
    EXPECT_EQ(g->pendingText(), "-3");
    g->setEditText(1, g->columnIndex("real_qty"), "3");
    EXPECT_TRUE(g->acceptText().accepted);
    EXPECT_EQ(seenText, "3");
    // Accepted text leaves nothing pending.
    EXPECT_FALSE(g->pendingText());
    // Protected columns take no typing; setItem from code still works.
    EXPECT_FALSE(g->setText(1, "stock_qty", "1").accepted);
    EXPECT_EQ(g->setItem(1, "stock_qty", Value("1")), 1);
}

TEST_F(GridEditing, EditStyleShapesTheText) {
    auto g = grid("ic_d_check_form_master");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 1);
    // Radio buttons take the display or the value; the display text reads back.
    EXPECT_TRUE(g->setText(1, "check_flag", "复查").accepted);
    EXPECT_EQ(g->getItemString(1, "check_flag"), "1");
    EXPECT_EQ(g->getItemDisplay(1, "check_flag"), "复查");
    // Edit limit: at most 6 characters for the warehouse.
    EXPECT_TRUE(g->setText(1, "branch_no", "12345678").accepted);
    EXPECT_EQ(g->getItemString(1, "branch_no"), "123456");
    long row = g->insertRow(0);
    // New rows take each column's initial value.
    EXPECT_EQ(g->getItemString(row, "approve_flag"), "0");
    EXPECT_EQ(g->getItemString(row, "check_flag"), "0");
}

using GridProperties = GridFixture;

TEST_F(GridProperties, DescribeAndModify) {
    auto g = grid("ic_d_check_form_master");
    // "?" answers a property that has no value, "!" an unknown object or property.
    struct Case {
        const char* property;
        const char* value;
    } cases[] = {
        {"t_title.text", "盘点录入单"},
        {"cb_compare.text", "复查比较"},
        {"cb_compare.visible", "1"},
        {"check_flag.initial", "0"},
        {"check_date.initial", "?"},
        {"sheet_no.tag", "nn"},
        {"other.tag", "?"},
        {"sheet_no.coltype", "char(14)"},
        {"oper_date.coltype", "datetime"},
        {"other_t.text", "批次:"},
        {"approve_flag.visible", "0"},
        {"datawindow.readonly", "no"},
        {"nosuch.visible", "!"},
        {"sheet_no.nosuch", "!"},
    };
    for (const auto& c : cases) EXPECT_EQ(g->describe(c.property), c.value) << c.property;
    // Several properties in one call answer one line each.
    EXPECT_EQ(g->describe("sheet_no.tag other.tag"), "nn\n?");
    // The object list names texts, buttons and columns alike.
    std::string objects = g->describe("datawindow.objects");
    for (const char* name :
         {"t_title", "cb_compare", "cb_notcheck", "cb_recheck_sysstock", "sheet_no", "check_flag"})
        EXPECT_NE(objects.find(name), std::string::npos) << name;

    // One modify can set several properties; Protect='1' stops typing into the column.
    EXPECT_EQ(g->modify("cb_compare.Visible='0' t_title.Text='复查单' other.Protect='1'"), "");
    EXPECT_EQ(g->describe("cb_compare.visible"), "0");
    EXPECT_EQ(g->describe("t_title.text"), "复查单");
    EXPECT_TRUE(g->columnProtected(g->columnIndex("other")));
    // ~' escapes a quote inside the quoted value.
    EXPECT_EQ(g->modify("t_title.Text='it~'s'"), "");
    EXPECT_EQ(g->describe("t_title.text"), "it's");
    EXPECT_EQ(g->modify("datawindow.readonly=yes"), "");
    EXPECT_EQ(g->describe("datawindow.readonly"), "yes");
    // A changed initial value applies to rows inserted after the change.
    EXPECT_EQ(g->modify("check_flag.initial='1'"), "");
    EXPECT_EQ(g->getItemString(g->insertRow(0), "check_flag"), "1");
    // An error changes nothing.
    EXPECT_NE(g->modify("t_title.Text='x' nosuch.Visible='0'"), "");
    // The refused modify's first assignment was valid, yet the title keeps its earlier text.
    EXPECT_EQ(g->describe("t_title.text"), "it's");
    // A column's type cannot be changed, and a malformed expression is refused.
    EXPECT_NE(g->modify("sheet_no.coltype='long'"), "");
    EXPECT_NE(g->modify("other.visible='if(('"), "");
}

using GridFiles = GridFixture;

TEST_F(GridFiles, SaveAsCsvAndTextAndImport) {
    auto g = gridFromText(R"Y(
name: io
sql: SELECT item_no, item_name, price FROM bi_t_item_info WHERE 0
columns:
  - {name: item_no, type: char(13)}
  - {name: item_name, type: char(40)}
  - {name: price, type: decimal(2)}
)Y");
    ASSERT_EQ(g->retrieve(), 0);
    long r = g->insertRow(0);
    g->setItem(r, "item_no", Value("A1"));
    g->setItem(r, "item_name", Value("苹果, \"red\"\nbig"));
    g->setItem(r, "price", Value("3.5"));
    r = g->insertRow(0);
    g->setItem(r, "item_no", Value("A2"));
    // CSV quotes a field holding a comma, a quote or a line break and doubles its quotes; records
    // end in CRLF, and null items are empty fields.
    EXPECT_EQ(g->saveAsText(SaveAsFormat::Csv, true),
              "item_no,item_name,price\r\nA1,\"苹果, \"\"red\"\"\nbig\",3.5\r\nA2,,\r\n");
    // The text format separates fields with tabs, ends lines with LF and writes the embedded line
    // break as a space.
    EXPECT_EQ(g->saveAsText(SaveAsFormat::Text, false), "A1\t苹果, \"red\" big\t3.5\nA2\t\t\n");

    auto in = gridFromText(R"Y(
name: io2
sql: SELECT item_no, item_name, price FROM bi_t_item_info WHERE 0
columns:
  - {name: item_no, type: char(13)}
  - {name: item_name, type: char(40)}
  - {name: price, type: decimal(2)}
)Y");
    // The first line is read as a heading, not a row; CRLF and LF both end lines, a short line
    // leaves its missing items empty, and a blank line adds nothing, so two rows.
    EXPECT_EQ(in->importText("item_no\titem_name\tprice\nB1\t梨\t2.345\r\nB2\n\n"), 2);
    // 2.345 rounds to the column's two places, 2.35.
    EXPECT_EQ(in->getItem(1, "price"), Value(dec("2.35")));
    EXPECT_EQ(in->getRowStatus(2), RowStatus::NewModified);
    // A value that does not convert fails the whole import, and the message names its line.
    EXPECT_LT(in->importText("C1\tx\tnot a number\n"), 0);
    EXPECT_NE(in->lastError().find("line 1"), std::string::npos);
    // A line with more fields than the grid has columns is refused.
    EXPECT_LT(in->importText("C1\tx\t1\tone too many\n"), 0);
    EXPECT_EQ(in->rowCount(), 2);  // nothing added by the failed imports
}

// The files a grid's rows are saved as: CSV in UTF-8 begins with the
// byte-order mark (a spreadsheet program then reads the Chinese texts right),
// CSV in GBK holds the same text in GBK, the workbook is a zip file; none has
// a heading line when none is asked for.
TEST_F(GridFiles, SaveAsFilesInUtf8GbkAndAWorkbook) {
    auto g = gridFromText(R"Y(
name: io3
sql: SELECT item_no, item_name, price FROM bi_t_item_info WHERE 0
columns:
  - {name: item_no, type: char(13)}
  - {name: item_name, type: char(40)}
  - {name: price, type: decimal(2)}
)Y");
    ASSERT_EQ(g->retrieve(), 0);
    const long r = g->insertRow(0);
    g->setItem(r, "item_no", Value("A1"));
    g->setItem(r, "item_name", Value("苹果"));
    g->setItem(r, "price", Value("3.5"));
    const std::string dir = ::testing::TempDir();
    // Reads the file byte for byte, so the byte-order mark and the line ends are compared exactly.
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(g->saveAs(dir + "/rows.csv", SaveAsFormat::Csv, false));
    EXPECT_EQ(read(dir + "/rows.csv"),
              "\xEF\xBB\xBF"
              "A1,苹果,3.5\r\n");
    ASSERT_TRUE(g->saveAs(dir + "/rows_gbk.csv", SaveAsFormat::CsvGbk, false));
    EXPECT_EQ(read(dir + "/rows_gbk.csv"), "A1,\xC6\xBB\xB9\xFB,3.5\r\n");  // 苹果 in GBK
    ASSERT_TRUE(g->saveAs(dir + "/rows.xlsx", SaveAsFormat::Xlsx, false));
    // A zip file begins with the bytes PK.
    EXPECT_EQ(read(dir + "/rows.xlsx").substr(0, 2), "PK");
}

TEST_F(GridFiles, DropDownChildDisplay) {
    auto g = gridFromText(R"Y(
name: dd
sql: SELECT item_no, unit_no FROM bi_t_item_info ORDER BY item_no
columns:
  - {name: item_no, type: char(13)}
  - name: unit_no
    type: char(4)
    edit: {style: dropdown, child: ic_d_check_zhuangui_item, display: item_no, data: item_no}
)Y");
    ASSERT_EQ(g->retrieve(), 3);
    // getChild answers the drop-down column's child grid, the same grid on every call.
    auto found = g->getChild("unit_no");
    ASSERT_TRUE(found) << found.message();
    ResultGrid* child = *found;
    EXPECT_EQ(child, g->getChild("unit_no").value());
    // A column without a drop-down has no child.
    EXPECT_FALSE(g->getChild("item_no"));
    EXPECT_EQ(child->retrieve(), 0);
    EXPECT_EQ(g->getItemDisplay(1, "unit_no"), "kg");
}
