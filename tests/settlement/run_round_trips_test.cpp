// A day's settlement runs a number of statements that does not grow with the
// day's rows: on a server every statement is a round trip. A daily run of
// one day over 2, 20 and 200 items is counted (the transaction's statement
// counter, and on a server the engine's calls to it: every statement
// prepared, described and run, BEGIN, the unit's lock, COMMIT). Half of the
// items have a stored row of the day (updated in place), half none
// (inserted), and as many stored rows of items that no longer moved go.
// On a server each run is on a connection of its own, which prepares every
// statement it runs, as a workstation's first run of a session does.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/settlement/engine_fixture.h"

namespace settlement {
namespace {

using settlement_test::EngineTest;

class SettlementRoundTrips : public EngineTest {
  protected:
    struct Counted {
        int statements = 0;
        int serverCalls = 0;  // 0 on SQLite
    };

    static std::string code(const char* prefix, int items, int i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%03d%03d", prefix, items, i);
        return text;
    }

    // The day's flow and stored rows of `items` items on a day of their own.
    std::string day(int items) {
        char text[16];
        std::snprintf(text, sizeof text, "2024-03-%02d", items % 28 + 1);
        const std::string d = text;
        std::string script;
        for (int i = 0; i < items; ++i) {
            const std::string item = code("I", items, i);
            script += "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('" + item +
                      "', 'x', 2.5);";
            script +=
                "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
                "VALUES ('000001', '" +
                item + "', 10, 1.25);";
            script +=
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                "real_qty, sheet_amount) VALUES ('A', '+', '000001', '" +
                item + "', '" + d + " 10:00:00', 3, 7.5);";
            if (i % 2 == 0)
                script +=
                    "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) "
                    "VALUES ('000001', '" +
                    item + "', '" + d + "', 99);";
            else
                script +=
                    "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) "
                    "VALUES ('000001', '" +
                    code("G", items, i) + "', '" + d + "', 99);";
        }
        sql(script);
        return d;
    }

    Counted toSettle(int items) {
        const std::string d = day(items);
        std::unique_ptr<host::db::Transaction> own =
            testing_support::onServer() ? database_->connect() : nullptr;
        host::db::Transaction& on = own ? *own : *tx;
        SettlementEngine e(
            on, [](const std::string& name) { return settlement_test::registry().find(name); },
            host);
        e.start(settlement_test::request(Form::Daily, d, d));
        on.faults().countStatements();
        const host::Status done = e.runDaily();
        const Counted counted{on.faults().statementsCounted(), on.faults().serverCallsCounted()};
        on.faults().clear();
        EXPECT_TRUE(done.ok()) << done.message();
        const std::string where = "FROM ic_t_jxc_daysum WHERE oper_date = '" + d + "'";
        EXPECT_EQ(count("SELECT count(*) " + where), items);
        EXPECT_EQ(count("SELECT count(*) " + where + " AND in_qty = 3 AND in_amt = 7.5"), items);
        return counted;
    }

    int count(const std::string& query) {
        const auto v = tx->selectValue(query);
        EXPECT_TRUE(v.ok()) << v.message();
        return v.ok() && *v ? static_cast<int>((*v)->toInteger().value_or(-1)) : -1;
    }
};

TEST_F(SettlementRoundTrips, StatementsDoNotGrowWithTheDaysRows) {
    const Counted two = toSettle(2);
    RecordProperty("statements", two.statements);
    RecordProperty("server_calls", two.serverCalls);
    for (const int items : {20, 200}) {
        SCOPED_TRACE(items);
        const Counted more = toSettle(items);
        EXPECT_EQ(more.statements, two.statements);
        EXPECT_EQ(more.serverCalls, two.serverCalls);
    }
    // The sources, the cost prices, the stored keys, the delete, the update,
    // the insert, the commit: a few dozen at most.
    EXPECT_LE(two.statements, 40);
    if (testing_support::onServer()) {
        EXPECT_GT(two.serverCalls, two.statements);
    } else {
        EXPECT_EQ(two.serverCalls, 0);
    }
}

}  // namespace
}  // namespace settlement
