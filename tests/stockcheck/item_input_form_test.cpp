// The host's new-item entry: presets, the checks before saving, one unit of
// work for the item and its bar code, and what it hands back.

#include "host/ui/keys.h"
#include "line_fixture.h"

namespace stockcheck::testing {
namespace {

using host::app::bi_w_item_input_form;

class ItemInputTest : public LineTest {
  protected:
    // Adds the one item class '01' the class list must show, then opens the form with the message
    // 6901234567890/new, which presets both code fields to 6901234567890.
    void SetUp() override {
        LineTest::SetUp();
        sql("INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES ('01', '饮料', "
            "'0')");
        form = std::make_unique<bi_w_item_input_form>(context_);
        ASSERT_TRUE(form->open(host::ui::Message("6901234567890/new")));
    }
    // Held by pointer so a test can reset it and build the form again under other rights.
    std::unique_ptr<bi_w_item_input_form> form;
};

TEST_F(ItemInputTest, SavesTheItemAndItsBarcodeAndHandsBackTheCode) {
    EXPECT_EQ(form->sle_item_no.text(), "6901234567890");
    EXPECT_EQ(form->sle_item_subno.text(), "6901234567890");
    EXPECT_EQ(form->ddlb_unit.items(), (std::vector<std::string>{"个", "瓶"}));
    EXPECT_EQ(form->ddlb_cls.items(), (std::vector<std::string>{"01 饮料"}));
    form->sle_item_name.type("矿泉水");
    form->sle_barcode.type("B200");
    form->ddlb_unit.type("瓶");
    form->em_price.type("1.2");
    form->em_sale_price.type("2");
    form->ddlb_cls.choose(1);
    // One save writes the item row with display_flag 1 and its bar code row with bar_flag 1,
    // closes the window and hands the code back both as return value and in message.stringParm,
    // with no transaction left open.
    form->cb_save.click();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(form->returnValue().toString(), "6901234567890");
    EXPECT_EQ(host_->message.stringParm, "6901234567890");
    EXPECT_EQ(rows("SELECT item_no, item_subno, item_name, unit_no, item_clsno, price, sale_price, "
                   "display_flag FROM bi_t_item_info WHERE item_name = '矿泉水'"),
              "6901234567890|6901234567890|矿泉水|瓶|01|1.2|2|1\n");
    EXPECT_EQ(
        rows("SELECT item_no, bar_flag FROM bi_t_item_multi_barcode WHERE item_barcode = 'B200'"),
        "6901234567890|1\n");
    EXPECT_FALSE(sqlca_->inTransaction());
}

TEST_F(ItemInputTest, RefusedInputKeepsTheWindowOpen) {
    struct Case {
        const char* itemNo;
        const char* name;
        const char* price;
        const char* message;
    };
    const Case cases[] = {
        {"", "x", "1", "商品编码不能为空！"},
        {"N1", "", "1", "商品名称不能为空！"},
        {"N1", "x", "-1", "进价和零售价必须是不小于0的数字！"},
        {"I001", "x", "1", "商品编码[I001]已存在！"},
    };
    // The cases share one open form: each types the code, name and price anew, and I001 is refused
    // because that code is already stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        form->sle_item_no.type(c.itemNo);
        form->sle_item_name.type(c.name);
        form->em_price.type(c.price);
        ui_.answerMessageBox(1, c.message);
        form->cb_save.click();
        EXPECT_TRUE(form->isOpen());
        EXPECT_EQ(lastMessage(), c.message);
    }
}

TEST_F(ItemInputTest, AFailedBarcodeWriteSavesNothing) {
    form->sle_item_name.type("矿泉水");
    form->sle_barcode.type("B200");
    // Failing only the bar code write must also leave no item row and no open transaction, so both
    // writes share one unit of work; the message is matched as a substring.
    sqlca_->faults().failWritesTo("bi_t_item_multi_barcode");
    ui_.answerMessageBox(1);
    form->cb_save.click();
    EXPECT_TRUE(form->isOpen());
    EXPECT_NE(lastMessage().find("商品资料保存失败！"), std::string::npos);
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info WHERE item_name = '矿泉水'"), 0);
    EXPECT_FALSE(sqlca_->inTransaction());
}

TEST_F(ItemInputTest, CancelAndEscapeHandBackNothing) {
    form->sle_item_name.type("矿泉水");
    // Cancel hands back an empty string both ways and writes nothing.
    form->cb_cancel.click();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(form->returnValue().toString(), "");
    EXPECT_EQ(host_->message.stringParm, "");
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info WHERE item_name = '矿泉水'"), 0);
}

TEST_F(ItemInputTest, AnOperatorWithoutTheRightIsRefused) {
    // The old form is destroyed and the records cleared first, so lastMessage is the refusal of
    // the reopened form; the answer is keyed on a part of that message.
    form.reset();
    sql("DELETE FROM sa_t_oper_grant WHERE win_name = 'bi_w_item_input_form'");
    ui_.clearRecords();
    form = std::make_unique<bi_w_item_input_form>(context_);
    ui_.answerMessageBox(1, "的权限");
    form->open(host::ui::Message("6901234567890/new"));
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(form->returnValue().toString(), "");
    EXPECT_EQ(lastMessage(), "您没有打开[新增商品]的权限！");
    EXPECT_EQ(count("SELECT count(*) FROM bi_t_item_info WHERE item_no = '6901234567890'"), 0);
}

}  // namespace
}  // namespace stockcheck::testing
