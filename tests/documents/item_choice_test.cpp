// The item choice command ue_other2 and the line grid's focus and
// update-start handlers.

#include <gtest/gtest.h>

#include <any>

#include "documents/form_item_choice.h"
#include "form_fixture.h"
#include "host/app/item_choose.h"

namespace documents::testing {
namespace {

class ItemChoiceTest : public FormTest {};

// The dialog's object parameter carries the line grid, the warehouse, the kind and the header's
// supplier; with the header's warehouse empty, 000001 is what reaches the dialog.
TEST_F(ItemChoiceTest, HandsWarehouseKindAndSupplierToTheDialog) {
    auto& f = openNew("PI");
    header().setItem(1, "branch_no", Value(""));  // empty: the operator's warehouse
    // The first answer is an empty text, so no item comes back from this choice.
    ui_.answerDialog(Value(""), host::app::kItemChooseDialog);
    f.raiseEvent("ue_other2");
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    const auto& target =
        std::any_cast<const host::app::pub_s_dwobject&>(ui_.dialogs()[0].param.objectParm);
    EXPECT_EQ(target.dw_control, &f.dw_2);
    EXPECT_EQ(target.objectname, "000001");
    EXPECT_EQ(target.x, "PI");
    EXPECT_EQ(target.border, "S001");

    // A customer return has no supplier column: no check, no supplier.
    auto& g = openNew("RI");
    ui_.answerDialog(Value("I001"));
    // Button 2 is turned off first, so the check below shows that choosing I001 turned it back on.
    g.uo_1.uf_cb_enabled(2, false);
    g.raiseEvent("ue_other2");
    const auto& t2 =
        std::any_cast<const host::app::pub_s_dwobject&>(ui_.dialogs()[1].param.objectParm);
    EXPECT_EQ(t2.border, "");
    EXPECT_TRUE(g.uo_1.isEnabled(2));  // items were added: save on
}

// Each unknown code is answered at its own message and stops the command; no unused answers proves
// both messages were shown.
TEST_F(ItemChoiceTest, UnknownWarehouseOrSupplierStopsBeforeTheDialog) {
    auto& f = openNew("RO");
    header().setItem(1, "branch_no", Value("999999"));
    ui_.answerMessageBox(1, "仓库[999999]不存在，请重新输入(选择)！");
    f.raiseEvent("ue_other2");
    // A known warehouse is set back so that the second run gets as far as the supplier check.
    header().setItem(1, "branch_no", Value("000001"));
    header().setItem(1, "sup_no", Value("S404"));
    ui_.answerMessageBox(1, "供应商[S404]不存在，请重新输入(选择)！");
    f.raiseEvent("ue_other2");
    EXPECT_TRUE(ui_.dialogs().empty());
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

TEST_F(ItemChoiceTest, CancelledChoiceLeavesToolbarAlone) {
    auto& f = openNew("GI");
    f.uo_1.uf_cb_enabled(2, false);
    // A null answer is a cancelled choice, and button 2 stays off.
    ui_.answerDialog(Value());
    f.raiseEvent("ue_other2");
    EXPECT_FALSE(f.uo_1.isEnabled(2));
}

// On a transfer the focus change recomputes the amount from the line, 3 x 2 = 6, over the 99; a
// purchase receipt keeps 99.
TEST_F(ItemChoiceTest, FocusChangeResetsTheAmountExceptOnReceipts) {
    for (const char* kind : {"IO", "PI"}) {
        auto& f = openNew(kind);
        long r = addLine("I001", "3", "2");
        lines().setItem(r, "sub_amount", Value(dec("99")));
        documents::lineItemFocusChanged(f, r);
        EXPECT_EQ(num(lines().getItem(r, "sub_amount")), std::string(kind) == "PI" ? "99" : "6")
            << kind;
        documents::lineItemFocusChanged(f, 0);  // no row: nothing
    }
}

// wf_update is overridden so the test decides whether the form refuses the update (0) or accepts
// it (1).
class RefusingForm : public ic_w_sheet_parent_form {
  public:
    using ic_w_sheet_parent_form::ic_w_sheet_parent_form;
    int wf_update() override { return refuse ? 0 : 1; }
    bool refuse = false;
};

// lineUpdateStart gives 1 when wf_update refuses; on 0, a line whose sheet_no is empty text takes
// the document's number.
TEST_F(ItemChoiceTest, UpdateStartCancelsOnRefusalAndNumbersUnnumberedLines) {
    storeDocument("RO260301000001", "F", "-", "000001", "S001");
    RefusingForm f(context_);
    f.open(host::ui::Message("RO260301000001/RO"));
    auto& l = f.dw_2.grid();
    long r = l.insertRow(0);
    l.setItem(r, "item_no", Value("I002"));
    l.setItem(r, "sheet_no", Value(""));
    f.refuse = true;
    EXPECT_EQ(documents::lineUpdateStart(f), 1);
    f.refuse = false;
    EXPECT_EQ(documents::lineUpdateStart(f), 0);
    EXPECT_EQ(l.getItemString(r, "sheet_no"), "RO260301000001");
}

}  // namespace
}  // namespace documents::testing
