// The line arithmetic: a value typed into the quantity, price, amount or
// big-unit columns of a line and what it leaves in the others.

#include "documents/line_arithmetic.h"
#include "line_fixture.h"

namespace documents::testing {
namespace {

struct ArithmeticCase {
    const char* name;
    const char* kind;
    // The line before the change ("null" for an empty cell).
    const char* num1;
    const char* inQty;
    const char* price;
    const char* amount;
    // The change.
    const char* column;
    const char* typed;
    // The line after it: numbers to four places, texts as written.
    const char* expQty;
    const char* expPrice;
    const char* expAmount;
    const char* expOther2;  // "-": not written (still null)
    const char* expOther3;
};

const ArithmeticCase kCases[] = {
    // Quantity: big-unit quantity q / u, amount p x q.
    {"qty, no pack size", "PI", "null", "0", "2.5", "0", "in_qty", "12", "12", "2.5", "30", "12.00",
     "30.00"},
    {"qty, pack size 0", "PI", "0", "0", "2.5", "0", "in_qty", "12", "12", "2.5", "30", "12.00",
     "30.00"},
    {"qty, negative pack", "PI", "-6", "0", "2.5", "0", "in_qty", "12", "12", "2.5", "30", "12.00",
     "30.00"},
    {"qty, pack of 12", "PI", "12", "0", "2.5", "0", "in_qty", "24", "24", "2.5", "60", "2.00",
     "60.00"},
    {"qty, part of a pack", "OO", "3", "0", "1.11", "0", "in_qty", "7", "7", "1.11", "7.77", "2.33",
     "7.77"},
    {"qty, empty price", "PI", "12", "0", "null", "0", "in_qty", "12", "12", "null", "null", "1.00",
     ""},
    {"qty, four places", "RO", "null", "0", "0.3333", "0", "in_qty", "3", "3", "0.3333", "0.9999",
     "3.00", "1.00"},
    // Price: amount q x p; the big-unit quantity stays.
    {"price", "PI", "12", "24", "2.5", "60", "orgi_price", "3.3333", "24", "3.3333", "79.9992", "-",
     "80.00"},
    {"price, no quantity", "GI", "null", "0", "2.5", "0", "orgi_price", "4", "0", "4", "0", "-",
     "0.00"},
    // A figure typed past its four places is taken as stored, rounded half
    // away from zero, and the amount follows from the stored figures: the
    // line reads quantity x price = amount.
    {"price past its places", "PI", "null", "24", "0", "0", "orgi_price", "3.123456", "24",
     "3.1235", "74.964", "-", "74.96"},
    {"quantity past its places", "OO", "null", "0", "3", "0", "in_qty", "1.23456", "1.2346", "3",
     "3.7038", "1.23", "3.70"},
    {"quantity rounds up past its places", "RO", "null", "0", "2", "0", "in_qty", "0.00005",
     "0.0001", "2", "0.0002", "0.00", "0.00"},
    // Amount: price a / q (an amount without a quantity: see below).
    {"amount, receipt keeps it", "PI", "null", "10", "9.5", "95", "sub_amount", "99", "10", "9.9",
     "99", "-", "99.00"},
    {"amount, other kind", "OO", "null", "10", "9.5", "95", "sub_amount", "99", "10", "9.9", "99",
     "-", "99.00"},
    {"amount 0, no quantity", "PI", "null", "0", "2", "0", "sub_amount", "0", "0", "0", "0", "-",
     "0.00"},
    {"amount, thirds", "KO", "12", "3", "1", "3", "sub_amount", "10", "3", "3.3333", "10", "-",
     "10.00"},
    {"amount, half rounds away", "PI", "null", "2", "1", "2", "sub_amount", "0.0001", "2", "0.0001",
     "0.0001", "-", "0.00"},
    // Big-unit quantity: in_qty b x u, amount b x p x u.
    {"packs of 12", "PI", "12", "0", "2.5", "0", "other2", "3", "36", "2.5", "90", "3", "90.00"},
    {"packs, no pack size", "RI", "null", "0", "2.5", "0", "other2", "3", "3", "2.5", "7.5", "3",
     "7.50"},
    {"packs, small price", "PI", "12", "0", "0.0833", "0", "other2", "1.5", "18", "0.0833",
     "1.4994", "1.5", "1.50"},
    // Big-unit amount: price a / q, or quantity a / p without a quantity.
    {"pack amount, quantity", "PI", "12", "3", "1", "3", "other3", "10", "3", "3.3333", "10",
     "0.25", "10"},
    {"pack amount, no quantity", "PI", "null", "0", "2", "0", "other3", "50", "25", "2", "50",
     "25.00", "50"},
    {"pack amount, packs", "JO", "12", "0", "2", "0", "other3", "48", "24", "2", "48", "2.00",
     "48"},
    {"pack amount 0, nothing", "PI", "null", "0", "0", "0", "other3", "0", "0", "0", "0", "0.00",
     "0"},
    // Any other change refreshes the amount outside purchase receipts.
    {"expiry, other kind", "OO", "null", "10", "9.5", "80", "end_date", "2027-01-01", "10", "9.5",
     "95", "-", "-"},
    {"expiry, receipt", "PI", "null", "10", "9.5", "80", "end_date", "2027-01-01", "10", "9.5",
     "95", "-", "-"},
    {"remark, other kind", "KO", "null", "4", "2.5", "1", "other1", "x", "4", "2.5", "10", "-",
     "-"},
};

class LineArithmeticTest : public LineTest {};

TEST_F(LineArithmeticTest, TypedFiguresKeepTheLineConsistent) {
    for (const ArithmeticCase& c : kCases) {
        SCOPED_TRACE(c.name);
        openWithLine(c.kind);
        auto& l = lines();
        auto number = [](const char* text) {
            return std::string(text) == "null" ? Value() : Value(dec(text));
        };
        l.setItem(1, "num1", number(c.num1));
        l.setItem(1, "in_qty", number(c.inQty));
        l.setItem(1, "orgi_price", number(c.price));
        l.setItem(1, "sub_amount", number(c.amount));

        EXPECT_EQ(type(1, c.column, c.typed), 0);
        EXPECT_EQ(cell(1, "in_qty"), four(c.expQty));
        EXPECT_EQ(cell(1, "orgi_price"), four(c.expPrice));
        EXPECT_EQ(cell(1, "sub_amount"), four(c.expAmount));
        const std::string other2 = std::string(c.expOther2) == "-" ? "null" : c.expOther2;
        const std::string other3 = std::string(c.expOther3) == "-" ? "null" : c.expOther3;
        EXPECT_EQ(cell(1, "other2"), other2);
        EXPECT_EQ(cell(1, "other3"), other3);
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    }
}

// An amount on a line without a quantity cannot be price x quantity: it is
// refused with a message and the line stays as it was, so that the line
// amounts and the document total never disagree.
TEST_F(LineArithmeticTest, AmountWithoutQuantityIsRefused) {
    struct Case {
        const char* name;
        const char* kind;
        const char* inQty;  // "null": empty
        const char* price;
        const char* column;
        const char* typed;
        const char* amountAfter = "0";  // outside receipts the refresh ran first
    } cases[] = {
        {"receipt amount, quantity 0", "PI", "0", "2", "sub_amount", "50"},
        {"receipt amount, no quantity", "PI", "null", "2", "sub_amount", "50"},
        {"other kind amount, quantity 0", "OO", "0", "2", "sub_amount", "50"},
        {"negative amount", "RO", "0", "2", "sub_amount", "-5"},
        {"pack amount, neither quantity nor price", "PI", "0", "0", "other3", "50"},
        {"pack amount, loss without quantity or price", "JO", "null", "null", "other3", "50",
         "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWithLine(c.kind);
        auto& l = lines();
        auto number = [](const char* text) {
            return std::string(text) == "null" ? Value() : Value(dec(text));
        };
        l.setItem(1, "in_qty", number(c.inQty));
        l.setItem(1, "orgi_price", number(c.price));
        l.setItem(1, "sub_amount", Value(dec("0")));
        ui_.answerMessageBox(1, kAmountNeedsQuantity);
        EXPECT_EQ(type(1, c.column, c.typed), 1);
        EXPECT_TRUE(ui_.unusedAnswers().empty());
        EXPECT_EQ(cell(1, "sub_amount"), four(c.amountAfter));
        EXPECT_EQ(cell(1, "orgi_price"), four(c.price));
        EXPECT_EQ(cell(1, "in_qty"), four(c.inQty));
        EXPECT_EQ(cell(1, "other3"), "null");
    }
}

// A quantity or price below 0 never follows from another column: a negative
// big-unit quantity, amount or big-unit amount is refused with its label and
// the line keeps its figures (a receipt would take stock out, a return put
// it in, and the cost price would be dragged down).
TEST_F(LineArithmeticTest, NoNegativeQuantityOrPriceFollowsFromAnotherColumn) {
    struct Case {
        const char* name;
        const char* kind;
        const char* inQty;
        const char* price;
        const char* column;
        const char* typed;
        const char* message;
    } cases[] = {
        {"packs -2 of 12", "PI", "0", "2.5", "other2", "-2", "‘大单位数量’不能为负数！"},
        {"packs on a return to supplier", "RO", "12", "2.5", "other2", "-1",
         "‘大单位数量’不能为负数！"},
        {"amount -50 over 10", "PI", "10", "4.8", "sub_amount", "-50", "‘金额’不能为负数！"},
        {"amount on another kind", "JO", "10", "4.8", "sub_amount", "-0.01", "‘金额’不能为负数！"},
        {"pack amount -20 over 2", "PI", "2", "4.8", "other3", "-20", "‘大单位金额’不能为负数！"},
        {"pack amount without quantity, at a price", "RO", "0", "5", "other3", "-20",
         "‘大单位金额’不能为负数！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWithLine(c.kind);
        auto& l = lines();
        l.setItem(1, "num1", Value(dec("12")));
        l.setItem(1, "in_qty", Value(dec(c.inQty)));
        l.setItem(1, "orgi_price", Value(dec(c.price)));
        ui_.answerMessageBox(1, c.message);
        EXPECT_EQ(type(1, c.column, c.typed), 1);
        EXPECT_TRUE(ui_.unusedAnswers().empty());
        EXPECT_EQ(cell(1, "in_qty"), four(c.inQty));
        EXPECT_EQ(cell(1, "orgi_price"), four(c.price));
        EXPECT_EQ(cell(1, "other2"), "null");
        EXPECT_EQ(cell(1, "other3"), "null");
    }
}

TEST_F(LineArithmeticTest, NumberMaskShapesTheBigUnitTexts) {
    host_->gvar.numbermask = "#,##0.000";
    openWithLine("PI");
    lines().setItem(1, "num1", Value(dec("4")));
    lines().setItem(1, "orgi_price", Value(dec("1000.5")));
    EXPECT_EQ(type(1, "in_qty", "10"), 0);
    EXPECT_EQ(cell(1, "other2"), "2.500");
    EXPECT_EQ(cell(1, "other3"), "10,005.000");
    EXPECT_EQ(cell(1, "sub_amount"), "10005.0000");
}

TEST_F(LineArithmeticTest, BigUnitTextThatIsNoNumberIsRefusedAndChangesNothing) {
    openWithLine("PI");
    lines().setItem(1, "in_qty", Value(dec("6")));
    lines().setItem(1, "orgi_price", Value(dec("2")));
    lines().setItem(1, "sub_amount", Value(dec("12")));
    lines().setItem(1, "other2", Value("6.00"));
    ui_.answerMessageBox(1);
    EXPECT_EQ(type(1, "other2", "六箱"), 1);
    EXPECT_EQ(lastMessage(), "‘大单位数量’必须是数字！");
    EXPECT_EQ(cell(1, "other2"), "6.00");
    EXPECT_EQ(cell(1, "in_qty"), "6.0000");
    EXPECT_EQ(cell(1, "sub_amount"), "12.0000");
}

TEST_F(LineArithmeticTest, TransferKeepsItsStockTextsAndRemark) {
    openWithLine("IO");
    auto& l = lines();
    l.setItem(1, "item_no", Value("P001"));
    l.setItem(1, "orgi_price", Value(dec("2")));
    l.setItem(1, "other3", Value("急用"));
    EXPECT_EQ(type(1, "in_qty", "30"), 0);
    EXPECT_EQ(cell(1, "sub_amount"), "60.0000");
    // Stock of P001 in 000001 is 100: what is left after 30 go.
    EXPECT_EQ(cell(1, "other1"), "100");
    EXPECT_EQ(cell(1, "other2"), "70.00");
    EXPECT_EQ(cell(1, "other3"), "急用");
    // A remark that looks like a number is only a remark.
    EXPECT_EQ(type(1, "other3", "50"), 0);
    EXPECT_EQ(cell(1, "in_qty"), "30.0000");
    EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
}

TEST_F(LineArithmeticTest, DocumentAmountFollowsTheLines) {
    auto& f = openWithLine("PI");
    lines().setItem(1, "orgi_price", Value(dec("2.5")));
    EXPECT_EQ(type(1, "in_qty", "4"), 0);
    EXPECT_EQ(f.id_sheet_amount, dec("10"));
}

}  // namespace
}  // namespace documents::testing
