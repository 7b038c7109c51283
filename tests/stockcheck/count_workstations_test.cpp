// Count sheets on two workstations (two processes on one database file):
// two sheets of one batch approved at the same moment still book each item
// once against its book stock, and the same item added to one sheet by both
// ends with one save refused and the item on one line.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "check_fixture.h"
#include "tests/support/database_dump.h"
#include "tests/support/rival_process.h"
#include "tests/support/save_race.h"

namespace stockcheck::testing {
namespace {

// One workstation's count window on the database file `path`; `seeds`: it
// makes the database, else it joins the one another workstation made.
class CountWorkstation : public CheckTest {
  public:
    CountWorkstation(std::string path, bool seeds) : path_(std::move(path)), seeds_(seeds) {}
    void TestBody() override {}
    void start() {
        SetUp();
        host_->gvar.gs_prompt_after_save = "1";
    }
    void stop() { TearDown(); }
    ic_w_check_form& window(const std::string& sheet) { return open(sheet + "/PD"); }
    // Types a new line of `item` counted `qty`, as the operator does.
    bool addLine(const char* item, const char* qty) {
        const long r = lines().insertRow(0);
        form_->dw_2.setRow(r);
        return form_->dw_2.typeText(r, "item_no", item) == 0 &&
               form_->dw_2.typeText(r, "real_qty", qty) == 0;
    }
    void run(const std::string& text) { sql(text); }
    std::string query(const std::string& text) { return rows(text); }
    std::string message() const { return lastMessage(); }
    host::db::Transaction& database() { return *sqlca_; }
    void storeCountSheet(const std::string& sheet) { storeSheet(sheet); }
    // The window's save; a failed write is not tried again.
    int save() {
        ui_.alwaysAnswer("是否再试一次", 2);
        return form_->wf_save_sheet();
    }

  protected:
    std::string databasePath() const override { return path_; }
    bool seedsDatabase() const override { return seeds_; }

  private:
    std::string path_;
    bool seeds_;
};

TEST(CountWorkstations, TwoSheetsOfABatchApprovedAtOnceBookEachItemOnce) {
    testing_support::DatabaseFile file("count_batch_approvals");
    const std::string path = file.path();
    CountWorkstation b(path, true);
    b.start();
    if (::testing::Test::HasFatalFailure()) return;
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        // Two shelves of I001 (book 100) counted 4 and 3; I002 (book 6)
        // missed by both, so both missed-items passes gave it a zero line.
        const std::string first = "PD2603140" + std::to_string(run) + "001";
        const std::string second = "PD2603140" + std::to_string(run) + "002";
        const std::string batch = "R" + std::to_string(run);
        b.run(
            "DELETE FROM ic_t_branch_stock;"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 100, 2), ('000001', 'I002', 6, 5);"
            "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES ('" +
            first + "', '0', '000001', '" + batch + "'), ('" + second + "', '0', '000001', '" +
            batch +
            "');"
            "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
            "stock_qty, balance_qty) VALUES ('" +
            first + "', 'I001', 4, 2, 3, 100, -96), ('" + first + "', 'I002', 0, 5, 8, 6, -6), ('" +
            second + "', 'I001', 3, 2, 3, 100, -97), ('" + second + "', 'I002', 0, 5, 8, 6, -6);");
        const std::string mine = run % 2 ? first : second;
        const std::string theirs = run % 2 ? second : first;
        auto& f = b.window(mine);
        ASSERT_TRUE(f.isOpen()) << b.message();

        testing_support::RivalProcess other([&](const std::function<void()>& ready) {
            CountWorkstation a(path, false);
            a.start();
            if (::testing::Test::HasFatalFailure()) return 3;
            auto& w = a.window(theirs);
            if (!w.isOpen()) return 4;
            ready();
            std::this_thread::sleep_for(std::chrono::milliseconds(run / 2 * 3));
            w.raiseEvent("ue_approve");
            const int rc = w.dw_1.marked() ? 0 : 5;
            a.stop();
            return rc;
        });
        ASSERT_TRUE(other.started());
        other.waitReady();
        ASSERT_TRUE(f.raiseEvent("ue_approve"));
        EXPECT_TRUE(f.dw_1.marked()) << b.message();
        ASSERT_EQ(other.join(), 0) << "the other workstation's approval failed";

        EXPECT_EQ(b.query("SELECT item_no, stock_qty FROM ic_t_branch_stock ORDER BY item_no"),
                  "I001|7\nI002|0\n");
        const std::string ofBatch = " WHERE voucher_no IN ('" + first + "', '" + second + "')";
        EXPECT_EQ(b.query("SELECT item_no, count(*), sum(real_qty) FROM ic_t_flow" + ofBatch +
                          " AND trans_no = 'P' GROUP BY item_no ORDER BY item_no"),
                  "I001|2|-93\nI002|2|-6\n");
        EXPECT_EQ(b.query("SELECT item_no, sum(balance_qty) FROM ic_t_check_detail WHERE "
                          "sheet_no IN ('" +
                          first + "', '" + second + "') GROUP BY item_no ORDER BY item_no"),
                  "I001|-93\nI002|-6\n");
    }
    b.stop();
}

TEST(CountWorkstations, TheSameItemAddedToOneSheetTwiceRefusesTheLaterSave) {
    testing_support::DatabaseFile file("count_same_item");
    const std::string path = file.path();
    const std::string messageFile = path + ".message";
    const std::string sheet = "PD260314000001";
    CountWorkstation b(path, true);
    b.start();
    if (::testing::Test::HasFatalFailure()) return;
    b.run(
        "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
        "('I003', '商品三', 1, 2);"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000002', 'I003', 6, 1)");
    b.storeCountSheet(sheet);
    // Workstation B reads the sheet and counts I003 on a new line: 5.
    auto& f = b.window(sheet);
    ASSERT_TRUE(f.isOpen()) << b.message();
    ASSERT_TRUE(b.addLine("I003", "5")) << b.message();

    // Workstation A does the same, counts 6 and saves first.
    testing_support::RivalProcess a([&](const std::function<void()>& /*ready*/) {
        CountWorkstation desk(path, false);
        desk.start();
        int rc = ::testing::Test::HasFatalFailure() ? 3 : 0;
        if (rc == 0 && !desk.window(sheet).isOpen()) rc = 4;
        if (rc == 0 && !desk.addLine("I003", "6")) rc = 5;
        if (rc == 0 && desk.save() != 1) rc = 6;
        std::ofstream(messageFile) << desk.message();
        desk.stop();
        return rc;
    });
    ASSERT_TRUE(a.started());
    a.waitReady();  // told when A's save has ended
    const int aCode = a.join();
    std::string aMessage;
    std::getline(std::ifstream(messageFile), aMessage, '\0');
    std::filesystem::remove(messageFile);
    ASSERT_EQ(aCode, 0) << "workstation A did not save: " << aMessage;

    // B's save would put I003 on a second line: refused, nothing written.
    const std::string afterA = testing_support::databaseDump(b.database());
    EXPECT_EQ(b.save(), -1);
    EXPECT_EQ(b.message(),
              "数据保存失败：第3行（商品编码 I003）的商品已由其他工作站录入本单。\n\n"
              "本次保存没有写入任何数据。请关闭后重新打开单据，看过其他工作站保存的内容后再作修改"
              "。");
    EXPECT_EQ(testing_support::databaseDump(b.database()), afterA);
    EXPECT_EQ(b.query("SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id"),
              "I001|4\nI002|2\nI003|6\n");
    EXPECT_FALSE(b.database().inTransaction());
    b.stop();
}

}  // namespace
}  // namespace stockcheck::testing
