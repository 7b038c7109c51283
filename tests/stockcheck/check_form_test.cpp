// Opening the count sheet window, new and delete, toolbar routing, the
// header's update gate and focus loss, the footer amount.

#include <utility>
#include <vector>

#include "check_fixture.h"
#include "host/app/sheet_window.h"

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;

// Every parameter here (no sheet number, a quoted empty one, an empty message, a bare slash,
// another type) opens a new sheet.
class OpenNewSheet : public CheckTest, public ::testing::WithParamInterface<const char*> {};

// A new sheet takes the signed-in operator (0001) and that operator's warehouse (000001), and both
// dates come from the fixture's clock.
TEST_P(OpenNewSheet, StartsANewSheetWithTheOperatorsDefaults) {
    auto& f = open(GetParam());
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(var("is_sheetno"), "");
    EXPECT_EQ(var("is_sheetname"), "盘点录入单");
    EXPECT_EQ(var("is_tempname"), "缺省");
    EXPECT_EQ(var("is_branch_no"), "000001");
    EXPECT_EQ(f.title(), "盘点录入单");

    ASSERT_EQ(header().rowCount(), 1);
    EXPECT_EQ(f.dw_1.row(), 1);
    EXPECT_EQ(plain(header().getItem(1, "oper_date")), "2026-03-14 10:30:00");
    EXPECT_EQ(plain(header().getItem(1, "check_date")), "2026-03-14 10:30:00");
    EXPECT_EQ(header().getItemString(1, "oper_id"), "0001");
    EXPECT_EQ(header().getItemString(1, "branch_no"), "000001");
    EXPECT_EQ(header().getItemString(1, "approve_flag"), "0");
    EXPECT_EQ(header().getItemString(1, "check_flag"), "0");
    EXPECT_TRUE(header().getItem(1, "sheet_no").isNull());
    EXPECT_EQ(lines().rowCount(), 0);

    // The header buttons stay as the view defines them.
    EXPECT_EQ(buttonVisible("cb_notcheck"), "1");
    EXPECT_EQ(buttonVisible("cb_compare"), "1");
    EXPECT_EQ(buttonVisible("cb_recheck_sysstock"), "1");
    // A sheet that has not been stored yet cannot be approved.
    EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kApprove));
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Parameters, OpenNewSheet,
                         ::testing::Values("/PD", "''/PD", "", "/", "/XX"));

// Unapproved and approved sheets open the same way: the warehouse, operator and batch ("other",
// from meno) come from the stored header.
TEST_F(CheckTest, OpeningAStoredSheetTakesItsWarehouseAndHidesTheHeaderButtons) {
    storeSheet("PD202603010001");
    for (const char* approved : {"0", "1"}) {
        SCOPED_TRACE(approved);
        sql(std::string("UPDATE ic_t_check_master SET approve_flag = '") + approved + "'");
        auto& f = open("PD202603010001/PD");
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(var("is_optype"), "MOD");
        EXPECT_EQ(var("is_sheetno"), "PD202603010001");
        EXPECT_EQ(var("is_sheettype"), "PD");
        EXPECT_EQ(var("is_branch_no"), "000002");
        ASSERT_EQ(header().rowCount(), 1);
        EXPECT_EQ(header().getItemString(1, "other"), "B1");
        EXPECT_EQ(header().getItemString(1, "oper_id"), "0009");  // not the operator's
        EXPECT_EQ(lines().rowCount(), 2);
        EXPECT_EQ(buttonVisible("cb_notcheck"), "0");
        EXPECT_EQ(buttonVisible("cb_compare"), "0");
        EXPECT_EQ(buttonVisible("cb_recheck_sysstock"), "0");
        // Counted at retail: 4 x 3 + 2 x 8.
        EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "28");
        EXPECT_EQ(f.dw_3.text(), "RMB 28.00");
        // Filling the header on opening does not leave it marked as changed.
        EXPECT_EQ(header().getRowStatus(1), host::dataview::RowStatus::NotModified);
    }
}

// An unknown sheet number still opens in MOD, but no header row is retrieved, so the warehouse
// stays the operator's and the footer stays empty.
TEST_F(CheckTest, AStoredSheetNumberThatIsNotThereKeepsTheOperatorsWarehouse) {
    auto& f = open("PD209912310001/PD");
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(var("is_optype"), "MOD");
    EXPECT_EQ(var("is_branch_no"), "000001");
    EXPECT_EQ(header().rowCount(), 0);
    EXPECT_EQ(buttonVisible("cb_notcheck"), "0");
    EXPECT_EQ(f.dw_3.text(), "");
}

// The date check is forced to fail, to show that open returns false without any message of its
// own.
class DateRefused : public ic_w_check_form {
  public:
    using ic_w_check_form::ic_w_check_form;
    bool wf_checkdate() override { return false; }
};

TEST_F(CheckTest, AFailedDateCheckClosesTheWindow) {
    DateRefused f(context_);
    EXPECT_FALSE(f.open(host::ui::Message("/PD")));
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

// Having no grant row and having grant_flag '0' are both refused. The window closes before it sets
// its variables, so is_optype keeps the ancestor's value and is_branch_no stays empty.
TEST_F(CheckTest, AnOperatorWithoutTheRightSeesWhyAndTheWindowCloses) {
    for (const char* grant : {"none", "0"}) {
        SCOPED_TRACE(grant);
        ui_.clearRecords();
        host_->gvar.operinfo = {"0009", "李四"};
        if (std::string(grant) == "0") {
            sql("INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
                "('0009', 'ic_w_check_form', '0')");
        }
        auto& f = open("/PD");
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(lastMessage(), "您没有打开[盘点录入单]的权限！");
        EXPECT_EQ(var("is_optype"), "ADD");  // the ancestor's initial value, untouched
        EXPECT_EQ(var("is_branch_no"), "");
        EXPECT_EQ(header().rowCount(), 0);
    }
}

// Opening by class name depends on registerWindows in the fixture. The three hidden grids come
// after every inherited control, with dw_already last-but-two.
TEST_F(CheckTest, TheFrameOpensTheWindowByClassName) {
    host::ui::Window* w = frame_->open("ic_w_check_form", host::ui::Message("/PD"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->className(), "ic_w_check_form");
    // The hidden work grids follow the inherited controls, in this order.
    std::vector<std::string> names;
    for (const auto& c : w->controls()) names.push_back(c->name());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"dw_already", "dw_stock", "dw_zhuangui"}));
    auto* already = w->control<host::ui::GridControl>("dw_already");
    ASSERT_NE(already, nullptr);
    EXPECT_FALSE(already->visible());
    EXPECT_TRUE(already->liveScroll());
    EXPECT_EQ(already->definitionName(), "ic_d_check_already_sum");
    EXPECT_EQ(already->grid().rowCount(), 0);  // not retrieved at opening
}

// ue_new keeps the stored sheet's warehouse (000002) but sets the operator back to the signed-in
// one. Unlike a fresh open, cb_recheck_sysstock stays hidden.
TEST_F(CheckTest, NewSheetAfterAStoredOneKeepsItsWarehouseAndShowsTwoButtons) {
    storeSheet("PD202603010001");
    auto& f = open("PD202603010001/PD");
    ASSERT_TRUE(f.raiseEvent("ue_new"));
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(var("is_sheetno"), "");
    EXPECT_EQ(var("is_branch_no"), "000002");
    ASSERT_EQ(header().rowCount(), 1);
    EXPECT_EQ(header().getItemString(1, "branch_no"), "000002");
    EXPECT_EQ(header().getItemString(1, "oper_id"), "0001");
    EXPECT_EQ(plain(header().getItem(1, "check_date")), "2026-03-14 10:30:00");
    EXPECT_TRUE(header().getItem(1, "sheet_no").isNull());
    EXPECT_EQ(lines().rowCount(), 0);
    EXPECT_EQ(buttonVisible("cb_notcheck"), "1");
    EXPECT_EQ(buttonVisible("cb_compare"), "1");
    EXPECT_EQ(buttonVisible("cb_recheck_sysstock"), "0");
    // The stored sheet is untouched.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail WHERE sheet_no = 'PD202603010001'"), 2);
}

// ue_new clears is_sheetno, so the second save numbers a new sheet instead of updating the first.
// Batches B1 and B2 tell the two headers apart.
TEST_F(CheckTest, ASheetSavedBeforeIsNeverOverwrittenByTheNextOne) {
    auto& f = open("/PD");
    header().setItem(1, "other", Value("B1"));
    long r = lines().insertRow(0);
    lines().setItem(r, "item_no", Value("I001"));
    lines().setItem(r, "real_qty", Value(dec("4")));
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    const std::string first = var("is_sheetno");
    ASSERT_EQ(first.substr(0, 2), "PD");
    EXPECT_EQ(var("is_optype"), "MOD");

    ASSERT_TRUE(f.raiseEvent("ue_new"));
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(var("is_sheetno"), "");
    header().setItem(1, "other", Value("B2"));
    r = lines().insertRow(0);
    lines().setItem(r, "item_no", Value("I002"));
    lines().setItem(r, "real_qty", Value(dec("7")));
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    const std::string second = var("is_sheetno");
    EXPECT_NE(second, first);

    EXPECT_EQ(rows("SELECT sheet_no, meno FROM ic_t_check_master ORDER BY meno"),
              first + "|B1\n" + second + "|B2\n");
    EXPECT_EQ(rows("SELECT sheet_no, item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id"),
              first + "|I001|4\n" + second + "|I002|7\n");
}

// The event is still handled (ue_save returns true), but the missing warehouse stops both tables
// from being written, and the window stays in ADD.
TEST_F(CheckTest, AHeaderWithoutWarehouseIsNotWritten) {
    auto& f = open("/PD");
    header().setItem(1, "branch_no", Value(""));
    long r = lines().insertRow(0);
    lines().setItem(r, "item_no", Value("I001"));
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    EXPECT_EQ(lastMessage(), "‘仓库’不能为空！");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
    EXPECT_EQ(var("is_optype"), "ADD");
}

// This override records the table pair and returns 0, so the window's own reaction to that result
// can be checked.
class DeleteRecorder : public ic_w_check_form {
  public:
    using ic_w_check_form::ic_w_check_form;
    int wf_delete_sheet(const std::string& lineTable, const std::string& headerTable) override {
        calls.emplace_back(lineTable, headerTable);
        return 0;
    }
    using ic_w_check_form::wf_delete_sheet;
    std::vector<std::pair<std::string, std::string>> calls;
};

// ue_delsheet makes exactly one call, passing the line table before the header table. When that
// call returns 0, no box is shown and the sheet number and MOD state are kept.
TEST_F(CheckTest, DeleteHandsTheLineTableFirstAndDoesNothingElse) {
    storeSheet("PD202603010001");
    DeleteRecorder f(context_);
    ASSERT_TRUE(f.open(host::ui::Message("PD202603010001/PD")));
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_delsheet"));
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0],
              std::make_pair(std::string("ic_t_check_detail"), std::string("ic_t_check_master")));
    EXPECT_TRUE(ui_.messageBoxes().empty());
    EXPECT_EQ(f.is_sheetno, "PD202603010001");
    EXPECT_EQ(f.is_optype, "MOD");
}

// A second stored sheet shows that only the opened one is removed. The new sheet that follows
// keeps warehouse 000002.
TEST_F(CheckTest, DeletingAStoredSheetRemovesHeaderAndLinesAndStartsANewOne) {
    storeSheet("PD202603010001");
    storeSheet("PD202603010002");
    auto& f = open("PD202603010001/PD");
    ui_.answerMessageBox(1, "PD202603010001");
    ASSERT_TRUE(f.raiseEvent("ue_delsheet"));
    EXPECT_EQ(rows("SELECT DISTINCT sheet_no FROM ic_t_check_detail"), "PD202603010002\n");
    EXPECT_EQ(rows("SELECT sheet_no FROM ic_t_check_master"), "PD202603010002\n");
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(header().getItemString(1, "branch_no"), "000002");
}

// 删单 deletes the sheet only as this window retrieved it: the operator's
// own unsaved counts go with it, another workstation's stored counts do not;
// a sheet another workstation deleted is said so and a new one started.
TEST_F(CheckTest, DeleteTakesOnlyTheSheetAsThisWindowRetrievedIt) {
    struct Case {
        const char* name;
        bool ownChange;
        // SQL that acts as another workstation's change, run after this window has read the sheet;
        // nullptr means none.
        const char* elsewhere;
        const char* said;  // nullptr: deleted
        // The window's is_optype after the delete: ADD once the sheet is gone, MOD when the sheet
        // is kept.
        const char* optype;
    } cases[] = {
        {"own changes", true, nullptr, nullptr, "ADD"},
        {"a count stored elsewhere", false,
         "UPDATE ic_t_check_detail SET real_qty = 9 WHERE item_no = 'I001'",
         host::app::kChangedNotDeleted, "MOD"},
        {"a line taken out elsewhere", false,
         "DELETE FROM ic_t_check_detail WHERE item_no = 'I002'", host::app::kChangedNotDeleted,
         "MOD"},
        {"the batch changed elsewhere", false, "UPDATE ic_t_check_master SET meno = 'B9'",
         host::app::kChangedNotDeleted, "MOD"},
        {"the count date changed elsewhere", false,
         "UPDATE ic_t_check_master SET check_date = '2026-03-09 00:00:00'",
         host::app::kChangedNotDeleted, "MOD"},
        {"deleted elsewhere", false, "DELETE FROM ic_t_check_detail; DELETE FROM ic_t_check_master",
         host::app::kDeletedElsewhere, "ADD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly stored copy of the same sheet.
        sql("DELETE FROM ic_t_check_detail; DELETE FROM ic_t_check_master");
        storeSheet("PD202603010001");
        auto& f = open("PD202603010001/PD");
        if (c.ownChange) {
            ASSERT_EQ(f.dw_2.typeText(1, "real_qty", "6"), 0) << lastMessage();
            ASSERT_EQ(lines().deleteRow(2), 1);
        }
        if (c.elsewhere) sql(c.elsewhere);
        const std::string before =
            rows("SELECT sheet_no, item_no, real_qty FROM ic_t_check_detail ORDER BY item_no");
        // The delete's confirmation is answered with button 1 and any other question takes its
        // default. Both settings are undone afterwards.
        ui_.alwaysAnswer("确定要删除", 1);
        ui_.allowDefaultAnswers(true);
        ASSERT_TRUE(f.raiseEvent("ue_delsheet"));
        ui_.allowDefaultAnswers(false);
        ui_.alwaysAnswer("", 0);
        // A deleted sheet leaves both tables empty. A refused delete shows the message and leaves
        // the stored lines exactly as they were before.
        if (!c.said) {
            EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
            EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
        } else {
            EXPECT_EQ(lastMessage(), c.said);
            EXPECT_EQ(rows("SELECT sheet_no, item_no, real_qty FROM ic_t_check_detail ORDER BY "
                           "item_no"),
                      before);
        }
        EXPECT_EQ(var("is_optype"), c.optype);
    }
}

// A count record for 000001 gives the restore command a question to ask.
TEST_F(CheckTest, ToolbarRoutesExitAndTheSpareCommands) {
    // The warehouse has counted: the restore has a count to ask about.
    sql("INSERT INTO ic_t_check_count (count_no, branch_no, begin_date) VALUES "
        "('PD260301000001', '000001', '2026-03-01 09:00:00');"
        "INSERT INTO ic_t_check_master (sheet_no, branch_no, count_no) VALUES "
        "('PD260301000001', '000001', 'PD260301000001');");
    auto& f = open("/PD");
    // The second spare command changes nothing and asks nothing.
    EXPECT_TRUE(f.uo_1.click(SheetToolbar::kSelect));
    EXPECT_TRUE(ui_.messageBoxes().empty());
    // The header row of the new sheet is still NewModified, so the select command did not touch
    // it.
    EXPECT_EQ(header().getRowStatus(1), host::dataview::RowStatus::NewModified);

    // The third runs the restore exactly once.
    ui_.answerMessageBox(2, "您确认恢复商品原有库存量?");
    EXPECT_TRUE(f.uo_1.click(SheetToolbar::kRestore));
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);

    EXPECT_TRUE(f.uo_1.click(SheetToolbar::kExit));
    EXPECT_FALSE(f.isOpen());
}

// Two I001 lines priced 3.5 with quantities 2 and 0 give 2 × 3.5 + 0 × 3.5 = 7. Moving the line
// focus recomputes the amount and the footer.
TEST_F(CheckTest, TheFooterShowsTheSheetAmountWhenTheLineFocusMoves) {
    auto& f = open("/PD");
    auto& l = lines();
    for (const char* qty : {"2", "0"}) {
        long r = l.insertRow(0);
        l.setItem(r, "item_no", Value("I001"));
        l.setItem(r, "real_qty", Value(dec(qty)));
        l.setItem(r, "out_price2", Value(dec("3.5")));
    }
    ASSERT_EQ(f.dw_2.setRow(2), 1);
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "7");
    EXPECT_EQ(f.dw_3.text(), "RMB 7.00");

    // A total of 0 leaves the footer as it was.
    l.setItem(1, "real_qty", Value(dec("0")));
    // With both quantities at 0 the total is 0: the footer keeps "RMB 7.00", yet wf_amount_set
    // still returns 1.
    ASSERT_EQ(f.dw_2.setRow(1), 1);
    EXPECT_EQ(f.dw_3.text(), "RMB 7.00");
    EXPECT_EQ(f.wf_amount_set(), 1);

    // No lines: -1 and the footer untouched.
    l.reset();
    // With no lines wf_amount_set returns -1 and does not touch the footer.
    EXPECT_EQ(f.wf_amount_set(), -1);
    EXPECT_EQ(f.dw_3.text(), "RMB 7.00");
}

// Text typed into "other" is not yet in the grid. Losing focus writes it into the column and
// clears the pending edit text.
TEST_F(CheckTest, LeavingTheHeaderTakesInTheTextBeingTyped) {
    auto& f = open("/PD");
    ASSERT_EQ(f.dw_1.setRow(1), 1);
    ASSERT_EQ(f.dw_1.setColumn("other"), 1);
    f.dw_1.setEditText("第二批");
    f.dw_1.loseFocusNow();
    EXPECT_EQ(header().getItemString(1, "other"), "第二批");
    EXPECT_FALSE(f.dw_1.editText().has_value());
}

}  // namespace
}  // namespace stockcheck::testing
