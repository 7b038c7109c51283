// The Qt halves of the host's choice dialogs: what they show and what they
// answer. With JXC_SCREENSHOT_DIR set, the generic choice dialog is saved
// there as choose_code.png.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "gui/dialog_choose_code.h"
#include "gui/dialog_item_choose.h"
#include "gui/dialog_supcust.h"
#include "gui_test_env.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/grid_control.h"

using host::db::kSqlOk;

namespace gui::testing {
namespace {

using host::Value;

// Four orders, all of supplier S001, differing only in status, sheet number and valid date, so the
// filter alone decides which rows the dialog shows.
host::app::ChooseCodeRequest orders() {
    host::app::ChooseCodeRequest r;
    r.title = "通用选择";
    r.keyColumn = "sheet_no";
    r.returnColumn = "sheet_no";
    r.columns = {"order_status1", "sheet_no", "sup_no",    "oper_date",
                 "total_amount",  "oper_id",  "valid_date"};
    // Each row's values follow the order of r.columns; date, amount and operator are the same for
    // every row.
    auto row = [](const char* status, const char* sheet, const char* sup, const char* valid) {
        return std::vector<Value>{Value(status),
                                  Value(sheet),
                                  Value(sup),
                                  Value("2026-03-10 08:00:00"),
                                  Value(*host::Decimal::parse("1280.5")),
                                  Value("0001"),
                                  Value(valid)};
    };
    r.rows = {row("未进货", "PO202603100001", "S001", "2026-03-31 00:00:00"),
              row("全部进货", "PO202603100002", "S001", "2026-03-31 00:00:00"),
              row("部分进货", "PO202603110003", "S001", "2026-03-20 00:00:00"),
              row("未进货", "PO202603010004", "S001", "2026-03-05 00:00:00")};
    // Traced with the test's clock at 2026-03-14, RelativeDate gives 2026-03-13: PO…0001 (valid
    // 03-31, 未进货) stays, PO…0002 is fully received and drops, PO…0003 (valid 03-20) stays, PO…0004
    // (valid 03-05) is too old, leaving two rows.
    r.filter = "date(valid_date)  >= RelativeDate(today(), -1) and (order_status1 <> '全部进货')";
    // Headings of order_status1 and sup_no are renamed; they land at table columns 0 and 2 because
    // the table keeps the order of r.columns.
    r.modify = "order_status1_t.text='订单状态' sup_no_t.text='供应商' sheet_no.width='600'";
    return r;
}

TEST(HostDialogsTest, ChooseCodeShowsTheFilteredRowsWithTheirHeadings) {
    application();
    // The clock lambda supplies today() for the filter; without a fixed time the filtered row
    // count would drift with the real date.
    ChooseCodeDialog dialog(orders(), [] { return *host::DateTime::parse("2026-03-14 10:30:00"); });
    auto* table = dialog.table();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("订单状态"));
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("供应商"));
    // Row 1 of the table is the second surviving order, PO202603110003, not the third request row.
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("PO202603110003"));
    table->selectRow(1);
    // The answer begins with the return column's value and a '^' separator; the sheet number is 14
    // characters, so 15 takes it and the separator.
    EXPECT_EQ(dialog.answer().substr(0, 15), "PO202603110003^");
    if (const char* dir = std::getenv("JXC_SCREENSHOT_DIR")) {
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(QString::fromUtf8(dir) + "/choose_code.png"));
    }
}

// Each test gets a fresh in-memory database with one supplier S001, two customers C001 and C002,
// and two items whose mnemonics SPY and SPE share a prefix.
class DialogDbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        application();
        auto opened = host::db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        sqlca_ = std::move(opened).valueOr(nullptr);
        ASSERT_EQ(schema::create(*sqlca_), kSqlOk);
        ASSERT_EQ(sqlca_->executeScript(
                      "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
                      "('S001', 'S', '供应商一'), ('C001', 'C', '客户一'), ('C002', 'C', '客户二');"
                      "INSERT INTO bi_t_item_info (item_no, item_name, py_str, price, sale_price) "
                      "VALUES ('I001', '商品一', 'SPY', 2, 3), ('I002', '商品二', 'SPE', 5, 8);"),
                  kSqlOk);
    }
    std::unique_ptr<host::db::Transaction> sqlca_;
};

TEST_F(DialogDbTest, SupcustSearchesTheRequestedSort) {
    // Asking for sort C with key supcust_no, a search for 客户二 must find only C002 and answer its
    // code and name joined by '^'; S001 is not of that sort.
    SupcustDialog dialog(*sqlca_, {"通用选择供应商信息", "C", "supcust_no"});
    dialog.searchBox()->setText(QStringLiteral("客户二"));
    EXPECT_EQ(dialog.answer(), "C002^客户二");
}

TEST_F(DialogDbTest, ItemChoiceAddsThePickedItemsToTheGrid) {
    host::dataview::Registry views(JXC_SOURCE_DIR);
    host::ui::GridControl dw("dw_2");
    auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &views);
    ASSERT_TRUE(grid->setDefinition(std::string("ic_d_inout_pifrom_detail")));
    dw.attach(std::move(grid));
    host::app::pub_s_dwobject target;
    target.dw_control = &dw;
    ItemChooseDialog dialog(*sqlca_, target);
    // Searching the lowercase "sp" by mnemonic is expected to match both uppercase mnemonics, so
    // both items are listed.
    dialog.searchBy()->setCurrentIndex(4);  // mnemonic
    dialog.searchBox()->setText(QStringLiteral("sp"));
    auto* table = dialog.findChild<QTableWidget*>();
    ASSERT_EQ(table->rowCount(), 2);
    table->selectAll();
    // addPicked answers the selected codes joined by '|' and appends them to the target grid in
    // table order, so row 2 holds I002.
    EXPECT_EQ(dialog.addPicked(), "I001|I002");
    EXPECT_EQ(dw.grid().rowCount(), 2);
    EXPECT_EQ(dw.grid().getItemString(2, "item_name"), "商品二");
}

// By keyboard: the dialog opens in its search field; Enter takes the one
// item a search leaves; among several it goes down into the list (nothing is
// taken, the dialog stays), where Enter takes the current row. Before, Enter
// closed the dialog and added nothing, without a word.
TEST_F(DialogDbTest, ItemChoiceByKeyboard) {
    host::dataview::Registry views(JXC_SOURCE_DIR);
    host::ui::GridControl dw("dw_2");
    auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &views);
    ASSERT_TRUE(grid->setDefinition(std::string("ic_d_inout_pifrom_detail")));
    dw.attach(std::move(grid));
    host::app::pub_s_dwobject target;
    target.dw_control = &dw;
    // Runs once where the search leaves only I002 and once where "I00" leaves both items, each
    // with a fresh dialog over the same grid.
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "several left" : "one left");
        ItemChooseDialog dialog(*sqlca_, target);
        dialog.show();
        dialog.activateWindow();
        // The dialog must become the active window before focus is checked, since keys go to the
        // focused widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(QApplication::focusWidget(), dialog.searchBox());
        QTest::keyClicks(dialog.searchBox(), several ? "I00" : "I002");
        QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
        if (several) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), dialog.list());
            // From the list's first row, Down moves to I002, so both passes must end with the same
            // single pick.
            QTest::keyClick(dialog.list(), Qt::Key_Down);
            QTest::keyClick(dialog.list(), Qt::Key_Return);
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.picked(), std::vector<std::string>{"I002"});
    }
}

}  // namespace
}  // namespace gui::testing
