// A count save that starts while another workstation approves the same
// sheet: two processes on one database file, many runs. The save is refused
// with the usual message; the approved lines and the flow rows agree.

#include <exception>

#include "tests/stockcheck/check_fixture.h"
#include "tests/support/save_race.h"

namespace stockcheck::testing {
namespace {

class CountSaveRaceTest : public CheckTest {
  protected:
    std::string databasePath() const override { return file_.path(); }
    testing_support::DatabaseFile file_{"check_race"};
};

TEST_F(CountSaveRaceTest, CountSaveWhileAnotherWorkstationApprovesIsRefused) {
    host_->gvar.gs_prompt_after_save = "1";
    testing_support::RacedSave w;
    w.table = "ic_t_check_master";
    w.prepare = [this](const std::string& sheet) {
        storeSheet(sheet);
        auto& f = open(sheet + "/PD");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
        // The operator recounts the first line: 4 becomes 9.
        lines().setItem(1, "real_qty", Value(9));
    };
    w.save = [this] {
        ui_.allowDefaultAnswers(false);
        ui_.answerMessageBox(1, "此单据已审核");
        int saved = 0;
        try {
            saved = form_->wf_save_sheet();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        ui_.allowDefaultAnswers(true);
        return saved;
    };
    w.expectWhole = [this](const std::string& sheet, int /*saved*/) {
        const std::string key = "'" + sheet + "'";
        const std::string difference = plain(scalar(
            "SELECT sum(real_qty - stock_qty) FROM ic_t_check_detail WHERE sheet_no = " + key));
        EXPECT_EQ(plain(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = " + key)),
                  difference);
        EXPECT_EQ(difference, "-1");  // (4 - 5) + (2 - 2): the counts approved
        EXPECT_TRUE(ui_.unusedAnswers().empty());
    };
    testing_support::raceSaveAgainstApproval(*sqlca_, file_.path(), "PD2603140",
                                             at("2026-03-14 11:00:00"), w);
}

}  // namespace
}  // namespace stockcheck::testing
