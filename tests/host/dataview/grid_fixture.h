/*
 * Each test gets a fresh in-memory database holding the item, class and count-sheet tables. It
 * seeds sheet PD0001 with three detail rows and adds one detail row for PD0002, which an argument
 * filter must leave out. The seed is committed, so a later rollback always returns to this
 * baseline. Grids are built either from a named definition in the shared registry or from YAML
 * text, and each is bound to the fixture's transaction. Only named grids get a fixed clock.
 */
#pragma once
// A small count-sheet database and the stock-check definitions, for the grid tests.

#include <gtest/gtest.h>

#include <memory>

#include "host/dataview/definition_loader.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"

namespace dvtest {

using namespace host;
using namespace host::dataview;

// A function-local static, so one Registry rooted at JXC_SOURCE_DIR is built on first use and
// shared by every test in the process.
inline Registry& registry() {
    static Registry r(JXC_SOURCE_DIR);
    return r;
}

class GridFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        // The ASSERT above guarantees the connection opened, so the nullptr fallback is not taken
        // here and tx is non-null for the rest of SetUp.
        tx = std::move(opened).valueOr(nullptr);
        ASSERT_EQ(tx->executeScript(R"Y(
            CREATE TABLE bi_t_item_info (item_no TEXT PRIMARY KEY, item_subno TEXT, item_name TEXT,
                unit_no TEXT, item_size TEXT, sale_price NUMERIC, price NUMERIC, item_subname TEXT,
                product_area TEXT, other1 TEXT, other2 TEXT, other3 TEXT, item_clsno TEXT);
            CREATE TABLE bi_t_item_cls (item_clsno TEXT PRIMARY KEY, item_flag TEXT, counter_flag TEXT);
            CREATE TABLE ic_t_check_master (sheet_no TEXT PRIMARY KEY, approve_flag TEXT, oper_date TEXT,
                oper_id TEXT, branch_no TEXT, meno TEXT, check_date TEXT, count_no TEXT);
            CREATE TABLE ic_t_check_count (count_no TEXT PRIMARY KEY, branch_no TEXT, meno TEXT,
                begin_date TEXT, bak_date TEXT, bak_flow INTEGER);
            CREATE TABLE ic_t_check_detail (flow_id INTEGER PRIMARY KEY AUTOINCREMENT, sheet_no TEXT NOT NULL,
                item_no TEXT NOT NULL, real_qty NUMERIC, in_price NUMERIC, sale_price NUMERIC,
                stock_qty NUMERIC, balance_qty NUMERIC, memo TEXT);
            INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, sale_price, price)
                VALUES ('I1', 'S1', 'Apple', 'kg', 5.5, 3.25), ('I2', 'S2', 'Pear', 'kg', 8, 6.1),
                       ('I3', 'S3', 'Plum', 'box', 12.345, 9.87654);
            INSERT INTO ic_t_check_master VALUES ('PD0001', '0', '2026-03-01 09:00:00', '0001', '001', 'B1',
                '2026-03-01 00:00:00', 'PD0001');
            INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date)
                VALUES ('PD0001', '001', 'B1', '2026-03-01 00:00:00');
            INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, stock_qty, balance_qty)
                VALUES ('PD0001', 'I1', 10, 3.25, 5.5, 12, 0),
                       ('PD0001', 'I2', 4.5, 6.1, 8, 4.5, 0),
                       ('PD0001', 'I3', 2.00005, 9.8765, 12.345, 1, 0),
                       ('PD0002', 'I1', 1, 1, 1, 1, 0);
        )Y"),
                  host::db::kSqlOk)
            << tx->sqlerrtext();
        // The script may leave a transaction open. Committing it makes the seeded rows the state
        // that every later rollback in a test returns to.
        if (tx->inTransaction()) {
            ASSERT_EQ(tx->commit(), host::db::kSqlOk);
        }
    }

    // Loads a definition by name, so its update rules come from the registry's files. A missing
    // name is only recorded with EXPECT, so the test goes on with whatever valueOr yields.
    std::unique_ptr<ResultGrid> grid(const std::string& name) {
        auto found = registry().load(name);
        EXPECT_TRUE(found) << found.message();
        auto d = std::move(found).valueOr(nullptr);
        auto g = std::make_unique<ResultGrid>(d, &registry());
        g->setTransaction(tx.get());
        // A fixed time, so values the grid derives from the clock are the same on every run.
        g->setClock([] { return DateTime{Date{2026, 3, 15}, Time{10, 30, 0}}; });
        return g;
    }

    // Builds a grid from inline YAML, with the file name used only in load messages. Unlike
    // grid(), it sets no clock.
    std::unique_ptr<ResultGrid> gridFromText(const std::string& yaml) {
        auto loaded = loadDefinition(yaml, "test.yaml");
        EXPECT_TRUE(loaded) << loaded.message();
        auto d = std::move(loaded).valueOr(nullptr);
        auto g = std::make_unique<ResultGrid>(d, &registry());
        g->setTransaction(tx.get());
        return g;
    }

    // Reads one value from a query; an empty result becomes a null Value, so tests can compare
    // against Value() directly.
    Value scalar(const std::string& sql) {
        return tx->selectValue(sql).value().value_or(host::Value());
    }

    // Owned by the fixture; grids hold only the raw pointer, so each grid must be destroyed before
    // the fixture.
    std::unique_ptr<db::Transaction> tx;
};

}  // namespace dvtest
