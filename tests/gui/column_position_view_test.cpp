// A column moved in the layout set-up, as the desktop program shows it: the
// operator selects the custom code in the rendered set-up, presses "下移" and
// "保存"; once the template is applied to the result grid, the desktop grid
// shows the name before the custom code, and the print preview prints them
// in that order.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <filesystem>
#include <memory>

#include "gui/grid_model.h"
#include "gui/grid_page_print.h"
#include "gui/grid_view.h"
#include "gui/response_dialog.h"
#include "gui/window_view.h"
#include "host/app/sheet_setup.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/grid_control.h"
#include "host/ui/scripted_ui.h"
#include "tests/gui/item_grid_fixture.h"

namespace {

using host::Value;
namespace fs = std::filesystem;

class ColumnPositionView : public gui::testing::ItemGridTest {
  protected:
    ColumnPositionView() : ItemGridTest("2026-11-25 10:00:00") {}

    // Each row with a custom code and a name, the columns the set-up moves.
    void fillRow(host::dataview::ResultGrid& grid, long row, const std::string& item) override {
        grid.setItem(row, "item_subno", Value("A" + item));
        grid.setItem(row, "item_name", Value("商品" + item));
    }

    // The headings of a model's columns, left to right.
    static std::vector<std::string> headings(const QAbstractItemModel& model,
                                             const std::vector<int>& columns) {
        std::vector<std::string> out;
        for (int c : columns)
            out.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    }
    // Where `text` stands among `list`; -1 when absent.
    static int place(const std::vector<std::string>& list, const std::string& text) {
        auto at = std::find(list.begin(), list.end(), text);
        return at == list.end() ? -1 : static_cast<int>(at - list.begin());
    }
    // The headings as the desktop grid shows them, left to right on screen.
    static std::vector<std::string> shownHeadings(gui::GridView& view) {
        QHeaderView* header = view.table()->horizontalHeader();
        std::vector<int> columns;
        for (int v = 0; v < header->count(); ++v) columns.push_back(header->logicalIndex(v));
        return headings(*view.table()->model(), columns);
    }
};

TEST_F(ColumnPositionView, AColumnMovedInTheSetUpShowsInItsNewPlace) {
    gui::GridView view(dw_);
    view.resize(1200, 300);
    view.show();
    QApplication::processEvents();
    std::vector<std::string> before = shownHeadings(view);
    ASSERT_GE(place(before, "商品名称"), 0);
    EXPECT_EQ(place(before, "商品名称"), place(before, "自定义码") + 1);

    // The operator: the custom code's line selected, "下移", "保存".
    host::app::pub_w_sheet_setup setup(context_);
    ASSERT_TRUE(setup.open(sheetSetupParam()));
    gui::ResponseDialog dialog(setup);
    dialog.show();
    QApplication::processEvents();
    auto* lines = dialog.findChild<QTableView*>("dw_1");
    ASSERT_NE(lines, nullptr);
    int subno = -1;
    for (int r = 0; r < lines->model()->rowCount(); ++r)
        if (lines->model()->index(r, 0).data().toString() == QStringLiteral("item_subno"))
            subno = r;
    ASSERT_GE(subno, 0);
    lines->setCurrentIndex(lines->model()->index(subno, 1));
    QApplication::processEvents();
    auto* down = dialog.findChild<QPushButton*>("cb_down");
    auto* save = dialog.findChild<QPushButton*>("cb_ok");
    ASSERT_NE(down, nullptr);
    ASSERT_NE(save, nullptr);
    down->click();
    QApplication::processEvents();
    EXPECT_EQ(lines->model()->index(subno, 0).data().toString().toStdString(), "item_name");
    EXPECT_EQ(lines->model()->index(subno + 1, 0).data().toString().toStdString(), "item_subno");
    save->click();
    QApplication::processEvents();
    ASSERT_FALSE(setup.isOpen());
    EXPECT_EQ(setup.returnValue().toString(), "1");

    // The window applies the saved positions to its grid (modify of x).
    auto x = [&](const char* column) {
        return sqlca_
            ->selectValue(
                "SELECT x FROM sys_t_sheet_detail_info WHERE main_name = '供应商代销结算' AND "
                "template_name = '缺省' AND column_code = :c",
                {{"c", Value(column)}})
            .value()
            .value_or(host::Value())
            .toString();
    };
    ASSERT_EQ(dw_.grid().modify(std::string("item_name.x=") + x("item_name") +
                                " item_subno.x=" + x("item_subno")),
              "");
    view.sync();
    QApplication::processEvents();
    const std::vector<std::string> after = shownHeadings(view);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(place(after, "商品名称"), place(before, "自定义码"));
    EXPECT_EQ(place(after, "自定义码"), place(before, "商品名称"));
    EXPECT_EQ(place(after, "商品编码"), place(before, "商品编码"));
    // The cells moved with their headings.
    const int nameColumn = view.table()->horizontalHeader()->logicalIndex(place(after, "商品名称"));
    EXPECT_EQ(view.table()->model()->index(0, nameColumn).data().toString().toStdString(),
              "商品I001");

    // The print preview prints the columns in the grid's order.
    gui::GridModel model(dw_);
    const fs::path pdf =
        fs::temp_directory_path() / ("jxc_column_position_" + std::to_string(::getpid()) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    const gui::GridPagePrint printed =
        gui::paintGridPages(model, {QStringLiteral("[S001]甲供应商")}, printer);
    ASSERT_GT(printed.pages, 0);
    std::vector<int> order;
    for (const auto& band : printed.bandColumns)
        for (int c : band)
            if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    const std::vector<std::string> preview = headings(model, order);
    EXPECT_LT(place(preview, "商品名称"), place(preview, "自定义码"));
    EXPECT_GE(place(preview, "商品名称"), 0);
    fs::remove(pdf);
}

}  // namespace
