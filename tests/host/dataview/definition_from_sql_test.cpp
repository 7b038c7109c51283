// A definition made from a query at run time: typed columns, bound named
// arguments, retrieve and find through a result grid, refused statements.

#include <gtest/gtest.h>

#include "host/dataview/definition_from_sql.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"

using host::db::kSqlOk;

namespace {

using host::Value;
using host::dataview::ColumnType;
using host::dataview::ResultGrid;

// Each test gets a fresh in-memory database holding three stock rows, two in branch 000001 and one
// in 000002, committed before the test queries them.
class DefinitionFromSql : public ::testing::Test {
  protected:
    void SetUp() override {
        // valueOr(nullptr) turns a failed connection into a null pointer, which the next assertion
        // stops on.
        tx_ = host::db::Transaction::connect(":memory:").valueOr(nullptr);
        ASSERT_TRUE(tx_);
        // The doubled quote in 'B''X' stores item_no B'X; that row is later found by the grid's
        // own quote escape.
        ASSERT_EQ(tx_->executeScript(
                      "CREATE TABLE stock (branch_no char(6), item_no varchar(13), "
                      "stock_qty numeric(16,4), moved datetime, lines integer);"
                      "INSERT INTO stock VALUES ('000001', 'A', 2.5, '2026-03-01 08:00:00', 1), "
                      "('000001', 'B''X', 0, NULL, 2), ('000002', 'A', 9, NULL, 3);"),
                  kSqlOk)
            << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }
    std::unique_ptr<host::db::Transaction> tx_;
};

TEST_F(DefinitionFromSql, ColumnsAreTypedFromTheTableAndArgumentsAreBound) {
    // The query mixes plain table columns, an expression under an alias and one named argument,
    // :as_branch_no.
    auto made = host::dataview::definitionFromSql(
        *tx_,
        "SELECT item_no, stock_qty, moved, lines, stock_qty * 2 AS twice "
        "FROM stock WHERE branch_no = :as_branch_no ORDER BY item_no");
    ASSERT_TRUE(made) << made.message();
    const auto def = *made;
    // The argument is recorded by its name without the leading colon.
    ASSERT_EQ(def->arguments.size(), 1u);
    EXPECT_EQ(def->arguments[0].name, "as_branch_no");
    ASSERT_EQ(def->columns.size(), 5u);
    // Types follow the table's declared types: varchar(13) becomes Char 13, numeric(16,4) becomes
    // Decimal with size 4, datetime becomes DateTime, and integer becomes Long.
    EXPECT_EQ(def->columns[0].type.toString(), ColumnType({ColumnType::Char, 13}).toString());
    EXPECT_EQ(def->columns[1].type.kind, ColumnType::Decimal);
    EXPECT_EQ(def->columns[1].type.size, 4);
    EXPECT_EQ(def->columns[2].type.kind, ColumnType::DateTime);
    EXPECT_EQ(def->columns[3].type.kind, ColumnType::Long);
    EXPECT_EQ(def->columns[4].name, "twice");
    // A definition made this way is read-only and has no update table.
    EXPECT_TRUE(def->readOnly);
    EXPECT_TRUE(def->update.table.empty());

    ResultGrid grid(def);
    grid.setTransaction(tx_.get());
    // The argument is a bound value: a quote in it is data, not SQL.
    EXPECT_EQ(grid.retrieve({Value("000001' OR '1'='1")}), 0);
    // Rows are numbered from 1, and ORDER BY puts A first and B'X second.
    ASSERT_EQ(grid.retrieve({Value("000001")}), 2);
    EXPECT_EQ(grid.getItemString(1, "item_no"), "A");
    EXPECT_EQ(grid.getItemDecimal(1, "stock_qty")->normalized().toString(), "2.5");
    // In the find expression, ~' stands for a quote inside the literal, so this matches B'X; the
    // search covers rows 1 to 2.
    EXPECT_EQ(grid.find("item_no='B~'X'", 1, 2), 2);
    EXPECT_EQ(grid.getItemDecimal(2, "stock_qty")->isZero(), true);
}

// These are refused for, in order: an unknown table, a statement that is not a SELECT, a column
// name used twice, and a positional placeholder.
TEST_F(DefinitionFromSql, StatementsThatAreNotQueriesAreRefused) {
    for (const char* sql :
         {"SELECT nothing FROM nowhere", "DELETE FROM stock", "SELECT item_no, item_no FROM stock",
          "SELECT item_no FROM stock WHERE branch_no = ?"}) {
        SCOPED_TRACE(sql);
        const auto def = host::dataview::definitionFromSql(*tx_, sql);
        EXPECT_FALSE(def);
        EXPECT_FALSE(def.message().empty());
    }
    // The count is still 3, so the refused DELETE never ran.
    EXPECT_EQ(
        tx_->selectValue("SELECT count(*) FROM stock").value().value_or(host::Value()).toInteger(),
        3);
}

}  // namespace
