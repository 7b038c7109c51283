// An approval runs a number of statements that does not grow with the
// document's lines: on a server every statement is a round trip, and no
// statement's parameters grow with the lines either (a server's client
// library refuses a statement of some 7,500 parameters). Documents of 2, 20,
// 200, 600 and 5,000 lines of every kind, and of 20,000 lines of a few, are
// approved with the transaction's statement counter on; each kind runs as
// many statements whatever its length, and on a server as many calls to the
// server (counted where the engine calls libpq: every statement prepared,
// described and run, BEGIN, the unit's lock, COMMIT), and writes every flow
// row with its quantity. Each approval runs on a connection of its own, which
// prepares every statement it runs, as a workstation's first approval does.
// Half of the items have stock in both warehouses (updated), half none
// (inserted); every fourth line (the second first) is without a price and every eighth repeats
// the line before it, so that every read and write of the approval runs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_fixture.h"
#include "host/services/approval.h"
#include "tests/support/test_database.h"

namespace host::app {
namespace {

using testing::AppTest;

struct Kind {
    const char* prefix;  // the number's first two letters
    const char* header;  // the header table
    const char* dbNo;    // the header's direction
    int most;            // the longest document approved
};

class ApprovalRoundTrips : public AppTest, public ::testing::WithParamInterface<Kind> {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        AppTest::SetUp();
        if (testing_support::onServer()) {
            // The program's PostgreSQL registration: the same on a fresh
            // server database.
            host_.reset();
            server_ = std::make_unique<testing_support::TestDatabase>(true);
            sqlca_ = server_->connect();
            ASSERT_TRUE(sqlca_);
            host_ = std::make_unique<Host>(*sqlca_, clock_);
        }
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', 'Main'), ('000002', 'Second')");
        std::string items, stock;
        for (int i = 0; i < GetParam().most; ++i) {
            const std::string item = "'R" + std::to_string(1000 + i) + "'";
            items += std::string(i ? ", " : "") + "(" + item + ", 'item', 2.5)";
            if (i % 2 == 0) {
                stock += std::string(stock.empty() ? "" : ", ") + "('000001', " + item +
                         ", 500, 2), ('000002', " + item + ", 500, 2.25)";
            }
        }
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES " + items);
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES " +
            stock);
    }

    // Stores a document of `lines` lines of kind `kind`; its number.
    std::string store(const Kind& kind, int lines) {
        const std::string number = "000" + std::to_string(lines);
        const std::string sheet =
            std::string(kind.prefix) + "26031400" + number.substr(number.size() - 4);
        const bool count = std::string(kind.header) == "ic_t_check_master";
        if (count) {
            sql("INSERT INTO ic_t_check_master (sheet_no, branch_no, approve_flag) VALUES ('" +
                sheet + "', '000001', '0')");
        } else {
            sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
                "d_branch_no, supcust_no, approve_flag) VALUES ('" +
                sheet + "', '', '" + kind.dbNo + "', '000001', '000002', 'S001', '0')");
        }
        std::string values;
        for (int i = 0; i < lines; ++i) {
            const int item = i % 8 == 7 ? i - 1 : i;  // every eighth repeats the one before
            const std::string price = i % 4 == 1 ? "NULL" : std::to_string(2 + i % 3);
            values += std::string(i ? ", " : "") + "('" + sheet + "', 'R" +
                      std::to_string(1000 + item) + "', " + std::to_string(1 + i % 5) + ", " +
                      (count ? "1, " : "") + price + ", 6)";
        }
        sql(count ? "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
                    "in_price, sale_price) VALUES " +
                        values
                  : "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
                    "valid_price, orgi_price) VALUES " +
                        values);
        return sheet;
    }

    void TearDown() override {
        host_.reset();
        sqlca_.reset();  // before its server database goes
        server_.reset();
    }

    std::unique_ptr<testing_support::TestDatabase> server_;

    struct Counted {
        int statements = 0;
        int serverCalls = 0;  // 0 on SQLite
    };
    // What the approval of a stored document of `lines` lines runs.
    Counted toApprove(const Kind& kind, int lines) {
        const std::string sheet = store(kind, lines);
        std::unique_ptr<db::Transaction> own =
            server_ ? server_->connect() : testing::openDatabase(path_);
        if (!own) return {};
        own->faults().countStatements();
        const Status done =
            services::Approval(*own, clock_.now(), "0001").approve(sheet, kind.header);
        const Counted counted{own->faults().statementsCounted(),
                              own->faults().serverCallsCounted()};
        EXPECT_TRUE(done.ok()) << done.message();
        const bool transfer = std::string(kind.prefix) == "IO";
        const bool counts = std::string(kind.header) == "ic_t_check_master";
        EXPECT_EQ(count("ic_t_flow WHERE voucher_no = '" + sheet + "'"),
                  lines * (transfer ? 2 : 1));
        // Each line's quantity (a count's: counted less book stock 1).
        int64_t moved = 0;
        for (int i = 0; i < lines; ++i) moved += counts ? i % 5 : 1 + i % 5;
        EXPECT_EQ(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = '" + sheet + "'")
                      .toInteger(),
                  moved * (transfer ? 2 : 1));
        return counted;
    }
};

TEST_P(ApprovalRoundTrips, StatementsDoNotGrowWithTheLines) {
    const Kind& kind = GetParam();
    const Counted two = toApprove(kind, 2);
    RecordProperty("statements", two.statements);
    RecordProperty("server_calls", two.serverCalls);
    for (const int lines : {20, 200, 600, 5000, 20000}) {
        if (lines > kind.most) break;
        SCOPED_TRACE(lines);
        const Counted more = toApprove(kind, lines);
        EXPECT_EQ(more.statements, two.statements);
        EXPECT_EQ(more.serverCalls, two.serverCalls);
    }
    // Header, stock lock (stock documents), lines, stock rows, item prices
    // (where an arrival takes them), the stamp, flow rows, stock updates and
    // inserts, COMMIT: a dozen at most.
    EXPECT_LE(two.statements, 12);
    if (testing_support::onServer()) {
        EXPECT_GT(two.serverCalls, two.statements);
    } else {
        EXPECT_EQ(two.serverCalls, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ApprovalRoundTrips,
                         ::testing::Values(Kind{"PI", "ic_t_inout_store_master", "+", 20000},
                                           Kind{"GI", "ic_t_inout_store_master", "+", 5000},
                                           Kind{"RO", "ic_t_inout_store_master", "-", 5000},
                                           Kind{"RI", "ic_t_inout_store_master", "+", 5000},
                                           Kind{"JO", "ic_t_inout_store_master", "-", 5000},
                                           Kind{"KO", "ic_t_inout_store_master", "-", 5000},
                                           Kind{"OO", "ic_t_inout_store_master", "+", 5000},
                                           Kind{"OO", "ic_t_inout_store_master", "-", 5000},
                                           Kind{"IO", "ic_t_inout_store_master", "+", 20000},
                                           Kind{"PD", "ic_t_check_master", "", 20000}),
                         [](const ::testing::TestParamInfo<Kind>& paramInfo) {
                             // The other documents in and out.
                             const std::string prefix = paramInfo.param.prefix;
                             if (prefix != "OO") return prefix;
                             return prefix + (paramInfo.param.dbNo[0] == '-' ? "out" : "in");
                         });

}  // namespace
}  // namespace host::app
