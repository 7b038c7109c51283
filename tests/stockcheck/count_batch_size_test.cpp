// A count of thousands of items over several sheets of one batch: four
// sheets of 5,000 lines, each after the first holding 4,000 items an earlier
// sheet of the batch counted, approved one after another through the count's
// approval with the batch's rule, on both engines. Each approval runs the
// same statements (on a server as many round trips) whatever its lines, and
// books every line: a first count against book stock, a repeat against what
// the batch left. The time of each approval is recorded (test property
// "approval_ms"), not checked.
#include <chrono>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "stockcheck/count_batch.h"

namespace stockcheck::testing {
namespace {

constexpr int kSheets = 4;
constexpr int kLines = 5000;
constexpr int kNewPerSheet = 1000;  // items no earlier sheet counted

class CountBatchSize : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        if (IsSkipped()) return;
        const int items = (kSheets - 1) * kNewPerSheet + kLines;
        std::string master, stock;
        for (int i = 0; i < items; ++i) {
            const std::string item = "'J" + std::to_string(100000 + i) + "'";
            master += std::string(i ? ", " : "") + "(" + item + ", 'item', 2, 3)";
            stock += std::string(i ? ", " : "") + "('000001', " + item + ", 10, 2)";
        }
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES " + master);
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES " +
            stock);
    }

    // Sheet `k` of the batch: items from k x 1,000 on, counted 3 against a
    // book stock of 10.
    std::string store(int k) {
        const std::string no = "PD2603140" + std::to_string(10 + k);
        sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES ('" +
            no + "', '0', '000001', 'B1')");
        std::string lines;
        for (int i = 0; i < kLines; ++i) {
            lines += std::string(i ? ", " : "") + "('" + no + "', 'J" +
                     std::to_string(100000 + k * kNewPerSheet + i) + "', 3, 2, 3, 10, -7)";
        }
        sql("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
            "stock_qty, balance_qty) VALUES " +
            lines);
        return no;
    }

    struct Approved {
        int statements = 0;
        int serverCalls = 0;
        size_t repeats = 0;
    };
    Approved approve(const std::string& no) {
        Approved done;
        sqlca_->faults().countStatements();
        auto batchRule = [&](host::db::Transaction& tx, const std::string& sheetNo) {
            host::Result<std::vector<int64_t>> repeats = CountBatch(tx).prepareApproval(sheetNo);
            if (!repeats) return repeats.status();
            done.repeats = repeats->size();
            return host::Status::success();
        };
        const auto start = std::chrono::steady_clock::now();
        const host::Status approved =
            host::services::Approval(*sqlca_, clock_.now(), "0001", batchRule)
                .approve(no, "ic_t_check_master");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        done.statements = sqlca_->faults().statementsCounted();
        done.serverCalls = sqlca_->faults().serverCallsCounted();
        sqlca_->faults().clear();
        EXPECT_TRUE(approved.ok()) << approved.message();
        RecordProperty("approval_ms_" + no, static_cast<int>(ms));
        return done;
    }
};

TEST_F(CountBatchSize, FourSheetsOf5000LinesEachInTheSameStatements) {
    std::vector<Approved> approved;
    for (int k = 0; k < kSheets; ++k) {
        SCOPED_TRACE(k);
        const std::string no = store(k);
        approved.push_back(approve(no));
        EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow WHERE voucher_no = '" + no + "'"), kLines);
        // A first count moves 3 - 10; a repeat counts against what the batch
        // left (nothing), 3.
        const int repeats = k == 0 ? 0 : kLines - kNewPerSheet;
        EXPECT_EQ(approved.back().repeats, static_cast<size_t>(repeats));
        EXPECT_EQ(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = '" + no + "'")
                      .toInteger(),
                  -7 * (kLines - repeats) + 3 * repeats);
    }
    // The first sheet repeats nothing and takes no goods in: fewer writes.
    EXPECT_LT(approved[0].statements, approved[1].statements);
    // The second prepares on the connection what the first did not need;
    // the others run the very same.
    for (int k = 2; k < kSheets; ++k) {
        EXPECT_EQ(approved[k].statements, approved[1].statements);
        EXPECT_EQ(approved[k].serverCalls, approved[2].serverCalls);
    }
    // Book stock is what the batch counted: 3 for each line of every sheet.
    EXPECT_EQ(scalar("SELECT sum(stock_qty) FROM ic_t_branch_stock").toInteger(),
              3 * kSheets * kLines);
}

}  // namespace
}  // namespace stockcheck::testing
