// Linking a source document: purchase orders into receipts (new and saved,
// overwrite or append, typed or chosen from the list), sales sheets into
// customer returns, receipts into returns to supplier, numbers that do not
// exist or are not approved, the list query and its supplier literal; and
// the link's rules without a window, one table of sources and lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "documents/form_source_link.h"
#include "documents/source_link.h"
#include "documents/source_lists.h"
#include "form_fixture.h"
#include "host/app/choose_code.h"
#include "host/db/transaction.h"
#include "recording_port.h"

namespace documents::testing {
namespace {

using host::dataview::Buffer;

// Fixture for linking a source document into a form; every test here starts from the shared form
// fixture plus item I003, so order lines for I003 join to a known item while the order line for
// GONE finds none.
class SourceLinkTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        // I003's master values (sale_price 9, subno S3, size, num1 12, other3) are the ones the
        // receipt line later shows as sale_price, item_subno, num1 and item_other3, which proves
        // they come from the item master and not from the order line.
        sql("INSERT INTO bi_t_item_info (item_no, item_name, item_subno, item_size, sale_price, "
            "num1, num2, other3) VALUES ('I003', '商品三', 'S3', '500ml', 9, 12, 1, '箱');");
    }

    // The sheet numbers a source list offers, in number order, joined by ",".
    std::string listed(const host::services::ChoiceQuery& query) {
        // A failed read returns its message instead of a list, so a broken query shows up as a
        // readable mismatch in EXPECT_EQ rather than as a crash.
        const host::Result<host::services::ChoiceRows> read =
            host::services::readChoiceRows(*sqlca_, query);
        if (!read) return read.message();
        // The sheet_no column is found by name so the helper does not depend on the query's column
        // order; if no column has that name, row.at throws out of range.
        size_t column = 0;
        while (column < read->columns.size() && read->columns[column] != "sheet_no") ++column;
        std::vector<std::string> sheets;
        for (const auto& row : read->rows) sheets.push_back(row.at(column).toString());
        // Sorting makes the result independent of the query's row order, e.g. rows PO0002 then
        // PO0001 give "PO0001,PO0002".
        std::sort(sheets.begin(), sheets.end());
        std::string out;
        for (const std::string& sheet : sheets) out += (out.empty() ? "" : ",") + sheet;
        return out;
    }

    // Writes one purchase order header by pasting the arguments into the SQL text unescaped, so a
    // caller whose value holds a quote must pass it doubled, as the supplier-literal test does; by
    // default the order is approved, dated inside the list window, valid to month end, with a memo
    // the chosen path copies.
    void order(const std::string& sheet, const std::string& sup, const std::string& branch,
               const std::string& approved = "1",
               const std::string& operDate = "2026-03-10 08:00:00",
               const std::string& validDate = "2026-03-31 00:00:00",
               const std::string& status = "0", const std::string& memo = "订单备注") {
        sql("INSERT INTO co_t_order_main (sheet_no, trans_no, sup_no, branch_no, memo, "
            "approve_flag, oper_date, valid_date, order_status, total_amount, oper_id) VALUES ('" +
            sheet + "', 'P', '" + sup + "', '" + branch + "', '" + memo + "', '" + approved +
            "', '" + operDate + "', '" + validDate + "', '" + status + "', 100, '0001')");
    }
    // Three order lines: I003 with every column, I002 without a quantity, and
    // an item the master does not know (left out by the join).
    void orderLines(const std::string& sheet) {
        // The I003 line gives 24 × 2.5 = 60 as its amount; the I002 line's NULL quantity is what
        // leaves its amount null on the copy.
        sql("INSERT INTO co_t_order_child (sheet_no, item_no, unit_no, order_qnty, in_price, "
            "tax_rate, other1, other2, other3) VALUES "
            "('" +
            sheet +
            "', 'I003', '瓶', 24, 2.5, 0.13, '0.9', '2', '60'), "
            "('" +
            sheet +
            "', 'I002', '个', NULL, 4, 0, NULL, NULL, NULL), "
            "('" +
            sheet + "', 'GONE', '个', 1, 1, 0, NULL, NULL, NULL)");
    }
    // One approved-or-not sales sheet for customer C001 in warehouse 000002 with a single I001
    // line of 3 at real price 4, so a copy shows orgi_price 4 and amount 3 × 4 = 12, the sheet's
    // total.
    void salesSheet(const std::string& sheet, const std::string& approved = "1") {
        sql("INSERT INTO sm_t_salesheet (sheet_no, cust_no, branch_no, approve_flag, oper_date, "
            "total_amount, oper_id) VALUES ('" +
            sheet + "', 'C001', '000002', '" + approved +
            "', '2026-03-12 10:00:00', 12, '0001');"
            "INSERT INTO sm_t_salesheet_detail (sheet_no, item_no, unit_no, sale_qnty, sale_price, "
            "real_price) VALUES ('" +
            sheet + "', 'I001', '个', 3, 5, 4)");
    }
    // Reads item numbers from the primary buffer only, rows 1 to rowCount, so lines moved to the
    // delete buffer are not in the result.
    std::vector<std::string> items() {
        std::vector<std::string> out;
        for (long r = 1; r <= lines().rowCount(); ++r)
            out.push_back(lines().getItemString(r, "item_no"));
        return out;
    }
    // Both helpers read header row 1 or a line cell as text; l goes through num, which turns a
    // null cell into "null" as the no-quantity line checks.
    std::string h(const char* column) { return header().getItemString(1, column); }
    std::string l(long row, const char* column) { return num(lines().getItem(row, column)); }
};

TEST_F(SourceLinkTest, TypedOrderIntoANewReceiptAsksAboutTypedLinesAndCopiesTheOrder) {
    order("PO0001", "S001", "000002");
    orderLines("PO0001");
    // A new receipt with one typed line, so copying the order has something to overwrite and must
    // ask first.
    auto& f = openNew("PI");
    addLine("I001", "1", "2");
    // A memo set by hand, to show that a typed number keeps it while a number chosen from the list
    // replaces it.
    header().setItem(1, "other1", Value("自己的备注"));

    // A typed line is not thrown away unasked, saved or not: Yes overwrites it.
    ui_.answerMessageBox(1, "是：使用当前的订单数据");
    // A return of 0 means the typed number was accepted and the order copied; refused numbers
    // return 2, as the later test shows.
    EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", "PO0001"), 0);
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(h("voucher_no"), "PO0001");
    EXPECT_EQ(h("sup_no"), "S001");
    EXPECT_EQ(h("branch_no"), "000002");
    EXPECT_EQ(h("other1"), "自己的备注");  // the typed path leaves the memo
    EXPECT_EQ(h("t_branch_t"), "一分店");  // the host showed the warehouse name

    // Three order lines become two: GONE has no item master row and the join drops it, while the
    // rest keep the order's line order.
    ASSERT_EQ(items(), (std::vector<std::string>{"I003", "I002"}));
    EXPECT_EQ(lines().deletedCount(), 0);
    // 24 at 2.5 gives the amount 60, and sale_price 9 is I003's master price, not a price on the
    // order line.
    EXPECT_EQ(l(1, "in_qty"), "24");
    EXPECT_EQ(l(1, "orgi_price"), "2.5");
    EXPECT_EQ(l(1, "sale_price"), "9");
    EXPECT_EQ(l(1, "sub_amount"), "60");
    EXPECT_EQ(l(1, "tax"), "0.13");
    EXPECT_EQ(lines().getItemString(1, "unit_no"), "瓶");
    EXPECT_EQ(lines().getItemString(1, "item_name"), "商品三");
    EXPECT_EQ(lines().getItemString(1, "item_subno"), "S3");
    EXPECT_EQ(lines().getItemString(1, "other1"), "0.9");
    EXPECT_EQ(lines().getItemString(1, "other2"), "2");
    EXPECT_EQ(lines().getItemString(1, "other3"), "60");
    EXPECT_EQ(lines().getItemString(1, "item_other3"), "箱");
    EXPECT_EQ(l(1, "num1"), "12");
    EXPECT_TRUE(lines().getItem(1, "end_date").isNull());  // no expiry of the copy's making
    // The copied line carries no sheet number yet; the document's own number is set on save.
    EXPECT_EQ(lines().getItemString(1, "sheet_no"), "");
    EXPECT_EQ(l(2, "sub_amount"), "null");  // no quantity: no amount
    EXPECT_TRUE(lines().getItem(2, "end_date").isNull());
    // The sheet amount is 60: only I003 has an amount, the I002 line's null amount adds nothing.
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "60");
}

// A saved receipt with two stored lines: Yes to the question removes them into the delete buffer,
// so the next save deletes them from the table.
TEST_F(SourceLinkTest, SavedReceiptOverwriteMovesOldLinesToTheDeleteBuffer) {
    order("PO0001", "S001", "000002");
    orderLines("PO0001");
    storeDocument("PI260301000001", "A", "+", "000001", "S001");
    auto& f = open("PI260301000001/PI");
    ASSERT_EQ(lines().rowCount(), 2);
    ui_.answerMessageBox(1, "是：使用当前的订单数据");
    EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", "PO0001"), 0);
    // The question is shown as an exclamation box with Yes and No buttons only, so there is no
    // cancel path here.
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(ui_.messageBoxes().back().shape.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(items(), (std::vector<std::string>{"I003", "I002"}));
    EXPECT_EQ(lines().deletedCount(), 2);
    EXPECT_EQ(lines().getItemString(1, "item_no", Buffer::Deleted), "I001");
}

// Button 2 keeps the stored I001 and I002 and appends the order's I003 and I002 after them, so
// I002 appears twice and nothing goes to the delete buffer.
TEST_F(SourceLinkTest, SavedReceiptAppendKeepsTheOldLines) {
    order("PO0001", "S001", "000002");
    orderLines("PO0001");
    storeDocument("PI260301000001", "A", "+", "000001", "S001");
    auto& f = open("PI260301000001/PI");
    ui_.answerMessageBox(2, "否：继续在当前的商品数据后追加。");
    EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", "PO0001"), 0);
    EXPECT_EQ(items(), (std::vector<std::string>{"I001", "I002", "I003", "I002"}));
    EXPECT_EQ(lines().deletedCount(), 0);
}

// Every refused number, whatever the kind, leaves the voucher empty and the header's partner,
// warehouse and lines as they were.
TEST_F(SourceLinkTest, TypedNumbersThatDoNotExistOrAreNotApprovedAreRefused) {
    order("PO0002", "S001", "000002", "0");
    orderLines("PO0002");
    struct Case {
        const char* kind;
        const char* number;
        const char* message;
    } cases[] = {
        {"PI", "PO9999", "没有找到此采购单号[PO9999]，请重新输入！"},
        {"PI", "PO0002", "采购单号[PO0002]尚未审核，不能引用，请重新输入！"},
        {"RI", "SS9999", "没有找到此销售单号[SS9999]，请重新输入！"},
        {"RO", "PI9999", "没有找到此进货入库单号[PI9999]，请重新输入！"},
        // A purchase order number is no purchase receipt.
        {"RO", "PO0002", "没有找到此进货入库单号[PO0002]，请重新输入！"},
    };
    // Each case opens its own new document so a refusal in one cannot leave state behind for the
    // next.
    for (const auto& c : cases) {
        auto& f = openNew(c.kind);
        addLine("I001", "1", "2");
        // A customer return keeps its partner in customer_no, the other kinds in sup_no; the value
        // is read before typing and compared after.
        const std::string partnerBefore = h(std::string(c.kind) == "RI" ? "customer_no" : "sup_no");
        ui_.answerMessageBox(1, c.message);
        // Return 2 refuses the typed text, and the message box text names the number and whether
        // it was missing or unapproved.
        EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", c.number), 2) << c.number;
        EXPECT_EQ(ui_.messageBoxes().back().shape.text, c.message);
        EXPECT_EQ(h("voucher_no"), "") << c.number;
        // 000001 is the new document's warehouse; an accepted source would have set the source's
        // 000002.
        EXPECT_EQ(h("branch_no"), "000001") << c.number;
        EXPECT_EQ(h(std::string(c.kind) == "RI" ? "customer_no" : "sup_no"), partnerBefore);
        EXPECT_EQ(items(), (std::vector<std::string>{"I001"})) << c.number;
    }
}

// A customer return copies the sales sheet without asking and moves both stored lines to the
// delete buffer.
TEST_F(SourceLinkTest, SalesSheetIntoASavedCustomerReturnDeletesTheOldLines) {
    salesSheet("SS0001");
    storeDocument("RI260301000001", "D", "+", "000001", "C001");
    auto& f = open("RI260301000001/RI");
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", "SS0001"), 0);
    EXPECT_TRUE(ui_.messageBoxes().empty());  // never a question on a customer return
    EXPECT_EQ(h("customer_no"), "C001");
    EXPECT_EQ(h("branch_no"), "000002");
    EXPECT_EQ(items(), (std::vector<std::string>{"I001"}));
    // The stored lines will be deleted by the next save, not left beside the new ones.
    EXPECT_EQ(lines().deletedCount(), 2);
    EXPECT_EQ(l(1, "in_qty"), "3");
    EXPECT_EQ(l(1, "orgi_price"), "4");
    // The sales sheet's price 4 lands in orgi_price and 3 × 4 = 12 in the amount.
    EXPECT_EQ(l(1, "sale_price"), "3");
    EXPECT_EQ(l(1, "sub_amount"), "12");
    EXPECT_EQ(l(1, "tax"), "0");  // left at the line view's initial value

    // Saving writes exactly the copied line.
    ui_.allowDefaultAnswers();
    f.raiseEvent("ue_save");
    // Exactly one detail row remains for the document, so the two deleted stored lines were really
    // removed and only the copied I001 was written.
    EXPECT_EQ(
        count("SELECT count(*) FROM ic_t_inout_store_detail WHERE sheet_no = 'RI260301000001'"), 1);
    EXPECT_EQ(text("SELECT item_no FROM ic_t_inout_store_detail WHERE sheet_no = 'RI260301000001'"),
              "I001");
}

// A new return to supplier with one typed line; the approved receipt's lines replace it without a
// question, and since nothing was stored nothing reaches the delete buffer.
TEST_F(SourceLinkTest, ReceiptIntoAReturnToSupplier) {
    storeDocument("PI260301000001", "A", "+", "000002", "S001", "1");
    auto& f = openNew("RO");
    addLine("I002", "1", "5");
    EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", "PI260301000001"), 0);
    EXPECT_EQ(h("sup_no"), "S001");
    EXPECT_EQ(h("branch_no"), "000002");
    EXPECT_EQ(items(), (std::vector<std::string>{"I001", "I002"}));
    EXPECT_EQ(lines().deletedCount(), 0);  // an unsaved return had nothing stored
    // The receipt line's quantity 4 at 2.5 gives the amount 10; the sheet total 20 adds the second
    // copied line.
    EXPECT_EQ(l(1, "in_qty"), "4");
    EXPECT_EQ(l(1, "orgi_price"), "2.5");  // the receipt's price
    EXPECT_EQ(l(1, "sale_price"), "3");    // the receipt's retail price
    EXPECT_EQ(l(1, "sub_amount"), "10");
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "20");
}

// GI has no source document, so any text is taken as the voucher with no lookup and no question.
TEST_F(SourceLinkTest, OtherKindsTakeTheVoucherAsText) {
    auto& f = openNew("GI");
    EXPECT_EQ(f.dw_1.typeText(1, "voucher_no", "PO9999"), 0);
    EXPECT_EQ(h("voucher_no"), "PO9999");
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

TEST_F(SourceLinkTest, ChosenOrderFromTheListSetsNumberMemoAndRunsTheClosingSteps) {
    order("PO0001", "S001", "000002");
    orderLines("PO0001");
    order("PO0002", "S001", "000002", "0");                         // not approved
    order("PO0003", "S001", "000002", "1", "2026-02-01 08:00:00");  // before the window
    // Dated exactly at the start of the day after today, which the list still offers, so the upper
    // bound includes that instant.
    order("PO0004", "S001", "000002", "1", "2026-03-15 00:00:00");  // start of tomorrow: listed
    order("PO0005", "S002", "000002");                              // another supplier
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES ('S002', 'S', "
        "'b')");
    storeDocument("PI260301000001", "A", "+", "000001", "S001");
    auto& f = open("PI260301000001/PI");
    // Item 2 of uo_1 starts disabled on the reopened receipt and is enabled only after a source
    // was chosen.
    ASSERT_FALSE(f.uo_1.isEnabled(2));

    // The list's answer is fields joined by ^, the first being the chosen sheet number.
    ui_.answerDialog(Value("PO0001^未进货^S001"), host::app::kChooseCodeDialog);
    ui_.answerMessageBox(1, "是：使用选中的订单数据");
    f.dw_1.clickButton(1, "cb_voucher_no");

    ASSERT_EQ(ui_.dialogs().size(), 1u);
    const auto& request =
        std::any_cast<const host::app::ChooseCodeRequest&>(ui_.dialogs()[0].param.objectParm);
    EXPECT_EQ(request.title, "通用选择");
    EXPECT_EQ(request.style, "grid");
    EXPECT_EQ(request.keyColumn, "sheet_no");
    EXPECT_FALSE(request.multiple);
    // The filter shown in the list hides orders whose valid date lies more than a day back and
    // those fully received.
    EXPECT_EQ(request.filter,
              "date(valid_date)  >= RelativeDate(today(), -1) and (order_status1 <> '全部进货')");
    EXPECT_EQ(request.columns,
              (std::vector<std::string>{"order_status1", "sheet_no", "sup_no", "oper_date",
                                        "total_amount", "oper_id", "valid_date"}));
    std::vector<std::string> listed;
    for (const auto& r : request.rows) listed.push_back(r[1].toString());
    // Of five orders only PO0001 and PO0004 are offered: PO0002 is unapproved, PO0003 lies before
    // the window and PO0005 belongs to supplier S002.
    EXPECT_EQ(listed, (std::vector<std::string>{"PO0001", "PO0004"}));

    EXPECT_EQ(h("voucher_no"), "PO0001");
    // Unlike a typed number, a chosen order also writes the order's memo into the header.
    EXPECT_EQ(h("other1"), "订单备注");
    EXPECT_EQ(h("branch_no"), "000002");
    EXPECT_EQ(items(), (std::vector<std::string>{"I003", "I002"}));
    // Two stored lines went to the delete buffer after Yes, and the sheet amount is recomputed as
    // 60 from the copied lines.
    EXPECT_EQ(lines().deletedCount(), 2);
    EXPECT_TRUE(f.uo_1.isEnabled(2));
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "60");
}

// An empty answer means the list was cancelled: nothing changes and uo_1 stays disabled.
TEST_F(SourceLinkTest, CancelledListOrVanishedSourceChangesNothing) {
    order("PO0001", "S001", "000002");
    storeDocument("PI260301000001", "A", "+", "000001", "S001");
    auto& f = open("PI260301000001/PI");
    ui_.answerDialog(Value(""));
    f.dw_1.clickButton(1, "cb_voucher_no");
    EXPECT_FALSE(f.uo_1.isEnabled(2));

    // The chosen order was deleted meanwhile: a message, and the header keeps
    // its partner, warehouse and memo.
    ui_.answerDialog(Value("PO0404^未进货^S001"));
    ui_.answerMessageBox(1, "没有找到此采购单号[PO0404]");
    f.dw_1.clickButton(1, "cb_voucher_no");
    EXPECT_EQ(h("voucher_no"), "");
    EXPECT_EQ(h("branch_no"), "000001");
    EXPECT_EQ(h("sup_no"), "S001");
    EXPECT_EQ(items(), (std::vector<std::string>{"I001", "I002"}));
    EXPECT_EQ(lines().deletedCount(), 0);
    EXPECT_FALSE(f.uo_1.isEnabled(2));
}

// Three suppliers differ only after a quote, % or _; the doubled quote in the SQL stores S'%_, and
// only PO0001 may match, so the list must compare the literal exactly rather than as a LIKE
// pattern.
TEST_F(SourceLinkTest, SupplierWithQuoteAndWildcardsSelectsExactlyItsOrders) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S''%_', 'S', 'q'), ('S''%X', 'S', 'r'), ('S''AB', 'S', 's')");
    order("PO0001", "S''%_", "000002");
    order("PO0002", "S''%X", "000002");
    order("PO0003", "S''AB", "000002");
    auto& f = openNew("PI");
    // The header holds the supplier with a single quote, the value the list query has to carry
    // through intact.
    header().setItem(1, "sup_no", Value("S'%_"));
    ui_.answerDialog(Value(""));
    f.dw_1.clickButton(1, "cb_voucher_no");
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    const auto& request =
        std::any_cast<const host::app::ChooseCodeRequest&>(ui_.dialogs()[0].param.objectParm);
    ASSERT_EQ(request.rows.size(), 1u);
    EXPECT_EQ(request.rows[0][1].toString(), "PO0001");
}

// A supplier of only spaces counts as none, so both orders of the window are listed.
TEST_F(SourceLinkTest, BlankSupplierListsEveryApprovedOrderOfTheWindow) {
    order("PO0001", "S001", "000002");
    order("PO0002", "S002", "000002");
    const auto list =
        sourceList("PI", "   ", sourceListWindow(0, *host::Date::parse("2026-03-14")));
    ASSERT_TRUE(list);
    EXPECT_EQ(listed(list->query), "PO0001,PO0002");
    // The window starts N days before today at midnight: 7 days from 2026-03-14 gives 2026-03-07,
    // and -1 gives 2026-02-12, thirty days back.
    EXPECT_EQ(sourceListWindow(7, *host::Date::parse("2026-03-14")).start, "2026-03-07 00:00:00");
    EXPECT_EQ(sourceListWindow(-1, *host::Date::parse("2026-03-14")).start, "2026-02-12 00:00:00");
    // The end is midnight of the day after today, 2026-03-15, so the whole of today is inside.
    EXPECT_EQ(sourceListWindow(0, *host::Date::parse("2026-03-14")).end, "2026-03-15 00:00:00");
    // JO has no source list, so sourceList returns an empty result.
    EXPECT_FALSE(sourceList("JO", "", sourceListWindow(0, *host::Date::parse("2026-03-14"))));
}

// Both pairs differ only in approval, so each list must drop the unapproved one: SS0002 and
// PI260301000002.
TEST_F(SourceLinkTest, SalesSheetAndReceiptListsOfferOnlyApprovedSources) {
    salesSheet("SS0001");
    salesSheet("SS0002", "0");
    storeDocument("PI260301000001", "A", "+", "000002", "S001", "1");
    storeDocument("PI260301000002", "A", "+", "000002", "S001", "0");
    const auto window = sourceListWindow(30, *host::Date::parse("2026-03-14"));
    EXPECT_EQ(listed(sourceList("RI", "", window)->query), "SS0001");
    EXPECT_EQ(listed(sourceList("RO", "", window)->query), "PI260301000001");
}

// On a customer return the partner button opens the supplier-customer chooser and writes the first
// field of its answer, C001, into customer_no, which also enables uo_1 item 2.
TEST_F(SourceLinkTest, SupplierButtonOfACustomerReturnChoosesACustomer) {
    auto& f = openNew("RI");
    header().setItem(1, "customer_no", Value());
    ui_.answerDialog(Value("C001^客户一"), "pub_w_choose_supcust");
    f.dw_1.clickButton(1, "cb_sup_cust");
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    EXPECT_EQ(ui_.dialogs()[0].param.stringParm, "通用选择供应商信息");
    EXPECT_EQ(h("customer_no"), "C001");
    EXPECT_TRUE(f.uo_1.isEnabled(2));
}

// --- the link's rules without a window ---------------------------------------

// The link's side of the window: the names shown and the lists offered are
// logged, the list answers with `choice`.
class RecordingSourcePort : public SourceLinkPort {
  public:
    // The log is shared with the recording port, so names shown, questions, messages and list
    // openings appear in one sequence.
    explicit RecordingSourcePort(Log& log) : log_(log) {}
    bool stored = false;
    std::optional<std::string> choice;

    // Reports whether the document counts as saved; the cases set it to match whether their lines
    // are stored.
    [[nodiscard]] bool openedStored() const override { return stored; }
    void showCodeName(const std::string& column, const std::string& value) override {
        log_.add("name " + column + "=" + value);
    }
    // A fixed 30-day window, so list results do not depend on a setting.
    [[nodiscard]] int listDays() const override { return 30; }
    // Logs that the list was opened and returns the preset choice; an empty optional stands for a
    // cancelled list.
    std::optional<std::string> chooseSource(const SourceList& /*list*/) override {
        log_.add("list");
        return choice;
    }

  private:
    Log& log_;
};

// Fixture data shared by the rule cases: an approved order with lines, an unapproved order, a
// sales sheet and an approved receipt.
class SourceRules : public SourceLinkTest {
  protected:
    void SetUp() override {
        SourceLinkTest::SetUp();
        order("PO0001", "S001", "000002");
        orderLines("PO0001");
        order("PO0002", "S001", "000002", "0");
        salesSheet("SS0001");
        storeDocument("PI260301000001", "A", "+", "000002", "S001", "1");
    }

    // A bare document of `kind`: a header row (warehouse 000001, partner
    // "X") and a line for each of `items`, stored ones when `stored`.
    std::unique_ptr<RecordingPort> bare(const std::string& kind,
                                        const std::vector<std::string>& items, bool stored) {
        // A document of the given kind without a window, dated by the fixture clock; the check
        // guards the dereferences below.
        auto p = bareDocument(context_, kind, clock_.today());
        EXPECT_TRUE(p->lines && p->header) << kind;
        const SheetKind& sheetKind = kindOrNone(findSheetKind(kind));
        // The partner is set to X so each case can tell whether an accepted source replaced it or
        // a refusal left it.
        p->header->setItem(1, std::string(partnerColumn(&sheetKind)), Value("X"));
        for (const std::string& item : items) {
            // insertRow(0) appends, so lines keep the order of items.
            const long r = p->lines->insertRow(0);
            p->lines->setItem(r, "item_no", Value(item));
        }
        // resetUpdate marks the inserted rows as already stored, so removing them puts them in the
        // delete buffer instead of dropping them.
        if (stored) p->lines->resetUpdate();
        return p;
    }

    // Joins item numbers with commas, e.g. rows I003 and I002 give "I003,I002", to compare a whole
    // grid in one string.
    static std::string itemsOf(const host::dataview::ResultGrid& lines) {
        std::string out;
        for (long r = 1; r <= lines.rowCount(); ++r)
            out += (r > 1 ? "," : "") + lines.getItemString(r, "item_no");
        return out;
    }
};

struct LinkCase {
    const char* what;
    const char* kind;
    const char* number;
    std::vector<std::string> items;  // the lines before
    bool stored;                     // a saved document with stored lines
    // Button 1 or 2 given to every question, 1 overwriting and 2 appending.
    int answer;                      // the button every question is answered with
    int result;                      // what the typed number answers
    const char* partner;             // the header's partner afterwards
    const char* after;               // the lines afterwards
    long deleted;                    // lines in the delete buffer
    // The expected log text, entries joined by " | ", empty when the link shows and asks nothing.
    std::string log;
};

TEST_F(SourceRules, EachTypedSourceLeavesTheHeaderAndLinesAsItsRulesSay) {
    const std::string orderNames = "name sup_no=S001 | name branch_no=000002";
    // Every case that has lines with an item number asks this question before the names are shown.
    const std::string overwrite = "ask " + link_text::overwriteQuestion(true);
    const LinkCase cases[] = {
        {"an order into an empty receipt",
         "PI",
         "PO0001",
         {},
         false,
         1,
         0,
         "S001",
         "I003,I002",
         0,
         orderNames},
        {"typed lines: Yes overwrites them",
         "PI",
         "PO0001",
         {"I001"},
         false,
         1,
         0,
         "S001",
         "I003,I002",
         0,
         overwrite + " | " + orderNames},
        {"typed lines: No appends after them",
         "PI",
         "PO0001",
         {"I001"},
         false,
         2,
         0,
         "S001",
         "I001,I003,I002",
         0,
         overwrite + " | " + orderNames},
        {"stored lines: Yes puts them in the delete buffer",
         "PI",
         "PO0001",
         {"I001", "I002"},
         true,
         1,
         0,
         "S001",
         "I003,I002",
         2,
         overwrite + " | " + orderNames},
        {"only empty entry rows: emptied without a question",
         "PI",
         "PO0001",
         {""},
         false,
         1,
         0,
         "S001",
         "I003,I002",
         0,
         orderNames},
        {"a customer return drops stored lines unasked",
         "RI",
         "SS0001",
         {"I002"},
         true,
         1,
         0,
         "C001",
         "I001",
         1,
         "name customer_no=C001 | name branch_no=000002"},
        {"a return to supplier discards unsaved lines",
         "RO",
         "PI260301000001",
         {"I002"},
         false,
         1,
         0,
         "S001",
         "I001,I002",
         0,
         "name sup_no=S001 | name branch_no=000002"},
        {"a number no order has",
         "PI",
         "PO9999",
         {"I001"},
         false,
         1,
         2,
         "X",
         "I001",
         0,
         "tell " + link_text::notFound(SourceDocument::PurchaseOrder, "PO9999")},
        {"an order not approved",
         "PI",
         "PO0002",
         {"I001"},
         false,
         1,
         2,
         "X",
         "I001",
         0,
         "tell " + link_text::notApproved(SourceDocument::PurchaseOrder, "PO0002")},
        {"an order number is no receipt",
         "RO",
         "PO0001",
         {"I001"},
         false,
         1,
         2,
         "X",
         "I001",
         0,
         "tell " + link_text::notFound(SourceDocument::PurchaseReceipt, "PO0001")},
        {"a kind without sources takes any text",
         "GI",
         "PO0001",
         {"I001"},
         false,
         1,
         0,
         "X",
         "I001",
         0,
         ""},
    };
    // Each case builds a fresh document and port, so answers, logs and buffers never carry over.
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = bare(c.kind, c.items, c.stored);
        p->answer = c.answer;
        RecordingSourcePort source(p->log);
        // The port reports saved exactly when the lines were marked stored, so overwrite chooses
        // between the delete buffer and plain removal.
        source.stored = c.stored;
        LineCells cells(*p, p->services);
        // 0 accepts the number, 2 refuses it with a message and leaves the document unchanged.
        EXPECT_EQ(SourceLink(cells, source).typed(1, c.number), c.result);
        const SheetKind& kind = kindOrNone(findSheetKind(c.kind));
        EXPECT_EQ(p->header->getItemString(1, std::string(partnerColumn(&kind))), c.partner);
        EXPECT_EQ(itemsOf(*p->lines), c.after);
        EXPECT_EQ(p->lines->deletedCount(), c.deleted);
        EXPECT_EQ(p->log.text(), c.log);
        // The amount is refreshed once only for an accepted number on a kind with a source
        // document; GI accepts text without refreshing.
        EXPECT_EQ(p->amountRefreshed, c.result == 0 && kind.hasSourceDocument ? 1 : 0);
    }
}

// The first statement, the order lookup, is made to fail: the message adds the injected text and
// the header and lines stay as they were.
TEST_F(SourceRules, AFailedReadIsSaidAndChangesNothing) {
    auto p = bare("PI", {"I001"}, false);
    RecordingSourcePort source(p->log);
    LineCells cells(*p, p->services);
    sqlca_->faults().failNthStatement(1);
    EXPECT_EQ(SourceLink(cells, source).typed(1, "PO0001"), 2);
    // Faults are cleared right after the call so the checks below read the grid without injected
    // failures.
    sqlca_->faults().clear();
    EXPECT_EQ(p->log.text(), "tell " +
                                 link_text::readFailed(SourceDocument::PurchaseOrder, "PO0001") +
                                 host::db::FaultInjector::kInjectedText);
    EXPECT_EQ(p->header->getItemString(1, "sup_no"), "X");
    EXPECT_EQ(itemsOf(*p->lines), "I001");
}

// With no choice the list is opened and logged and chosen returns false with the voucher still
// empty; choosing PO0001 then sets number, memo and lines.
TEST_F(SourceRules, AChosenOrderSetsTheNumberAndMemoAndNoneChosenChangesNothing) {
    auto p = bare("PI", {}, false);
    p->header->setItem(1, "sup_no", Value("S001"));
    RecordingSourcePort source(p->log);
    LineCells cells(*p, p->services);
    EXPECT_FALSE(SourceLink(cells, source).chosen(1));
    EXPECT_EQ(p->log.text(), "list");
    EXPECT_EQ(p->header->getItemString(1, "voucher_no"), "");

    source.choice = "PO0001";
    EXPECT_TRUE(SourceLink(cells, source).chosen(1));
    EXPECT_EQ(p->header->getItemString(1, "voucher_no"), "PO0001");
    EXPECT_EQ(p->header->getItemString(1, "other1"), "订单备注");
    EXPECT_EQ(itemsOf(*p->lines), "I003,I002");
}

}  // namespace
}  // namespace documents::testing
