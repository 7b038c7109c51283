// The stock target form: opening, the class tree by level length, retrieval
// by class, the unsaved-changes guard and the toolbar's new line.

#include <any>

#include "host/app/item_choose.h"
#include "host/ui/keys.h"
#include "replenishment/ic_w_stock_target_form.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

using Form = ic_w_stock_target_form;

// Test fixture that seeds stock targets and offers helpers which read the class tree `tv_1`
// through its labels and handles.
class StockTargetForm : public ReplenishmentTest {
  protected:
    void SetUp() override {
        ReplenishmentTest::SetUp();
        // Seeds five targets: I001 in two warehouses, I002, I003, and GONE. The test on class
        // retrieval shows that GONE is never retrieved, since it is not an item.
        sql("INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, "
            "display_flag) VALUES "
            "('000001', 'I001', 5, 20, '1'), ('000002', 'I001', 3, 10, '1'), ('000001', 'I002', 1, "
            "4, '1'),"
            "('000001', 'I003', 2, 8, '1'), ('000001', 'GONE', 1, 2, '1');");
    }
    // Labels of the children of `handle`, joined by ",".
    static std::string children(const Form& f, long handle) {
        std::string out;
        // The separator is added only once `out` holds a label. Two children 饮料 and 零食 give
        // "饮料,零食", and a node with no children gives "".
        for (long h : f.tv_1.children(handle)) out += (out.empty() ? "" : ",") + f.tv_1.label(h);
        return out;
    }
    static long child(const Form& f, long parent, const std::string& label) {
        for (long h : f.tv_1.children(parent))
            if (f.tv_1.label(h) == label) return h;
        // -1 means no child carries the label, so callers assert a handle above 0 before using it.
        return -1;
    }
    static long root(const Form& f) {
        // The single top node hangs under handle 0. An empty tree, as after a refused open, gives
        // -1.
        return f.tv_1.children(0).empty() ? -1 : f.tv_1.children(0).front();
    }
};

// Expected results of opening the form with one class-code level length.
struct LevelCase {
    int len;
    long podlen;
    const char* rootFilter;
    const char* classFilter;  // for the class "01" one level down
    const char* rootChildren;
};

TEST_F(StockTargetForm, TreeFiltersFollowTheLevelLength) {
    // In every row, il_podlen equals 6 divided by the length in integer arithmetic (4 gives 1, 7
    // gives 0). The root filter matches codes of exactly `len` characters. The " 01 " code is
    // trimmed, then followed by `len` underscores. Where il_podlen is 1 or less, that second-level
    // filter is "1=2", which matches nothing; at length 7 the root filter is too.
    const LevelCase cases[] = {
        {1, 6, "(item_flag = '0') and (item_clsno like '_')",
         "(item_flag = '0') and (item_clsno like '01_')", "短码"},
        {2, 3, "(item_flag = '0') and (item_clsno like '__')",
         "(item_flag = '0') and (item_clsno like '01__')", "食品,日用"},
        {3, 2, "(item_flag = '0') and (item_clsno like '___')",
         "(item_flag = '0') and (item_clsno like '01___')", ""},
        {4, 1, "(item_flag = '0') and (item_clsno like '____')", "1=2", "饮料,零食"},
        {6, 1, "(item_flag = '0') and (item_clsno like '______')", "1=2", "果汁"},
        {7, 0, "1=2", "1=2", ""},
    };
    // Each case sets the global level length before opening a fresh form. SCOPED_TRACE tags any
    // failure with that length.
    for (const LevelCase& c : cases) {
        SCOPED_TRACE("level length " + std::to_string(c.len));
        host_->gvar.gl_itm_cls_nolen = c.len;
        Form& f = open<Form>();
        ASSERT_TRUE(f.isOpen());
        EXPECT_EQ(f.il_podlen, c.podlen);
        EXPECT_EQ(f.classFilter(1, ""), c.rootFilter);
        EXPECT_EQ(f.classFilter(2, " 01 "), c.classFilter);
        EXPECT_EQ(children(f, root(f)), c.rootChildren);
        EXPECT_EQ(f.tv_1.label(root(f)), "商品类别信息");
        EXPECT_EQ(f.tv_1.itemData(root(f)).toString(), "item_type");
        EXPECT_EQ(f.tv_1.selected(), root(f));
        // Opening selects the root but retrieves no rows.
        EXPECT_EQ(f.dw_1.grid().rowCount(), 0);
    }
}

TEST_F(StockTargetForm, ClassesArePopulatedLevelByLevel) {
    Form& f = open<Form>();
    const long food = child(f, root(f), "食品");
    ASSERT_GT(food, 0);
    // Subclasses are loaded only when a node is expanded, so a fresh child reports itself as not
    // populated.
    EXPECT_FALSE(f.tv_1.populated(food));
    f.tv_1.expand(food);
    EXPECT_EQ(children(f, food), "饮料,零食");
    const long drinks = child(f, food, "饮料");
    f.tv_1.expand(drinks);
    EXPECT_EQ(children(f, drinks), "果汁");
    const long juice = child(f, drinks, "果汁");
    f.tv_1.expand(juice);  // tree level 4: the code uses all three levels
    EXPECT_EQ(children(f, juice), "");
}

TEST_F(StockTargetForm, AClassRetrievesItsSubclassesInEveryWarehouse) {
    Form& f = open<Form>();
    const long food = child(f, root(f), "食品");
    f.tv_1.select(food);
    // 食品's retrieval covers both warehouses' rows of I001 plus I002. It leaves out I003, which
    // later shows up under 日用.
    EXPECT_EQ(gridRows(f.dw_1.grid(), {"branch_no", "item_no", "min_qty", "max_qty", "item_name"}),
              "000001|I001|5|20|橙汁\n000002|I001|3|10|橙汁\n000001|I002|1|4|苹果汁\n");
    // The root keeps the rows of the class.
    f.tv_1.select(root(f));
    // Selecting the root does not retrieve again, so the three rows stay.
    EXPECT_EQ(f.dw_1.grid().rowCount(), 3);
    // A padded code retrieves the same rows; the empty code every class.
    EXPECT_EQ(f.dw_1.retrieve({Value(std::string(" 0101 "))}), 3);
    EXPECT_EQ(f.dw_1.retrieve({Value(std::string())}), 4);  // GONE is not an item
}

TEST_F(StockTargetForm, ALevelLengthBelowOneRefusesToOpen) {
    host_->gvar.gl_itm_cls_nolen = 0;
    // Pre-answers the one message box that the refusal shows. messages() records its text.
    ui_.answerMessageBox(1);
    Form& f = open<Form>();
    EXPECT_FALSE(f.isOpen());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("级长"), std::string::npos);
}

// Without the right the operator is told why and the window closes: no
// target can be typed or saved. Before, it stayed open, empty but usable.
TEST_F(StockTargetForm, WithoutTheRightTheWindowClosesWithTheReason) {
    // With no grants the form closes before it builds the tree.
    sql("DELETE FROM sa_t_oper_grant");
    ui_.answerMessageBox(1);
    Form& f = open<Form>();
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(f.tv_1.children(0).empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "您没有打开[库存指标设置]的权限！");
}

TEST_F(StockTargetForm, AnotherClassAsksBeforeDroppingUnsavedLines) {
    Form& f = open<Form>();
    const long food = child(f, root(f), "食品");
    const long daily = child(f, root(f), "日用");
    f.tv_1.select(food);
    // A return of 0 means the edit was accepted, which leaves the grid with an unsaved change.
    ASSERT_EQ(f.dw_1.typeText(1, "max_qty", "30"), 0);

    ui_.answerMessageBox(2);  // No: stay on the class
    f.tv_1.select(daily);
    // Answering No cancels the move, so both the selection and the typed 30 remain.
    EXPECT_EQ(f.tv_1.selected(), food);
    EXPECT_EQ(plain(f.dw_1.grid().getItem(1, "max_qty")), "30");

    ui_.answerMessageBox(1);  // Yes: drop the change
    f.tv_1.select(daily);
    EXPECT_EQ(f.tv_1.selected(), daily);
    EXPECT_EQ(gridRows(f.dw_1.grid(), {"item_no"}), "I003\n");
    // Only the move away from the edited class asked, once for each of its two attempts.
    EXPECT_EQ(messages().size(), 2u);
    // Nothing changed: no question.
    f.tv_1.select(food);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(StockTargetForm, NewLinesFromToolbarAndEnter) {
    Form& f = open<Form>();
    // The toolbar's add inserts a row with branch and item empty, min 0, max 100 and display flag
    // 1. It then puts the cursor on row 1, column branch_no.
    ASSERT_TRUE(f.uo_1.click(host::app::BaseFormToolbar::kAdd));
    auto& g = f.dw_1.grid();
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(gridRows(g, {"branch_no", "item_no", "min_qty", "max_qty", "display_flag"}),
              "null|null|0|100|1\n");
    EXPECT_EQ(f.dw_1.row(), 1);
    EXPECT_EQ(f.dw_1.column(), "branch_no");

    // With il_addok at -1 the toolbar adds nothing, yet Enter and Down each still add a row, while
    // Left adds none.
    f.il_addok = -1;
    f.uo_1.click(host::app::BaseFormToolbar::kAdd);
    EXPECT_EQ(g.rowCount(), 1);
    f.dw_1.pressKey(host::ui::keys::Enter);
    EXPECT_EQ(g.rowCount(), 2);
    f.dw_1.pressKey(host::ui::keys::Down);
    EXPECT_EQ(g.rowCount(), 3);
    f.dw_1.pressKey(host::ui::keys::Left);
    EXPECT_EQ(g.rowCount(), 3);
}

TEST_F(StockTargetForm, TheItemChooserFillsTheGrid) {
    Form& f = open<Form>();
    ui_.answerDialog(Value(std::string("I001")), "bi_w_item_choose");
    // The popup button opens bi_w_item_choose, passing a pub_s_dwobject that points at dw_1.
    f.cb_popup.click();
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    const auto* target =
        std::any_cast<host::app::pub_s_dwobject>(&ui_.dialogs()[0].param.objectParm);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->dw_control, &f.dw_1);
    // Stands in for the chooser's result. Each chosen item gets its master name and the defaults
    // min 0 and max 100.
    ASSERT_TRUE(host::app::addChosenItems(*target, *sqlca_, {"I001", "I003"}).ok());
    EXPECT_EQ(gridRows(f.dw_1.grid(), {"item_no", "item_name", "min_qty", "max_qty"}),
              "I001|橙汁|0|100\nI003|毛巾|0|100\n");
}

}  // namespace
}  // namespace replenishment::testing
