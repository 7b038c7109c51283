// The supplier result printed on landscape pages: every cell once, inside the
// page, numbers and codes on one line in the printed type, the heading (the
// supplier and the period) on every page; a grid too wide for one page
// splits into bands that repeat the item code; an item's name and size stay
// on one line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "gui/grid_model.h"
#include "gui/grid_page_print.h"
#include "gui/print_columns.h"
#include "gui/print_preview.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/grid_control.h"
#include "tests/gui/gui_test_env.h"

using host::db::kSqlOk;

namespace {

namespace fs = std::filesystem;

class GridPagePrint : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        auto opened = host::db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        tx_ = std::move(opened).valueOr(nullptr);
        ASSERT_EQ(schema::create(*tx_), kSqlOk);
        // 45 items with long names and amounts of up to nine digits.
        ASSERT_EQ(tx_->executeScript(R"SQL(
            INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', '总店');
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45)
            INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no)
            SELECT printf('6901%09d', i), printf('%06d', i),
                   '进口特级优质纯牛奶礼盒装二十四盒' || i, '箱' FROM n;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45)
            INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, avg_inprice, init_qty,
                init_amt, in_qty, in_price, in_amt, rtn_qty, rtn_amt, out_qty, out_price,
                out_amt, settle_qty, settle_amt)
            SELECT 'S001', '000001', printf('6901%09d', i), '202611', 11.7 * i, 1000 * i,
                   117000.5 * i, 20000 * i, 11.7, 234000 * i, -5, -58.5, 19000 * i, 13.25,
                   251750.75 * i, 2000 * i, 2234567.89 * i FROM n;
        )SQL"),
                  kSqlOk)
            << tx_->sqlerrtext();
        auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &views_);
        ASSERT_TRUE(grid->setDefinition("st_d_sup_fifo"));
        grid->setTransaction(tx_.get());
        ASSERT_EQ(grid->retrieve({host::Value("S001"), host::Value("202611")}), 45)
            << grid->lastError();
        dw_.attach(std::move(grid));
    }

    // Prints into a PDF and checks every cell: painted once per band that
    // holds its column, inside the page, numbers and codes unbroken.
    gui::GridPagePrint printChecked(gui::GridModel& model) {
        const fs::path pdf =
            fs::temp_directory_path() / ("jxc_grid_pages_" + std::to_string(::getpid()) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        const QRect page(QPoint(0, 0),
                         printer.pageLayout().paintRectPixels(printer.resolution()).size());
        std::map<std::pair<int, int>, int> painted;
        struct Cell {
            QRect box;
            QString text;
        };
        std::vector<Cell> unbreakable;
        int headings = 0;
        gui::GridPageObserver observer;
        observer.cell = [&](int, int row, int column, const QRect& box, const QString& text) {
            ++painted[std::make_pair(row, column)];
            EXPECT_TRUE(page.contains(box.adjusted(1, 1, -1, -1)))
                << "row " << row << " column " << column << " outside the page";
            const bool wraps = text.contains(QChar(' ')) ||
                               std::any_of(text.begin(), text.end(),
                                           [](QChar c) { return c.unicode() >= 0x2E80; });
            if (!wraps && !text.isEmpty()) unbreakable.push_back({box, text});
        };
        observer.pageTop = [&](int, const QStringList& heading) {
            ++headings;
            EXPECT_EQ(heading, heading_);
        };
        const gui::GridPagePrint out = gui::paintGridPages(model, heading_, printer, observer);
        EXPECT_GT(out.pages, 0);
        EXPECT_EQ(headings, out.pages);
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                int bands = 0;
                for (const auto& band : out.bandColumns)
                    bands += static_cast<int>(std::count(band.begin(), band.end(), c));
                EXPECT_EQ(painted[std::make_pair(r, c)], bands) << "row " << r << " column " << c;
            }
        // A number or code fits its box on one line in the printed type (the
        // bold totals row included, measured bold).
        const QFontMetricsF fm(gui::printFont(out.pointSize, true), &printer);
        for (const Cell& cell : unbreakable)
            EXPECT_LE(fm.horizontalAdvance(cell.text), cell.box.width())
                << cell.text.toStdString() << " is broken";
        fs::remove(pdf);
        return out;
    }

    host::dataview::Registry views_{JXC_SOURCE_DIR};
    std::unique_ptr<host::db::Transaction> tx_;
    host::ui::GridControl dw_{"dw_jxc"};
    QStringList heading_{QStringLiteral("[S001]甲供应商"),
                         QStringLiteral("结算期间：202611　2026-11-01 至 2026-11-30")};
};

// The settlement's columns on landscape pages in type no smaller than the
// readable floor: where they do not fit at it, they continue in a second band
// of pages (every row printed once a band), not in smaller type.
TEST_F(GridPagePrint, TheResultPrintsInReadableTypeOnLandscapePages) {
    gui::GridModel model(dw_);
    const gui::GridPagePrint out = printChecked(model);
    EXPECT_GE(out.pointSize, gui::kSmallestPrintType);
    ASSERT_GE(out.bands, 1);
    EXPECT_LE(out.bands, 2);
    if (out.bands > 1) {
        EXPECT_EQ(out.pointSize, gui::kSmallestPrintType);
    }
    EXPECT_EQ(out.rows, model.rowCount() * out.bands);
    model.detach();
}

// Names like the demo's, an item's name and its size: each on one line in
// the printed type, not broken between the name and the size.
TEST_F(GridPagePrint, AnItemsNameAndSizeStayOnOneLine) {
    const QString name = QStringLiteral("清源沐浴露 720ml");
    for (long r = 1; r <= dw_.grid().rowCount(); ++r)
        dw_.grid().setItem(r, "item_name", host::Value(name.toStdString()));
    gui::GridModel model(dw_);
    int column = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.columnName(c) == "item_name") column = c;
    ASSERT_GE(column, 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const fs::path pdf =
        fs::temp_directory_path() / ("jxc_grid_names_" + std::to_string(::getpid()) + ".pdf");
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    std::vector<QRect> boxes;
    gui::GridPageObserver observer;
    observer.cell = [&](int, int row, int c, const QRect& box, const QString& text) {
        if (c == column && text == name && !model.isTotalsRow(row)) boxes.push_back(box);
    };
    const gui::GridPagePrint out = gui::paintGridPages(model, heading_, printer, observer);
    ASSERT_EQ(static_cast<int>(boxes.size()), dw_.grid().rowCount());
    const QFontMetricsF fm(gui::printFont(out.pointSize), &printer);
    for (const QRect& box : boxes) EXPECT_LE(fm.horizontalAdvance(name), box.width());
    fs::remove(pdf);
    model.detach();
}

TEST_F(GridPagePrint, TooManyColumnsSplitIntoBandsThatRepeatTheCode) {
    // Nearly every hidden column of the result shown: 35 columns.
    for (const char* c :
         {"sale_cost", "sale_profit_tax", "sale_profit", "start_date", "end_date", "memo", "other1",
          "other2", "other3", "other1_qty", "other1_amt", "other2_qty", "other2_amt", "other3_qty",
          "other3_amt", "flag", "item_size"})
        ASSERT_EQ(dw_.grid().modify(std::string(c) + ".visible=1"), "") << c;
    gui::GridModel model(dw_);
    const gui::GridPagePrint out = printChecked(model);
    ASSERT_GT(out.bands, 1);
    EXPECT_EQ(out.pointSize, gui::kSmallestPrintType);
    int item = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.columnName(c) == "item_no") item = c;
    ASSERT_GE(item, 0);
    for (const auto& band : out.bandColumns)
        EXPECT_NE(std::find(band.begin(), band.end(), item), band.end());
    model.detach();
}

}  // namespace
