// Approving and deleting a document: the stock check per kind, the flow rows
// and branch stock the approval leaves, refusals, atomicity, and the rule
// that only the version on the screen is approved.

#include "form_fixture.h"
#include "host/services/approval.h"

namespace documents::testing {
namespace {

using host::app::SheetToolbar;

// Each case is one document kind: the trans letter its flow rows carry, the stored direction, the
// other party or receiving warehouse, whether approval checks stock first, whether approval
// replaces the stored operator (stored as 0009) with 0001, and what `describe` reports for
// `cb_voucher_no.visible` afterwards ("0" when true, "!" when false).
struct KindCase {
    const char* kind;
    const char* trans;
    const char* db;     // stored direction
    const char* other;  // supplier, customer or receiving warehouse
    bool checksStock;
    bool stampsOperator;
    bool sourceButton;
};

// Later tests index this table, so the order matters: [0] is PI, [2] RO, [4] JO and [8] IO, the
// transfer. OO appears once per direction, and only its outgoing entry checks stock. Every
// outgoing kind checks stock, and so does IO, which takes goods out of 000001.
const KindCase kKinds[] = {
    {"PI", "A", "+", "S001", false, true, true},    {"GI", "E", "+", "S001", false, true, false},
    {"RO", "F", "-", "S001", true, true, true},     {"RI", "D", "+", "C001", false, true, true},
    {"JO", "J", "-", "", true, false, false},       {"KO", "K", "-", "", true, false, false},
    {"OO", "O", "+", "", false, true, false},       {"OO", "O", "-", "", true, true, false},
    {"IO", "G", "+", "000002", true, false, false},
};

class DocumentApproveTest : public FormTest {
  protected:
    // Opens a stored, unapproved document of the kind (lines: I001 4 x 2.5,
    // I002 2 x 5, amounts 10 and 10).
    ic_w_sheet_parent_form& openStored(const KindCase& c) {
        // The sheet number is the kind plus a fixed suffix. Loops over kinds therefore call
        // clearDocuments first, so only one document is ever stored.
        const std::string sheet = std::string(c.kind) + "26030100001";
        // Every stored document leaves from or arrives at warehouse 000001. Where the kind has
        // one, `other` is the supplier, the customer or the receiving warehouse.
        storeDocument(sheet, c.trans, c.db, "000001", c.other);
        auto& f = open(sheet + "/" + c.kind);
        EXPECT_TRUE(f.isOpen()) << lastMessage();
        return f;
    }
    // Replaces the warehouse's stock with exactly two rows, at cost prices 2 and 5. The quantities
    // are SQL literals, so they are passed as text.
    void stock(const std::string& branch, const char* i001, const char* i002) {
        sql("DELETE FROM ic_t_branch_stock WHERE branch_no = '" + branch + "'");
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES ('" +
            branch + "', 'I001', " + i001 + ", 2), ('" + branch + "', 'I002', " + i002 + ", 5)");
    }
    std::string stockOf(const std::string& branch, const std::string& item) {
        return num(scalar("SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = '" + branch +
                          "' AND item_no = '" + item + "'"));
    }
    // Branch stock is left alone here; each test resets it through stock().
    void clearDocuments() {
        sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail; "
            "DELETE FROM ic_t_flow");
    }
    std::string approveFlag() { return text("SELECT approve_flag FROM ic_t_inout_store_master"); }
    int64_t flows() { return count("SELECT count(*) FROM ic_t_flow"); }
    // Everything about the document as stored, to compare before and after.
    std::string snapshot() {
        // Holds the operator, the document date, the branch stock of every warehouse and the flow
        // count. A kept operator stamp, a save or a partial write would therefore all show up as a
        // difference.
        return rows(
                   "SELECT sheet_no, approve_flag, oper_id, oper_date, total_amount "
                   "FROM ic_t_inout_store_master ORDER BY sheet_no") +
               rows("SELECT item_no, in_qty FROM ic_t_inout_store_detail ORDER BY item_no") +
               rows(
                   "SELECT branch_no, item_no, stock_qty, cost_price FROM ic_t_branch_stock "
                   "ORDER BY branch_no, item_no") +
               rows("SELECT count(*) FROM ic_t_flow");
    }
    // A refused approval must leave both grids editable and the header without the approved mark.
    void expectStillEditable(ic_w_sheet_parent_form& f) {
        EXPECT_FALSE(f.dw_1.readOnly());
        EXPECT_FALSE(f.dw_2.readOnly());
        EXPECT_FALSE(f.dw_1.marked());
    }
};

// I001 has 3 in stock and the document takes 4. Kinds that check stock show the shortage and stay
// unapproved with no flow rows. The other kinds approve and write one flow row per line, so 2.
TEST_F(DocumentApproveTest, StockCheckRefusesOutgoingKindsWithoutStock) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(std::string(c.kind) + c.db);
        clearDocuments();
        stock("000001", "3", "10");  // I001: 3 in stock, the document takes 4
        auto& f = openStored(c);
        if (c.checksStock) ui_.answerMessageBox(1, "商品[I001]的库存数量不足");
        f.raiseEvent("ue_approve");
        // An empty queue proves that the shortage message was shown. It also proves that kinds
        // which skip the check showed nothing.
        EXPECT_TRUE(ui_.unusedAnswers().empty());
        EXPECT_EQ(approveFlag(), c.checksStock ? "0" : "1");
        EXPECT_EQ(flows(), c.checksStock ? 0 : 2);
        // Edit and select stay disabled either way.
        EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kEdit));
        EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kSelect));
        if (c.checksStock) expectStillEditable(f);
    }
}

// Worked numbers: both items start at 10 in 000001. An incoming kind adds 4 and 2, giving 14 and
// 12. An outgoing kind or the transfer takes them away, giving 6 and 8. The transfer also brings
// 000002 from 0 up to 4 and 2.
TEST_F(DocumentApproveTest, ApprovalWritesFlowRowsAndMovesBranchStock) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(std::string(c.kind) + c.db);
        clearDocuments();
        stock("000001", "10", "10");
        stock("000002", "0", "0");
        // The flow rows must carry this approval time, not the stored document date.
        clock_.set(at("2026-03-14 18:00:00"));
        auto& f = openStored(c);
        const std::string sheet = f.is_sheetno;
        f.raiseEvent("ue_approve");
        ASSERT_EQ(approveFlag(), "1") << lastMessage();

        // The approved look.
        EXPECT_TRUE(f.dw_1.readOnly());
        EXPECT_TRUE(f.dw_2.readOnly());
        EXPECT_TRUE(f.dw_1.marked());
        EXPECT_EQ(f.dw_1.markText(), "已审核");
        EXPECT_EQ(f.dw_1.markStyle(), "2");
        EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kApprove));
        EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kSelect));
        EXPECT_EQ(header().describe("cb_voucher_no.visible"), c.sourceButton ? "0" : "!");
        EXPECT_EQ(text("SELECT oper_id FROM ic_t_inout_store_master"),
                  c.stampsOperator ? "0001" : "0009");
        EXPECT_EQ(f.dw_1.grid().modifiedCount(), 0);
        EXPECT_TRUE(ui_.messageBoxes().empty());

        // One row per line (two for a transfer), the kind's letter and direction.
        const bool transfer = std::string(c.kind) == "IO";
        // A transfer writes a minus row for 000001 and a plus row for 000002 for each line.
        EXPECT_EQ(flows(), transfer ? 4 : 2);
        EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow WHERE voucher_no = '" + sheet +
                        "' AND trans_no = '" + c.trans + "'"),
                  flows());
        EXPECT_EQ(rows("SELECT branch_no, db_no, item_no, real_qty, in_price, sheet_amount "
                       "FROM ic_t_flow ORDER BY branch_no, item_no"),
                  transfer ? "000001|-|I001|4|2.5|10\n000001|-|I002|2|5|10\n"
                             "000002|+|I001|4|2.5|10\n000002|+|I002|2|5|10\n"
                           : std::string("000001|") + c.db + "|I001|4|2.5|10\n000001|" + c.db +
                                 "|I002|2|5|10\n");
        EXPECT_EQ(scalar("SELECT min(oper_date) FROM ic_t_flow").toDateTime(), clock_.now());

        // Branch stock moves by the document's direction.
        const bool in = std::string(c.db) == "+" && !transfer;
        EXPECT_EQ(stockOf("000001", "I001"), in ? "14" : "6");
        EXPECT_EQ(stockOf("000001", "I002"), in ? "12" : "8");
        if (transfer) {
            EXPECT_EQ(stockOf("000002", "I001"), "4");
            EXPECT_EQ(stockOf("000002", "I002"), "2");
            // The transfer's rows cancel out: +4 +2 −4 −2 is 0.
            EXPECT_EQ(num(scalar("SELECT sum(CASE db_no WHEN '+' THEN real_qty ELSE -real_qty "
                                 "END) FROM ic_t_flow")),
                      "0");
        }
    }
}

TEST_F(DocumentApproveTest, StockLockRefusesTheApproval) {
    // Setting pd_stock to "1" locks stock. The approval must then refuse before it writes
    // anything, and it must not leave a transaction open.
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("pd_stock", "1"), 0);
    auto& f = openStored(kKinds[0]);
    const std::string before = snapshot();
    ui_.answerMessageBox(
        1, "系统已“锁定”库存，不能审核业务单据！\r\n请在[盘点录入单]审核或解除库存锁定后再审核。");
    f.raiseEvent("ue_approve");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(snapshot(), before);  // the operator stamp is not kept either
    EXPECT_FALSE(sqlca_->inTransaction());
    expectStillEditable(f);
}

// The first approval succeeds. A second attempt, from this window or from the same document opened
// again, is refused, and nothing changes.
TEST_F(DocumentApproveTest, SecondApprovalIsRefused) {
    auto& f = openStored(kKinds[0]);
    f.raiseEvent("ue_approve");
    ASSERT_EQ(approveFlag(), "1");
    const std::string before = snapshot();
    ui_.answerMessageBox(1, "此单据已审核，不可再对其操作!");
    f.raiseEvent("ue_approve");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(snapshot(), before);

    // Opened again later, the approved document is refused the same way.
    auto& again = open(f.is_sheetno + "/PI");
    ui_.answerMessageBox(1, "此单据已审核，不可再对其操作!");
    again.raiseEvent("ue_approve");
    EXPECT_EQ(snapshot(), before);
}

// A failed write to any of the three tables rolls back the whole approval. The injected fault text
// reaches the operator. Once the faults are cleared, a retry on the same window succeeds. RO is
// used because it checks stock, and 10 is enough for it.
TEST_F(DocumentApproveTest, FailedStatementLeavesNothingWritten) {
    const KindCase& ro = kKinds[2];
    for (const char* table : {"ic_t_flow", "ic_t_branch_stock", "ic_t_inout_store_master"}) {
        SCOPED_TRACE(table);
        clearDocuments();
        stock("000001", "10", "10");
        auto& f = openStored(ro);
        const std::string before = snapshot();
        sqlca_->faults().failWritesTo(table);
        ui_.answerMessageBox(1, "失败");
        f.raiseEvent("ue_approve");
        sqlca_->faults().clear();
        EXPECT_TRUE(ui_.unusedAnswers().empty());
        EXPECT_NE(lastMessage().find(host::db::FaultInjector::kInjectedText), std::string::npos);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(sqlca_->inTransaction());
        expectStillEditable(f);
        // The retry goes through.
        f.raiseEvent("ue_approve");
        EXPECT_EQ(approveFlag(), "1") << lastMessage();
        EXPECT_EQ(flows(), 2);
    }
    // Every statement of the approval in turn.
    int injected = 0;
    // Fails each statement number from 1 to 12 in turn. Where n is past the approval's last
    // statement nothing fails and the approval goes through, so only the cases that really failed
    // must match the snapshot. Default answers let whatever message appears be dismissed.
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        clearDocuments();
        stock("000001", "10", "10");
        auto& f = openStored(ro);
        const std::string before = snapshot();
        ui_.allowDefaultAnswers(true);
        sqlca_->faults().failNthStatement(n);
        f.raiseEvent("ue_approve");
        const bool failed = sqlca_->faults().failuresInjected() > 0;
        sqlca_->faults().clear();
        ui_.allowDefaultAnswers(false);
        if (failed) {
            ++injected;
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(approveFlag(), "0");
        } else {
            EXPECT_EQ(approveFlag(), "1");
        }
        EXPECT_FALSE(sqlca_->inTransaction());
    }
    EXPECT_GE(injected, 6);  // stamp, header read, lines, mark, flow and stock writes
}

// Changes still on the screen are saved first and then approved. I001 becomes 6 at 15, so the
// total is 15 + 10 = 25, the flow row carries 6, and stock falls from 10 to 4.
TEST_F(DocumentApproveTest, PendingChangesAreSavedBeforeTheApproval) {
    stock("000001", "10", "10");
    auto& f = openStored(kKinds[2]);  // a return to supplier
    lines().setItem(1, "in_qty", Value(6));
    lines().setItem(1, "sub_amount", Value(15));
    addEntryRow();
    f.raiseEvent("ue_approve");
    ASSERT_EQ(approveFlag(), "1") << lastMessage();
    EXPECT_EQ(num(scalar("SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'")),
              "6");
    EXPECT_EQ(num(scalar("SELECT real_qty FROM ic_t_flow WHERE item_no = 'I001'")), "6");
    EXPECT_EQ(num(scalar("SELECT total_amount FROM ic_t_inout_store_master")), "25");
    EXPECT_EQ(stockOf("000001", "I001"), "4");
    EXPECT_EQ(lines().modifiedCount(), 0);
}

// The receiving warehouse is set equal to the sending one, so the save fails on validation and the
// approval is refused after it. The stored receiving warehouse stays 000002.
TEST_F(DocumentApproveTest, PendingChangesThatCannotBeSavedRefuseTheApproval) {
    stock("000001", "10", "10");
    auto& f = openStored(kKinds[8]);  // a transfer
    header().setItem(1, "d_branch_no", Value("000001"));
    ui_.answerMessageBox(1, "‘调出仓库’不能和‘调入仓库’相同!");
    ui_.answerMessageBox(1, "单据有未保存的修改，保存没有成功，不能审核！");
    f.raiseEvent("ue_approve");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(approveFlag(), "0");
    EXPECT_EQ(flows(), 0);
    EXPECT_EQ(text("SELECT d_branch_no FROM ic_t_inout_store_master"), "000002");
    expectStillEditable(f);

    // A deleted line is a change too.
    clearDocuments();
    auto& pi = openStored(kKinds[0]);
    // A deleted line alone counts as pending; an empty supplier then makes its save fail. Both
    // detail rows must still be stored.
    lines().deleteRow(2);
    header().setItem(1, "sup_no", Value());  // and the save is refused
    ui_.answerMessageBox(1, "‘供应商’不能为空！");
    ui_.answerMessageBox(1, "单据有未保存的修改，保存没有成功，不能审核！");
    pi.raiseEvent("ue_approve");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(approveFlag(), "0");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_detail"), 2);
}

// With nothing pending, approval writes only the operator stamp. The stored date of 2026-03-01
// 09:00 and the total of 10 + 10 = 20 stay as they were.
TEST_F(DocumentApproveTest, OperatorStampAloneIsWrittenWithTheApprovalNotBySaving) {
    auto& f = openStored(kKinds[0]);
    f.raiseEvent("ue_approve");
    ASSERT_EQ(approveFlag(), "1") << lastMessage();
    EXPECT_EQ(text("SELECT oper_id FROM ic_t_inout_store_master"), "0001");
    // No save ran: the document date stays (a save would reset it).
    EXPECT_EQ(scalar("SELECT oper_date FROM ic_t_inout_store_master").toDateTime(),
              at("2026-03-01 09:00:00"));
    EXPECT_EQ(num(scalar("SELECT total_amount FROM ic_t_inout_store_master")), "20");
}

// Each statement stands for another workstation saving after this window read the document. Any
// difference, even a header-only field or a deletion, refuses the approval. Stock is set in 000002
// too because one change moves the document there.
TEST_F(DocumentApproveTest, DocumentChangedElsewhereSinceItWasReadIsRefused) {
    const char* changes[] = {
        "UPDATE ic_t_inout_store_detail SET in_qty = 5 WHERE item_no = 'I001'",
        "UPDATE ic_t_inout_store_detail SET valid_price = 9 WHERE item_no = 'I002'",
        "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty) "
        "SELECT sheet_no, 'I002', 1 FROM ic_t_inout_store_master",
        "DELETE FROM ic_t_inout_store_detail WHERE item_no = 'I002'",
        "UPDATE ic_t_inout_store_master SET branch_no = '000002'",
        "UPDATE ic_t_inout_store_master SET supcust_no = 'S002'",
        // The header alone: a memo, the payment date, the source document.
        "UPDATE ic_t_inout_store_master SET other1 = '改过的备注'",
        "UPDATE ic_t_inout_store_master SET pay_date = '2026-04-01 00:00:00'",
        "UPDATE ic_t_inout_store_master SET voucher_no = 'PO2603010001'",
        "DELETE FROM ic_t_inout_store_master",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        clearDocuments();
        stock("000001", "10", "10");
        stock("000002", "10", "10");
        auto& f = openStored(kKinds[2]);  // a return to supplier
        // The change is made after the window read the document and before the snapshot, so it is
        // part of `before`; the refused approval must add nothing to it.
        sql(change);                      // another workstation saves
        const std::string before = snapshot();
        ui_.answerMessageBox(1, "单据已被修改或删除，请重新打开单据后再审核！");
        f.raiseEvent("ue_approve");
        EXPECT_TRUE(ui_.unusedAnswers().empty());
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(sqlca_->inTransaction());
        expectStillEditable(f);
    }
}

// Sorting and filtering leave one line visible, but approval still works from the whole stored
// document, so both lines produce flow rows.
TEST_F(DocumentApproveTest, SortedOrFilteredLinesAreStillTheStoredDocument) {
    stock("000001", "10", "10");
    auto& f = openStored(kKinds[2]);
    ASSERT_EQ(lines().setSort("item_no D"), 1);
    ASSERT_EQ(lines().sort(), 1);
    ASSERT_EQ(lines().setFilter("item_no = 'I002'"), 1);
    ASSERT_EQ(lines().filter(), 1);
    ASSERT_EQ(lines().rowCount(), 1);
    f.raiseEvent("ue_approve");
    EXPECT_EQ(approveFlag(), "1") << lastMessage();
    EXPECT_EQ(flows(), 2);
}

// JO does not stamp the operator. The operator picked on the screen is saved as a pending change
// and kept through the approval.
TEST_F(DocumentApproveTest, OperatorChosenOnALossIsSavedNotReplaced) {
    stock("000001", "10", "10");
    auto& f = openStored(kKinds[4]);  // a loss, stored with operator 0009
    header().setItem(1, "oper_id", Value("0005"));
    f.raiseEvent("ue_approve");
    ASSERT_EQ(approveFlag(), "1") << lastMessage();
    EXPECT_EQ(text("SELECT oper_id FROM ic_t_inout_store_master"), "0005");
}

// A document that was never saved is not approved and nothing is stored. PI still receives the
// operator stamp on the screen (0001). JO keeps the 0009 the test typed. No message box appears.
TEST_F(DocumentApproveTest, NeverSavedDocumentOnlyTakesTheOperatorStamp) {
    for (const char* kind : {"PI", "JO"}) {
        SCOPED_TRACE(kind);
        auto& f = openNew(kind);
        addLine("I001", "1", "1");
        header().setItem(1, "oper_id", Value("0009"));
        f.raiseEvent("ue_approve");
        EXPECT_EQ(header().getItem(1, "oper_id"),
                  std::string(kind) == "PI" ? Value("0001") : Value("0009"));
        EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_master"), 0);
        EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kEdit));
        EXPECT_FALSE(f.dw_1.readOnly());
    }
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

TEST_F(DocumentApproveTest, DeleteCommandHandsTheDocumentToTheHost) {
    auto& f = openStored(kKinds[0]);
    // Answer 2 declines the confirmation and nothing is deleted. Answer 1 below deletes both
    // master and detail.
    ui_.answerMessageBox(2, "确定要删除");
    f.raiseEvent("ue_delsheet");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_master"), 1);
    ui_.answerMessageBox(1, "确定要删除");
    f.raiseEvent("ue_delsheet");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_master"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_detail"), 0);
    // The window goes on with a new document.
    EXPECT_EQ(f.is_optype, "ADD");
    EXPECT_EQ(header().getItem(1, "branch_no"), Value("000001"));
}

// 删单 deletes the document only as this window retrieved it: the
// operator's own unsaved changes are thrown away with it, but not what
// another workstation stored since; a document another workstation deleted
// or approved is said so, and nothing is written.
TEST_F(DocumentApproveTest, DeleteTakesOnlyTheDocumentAsThisWindowRetrievedIt) {
    // `said` holds the expected last message when deletion is refused. `newDocument` is true when
    // the window switches to ADD rather than staying in MOD.
    struct Case {
        const char* name;
        // This window's own, unsaved change (nullptr: none).
        void (*own)(ic_w_sheet_parent_form& f);
        // Another workstation's, stored after this window read the document.
        const char* elsewhere;
        const char* said;  // nullptr: deleted
        bool newDocument;  // the window goes on with a new document
    } cases[] = {
        {"own changes",
         [](ic_w_sheet_parent_form& f) {
             ASSERT_EQ(f.dw_2.typeText(1, "in_qty", "7"), 0);
             f.dw_2.setRow(2);
             f.raiseEvent("ue_delete");
         },
         nullptr, nullptr, true},
        {"a line changed elsewhere", nullptr,
         "UPDATE ic_t_inout_store_detail SET in_qty = 5, sub_amount = 12.5 WHERE item_no = 'I001'",
         host::app::kChangedNotDeleted, false},
        {"a line added elsewhere", nullptr,
         "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, sub_amount) "
         "VALUES ('PI26030100001', 'I003', 1, 1, 1)",
         host::app::kChangedNotDeleted, false},
        {"the supplier changed elsewhere", nullptr,
         "UPDATE ic_t_inout_store_master SET supcust_no = 'S002'", host::app::kChangedNotDeleted,
         false},
        {"the memo changed elsewhere", nullptr,
         "UPDATE ic_t_inout_store_master SET other1 = '改过的备注'", host::app::kChangedNotDeleted,
         false},
        {"deleted elsewhere", nullptr,
         "DELETE FROM ic_t_inout_store_detail; DELETE FROM ic_t_inout_store_master",
         host::app::kDeletedElsewhere, true},
        {"approved elsewhere", nullptr, "UPDATE ic_t_inout_store_master SET approve_flag = '1'",
         "此单据已审核，不可再对其操作!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearDocuments();
        auto& f = openStored(kKinds[0]);
        if (c.own) c.own(f);
        // Runs after the window's read, so the stored document no longer matches what the window
        // retrieved.
        if (c.elsewhere) sql(c.elsewhere);
        const std::string before = snapshot();
        ui_.alwaysAnswer("确定要删除", 1);
        ui_.allowDefaultAnswers(true);
        // Called directly with the detail and master tables. It returns 1 when the document was
        // deleted and 0 when deletion was refused.
        const int deleted = f.wf_delete_sheet("ic_t_inout_store_detail", "ic_t_inout_store_master");
        ui_.allowDefaultAnswers(false);
        // Resets the standing confirmation so that later cases and tests are not auto-confirmed.
        ui_.alwaysAnswer("", 0);
        EXPECT_FALSE(sqlca_->inTransaction());
        if (!c.said) {
            EXPECT_EQ(deleted, 1);
            EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_master"), 0);
            EXPECT_EQ(count("SELECT count(*) FROM ic_t_inout_store_detail"), 0);
        } else {
            EXPECT_EQ(deleted, 0);
            EXPECT_EQ(lastMessage(), c.said);
            EXPECT_EQ(snapshot(), before);
        }
        // Both a real deletion and a document found deleted elsewhere send the window to ADD. A
        // refusal keeps the document open in MOD.
        EXPECT_EQ(f.is_optype, c.newDocument ? "ADD" : "MOD");
    }
}

}  // namespace
}  // namespace documents::testing
