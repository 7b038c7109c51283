// The headless halves of the host's choice dialogs: the generic choice list
// (filter, headings, search, answer), the supplier or customer search and the
// item search and insertion; and the sheet's wf_set_supcust.

#include <gtest/gtest.h>

#include "host/app/choose_code_list.h"
#include "host/app/item_choose.h"
#include "host/app/sheet_window.h"
#include "host/app/supcust_choose.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/ui/context.h"
#include "host/ui/scripted_ui.h"
#include "tests/host/app/app_fixture.h"

namespace host::app::testing {
namespace {

// Four orders. PO4's supplier code holds a quote and a percent sign so the search can be checked
// for literal matching. The filter and the modify string are applied by ChooseCodeList against its
// own clock.
ChooseCodeRequest orders() {
    ChooseCodeRequest r;
    r.keyColumn = "sheet_no";
    r.returnColumn = "sheet_no";
    r.columns = {"order_status1", "sheet_no", "sup_no", "valid_date"};
    r.rows = {
        {Value("未进货"), Value("PO1"), Value("S001"), Value("2026-03-20 00:00:00")},
        {Value("全部进货"), Value("PO2"), Value("S001"), Value("2026-03-20 00:00:00")},
        {Value("部分进货"), Value("PO3"), Value("S002"), Value("2026-03-13 00:00:00")},
        {Value("未进货"), Value("PO4"), Value("S'0%1"), Value("2026-03-12 23:59:59")},
    };
    // Keeps rows whose valid date (time of day dropped) is on or after the day before the clock's
    // date, and whose status is not the excluded one. With the test's clock, PO3 (valid exactly
    // that day) stays, PO4 (valid the day before) goes, and PO2 goes for its status.
    r.filter = "date(valid_date)  >= RelativeDate(today(), -1) and (order_status1 <> '全部进货')";
    // Each "<column>_t.text" entry sets that column's heading and "sheet_no.width" its width; the
    // checks on headings 0 and 2 and on width 1 read these back.
    r.modify = "order_status1_t.text='订单状态' sup_no_t.text='供应商' sheet_no.width='600'";
    return r;
}

// Column 1 is sheet_no. row(i) is taken for i below shown().size(), so the keys come out in the
// order the list currently shows.
std::vector<std::string> shownKeys(const ChooseCodeList& list) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < list.shown().size(); ++i) keys.push_back(list.row(i)[1].toString());
    return keys;
}

TEST(ChooseCodeListTest, FilterHeadingsSearchAndAnswer) {
    ChooseCodeList list(orders(), [] { return at("2026-03-14 10:30:00"); });
    EXPECT_EQ(list.filterError(), "");
    // Fully received and valid only until the day before yesterday are gone.
    EXPECT_EQ(shownKeys(list), (std::vector<std::string>{"PO1", "PO3"}));
    EXPECT_EQ(list.heading(0), "订单状态");
    EXPECT_EQ(list.heading(2), "供应商");
    // sheet_no has no heading in the modify string, so its heading comes from the host's own name
    // for that column.
    EXPECT_EQ(list.heading(1), "单据编号");  // as the host names the column
    EXPECT_EQ(list.width(1), 600);
    // The key column first, the others in query order; one row only.
    EXPECT_EQ(list.answer({1, 0}), "PO3^部分进货^S002^2026-03-13 00:00:00");
    // The search ignores case: "s002" finds S002.
    list.search("s002");
    EXPECT_EQ(shownKeys(list), (std::vector<std::string>{"PO3"}));
    // Clearing the search brings back the filtered rows, two and not four, so the search narrows
    // the filter's result rather than replacing it.
    list.search("");
    EXPECT_EQ(list.shown().size(), 2u);
}

TEST(ChooseCodeListTest, SearchTextIsLiteralAndMultipleChoiceJoinsRows) {
    ChooseCodeRequest r = orders();
    r.filter.clear();
    r.multiple = true;
    // No clock is passed; with the filter cleared, nothing needs today's date.
    ChooseCodeList list(r, nullptr);
    // The quote and percent sign are matched as plain characters, so only PO4, whose supplier code
    // holds them, is shown.
    list.search("'0%");
    EXPECT_EQ(shownKeys(list), (std::vector<std::string>{"PO4"}));
    list.search("");
    // With multiple set, each chosen row is answered as in single choice, and the rows are joined
    // by "|" in the order of the indices given.
    EXPECT_EQ(list.answer({0, 2}),
              "PO1^未进货^S001^2026-03-20 00:00:00|PO3^部分进货^S002^2026-03-13 00:00:00");
}

TEST(ChooseCodeListTest, AFilterThatDoesNotParseShowsEveryRow) {
    ChooseCodeRequest r = orders();
    r.filter = "nonsense(";
    // A filter that does not parse sets filterError, and the list then shows all four rows rather
    // than none.
    ChooseCodeList list(r, nullptr);
    EXPECT_NE(list.filterError(), "");
    EXPECT_EQ(list.shown().size(), 4u);
}

class ChooserDbTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The supplier codes and names hold _ and %, and one item is hidden by display_flag '0'.
        // Another item's name holds %, and I002 has an extra barcode, so each search below can
        // test wildcards, case and hidden items.
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S001', 'S', '供应商一'), ('S_02', 'S', '百分%供应'), ('SX02', 'S', '别家'), "
            "('C001', 'C', '客户一');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, py_str, sup_no, price, "
            "sale_price, num1, display_flag) VALUES "
            "('I001', 'A1', '商品一', 'SPY', 'S001', 2, 3, 12, '1'), "
            "('I002', 'A2', '商品二', 'SPE', 'SX02', 5, 8, 0, '1'), "
            "('I_03', 'A3', '停用品', 'TYP', 'S001', 1, 1, 0, '0'), "
            "('I1004', 'B1', '50%果汁', 'GZ', 'S001', 4, 6, 0, '1');"
            "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no) VALUES ('6900001', "
            "'I002');");
    }
};

TEST_F(ChooserDbTest, SupcustSearchTakesWildcardsLiterally) {
    auto codes = [&](std::string_view flag, std::string_view text) {
        std::vector<std::string> out;
        const auto found = searchSupcust(*sqlca_, flag, text);
        for (const auto& r : found.value()) out.push_back(r.supcust_no);
        return out;
    };
    // An empty text lists every supplier of flag S. The expected order matches the byte order of
    // the codes, where '_' sorts after 'X'.
    EXPECT_EQ(codes("S", ""), (std::vector<std::string>{"S001", "SX02", "S_02"}));
    // "_" finds only the code that contains it, so it is no single-character wildcard.
    EXPECT_EQ(codes("S", "_"), (std::vector<std::string>{"S_02"}));
    // "%" finds S_02 by its name; it does not match everything.
    EXPECT_EQ(codes("S", "%"), (std::vector<std::string>{"S_02"}));
    // A lone quote finds nothing; the search still returns a value rather than failing.
    EXPECT_EQ(codes("S", "'"), (std::vector<std::string>{}));
    EXPECT_EQ(codes("C", "客户"), (std::vector<std::string>{"C001"}));
    EXPECT_EQ(codes("S", "sx"), (std::vector<std::string>{"SX02"}));  // in either case
    // The answer is code^name, the same shape wf_set_supcust splits later.
    EXPECT_EQ(supcustAnswer(searchSupcust(*sqlca_, "C", "C0").value()[0]), "C001^客户一");
}

// The class chooser of the automatic purchase, its query with the constant
// remark column named as SQLite names it (a server names an unnamed column
// "?column?"): the columns are headed as the host names them, not by their
// names in the query, and the constant remark column is a heading whose
// cells show nothing and are not searched; the answer is the row's.
TEST_F(ChooserDbTest, ColumnsAreHeadedInTheOperatorsWords) {
    sql("INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
        "('01', '食品', '0'), ('02', '日用', '0');");
    // The alias keeps the single quotes in the column's name. The list is expected to head it with
    // the quotes removed, show its cells empty and leave them out of the search.
    db::Statement stmt = sqlca_->prepare(
        "SELECT item_clsno, item_clsname, '备注' AS \"'备注'\" FROM bi_t_item_cls "
        "where item_flag = '0' ");
    ASSERT_TRUE(stmt.valid()) << sqlca_->sqlerrtext();
    ChooseCodeRequest r;
    r.keyColumn = "item_clsno";
    r.returnColumn = "item_clsno";
    r.multiple = true;
    // The request is filled straight from the statement's column names and rows, so the headings
    // below come from chooseCodeHeading, not from the query's names.
    for (int c = 0; c < stmt.columnCount(); ++c) r.columns.push_back(stmt.columnName(c));
    while (stmt.step() == db::kSqlOk) {
        std::vector<Value> row;
        for (int c = 0; c < stmt.columnCount(); ++c) row.push_back(stmt.column(c));
        r.rows.push_back(std::move(row));
    }
    stmt.reset();
    // An empty clock: the request has no filter.
    ChooseCodeList list(r, {});
    ASSERT_EQ(list.columns().size(), 3u);
    EXPECT_EQ(list.heading(0), "类别编码");
    EXPECT_EQ(list.heading(1), "类别名称");
    EXPECT_EQ(list.heading(2), "备注");
    ASSERT_EQ(list.shown().size(), 2u);
    EXPECT_EQ(list.cellText(list.row(0), 0), "01");
    EXPECT_EQ(list.cellText(list.row(0), 1), "食品");
    EXPECT_EQ(list.cellText(list.row(0), 2), "");
    list.search("备注");
    // The constant column's text is not searched, so searching for it hides both rows.
    EXPECT_TRUE(list.shown().empty());
    list.search("日用");
    ASSERT_EQ(list.shown().size(), 1u);
    // rfind at position 0 is a prefix test: the answer starts with the chosen row's key and name,
    // and what follows is not pinned.
    EXPECT_EQ(list.answer({0}).rfind("02^日用", 0), 0u);

    // Columns with their table in front, in any case; a name the host does
    // not know stays as it is (a heading change names it).
    EXPECT_EQ(chooseCodeHeading("bi_t_item_info_item_no"), "商品编码");
    EXPECT_EQ(chooseCodeHeading("SUP_NAME"), "名称");
    EXPECT_EQ(chooseCodeHeading("stock_qty1"), "stock_qty1");
}

TEST_F(ChooserDbTest, ItemSearchByEachWay) {
    auto codes = [&](ItemSearchBy by, std::string_view text, std::string_view sup = {}) {
        std::vector<std::string> out;
        const auto found = searchItems(*sqlca_, by, text, sup);
        for (const auto& r : found.value()) out.push_back(r.item_no);
        return out;
    };
    using V = std::vector<std::string>;
    // Each search leaves out I_03 because of its display_flag '0'.
    EXPECT_EQ(codes(ItemSearchBy::Code, "I00"), (V{"I001", "I002"}));  // disabled I_03 left out
    EXPECT_EQ(codes(ItemSearchBy::Code, "I_"), (V{}));                 // "_" is no wildcard
    // A barcode from the extra barcode table and an item's own code both find the item.
    EXPECT_EQ(codes(ItemSearchBy::BarCode, "6900001"), (V{"I002"}));
    EXPECT_EQ(codes(ItemSearchBy::BarCode, "I001"), (V{"I001"}));
    // A partial code finds nothing by barcode, so the barcode search is an exact match.
    EXPECT_EQ(codes(ItemSearchBy::BarCode, "I00"), (V{}));
    EXPECT_EQ(codes(ItemSearchBy::SubCode, "A"), (V{"I001", "I002"}));
    EXPECT_EQ(codes(ItemSearchBy::Name, "%"), (V{"I1004"}));
    EXPECT_EQ(codes(ItemSearchBy::Name, "商品"), (V{"I001", "I002"}));
    EXPECT_EQ(codes(ItemSearchBy::Mnemonic, "sp"), (V{"I001", "I002"}));
    // A supplier code narrows the result: of the two items named alike, only the one from S001 is
    // left.
    EXPECT_EQ(codes(ItemSearchBy::Name, "商品", "S001"), (V{"I001"}));
    // A letter matches in either case, on every engine.
    EXPECT_EQ(codes(ItemSearchBy::Code, "i00"), (V{"I001", "I002"}));
    EXPECT_EQ(codes(ItemSearchBy::SubCode, "a"), (V{"I001", "I002"}));
    EXPECT_EQ(codes(ItemSearchBy::Mnemonic, "sPy"), (V{"I001"}));
}

TEST_F(ChooserDbTest, ChosenItemsFillTheEntryRowThenAppend) {
    dataview::Registry views(JXC_SOURCE_DIR);
    ui::GridControl dw("dw_2");
    auto grid = std::make_unique<dataview::ResultGrid>(nullptr, &views);
    ASSERT_TRUE(grid->setDefinition(std::string("ic_d_inout_pifrom_detail")));
    dw.attach(std::move(grid));
    // The grid starts with one empty row, which the first chosen item must fill before any row is
    // appended.
    dw.grid().insertRow(0);  // the empty entry row
    pub_s_dwobject target;
    target.dw_control = &dw;
    // NOPE is unknown, so it is skipped both in the grid and in the returned codes. I001 fills the
    // entry row and I002 is appended, which makes two rows.
    EXPECT_EQ(addChosenItems(target, *sqlca_, {"I001", "NOPE", "I002"}).value(), "I001|I002");
    auto& g = dw.grid();
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.getItemString(1, "item_no"), "I001");
    EXPECT_EQ(g.getItemString(1, "item_name"), "商品一");
    // The item's purchase price (2) lands in orgi_price, and num1 (12) is copied from the item
    // table as it is.
    EXPECT_EQ(g.getItemDecimal(1, "orgi_price")->normalized().toString(), "2");
    EXPECT_EQ(g.getItemDecimal(1, "num1")->normalized().toString(), "12");
    EXPECT_EQ(g.getItemString(2, "item_no"), "I002");

    std::vector<std::string> handed;
    // Once addItem is set, chosen codes go to it and the grid is left alone; row count stays 2.
    target.addItem = [&](const std::string& item) { handed.push_back(item); };
    EXPECT_EQ(addChosenItems(target, *sqlca_, {"I1004"}).value(), "I1004");
    EXPECT_EQ(handed, (std::vector<std::string>{"I1004"}));
    EXPECT_EQ(g.rowCount(), 2);
}

class SheetChooseTest : public ChooserDbTest {
  protected:
    void SetUp() override {
        ChooserDbTest::SetUp();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', '总仓'), "
            "('000002', '分店')");
        host_->attachUi(&ui_);
        context_.setTransaction(sqlca_.get()).setUi(&ui_).setClock(&clock_).setHost(host_.get());
        // The sheet window gets a header grid with one inserted row made current, so
        // wf_set_supcust has a row 1 to write into.
        window_ = std::make_unique<pub_w_sheetno_input>(context_, "ic_w_sheet_parent_form");
        auto header = std::make_unique<dataview::ResultGrid>(nullptr, &views_);
        EXPECT_TRUE(header->setDefinition(std::string("ic_d_form_io_master")));
        window_->dw_1.attach(std::move(header));
        window_->dw_1.setRow(window_->dw_1.grid().insertRow(0));
    }
    dataview::Registry views_{JXC_SOURCE_DIR};
    ui::ScriptedUi ui_;
    ui::Context context_;
    std::unique_ptr<pub_w_sheetno_input> window_;
};

TEST_F(SheetChooseTest, SupcustChoiceEntersTheCodeThroughTheGridsChecks) {
    std::vector<std::string> typed;
    // Records each change made through the grid's item-changed event, to show the code is entered
    // as if typed rather than written around the checks.
    window_->dw_1.onItemChanged = [&](long, const std::string& column, const std::string& text) {
        typed.push_back(column + "=" + text);
        return 0;
    };
    // The queued dialog answer is what the supplier chooser returns: code^name. wf_set_supcust
    // writes only the code into customer_no.
    ui_.answerDialog(Value("C001^客户一"), kSupcustChooseDialog);
    EXPECT_EQ(window_->wf_set_supcust("通用选择供应商信息", "C", "supcust_no", window_->dw_1,
                                      "customer_no", 1),
              1);
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    const auto& request =
        std::any_cast<const SupcustChooseRequest&>(ui_.dialogs()[0].param.objectParm);
    EXPECT_EQ(request.title, "通用选择供应商信息");
    EXPECT_EQ(request.flag, "C");
    EXPECT_EQ(window_->dw_1.grid().getItemString(1, "customer_no"), "C001");
    EXPECT_EQ(typed, (std::vector<std::string>{"customer_no=C001"}));

    // Cancelled: nothing changes.
    ui_.answerDialog(Value(""));
    EXPECT_EQ(window_->wf_set_supcust("t", "C", "supcust_no", window_->dw_1, "customer_no", 1), 0);
    EXPECT_EQ(window_->dw_1.grid().getItemString(1, "customer_no"), "C001");
}

TEST_F(SheetChooseTest, MakeDddwReadsEmptyListsAndLeavesSharedOnes) {
    auto& h = window_->dw_1.grid();
    h.setTransaction(sqlca_.get());
    // The header's drop-downs are read through the transaction set just before; each branch list
    // holds both inserted branches.
    EXPECT_EQ(window_->dw_1.uf_make_dddw(), 1);
    ASSERT_NE(h.getChild("branch_no").valueOr(nullptr), nullptr);
    EXPECT_EQ(h.getChild("branch_no").value()->rowCount(), 2);
    EXPECT_EQ(h.getChild("d_branch_no").value()->rowCount(), 2);
}

}  // namespace
}  // namespace host::app::testing
