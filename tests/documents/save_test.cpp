// Saving a document: the transfer warehouse checks, the zero-quantity
// question of purchase receipts, the header completed while it is written,
// the required fields, and what counts as saved.

#include "form_fixture.h"

namespace documents::testing {
namespace {

// Tests wf_save_sheet, which answers 1 when the document was written and -1 when it was not. The
// tests cover the transfer's two warehouses, the Yes/No question that purchase receipts ask about
// zero-quantity lines, and the header columns filled in per kind as it is written: codes,
// operator, dates, totals and tax. They also cover the sheet_moddate and sheetprint_hz settings,
// the required fields per kind, and the rule that only a wf_save answer of 1 counts as saved. Each
// case starts from an empty master table or a fresh window, so the helpers below can read the one
// stored document without a key.
class DocumentSaveTest : public FormTest {
  protected:
    // The stored header column of the only document.
    std::string stored(const std::string& column) {
        // The column is read from the first master row, so this is meaningful only while a single
        // document is stored.
        return scalar("SELECT " + column + " FROM ic_t_inout_store_master").toString();
    }
    // The raw value is kept, so dates and decimals can be compared by type rather than as text.
    Value storedValue(const std::string& column) {
        return scalar("SELECT " + column + " FROM ic_t_inout_store_master");
    }
    int64_t documents() { return count("SELECT count(*) FROM ic_t_inout_store_master"); }
};

TEST_F(DocumentSaveTest, TransferNeedsTwoDifferentWarehouses) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"", "000002", "‘调出仓库’和‘调入仓库’两者不能为空!"},
        {"000001", "", "‘调出仓库’和‘调入仓库’两者不能为空!"},
        {"", "", "‘调出仓库’和‘调入仓库’两者不能为空!"},  // empty is tested before equal
        {"000001", "000001", "‘调出仓库’不能和‘调入仓库’相同!"},
    };
    // One line is added, so only the warehouse checks can stop the save.
    auto& f = openNew("IO");
    addLine("I001", "4", "2.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // An empty text in the table stands for a null value, not an empty string.
        header().setItem(1, "branch_no", *c.from ? Value(c.from) : Value());
        header().setItem(1, "d_branch_no", *c.to ? Value(c.to) : Value());
        ui_.answerMessageBox(1, c.message);
        EXPECT_EQ(f.wf_save_sheet(), -1);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(documents(), 0);
    }
    header().setItem(1, "branch_no", Value("000001"));
    header().setItem(1, "d_branch_no", Value("000002"));
    // Three boxes for empty warehouses and one for equal ones make the four boxes; the successful
    // save shows none.
    ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
    EXPECT_EQ(stored("db_no"), "+");  // the view's "*" is not stored
    EXPECT_EQ(stored("trans_no"), "G");
    EXPECT_EQ(ui_.messageBoxes().size(), 4u);
}

// Answering No (button 2) for row 2 ends the save at once, so row 4 is never asked about. The
// cursor is put on row 2's in_qty, and only that row is selected.
TEST_F(DocumentSaveTest, ZeroQuantityQuestionNoStopsOnTheFirstZeroLine) {
    auto& f = openNew("PI");
    addLine("I001", "5", "1");
    addLine("I002", "0", "1");
    addLine("I001", "3", "1");
    addLine("I002", "0", "1");
    // An entry row with no item is added, so the line count differs from the stored detail count.
    addEntryRow();
    ui_.answerMessageBox(2, "第[2]行数量为零");
    EXPECT_EQ(f.wf_save_sheet(), -1);
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    const auto& box = ui_.messageBoxes().back().shape;
    EXPECT_EQ(box.text, "第[2]行数量为零,确定保存吗?\r\n<是>--确定保存现有结果,<否>--修改后再保存");
    EXPECT_EQ(box.icon, host::ui::Icon::Question);
    EXPECT_EQ(box.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(f.dw_2.row(), 2);
    EXPECT_EQ(f.dw_2.column(), "in_qty");
    EXPECT_TRUE(f.dw_2.isSelected(2));
    EXPECT_FALSE(f.dw_2.isSelected(1));
    EXPECT_EQ(f.focusedControl(), "dw_2");
    EXPECT_EQ(documents(), 0);
}

TEST_F(DocumentSaveTest, ZeroQuantityQuestionYesSavesAtOnce) {
    auto& f = openNew("PI");
    addLine("I001", "5", "1");
    addLine("I002", "0", "1");
    addLine("I001", "3", "1");
    addLine("I002", "0", "1");
    addEntryRow();
    ui_.answerMessageBox(1, "第[2]行数量为零");  // row 4 is not asked about
    EXPECT_EQ(f.wf_save_sheet(), 1);
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(documents(), 1);
    // Four lines are stored; the entry row is not written.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_detail"), 4);
}

TEST_F(DocumentSaveTest, ZeroQuantityQuestionCoversTheLastLineButNotAnEmptyEntryRow) {
    // A null quantity counts as zero.
    auto& f = openNew("PI");
    addLine("I001", "5", "1");
    // The null quantity on row 1 is asked about like a 0.
    lines().setItem(1, "in_qty", Value());
    addLine("I002", "1", "1");
    ui_.answerMessageBox(2, "第[1]行数量为零");
    EXPECT_EQ(f.wf_save_sheet(), -1);

    // The zero line is the last row: asked about like any other line.
    openNew("PI");
    addLine("I001", "5", "1");
    addLine("I002", "0", "1");
    ui_.answerMessageBox(2, "第[2]行数量为零");
    EXPECT_EQ(form_->wf_save_sheet(), -1);
    EXPECT_EQ(form_->dw_2.row(), 2);

    // A single zero line is asked about too.
    openNew("PI");
    addLine("I001", "0", "1");
    ui_.answerMessageBox(2, "第[1]行数量为零");
    EXPECT_EQ(form_->wf_save_sheet(), -1);
    EXPECT_EQ(documents(), 0);

    // A trailing entry row without an item is passed over.
    openNew("PI");
    addLine("I001", "5", "1");
    addEntryRow();
    EXPECT_EQ(form_->wf_save_sheet(), 1) << lastMessage();

    // Other kinds save zero lines without a question.
    openNew("GI");
    addLine("I001", "0", "1");
    addLine("I002", "0", "1");
    addEntryRow();
    EXPECT_EQ(form_->wf_save_sheet(), 1) << lastMessage();
    // The three boxes are the three No answers above; the successful PI save and GI saves add
    // none.
    EXPECT_EQ(ui_.messageBoxes().size(), 3u);
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

TEST_F(DocumentSaveTest, HeaderIsCompletedPerKind) {
    struct Case {
        const char* kind;
        const char* trans;
        const char* db;
        const char* operId;
        const char* tax;
    } cases[] = {
        {"PI", "A", "+", "0001", "2"}, {"GI", "E", "+", "0001", "2"},
        {"RO", "F", "-", "0001", "2"}, {"RI", "D", "+", "0001", "2"},
        {"JO", "J", "-", "0009", "2"}, {"KO", "K", "-", "0009", "2"},
        {"OO", "O", "+", "0001", "2"}, {"IO", "G", "+", "0009", "2.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both tables are emptied each round, so stored() reads this round's document.
        sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail");
        clock_.set(at("2026-03-14 10:30:00"));
        auto& f = openNew(c.kind);
        header().setItem(1, "oper_id", Value("0009"));  // chosen in the operator list
        // OO takes its direction from the header; the other kinds' db_no comes from the kind.
        if (std::string(c.kind) == "OO") header().setItem(1, "db_no", Value("+"));
        addLine("I001", "4", "2.5", "0.25");
        addLine("I002", "2", "5");
        // The clock moves between opening and saving; both dates must take the save time.
        clock_.set(at("2026-03-14 16:45:10"));
        ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
        EXPECT_EQ(stored("sheet_no").substr(0, 2), c.kind);
        EXPECT_EQ(stored("trans_no"), c.trans);
        EXPECT_EQ(stored("db_no"), c.db);
        EXPECT_EQ(stored("oper_id"), c.operId);
        EXPECT_EQ(storedValue("oper_date").toDateTime(), at("2026-03-14 16:45:10"));
        EXPECT_EQ(storedValue("work_date").toDateTime(), at("2026-03-14 16:45:10"));
        EXPECT_EQ(num(storedValue("total_amount")), "20");
        EXPECT_EQ(num(storedValue("inout_amount")), "20");
        EXPECT_EQ(num(storedValue("tax_amount")), c.tax);
        EXPECT_EQ(f.is_optype, "MOD");
    }
}

TEST_F(DocumentSaveTest, SavingAgainRecomputesTotalsAndKeepsAStoredOperatorOfLosses) {
    storeDocument("JO26030100001", "J", "-", "000001", "");
    auto& f = open("JO26030100001/JO");
    ASSERT_TRUE(f.isOpen());
    // Changing the first stored line from 4 to 10 makes 10 x 2.5 + 2 x 5 = 35.
    lines().setItem(1, "in_qty", Value(10));  // 10 x 2.5 + 2 x 5
    ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
    EXPECT_EQ(num(storedValue("total_amount")), "35");
    EXPECT_EQ(stored("oper_id"), "0009");

    storeDocument("PI26030100001", "A", "+", "000001", "S001");
    auto& pi = open("PI26030100001/PI");
    // Changing the second line from 2 to 3 makes 4 x 2.5 + 3 x 5 = 25. Unlike JO, PI replaces the
    // stored operator 0009 with 0001.
    lines().setItem(2, "in_qty", Value(3));
    ASSERT_EQ(pi.wf_save_sheet(), 1) << lastMessage();
    EXPECT_EQ(text("SELECT oper_id FROM ic_t_inout_store_master WHERE sheet_no = 'PI26030100001'"),
              "0001");
    EXPECT_EQ(num(scalar("SELECT total_amount FROM ic_t_inout_store_master WHERE sheet_no = "
                         "'PI26030100001'")),
              "25");
}

// Each line's amount is its quantity x price as stored, to the amount's four
// places, and the document's total the sum of those amounts: 0.5 x 0.3333 is
// 0.1667 on each of two lines, 0.3334 in all (not 0.3333, the sum of the
// unrounded products, nor 0.33 on the kinds whose header once kept two
// places).
TEST_F(DocumentSaveTest, TheTotalIsTheSumOfTheStoredLineAmounts) {
    for (const char* kind : {"PI", "OO", "IO"}) {
        SCOPED_TRACE(kind);
        sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail");
        auto& f = openNew(kind);
        if (std::string(kind) == "OO") header().setItem(1, "db_no", Value("-"));
        for (const char* item : {"I001", "I002"}) {
            const long r = addLine(item, "1", "1");
            // Typing the values, rather than setting them, lets the line's own rules compute
            // sub_amount: 0.5 x 0.3333 is 0.16665, kept as 0.1667.
            EXPECT_EQ(f.dw_2.typeText(r, "in_qty", "0.5"), 0) << lastMessage();
            EXPECT_EQ(f.dw_2.typeText(r, "orgi_price", "0.3333"), 0) << lastMessage();
        }
        ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
        // Only lines with an amount of exactly 0.1667 are summed, so 0.3334 proves that both lines
        // were rounded that way.
        EXPECT_EQ(text("SELECT SUM(sub_amount) FROM ic_t_inout_store_detail WHERE sub_amount = "
                       "0.1667"),
                  "0.3334");
        EXPECT_EQ(num(storedValue("total_amount")), "0.3334");
        EXPECT_EQ(num(storedValue("inout_amount")), "0.3334");
    }
}

TEST_F(DocumentSaveTest, DocumentDateFollowsSheetModdate) {
    struct Case {
        const char* value;  // nullptr: key missing
        bool reset;
    } cases[] = {{nullptr, true}, {"YES", true}, {"yes", false}, {"NO", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail");
        if (c.value) setIni("sheet_moddate", c.value);
        auto& f = openNew("KO");
        header().setItem(1, "oper_date", Value(at("2026-03-01 08:00:00")));
        header().setItem(1, "work_date", Value(at("2026-03-02 08:00:00")));
        addLine("I001", "1", "1");
        // The 60 seconds make the save time differ from every earlier time, so a reset shows.
        clock_.advance(60);
        ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
        EXPECT_EQ(storedValue("oper_date").toDateTime(),
                  c.reset ? clock_.now() : at("2026-03-01 08:00:00"));
        EXPECT_EQ(storedValue("work_date").toDateTime(),
                  c.reset ? clock_.now() : at("2026-03-02 08:00:00"));
    }
}

TEST_F(DocumentSaveTest, DurvoLmLeavesTheTaxTotalAlone) {
    setIni("sheetprint_hz", "durvo_lm");
    for (const char* kind : {"PI", "JO", "IO"}) {
        SCOPED_TRACE(kind);
        sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail");
        auto& f = openNew(kind);
        // The line carries a tax of 0.25, yet the stored tax total stays 0 while the total is 4 x
        // 2.5 = 10.
        addLine("I001", "4", "2.5", "0.25");
        ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
        EXPECT_EQ(num(storedValue("tax_amount")), "0");
        EXPECT_EQ(num(storedValue("total_amount")), "10");
    }
    // Upper case selects the layout without tax columns but is not found by
    // the save's search; that layout offers no tax total, so nothing changes.
    setIni("sheetprint_hz", "DURVO_LM");
    sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail");
    auto& f = openNew("PI");
    ASSERT_EQ(f.dw_2.definitionName(), "ic_d_inout_pifrom_detail_01");
    addLine("I001", "4", "2.5", "0.25");
    ASSERT_EQ(f.wf_save_sheet(), 1) << lastMessage();
    EXPECT_EQ(num(storedValue("tax_amount")), "0");
}

TEST_F(DocumentSaveTest, TotalsAreRecomputedWithoutACurrentLine) {
    auto& f = openNew("PI");
    addLine("I001", "4", "2.5");
    addLine("I002", "2", "5");
    // Both the total and trans_no are filled in even though no line is current.
    ASSERT_EQ(f.dw_2.row(), 0);  // lines inserted by program: no current row
    ASSERT_EQ(f.wf_master_default(1), 1);
    EXPECT_EQ(num(header().getItem(1, "total_amount")), "20");
    EXPECT_EQ(header().getItem(1, "trans_no"), Value("A"));
    // An argument of 0 is refused with -1.
    EXPECT_EQ(f.wf_master_default(0), -1);

    // A document without lines: totals 0, the kind's codes still written.
    auto& io = openNew("IO");
    // The stale total of 99 is recomputed to 0 from no lines.
    header().setItem(1, "total_amount", Value(99));
    ASSERT_EQ(io.wf_save_sheet(), 1) << lastMessage();
    EXPECT_EQ(num(storedValue("total_amount")), "0");
    EXPECT_EQ(stored("db_no"), "+");
    EXPECT_EQ(stored("trans_no"), "G");
}

TEST_F(DocumentSaveTest, RequiredHeaderFieldsCancelTheWrite) {
    struct Case {
        const char* kind;
        const char* column;
        const char* label;
    } cases[] = {
        {"PI", "sup_no", "供应商"},    {"GI", "sup_no", "供应商"},  {"RO", "branch_no", "仓库"},
        {"RI", "customer_no", "客户"}, {"JO", "branch_no", "仓库"}, {"OO", "branch_no", "仓库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto& f = openNew(c.kind);
        header().setItem(1, c.column, Value());
        addLine("I001", "1", "1");
        ui_.answerMessageBox(1, std::string("‘") + c.label + "’不能为空！");
        EXPECT_EQ(f.wf_save_sheet(), -1);
        EXPECT_EQ(documents(), 0);
        EXPECT_EQ(f.is_optype, "ADD");
        // The computed columns were filled before the check.
        EXPECT_EQ(num(header().getItem(1, "total_amount")), "1");
    }
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

// A host whose save answers something other than 1 or -1.
class UnclearSaveForm : public ic_w_sheet_parent_form {
  public:
    using ic_w_sheet_parent_form::ic_w_sheet_parent_form;
    int answer = 0;
    int calls = 0;
    // The override records each call and the kind, then answers with the value under test.
    int wf_save(const std::string& kind) override {
        ++calls;
        lastKind = kind;
        return answer;
    }
    std::string lastKind;
};

TEST_F(DocumentSaveTest, OnlyAnExplicitSuccessCountsAsSaved) {
    auto form = std::make_unique<UnclearSaveForm>(context_);
    ASSERT_TRUE(form->open(host::ui::Message("/ko")));
    // 0, 2, -2 and -1 all come back as -1; only 1 counts as saved.
    for (int answer : {0, 2, -2, -1}) {
        form->answer = answer;
        EXPECT_EQ(form->wf_save_sheet(), -1) << answer;
    }
    form->answer = 1;
    EXPECT_EQ(form->wf_save_sheet(), 1);
    // The form was opened with "/ko", so the capital "KO" shows that wf_save gets the matched kind
    // code.
    EXPECT_EQ(form->lastKind, "KO");
    // Five calls show that each of the five saves reached wf_save.
    EXPECT_EQ(form->calls, 5);
}

TEST_F(DocumentSaveTest, SaveCommandRunsTheFormsChecks) {
    auto& f = openNew("IO");
    header().setItem(1, "d_branch_no", Value("000001"));
    // The first ue_save meets equal warehouses and uses up this answer; after the receiving
    // warehouse changes, the second one writes the document.
    ui_.answerMessageBox(1, "‘调出仓库’不能和‘调入仓库’相同!");
    f.raiseEvent("ue_save");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    header().setItem(1, "d_branch_no", Value("000002"));
    f.raiseEvent("ue_save");
    EXPECT_EQ(documents(), 1);
}

}  // namespace
}  // namespace documents::testing
