// A count sheet of thousands of lines saved through its line grid and
// approved, on both engines: the save runs the statements of a save of a
// few lines (the new lines in one insert, their identities read back in
// their order, a memo typed on some lines and not on others changing
// nothing there; the changed lines in one update per set of columns changed
// together, the deleted in one delete, the lines checked against what is
// stored in one read), and the approval books every line that is left.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_fixture.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/services/approval.h"
#include "tests/support/test_database.h"

namespace host::app {
namespace {

using testing::AppTest;

class DocumentSaveSize : public AppTest {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        AppTest::SetUp();
        if (testing_support::onServer()) {
            host_.reset();
            server_ = std::make_unique<testing_support::TestDatabase>(true);
            sqlca_ = server_->connect();
            ASSERT_TRUE(sqlca_);
            host_ = std::make_unique<Host>(*sqlca_, clock_);
        }
    }
    void TearDown() override {
        host_.reset();
        sqlca_.reset();  // before its server database goes
        server_.reset();
    }

    std::unique_ptr<dataview::ResultGrid> lineGrid() {
        auto found = registry_.load("ic_d_chech_input_form");
        EXPECT_TRUE(found) << found.message();
        auto grid =
            std::make_unique<dataview::ResultGrid>(std::move(found).valueOr(nullptr), &registry_);
        grid->setTransaction(sqlca_.get());
        grid->setClock([this] { return clock_.now(); });
        return grid;
    }

    // The statements of the grid's update, committed.
    int updated(dataview::ResultGrid& grid) {
        sqlca_->faults().countStatements();
        EXPECT_EQ(grid.update(*sqlca_), 1) << grid.lastError() << " / " << sqlca_->sqlerrtext();
        const int statements = sqlca_->faults().statementsCounted();
        sqlca_->faults().clear();
        EXPECT_EQ(sqlca_->commit(), db::kSqlOk) << sqlca_->sqlerrtext();
        grid.resetUpdate();
        return statements;
    }

    struct Counted {
        int inserted = 0;
        int changed = 0;
    };
    Counted saveAndApprove(int lines) {
        const std::string sheet = "PD26031500" + std::to_string(1000 + lines % 10000);
        sql("INSERT INTO ic_t_check_master (sheet_no, branch_no, approve_flag) VALUES ('" + sheet +
            "', '000001', '0')");
        auto g = lineGrid();
        EXPECT_EQ(g->retrieve({Value(sheet)}), 0);
        for (int i = 0; i < lines; ++i) {
            const long r = g->insertRow(0);
            g->setItem(r, "sheet_no", Value(sheet));
            g->setItem(r, "item_no", Value("N" + std::to_string(100000 + i)));
            g->setItem(r, "real_qty", Value(Decimal(i)));
            g->setItem(r, "stock_qty", Value(Decimal(0)));
            if (i % 3 == 0) g->setItem(r, "memo", Value("typed"));
        }
        Counted counted;
        counted.inserted = updated(*g);
        int64_t previous = 0;
        for (long r = 1; r <= lines; ++r) {
            const int64_t id = g->getItem(r, "flow_id").toInteger().value_or(0);
            EXPECT_GT(id, previous) << r;
            previous = id;
        }
        // Every count changed, every other memo too, every tenth line gone.
        for (long r = 1; r <= lines; ++r) {
            g->setItem(r, "real_qty", Value(Decimal(r * 2)));
            if (r % 2 == 1) g->setItem(r, "memo", Value("again"));
        }
        for (long r = lines; r >= 1; --r)
            if (r % 10 == 0) g->deleteRow(r);
        counted.changed = updated(*g);
        int64_t sum = 0;
        for (long r = 1; r <= lines; ++r)
            if (r % 10 != 0) sum += r * 2;
        const Status approved =
            services::Approval(*sqlca_, clock_.now(), "0001").approve(sheet, "ic_t_check_master");
        EXPECT_TRUE(approved.ok()) << approved.message();
        EXPECT_EQ(count("ic_t_flow WHERE voucher_no = '" + sheet + "'"), lines - lines / 10);
        EXPECT_EQ(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = '" + sheet + "'")
                      .toInteger(),
                  sum);
        return counted;
    }

    dataview::Registry registry_{JXC_SOURCE_DIR};
    std::unique_ptr<testing_support::TestDatabase> server_;
};

TEST_F(DocumentSaveSize, ThousandsOfLinesSaveInTheStatementsOfAFew) {
    const Counted few = saveAndApprove(20);
    for (const int lines : {600, 5000}) {
        SCOPED_TRACE(lines);
        const Counted many = saveAndApprove(lines);
        EXPECT_EQ(many.inserted, few.inserted);
        EXPECT_EQ(many.changed, few.changed);
    }
    // The columns with a default, the insert; the read, the delete, two
    // updates.
    EXPECT_LE(few.inserted, 2);
    EXPECT_LE(few.changed, 4);
}

}  // namespace
}  // namespace host::app
