// The count line's item lookup, one table of cases: item code, second bar
// code, shared bar code with its choice, unknown codes answered Yes and No,
// custom code with one and several matches, name and mnemonic, the purchase
// price from the warehouse's cost price, quoted codes, and the ends of the
// lookup (nothing to do, bar-code cycles, failed reads).

#include <algorithm>
#include <functional>

#include "host/ui/keys.h"
#include "line_fixture.h"

namespace stockcheck::testing {
namespace {

using host::app::bi_w_item_input_form;
using Queue = std::function<void(host::ui::ScriptedUi&)>;

// Saves a new item from the new-item entry with this name.
Queue createItem(std::string name, std::string subno = "") {
    return [name, subno](host::ui::ScriptedUi& ui) {
        ui.answerMessageBox(1);
        ui.driveResponse([name, subno](host::ui::Window& w) {
            auto& form = dynamic_cast<bi_w_item_input_form&>(w);
            form.sle_item_name.type(name);
            if (!subno.empty()) form.sle_item_subno.type(subno);
            form.em_price.type("1.5");
            form.cb_save.click();
        });
    };
}

struct LookupCase {
    const char* name;
    const char* column;
    const char* data;
    Queue queue;          // answers for what the lookup asks
    const char* result;   // "1", "0", "2"
    const char* itemNo;   // when "1"
    const char* stock;    // when "1"
    const char* base;     // purchase price handed back, when "1"
    const char* message;  // the last message box, "" none
    const char* choice;   // title of the choice dialog shown, "" none
    size_t choiceRows;    // its rows
};

const LookupCase kCases[] = {
    {"ItemCode", "item_no", "I001", {}, "1", "I001", "10", "2.5", "", "", 0},
    {"SecondBarcode", "item_no", "B100", {}, "1", "I003", "7", "4", "", "", 0},
    {"SharedBarcodeChosen", "item_no", "SH1",
     [](auto& ui) { ui.answerDialog(Value("I002^SH1^"), host::app::kChooseCodeDialog); }, "1",
     "I002", "4", "5", "", "选择一码多品", 2},
    {"SharedBarcodeCancelled", "item_no", "SH1",
     [](auto& ui) { ui.answerDialog(Value(""), host::app::kChooseCodeDialog); }, "0", "", "", "",
     "", "选择一码多品", 2},
    {"ItemCodeThatIsAlsoShared", "item_no", "I006",
     [](auto& ui) { ui.answerDialog(Value("I006^I006"), host::app::kChooseCodeDialog); }, "1",
     "I006", "0", "1", "", "选择一码多品", 2},
    {"UnknownCodeNo", "item_no", "NEW1", [](auto& ui) { ui.answerMessageBox(2); }, "0", "", "", "",
     "不存在商品[编码为:NEW1], 是否增加?", "", 0},
    {"UnknownCodeYesCreated", "item_no", "NEW1", createItem("新商品"), "1", "NEW1", "0", "1.5",
     "不存在商品[编码为:NEW1], 是否增加?", "", 0},
    {"UnknownCodeYesCancelled", "item_no", "NEW1",
     [](auto& ui) {
         ui.answerMessageBox(1);
         ui.driveResponse([](host::ui::Window& w) { w.key(host::ui::keys::Escape); });
     },
     "0", "", "", "", "不存在商品[编码为:NEW1], 是否增加?", "", 0},
    {"SubnoOneMatch", "item_subno", "S1", {}, "1", "I003", "7", "4", "", "", 0},
    {"SubnoSeveralMatches", "item_subno", "S2",
     [](auto& ui) { ui.answerDialog(Value("I005^S2^雪碧"), host::app::kChooseCodeDialog); }, "1",
     "I005", "0", "2", "", "相同简码的商品信息", 3},
    {"SubnoListCancelled", "item_subno", "S2",
     [](auto& ui) { ui.answerDialog(Value(""), host::app::kChooseCodeDialog); }, "0", "", "", "",
     "", "相同简码的商品信息", 3},
    {"SubnoUnknownNo", "item_subno", "S9", [](auto& ui) { ui.answerMessageBox(2); }, "0", "", "",
     "", "不存在商品[自定义码为:S9], 是否增加?", "", 0},
    {"SubnoUnknownCreated", "item_subno", "S9", createItem("九号", "S9"), "1", "S9", "0", "1.5",
     "不存在商品[自定义码为:S9], 是否增加?", "", 0},
    {"NameFragment", "item_name", "可口", {}, "1", "I003", "7", "4", "", "", 0},
    {"Mnemonic", "item_name", "BSK", {}, "1", "I004", "1", "-3", "", "", 0},
    {"NameSeveral", "item_name", "可乐",
     [](auto& ui) { ui.answerDialog(Value("I004^"), host::app::kChooseCodeDialog); }, "1", "I004",
     "1", "-3", "", "有相似名称或助记码的商品信息", 2},
    {"NameNothing", "item_name", "zzz", {}, "0", "", "", "", "", "", 0},
    {"CostPriceZero", "item_no", "I002", {}, "1", "I002", "4", "5", "", "", 0},
    {"CostPriceNull", "item_no", "I003", {}, "1", "I003", "7", "4", "", "", 0},
    {"CostPricePositive", "item_no", "I001", {}, "1", "I001", "10", "2.5", "", "", 0},
    {"CostPriceNegative", "item_subno", "S2",
     [](auto& ui) { ui.answerDialog(Value("I004"), host::app::kChooseCodeDialog); }, "1", "I004",
     "1", "-3", "", "相同简码的商品信息", 3},
    {"NoStockRow", "item_name", "芬达", {}, "1", "I006", "0", "1", "", "", 0},
    {"CodeWithAQuote", "item_no", "O'1", {}, "1", "O'1", "2", "1", "", "", 0},
    {"CustomCodeWithAQuote", "item_subno", "A'B",
     [](auto& ui) { ui.answerDialog(Value("O'2"), host::app::kChooseCodeDialog); }, "1", "O'2", "0",
     "1", "", "相同简码的商品信息", 2},
    {"NameWithAQuote", "item_name", "'", {}, "0", "", "", "", "", "", 0},
    {"SharedBarcodeWithAQuote", "item_no", "Q'1",
     [](auto& ui) { ui.answerDialog(Value("O'2^Q'1"), host::app::kChooseCodeDialog); }, "1", "O'2",
     "0", "1", "", "选择一码多品", 2},
    // The name typed is a pattern: "_" stands for one character.
    {"NameWithAWildcard", "item_name", "引号_",
     [](auto& ui) { ui.answerDialog(Value("O'2^"), host::app::kChooseCodeDialog); }, "1", "O'2",
     "0", "1", "", "有相似名称或助记码的商品信息", 2},
    {"SecondBarcodeCycle", "item_no", "C1", [](auto& ui) { ui.answerMessageBox(1); }, "0", "", "",
     "", "商品条码[C1]的一品多码设置循环引用，请检查商品档案！", "", 0},
    {"EmptyText", "item_no", "", {}, "2", "", "", "", "", "", 0},
    {"OtherColumn", "real_qty", "5", {}, "2", "", "", "", "", "", 0},
};

class Lookup : public LineTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FindsTheItemOfWhatWasEntered) {
    const LookupCase& c = GetParam();
    openNew();
    lines({""});
    if (c.queue) c.queue(ui_);
    const LookupOutcome out = lookup(1, c.column, c.data);
    EXPECT_EQ(out.result, c.result);
    if (out.result == "1") {
        EXPECT_EQ(out.item.item_no, c.itemNo);
        EXPECT_EQ(out.item.stock_qty.normalized().toString(), c.stock);
        EXPECT_EQ(out.item.base_price.normalized().toString(), c.base);
    }
    EXPECT_EQ(lastMessage(), c.message);
    if (*c.choice) {
        const host::app::ChooseCodeRequest request = chooseRequest();
        EXPECT_EQ(request.title, c.choice);
        EXPECT_EQ(request.rows.size(), c.choiceRows);
        EXPECT_EQ(request.keyColumn, "bi_t_item_info_item_no");
    } else {
        EXPECT_TRUE(ui_.dialogs().empty());
    }
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_EQ(var("is_branch_no"), "000001");
    EXPECT_EQ(lines().rowCount(), 1);  // the lookup never adds lines
}

INSTANTIATE_TEST_SUITE_P(Cases, Lookup, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(LineTest, AFoundItemHandsBackEveryFieldOfTheMasterAndNoNulls) {
    openNew();
    lines({""});
    const LookupOutcome found = lookup(1, "item_subno", "S1");
    ASSERT_EQ(found.result, "1");
    const CheckItem& i = found.item;
    EXPECT_EQ(i.item_no + "|" + i.item_subno + "|" + i.item_name + "|" + i.unit_no + "|" +
                  i.item_size + "|" + i.sale_price.normalized().toString() + "|" + i.item_subname +
                  "|" + i.product_area + "|" + i.other1 + "|" + i.other2 + "|" + i.other3,
              "I003|S1|可口可乐|瓶|500ml|6|可乐|上海|n1|n2|n3");
    const LookupOutcome sparse = lookup(1, "item_name", "雪碧");
    ASSERT_EQ(sparse.result, "1");
    EXPECT_EQ(sparse.item.item_size + sparse.item.item_subname + sparse.item.other3, "");
}

TEST_F(LineTest, TheSharedBarcodeListHoldsEveryItemAndTheItemOfThatCode) {
    openNew();
    lines({""});
    ui_.answerDialog(Value("I005"));
    ASSERT_EQ(lookup(1, "item_no", "I006").result, "1");
    const auto request = chooseRequest();
    ASSERT_EQ(request.rows.size(), 2u);
    EXPECT_EQ(request.columns.front(), "bi_t_item_multi_barcode_item_barcode");
    EXPECT_EQ(request.modify, "bi_t_item_multi_barcode_item_barcode_t.text='同一条码'");
    std::vector<std::string> listed;
    for (const auto& row : request.rows)
        listed.push_back(row[0].toString() + "/" + row[1].toString());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"I006/I005", "I006/I006"}));
}

TEST_F(LineTest, TheCustomCodeListShowsTheStockOfTheHeadersWarehouseOrElseTheOperatorsBranch) {
    for (const char* warehouse : {"000002", ""}) {
        SCOPED_TRACE(warehouse);
        ui_.clearRecords();
        openNew();
        lines({""});
        header().setItem(1, "branch_no", Value(std::string(warehouse)));
        host_->gvar.g_branch_no = "000002";
        ui_.answerDialog(Value("I005"));
        const LookupOutcome out = lookup(1, "item_subno", "S2");
        ASSERT_EQ(out.result, "1");
        const auto request = chooseRequest();
        EXPECT_EQ(request.columns.back(), "stock_qty1");
        EXPECT_EQ(request.modify, "stock_qty1_t.text='库存'");
        std::vector<std::string> stock;
        for (const auto& row : request.rows)
            stock.push_back(row[0].toString() + "=" + plain(row.back()));
        EXPECT_EQ(stock, (std::vector<std::string>{"I004=0", "I005=9", "I006=0"}));
        // The line's book stock is read in the header's warehouse, none when empty.
        EXPECT_EQ(out.item.stock_qty.normalized().toString(), *warehouse ? "9" : "0");
        host_->gvar.g_branch_no = "000001";
    }
}

TEST_F(LineTest, CreatingAnItemThatDoesNotCarryTheCustomCodeAsksAgain) {
    openNew();
    lines({""});
    createItem("别的商品", "SX")(ui_);  // saved, but under another custom code
    ui_.answerMessageBox(2);            // the second offer declined
    EXPECT_EQ(lookup(1, "item_subno", "S9").result, "0");
    EXPECT_EQ(messages(), (std::vector<std::string>{"不存在商品[自定义码为:S9], 是否增加?",
                                                    "不存在商品[自定义码为:S9], 是否增加?"}));
    EXPECT_EQ(text("SELECT item_subno FROM bi_t_item_info WHERE item_no = 'S9'"), "SX");
}

TEST_F(LineTest, AFailedItemReadGivesNoItemWithAMessage) {
    openNew();
    lines({""});
    // The first statement counts shared bar codes, the second reads the item.
    sqlca_->faults().failNthStatement(2);
    ui_.answerMessageBox(1);
    const LookupOutcome out = lookup(1, "item_no", "I001");
    EXPECT_EQ(out.result, "0");
    EXPECT_NE(lastMessage().find("读取商品[I001]的资料失败，本行未录入！"), std::string::npos);
    EXPECT_NE(lastMessage().find("injected fault"), std::string::npos);
}

// A pick list whose statement fails is said, with the database's reason, and
// no chooser opens: the line takes no item, as when the operator cancels,
// but the operator is told why.
TEST_F(LineTest, APickListThatCannotBeReadIsSaidAndOpensNoChooser) {
    struct Case {
        const char* column;
        const char* data;
    };
    for (const Case& c :
         {Case{"item_no", "SH1"}, Case{"item_subno", "A'B"}, Case{"item_name", "可乐"}}) {
        SCOPED_TRACE(c.data);
        ui_.clearRecords();
        openNew();
        lines({""});
        // The first statement counts what the text matches, the second
        // reads the pick list.
        sqlca_->faults().failNthStatement(2);
        ui_.answerMessageBox(1);
        const LookupOutcome out = lookup(1, c.column, c.data);
        // Both pick lists name their key column so.
        EXPECT_NE(sqlca_->faults().lastFailed().find("AS bi_t_item_info_item_no"),
                  std::string::npos)
            << "failed: " << sqlca_->faults().lastFailed();
        EXPECT_EQ(out.result, "0");
        EXPECT_TRUE(ui_.dialogs().empty()) << "a chooser opened";
        EXPECT_EQ(lastMessage(), "读取选择列表失败：\n\ninjected fault");
        EXPECT_EQ(lines().rowCount(), 1);
    }
}

TEST_F(LineTest, AChosenItemThatCannotBeReadGivesNoItemWithAMessage) {
    openNew();
    lines({""});
    // The item chosen in the list was removed from the master meanwhile.
    ui_.answerDialog(Value("GONE"));
    ui_.answerMessageBox(1);
    const LookupOutcome out = lookup(1, "item_subno", "S2");
    EXPECT_EQ(out.result, "0");
    EXPECT_EQ(lastMessage(), "读取商品[GONE]的资料失败，本行未录入！\r\n");
}

}  // namespace
}  // namespace stockcheck::testing
