/*
 * Sets up a fresh schema database for supplier settlement tests, adds four suppliers and six
 * items, and provides helpers that write each kind of movement the engine reads. Flow rows go to
 * ic_t_flow, one-line documents and wholesale sheets go to a master table plus a detail table
 * sharing the sheet number, and earlier results go to ic_t_fifo. Every helper inserts through the
 * fixture's tx_, and numeric text goes through dec, so a null pointer becomes SQL NULL. collect
 * fills one empty SupResult per supplier, runs the engine's collection and then, by default, the
 * carry-forward. plain renders Num and Text values as fixed text for comparison.
 */
#pragma once
// A fresh database with the whole schema and helpers that write the
// movements a supplier settlement reads: stock flow rows, approved (or not)
// stock documents and wholesale sheets, stored results of a period.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "settle_core/num.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_period.h"
#include "tests/status_assert.h"
#include "tests/support/schema_fixture.h"

namespace supplier::testing {

// The source definitions of the tree, as the application finds them.
inline DefinitionLookup sourceDefinitions() {
    // Built once per process from the source tree and shared by every test. The lambda reaches the
    // static directly, so it captures nothing.
    static const host::dataview::Registry registry(JXC_SOURCE_DIR);
    return [](const std::string& name) { return registry.find(name); };
}

// A null Num shows as "null". Any other value is rounded to four places and normalized, so a
// computed 15.0000 compares as "15".
inline std::string plain(const Num& n) {
    return n ? n->rounded(4).normalized().toString() : "null";
}
inline std::string plain(const Text& t) {
    return t ? *t : "null";
}
// Precondition: text must parse, since the parse result is dereferenced unchecked.
inline Num num(const char* text) {
    return *host::Decimal::parse(text);
}

class SupFixture : public testing_support::SchemaTest {
  protected:
    // Skips the seeding if the schema setup failed or was skipped, so no inserts run against a
    // missing database.
    void SetUp() override {
        SchemaTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // S_1 and SX1 let the pattern test show that "_" is matched literally. Each item's sup_no
        // is its main supplier.
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S001', 'S', '甲供应商'), ('S002', 'S', '乙供应商'), ('S_1', 'S', '丙'), ('SX1', "
            "'S', '丁');"
            "INSERT INTO bi_t_item_info (item_no, item_name, sup_no, price, sale_price) VALUES "
            "('I001', '商品一', 'S001', 2, 3), ('I002', '商品二', 'S001', 5, 8), "
            "('I003', '商品三', 'S002', 4, 6), ('I''Q', '引号商品', 'S001', 1, 2), "
            "('I_1', '丙商品', 'S_1', 1, 2), ('IX1', '丁商品', 'SX1', 1, 2);");
    }

    // On failure, the driver's error text is attached to the assertion.
    void sql(const std::string& text) {
        ASSERT_EQ(tx_->executeScript(text), host::db::kSqlOk) << tx_->sqlerrtext();
    }

    // db may be null and is then stored as NULL; the collect test uses this for a transfer with no
    // direction. Each test uses a single default voucher unless it passes another.
    void flow(const char* trans, const char* db, const char* branch, const char* sup,
              const char* item, const char* date, const char* qty, const char* inPrice,
              const char* salePrice, const char* amount, const char* voucher = "V0000000000001") {
        // ASSERT inside a void helper ends only this helper on failure; the calling test keeps
        // running.
        ASSERT_EQ(tx_->execute(
                      "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, "
                      "item_no, oper_date, real_qty, in_price, sale_price, sheet_amount) VALUES "
                      "(:v, :t, :d, :b, :s, :i, :dt, :q, :ip, :sp, :a)",
                      {{"v", host::Value(voucher)},
                       {"t", host::Value(trans)},
                       {"d", db ? host::Value(db) : host::Value()},
                       {"b", host::Value(branch)},
                       {"s", host::Value(sup)},
                       {"i", host::Value(item)},
                       {"dt", host::Value(date)},
                       {"q", dec(qty)},
                       {"ip", dec(inPrice)},
                       {"sp", dec(salePrice)},
                       {"a", dec(amount)}}),
                  host::db::kSqlOk)
            << tx_->sqlerrtext();
    }

    // A stock document of one line.
    void document(const char* sheet, const char* trans, const char* db, const char* branch,
                  const char* sup, const char* approve, const char* date, const char* item,
                  const char* qty, const char* price, const char* amount) {
        // Master before detail, linked by sheet number. approve is stored as given, so a test can
        // write unapproved documents.
        ASSERT_EQ(tx_->execute(
                      "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
                      "supcust_no, approve_flag, oper_date) VALUES (:s, :t, :d, :b, :c, :a, :dt)",
                      {{"s", host::Value(sheet)},
                       {"t", host::Value(trans)},
                       {"d", host::Value(db)},
                       {"b", host::Value(branch)},
                       {"c", host::Value(sup)},
                       {"a", host::Value(approve)},
                       {"dt", host::Value(date)}}),
                  host::db::kSqlOk);
        ASSERT_EQ(
            tx_->execute(
                "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
                "sub_amount) VALUES (:s, :i, :q, :p, :a)",
                {{"s", host::Value(sheet)},
                 {"i", host::Value(item)},
                 {"q", dec(qty)},
                 {"p", dec(price)},
                 {"a", dec(amount)}}),
            host::db::kSqlOk);
    }

    // A wholesale sheet of one line.
    void wholesale(const char* sheet, const char* branch, const char* approve, const char* date,
                   const char* item, const char* qty, const char* money) {
        // Same master-then-detail pattern for a one-line wholesale sheet.
        ASSERT_EQ(tx_->execute(
                      "INSERT INTO sm_t_salesheet (sheet_no, branch_no, approve_flag, oper_date) "
                      "VALUES (:s, :b, :a, :dt)",
                      {{"s", host::Value(sheet)},
                       {"b", host::Value(branch)},
                       {"a", host::Value(approve)},
                       {"dt", host::Value(date)}}),
                  host::db::kSqlOk);
        ASSERT_EQ(
            tx_->execute(
                "INSERT INTO sm_t_salesheet_detail (sheet_no, item_no, sale_qnty, sale_money) "
                "VALUES (:s, :i, :q, :m)",
                {{"s", host::Value(sheet)},
                 {"i", host::Value(item)},
                 {"q", dec(qty)},
                 {"m", dec(money)}}),
            host::db::kSqlOk);
    }

    // A stored result row of a period (for the carry-forward).
    void stored(const char* ym, const char* sup, const char* branch, const char* item,
                const char* settleQty, const char* settleAmt, const char* avgPrice) {
        // ym is stored as issue_date. The collect tests write "202610" rows as the openings of a
        // 202611 run.
        ASSERT_EQ(tx_->execute(
                      "INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, settle_qty, "
                      "settle_amt, avg_inprice) VALUES (:s, :b, :i, :ym, :q, :a, :p)",
                      {{"s", host::Value(sup)},
                       {"b", host::Value(branch)},
                       {"i", host::Value(item)},
                       {"ym", host::Value(ym)},
                       {"q", dec(settleQty)},
                       {"a", dec(settleAmt)},
                       {"p", dec(avgPrice)}}),
                  host::db::kSqlOk);
    }

    // A null pointer gives a NULL Value; any other text must parse as a decimal.
    static host::Value dec(const char* text) {
        if (!text) return host::Value();
        return host::Value(*host::Decimal::parse(text));
    }

    // Empty from and to accept the whole month. If readPeriod refuses, the failure is recorded and
    // 202611 is returned so the test can still go on.
    settle::Period period(const char* ym = "202611", const char* from = "", const char* to = "") {
        auto p = readPeriod(ym, from, to);
        EXPECT_TRUE(p) << p.message();
        return p ? *p : *settle::Period::parse("202611");
    }

    // Runs the collection (and the carry-forward) for the suppliers given.
    SupResults collect(std::initializer_list<const char*> sups, const SupOptions& options = {},
                       const char* ym = "202611", bool carry = true) {
        // Results are keyed by supplier number and stamped with the period code before the engine
        // fills them.
        settle::Period p = period(ym);
        SupResults results;
        for (const char* s : sups) results.emplace(s, SupResult(s, p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot return from a function that
        // returns a value.
        EXPECT_OK(engine.collect(p, options, results));
        if (carry) {
            EXPECT_OK(engine.carryForward(p, results));
        }
        return results;
    }

    // find gives a negative index when no row matches, which becomes nullptr.
    static const SupRow* row(const SupResult& r, const char* branch, const char* item) {
        long i = r.find(branch, item);
        return i < 0 ? nullptr : &r[static_cast<size_t>(i)];
    }
};

}  // namespace supplier::testing
