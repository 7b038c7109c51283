/*
 * Tests the standard controls one at a time: a toolbar, drop-down lists, tree views, radio buttons
 * in a group box, check boxes, a status bar and the change listener that controls take. Controls
 * whose events must reach a window are added to a LoggingWindow built on a TestContext. That
 * window is opened before any clicks, so events find its handlers. Controls with no window are
 * built alone. Each test checks both what a call returns and what the window's log or the test's
 * own counters recorded.
 */
#include <gtest/gtest.h>

#include "host/ui/choice_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/status_bar.h"
#include "host/ui/toolbar.h"
#include "host/ui/tree_view.h"
#include "tests/host/ui/test_window.h"

namespace host::ui {
namespace {

using testing::LoggingWindow;
using testing::TestContext;

// The buttons are numbered 1, 2, 3 and 8, so numbers need not run in sequence. The window handles
// only ue_save and ue_other2, so button 1 exists but has nothing to run. The log is cleared after
// open, so each test sees only its own entries.
struct ToolbarFixture : ::testing::Test {
    TestContext t;
    LoggingWindow w{t.context};
    Toolbar& bar = w.add<Toolbar>("uo_1");
    ToolbarFixture() {
        bar.addButton(1, "新增", "ue_new");
        bar.addButton(2, "保存", "ue_save");
        bar.addButton(3, "审核", "ue_approve");
        bar.addButton(8, "选择", "ue_other2");
        w.events().on("ue_save", [this] { w.log.push_back("window ue_save"); });
        w.events().on("ue_other2", [this] { w.log.push_back("window ue_other2"); });
        w.open();
        w.log.clear();
    }
};

// click returns true only when a handler ran. Button 2 reaches the window's ue_save, button 1
// finds no handler, and button 9 is not there. buttonNumber finds a button by its event name
// whatever the letter case.
TEST_F(ToolbarFixture, ButtonsRaiseTheirEventsOnTheWindow) {
    EXPECT_TRUE(bar.click(2));
    EXPECT_FALSE(bar.click(1));  // the window has no ue_new
    EXPECT_FALSE(bar.click(9));  // no such button
    EXPECT_EQ(w.log, (std::vector<std::string>{"window ue_save"}));
    EXPECT_EQ(bar.buttonNumber("UE_APPROVE"), 3);
}

// A disabled or hidden button answers click with false and raises nothing. setEnabled on a number
// that has no button also returns false.
TEST_F(ToolbarFixture, DisabledOrHiddenButtonsDoNothing) {
    EXPECT_TRUE(bar.setEnabled(2, false));
    EXPECT_FALSE(bar.isEnabled(2));
    EXPECT_FALSE(bar.click(2));
    EXPECT_TRUE(bar.setEnabled(2, true));
    EXPECT_TRUE(bar.setButtonVisible(2, false));
    EXPECT_FALSE(bar.click(2));
    EXPECT_FALSE(bar.setEnabled(42, false));
    EXPECT_TRUE(w.log.empty());
}

// The toolbar's own handler takes the event, so the window's ue_other2 handler never runs. The log
// holds only the toolbar entry and the ue_save it posted.
TEST_F(ToolbarFixture, AToolbarEventHandledOnTheToolbarIsNotRaisedOnTheWindow) {
    bar.events().on("ue_other2", [this] {
        w.log.push_back("toolbar ue_other2");
        w.post("ue_save");  // the toolbar routes to a window event
    });
    EXPECT_TRUE(bar.click(8));
    EXPECT_EQ(w.log, (std::vector<std::string>{"toolbar ue_other2", "window ue_save"}));
}

// Items number from 1, and the search starts at the item after `from`. For example, prefix "01"
// from 0 finds item 1, and from 1 it skips to item 3 ("0101 饼干"). From 3 nothing is left, so it
// returns -1. An empty prefix matches the next item, and a negative start searches from the top.
TEST(DropDownListBox, FindItemByPrefixFromAPosition) {
    DropDownListBox list("ddlb_1");
    for (const char* text : {"01 食品", "02 日化", "0101 饼干", "03 百货"}) list.addItem(text);
    struct Case {
        std::string prefix;
        int from;
        int expected;
    } cases[] = {
        {"01", 0, 1}, {"01", 1, 3}, {"01", 3, -1},   {"03", 0, 4},
        {"", 2, 3},   {"9", 0, -1}, {"02 日", 0, 2}, {"01", -5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.findItem(c.prefix, c.from), c.expected) << c.prefix << " from " << c.from;
}

// "aP" matches "Apple", so the prefix comparison folds letter case.
TEST(DropDownListBox, PrefixIgnoresLetterCase) {
    DropDownListBox list("ddlb_1");
    list.addItem("Apple");
    EXPECT_EQ(list.findItem("aP", 0), 1);
}

// Sorting is switched on after two items were added. Adding "a" puts it at 1 and pushes "c" from 2
// to 3, and the selection moves with "c". Indexes outside 1..count read as empty text. Deleting
// item 1 brings the selection back to 2. A text given to selectItem is matched as a prefix
// regardless of case. Selecting out of range returns 0 and clears the selection.
TEST(DropDownListBox, SortedListsInsertInPlaceAndKeepTheSelection) {
    DropDownListBox list("ddlb_1");
    list.addItem("b");
    list.addItem("c");
    EXPECT_EQ(list.selectItem(2), 2);
    EXPECT_EQ(list.text(), "c");
    list.setSorted(true);
    EXPECT_EQ(list.addItem("a"), 1);
    EXPECT_EQ(list.selectedIndex(), 3);  // "c" moved down
    EXPECT_EQ(list.itemText(3), "c");
    EXPECT_EQ(list.itemText(0), "");
    EXPECT_EQ(list.itemText(4), "");
    EXPECT_EQ(list.deleteItem(1), 2);
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(list.selectItem("B", 0), 1);
    EXPECT_EQ(list.selectItem(9), 0);
    EXPECT_EQ(list.selectedIndex(), 0);
}

// selectItem, called from code, changes the selection silently. choose, the operator's pick,
// raises onSelectionChanged with the new index.
TEST(DropDownListBox, OperatorChoiceRaisesSelectionChanged) {
    TestContext t;
    LoggingWindow w(t.context);
    auto& list = w.add<DropDownListBox>("ddlb_branch");
    list.addItem("000001");
    list.addItem("000002");
    int seen = 0;
    list.onSelectionChanged = [&](int index) { seen = index; };
    list.selectItem(1);  // from code: no event
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(list.choose(2));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(list.text(), "000002");
    EXPECT_FALSE(list.type("x"));  // not editable
}

// Parent 0 means the root. An unknown parent makes insertItem return -1, and an unknown handle has
// level 0, while the root's own children are level 1. Deleting "food" takes biscuits and sweet
// with it. Since sweet was selected, the selection drops to 0.
TEST(TreeView, LevelsDataAndChildren) {
    TreeView tree("tv_1");
    const long food = tree.insertItem(0, "食品", Value("01"));
    const long biscuits = tree.insertItem(food, "饼干", Value("0101"));
    const long sweet = tree.insertItem(biscuits, "甜饼干", Value("010101"));
    const long home = tree.insertItem(0, "日化", Value("02"));
    EXPECT_EQ(tree.insertItem(999, "x"), -1);
    EXPECT_EQ(tree.level(food), 1);
    EXPECT_EQ(tree.level(biscuits), 2);
    EXPECT_EQ(tree.level(sweet), 3);
    EXPECT_EQ(tree.level(12345), 0);
    EXPECT_EQ(tree.itemData(sweet), Value("010101"));
    EXPECT_EQ(tree.parent(sweet), biscuits);
    EXPECT_EQ(tree.children(0), (std::vector<long>{food, home}));
    EXPECT_EQ(tree.label(home), "日化");

    EXPECT_TRUE(tree.select(sweet));
    EXPECT_TRUE(tree.deleteItem(food));  // deletes the whole branch
    EXPECT_FALSE(tree.exists(biscuits));
    EXPECT_FALSE(tree.exists(sweet));
    EXPECT_EQ(tree.selected(), 0);
    EXPECT_EQ(tree.children(0), (std::vector<long>{home}));
}

// onPopulate runs on the first expand only, so collapsing and expanding again adds no second
// child. onSelectionChanged receives the old and new handles. It is skipped when the selection
// stays the same, as with the repeated select(child).
TEST(TreeView, ExpandPopulatesOnceAndSelectionReportsOldAndNew) {
    TestContext t;
    LoggingWindow w(t.context);
    auto& tree = w.add<TreeView>("tv_1");
    const long root = tree.insertItem(0, "全部");
    int populated = 0;
    tree.onPopulate = [&](long handle) {
        ++populated;
        tree.insertItem(handle, "子类", Value(1));
    };
    std::vector<std::pair<long, long>> changes;
    tree.onSelectionChanged = [&](long oldHandle, long newHandle) {
        changes.emplace_back(oldHandle, newHandle);
    };
    EXPECT_TRUE(tree.expand(root));
    tree.collapse(root);
    EXPECT_TRUE(tree.expand(root));
    EXPECT_EQ(populated, 1);
    EXPECT_EQ(tree.children(root).size(), 1u);
    const long child = tree.children(root)[0];
    tree.select(root);
    tree.select(child);
    tree.select(child);
    EXPECT_EQ(changes, (std::vector<std::pair<long, long>>{{0, root}, {root, child}}));
    EXPECT_FALSE(tree.select(777));
}

// Clicking b unchecks a because both were added to the group box. rb_other is outside the group,
// so it stays checked.
TEST(RadioButtons, OneCheckedPerGroup) {
    TestContext t;
    LoggingWindow w(t.context);
    auto& group = w.add<GroupBox>("gb_1", "方式");
    auto& a = w.add<RadioButton>("rb_append", "追加");
    auto& b = w.add<RadioButton>("rb_replace", "覆盖");
    auto& other = w.add<RadioButton>("rb_other", "其他");
    group.addButton(a);
    group.addButton(b);
    a.setChecked(true);
    other.setChecked(true);  // not in the group
    EXPECT_TRUE(b.click());
    EXPECT_FALSE(a.checked());
    EXPECT_TRUE(b.checked());
    EXPECT_TRUE(other.checked());
    EXPECT_EQ(group.checkedButton(), &b);
}

// An enabled box toggles and calls onClicked on click. Once disabled, click returns false, does
// not toggle and does not call the handler, so clicks stays at 1.
TEST(CheckBox, ClickTogglesAndRaises) {
    CheckBox box("cbx_1", "全部");
    int clicks = 0;
    box.onClicked = [&] { ++clicks; };
    box.click();
    EXPECT_TRUE(box.checked());
    box.setEnabled(false);
    EXPECT_FALSE(box.click());
    EXPECT_TRUE(box.checked());
    EXPECT_EQ(clicks, 1);
}

// Setting part 3 grows the bar to three parts, and the unset parts 1 and 2 read empty. Part 4 lies
// past the end, and part 0 is refused because parts number from 1.
TEST(StatusBar, PartsGrowOnDemand) {
    StatusBar bar("sb_1");
    EXPECT_TRUE(bar.setPartText(3, "RMB"));
    EXPECT_EQ(bar.partCount(), 3);
    EXPECT_EQ(bar.partText(3), "RMB");
    EXPECT_EQ(bar.partText(1), "");
    EXPECT_EQ(bar.partText(4), "");
    EXPECT_FALSE(bar.setPartText(0, "x"));
}

// The listener is called only when a property really changes, so the repeated setVisible(false)
// adds nothing.
TEST(Control, ChangeListenerSeesPropertyChanges) {
    CheckBox box("cbx_1");
    int changes = 0;
    box.setChangeListener([&](Control&) { ++changes; });
    box.setVisible(false);
    box.setVisible(false);  // no change, no notice
    box.setText("x");
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace host::ui
