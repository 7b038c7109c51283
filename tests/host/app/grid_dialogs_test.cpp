// The host's grid dialogs: sort (pub_w_dw_sort), find (pub_w_dw_find),
// filter (pub_w_dw_filter) and layout set-up (pub_w_sheet_setup), their
// headless rules and the dialogs driven as an operator drives them.

#include <gtest/gtest.h>

#include "host/app/dw_filter.h"
#include "host/app/dw_find.h"
#include "host/app/dw_sort.h"
#include "host/app/sheet_setup.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/ui/context.h"
#include "host/ui/grid_control.h"
#include "host/ui/scripted_ui.h"
#include "tests/host/app/app_fixture.h"

namespace host::app::testing {
namespace {

// Its SQL returns no rows, so every row comes from SetUp. The hidden memo column lets tests tell
// the four shown columns from all five, and the labels are the headings the dialogs offer.
const char* kLines = R"(name: t_lines
style: grid
sql: SELECT '' AS item_no WHERE 0
columns:
  - {name: item_no, type: char(13), label: 商品编码}
  - {name: item_name, type: char(40), label: 商品名称}
  - {name: qty, type: decimal(2), label: 数量}
  - {name: oper_date, type: date, label: 日期}
  - {name: memo, type: char(20), visible: false}
)";

// Built once and shared by every grid the context's factory makes, so definitions are read from
// the source tree only on first use.
const dataview::Registry& views() {
    static dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

// Each test gets a grid control dw_1 holding four rows, and a context wired to the test
// transaction, scripted UI, clock and host, so that the dialogs open on the grid the way an
// operator would open them.
class GridDialogTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        auto loaded = dataview::loadDefinition(kLines, "t_lines");
        ASSERT_TRUE(loaded) << loaded.message();
        auto def = std::move(loaded).valueOr(nullptr);
        auto grid = std::make_unique<dataview::ResultGrid>(def);
        struct Row {
            const char* item;
            const char* name;
            const char* qty;
            const char* date;
        };
        // Inserting at 0 appends, so item_no reads 6901,6902,6903,6904. Two rows share qty 12,
        // which lets sort ties and find's wrap-round be seen.
        for (const Row& r :
             {Row{"6901", "可乐", "12", "2026-03-02"},
              Row{"6902", "Sprite 雪碧", "3.5", "2026-03-01"},
              Row{"6903", "橙汁", "12", "2026-03-05"}, Row{"6904", "it's 水", "0", "2026-02-28"}}) {
            const long row = grid->insertRow(0);
            grid->setItem(row, "item_no", Value(r.item));
            grid->setItem(row, "item_name", Value(r.name));
            grid->setItem(row, "qty", Value(dec(r.qty)));
            grid->setItem(row, "oper_date", Value(*Date::parse(r.date)));
        }
        // dw_ takes ownership of the grid. Row 1 is current, and find counts from it.
        dw_.attach(std::move(grid));
        dw_.setRow(1);
        ui_.allowDefaultAnswers(true);
        context_.setTransaction(sqlca_.get()).setUi(&ui_).setClock(&clock_).setHost(host_.get());
        // A dialog that needs a grid of a named definition gets one on the shared registry; an
        // unknown name gives an empty pointer.
        context_.setGridFactory([](const std::string& name) {
            auto g = std::make_unique<dataview::ResultGrid>(nullptr, &views());
            if (!g->setDefinition(name)) return std::unique_ptr<dataview::ResultGrid>();
            return g;
        });
    }

    // The target grid travels in the message's objectParm, the way the dialogs receive it. The
    // window comes back still open, so the test can drive its controls.
    template <class W>
    std::unique_ptr<W> openOn(ui::GridControl& grid) {
        auto w = std::make_unique<W>(context_);
        ui::Message param;
        param.objectParm = &grid;
        w->open(param);
        return w;
    }

    // Joins one column's text over all rows with commas, for example "6901,6902,6903,6904", so
    // that order and filtering are checked in one string.
    std::string column(const std::string& name) {
        std::string out;
        for (long r = 1; r <= dw_.grid().rowCount(); ++r)
            out += (r > 1 ? "," : "") + dw_.grid().getItemString(r, name);
        return out;
    }

    // Every message box shown so far, oldest first; tests read back() for the latest one.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& b : ui_.messageBoxes()) out.push_back(b.shape.text);
        return out;
    }

    ui::ScriptedUi ui_;
    ui::Context context_;
    ui::GridControl dw_{"dw_1"};
};

// sortShape drops a key with an empty column and writes each direction as A or D. parseSortShape
// trims each part, takes the letter in either case, and treats a missing letter as ascending.
TEST(GridDialogRules, SortShapeBothWays) {
    EXPECT_EQ(sortShape({{"qty", true}, {"", false}, {"item_no", false}}), "qty D, item_no A");
    EXPECT_EQ(sortShape({}), "");
    const std::vector<SortKey> keys = parseSortShape("qty D, item_no a ,item_name");
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].column, "qty");
    EXPECT_TRUE(keys[0].descending);
    EXPECT_EQ(keys[1].column, "item_no");
    EXPECT_FALSE(keys[1].descending);
    EXPECT_EQ(keys[2].column, "item_name");
    EXPECT_FALSE(keys[2].descending);
}

TEST_F(GridDialogTest, ColumnsOfferedWithTheirHeadings) {
    // With true only the shown columns, in grid order: [2] is the decimal qty and [3] the date.
    const auto shown = gridColumns(dw_.grid(), true);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].heading, "商品编码");
    EXPECT_TRUE(shown[2].numeric);
    EXPECT_TRUE(shown[3].date);
    // The hidden column may hold a filter condition but is not offered to sort.
    EXPECT_EQ(gridColumns(dw_.grid(), false).size(), 5u);
    // A heading changed by a layout template is the one offered.
    dw_.grid().modify("item_name_t.text='品名'");
    EXPECT_EQ(gridColumns(dw_.grid(), true)[1].heading, "品名");
}

TEST_F(GridDialogTest, SortDialogSortsByTheChosenColumnsAndCancelLeavesTheGrid) {
    auto cancel = openOn<pub_w_dw_sort>(dw_);
    // Item 1 of each list is kNone, so item 4 is the third shown column, qty.
    cancel->ddlb_col1.choose(4);  // 数量
    cancel->cb_cancel.click();
    EXPECT_EQ(cancel->returnValue().toString(), "0");
    EXPECT_EQ(column("item_no"), "6901,6902,6903,6904");

    auto w = openOn<pub_w_dw_sort>(dw_);
    EXPECT_EQ(w->ddlb_col1.itemText(1), pub_w_dw_sort::kNone);
    // kNone plus the four shown columns; memo is not offered.
    EXPECT_EQ(w->ddlb_col1.totalItems(), 5);  // the four shown columns
    w->ddlb_col1.choose(4);                   // 数量, descending
    w->cbx_desc1.click();
    w->ddlb_col2.choose(2);  // then 商品编码, descending as well
    w->cbx_desc2.click();
    w->cb_ok.click();
    EXPECT_FALSE(w->isOpen());
    EXPECT_EQ(w->returnValue().toString(), "1");
    // qty descending gives 12, 12, 3.5, 0. The tie between 6901 and 6903 goes to item_no
    // descending, so the result is 6903,6901,6902,6904.
    EXPECT_EQ(column("item_no"), "6903,6901,6902,6904");
    EXPECT_EQ(dw_.grid().sortText(), "qty D, item_no D");
    // Sorting leaves the current row number where it was.
    EXPECT_EQ(dw_.row(), 1);

    // Opened again it starts from the grid's order; nothing chosen is refused.
    auto again = openOn<pub_w_dw_sort>(dw_);
    // A new dialog reads its starting choices back from the grid's sortText.
    EXPECT_EQ(again->ddlb_col1.text(), "数量");
    EXPECT_TRUE(again->cbx_desc1.checked());
    // kNone in all three lists leaves no key, so OK shows a message and the dialog stays open.
    for (auto* list : {&again->ddlb_col1, &again->ddlb_col2, &again->ddlb_col3}) list->choose(1);
    again->cb_ok.click();
    EXPECT_TRUE(again->isOpen());
    EXPECT_EQ(messages().back(), "请选择排序的列！");
}

TEST_F(GridDialogTest, FindSearchesShownTextRoundTheRows) {
    const std::vector<std::string> all = {"item_no", "item_name", "qty", "oper_date"};
    struct Case {
        std::vector<std::string> columns;
        std::string text;
        long after;
        bool whole;
        long expected;
    };
    // after is the row the search follows. "12" after row 1 finds row 3, even though row 1 holds
    // 12; after row 3 it wraps round to row 1. "6902" after row 2 goes all the way round to row 2
    // itself. A result of 0 means not found.
    const Case cases[] = {
        {all, "雪碧", 0, false, 2},            // part of a name
        {all, "sprite", 0, false, 2},          // ASCII letters in any case
        {all, "12", 1, false, 3},              // from the row after the current one
        {all, "12", 3, false, 1},              // round to the first row
        {all, "6902", 2, false, 2},            // round to the current row itself
        {{"item_name"}, "6901", 0, false, 0},  // only the column asked
        {all, "可", 0, true, 0},               // whole cell: 可乐 is not 可
        {all, "可乐", 0, true, 1},
        {all, "2026-03-05", 0, false, 3},  // dates as shown
        {all, "it's", 0, false, 4},        // a quote is a character like any other
        {all, "", 0, false, 0},
        {all, "茶", 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findShownText(dw_.grid(), c.columns, c.text, c.after, c.whole), c.expected)
            << c.text;
}

TEST_F(GridDialogTest, FindDialogMovesTheCurrentRowAndSaysWhenNothingIsFound) {
    auto w = openOn<pub_w_dw_find>(dw_);
    EXPECT_EQ(w->ddlb_col.text(), pub_w_dw_find::kAllColumns);
    // From row 1 the first match is row 3; the second click wraps round to row 1.
    w->sle_find.setText("12");
    w->cb_next.click();
    EXPECT_EQ(dw_.row(), 3);
    w->cb_next.click();  // the next one, round to the top
    EXPECT_EQ(dw_.row(), 1);
    // Item 1 is kAllColumns and item 2 is 商品编码, so item 3 is 商品名称.
    w->ddlb_col.choose(3);  // 商品名称 only
    w->sle_find.setText("12");
    w->cb_next.click();
    EXPECT_EQ(messages().back(), "没有找到“12”。");
    EXPECT_EQ(dw_.row(), 1);
    // Blank text is refused with a message rather than searched for.
    w->sle_find.setText("  ");
    w->cb_next.click();
    EXPECT_EQ(messages().back(), "请输入查找内容！");
    EXPECT_TRUE(w->isOpen());
    w->cb_cancel.click();
    EXPECT_EQ(w->returnValue().toString(), "1");
}

// A quote in a text value is written as ~', so the value stays inside its literal. A number is
// trimmed and normalised (" 3.50 " becomes 3.5), and a text that is not a number is refused.
// Contains on a number goes through string(), and a date is compared as its yyyy-mm-dd text.
TEST_F(GridDialogTest, FilterConditionsQuoteTheOperatorsValue) {
    const auto cols = gridColumns(dw_.grid(), false);
    const GridColumnChoice& name = cols[1];
    const GridColumnChoice& qty = cols[2];
    const GridColumnChoice& date = cols[3];
    struct Case {
        const GridColumnChoice* column;
        FilterOp op;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {&name, FilterOp::Equal, "可乐", "item_name = '可乐'"},
        {&name, FilterOp::Equal, "x' or '1'='1", "item_name = 'x~' or ~'1~'=~'1'"},
        {&name, FilterOp::Contains, "it's", "pos(item_name, 'it~'s') > 0"},
        {&name, FilterOp::StartsWith, "Sp", "pos(item_name, 'Sp') = 1"},
        {&qty, FilterOp::GreaterEqual, " 3.50 ", "qty >= 3.5"},
        {&qty, FilterOp::Contains, "2", "pos(string(qty), '2') > 0"},
        {&date, FilterOp::Less, "2026-03-02", "string(oper_date, 'yyyy-mm-dd') < '2026-03-02'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterCondition(*c.column, c.op, c.value).valueOr(""), c.expected);
    auto refused = filterCondition(qty, FilterOp::Greater, "1 or 1=1");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), "“1 or 1=1”不是数字，请重新输入！");
    // With an empty first part the new condition stands alone. For or, the earlier conditions are
    // wrapped in parentheses so that the new one does not bind into their and.
    EXPECT_EQ(joinCondition("", "a = 1", false), "a = 1");
    EXPECT_EQ(joinCondition("a = 1", "b = 2", false), "a = 1 and b = 2");
    EXPECT_EQ(joinCondition("a = 1 and b = 2", "c = 3", true), "(a = 1 and b = 2) or c = 3");

    // On the grid: a value that tries to widen the condition matches nothing.
    dataview::ResultGrid& g = dw_.grid();
    // setFilter answers 1 when the expression is accepted; filter() then applies it.
    ASSERT_EQ(g.setFilter(filterCondition(name, FilterOp::Equal, "x' or '1'='1").value()), 1);
    g.filter();
    EXPECT_EQ(g.rowCount(), 0);
    ASSERT_EQ(g.setFilter(filterCondition(name, FilterOp::Contains, "it's").value()), 1);
    g.filter();
    EXPECT_EQ(column("item_no"), "6904");
}

// The dialog shows a condition in the operator's words: headings for
// column names, comparisons and patterns spelled out.
TEST(GridDialogRules, ConditionInWords) {
    // like 'X%' and pos(...) = 1 both read as starts-with, and like '%X%' and pos(...) > 0 both
    // read as contains. A doubled quote shows as one quote, and a name with no matching column is
    // shown as it stands.
    std::vector<GridColumnChoice> columns(3);
    columns[0].name = "sheet_no";
    columns[0].heading = "单号";
    columns[1].name = "branch_no";
    columns[1].heading = "仓库";
    columns[2].name = "real_qty";
    columns[2].heading = "数量";
    const struct {
        const char* expression;
        const char* words;
    } cases[] = {
        {"sheet_no like 'IO%'", "单号 开头是“IO”"},
        {"sheet_no like 'IO%' and branch_no = '000001'", "单号 开头是“IO” 并且 仓库 等于 “000001”"},
        {"sheet_no like '%26%'", "单号 包含“26”"},
        {"(real_qty >= 10) or real_qty <> 2", "(数量 大于等于 10) 或者 数量 不等于 2"},
        {"pos(sheet_no, 'PI') = 1", "单号 开头是“PI”"},
        {"pos(string(real_qty), '5') > 0", "数量 包含“5”"},
        {"pos(string(sheet_no, 'yyyy-mm-dd'), 'O''B') > 0", "单号 包含“O'B”"},
        {"other = 1", "other 等于 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(conditionInWords(c.expression, columns), c.words);
}

TEST_F(GridDialogTest, FilterDialogBuildsAppliesAndShowsAllAgain) {
    auto w = openOn<pub_w_dw_filter>(dw_);
    // Items counted from 1: column 3 is 数量, and operator 3 is 大于.
    w->ddlb_col.choose(3);  // 数量
    w->ddlb_op.choose(3);   // 大于
    w->sle_value.setText("abc");
    // cb_and adds the condition to sle_expr only once the value passes the number check.
    w->cb_and.click();
    EXPECT_EQ(messages().back(), "“abc”不是数字，请重新输入！");
    w->sle_value.setText("1");
    w->cb_and.click();
    EXPECT_EQ(w->sle_expr.text(), "qty > 1");
    w->ddlb_col.choose(1);  // 商品编码
    w->ddlb_op.choose(2);   // 不等于
    w->sle_value.setText("6903");
    // On OK, a value still in sle_value is joined with and before the filter is applied.
    w->cb_ok.click();  // the value typed but not added counts
    EXPECT_FALSE(w->isOpen());
    EXPECT_EQ(dw_.grid().filterText(), "qty > 1 and item_no <> '6903'");
    EXPECT_EQ(column("item_no"), "6901,6902");

    // A condition typed wrong is reported and the dialog stays open.
    auto typed = openOn<pub_w_dw_filter>(dw_);
    EXPECT_EQ(typed->sle_expr.text(), "qty > 1 and item_no <> '6903'");
    // An expression the grid rejects gives a message with that prefix; the earlier filter stays in
    // force.
    typed->sle_expr.setText("qty >");
    typed->cb_ok.click();
    EXPECT_TRUE(typed->isOpen());
    EXPECT_EQ(messages().back().rfind("过滤条件有误：", 0), 0u);
    EXPECT_EQ(column("item_no"), "6901,6902");
    // cb_all clears the filter and closes the dialog, bringing back all four rows.
    typed->cb_all.click();
    EXPECT_FALSE(typed->isOpen());
    EXPECT_EQ(dw_.grid().rowCount(), 4);
}

TEST_F(GridDialogTest, SheetSetupSavesTheTemplateInOneTransaction) {
    // Lists every column, hidden ones included; memo comes last with shown false.
    const std::vector<SheetSetupLine> layout = currentLayout(dw_.grid());
    ASSERT_EQ(layout.size(), 5u);
    EXPECT_EQ(layout[1].heading, "商品名称");
    EXPECT_FALSE(layout[4].shown);

    // Names the document and the template the layout is saved under, and points at dw_; it reaches
    // the window through objectParm.
    pub_s_sheet_setup setup{"某单据", "缺省", &dw_, nullptr, "单据"};
    ui::Message param;
    param.objectParm = setup;
    auto w = std::make_unique<pub_w_sheet_setup>(context_);
    w->open(param);
    ASSERT_TRUE(w->isOpen());
    EXPECT_EQ(w->dw_1.grid().rowCount(), 5);
    // typeText answers 0 when the edit is accepted; a heading with a quote in it is stored exactly
    // as typed.
    EXPECT_EQ(w->dw_1.typeText(2, "head_name", "品名'甲"), 0);
    EXPECT_EQ(w->dw_1.typeText(2, "width", "150"), 0);
    EXPECT_EQ(w->dw_1.typeText(3, "display_flag", "0"), 0);
    w->cb_ok.click();
    EXPECT_FALSE(w->isOpen());
    EXPECT_EQ(w->returnValue().toString(), "1");
    // The same answer of "1" is also left in the host's message.
    EXPECT_EQ(host_->message.stringParm, "1");
    EXPECT_EQ(scalar("SELECT type_flag FROM sys_t_sheet_master_info WHERE main_name = '某单据'")
                  .toString(),
              "2");
    // head_code is the column name plus "_t", the heading object that modify changed earlier.
    EXPECT_EQ(
        scalar(
            "SELECT head_name || '|' || head_code || '|' || width || '|' || display_flag || '|' || "
            "masterdetail_flag FROM sys_t_sheet_detail_info WHERE column_code = 'item_name'")
            .toString(),
        "品名'甲|item_name_t|150|1|0");
    EXPECT_EQ(scalar("SELECT display_flag FROM sys_t_sheet_detail_info WHERE column_code = 'qty'")
                  .toString(),
              "0");
    EXPECT_EQ(count("sys_t_sheet_detail_info"), 5);

    // A failing write keeps the template as it was and says why.
    sqlca_->faults().failWritesTo("sys_t_sheet_detail_info");
    std::vector<SheetSetupLine> changed = layout;
    changed[0].heading = "改";
    host::Status saved = saveSheetSetup(*sqlca_, "某单据", "缺省", changed);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.message().empty());
    sqlca_->faults().clear();
    EXPECT_EQ(count("sys_t_sheet_detail_info"), 5);
    EXPECT_EQ(scalar("SELECT head_name FROM sys_t_sheet_detail_info WHERE column_code = 'item_no'")
                  .toString(),
              "商品编码");

    // Cancelled: "0", nothing written.
    auto cancel = std::make_unique<pub_w_sheet_setup>(context_);
    cancel->open(param);
    cancel->cb_cancel.click();
    EXPECT_EQ(cancel->returnValue().toString(), "0");
}

TEST_F(GridDialogTest, SheetSetupMovesColumnsAndWritesTheirPositions) {
    // The design positions: each column where the ones before it end (the
    // grid's own width counting 100), the hidden memo last.
    std::vector<SheetSetupLine> layout = currentLayout(dw_.grid());
    ASSERT_EQ(layout.size(), 5u);
    // With every width at 100, the column at index i sits at x = i * 100.
    for (size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(layout[i].x, long(i) * 100) << i;

    pub_s_sheet_setup setup{"某单据", "缺省", &dw_, nullptr, "单据"};
    ui::Message param;
    param.objectParm = setup;
    auto w = std::make_unique<pub_w_sheet_setup>(context_);
    w->open(param);
    ASSERT_TRUE(w->isOpen());
    dataview::ResultGrid& lines = w->dw_1.grid();
    auto listed = [&lines] {
        std::string out;
        for (long r = 1; r <= lines.rowCount(); ++r)
            out += lines.getItemString(r, "column_code") + "@" + lines.getItemString(r, "x") + " ";
        return out;
    };
    EXPECT_EQ(listed(), "item_no@0 item_name@100 qty@200 oper_date@300 memo@400 ");
    // The date two places up, the name wider first: positions follow the
    // list's order and the widths; the moved line stays the current one.
    EXPECT_EQ(w->dw_1.typeText(2, "width", "250"), 0);
    w->dw_1.setRow(4);
    w->cb_up.click();
    w->cb_up.click();
    EXPECT_EQ(w->dw_1.row(), 2);
    EXPECT_EQ(listed(), "item_no@0 oper_date@100 item_name@200 qty@450 memo@550 ");
    EXPECT_EQ(lines.getItemString(2, "head_name"), "日期");
    EXPECT_EQ(lines.getItemString(3, "width"), "250");
    // At the ends the buttons change nothing.
    w->dw_1.setRow(1);
    w->cb_up.click();
    w->dw_1.setRow(5);
    w->cb_down.click();
    EXPECT_EQ(listed(), "item_no@0 oper_date@100 item_name@200 qty@450 memo@550 ");
    // A typed position stands as typed.
    EXPECT_EQ(w->dw_1.typeText(5, "x", "-20"), 0);
    w->cb_ok.click();
    ASSERT_FALSE(w->isOpen());
    EXPECT_EQ(w->returnValue().toString(), "1");

    // Written: every column's position, read back in the order of position.
    const std::string written = rows(
        "SELECT column_code, x, width, order_no FROM sys_t_sheet_detail_info "
        "WHERE main_name = '某单据' AND template_name = '缺省' ORDER BY x, column_code");
    // width is written only where it was changed; order_no follows the list order 1 to 5 while x
    // follows the positions.
    EXPECT_EQ(written,
              "memo|-20||5\nitem_no|0||1\noper_date|100||2\nitem_name|200|250|3\nqty|450||4\n");

    // Applied to the grid, the layout reads back as written, left to right.
    ASSERT_EQ(dw_.grid().modify("memo.x=-20 item_no.x=0 oper_date.x=100 item_name.x=200 "
                                "qty.x=450"),
              "");
    // currentLayout lists columns by x, so memo at -20 now comes first.
    layout = currentLayout(dw_.grid());
    std::string order;
    for (const SheetSetupLine& l : layout) order += l.column + "@" + std::to_string(l.x) + " ";
    EXPECT_EQ(order, "memo@-20 item_no@0 oper_date@100 item_name@200 qty@450 ");
}

}  // namespace
}  // namespace host::app::testing
