#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "tests/settlement/engine_fixture.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using settlement_test::EngineTest;

class SettlementSaveTest : public EngineTest {
  protected:
    // The rows of `query`, a null written as `null`.
    std::string rows(const std::string& query, const char* null = "") {
        std::string out;
        auto cursor = tx->declare(query);
        EXPECT_EQ(cursor.open(), kSqlOk) << tx->sqlerrtext();
        std::vector<host::Value> v;
        while (cursor.fetch(v) == host::db::kSqlOk) {
            for (size_t i = 0; i < v.size(); ++i)
                out += (i ? "|" : "") + (v[i].isNull() ? std::string(null) : v[i].toString());
            out += "\n";
        }
        cursor.close();
        return out;
    }
};

TEST_F(SettlementSaveTest, DailySaveReplacesTheStoredRowsOfItsRangeOnly) {
    sql("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD1', '2024-03-01', 7), ('000001', 'OLD2', '2024-03-02', 7), "
        "('000001', 'KEEP', '2024-02-29', 7), ('000001', 'KEEP', '2024-03-03', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3.33335");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-02");
    collect(*e);
    ASSERT_OK(e->value());
    ASSERT_OK(e->save());
    EXPECT_FALSE(tx->inTransaction());
    EXPECT_EQ(rows("SELECT item_no, oper_date, in_qty, in_amt, flag, other3, start_date, end_date "
                   "FROM ic_t_jxc_daysum ORDER BY oper_date, item_no"),
              "KEEP|2024-02-29|7|0|0|||\n"
              "6901|2024-03-01|2|3.3334|0||2024-03-01|2024-03-02\n"
              "KEEP|2024-03-03|7|0|0|||\n");
}

TEST_F(SettlementSaveTest, AFailedSaveKeepsTheOldRowsAndTheNewRowsInTheBuffer) {
    sql("INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD1', '202403', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    auto e = engine(Form::Period, "2024-03-01", "2024-03-31", "202403");
    collect(*e);
    ASSERT_OK(e->value());
    tx->faults().failWritesTo("ic_t_total_inout_info");
    const host::Status saved = e->save();
    EXPECT_FALSE(saved.ok());
    tx->faults().clear();
    EXPECT_EQ(saved.message(), "injected fault");
    EXPECT_FALSE(tx->inTransaction());
    EXPECT_EQ(rows("SELECT item_no, oper_date, in_qty FROM ic_t_total_inout_info"),
              "OLD1|202403|7\n");
    EXPECT_EQ(e->buffer().size(), 1u);
    // A second save after the failure goes through.
    EXPECT_OK(e->save());
    EXPECT_EQ(rows("SELECT item_no, oper_date, in_qty FROM ic_t_total_inout_info"),
              "6901|202403|2\n");
}

// The database keeps 15 significant digits exactly: a figure of more, as
// stored (rounded to four places), fails the save before it writes anything,
// naming the warehouse, item, day and column.
TEST_F(SettlementSaveTest, AFigurePastFifteenDigitsStoresNothing) {
    sql("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD', '2024-03-01', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    struct Case {
        NumCol column;
        const char* value;
        const char* failure;  // nullptr: stored
    };
    const Case cases[] = {
        {sale_cost, "999999999999999", nullptr},
        {sale_cost, "-99999999999.9999", nullptr},
        {sale_cost, "0.00004999", nullptr},  // stored as 0
        {settle_amt, "1234567890123.45", nullptr},
        {sale_cost, "1000000000000000", "销售成本[1000000000000000]"},
        {sale_profit, "100000000000.00005", "销售毛利[100000000000.0001]"},
        {sale_cost_tax, "-1000000000000000", "含税销售成本[-1000000000000000]"},
        {pi_qty, "9223372036854775807", "验收数量[9223372036854775807]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(numColName(c.column)) + " " + c.value);
        auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
        collect(*e);
        ASSERT_OK(e->value());
        e->buffer()[0][c.column] = *host::Decimal::parse(c.value);
        const std::string before = rows("SELECT item_no FROM ic_t_jxc_daysum ORDER BY item_no");
        const host::Status saved = e->save();
        EXPECT_FALSE(tx->inTransaction());
        // A server's column (16 digits, 4 of them places) refuses a figure
        // of more than 12 digits before the point, in the database's words,
        // and the save writes nothing.
        const std::string_view digits(c.value);
        const size_t whole = digits.substr(0, digits.find('.')).find_first_not_of('-');
        if (!c.failure && testing_support::onServer() &&
            digits.substr(whole, digits.find('.') - whole).size() > 12) {
            ASSERT_FALSE(saved.ok());
            EXPECT_NE(saved.message().find("22003"), std::string::npos) << saved.message();
            EXPECT_EQ(rows("SELECT item_no FROM ic_t_jxc_daysum ORDER BY item_no"), before);
            continue;
        }
        if (!c.failure) {
            EXPECT_OK(saved);
            EXPECT_EQ(rows("SELECT count(*) FROM ic_t_jxc_daysum WHERE item_no = '6901'"), "1\n");
            continue;
        }
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.message(),
                  std::string("仓库[000001]商品[6901]日期[2024-03-01]的") + c.failure +
                      "超过15位有效数字，数据库不能精确保存，本次结算没有保存任何数据。");
        EXPECT_EQ(rows("SELECT item_no FROM ic_t_jxc_daysum ORDER BY item_no"), "6901\n");
    }
}

TEST_F(SettlementSaveTest, AFailedInsertHalfwayLeavesNothingOfTheRun) {
    sql("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD1', '2024-03-01', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    flow("A", "+", "000001", "6902", "2024-03-01 10:00:00", "2", "3");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    collect(*e);
    ASSERT_OK(e->value());
    tx->faults().failNthStatement(
        4);  // the stored keys, the delete, the first insert, then the second
    EXPECT_FALSE(e->save().ok());
    tx->faults().clear();
    EXPECT_EQ(rows("SELECT item_no FROM ic_t_jxc_daysum"), "OLD1\n");
}

// The save binds a value only where it differs from the row written before
// (the statement keeps the rest) and sorts packed keys: every row must still
// read back exactly as a plain insert of its own values writes it, whatever
// the row before held (a value, another value, null, a text) and whatever
// its key (out of order, or too long to pack).
TEST_F(SettlementSaveTest, EveryRowReadsAsAPlainInsertOfItsOwnValues) {
    // Too long to pack (on a server the column holds 13 characters at most,
    // and the key packs).
    const std::string longItem(testing_support::onServer() ? 13 : 30, 'L');
    struct Row {
        const char *branch, *item;
        const char* inQty;     // nullptr: null
        const char* saleCost;  // any number of places
        const char* other3;    // nullptr: null
        const char* memo;
    };
    const Row kRows[] = {
        {"000002", "A1", "2", "0.12345", nullptr, nullptr},
        {"000001", "A3", nullptr, "0.12345", "1.0000", "m"},
        {"000001", "A2", "1.5", "7", nullptr, "m"},
        {"000001", "A1", "1.5", "7", "1.0000", nullptr},
        {"000001", longItem.c_str(), "1.5", "0.12345678901234567890", "2.0000", "m"},
        {"000001", "A0", "-0.0001", "0", "1.0000", nullptr},
    };
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    e->startRun();
    for (const Row& r : kRows) {
        ResultRow& row = e->buffer().findOrAppend(r.branch, r.item, "2024-03-01", "2024-03-01");
        row[in_qty] = r.inQty ? Num(*host::Decimal::parse(r.inQty)) : Num();
        row[sale_cost] = *host::Decimal::parse(r.saleCost);
        row.other3 = r.other3 ? ShortText(r.other3) : ShortText(std::nullopt);
        row.memo = r.memo ? ShortText(r.memo) : ShortText(std::nullopt);
    }
    ASSERT_OK(e->save());
    const std::string query = "SELECT * FROM ic_t_jxc_daysum ORDER BY branch_no, item_no";
    const std::string saved = rows(query);
    sql("DELETE FROM ic_t_jxc_daysum;");
    // The reference: each row inserted on its own, every value bound as the
    // decimal and text bindings bind it.
    for (const ResultRow& r : e->buffer().rows()) {
        std::string cols = "branch_no, item_no, oper_date", marks = ":b, :i, :d";
        host::db::Params params{{"b", host::Value(r.branch_no)},
                                {"i", host::Value(r.item_no)},
                                {"d", host::Value(r.oper_date)}};
        for (int c = 0; c < kNumCols; ++c) {
            const std::string name = numColName(static_cast<NumCol>(c));
            cols += ", " + name;
            marks += ", :" + name;
            params.emplace_back(name, r.n[c] ? host::Value(r.n[c]->rounded(4)) : host::Value());
        }
        for (const auto& [name, text] :
             {std::pair{"memo", &r.memo}, {"other3", &r.other3}, {"flag", &r.flag}}) {
            cols += std::string(", ") + name;
            marks += std::string(", :") + name;
            params.emplace_back(name, *text ? host::Value(std::string(**text)) : host::Value());
        }
        ASSERT_EQ(tx->execute("INSERT INTO ic_t_jxc_daysum (" + cols + ") VALUES (" + marks + ")",
                              params),
                  kSqlOk)
            << tx->sqlerrtext();
    }
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(saved, rows(query));
    EXPECT_NE(saved.find(longItem), std::string::npos);
}

// A save over stored rows updates in place the rows whose key the run has,
// deletes the others and inserts the new ones: the table must read exactly
// as after a save into a table without the range's rows, every column
// included (the period table's columns the run does not fill go back to
// null), and rows outside the range stay.
struct StoredCase {
    Form form;
    const char* table;
    const char* stored;  // INSERT of the rows already there
    const char* count;   // the range's rows after the save
};

const StoredCase kStoredCases[] = {
    {Form::Daily, "ic_t_jxc_daysum",
     "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty, avg_inprice, memo, "
     "other1, other3, flag, sale_cost_tax) VALUES "
     "('000001', '6901', '2024-03-01', 99, 5, 'm', 'o1', '1.0000', '1', 8), "
     "('000001', 'GONE', '2024-03-02', 7, 1, NULL, NULL, NULL, '0', NULL), "
     "('000001', '6901', '2024-03-03', 7, 1, NULL, NULL, NULL, '0', NULL);",
     "3\n"},
    {Form::Period, "ic_t_total_inout_info",
     "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, in_qty, avg_inprice, "
     "memo, other1, flag, init_price, in_price, settle_price, cost_amt, ro_qty, ro_amt, sup_no) "
     "VALUES ('000001', '6901', '202403', 99, 5, 'm', 'o1', '1', 1, 2, 3, 4, 5, 6, 'S1'), "
     "('000001', 'GONE', '202403', 7, 1, NULL, NULL, '0', NULL, NULL, NULL, NULL, NULL, NULL, "
     "NULL), "
     "('000001', '6901', '202402', 7, 1, NULL, NULL, '0', 1, 1, 1, 1, 1, 1, 'S0');",
     "2\n"},
};

class StoredRowsTest : public SettlementSaveTest {
  protected:
    void movements() {
        flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3.33335");
        flow("I", "-", "000001", "6901", "2024-03-02 10:00:00", "1", "4");
        flow("A", "+", "000002", "6902", "2024-03-02 11:00:00", "5", "6");
    }
    std::unique_ptr<SettlementEngine> valued(Form form) {
        auto e = form == Form::Daily ? engine(Form::Daily, "2024-03-01", "2024-03-02")
                                     : engine(Form::Period, "2024-03-01", "2024-03-31", "202403");
        collect(*e);
        EXPECT_OK(e->value());
        EXPECT_OK(e->carryForward());
        return e;
    }
    std::string table(const char* name, const char* null = "") {
        return rows(
            std::string("SELECT * FROM ") + name + " ORDER BY branch_no, item_no, oper_date", null);
    }
};

TEST_F(StoredRowsTest, SavingOverStoredRowsReadsAsSavingIntoAnEmptyRange) {
    movements();
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.table);
        sql(std::string("DELETE FROM ") + c.table + ";");
        auto e = valued(c.form);
        const std::string range = c.form == Form::Daily
                                      ? "oper_date BETWEEN '2024-03-01' AND '2024-03-02'"
                                      : "oper_date = '202403'";
        // The reference: the range's rows deleted first, every row inserted.
        sql(c.stored);
        sql(std::string("DELETE FROM ") + c.table + " WHERE " + range + ";");
        ASSERT_OK(e->save());
        const std::string fresh = table(c.table);
        // The same save over the stored rows.
        sql(std::string("DELETE FROM ") + c.table + ";");
        sql(c.stored);
        ASSERT_OK(e->save());
        EXPECT_EQ(table(c.table), fresh);
        // And again over its own rows.
        ASSERT_OK(e->save());
        EXPECT_EQ(table(c.table), fresh);
        EXPECT_EQ(rows(std::string("SELECT count(*) FROM ") + c.table + " WHERE " + range),
                  c.count);
    }
}

// Whatever the stored rows of the range hold, a save leaves exactly the
// result rows: each case changes the rows a first save stored (`{T}` the
// table, `{R}` the range, `{N}` a number column the run leaves null in one
// form and fills in the other, or null in both) and saves again. On a server
// the save writes only the rows whose figures change: the stored rows it
// rewrote are counted by their row version.
struct ChangedCase {
    const char* what;
    const char* change;
    int rewritten;  // stored rows the save writes again on a server
};

const ChangedCase kChangedCases[] = {
    {"nothing changed", "", 0},
    {"one number of one row", "UPDATE {T} SET in_qty = in_qty + 1 WHERE {R} AND item_no = '6902'",
     1},
    {"a number one place off",
     "UPDATE {T} SET in_amt = in_amt + 0.0001 WHERE {R} AND item_no = '6902'", 1},
    {"a number made null", "UPDATE {T} SET in_amt = NULL WHERE {R} AND item_no = '6902'", 1},
    {"a null made a number and a number made null",
     "UPDATE {T} SET {N} = CASE WHEN {N} IS NULL THEN 0 ELSE NULL END WHERE {R} AND "
     "item_no = '6902'",
     1},
    {"a text where the row has none", "UPDATE {T} SET memo = 'x' WHERE {R} AND item_no = '6902'",
     1},
    {"an empty text where the row has none",
     "UPDATE {T} SET other1 = '' WHERE {R} AND item_no = '6902'", 1},
    {"a text changed", "UPDATE {T} SET flag = '1' WHERE {R} AND item_no = '6902'", 1},
    {"every row changed", "UPDATE {T} SET out_qty = out_qty - 1 WHERE {R}", -1},
    {"a key the run no longer has",
     "INSERT INTO {T} (branch_no, item_no, oper_date, in_qty) SELECT branch_no, 'GONE', "
     "oper_date, 1 FROM {T} WHERE {R} AND item_no = '6902'",
     0},
    {"a key not stored yet", "DELETE FROM {T} WHERE {R} AND item_no = '6902'", 0},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

TEST_F(StoredRowsTest, ASaveLeavesExactlyTheResultRowsWhateverWasStored) {
    movements();
    for (const Form form : {Form::Daily, Form::Period}) {
        const bool daily = form == Form::Daily;
        const std::string t = daily ? "ic_t_jxc_daysum" : "ic_t_total_inout_info";
        const std::string range =
            daily ? "oper_date BETWEEN '2024-03-01' AND '2024-03-02'" : "oper_date = '202403'";
        const std::string nulls = daily ? "sale_cost_tax" : "init_price";
        auto e = valued(form);
        sql("DELETE FROM " + t + ";");
        ASSERT_OK(e->save());
        const std::string saved = table(t.c_str(), "<null>");
        const int stored = std::stoi(rows("SELECT count(*) FROM " + t));
        for (const ChangedCase& c : kChangedCases) {
            SCOPED_TRACE(t + ": " + c.what);
            if (*c.change)
                sql(replaced(replaced(replaced(c.change, "{T}", t), "{R}", range), "{N}", nulls) +
                    ";");
            ASSERT_NE(table(t.c_str(), "<null>") == saved, *c.change != '\0');
            // The row version of each stored row (the server's own).
            const std::string versions =
                "SELECT branch_no || item_no || oper_date, xmin FROM " + t + " ORDER BY 1";
            const std::string before = testing_support::onServer() ? rows(versions) : "";
            ASSERT_OK(e->save());
            EXPECT_EQ(table(t.c_str(), "<null>"), saved);
            if (!testing_support::onServer()) continue;
            const std::string after = rows(versions);
            int rewritten = 0;
            for (size_t a = 0, b = 0; a < after.size() && b < before.size();) {
                const size_t ae = after.find('\n', a), be = before.find('\n', b);
                const std::string x = after.substr(a, ae - a), y = before.substr(b, be - b);
                const std::string xk = x.substr(0, x.find('|')), yk = y.substr(0, y.find('|'));
                if (xk == yk) {
                    rewritten += x != y;
                    a = ae + 1;
                    b = be + 1;
                } else if (xk < yk) {
                    a = ae + 1;
                } else {
                    b = be + 1;
                }
            }
            EXPECT_EQ(rewritten, c.rewritten < 0 ? stored : c.rewritten);
        }
    }
}

// Every statement of the save failing in turn (the read of the stored keys,
// the delete, an update, an insert, the commit) leaves the stored rows as
// they were; the sweep ends with the save that goes through.
TEST_F(StoredRowsTest, AFailureAtAnyStatementOfTheSaveLeavesTheStoredRows) {
    movements();
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.table);
        sql(std::string("DELETE FROM ") + c.table + ";");
        sql(c.stored);
        const std::string before = table(c.table);
        auto e = valued(c.form);
        int n = 1;
        for (; n < 50; ++n) {
            const int injectedBefore = tx->faults().failuresInjected();
            tx->faults().failNthStatement(n);
            const int rc = e->save().ok() ? 1 : -1;
            const bool injected = tx->faults().failuresInjected() > injectedBefore;
            tx->faults().clear();
            if (rc == 1) {
                EXPECT_FALSE(injected);
                break;
            }
            EXPECT_TRUE(injected) << n;
            EXPECT_FALSE(tx->inTransaction()) << n;
            EXPECT_EQ(table(c.table), before) << n;
        }
        EXPECT_GT(n, 5);  // keys, delete, update, inserts, commit
        EXPECT_NE(table(c.table), before);
    }
}

}  // namespace
}  // namespace settlement
