// Repeated items: the once-per-window policy question, adding under "ADD"
// (entry and re-check sheets), the refusal under "GOTO" with its exact text,
// which line counts as the repeat, the collector's quantity, and the posted
// return to the emptied item code.

#include "line_fixture.h"

namespace stockcheck::testing {
namespace {

const char* const kCodeQuestion =
    "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时将[实际盘点数量]"
    "累加本次录入的数量?"
    "\r\n\r\n是：直接自动累加数量，如有重复不再提示。\r\n否：不累加数量，如有重复继续提示。";
const char* const kListQuestion =
    "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时自动将[实际盘点数量]"
    "累加本次录入的数量?";

struct RepeatCase {
    const char* name;
    const char* checkFlag;  // "0" entry, "1" re-check
    const char* column;     // where the repeat is typed
    const char* typed;
    int policyAnswer;   // 1 Yes (ADD), 2 No (GOTO)
    const char* added;  // quantity dialog's answer ("" none asked)
    const char* question;
    const char* refusal;  // "" under ADD
    const char* realQty;  // line 1 afterwards
    const char* memo;     // line 1 afterwards
};

const RepeatCase kRepeats[] = {
    {"AddOnEntry", "0", "item_no", "I001", 1, "2", kCodeQuestion, "", "5", "5.00"},
    {"AddOnRecheck", "1", "item_no", "I001", 1, "2", kCodeQuestion, "", "3", "7.00"},
    {"AddEscapeAddsNothing", "0", "item_no", "I001", 1, "0", kCodeQuestion, "", "3", "5.00"},
    {"AddThroughASecondBarcode", "0", "item_no", "B100", 1, "1.5", kCodeQuestion, "", "3", "5.00"},
    {"GotoItemCode", "0", "item_no", "I001", 2, "", kCodeQuestion,
     "编码为 \"I001\" 的商品已存在,不用再输入!\n与第 1 行重复", "3", "5.00"},
    {"GotoOneCustomCodeMatch", "0", "item_subno", "S1", 2, "", kListQuestion,
     "编码为 \"S1\" 的商品已存在,不用再输入!\n与第 2 行重复", "3", "5.00"},
    {"GotoChosenFromList", "1", "item_name", "可乐", 2, "", kListQuestion,
     "编码为 \"可乐\"的商品已存在,不用再输入!\n与第 2 行重复", "3", "5.00"},
    {"AddChosenFromListOnRecheck", "1", "item_name", "可乐", 1, "4", kListQuestion, "", "3",
     "5.00"},
};

class Repeat : public LineTest, public ::testing::WithParamInterface<RepeatCase> {};

// Lines: 1 I001 (real_qty 3, memo 5.00), 2 I003, 3 the line typed into.
TEST_P(Repeat, AddsToTheRepeatLineOrRefusesIt) {
    const RepeatCase& c = GetParam();
    openNew();
    header().setItem(1, "check_flag", Value(std::string(c.checkFlag)));
    lines({"I001", "I003", ""});
    lines().setItem(1, "memo", Value(std::string("5.00")));
    lines().setItem(2, "memo", Value(std::string("1.00")));

    ui_.answerMessageBox(c.policyAnswer, c.question);
    if (std::string(c.name) == "GotoChosenFromList" ||
        std::string(c.name) == "AddChosenFromListOnRecheck") {
        ui_.answerDialog(Value("I003"));
    }
    if (*c.added) ui_.answerResponse(Value(*Decimal::parse(c.added)));
    if (*c.refusal) ui_.answerMessageBox(1, c.refusal);

    form_->dw_2.setRow(3);
    EXPECT_EQ(form_->dw_2.typeText(3, c.column, c.typed), 1);  // refused in the cell
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(var("is_sumqty"), c.policyAnswer == 1 ? "ADD" : "GOTO");
    if (*c.refusal) {
        EXPECT_EQ(lastMessage(), c.refusal);
    }
    EXPECT_EQ(cell(1, "real_qty"), c.realQty);
    EXPECT_EQ(cell(1, "memo"), c.memo);
    // The current line is left without an item, the cursor on its code.
    EXPECT_EQ(cell(3, "item_no"), "");
    EXPECT_EQ(form_->dw_2.row(), 3);
    EXPECT_EQ(form_->dw_2.column(), "item_no");
    if (std::string(c.name) == "AddChosenFromListOnRecheck") {
        EXPECT_EQ(cell(2, "memo"), "5.00");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Repeat, ::testing::ValuesIn(kRepeats),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(LineTest, ThePolicyIsAskedOnceAndHoldsForLaterSheetsOfTheWindow) {
    openNew();
    lines({"I001", ""});
    ui_.answerMessageBox(2, kCodeQuestion);
    ui_.answerMessageBox(1);
    form_->dw_2.typeText(2, "item_no", "I001");
    form_->raiseEvent("ue_new");
    lines({"I002", ""});
    ui_.answerMessageBox(1, "编码为 \"I002\" 的商品已存在,不用再输入!\n与第 1 行重复");
    form_->dw_2.typeText(2, "item_no", "I002");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(ui_.messageBoxes().size(), 3u);
}

TEST_F(LineTest, TheRepeatLineIsTheTopmostAboveElseTheFirstBelow) {
    struct Case {
        std::vector<std::string> codes;
        long current;
        const char* code;
        long expected;
    };
    const Case cases[] = {
        {{"I001", "I002", "I001", "I001"}, 3, "I001", 1},  // above and below: the topmost above
        {{"", "I002", "I001", "I001"}, 1, "I001", 3},      // line 1: only below
        {{"I001", "I002", "I001"}, 3, "I001", 1},          // the last line: only above
        {{"I002", "I001"}, 2, "I001", 0},                  // only on the current line
        {{"O'1", ""}, 2, "O'1", 1},                        // a code with a quote
        {{"O'1", ""}, 2, "O", 0},
    };
    for (const Case& c : cases) {
        openNew();
        lines(c.codes);
        EXPECT_EQ(findRepeatLine(form_->dw_2.grid(), c.current, c.code), c.expected)
            << c.current << c.code;
    }
}

TEST_F(LineTest, ACollectorRepeatAddsTheCollectedQuantityWithoutTheDialog) {
    openNew();
    lines({"I001", ""});
    ui_.answerMessageBox(
        1,
        "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时，自动在原["
        "实际盘点数量]上 + "
        "[本次盘点机采集的数量]?"
        "\r\n\r\n是：直接自动累加数量，如有重复不再提示。\r\n否：不累加数量，如有重复继续提示。");
    form_->is_import_itemno = "I001";
    form_->il_check_qty = Decimal(4);
    form_->raiseEvent("ue_update_detail");
    EXPECT_TRUE(ui_.responses().empty());
    EXPECT_EQ(cell(1, "real_qty"), "7");
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(cell(2, "item_no"), "");
    EXPECT_EQ(var("ib_pdj_import"), "false");
}

}  // namespace
}  // namespace stockcheck::testing
