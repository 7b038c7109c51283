// The document store without a window: the approval of the stored document
// as the form shows it - the stock an outgoing document takes, another
// workstation's change, the operator's stamp and the host's approval in one
// unit of work, all or nothing - the save of the header and lines the form's
// grids hold, all or nothing, and the deletion's test.

#include <string>
#include <vector>

#include "documents/document_store.h"
#include "form_fixture.h"
#include "host/app/sheet_save.h"
#include "host/db/fault_injector.h"
#include "host/services/approval.h"
#include "host/services/approval_unit.h"

namespace documents::testing {
namespace {

constexpr const char* kSheet = "RO26030100001";

class DocumentStoreTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // A return to supplier of 000001: I001 4 x 2.5, I002 2 x 5.
        storeDocument(kSheet, "F", "-", "000001", "S001");
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 3, 2), ('000001', 'I002', 10, 5)");
    }
    // The approval of the document as stored, I001 taken `i001` times.
    DocumentApproval request(const char* i001 = "4") {
        DocumentApproval r;
        r.sheetNo = kSheet;
        r.operId = "0001";
        r.now = clock_.now();
        r.stampOperator = true;
        r.checkStock = true;
        r.branch = "000001";
        r.needs = {{"I001", dec(i001)}, {"I002", dec("2")}};
        r.shown = {
            {{"branch_no", Value("000001")}, {"db_no", Value("-")}, {"supcust_no", Value("S001")}},
            {{Value("I002"), Value(dec("2")), Value(dec("5")), Value(dec("10"))},
             {Value("I001"), Value(dec("4")), Value(dec("2.5")), Value(dec("10"))}}};
        return r;
    }
    std::string stored() {
        return rows("SELECT approve_flag, oper_id FROM ic_t_inout_store_master") +
               rows(
                   "SELECT item_no, stock_qty FROM ic_t_branch_stock WHERE branch_no = '000001' "
                   "ORDER BY item_no") +
               text("SELECT count(*) FROM ic_t_flow");
    }
};

TEST_F(DocumentStoreTest, ApprovesOnlyTheDocumentShownAndOnlyWithTheStockItTakes) {
    struct Case {
        const char* name;
        DocumentApproval request;
        std::string refusal;
    };
    DocumentApproval changed = request();
    changed.shown.lines[1][1] = Value(dec("3"));  // the form shows I001 3 times
    DocumentApproval otherPartner = request();
    otherPartner.shown.header[2].value = Value("S002");
    const Case cases[] = {
        {"stock short", request(), "商品[I001]的库存数量不足！\r\n当前库存：3，需要数量：4"},
        {"changed elsewhere", changed, store_text::kChangedElsewhere},
        {"another partner", otherPartner, store_text::kChangedElsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = stored();
        const host::Status refused = DocumentStore(*sqlca_).approve(c.request);
        EXPECT_TRUE(refused.isRefusal());
        EXPECT_TRUE(host::services::isWarning(refused));
        EXPECT_EQ(refused.message(), c.refusal);
        EXPECT_EQ(stored(), before) << "the operator's stamp is not kept either";
        EXPECT_FALSE(sqlca_->inTransaction());
        sql("UPDATE ic_t_branch_stock SET stock_qty = 4 WHERE item_no = 'I001'");
    }

    ASSERT_TRUE(DocumentStore(*sqlca_).approve(request()).ok());
    EXPECT_EQ(stored(), "1|0001\nI001|0\nI002|8\n2");
    // Approved: the stock it took is gone, and the approval refuses it first.
    DocumentApproval again = request();
    again.checkStock = false;
    EXPECT_EQ(DocumentStore(*sqlca_).approve(again),
              host::Status::refusal(host::services::approval_text::kAlreadyApproved));
    EXPECT_EQ(stored(), "1|0001\nI001|0\nI002|8\n2");
}

TEST_F(DocumentStoreTest, AFailedStatementAnywhereIsAFaultThatLeavesNothingWritten) {
    sql("UPDATE ic_t_branch_stock SET stock_qty = 10");
    const std::string before = stored();
    int injected = 0;
    bool approved = false;
    for (int n = 1; n <= 40 && !approved; ++n) {
        SCOPED_TRACE(n);
        // The injector counts every failure it made since the connection opened.
        const int injectedBefore = sqlca_->faults().failuresInjected();
        sqlca_->faults().failNthUnitStatement(n);
        const host::Status done = DocumentStore(*sqlca_).approve(request());
        const bool failed = sqlca_->faults().failuresInjected() > injectedBefore;
        sqlca_->faults().clear();
        if (!failed) {
            EXPECT_TRUE(done.ok()) << done.message();
            approved = true;
            continue;
        }
        ++injected;
        EXPECT_EQ(done.code(), host::StatusCode::Failed);
        EXPECT_FALSE(host::services::isWarning(done));
        EXPECT_EQ(done.dbCode(), host::db::FaultInjector::kInjectedCode);
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(sqlca_->inTransaction());
    }
    EXPECT_TRUE(approved) << "a run with no statement failed approves";
    // The unit, the stock, the copy, the stamp, the approval's reads and writes.
    EXPECT_GE(injected, 10);
}

TEST_F(DocumentStoreTest, TheDeletionsTestComparesWhatTheFormRetrieved) {
    const host::services::ShownCopy retrieved = request().shown;
    EXPECT_TRUE(*DocumentStore(*sqlca_).isAsRetrieved(kSheet, retrieved));
    sql("UPDATE ic_t_inout_store_detail SET sub_amount = 11 WHERE item_no = 'I002'");
    EXPECT_FALSE(*DocumentStore(*sqlca_).isAsRetrieved(kSheet, retrieved));
    sql("DELETE FROM ic_t_inout_store_master");
    EXPECT_FALSE(*DocumentStore(*sqlca_).isAsRetrieved(kSheet, retrieved));
}

// The save of a new receipt handed the form's grids: a statement failing
// anywhere leaves nothing written and no number in the rows; the first run
// with none failing writes header and lines under the number drawn; a
// document approved meanwhile is refused with nothing written.
class DocumentStoreSave : public FormTest {};

TEST_F(DocumentStoreSave, TheGridsRowsAreWrittenInOneUnitRolledBackWhole) {
    openNew("PI");
    addLine("I001", "3", "2");
    addLine("I002", "1", "5");
    host::app::SheetSaveRequest request;
    request.kind = "PI";
    request.adding = true;
    request.today = clock_.today();
    request.header = &header();
    request.headerRow = 1;
    request.lines = &lines();
    auto written = [this] {
        return text("SELECT count(*) FROM ic_t_inout_store_master") + "/" +
               text("SELECT count(*) FROM ic_t_inout_store_detail");
    };
    host::Result<std::string> saved = host::Status::failure("");
    int injected = 0;
    for (int n = 1; n <= 40 && !saved; ++n) {
        SCOPED_TRACE(n);
        const int injectedBefore = sqlca_->faults().failuresInjected();
        sqlca_->faults().failNthUnitStatement(n);
        saved = DocumentStore(*sqlca_).save(request);
        const bool failed = sqlca_->faults().failuresInjected() > injectedBefore;
        sqlca_->faults().clear();
        if (!failed) break;
        ++injected;
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.status().code(), host::StatusCode::Failed);
        EXPECT_EQ(written(), "0/0");
        EXPECT_TRUE(header().getItem(1, "sheet_no").isNull()) << "the number taken back";
        EXPECT_TRUE(lines().getItem(1, "sheet_no").isNull());
        EXPECT_FALSE(sqlca_->inTransaction());
    }
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_GE(injected, 3) << "the unit, the number, the header, the lines";
    EXPECT_EQ(*saved, "PI260314000001");
    EXPECT_EQ(written(), "1/2");
    EXPECT_EQ(
        text("SELECT count(*) FROM ic_t_inout_store_detail WHERE sheet_no = '" + *saved + "'"),
        "2");
    header().resetUpdate();
    lines().resetUpdate();

    sql("UPDATE ic_t_inout_store_master SET approve_flag = '1'");
    request.adding = false;
    request.sheetNo = *saved;
    lines().setItem(1, "in_qty", Value(dec("9")));
    const host::Result<std::string> refused = DocumentStore(*sqlca_).save(request);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.status().code(), host::StatusCode::Refused);
    EXPECT_EQ(refused.message(), host::app::kSheetApprovedNoSave);
    EXPECT_EQ(
        scalar("SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'").toDecimal(),
        dec("3"));
}

TEST(DocumentStoreRules, TheKindAndTheHeadersDirectionSayWhetherTheStockIsChecked) {
    // Which kind approves only with the stock its lines take, read off the
    // kinds' table (PI GI RO RI JO KO OO IO), for either direction.
    struct Case {
        const char* kind;
        bool out;  // db_no "-"
        bool in;   // db_no "+"
    };
    for (const Case& c :
         {Case{"PI", false, false}, Case{"GI", false, false}, Case{"RO", true, true},
          Case{"RI", false, false}, Case{"JO", true, true}, Case{"KO", true, true},
          Case{"OO", true, false}, Case{"IO", true, true}}) {
        SCOPED_TRACE(c.kind);
        const SheetKind* kind = findSheetKind(c.kind);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(DocumentStore::checksStock(kind, "-"), c.out);
        EXPECT_EQ(DocumentStore::checksStock(kind, "+"), c.in);
    }
    EXPECT_FALSE(DocumentStore::checksStock(nullptr, "-")) << "no kind";
    EXPECT_FALSE(DocumentStore::checksStock(findSheetKind("OO"), "")) << "no header row";
}

TEST(DocumentStoreRules, TheLinesNeedsAreAddedUpPerItemInTheOrderTheyFirstAppear) {
    using host::services::StockNeed;
    const std::vector<StockNeed> needs = host::services::neededPerItem({{"I002", dec("2")},
                                                                        {"", dec("9")},
                                                                        {"I001", dec("1.5")},
                                                                        {"I002", dec("-0.5")},
                                                                        {"I001", dec("0")},
                                                                        {"I003", dec("1")}});
    ASSERT_EQ(needs.size(), 3U);
    EXPECT_EQ(needs[0].item, "I002");
    EXPECT_EQ(needs[0].qty, dec("1.5"));
    EXPECT_EQ(needs[1].item, "I001");
    EXPECT_EQ(needs[1].qty, dec("1.5"));
    EXPECT_EQ(needs[2].item, "I003");
    EXPECT_TRUE(host::services::neededPerItem({}).empty());
}

}  // namespace
}  // namespace documents::testing
