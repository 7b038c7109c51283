// Opening the inventory document form: kinds, views, modes, settings, the
// refused openings, new-document defaults and ue_new.

#include "form_fixture.h"

namespace documents::testing {
namespace {

using host::app::SheetToolbar;

// Tests how the inventory document form opens from a "sheet/kind" message, where an empty sheet
// part starts a new document and a number opens a stored one. The kind table below drives the new
// and stored openings, checking the header and line views, the names, the operation type, the
// new-header defaults and the source button. Further tests cover how the ini settings choose the
// purchase receipt line view and the discount rate, and how the item-check switch is read once.
// They also cover the kinds, rights and numbers that refuse an opening and close the window, the
// transfer and warehouse defaults, and the ue_new and ue_exit commands.
struct KindCase {
    const char* kind;
    const char* name;
    const char* headerView;
    const char* lineView;
    // The trans_no and db_no codes a stored document of this kind is written with, passed to
    // storeDocument.
    const char* trans;
    const char* db;
    const char* other;  // supplier, customer or receiving warehouse of a stored one
    // True only for PI, RO and RI, whose header views carry the cb_voucher_no source button.
    bool sourceButton;
};

// For IO, other is the receiving warehouse 000002; the three internal kinds JO, KO and OO store no
// other party.
const KindCase kKindCases[] = {
    {"PI", "验收入库单", "ic_d_form_supply_master", "ic_d_inout_pifrom_detail", "A", "+", "S001",
     true},
    {"GI", "赠送入库单", "ic_d_form_supsend_master", "ic_d_inout_pifrom_detail", "E", "+", "S001",
     false},
    {"RO", "采购退货单", "ic_d_form_supply_master", "ic_d_inout_pifrom_detail", "F", "-", "S001",
     true},
    {"RI", "销售退货单", "ic_d_form_customer_master", "ic_d_inout_pifrom_detail", "D", "+", "C001",
     true},
    {"JO", "报损单", "ic_d_form_interuse_master", "ic_d_inout_pifrom_detail", "J", "-", "", false},
    {"KO", "领用单", "ic_d_form_interuse_master", "ic_d_inout_pifrom_detail", "K", "-", "", false},
    {"OO", "其他单", "ic_d_form_interuse_master", "ic_d_inout_pifrom_detail", "O", "-", "", false},
    {"IO", "调拨单", "ic_d_form_io_master", "ic_d_redeploy_detail", "G", "+", "000002", false},
};

class OpenTest : public FormTest {};

TEST_F(OpenTest, EachKindOpensNewWithItsViewsNameAndDefaults) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.kind);
        // Both an empty sheet part and a quoted empty string must start a new document, so each
        // kind is opened twice: 16 openings in all.
        for (const char* emptySheet : {"", "''"}) {
            auto& f = open(std::string(emptySheet) + "/" + c.kind);
            ASSERT_TRUE(f.isOpen()) << lastMessage();
            EXPECT_EQ(f.dw_1.definitionName(), c.headerView);
            EXPECT_EQ(f.dw_2.definitionName(), c.lineView);
            EXPECT_EQ(f.is_sheetname, c.name);
            EXPECT_EQ(f.title(), c.name);
            EXPECT_EQ(f.tag(), c.name);
            EXPECT_EQ(header().describe("t_title.text"), c.name);
            EXPECT_EQ(f.is_sheetcode, c.kind);
            EXPECT_EQ(f.is_optype, "ADD");
            EXPECT_EQ(f.is_sheetno, "");
            EXPECT_EQ(f.is_tempname, "缺省");
            EXPECT_EQ(f.focusedControl(), "dw_1");
            // ASSERT rather than EXPECT, because the header checks below read row 1.
            ASSERT_EQ(header().rowCount(), 1);
            EXPECT_EQ(f.dw_1.row(), 1);
            EXPECT_EQ(lines().rowCount(), 0);
            // The defaults of a new header.
            EXPECT_EQ(header().getItem(1, "oper_id"), Value("0001"));
            EXPECT_EQ(header().getItem(1, "branch_no"), Value("000001"));
            EXPECT_EQ(header().getItemString(1, "t_branch_t"), "总仓");
            // All three dates take the clock's time at opening, not just the day.
            for (const char* date : {"oper_date", "work_date", "pay_date"}) {
                EXPECT_EQ(header().getItem(1, date), Value(clock_.now())) << date;
            }
            EXPECT_TRUE(header().getItem(1, "d_branch_no").isNull());
            // The source button keeps the visibility its view gives it.
            EXPECT_EQ(header().describe("cb_voucher_no.visible"), c.sourceButton ? "1" : "!");
        }
    }
    // None of the 16 openings may show a message box.
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

TEST_F(OpenTest, EachKindOpensStoredApprovedOrNot) {
    for (const KindCase& c : kKindCases) {
        for (const char* approved : {"0", "1"}) {
            SCOPED_TRACE(std::string(c.kind) + " approved " + approved);
            // The approved flag ends the number, so the two documents of a kind differ, e.g.
            // PI26030100000 and PI26030100001.
            const std::string sheet = std::string(c.kind) + "2603010000" + approved;
            storeDocument(sheet, c.trans, c.db, "000001", c.other, approved);
            auto& f = open(sheet + "/" + c.kind);
            ASSERT_TRUE(f.isOpen()) << lastMessage();
            EXPECT_EQ(f.is_optype, "MOD");
            EXPECT_EQ(f.is_sheetno, sheet);
            EXPECT_EQ(f.dw_1.definitionName(), c.headerView);
            EXPECT_EQ(f.dw_2.definitionName(), c.lineView);
            EXPECT_EQ(header().getItemString(1, "sheet_no"), sheet);
            // A stored header keeps its operator and date.
            EXPECT_EQ(header().getItem(1, "oper_id"), Value("0009"));
            EXPECT_EQ(lines().rowCount(), 2);
            // The two stored lines are 4 x 2.5 and 2 x 5, which gives a sheet amount of 20.
            EXPECT_EQ(f.id_sheet_amount, Decimal(20));
            EXPECT_EQ(header().modifiedCount(), 0);
            const std::string button = header().describe("cb_voucher_no.visible");
            if (c.sourceButton) {
                // An approved document hides the button ("0"), and an unapproved one shows it
                // ("1").
                EXPECT_EQ(button, std::string(approved) == "1" ? "0" : "1");
            } else {
                EXPECT_EQ(button, "!");
            }
        }
    }
}

TEST_F(OpenTest, KindCodeIsMatchedInCapitalsAndKeptAsReceived) {
    auto& f = open("/pi");
    ASSERT_TRUE(f.isOpen());
    // The kind is looked up in capitals, but the raw text received stays in is_sheettype.
    EXPECT_EQ(f.is_sheettype, "pi");
    EXPECT_EQ(f.is_sheetcode, "PI");
    EXPECT_EQ(f.is_sheetname, "验收入库单");
    EXPECT_EQ(f.dw_1.definitionName(), "ic_d_form_supply_master");
}

TEST_F(OpenTest, PurchaseReceiptLineViewFollowsTheIniSettings) {
    // Any casing of pi_mbow wins over sheetprint_hz. Failing that, any casing of durvo_lm picks
    // the _01 view whatever the specform, so pi_book with durvo_lm gets _01. Every other pair
    // keeps the plain view.
    struct Case {
        const char* specform;
        const char* printHz;
        const char* lineView;
    } cases[] = {
        {"", "", "ic_d_inout_pifrom_detail"},
        {"PI_MBOW", "durvo_lm", "ic_d_inout_pifrom_detail_mbow"},
        {"pi_mbow", "", "ic_d_inout_pifrom_detail_mbow"},
        {"", "DURVO_LM", "ic_d_inout_pifrom_detail_01"},
        {"pi_book", "durvo_lm", "ic_d_inout_pifrom_detail_01"},
        {"other", "something", "ic_d_inout_pifrom_detail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.specform) + " / " + c.printHz);
        // Both keys are set before each opening, since the line view is chosen when the window
        // opens.
        setIni("pisheet_specform", c.specform);
        setIni("sheetprint_hz", c.printHz);
        EXPECT_EQ(open("/PI").dw_2.definitionName(), c.lineView);
        // The other kinds never take a purchase receipt variant.
        EXPECT_EQ(open("/RI").dw_2.definitionName(), "ic_d_inout_pifrom_detail");
        EXPECT_EQ(open("/JO").dw_2.definitionName(), "ic_d_inout_pifrom_detail");
    }
}

TEST_F(OpenTest, PiBookStartsReceiptAndReturnLinesWithDiscountRate) {
    // The mixed casing shows that pi_book is matched without regard to case.
    setIni("pisheet_specform", "Pi_Book");
    for (const char* kind : {"PI", "RO", "GI", "RI", "JO", "IO"}) {
        SCOPED_TRACE(kind);
        open(std::string("/") + kind);
        // Inserting at 0 appends a row, and insertRow returns its number.
        long r = lines().insertRow(0);
        const bool discounted = std::string(kind) == "PI" || std::string(kind) == "RO";
        // Only PI and RO lines start with a discount rate of "0.70"; the other kinds start with a
        // null value.
        EXPECT_EQ(lines().getItem(r, "other1"), discounted ? Value("0.70") : Value());
    }
    // "pi_mbow" chooses its view and never the discount rate.
    setIni("pisheet_specform", "pi_mbow");
    open("/PI");
    EXPECT_TRUE(lines().getItem(lines().insertRow(0), "other1").isNull());
}

TEST_F(OpenTest, OnlyOtherDocumentsShowAndTagTheDirection) {
    open("/OO");
    EXPECT_EQ(header().describe("db_no.visible"), "1");
    EXPECT_EQ(header().describe("db_no_t.visible"), "1");
    EXPECT_EQ(header().describe("db_no.tag"), "nn");
    // A new OO header starts with db_no "-", while a new IO header starts with "*".
    EXPECT_EQ(header().getItem(1, "db_no"), Value("-"));
    for (const char* kind : {"JO", "KO"}) {
        open(std::string("/") + kind);
        EXPECT_EQ(header().describe("db_no.visible"), "0") << kind;
        EXPECT_NE(header().describe("db_no.tag"), "nn") << kind;
    }
}

TEST_F(OpenTest, ItemCheckSwitchIsReadAtOpening) {
    // The return of 0 is asserted, so the switch really changed before the form reads it.
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("POPI_CHECKITEM", "YES"), 0);
    auto& f = open("/PI");
    EXPECT_EQ(f.is_popi_checkitem, "YES");
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("POPI_CHECKITEM", "NO"), 0);
    EXPECT_EQ(f.is_popi_checkitem, "YES");  // fixed for the life of the window
    EXPECT_EQ(open("/PI").is_popi_checkitem, "NO");
}

TEST_F(OpenTest, KindOutsideTheTableIsRefusedAndTheWindowCloses) {
    // The four parameters are an unknown kind, an empty kind, a kind outside the table, and no
    // parameter at all. Each one shows a refusal box, answered with button 1.
    for (const char* param : {"/XX", "/", "PD0001/PD", ""}) {
        SCOPED_TRACE(param);
        ui_.answerMessageBox(1, "无效");
        auto& f = open(param);
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(f.kind(), nullptr);
        EXPECT_EQ(f.is_sheetcode, "");
    }
    // The last message comes from the empty parameter, so its kind shows as empty brackets. The
    // first box still names XX as received.
    EXPECT_EQ(lastMessage(), "单据类型[]无效，不能打开单据！");
    EXPECT_EQ(ui_.messageBoxes().front().shape.text, "单据类型[XX]无效，不能打开单据！");
}

TEST_F(OpenTest, WindowWithoutTheOperatorsRightCloses) {
    // The right is refused in three ways: the grant flag is '0', there are no grant rows at all,
    // or there is a grant row only for another operator. An empty unusedAnswers shows that the
    // refusal box really appeared.
    sql("UPDATE sa_t_oper_grant SET grant_flag = '0'");
    ui_.answerMessageBox(1, "您没有打开[验收入库单]的权限！");
    EXPECT_FALSE(open("/PI").isOpen());
    EXPECT_TRUE(ui_.unusedAnswers().empty());

    sql("DELETE FROM sa_t_oper_grant");
    ui_.answerMessageBox(1, "权限");
    EXPECT_FALSE(open("/IO").isOpen());

    host_->gvar.operinfo.operid = "0009";  // another operator, no right
    // The grant row is keyed by operator and form class name; it belongs to 0001, while the
    // current operator is now 0009.
    sql("INSERT INTO sa_t_oper_grant VALUES ('0001', 'ic_w_sheet_parent_form', '1')");
    ui_.answerMessageBox(1, "权限");
    EXPECT_FALSE(open("/IO").isOpen());
}

TEST_F(OpenTest, StoredNumberWithoutADocumentClosesTheWindow) {
    // A well-formed number with no stored document closes the window without any box.
    auto& f = open("PI2603010099/PI");
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

TEST_F(OpenTest, NewTransferStartsFromTheOperatorsWarehouseOnly) {
    open("/IO");
    EXPECT_EQ(header().getItem(1, "branch_no"), Value("000001"));
    EXPECT_TRUE(header().getItem(1, "d_branch_no").isNull());
    // A new transfer starts with "*" for db_no and no receiving warehouse. The save test shows
    // that "*" is stored as "+".
    EXPECT_EQ(header().getItem(1, "db_no"), Value("*"));
}

TEST_F(OpenTest, UnknownOperatorWarehouseStillEndsUpInTheHeader) {
    host_->gvar.g_branch_no = "999999";
    // The unknown warehouse is told in a box, yet the opening goes on and the code stays in
    // branch_no.
    ui_.answerMessageBox(1, "仓库编码[999999]不存在！");
    auto& f = open("/JO");
    ASSERT_TRUE(f.isOpen());
    EXPECT_EQ(header().getItem(1, "branch_no"), Value("999999"));
}

TEST_F(OpenTest, NewCommandStartsAFreshDocumentWithDefaults) {
    // The stored receipt is approved, so its source button starts hidden ("0").
    storeDocument("PI26030100001", "A", "+", "000002", "S001", "1");
    auto& f = open("PI26030100001/PI");
    ASSERT_EQ(header().describe("cb_voucher_no.visible"), "0");
    // The clock moves 3600 seconds, so ue_new must stamp the later time, not the one from opening.
    clock_.advance(3600);
    f.raiseEvent("ue_new");
    EXPECT_EQ(f.is_optype, "ADD");
    EXPECT_EQ(f.is_sheetno, "");
    ASSERT_EQ(header().rowCount(), 1);
    // ue_new replaces the stored header with one fresh row: no number, the operator's warehouse,
    // the current time, and no lines.
    EXPECT_TRUE(header().getItem(1, "sheet_no").isNull());
    EXPECT_EQ(header().getItem(1, "branch_no"), Value("000001"));
    EXPECT_EQ(header().getItem(1, "oper_date"), Value(at("2026-03-14 11:30:00")));
    EXPECT_EQ(lines().rowCount(), 0);
    // A receipt shows its source button again; the kind stays.
    EXPECT_EQ(header().describe("cb_voucher_no.visible"), "1");
    EXPECT_EQ(f.is_sheetcode, "PI");
    EXPECT_EQ(f.focusedControl(), "dw_1");

    // Other kinds do not touch the button (their views have none).
    auto& jo = open("/JO");
    jo.raiseEvent("ue_new");
    EXPECT_EQ(header().describe("cb_voucher_no.visible"), "!");
    // The new header returns to the current operator 0001.
    EXPECT_EQ(header().getItem(1, "oper_id"), Value("0001"));
}

TEST_F(OpenTest, ExitCommandClosesTheWindow) {
    auto& f = open("/PI");
    // The exit command comes from the toolbar object uo_1, not from the window itself.
    f.uo_1.raiseEvent("ue_exit");
    EXPECT_FALSE(f.isOpen());
}

}  // namespace
}  // namespace documents::testing
