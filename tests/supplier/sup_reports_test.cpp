// The eight supplier report definitions as the report screen offers and runs
// them: every one is listed with its title, and every division by a received
// quantity gives 0 on a line whose quantity is 0 (never an empty cell).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/dataview/registry.h"
#include "host/dataview/report_query.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "tests/support/schema_fixture.h"

using host::db::kSqlOk;

namespace {

// A function-local static, so the registry is built from the source directory on the first call
// only and is then shared by both tests.
const host::dataview::Registry& views() {
    static host::dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

// The first test requires every one of these names among the screen's choices.
const char* const kReports[] = {"ic_d_report_item_outof_date",    "ic_d_report_pa_price",
                                "ic_d_report_sup_jxc_master",     "ic_d_report_sup_jxc_master_old",
                                "ic_d_report_sup_jxc_detail_old", "st_d_sup_fifo_report",
                                "st_d_sup_fifo_report_back",      "st_d_sup_fifo_reportbakg"};

TEST(SupReports, TheReportScreenOffersAllEightWithTheirTitles) {
    const auto choices = host::dataview::reportChoices(views());
    for (const char* name : kReports) {
        // ASSERT_NE ends the test at the first missing name, so the names after it go unchecked.
        auto it = std::find_if(choices.begin(), choices.end(),
                               [&](const auto& c) { return c.name == name; });
        ASSERT_NE(it, choices.end()) << name;
        EXPECT_FALSE(it->title.empty()) << name;
    }
    // The settlement window's in-memory receipt layers are no report.
    EXPECT_TRUE(std::none_of(choices.begin(), choices.end(),
                             [](const auto& c) { return c.name == "ic_d_report_sup_jxc_detail"; }));
}

class SupReportDivisions : public testing_support::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        // Returns early when the base setup failed or skipped the test, so the inserts below never
        // run without a working transaction.
        if (HasFatalFailure() || IsSkipped()) return;
        // Received quantity 0 with sales and an amount: every quotient of a
        // received quantity has a zero divisor.
        ASSERT_EQ(
            tx_->executeScript(
                "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
                "('S001', 'S', '甲');"
                "INSERT INTO bi_t_item_info (item_no, item_name, sup_no) VALUES ('I001', '一', "
                "'S001');"
                "INSERT INTO ic_t_sup_flow (sheet_no, supcust_no, branch_no, item_no, in_qty, "
                "in_amount, sale_qty, sale_amount, oper_date) VALUES ('PI1', 'S001', '000001', "
                "'I001', 0, 5, 3, 9, '2026-11-02 09:00:00');"
                "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, in_qty, "
                "in_amt, out_qty, start_date, end_date) VALUES ('000001', 'I001', '202611', 0, "
                "5, 3, '2026-11-01', '2026-11-30');"),
            kSqlOk)
            << tx_->sqlerrtext();
    }
};

TEST_F(SupReportDivisions, AZeroReceivedQuantityGivesZero) {
    // Each case names a report and a field that the test expects to be a quotient of a received
    // quantity.
    const struct {
        const char* report;
        const char* field;
    } cases[] = {
        {"ic_d_report_sup_jxc_master", "sale_baseamt1"},
        {"ic_d_report_sup_jxc_master", "settle_amt"},
        {"st_d_sup_fifo_report", "in_price"},
        {"st_d_sup_fifo_reportbakg", "in_price"},
    };
    host::dataview::ReportQuery query;
    query.registry = &views();
    query.transaction = tx_.get();
    // A fixed clock makes any date the report reads deterministic; 2026-11-20 lies inside the
    // queried month.
    query.clock = [] { return *host::DateTime::parse("2026-11-20 10:00:00"); };
    for (const auto& c : cases) {
        // The result is checked before it is dereferenced; on failure its message shows which
        // report failed.
        auto report = host::dataview::runReport(query, c.report, {"2026-11-01", "2026-11-30"});
        ASSERT_TRUE(report) << c.report << ": " << report.message();
        const auto& grid = *report;
        // The setup writes a single item, so one line is expected; row 1 is that line, as getItem
        // is read here with a rowCount of 1.
        ASSERT_EQ(grid->rowCount(), 1) << c.report;
        const host::Value v = grid->getItem(1, c.field);
        // A null value would show as an empty cell, so it is rejected before the text is compared
        // to "0".
        EXPECT_FALSE(v.isNull()) << c.report << "." << c.field;
        EXPECT_EQ(v.toString(), "0") << c.report << "." << c.field;
    }
}

}  // namespace
