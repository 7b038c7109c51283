// Lines from the host: ue_itemchanged against the operator's own line
// change where the two differ, and ue_update_detail (import and quick entry).

#include <gtest/gtest.h>

#include <functional>

#include "documents/line_arrivals.h"
#include "line_fixture.h"

namespace documents::testing {
namespace {

// One case, run once through the operator's typing and once as the host's
// ue_itemchanged, from the same starting line (row 1).
struct Difference {
    const char* name;
    const char* kind;
    const char* item;  // the line's item before the change; nullptr: none
    const char* qty;
    const char* price;
    const char* num1;    // nullptr: as the view starts it
    const char* other1;  // nullptr: as the view starts it
    const char* column;
    const char* value;
    std::vector<int> answers;  // message box answers, each run
    const char* cellToCompare;
    const char* typed;       // the cell after the operator's change
    const char* hostRaised;  // the cell after ue_itemchanged
    const char* specform = "";
};

class LineArrivalsTest : public LineTest {
  protected:
    void withItem(const char* item, const char* qty, const char* price,
                  const char* num1 = nullptr) {
        auto& l = lines();
        l.setItem(1, "item_no", Value(item));
        l.setItem(1, "in_qty", Value(dec(qty)));
        l.setItem(1, "orgi_price", Value(dec(price)));
        if (num1) l.setItem(1, "num1", Value(dec(num1)));
        l.setItem(1, "sub_amount", Value(dec(qty) * dec(price)));
    }
};

TEST_F(LineArrivalsTest, HostRaisedChangeDiffersFromTypingWhereItShould) {
    const Difference cases[] = {
        {"receipt quantity: big-unit texts in a fixed format",
         "PI",
         "P012",
         "0",
         "2.5",
         "12",
         nullptr,
         "in_qty",
         "24",
         {},
         "other2",
         "2.00",
         "2.0000"},
        {"receipt quantity: amount text",
         "PI",
         "P012",
         "0",
         "2.5",
         "12",
         nullptr,
         "in_qty",
         "24",
         {},
         "other3",
         "60.00",
         "60.0000"},
        {"loss quantity: no column rule",
         "JO",
         "P012",
         "0",
         "2.5",
         "12",
         nullptr,
         "in_qty",
         "24",
         {},
         "other2",
         "2.00",
         "null"},
        {"receipt amount: no price derived from it",
         "PI",
         "P001",
         "4",
         "2",
         nullptr,
         nullptr,
         "sub_amount",
         "10",
         {},
         "orgi_price",
         "2.5000",
         "2.0000"},
        {"disabled item: refused by typing, emptied by the host",
         "PI",
         nullptr,
         "0",
         "0",
         nullptr,
         nullptr,
         "item_no",
         "X001",
         {1},
         "item_name",
         "null",
         ""},
        {"retail price: the warehouse's by typing, the item's by the host",
         "PI",
         nullptr,
         "0",
         "0",
         nullptr,
         nullptr,
         "item_no",
         "P001",
         {},
         "sale_price",
         "3.5000",
         "3.0000"},
        {"discount price of a return under pi_book: host only",
         "RO",
         nullptr,
         "0",
         "0",
         nullptr,
         "0.8",
         "item_no",
         "P001",
         {},
         "orgi_price",
         "2.0000",
         "2.4000",
         "pi_book"},
    };
    for (const auto& c : cases) {
        for (bool host : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (host ? " / host" : " / typed"));
            setIni("pisheet_specform", c.specform);
            auto& f = openWithLine(c.kind);
            if (c.item) withItem(c.item, c.qty, c.price, c.num1);
            if (c.other1) lines().setItem(1, "other1", Value(c.other1));
            for (int a : c.answers) ui_.answerMessageBox(a);
            if (host) {
                f.ue_itemchanged(1, c.column, c.value);
            } else {
                type(1, c.column, c.value);
            }
            EXPECT_EQ(cell(1, c.cellToCompare), host ? c.hostRaised : c.typed);
        }
    }
}

TEST_F(LineArrivalsTest, ExpiryNoEndsWithoutRefusingAndRowZeroDoesNothing) {
    auto& f = openWithLine("PI");
    withItem("P001", "4", "2");
    lines().setItem(1, "sub_amount", Value(dec("1")));
    f.ue_itemchanged(0, "in_qty", "5");
    EXPECT_EQ(cell(1, "sub_amount"), "1.0000");
    ui_.answerMessageBox(2, "商品有效期一般应大于今天");
    f.ue_itemchanged(1, "end_date", "2026-03-13");
    EXPECT_EQ(cell(1, "sub_amount"), "8.0000");  // the refresh ran before the question
    EXPECT_EQ(cell(1, "end_date"), "null");      // the handler does not write the date
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);    // the lookup was not reached
}

TEST_F(LineArrivalsTest, StockCheckOnAQuantityEndsTheHandler) {
    host_->gvar.stock_check = true;
    auto& f = openWithLine("JO");
    withItem("P001", "400", "2");
    ui_.answerMessageBox(1, "库存数量不足");
    f.ue_itemchanged(1, "in_qty", "400");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(cell(1, "sub_amount"), "800.0000");
}

TEST_F(LineArrivalsTest, UnknownItemClearsTheItemCells) {
    auto& f = openWithLine("PI");
    withItem("P001", "4", "2");
    lines().setItem(1, "item_name", Value("x"));
    ui_.answerMessageBox(1);
    f.ue_itemchanged(1, "item_no", "NOPE");
    EXPECT_EQ(cell(1, "item_no"), "");
    EXPECT_EQ(cell(1, "item_name"), "");
    EXPECT_EQ(cell(1, "in_qty"), "4.0000");
}

// The item rules of typed entry hold on the host's roads too: the item found
// (whatever code was given) is refused with the typed road's message when it
// is disabled or, under POPI_CHECKITEM, another supplier's.
TEST_F(LineArrivalsTest, ItemRulesHoldWhenTheHostChangesOrHandsOverALine) {
    struct Case {
        const char* code;
        const char* message;  // nullptr: admitted
    } cases[] = {
        {"X001", "商品X001在基本档案中已经停用，不能进行业务操作！"},
        {"6900000000093", "商品X001在基本档案中已经停用，不能进行业务操作！"},
        {"P012",
         "此商品‘P012’不是此供应商‘S001’提供的商品，在此供应商的单据中不能输入或选择此商品！"},
        {"1001", nullptr},
    };
    for (const auto& c : cases) {
        for (bool import : {false, true}) {
            SCOPED_TRACE(std::string(c.code) + (import ? " / import" : " / host change"));
            auto& f = openNew("PI");
            f.is_popi_checkitem = "YES";
            if (c.message) ui_.answerMessageBox(1, c.message);
            if (import) {
                f.is_import_itemno = c.code;
                f.il_check_qty = dec("3");
                f.raiseEvent("ue_update_detail");
            } else {
                lines().insertRow(0);
                lines().setItem(1, "item_no", Value(c.code));
                f.ue_itemchanged(1, "item_no", c.code);
            }
            EXPECT_TRUE(ui_.unusedAnswers().empty());
            if (c.message) {
                EXPECT_EQ(ui_.messageBoxes().back().shape.text, c.message);
                EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Information);
                EXPECT_EQ(cell(1, "item_name"), import ? "null" : "");
                EXPECT_NE(cell(1, "item_no"), "X001");
                EXPECT_NE(cell(1, "item_no"), "P012");
            } else {
                EXPECT_EQ(cell(1, "item_no"), "P001");
            }
        }
    }
}

// --- import and quick entry --------------------------------------------------

class DocumentImportTest : public LineTest {
  protected:
    void hand(ic_w_sheet_parent_form& f, const std::string& code, const char* qty) {
        f.is_import_itemno = code;
        f.il_check_qty = dec(qty);
        f.raiseEvent("ue_update_detail");
    }
};

TEST_F(DocumentImportTest, RowsArePickedFilledAndNeverMerged) {
    auto& f = openNew("PI");
    hand(f, "P012", "24");
    ASSERT_EQ(lines().rowCount(), 1);
    EXPECT_EQ(cell(1, "item_no"), "P012");
    EXPECT_EQ(cell(1, "in_qty"), "24.0000");
    EXPECT_EQ(cell(1, "orgi_price"), "2.5000");
    EXPECT_EQ(cell(1, "sale_price"), "4.0000");  // the item's, not a warehouse price
    EXPECT_EQ(cell(1, "sub_amount"), "60.0000");
    EXPECT_EQ(cell(1, "other2"), "2.00");
    EXPECT_EQ(cell(1, "other3"), "60.00");
    hand(f, "P012", "1");
    ASSERT_EQ(lines().rowCount(), 2);  // same item twice: two lines
    // An unknown code leaves the appended row empty; the next item fills it.
    ui_.answerMessageBox(1);
    hand(f, "NOPE", "1");
    ASSERT_EQ(lines().rowCount(), 3);
    EXPECT_EQ(cell(3, "item_no"), "null");
    hand(f, "6900000000017", "2");  // a bar code: the item found goes in
    ASSERT_EQ(lines().rowCount(), 3);
    EXPECT_EQ(cell(3, "item_no"), "P001");
    EXPECT_EQ(cell(3, "num1"), "1.0000");  // no pack size: 1
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "66.5");
}

TEST_F(DocumentImportTest, PricesPerKind) {
    struct Case {
        const char* kind;
        const char* price;
    } cases[] = {{"RI", "2.7000"}, {"GI", "0.0000"}, {"RO", "2.0000"}, {"KO", "2.0000"}};
    for (const auto& c : cases) {
        auto& f = openNew(c.kind);
        hand(f, "P001", "3");
        EXPECT_EQ(cell(1, "orgi_price"), c.price) << c.kind;
    }
    // A kind received in lower case takes the purchase price.
    auto& f = open("/ri");
    hand(f, "P001", "3");
    EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
}

TEST_F(DocumentImportTest, StockCheckUsesTheItemFoundNotTheCodeHandedOver) {
    host_->gvar.stock_check = true;
    auto& f = openNew("RO");
    // The custom code 1001 names P001, of which warehouse 000001 holds 100:
    // 5 is in stock, so no shortage is reported for the code "1001".
    hand(f, "1001", "5");
    EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    EXPECT_EQ(cell(1, "item_no"), "P001");
    // Above stock: the message names the item, and the line stays.
    ui_.answerMessageBox(1, "商品[P001]");
    hand(f, "6900000000017", "500");
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(cell(2, "in_qty"), "500.0000");
}

TEST_F(DocumentImportTest, TransfersAndLossesGetNoBigUnitTexts) {
    for (const char* kind : {"JO", "IO"}) {
        auto& f = openNew(kind);
        hand(f, "P012", "24");
        EXPECT_EQ(cell(1, "other3"), "null") << kind;
        if (std::string(kind) == "IO") {
            EXPECT_EQ(cell(1, "base_price"), "2.5000");
        }
    }
}

}  // namespace
}  // namespace documents::testing
