// A save that starts while another workstation approves the same document:
// two processes on one database file, many runs. The approved state is tested
// inside the save's unit of work, so the save is refused with the usual
// message and the approved lines, header total and flow rows agree.

#include "tests/support/save_race.h"
#include "tests/documents/form_fixture.h"

namespace documents::testing {
namespace {

class SaveRaceTest : public FormTest {
  protected:
    std::string databasePath() const override { return file_.path(); }
    testing_support::DatabaseFile file_{"documents_race"};
};

TEST_F(SaveRaceTest, SaveWhileAnotherWorkstationApprovesIsRefused) {
    testing_support::RacedSave w;
    w.table = "ic_t_inout_store_master";
    w.prepare = [this](const std::string& sheet) {
        storeDocument(sheet, "A", "+", "000001", "S001");
        auto& f = open(sheet + "/PI");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
        // The operator changes the first line: 4 becomes 9.
        lines().setItem(1, "in_qty", Value(9));
        lines().setItem(1, "sub_amount", Value(27));
    };
    w.save = [this] {
        ui_.allowDefaultAnswers(true);
        const int saved = form_->wf_save_sheet();
        ui_.allowDefaultAnswers(false);
        return saved;
    };
    w.expectWhole = [this](const std::string& sheet, int /*saved*/) {
        const std::string key = "'" + sheet + "'";
        // The approved document is one whole: lines, header total and flows.
        const std::string lineQty =
            num(scalar("SELECT sum(in_qty) FROM ic_t_inout_store_detail WHERE sheet_no = " + key));
        EXPECT_EQ(num(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = " + key)),
                  lineQty);
        EXPECT_EQ(
            num(scalar("SELECT total_amount FROM ic_t_inout_store_master WHERE sheet_no = " + key)),
            num(scalar("SELECT sum(sheet_amount) FROM ic_t_flow WHERE voucher_no = " + key)));
        EXPECT_EQ(lineQty, "6");
        EXPECT_EQ(lastMessage(), "此单据已审核，不可再对其操作!");
    };
    testing_support::raceSaveAgainstApproval(*sqlca_, file_.path(), "PI2603140",
                                             at("2026-03-14 11:00:00"), w);
}

}  // namespace
}  // namespace documents::testing
