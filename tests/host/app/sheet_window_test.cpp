/*
 * Drives the document window against a test database, with message-box answers scripted in
 * advance: a header grid over ic_t_inout_store_master and a line grid over
 * ic_t_inout_store_detail, both defined here, are attached before each test, which then starts a
 * new document. Tests fill the grids, call the window's save, open, naming, approve-check and
 * delete functions, and check the stored rows, the window's state fields, the toolbar buttons and
 * the grids' change flags. saveSheet is also called directly to see each kind of ending the save
 * path returns. The first number drawn in a test is PI260314000001, the fixture's day.
 */
#include "host/app/sheet_window.h"

#include "host/app/sheet_save.h"

#include "app_fixture.h"
#include "host/dataview/result_grid.h"
#include "host/ui/scripted_ui.h"

namespace host::app {
namespace {

using dataview::Buffer;
using dataview::RowStatus;
using testing::AppTest;

// The five stored columns are updatable and keyed on sheet_no; t_branch_t has no database name, so
// it is only shown, and the window fills it with the warehouse's name.
std::shared_ptr<const dataview::Definition> headerView() {
    auto d = std::make_shared<dataview::Definition>();
    d->name = "test_header";
    // The one string argument is matched with LIKE against sheet_no.
    d->arguments = {{"as_data", dataview::ArgumentType::String, false, {}, {}}};
    d->sql =
        "SELECT sheet_no, branch_no, trans_no, db_no, approve_flag, '' AS t_branch_t "
        "FROM ic_t_inout_store_master WHERE sheet_no LIKE :as_data";
    for (const char* c : {"sheet_no", "branch_no", "trans_no", "db_no", "approve_flag"}) {
        dataview::Column col;
        col.name = c;
        col.dbName = std::string("ic_t_inout_store_master.") + c;
        col.type = *dataview::ColumnType::parse("char(14)");
        d->columns.push_back(col);
        d->update.updatable.push_back(c);
    }
    dataview::Column name;
    name.name = "t_branch_t";
    name.type = *dataview::ColumnType::parse("char(30)");
    d->columns.push_back(name);
    // Index 4 is approve_flag, the fifth column pushed by the loop, so a new header row starts
    // with '0'.
    d->columns[4].initial = "0";
    d->update.table = "ic_t_inout_store_master";
    d->update.keys = {"sheet_no"};
    return d;
}

// flow_id is the key and the identity and is left out of the updatable columns. Lines are read
// back ordered by flow_id, so a reopened document lists them in the order they were inserted.
std::shared_ptr<const dataview::Definition> lineView() {
    auto d = std::make_shared<dataview::Definition>();
    d->name = "test_lines";
    d->arguments = {{"as_sheet", dataview::ArgumentType::String, false, {}, {}}};
    d->sql =
        "SELECT flow_id, sheet_no, item_no, in_qty, sub_amount FROM ic_t_inout_store_detail "
        "WHERE sheet_no = :as_sheet ORDER BY flow_id";
    const std::pair<const char*, const char*> cols[] = {{"flow_id", "long"},
                                                        {"sheet_no", "char(14)"},
                                                        {"item_no", "char(13)"},
                                                        {"in_qty", "decimal(4)"},
                                                        {"sub_amount", "decimal(4)"}};
    for (auto [c, type] : cols) {
        dataview::Column col;
        col.name = c;
        col.dbName = std::string("ic_t_inout_store_detail.") + c;
        col.type = *dataview::ColumnType::parse(type);
        d->columns.push_back(col);
        if (std::string(c) != "flow_id") d->update.updatable.push_back(c);
    }
    d->update.table = "ic_t_inout_store_detail";
    d->update.keys = {"flow_id"};
    d->update.identity = "flow_id";
    return d;
}

class SheetWindowTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', 'Main')");
        host_->attachUi(&ui_);
        context_.setTransaction(sqlca_.get()).setUi(&ui_).setClock(&clock_).setHost(host_.get());
        // The kind is set in lower case, and the numbers still come out as PI.
        window_ = std::make_unique<pub_w_sheetno_input>(context_, "ic_w_sheet_parent_form");
        window_->dw_1.attach(std::make_unique<dataview::ResultGrid>(headerView()));
        window_->dw_2.attach(std::make_unique<dataview::ResultGrid>(lineView()));
        window_->is_sheettype = "pi";
        // This runs after the grids are attached and the kind is set. It leaves header row 1 empty
        // for fill() to write into.
        window_->raiseEvent("ue_new");
    }

    // A new receipt: warehouse 000001 and two lines (and an untouched empty
    // line at the end, which is not saved).
    void fill() {
        auto& h = window_->dw_1.grid();
        h.setItem(1, "branch_no", Value("000001"));
        h.setItem(1, "trans_no", Value("A"));
        auto& l = window_->dw_2.grid();
        for (auto [item, qty] : {std::pair{"A1", "4"}, std::pair{"A2", "1.5"}}) {
            // Inserting at row 0 appends: A1 becomes row 1, A2 row 2, and the untouched row 3
            // comes last. Later tests use these row numbers.
            long r = l.insertRow(0);
            l.setItem(r, "item_no", Value(item));
            l.setItem(r, "in_qty", Value(testing::dec(qty)));
        }
        l.insertRow(0);
    }

    ui::ScriptedUi ui_;
    ui::Context context_;
    std::unique_ptr<pub_w_sheetno_input> window_;
};

TEST_F(SheetWindowTest, NewDocumentIsNumberedWrittenAndCommitted) {
    fill();
    // On failure, the last message box's text says why.
    ASSERT_EQ(window_->wf_save_sheet(), 1)
        << (ui_.messageBoxes().empty() ? "" : ui_.messageBoxes().back().shape.text);
    EXPECT_EQ(window_->is_sheetno, "PI260314000001");
    // After the first save the window is in MOD, so the next save updates under the same number
    // instead of drawing a new one.
    EXPECT_EQ(window_->is_optype, "MOD");
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(scalar("SELECT branch_no FROM ic_t_inout_store_master WHERE sheet_no = "
                     "'PI260314000001'"),
              Value("000001"));
    EXPECT_EQ(scalar("SELECT count(*) FROM ic_t_inout_store_detail WHERE sheet_no = "
                     "'PI260314000001'"),
              Value(2));
    // Both grids' change flags are cleared after the commit.
    EXPECT_EQ(window_->dw_1.grid().modifiedCount(), 0);
    EXPECT_EQ(window_->dw_2.grid().modifiedCount(), 0);
    EXPECT_FALSE(window_->uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_TRUE(window_->uo_1.isEnabled(SheetToolbar::kApprove));

    // A second save of the same document writes the change under its number.
    window_->dw_2.grid().setItem(1, "in_qty", Value(7));
    ASSERT_EQ(window_->wf_save_sheet(), 1);
    EXPECT_EQ(scalar("SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'A1'").toDecimal(),
              Decimal(7));
    EXPECT_EQ(count("ic_t_inout_store_master"), 1);
}

TEST_F(SheetWindowTest, StoredDocumentOpensWithItsHeaderAndLines) {
    fill();
    ASSERT_EQ(window_->wf_save_sheet(), 1);
    const std::string number = window_->is_sheetno;

    // A second window shares the context and transaction. It is opened as a stored document by
    // setting is_sheetno and is_optype before wf_open_init.
    pub_w_sheetno_input other(context_, "ic_w_sheet_parent_form");
    other.dw_1.attach(std::make_unique<dataview::ResultGrid>(headerView()));
    other.dw_2.attach(std::make_unique<dataview::ResultGrid>(lineView()));
    other.is_sheetno = number;
    other.is_optype = "MOD";
    other.wf_open_init();
    ASSERT_EQ(other.dw_1.grid().rowCount(), 1);
    EXPECT_EQ(other.dw_1.row(), 1);
    EXPECT_EQ(other.dw_1.grid().getItemString(1, "branch_no"), "000001");
    EXPECT_EQ(other.dw_2.grid().rowCount(), 2);
    EXPECT_FALSE(other.uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_TRUE(other.uo_1.isEnabled(SheetToolbar::kApprove));
    // Returns 1 and fills t_branch_t with the name from bi_t_branch_info.
    EXPECT_EQ(other.wf_data_init("branch_no/sup_no"), 1);
    EXPECT_EQ(other.dw_1.grid().getItemString(1, "t_branch_t"), "Main");
    // Filling the name column leaves the header row unmodified.
    EXPECT_EQ(other.dw_1.grid().modifiedCount(), 0);  // names shown are no change

    // The new-document command starts over with an empty, unmarked header.
    other.dw_1.uf_mark(true, "已审核", "2");
    other.raiseEvent("ue_new");
    EXPECT_EQ(other.is_optype, "ADD");
    EXPECT_EQ(other.is_sheetno, "");
    EXPECT_FALSE(other.dw_1.marked());
    EXPECT_EQ(other.dw_1.grid().rowCount(), 1);
    EXPECT_EQ(other.dw_2.grid().rowCount(), 0);
    EXPECT_TRUE(other.uo_1.isEnabled(SheetToolbar::kSave));
}

TEST_F(SheetWindowTest, FailedWriteRollsBackShowsTheErrorAndKeepsRows) {
    fill();
    // Every write to the detail table fails. Whatever ran before it in the same unit is undone, so
    // the master table stays empty as well.
    sqlca_->faults().failWritesTo("ic_t_inout_store_detail");
    // The scripted answer is 1 for the box whose text holds this string.
    ui_.answerMessageBox(1, "数据保存失败，错误代码为：");
    EXPECT_EQ(window_->wf_save_sheet(), -1);
    sqlca_->faults().clear();
    EXPECT_NE(ui_.messageBoxes().back().shape.text.find(db::FaultInjector::kInjectedText),
              std::string::npos);
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(count("ic_t_inout_store_master"), 0);
    EXPECT_EQ(count("ic_t_inout_store_detail"), 0);
    EXPECT_EQ(window_->is_optype, "ADD");
    EXPECT_EQ(window_->is_sheetno, "");
    auto& l = window_->dw_2.grid();
    // All three rows are kept as NewModified, so a retry inserts them again. The number once
    // written into sheet_no has been taken back out.
    EXPECT_EQ(l.rowCount(), 3);
    EXPECT_EQ(l.getRowStatus(1), RowStatus::NewModified);
    EXPECT_TRUE(l.getItem(1, "sheet_no").isNull());
    EXPECT_EQ(window_->dw_1.grid().getRowStatus(1), RowStatus::NewModified);

    // The retry writes everything, under the number the failed attempt gave back.
    ASSERT_EQ(window_->wf_save_sheet(), 1);
    EXPECT_EQ(window_->is_sheetno, "PI260314000001");
    EXPECT_EQ(count("ic_t_inout_store_detail"), 2);
}

TEST_F(SheetWindowTest, UpdateStartCancelWritesNothingAndShowsNoDatabaseError) {
    fill();
    // Returning 1 cancels the header's update. fill() never sets db_no, so wf_space_check fails
    // and shows its own message.
    window_->dw_1.onUpdateStart = [this] {
        return window_->wf_space_check(window_->dw_1, "db_no", "标志") == -1 ? 1L : 0L;
    };
    ui_.answerMessageBox(1, "‘标志’不能为空！");
    EXPECT_EQ(window_->wf_save_sheet(), -1);
    // Only the check's message is shown, with no database error after it.
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(count("ic_t_inout_store_master"), 0);
    // The counter row inserted by the draw went with the rollback.
    EXPECT_EQ(count("sys_t_sheet_no"), 0);  // the number was not kept either
    EXPECT_EQ(window_->is_optype, "ADD");
}

TEST_F(SheetWindowTest, ApprovedDocumentIsNotSavedAgain) {
    fill();
    ASSERT_EQ(window_->wf_save_sheet(), 1);
    // The approval is set in the database, not in the grid, so the refusal comes from the stored
    // flag.
    sql("UPDATE ic_t_inout_store_master SET approve_flag = '1'");
    window_->dw_2.grid().setItem(1, "in_qty", Value(9));
    ui_.answerMessageBox(1, "此单据已审核");
    EXPECT_EQ(window_->wf_save_sheet(), -1);
    EXPECT_EQ(scalar("SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'A1'").toDecimal(),
              Decimal(4));
}

// The save path without the window's showing: each way a save can end is
// one kind of answer, and a number drawn for a save that did not commit is
// out of the rows again.
TEST_F(SheetWindowTest, TheSavePathAnswersEachEndAsItsOwnKind) {
    fill();
    auto& header = window_->dw_1.grid();
    auto& lines = window_->dw_2.grid();
    // This value switches the update-start callback below between going on (1) and cancelling (0).
    int headerAnswer = 1;
    SheetSaveRequest request;
    request.kind = "PI";
    request.adding = true;
    request.headerTable = "ic_t_inout_store_master";
    request.today = clock_.today();
    request.header = &header;
    request.headerRow = 1;
    request.lines = &lines;
    // The header's update-start check: 1 cancels the header's update.
    window_->dw_1.onUpdateStart = [&] { return headerAnswer == 1 ? 0L : 1L; };

    // The cancel comes back as AlreadyTold, because the check has already spoken to the operator.
    headerAnswer = 0;  // a check cancelled and told the operator
    Result<std::string> saved = saveSheet(*sqlca_, request);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.status().code(), StatusCode::AlreadyTold);
    EXPECT_TRUE(header.getItem(1, "sheet_no").isNull()) << "the number taken back";
    EXPECT_TRUE(lines.getItem(1, "sheet_no").isNull());

    headerAnswer = 1;
    // A failed write comes back as Failed, with the database's text as its message.
    sqlca_->faults().failWritesTo("ic_t_inout_store_detail");
    saved = saveSheet(*sqlca_, request);
    sqlca_->faults().clear();
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.status().code(), StatusCode::Failed);
    EXPECT_EQ(saved.message(), db::FaultInjector::kInjectedText);
    EXPECT_TRUE(header.getItem(1, "sheet_no").isNull());
    EXPECT_EQ(count("ic_t_inout_store_master"), 0);

    // The third attempt gets number 000001, since both earlier draws were undone.
    saved = saveSheet(*sqlca_, request);
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(*saved, "PI260314000001");
    // The test clears the change flags itself, so the next save sees only the quantity edit.
    header.resetUpdate();
    lines.resetUpdate();

    sql("UPDATE ic_t_inout_store_master SET approve_flag = '1'");
    // This save goes to the stored document, which is now approved.
    request.adding = false;
    request.sheetNo = *saved;
    lines.setItem(1, "in_qty", Value(9));
    saved = saveSheet(*sqlca_, request);
    ASSERT_FALSE(saved.ok());
    // The refusal carries the fixed kSheetApprovedNoSave text.
    EXPECT_EQ(saved.status().code(), StatusCode::Refused);
    EXPECT_EQ(saved.message(), kSheetApprovedNoSave);
    EXPECT_EQ(scalar("SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'A1'").toDecimal(),
              Decimal(4));
}

TEST_F(SheetWindowTest, TextsetNamesKnownCodesAndRefusesUnknownOnes) {
    // Answers the string "1" for a known code and writes its name into t_branch_t.
    EXPECT_EQ(window_->wf_textset("branch_no", "000001"), "1");
    EXPECT_EQ(window_->dw_1.grid().getItemString(1, "t_branch_t"), "Main");
    ui_.answerMessageBox(1, "仓库编码[000009]不存在！");
    EXPECT_EQ(window_->wf_textset("branch_no", "000009"), "0");
    // A column with no lookup is accepted as given.
    EXPECT_EQ(window_->wf_textset("other1", "anything"), "1");
}

TEST_F(SheetWindowTest, ApproveCheckComparesLinesWithBookStock) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
        "('000001', 'A1', 5), ('000001', 'A2', 1.5)");
    fill();
    // A1 needs 4 of 5 and A2 needs 1.5 of 1.5, so the check passes.
    EXPECT_EQ(window_->wf_approve_check("branch_no", "item_no", "in_qty"), 1);
    // A second line of A1 makes 6, more than the 5 in stock.
    auto& l = window_->dw_2.grid();
    // The empty row 3 now asks for A1 as well, and the check sums lines per item: 4 + 2 = 6, more
    // than the 5 in stock.
    l.setItem(3, "item_no", Value("A1"));
    l.setItem(3, "in_qty", Value(2));
    ui_.answerMessageBox(1, "商品[A1]的库存数量不足");
    EXPECT_EQ(window_->wf_approve_check("branch_no", "item_no", "in_qty"), 0);
}

TEST_F(SheetWindowTest, DeleteSheetRemovesAnUnapprovedDocument) {
    fill();
    ASSERT_EQ(window_->wf_save_sheet(), 1);
    // Answer 2 declines, so the function returns 0 and nothing is deleted.
    ui_.answerMessageBox(2, "确定要删除");  // No
    EXPECT_EQ(window_->wf_delete_sheet("ic_t_inout_store_detail", "ic_t_inout_store_master"), 0);
    EXPECT_EQ(count("ic_t_inout_store_master"), 1);
    ui_.answerMessageBox(1, "确定要删除");
    // Confirming removes the master and detail rows and puts the window back into a new document.
    EXPECT_EQ(window_->wf_delete_sheet("ic_t_inout_store_detail", "ic_t_inout_store_master"), 1);
    EXPECT_EQ(count("ic_t_inout_store_master"), 0);
    EXPECT_EQ(count("ic_t_inout_store_detail"), 0);
    EXPECT_EQ(window_->is_optype, "ADD");
    EXPECT_EQ(window_->dw_2.grid().rowCount(), 0);
}

TEST_F(SheetWindowTest, ToolbarConfirmRunsTheWindowsApproveAndExitCloses) {
    int approvals = 0;
    window_->events().on("ue_approve", [&] { ++approvals; });
    // The toolbar's confirm event reaches the window's ue_approve handler once and reports that it
    // was handled.
    EXPECT_TRUE(window_->uo_1.raiseEvent("ue_confirm"));
    EXPECT_EQ(approvals, 1);
    // numberOf maps a button name to its toolbar constant.
    EXPECT_EQ(SheetToolbar::numberOf("cb_select"), SheetToolbar::kSelect);
    window_->uo_1.uf_cb_enabled(SheetToolbar::kApprove, false);
    EXPECT_FALSE(window_->uo_1.isEnabled(3));
}

}  // namespace
}  // namespace host::app
