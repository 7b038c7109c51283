#pragma once
// A settlement engine over a fresh in-memory database with the real schema
// (on the PostgreSQL registration a fresh database on the server,
// tests/support/test_database.h) and the views of the source tree; the port
// records progress.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "settlement/engine.h"
#include "tests/status_assert.h"
#include "tests/support/test_database.h"

namespace settlement_test {

inline const host::dataview::Registry& registry() {
    static host::dataview::Registry r(JXC_SOURCE_DIR);
    return r;
}

class RecordingHost : public settle::RunPort {
  public:
    std::vector<std::string> calls;  // "init", "process", "stop"
    void progressInit(const std::string&) override { calls.push_back("init"); }
    void progressStep(const std::string&, const host::Decimal&) override {
        calls.push_back("process");
    }
    void progressStop() override { calls.push_back("stop"); }
};

// The request of a run over the day texts (and the period code), with its
// options and edition.
inline settlement::RunRequest request(settlement::Form form, const std::string& from,
                                      const std::string& to, const std::string& period = "",
                                      const settlement::SettleOptions& options = {},
                                      const std::string& edition = "") {
    auto r = form == settlement::Form::Daily
                 ? settlement::RunRequest::daily(from, to, options, edition)
                 : settlement::RunRequest::forPeriod(period, from, to, options, edition);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? *r : settlement::RunRequest{};
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<testing_support::TestDatabase>(true);
        tx = database_->connect();
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), host::db::kSqlOk) << tx->sqlerrtext();
    }

    std::unique_ptr<settlement::SettlementEngine> engine(
        settlement::Form form, const std::string& from, const std::string& to,
        const std::string& period = "", const settlement::SettleOptions& options = {},
        const std::string& edition = "") {
        auto e = std::make_unique<settlement::SettlementEngine>(
            *tx, [](const std::string& name) { return registry().find(name); }, host);
        e->start(request(form, from, to, period, options, edition));
        return e;
    }

    void sql(const std::string& script) {
        ASSERT_EQ(tx->executeScript(script), host::db::kSqlOk) << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), host::db::kSqlOk) << tx->sqlerrtext();
    }

    // A flow row: letter, direction, warehouse, item, date-time, quantity, amount.
    void flow(const char* trans, const char* db, const char* branch, const char* item,
              const char* when, const char* qty, const char* amt) {
        ASSERT_EQ(
            tx->execute(
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
                "sheet_amount) VALUES (:t, :d, :b, :i, :w, :q, :a)",
                {{"t", host::Value(trans)},
                 {"d", db ? host::Value(db) : host::Value()},
                 {"b", host::Value(branch)},
                 {"i", host::Value(item)},
                 {"w", host::Value(when)},
                 {"q", qty ? host::Value(*host::Decimal::parse(qty)) : host::Value()},
                 {"a", amt ? host::Value(*host::Decimal::parse(amt)) : host::Value()}}),
            host::db::kSqlOk)
            << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), host::db::kSqlOk);
    }

    // Runs every collection pass of the form, as the dialogs do.
    void collect(settlement::SettlementEngine& e) {
        e.startRun();
        ASSERT_OK(e.collectReceipts());
        ASSERT_OK(e.collectPointOfSale());
        ASSERT_OK(e.collectIssues());
        ASSERT_OK(e.collectTransfers());
        ASSERT_OK(e.collectChecks());
    }

    // The values of a query's first column joined by `separator`; numbers
    // as their exact value without trailing zeros (as either engine gives
    // them).
    std::string joined(const std::string& query, const char* separator) {
        std::string out;
        auto cursor = tx->declare(query);
        EXPECT_EQ(cursor.open(), host::db::kSqlOk) << tx->sqlerrtext();
        std::vector<host::Value> v;
        for (bool first = true; cursor.fetch(v) == host::db::kSqlOk; first = false) {
            if (!first) out += separator;
            const auto number =
                v[0].type() == host::ValueType::Decimal || v[0].type() == host::ValueType::Integer
                    ? host::Decimal::parse(v[0].toString())
                    : std::nullopt;
            out += number ? number->normalized().toString() : v[0].toString();
        }
        cursor.close();
        return out;
    }

    static std::string cell(const settlement::Num& v) {
        return v ? v->rounded(4).toString(4) : "null";
    }

    std::unique_ptr<testing_support::TestDatabase> database_;  // before tx: it goes after it
    std::unique_ptr<host::db::Transaction> tx;
    RecordingHost host;
};

// The non-zero numeric columns of a row, "pi_qty=5 in_qty=5".
inline std::string moved(const settlement::ResultRow& r) {
    using namespace settlement;
    std::string out;
    for (int c = 0; c < kNumCols; ++c) {
        const Num& v = r.n[c];
        if (c == sale_cost_tax || (v && v->isZero())) continue;
        if (!out.empty()) out += ' ';
        out += std::string(numColName(static_cast<NumCol>(c))) + "=" +
               (v ? v->normalized().toString() : "null");
    }
    return out;
}

}  // namespace settlement_test
