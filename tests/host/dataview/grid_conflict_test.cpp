// The checked update: a grid whose definition checks what is stored writes a
// row only as it was read. A row another workstation changed or deleted since
// the retrieve refuses the whole update, saying in Chinese which row and what
// changed; a value set again to what it was is not written (it overwrites
// nobody); and what the grid compares with is what the database stores, so
// that rounding, seconds or the table's defaults never read as a change.
#include "grid_fixture.h"

using host::db::kSqlOk;

using namespace dvtest;

namespace {

const char* kTargetView = R"Y(
name: targets
sql: |
  SELECT branch_no, item_no, min_qty, max_qty, display_flag, stamp FROM t_target
   ORDER BY branch_no, item_no
columns:
  - {name: branch_no, db: t_target.branch_no, type: char(6), label: 仓库}
  - {name: item_no, db: t_target.item_no, type: char(13), label: "商品编码:"}
  - {name: min_qty, db: t_target.min_qty, type: decimal(2), label: 最小库存量}
  - {name: max_qty, db: t_target.max_qty, type: decimal(2), label: 最大库存量}
  - {name: display_flag, db: t_target.display_flag, type: char(1)}
  - {name: stamp, db: t_target.stamp, type: datetime, label: 修改时间}
update:
  table: t_target
  keys: [branch_no, item_no]
  updatable: [branch_no, item_no, min_qty, max_qty, display_flag, stamp]
  where: WHERE_MODE
  key_in_place: true
)Y";

class GridConflict : public GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        if (HasFatalFailure()) return;
        // Quantities stored with more places than the grid shows: read, they
        // round to the column's two.
        ASSERT_EQ(tx->executeScript(
                      "CREATE TABLE t_target (branch_no TEXT, item_no TEXT, min_qty NUMERIC, "
                      "max_qty NUMERIC, display_flag TEXT DEFAULT '1', stamp TEXT, "
                      "PRIMARY KEY (branch_no, item_no));"
                      "INSERT INTO t_target VALUES ('000001', 'I001', 5, 20, '1', "
                      "'2026-03-01 09:00:00'), ('000002', 'I001', 3.004, 10.0049, '1', NULL);"),
                  kSqlOk)
            << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    std::unique_ptr<ResultGrid> targets(const std::string& mode = "key_and_updatable") {
        std::string text = kTargetView;
        text.replace(text.find("WHERE_MODE"), 10, mode);
        auto g = gridFromText(text);
        EXPECT_EQ(g->retrieve({}), 2) << g->lastError();
        return g;
    }
    // What another workstation commits meanwhile.
    void elsewhere(const std::string& sql) {
        ASSERT_EQ(tx->execute(sql), kSqlOk) << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    std::string stored() {
        auto cursor = tx->declare(
            "SELECT branch_no, item_no, min_qty, max_qty, display_flag FROM t_target ORDER BY 1, "
            "2");
        EXPECT_EQ(cursor.open(), kSqlOk);
        std::string out;
        std::vector<Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) {
            for (const auto& v : row) out += v.toString() + "|";
            out += "\n";
        }
        return out;
    }
};

TEST_F(GridConflict, ARowChangedOrDeletedElsewhereRefusesTheUpdateSayingWhatChanged) {
    struct Case {
        const char* name;
        const char* other;  // what the other workstation commits
        std::function<void(ResultGrid&)> mine;
        const char* says;  // "" when the update goes through
    } cases[] = {
        {"the same cell", "UPDATE t_target SET max_qty = 15 WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(1, "max_qty", Value(25)); },
         "第1行（仓库 000001，商品编码 I001）已被其他工作站修改：“最大库存量”由20改为15。"},
        {"another cell of the row", "UPDATE t_target SET max_qty = 15 WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(1, "min_qty", Value(18)); },
         "第1行（仓库 000001，商品编码 I001）已被其他工作站修改：“最大库存量”由20改为15。"},
        {"three cells, one without a label",
         "UPDATE t_target SET max_qty = 15, display_flag = '0', stamp = '2026-03-02 08:00:00' "
         "WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(1, "min_qty", Value(6)); },
         "第1行（仓库 000001，商品编码 I001）已被其他工作站修改：“最大库存量”由20改为15，"
         "“修改时间”由2026-03-01 09:00:00改为2026-03-02 08:00:00，以及其他内容。"},
        {"deleted, then changed here", "DELETE FROM t_target WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(1, "max_qty", Value(25)); },
         "第1行（仓库 000001，商品编码 I001）已被其他工作站删除。"},
        {"changed, then deleted here",
         "UPDATE t_target SET max_qty = 15 WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.deleteRow(1); },
         "删除的一行（仓库 000001，商品编码 I001）已被其他工作站修改：“最大库存量”由20改为15。"},
        {"its key moved", "UPDATE t_target SET item_no = 'I009' WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(1, "max_qty", Value(25)); },
         "第1行（仓库 000001，商品编码 I001）已被其他工作站删除。"},
        {"another row", "UPDATE t_target SET max_qty = 15 WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(2, "max_qty", Value(12)); }, ""},
        {"the same value written back",
         "UPDATE t_target SET max_qty = 20 WHERE branch_no = '000001'",
         [](ResultGrid& g) { g.setItem(1, "max_qty", Value(25)); }, ""},
        // Set again to what was read: nothing to write, nobody overwritten.
        {"set to what was read", "UPDATE t_target SET max_qty = 15 WHERE branch_no = '000001'",
         [](ResultGrid& g) {
             g.setItem(1, "max_qty", Value(20));
             g.setItem(1, "min_qty", Value(5));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            tx->executeScript(
                "DELETE FROM t_target; INSERT INTO t_target VALUES ('000001', 'I001', 5, 20, "
                "'1', '2026-03-01 09:00:00'), ('000002', 'I001', 3.004, 10.0049, '1', NULL);"),
            kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
        auto g = targets();
        elsewhere(c.other);
        const std::string afterOther = stored();
        c.mine(*g);
        const int rc = g->update(*tx);
        if (std::string(c.says).empty()) {
            EXPECT_EQ(rc, 1) << tx->sqlerrtext();
            ASSERT_EQ(tx->commit(), kSqlOk);
            EXPECT_EQ(scalar("SELECT max_qty FROM t_target WHERE branch_no = '000001'")
                          .toDecimal()
                          ->normalized()
                          .toString(),
                      std::string(c.name) == "the same value written back" ? "25" : "15");
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_TRUE(failedRowChanged(*tx));
            EXPECT_EQ(tx->sqldbcode(), kRowChangedCode);
            EXPECT_EQ(tx->sqlerrtext(), c.says);
            EXPECT_EQ(g->lastError(), c.says);
            tx->rollback();
            EXPECT_EQ(stored(), afterOther);  // nothing of the refused update
            // The rows stay as the operator left them, for another look.
            EXPECT_TRUE(g->modifiedCount() > 0 || g->deletedCount() > 0);
        }
    }
}

TEST_F(GridConflict, KeyModeRefusesARowDeletedElsewhereInChinese) {
    auto g = targets("key");
    elsewhere("DELETE FROM t_target WHERE branch_no = '000001'");
    g->setItem(1, "max_qty", Value(25));
    EXPECT_EQ(g->update(*tx), -1);
    EXPECT_TRUE(failedRowChanged(*tx));
    EXPECT_EQ(tx->sqlerrtext(), "第1行（仓库 000001，商品编码 I001）已被其他工作站删除或修改。");
    tx->rollback();
}

TEST_F(GridConflict, WhatIsComparedIsWhatTheDatabaseStores) {
    auto g = targets();
    // Row 2 holds 3.004 and 10.0049 as stored, 3.00 and 10.00 as read; a
    // change of it is no conflict with itself.
    g->setItem(2, "min_qty", Value(4));
    // A time set to the microsecond is stored to the second.
    g->setItem(1, "stamp", Value(*DateTime::parse("2026-03-15 10:30:00.250000")));
    // A new row leaves display_flag to the table's default.
    const long added = g->insertRow(0);
    g->setItem(added, "branch_no", Value("000003"));
    g->setItem(added, "item_no", Value("I002"));
    g->setItem(added, "max_qty", Value(7));
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    g->resetUpdate();
    // The new row holds the default the database gave it.
    EXPECT_EQ(g->getItemString(added, "display_flag"), "1");

    // The next save of the same rows finds them as stored.
    g->setItem(1, "max_qty", Value(30));
    g->setItem(2, "max_qty", Value(11));
    g->setItem(added, "min_qty", Value(1));
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(stored(), "000001|I001|5|30|1|\n000002|I001|4|11|1|\n000003|I002|1|7|1|\n");
}

TEST_F(GridConflict, AValueSetAgainUnchangedIsNotWritten) {
    auto g = targets();
    for (long r = 1; r <= g->rowCount(); ++r)
        for (const char* column : {"min_qty", "max_qty", "display_flag"})
            g->setItem(r, column, g->getItem(r, column));
    const Value before = scalar("SELECT total_changes()");
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(scalar("SELECT total_changes()"), before);
    // Read as 10.00, stored as 10.0049: not rewritten to the rounded value.
    EXPECT_EQ(scalar("SELECT max_qty FROM t_target WHERE branch_no = '000002'").toString(),
              "10.0049");
}

TEST_F(GridConflict, AFailedCheckIsADatabaseFailureNotAConflict) {
    auto g = targets();
    g->setItem(1, "max_qty", Value(25));
    tx->faults().failNthStatement(1);  // the read of the stored row
    EXPECT_EQ(g->update(*tx), -1);
    tx->faults().clear();
    EXPECT_FALSE(failedRowChanged(*tx));
    EXPECT_EQ(tx->sqldbcode(), db::FaultInjector::kInjectedCode);
    tx->rollback();
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
}

// A definition reads: SQL that writes is refused as the file loads, and a
// statement put in its place at run time is refused as it is retrieved.
TEST_F(GridConflict, ADefinitionWhoseSqlWritesIsNeverRun) {
    struct Case {
        const char* sql;
        bool loads;
    } cases[] = {
        {"DELETE FROM t_target RETURNING branch_no", false},
        {"WITH gone AS (SELECT 1) DELETE FROM t_target RETURNING branch_no", false},
        {"INSERT INTO t_target (branch_no) VALUES ('x') RETURNING branch_no", false},
        {"REPLACE INTO t_target (branch_no) VALUES ('x')", false},
        {"SELECT branch_no FROM t_target; DROP TABLE t_target", false},
        {"SELECT replace(branch_no, '0', '') AS branch_no FROM t_target", true},
        {"SELECT 'DELETE FROM x' AS branch_no FROM t_target -- UPDATE", true},
        {"SELECT branch_no AS branch_no FROM t_target /* delete */ WHERE item_no <> 'update'",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string text = std::string("name: x\nsql: \"") + c.sql +
                                 "\"\ncolumns:\n  - {name: branch_no, type: char(6)}\n";
        auto loaded = loadDefinition(text, "views/test/x.yaml");
        EXPECT_EQ(loaded.ok(), c.loads) << loaded.message();
        if (!c.loads) {
            EXPECT_NE(loaded.message().find("x.yaml:2:"), std::string::npos) << loaded.message();
        }
    }

    // The statement of a loaded definition replaced at run time.
    auto g = targets();
    EXPECT_EQ(g->modify("DataWindow.Table.Select='WITH x AS (SELECT 1) DELETE FROM t_target "
                        "RETURNING branch_no, item_no, min_qty, max_qty, display_flag, stamp'"),
              "");
    EXPECT_EQ(g->retrieve({}), -1);
    EXPECT_EQ(g->lastError(), "数据窗口targets的语句会修改数据库，不能检索（只能是查询语句）");
    tx->rollback();
    EXPECT_EQ(scalar("SELECT count(*) FROM t_target"), Value(int64_t{2}));
}

}  // namespace
