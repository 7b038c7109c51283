// The renderer over a window holding one control of each kind and two grids:
// each control gets its widget, changes flow both ways, and typing into a
// grid cell through the model runs the column's validation and item-changed.

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

#include "gui/freeform_view.h"
#include "gui/grid_model.h"
#include "gui/grid_view.h"
#include "gui/window_view.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/result_grid.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/date_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/status_bar.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/tree_view.h"
#include "host/ui/window.h"
#include "tests/gui/gui_test_env.h"
#include "tests/gui/model_tester.h"

namespace {

using namespace host::ui;
using host::Value;

// The line grid's definition. Columns with a tab value can be edited, and price has none. status
// shows a code table of label and value pairs separated by tabs and slashes. checked is a check
// box stored as "1" or "0". With the two rows from onOpen (qty 1 and 2, price 10), c_amount is 10
// and 20, the footer fields give 30 and a count of 2, and c_total_qty gives 3.
const char* kLines = R"yaml(name: test_lines
sql: select item_no, qty, price, status, checked from t
columns:
  - {name: item_no, type: char(13), label: 商品编码, tab: 1}
  - name: qty
    type: decimal(2)
    label: 数量
    tab: 2
    format: "#,##0.00"
    validation: "number(gettext()) >= 0"
    validation_message: 数量不能为负数！
  - {name: price, type: decimal(2), label: 单价, format: "0.00"}
  - name: status
    type: char(1)
    label: 状态
    tab: 3
    edit: {style: codetable, codes: "录入\t0/复查\t1/"}
  - name: checked
    type: char(1)
    label: 已审核
    tab: 4
    edit: {style: checkbox, on: "1", off: "0"}
computed:
  - {name: c_amount, expression: qty * price, label: 金额, format: "0.00"}
  - {name: f_amount, expression: "sum(qty * price for page)", band: footer}
  - {name: f_lines, expression: "count(item_no for page)", band: footer, label: 行数}
totals:
  - {name: c_total_qty, expression: "sum(qty for all)", format: "0.00"}
objects:
  - {name: t_title, kind: text, text: 测试单据, band: header}
  - {name: cb_more, kind: button, text: 更多, band: detail}
)yaml";

// A freeform header: sheet_no has no tab, so its field is read-only, while memo takes input.
const char* kHeader = R"(name: test_header
style: freeform
sql: select sheet_no, memo from t
columns:
  - {name: sheet_no, type: char(14), label: "单号:"}
  - {name: memo, type: char(40), label: "备注:", tab: 1}
)";

// A definition that fails to load is recorded as a test failure and gives nullptr, so the test
// carries on and fails on its checks.
std::shared_ptr<const host::dataview::Definition> load(const char* text) {
    auto loaded = host::dataview::loadDefinition(text, "test");
    EXPECT_TRUE(loaded) << loaded.message();
    auto def = std::move(loaded).valueOr(nullptr);
    return def;
}

// A window with one control of each kind. Its handlers write to log, so the tests can check which
// control events reached the code and in what order.
class EveryControlWindow : public Window {
  public:
    explicit EveryControlWindow(Context& c) : Window(c, "w_every_control") {
        setTitle("全部控件");
        toolbar = &add<Toolbar>("uo_1");
        // Toolbar button 1 raises the user event ue_save, which the handler registered below
        // records.
        toolbar->addButton(1, "保存", "ue_save");
        label = &add<StaticText>("st_1", "名称：");
        edit = &add<SingleLineEdit>("sle_1");
        date = &add<EditMask>("em_date", EditMask::Type::Date, "yyyy-mm-dd");
        number = &add<EditMask>("em_qty", EditMask::Type::Number, "#,##0.00");
        check = &add<CheckBox>("cbx_1", "包含停用");
        group = &add<GroupBox>("gb_1", "方式");
        rb1 = &add<RadioButton>("rb_1", "按库存");
        rb2 = &add<RadioButton>("rb_2", "按销售");
        // The radio buttons join the group; the rendered radio widget must then have the group box
        // as its parent.
        group->addButton(*rb1);
        group->addButton(*rb2);
        // Items are counted from 1: selectItem(2) picks "总店", the second item added.
        list = &add<DropDownListBox>("ddlb_1");
        list->addItem("全部");
        list->addItem("总店");
        tree = &add<TreeView>("tv_1");
        picker = &add<DatePicker>("dp_1");
        calendar = &add<Calendar>("cal_1");
        header = &add<GridControl>("dw_1");
        lines = &add<GridControl>("dw_2");
        button = &add<CommandButton>("cb_ok", "确定");
        status = &add<StatusBar>("sb_1");
        status->setPartText(1, "就绪");

        button->onClicked = [this] { log.push_back("cb_ok clicked"); };
        check->onClicked = [this] { log.push_back("cbx_1 clicked"); };
        events().on("ue_save", [this] { log.push_back("ue_save"); });
        // Expanding an item makes the control populate it, and this handler adds one child under
        // the handle it is given.
        tree->onPopulate = [this](long handle) { tree->insertItem(handle, "饮料"); };
        // Rows here are the grid's, counted from 1. A new item_no also sets price to 2.5.
        // Returning 1 refuses the typed text and 0 takes it, so "REFUSE" is the one text turned
        // away.
        lines->onItemChanged = [this](long row, const std::string& column,
                                      const std::string& text) -> int {
            log.push_back("itemchanged " + std::to_string(row) + " " + column + " " + text);
            if (column == "item_no")
                lines->grid().setItem(row, "price", Value(host::Decimal::parse("2.5").value()));
            return text == "REFUSE" ? 1 : 0;
        };
        lines->onButtonClicked = [this](long row, const std::string& name) {
            log.push_back("button " + name);
        };
    }

    // Runs on open, before the fixture builds the view, so the view starts with these values
    // already in place.
    void onOpen(const Message&) override {
        date->setValue(Value(host::Date{2026, 1, 31}));
        picker->setValue(host::Date{2026, 1, 15});
        calendar->setDate(host::Date{2026, 1, 20});
        tree->insertItem(0, "食品");
        header->attach(std::make_unique<host::dataview::ResultGrid>(load(kHeader)));
        header->grid().insertRow(0);
        header->grid().setItem(1, "sheet_no", Value("PI2601310001"));
        lines->attach(std::make_unique<host::dataview::ResultGrid>(load(kLines)));
        for (int i = 0; i < 2; ++i) {
            // insertRow(0) appends and returns the new row's number, 1 and then 2, so 6901 with
            // qty 1 is row 1 and 6902 with qty 2 is row 2.
            long row = lines->grid().insertRow(0);
            lines->grid().setItem(row, "item_no", Value(i == 0 ? "6901" : "6902"));
            lines->grid().setItem(row, "qty", Value(static_cast<int64_t>(i + 1)));
            lines->grid().setItem(row, "price", Value(static_cast<int64_t>(10)));
            lines->grid().setItem(row, "status", Value("0"));
            lines->grid().setItem(row, "checked", Value("0"));
        }
    }

    // Every handler appends here, and the tests compare the whole list, order included.
    std::vector<std::string> log;
    Toolbar* toolbar;
    StaticText* label;
    SingleLineEdit* edit;
    EditMask* date;
    EditMask* number;
    CheckBox* check;
    GroupBox* group;
    RadioButton* rb1;
    RadioButton* rb2;
    DropDownListBox* list;
    TreeView* tree;
    DatePicker* picker;
    Calendar* calendar;
    GridControl* header;
    GridControl* lines;
    CommandButton* button;
    StatusBar* status;
};

// The context gets its UI, clock and title, and the window is opened, before the view is built on
// top of it.
class WindowViewTest : public ::testing::Test {
  protected:
    WindowViewTest() {
        gui::testing::application();
        context.setUi(&ui).setClock(&clock).setAppTitle("进销存管理");
        window = std::make_unique<EveryControlWindow>(context);
        window->open();
        view = std::make_unique<gui::WindowView>(*window);
        view->resize(1100, 700);
        view->show();
        QApplication::processEvents();
    }
    // The view goes before the window it renders.
    ~WindowViewTest() override {
        view.reset();
        window.reset();
    }
    // dynamic_cast gives nullptr when the name has no widget or the widget is of another kind, so
    // a single check covers both cases.
    template <class W>
    W* widget(const char* name) {
        return dynamic_cast<W*>(view->widgetFor(name));
    }
    gui::GridModel& lines() { return *view->gridView("dw_2")->model(); }
    // Looks up a column's position in the model by name. A missing name records a failure and
    // returns -1, which gives an invalid index.
    int column(const char* name) {
        for (int c = 0; c < lines().columnCount(); ++c)
            if (lines().columnName(c) == name) return c;
        ADD_FAILURE() << "no column " << name;
        return -1;
    }

    // Declared before window and view, so these members are built first and destroyed last, and
    // the window never outlives the context it refers to.
    ScriptedUi ui;
    // A fixed time keeps anything that reads the clock independent of the day the test runs.
    FixedClock clock{host::DateTime{host::Date{2026, 1, 31}, {}}};
    Context context;
    std::unique_ptr<EveryControlWindow> window;
    std::unique_ptr<gui::WindowView> view;
};

TEST_F(WindowViewTest, EachControlHasItsWidget) {
    EXPECT_NE(widget<QToolBar>("uo_1"), nullptr);
    EXPECT_NE(widget<QLabel>("st_1"), nullptr);
    EXPECT_NE(widget<QLineEdit>("sle_1"), nullptr);
    ASSERT_NE(widget<QDateEdit>("em_date"), nullptr);
    EXPECT_EQ(widget<QDateEdit>("em_date")->date(), QDate(2026, 1, 31));
    EXPECT_NE(widget<QLineEdit>("em_qty"), nullptr);
    EXPECT_NE(widget<QCheckBox>("cbx_1"), nullptr);
    ASSERT_NE(widget<QGroupBox>("gb_1"), nullptr);
    ASSERT_NE(widget<QRadioButton>("rb_1"), nullptr);
    EXPECT_EQ(widget<QRadioButton>("rb_1")->parentWidget(), widget<QGroupBox>("gb_1"));
    ASSERT_NE(widget<QComboBox>("ddlb_1"), nullptr);
    EXPECT_EQ(widget<QComboBox>("ddlb_1")->count(), 2);
    ASSERT_NE(widget<QTreeWidget>("tv_1"), nullptr);
    EXPECT_EQ(widget<QTreeWidget>("tv_1")->topLevelItemCount(), 1);
    EXPECT_EQ(widget<QDateEdit>("dp_1")->date(), QDate(2026, 1, 15));
    EXPECT_EQ(widget<QCalendarWidget>("cal_1")->selectedDate(), QDate(2026, 1, 20));
    EXPECT_NE(widget<QPushButton>("cb_ok"), nullptr);
    EXPECT_NE(widget<QWidget>("sb_1"), nullptr);
    ASSERT_NE(view->freeformView("dw_1"), nullptr);
    auto* sheetNo = dynamic_cast<QLineEdit*>(view->freeformView("dw_1")->field("sheet_no"));
    ASSERT_NE(sheetNo, nullptr);
    EXPECT_EQ(sheetNo->text(), "PI2601310001");
    EXPECT_TRUE(sheetNo->isReadOnly());  // no tab order: not editable
    ASSERT_NE(view->gridView("dw_2"), nullptr);
    // The whole view has to render into a picture that is not null.
    QPixmap picture = view->grab();
    EXPECT_FALSE(picture.isNull());
    // JXC_GUI_SHOTS=dir keeps the picture for a look.
    if (const char* dir = std::getenv("JXC_GUI_SHOTS"))
        picture.save(QString(dir) + "/every_control.png");
}

TEST_F(WindowViewTest, ControlChangesReachTheWidgets) {
    window->edit->setText("从代码设置");
    window->check->setChecked(true);
    window->rb2->setChecked(true);
    // Items count from 1, so 2 is the second item, "总店".
    window->list->selectItem(2);
    window->button->setEnabled(false);
    window->status->setPartText(1, "已保存");
    // The widgets are checked only after pending events have been handled.
    QApplication::processEvents();
    EXPECT_EQ(widget<QLineEdit>("sle_1")->text(), "从代码设置");
    EXPECT_TRUE(widget<QCheckBox>("cbx_1")->isChecked());
    EXPECT_TRUE(widget<QRadioButton>("rb_2")->isChecked());
    EXPECT_FALSE(widget<QRadioButton>("rb_1")->isChecked());
    EXPECT_EQ(widget<QComboBox>("ddlb_1")->currentText(), "总店");
    EXPECT_FALSE(widget<QPushButton>("cb_ok")->isEnabled());
    EXPECT_TRUE(view->widgetFor("sb_1")->findChild<QLabel*>()->text() == "已保存");
}

TEST_F(WindowViewTest, OperatorInputRaisesTheControlsEvents) {
    widget<QPushButton>("cb_ok")->click();
    widget<QCheckBox>("cbx_1")->click();
    EXPECT_TRUE(window->check->checked());
    widget<QRadioButton>("rb_2")->click();
    EXPECT_TRUE(window->rb2->checked());
    EXPECT_FALSE(window->rb1->checked());
    widget<QToolBar>("uo_1")->actions().front()->trigger();
    auto* sle = widget<QLineEdit>("sle_1");
    sle->setText("键入的文字");
    // The control gets the text when editing finishes, so the signal is raised by hand after
    // setText.
    emit sle->editingFinished();
    EXPECT_EQ(window->edit->text(), "键入的文字");
    // Expanding a tree item populates it through the control.
    auto* tree = widget<QTreeWidget>("tv_1");
    tree->topLevelItem(0)->setExpanded(true);
    QApplication::processEvents();
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "饮料");
    // Only the button, the check box and the toolbar action have handlers that write to the log;
    // the radio click, the text and the tree leave no entry.
    EXPECT_EQ(window->log, (std::vector<std::string>{"cb_ok clicked", "cbx_1 clicked", "ue_save"}));
}

TEST_F(WindowViewTest, GridShowsLabelsFormatsComputedFieldsAndTotals) {
    gui::GridModel& m = lines();
    // Two data rows plus one totals row at model row 2.
    ASSERT_EQ(m.rowCount(), 3);  // two rows and the totals row
    EXPECT_EQ(m.headerData(column("qty"), Qt::Horizontal).toString(), "数量");
    EXPECT_EQ(m.index(0, column("price")).data().toString(), "10.00");
    // Model row 1 is the second line: qty 2 × price 10 = 20.00.
    EXPECT_EQ(m.index(1, column("c_amount")).data().toString(), "20.00");
    // The stored "0" shows as its code table label.
    EXPECT_EQ(m.index(0, column("status")).data().toString(), "录入");
    EXPECT_EQ(m.index(0, column("checked")).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(m.isTotalsRow(2));
    // Each total under its own column, in that column's format; the first
    // column's cell holds nothing else.
    EXPECT_EQ(m.index(2, column("qty")).data().toString(), "3.00");
    EXPECT_EQ(m.index(2, column("c_amount")).data().toString(), "30.00");
    EXPECT_EQ(m.index(2, column("item_no")).data().toString(), "");
    EXPECT_EQ(m.index(2, column("price")).data().toString(), "");
    // A total of no shown column is the totals row heading's tooltip.
    EXPECT_EQ(m.headerData(2, Qt::Vertical).toString(), "合计");
    // f_lines has no column to stand under, so its label and value, a count of 2, become the
    // tooltip of the totals row's heading.
    EXPECT_EQ(m.headerData(2, Qt::Vertical, Qt::ToolTipRole).toString(), "行数：2");
    EXPECT_EQ(m.headerData(column("qty"), Qt::Horizontal, Qt::ToolTipRole).toString(), "qty");
    // Price has no tab order and computed fields are shown only.
    EXPECT_FALSE(m.flags(m.index(0, column("price"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, column("c_amount"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, column("qty"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, column("checked"))) & Qt::ItemIsUserCheckable);
    auto choices = m.index(0, column("status")).data(gui::GridModel::ChoicesRole).toList();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[1].toStringList(), (QStringList{"复查", "1"}));
    auto* title = view->gridView("dw_2")->findChild<QLabel*>("t_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "测试单据");
}

// A footer total shows in the format of the column it stands under, whatever
// format the total itself carries: "3.000" under "1.000", never "3.00".
TEST_F(WindowViewTest, AFooterTotalShowsInItsColumnsFormat) {
    gui::GridModel& m = lines();
    host::dataview::ResultGrid& g = window->lines->grid();
    // Each case reformats the columns, then reads the totals row against that format.
    const struct {
        const char* modify;  // the columns' formats
        const char* qty;     // the total under qty (its own format "0.00")
        const char* amount;  // the total under c_amount (no format of its own)
    } cases[] = {
        {"qty.format='#,##0.000' c_amount.format='#,##0.0000'", "3.000", "30.0000"},
        // A decimal(2) column without a format shows grouping and two places,
        // its total too; a computed field without one shows "#,##0.00".
        {"qty.format='[general]' c_amount.format='[general]'", "3.00", "30.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        // modify returns an empty string when it succeeds, and an error text otherwise.
        ASSERT_EQ(g.modify(c.modify), "");
        // The model shows the new formats only after a refresh.
        m.refresh();
        ASSERT_TRUE(m.isTotalsRow(2));
        // One decimal point shows that the value came out as a single formatted number, for
        // example "1.000" under "#,##0.000".
        EXPECT_EQ(m.index(0, column("qty")).data().toString().count('.'), 1);
        EXPECT_EQ(m.index(2, column("qty")).data().toString(), c.qty);
        EXPECT_EQ(m.index(2, column("c_amount")).data().toString(), c.amount);
        // The cells above read the same way.
        EXPECT_EQ(m.index(1, column("qty")).data().toString().size(), QString(c.qty).size());
    }
}

TEST_F(WindowViewTest, TypingIntoACellRunsValidationAndItemChanged) {
    gui::GridModel& m = lines();
    // A failing rule shows its message and keeps the old value.
    ui.answerMessageBox(1, "数量不能为负数！");
    EXPECT_FALSE(m.setData(m.index(0, column("qty")), "-1"));
    EXPECT_EQ(m.index(0, column("qty")).data().toString(), "1.00");
    EXPECT_TRUE(ui.unusedAnswers().empty());
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    // The box takes its title from the app title set on the context.
    EXPECT_EQ(ui.messageBoxes()[0].shape.title, "进销存管理");

    // Accepted text: item-changed runs, the value, computed field and total follow.
    EXPECT_TRUE(m.setData(m.index(0, column("qty")), "4"));
    EXPECT_EQ(m.index(0, column("qty")).data().toString(), "4.00");
    EXPECT_EQ(m.index(0, column("c_amount")).data().toString(), "40.00");
    // The total follows the edit: 4 + 2 = 6.00.
    EXPECT_EQ(m.index(2, column("qty")).data().toString(), "6.00");

    // Values the handler set in other columns show at once.
    EXPECT_TRUE(m.setData(m.index(1, column("item_no")), "6903"));
    EXPECT_EQ(m.index(1, column("price")).data().toString(), "2.50");

    // A handler that refuses keeps the cell as it was.
    EXPECT_FALSE(m.setData(m.index(1, column("item_no")), "REFUSE"));
    EXPECT_EQ(m.index(1, column("item_no")).data().toString(), "6903");

    // Code table and check box cells hand over the stored value.
    EXPECT_TRUE(m.setData(m.index(0, column("status")), "1"));
    EXPECT_EQ(m.index(0, column("status")).data().toString(), "复查");
    // A check state goes in as the column's on value, "1".
    EXPECT_TRUE(m.setData(m.index(0, column("checked")), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(window->lines->grid().getItemString(1, "checked"), "1");

    // The rejected "-1" has no entry here, so validation runs before item-changed and a value it
    // turns away never reaches the handler.
    EXPECT_EQ(window->log, (std::vector<std::string>{
                               "itemchanged 1 qty 4",
                               "itemchanged 2 item_no 6903",
                               "itemchanged 2 item_no REFUSE",
                               "itemchanged 1 status 1",
                               "itemchanged 1 checked 1",
                           }));
}

// Model rows count from 0 and control rows from 1. Model row 1 is control row 2, and setRow(1)
// shows as model row 0 once sync pushes it to the view.
TEST_F(WindowViewTest, CurrentCellFollowsBothWays) {
    QTableView* table = view->gridView("dw_2")->table();
    table->setCurrentIndex(lines().index(1, column("qty")));
    EXPECT_EQ(window->lines->row(), 2);
    EXPECT_EQ(window->lines->column(), "qty");
    window->lines->setRow(1);
    view->sync();
    EXPECT_EQ(table->currentIndex().row(), 0);
}

// Tab and Shift+Tab in a grid go through the columns in their tab order,
// over the column without one (price), on to the next row at the end and
// back again.
TEST_F(WindowViewTest, TabInAGridFollowsTheColumnsTabOrder) {
    // Tab moves through item_no, qty, status and checked, skips price, then wraps to row 2's
    // item_no. Backtab from there returns to row 1's checked.
    QTableView* table = view->gridView("dw_2")->table();
    table->setFocus();
    table->setCurrentIndex(lines().index(0, column("item_no")));
    std::vector<std::string> visited;
    for (int i = 0; i < 4; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // sendEvent delivers the key at once, so currentIndex already shows where the focus moved.
        QApplication::sendEvent(table, &tab);
        const QModelIndex at = table->currentIndex();
        visited.push_back(std::to_string(at.row() + 1) + ":" + lines().columnName(at.column()));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"1:qty", "1:status", "1:checked", "2:item_no"}));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(table, &back);
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_EQ(lines().columnName(table->currentIndex().column()), "checked");
}

// A window that gives its controls a tab order: the focus goes from control
// to control in that order, and a control without one is no tab stop.
class TabbedWindow : public Window {
  public:
    // The controls are added in one order and given another: tab orders 10, 20 and 30 put cb_first
    // before sle_second, and cbx_none gets no tab order.
    explicit TabbedWindow(Context& c) : Window(c, "w_tabbed") {
        second = &add<SingleLineEdit>("sle_second");
        first = &add<CommandButton>("cb_first", "检索");
        none = &add<CheckBox>("cbx_none", "不是");
        third = &add<SingleLineEdit>("sle_third");
        second->setTabOrder(20);
        first->setTabOrder(10);
        third->setTabOrder(30);
    }
    SingleLineEdit* second;
    CommandButton* first;
    CheckBox* none;
    SingleLineEdit* third;
};

TEST(WindowViewTabOrder, TheFocusFollowsTheWindowsTabOrder) {
    gui::testing::application();
    ScriptedUi ui;
    Context context;
    context.setUi(&ui);
    TabbedWindow window(context);
    window.open();
    gui::WindowView view(window);
    view.show();
    QApplication::processEvents();
    QWidget* first = view.widgetFor("cb_first");
    ASSERT_NE(first, nullptr);
    std::vector<QString> chain;
    // The walk follows the focus chain from cb_first until it comes back to it, with at most ten
    // entries kept. Only the view's named control widgets that take Tab focus count; the window's
    // own widget, w_tabbed, is skipped.
    for (QWidget* w = first->nextInFocusChain(); w != first && chain.size() < 10;
         w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->objectName().contains('_') &&
            view.isAncestorOf(w) && w->objectName() != QStringLiteral("w_tabbed"))
            chain.push_back(w->objectName());
    EXPECT_EQ(chain, (std::vector<QString>{"sle_second", "sle_third"}));
    // A control without a tab order can still take focus by click.
    EXPECT_EQ(view.widgetFor("cbx_none")->focusPolicy(), Qt::ClickFocus);
    window.close();
}

TEST_F(WindowViewTest, GridButtonsAndFreeformFieldsReachTheWindow) {
    auto* more = view->gridView("dw_2")->findChild<QPushButton*>("cb_more");
    ASSERT_NE(more, nullptr);
    more->click();
    auto* memo = dynamic_cast<QLineEdit*>(view->freeformView("dw_1")->field("memo"));
    ASSERT_NE(memo, nullptr);
    memo->setText("备注文字");
    emit memo->editingFinished();
    EXPECT_EQ(window->header->grid().getItemString(1, "memo"), "备注文字");
    EXPECT_EQ(window->log, (std::vector<std::string>{"button cb_more"}));
}

// The check itself catches a model that breaks the rules: a table whose
// cells claim children.
class ChildrenEverywhere : public QAbstractTableModel {
  public:
    // The parent is ignored, so a valid cell index also claims two rows, although a table cell may
    // have no children.
    int rowCount(const QModelIndex&) const override { return 2; }
    int columnCount(const QModelIndex&) const override { return 2; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
};

TEST(ModelRules, CatchesAModelThatBreaksThem) {
    gui::testing::application();
    ChildrenEverywhere broken;
    gui::testing::ModelRules rules(&broken);
    // broken() returns an empty string only when no rule was broken; otherwise it describes the
    // broken rule.
    EXPECT_NE(rules.broken(), QString());
}

TEST_F(WindowViewTest, TheGridModelKeepsQtsModelRules) {
    gui::GridModel& m = lines();
    // The checker is attached before any change, so it sees every signal sent by the steps below.
    gui::testing::ModelRules rules(&m);
    // Edits, rows added and removed from code, a refresh, and the window
    // going away: the tester checks every signal and index on the way.
    EXPECT_TRUE(m.setData(m.index(0, column("qty")), "4"));
    auto& grid = window->lines->grid();
    // insertRow returns the new row's number, and a positive number means it was added: 3 data
    // rows plus the totals row give 4.
    ASSERT_GT(grid.insertRow(0), 0);
    m.refresh();
    EXPECT_EQ(m.rowCount(), 4);
    // deleteRow returns 1 on success. Two removals leave one data row, and with the totals row
    // that makes 2.
    ASSERT_EQ(grid.deleteRow(1), 1);
    ASSERT_EQ(grid.deleteRow(1), 1);
    m.refresh();
    EXPECT_EQ(m.rowCount(), 2);
    ASSERT_TRUE(window->close());
    // Once the window is closed, the model shows no rows at all, not even the totals row.
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(rules.broken(), QString());
}

TEST_F(WindowViewTest, ClosingTheWindowDetachesTheView) {
    gui::GridModel& m = lines();
    bool closed = false;
    // The view reports through onClosed when its window closes.
    view->onClosed = [&] { closed = true; };
    ASSERT_TRUE(window->close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(view->window(), nullptr);
    EXPECT_EQ(m.rowCount(), 0);
    window.reset();  // the view outlives its window without touching it
    // Syncing and handling events after the window is gone must not touch it.
    view->sync();
    QApplication::processEvents();
}

}  // namespace
