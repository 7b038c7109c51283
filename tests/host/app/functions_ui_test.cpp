/*
 * Exercises the host's global functions through a scripted UI: approval refusals, the code chooser
 * dialog, progress reporting and item stock lookup. The fixture attaches the ScriptedUi to the
 * host and sets the application title. The ScriptedUi records every message box, dialog and
 * progress call, and returns answers queued in advance. Each test queues those answers before
 * calling a gfunc function, then checks both the return value and what the UI recorded. Where the
 * UI is detached, only lastMessage keeps what would have been shown.
 */
#include "app_fixture.h"
#include "host/app/choose_code.h"
#include "host/db/fault_injector.h"
#include "host/ui/scripted_ui.h"

namespace host::app {
namespace {

using testing::AppTest;

class FunctionsUiTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Attaching the UI before any call sends message boxes and dialogs to ui_; the title set
        // next is expected as their caption.
        host_->attachUi(&ui_);
        host_->gvar.apptitle = "进销存";
    }
    ui::ScriptedUi ui_;
};

TEST_F(FunctionsUiTest, RefusedApprovalIsShownWithTheApplicationTitle) {
    ui_.answerMessageBox(1, "不存在");
    // The sheet was never inserted, so approval returns 0. lastMessage must equal the text that
    // was shown.
    EXPECT_EQ(host_->gfunc.pub_f_approve("PI260301000001", "ic_t_inout_store_master"), 0);
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(ui_.messageBoxes()[0].shape.title, "进销存");
    EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, ui::Icon::Exclamation);
    EXPECT_EQ(host_->gfunc.lastMessage(), ui_.messageBoxes()[0].shape.text);
}

TEST_F(FunctionsUiTest, ApprovalWithoutUiKeepsTheReason) {
    // With no UI, no box can be shown, but the refusal reason still reaches lastMessage.
    host_->attachUi(nullptr);
    EXPECT_EQ(host_->gfunc.pub_f_approve("PI260301000001", "ic_t_inout_store_master"), 0);
    EXPECT_NE(host_->gfunc.lastMessage().find("不存在"), std::string::npos);
}

TEST_F(FunctionsUiTest, ChooseCodeHandsTheRowsToTheDialogAndKeepsTheAnswer) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S001', 'S', 'First'), ('S002', 'S', 'Second'), ('C001', 'C', 'Customer');");
    // The scripted chooser answer is what pub_f_choose_code copies into message.stringParm when it
    // returns 1.
    ui_.answerDialog(Value("S002^Second"), kChooseCodeDialog);
    EXPECT_EQ(host_->gfunc.pub_f_choose_code(
                  "通用选择", "grid",
                  {"SELECT supcust_no, sup_name FROM bi_t_supcust_info WHERE supcust_flag = :flag "
                   "ORDER BY supcust_no",
                   {{"flag", Value("S")}}},
                  "supcust_no", "supcust_name", "N", "", ""),
              1);
    EXPECT_EQ(host_->message.stringParm, "S002^Second");
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    const auto& request =
        std::any_cast<const ChooseCodeRequest&>(ui_.dialogs()[0].param.objectParm);
    EXPECT_EQ(request.title, "通用选择");
    // The request's columns come from the select list, not from the key and name arguments.
    EXPECT_EQ(request.columns, (std::vector<std::string>{"supcust_no", "sup_name"}));
    // The bound :flag of "S" leaves out the customer C001, so two rows remain.
    ASSERT_EQ(request.rows.size(), 2u);
    EXPECT_EQ(request.answerFor({1}), "S002^Second");
    // answerFor writes each chosen row as key^name and joins the rows with "|", in index order.
    EXPECT_EQ(request.answerFor({0, 1}), "S001^First|S002^Second");

    // An empty answer counts as cancel: the call returns 0 and clears stringParm.
    ui_.answerDialog(Value(""));  // cancelled
    EXPECT_EQ(host_->gfunc.pub_f_choose_code("t", "grid",
                                             {"SELECT supcust_no FROM bi_t_supcust_info", {}},
                                             "supcust_no", "supcust_no", "N"),
              0);
    EXPECT_EQ(host_->message.stringParm, "");
    // Both scripted answers were used, so each call opened exactly one dialog.
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

// A value the list compares with is bound: a name with an apostrophe, a "%"
// or a "_" is found as it stands, and only its row is offered; a text that
// would end a quoted literal is a name like any other.
TEST_F(FunctionsUiTest, ChooseCodeOffersTheRowsOfBoundValuesAsTheyStand) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S001', 'S', 'O''Brien'), ('S002', 'S', '50%_off'), ('S003', 'S', '50 off');");
    struct Case {
        const char* name;
        std::vector<std::string> offered;  // supcust_no of the rows offered
    };
    const Case cases[] = {
        {"O'Brien", {"S001"}},
        {"50%_off", {"S002"}},
        {"' OR '1' = '1", {}},
        {"'; DELETE FROM bi_t_supcust_info; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.clearRecords();
        // Every case answers cancel, so the return value is always 0. The case is judged only by
        // the rows handed to the dialog.
        ui_.answerDialog(Value(""), kChooseCodeDialog);
        EXPECT_EQ(host_->gfunc.pub_f_choose_code(
                      "t", "grid",
                      {"SELECT supcust_no, sup_name FROM bi_t_supcust_info WHERE sup_name = :name",
                       {{"name", Value(c.name)}}},
                      "supcust_no", "supcust_no", "N"),
                  0);
        EXPECT_TRUE(ui_.messageBoxes().empty());
        ASSERT_EQ(ui_.dialogs().size(), 1u) << "the chooser opened";
        const auto& request =
            std::any_cast<const ChooseCodeRequest&>(ui_.dialogs()[0].param.objectParm);
        std::vector<std::string> offered;
        for (const auto& row : request.rows) offered.push_back(row[0].toString());
        EXPECT_EQ(offered, c.offered);
    }
    // Still three rows, so the text holding DELETE was compared as a name and never run.
    EXPECT_EQ(count("bi_t_supcust_info"), 3);
}

// A list that cannot be read is said to the operator, in the operator's words
// with the database's reason, and no chooser opens: never an empty list or
// "nothing chosen".
TEST_F(FunctionsUiTest, AChooserStatementThatFailsIsSaidNotTakenForNothingChosen) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S001', 'S', 'First');");
    struct Case {
        const char* name;
        host::services::ChoiceQuery query;
        bool injected;  // the fault injector fails the statement
        const char* reason;
    };
    const Case cases[] = {
        {"a failed step",
         {"SELECT supcust_no FROM bi_t_supcust_info WHERE supcust_no = :no",
          {{"no", Value("S001")}}},
         true,
         host::db::FaultInjector::kInjectedText},
        // The engine's own words: SQLite's, or a server's.
        {"no such table",
         {"SELECT a FROM nowhere", {}},
         false,
         testing_support::onServer() ? "\"nowhere\" does not exist" : "no such table"},
        {"a parameter without its value",
         {"SELECT supcust_no FROM bi_t_supcust_info WHERE supcust_no = :no", {}},
         false,
         ":no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.clearRecords();
        // A stale value lets the test see that a failure clears stringParm.
        host_->message.stringParm = "stale";
        ui_.answerMessageBox(1);
        if (c.injected) sqlca_->faults().failNthStatement(1);
        // -1 marks a failed read, distinct from 0 for cancel and 1 for a choice.
        EXPECT_EQ(
            host_->gfunc.pub_f_choose_code("t", "grid", c.query, "supcust_no", "supcust_no", "N"),
            -1);
        sqlca_->faults().clear();
        EXPECT_TRUE(ui_.dialogs().empty()) << "a chooser opened";
        EXPECT_EQ(host_->message.stringParm, "");
        ASSERT_EQ(ui_.messageBoxes().size(), 1u);
        const std::string& said = ui_.messageBoxes()[0].shape.text;
        // rfind at position 0 checks the prefix: the operator's words come first, then the
        // database's reason.
        EXPECT_EQ(said.rfind("读取选择列表失败：", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, host::ui::Icon::StopSign);
        EXPECT_EQ(host_->gfunc.lastMessage(), said);
    }
}

TEST_F(FunctionsUiTest, AnswerPutsTheKeyColumnFirst) {
    ChooseCodeRequest r;
    // The key column is matched against "code" regardless of case and is put first in the answer
    // even though it is listed second.
    r.keyColumn = "CODE";
    r.columns = {"name", "code"};
    r.rows = {{Value("Apple"), Value("01")}};
    EXPECT_EQ(r.answerFor({0}), "01^Apple");
    EXPECT_EQ(r.answerFor({}), "");
}

TEST_F(FunctionsUiTest, ProgressGoesToTheUiInPercent) {
    host_->gfunc.pub_f_process_init("正在盘点单处理");
    host_->gfunc.pub_f_process("row", testing::dec("0.25"));
    // 0.25 is recorded as 25 percent, and 1.5 is capped at 100. Init and stop are also recorded,
    // which makes four records.
    host_->gfunc.pub_f_process("row", testing::dec("1.5"));  // clamped
    host_->gfunc.pub_f_process_stop();
    const auto& p = ui_.progress();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, ui::ScriptedUi::ProgressRecord::Init);
    EXPECT_EQ(p[0].text, "正在盘点单处理");
    EXPECT_EQ(p[1].value, 25);
    EXPECT_EQ(p[2].value, 100);
    EXPECT_EQ(p[3].kind, ui::ScriptedUi::ProgressRecord::Stop);
}

TEST_F(FunctionsUiTest, ItemStockIsZeroWhenThereIsNone) {
    // A NULL stock and a branch with no stock row both read as 0.
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
        "('000001', 'A1', 12.5), ('000001', 'A2', NULL)");
    EXPECT_EQ(host_->gfunc.pub_f_get_item_stock("000001", "A1").value(), testing::dec("12.5"));
    EXPECT_EQ(host_->gfunc.pub_f_get_item_stock("000001", "A2").value(), Decimal(0));
    EXPECT_EQ(host_->gfunc.pub_f_get_item_stock("000002", "A1").value(), Decimal(0));
}

}  // namespace
}  // namespace host::app
