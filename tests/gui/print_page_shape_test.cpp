// The shape of a report's printed pages over the widths and lengths that
// made poor pages: a report a column or two too wide for the page at 7 pt
// goes on one band with narrower gaps, and where its columns must continue on
// following pages, no such page holds fewer than three columns beside the
// repeated ones while the page can give it more; a last page never holds the
// totals alone, whether the layout is paged by its builder (a grouped list)
// or by the print run (a cross table).

#include <gtest/gtest.h>

#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "gui/print_columns.h"
#include "gui/report_print.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "tests/gui/gui_test_env.h"
#include "tests/gui/recording_printer.h"

namespace {

using host::dataview::LineKind;
using host::dataview::ReportLine;

// A report over `rows` generated rows: `texts` text columns (a code, a
// name, ...) then `figures` columns of amounts; grouped by the first text
// with a subtotal when `grouped`, and a totals line.
class Generated {
  public:
    Generated(int texts, int figures, int rows, bool grouped) {
        auto opened = host::db::Transaction::connect(":memory:");
        EXPECT_TRUE(opened.ok()) << opened.message();
        tx_ = std::move(opened).valueOr(nullptr);
        std::string columns, select, yaml;
        for (int c = 1; c <= texts + figures; ++c) {
            char name[8];
            std::snprintf(name, sizeof name, "c%02d", c);
            const bool text = c <= texts;
            columns += std::string(c > 1 ? ", " : "") + name;
            select += std::string(c > 1 ? ", " : "") +
                      (text ? (c == 1 ? "'A' || (i / 7)" : "'商品名称 ' || (i % 9) || ' 号'")
                            : "(i * " + std::to_string(c) + ") + 1234567.25");
            yaml += std::string("  - {name: ") + name +
                    ", type: " + (text ? "char(40)" : "decimal(2)") + ", label: 第" +
                    std::to_string(c) + "列" + (text ? "}" : ", format: \"#,##0.00\"}") + "\n";
        }
        EXPECT_EQ(tx_->executeScript("CREATE TABLE g (" + columns +
                                     "); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < " +
                                     std::to_string(rows) + ") INSERT INTO g SELECT " + select +
                                     " FROM n WHERE " + std::to_string(rows) + " > 0;"),
                  host::db::kSqlOk)
            << tx_->sqlerrtext();
        if (tx_->inTransaction()) {
            EXPECT_EQ(tx_->commit(), host::db::kSqlOk);
        }
        char last[8];
        std::snprintf(last, sizeof last, "c%02d", texts + figures);
        std::string def = "name: t_gen\ntitle: 生成报表\nsql: SELECT " + columns +
                          " FROM g ORDER BY c01\ncolumns:\n" + yaml +
                          "computed:\n  - {name: t_sum, expression: \"sum(" + std::string(last) +
                          " for all)\", band: summary, format: \"#,##0.00\"}\n";
        if (grouped) {
            def += "  - {name: g_sum, expression: \"sum(" + std::string(last) +
                   " for group 1)\", band: \"group:1\", format: \"#,##0.00\"}\n"
                   "groups:\n  - {by: [c01], trailer: [g_sum]}\n";
        }
        auto loaded = host::dataview::loadDefinition(def, "t_gen.yaml");
        EXPECT_TRUE(loaded) << loaded.message();
        grid_ = std::make_unique<host::dataview::ResultGrid>(std::move(loaded).valueOr(nullptr));
        grid_->setTransaction(tx_.get());
        EXPECT_EQ(grid_->retrieve(), rows) << grid_->lastError();
    }
    host::dataview::ResultGrid& grid() { return *grid_; }

  private:
    std::unique_ptr<host::db::Transaction> tx_;
    std::unique_ptr<host::dataview::ResultGrid> grid_;
};

// The columns beside the leading ones that every band repeats.
size_t beside(const gui::PrintBand& band, const std::vector<gui::PrintBand>& bands) {
    std::set<size_t> everywhere(band.columns.begin(), band.columns.end());
    for (const gui::PrintBand& other : bands) {
        std::set<size_t> both;
        for (size_t c : other.columns)
            if (everywhere.count(c)) both.insert(c);
        everywhere = both;
    }
    return band.columns.size() - (bands.size() > 1 ? everywhere.size() : 0);
}

// Over every page width from a narrow page to a wide one: never a band of
// fewer than three columns beside the repeated ones while the band before
// could spare one, and a table a little too wide at 7 pt with the usual gaps
// goes on one band with narrower ones.
TEST(PrintPageShape, NoBandOfALoneColumnAtAnyPageWidth) {
    gui::testing::application();
    Generated report(3, 18, 30, true);
    gui::testing::RecordingPrinter printer;
    host::dataview::LayoutOptions options;
    options.readDetailsFromGrid = true;
    const auto layout = host::dataview::buildReportLayout(report.grid(), options);
    const gui::PrintColumnNeeds needs(layout, &printer);
    const int wide = printer.pageLayout().paintRectPixels(printer.resolution()).width() * 3;
    int narrowed = 0, banded = 0, usualGap = 0, short_ = 0;
    for (int width = wide; width > wide / 12; width -= std::max(1, wide / 600)) {
        const gui::PrintColumns plan = needs.plan(width);
        if (plan.bands.size() == 1) {
            if (plan.pointSize == gui::kSmallestPrintType && usualGap > 0 && plan.gap < usualGap)
                ++narrowed;
            if (plan.pointSize == gui::kSmallestPrintType && usualGap == 0) usualGap = plan.gap;
            continue;
        }
        ++banded;
        EXPECT_EQ(plan.pointSize, gui::kSmallestPrintType);
        for (size_t b = 0; b < plan.bands.size(); ++b) {
            const gui::PrintBand& band = plan.bands[b];
            // Every band fits its page.
            EXPECT_LE(std::accumulate(band.widths.begin(), band.widths.end(), 0), width + 1);
            if (beside(band, plan.bands) >= gui::kFewestBandColumns) continue;
            // A short band only where the page gives no more: the band before
            // it holds no column to spare (the first is short only on a page
            // that holds no band of more).
            size_t most = 0;
            for (const gui::PrintBand& other : plan.bands)
                most = std::max(most, beside(other, plan.bands));
            const size_t before = b > 0 ? beside(plan.bands[b - 1], plan.bands) : most;
            EXPECT_LE(before, gui::kFewestBandColumns)
                << "width " << width << ": a band of " << beside(band, plan.bands)
                << " columns beside the repeated ones after one of " << before;
            ++short_;
        }
    }
    EXPECT_GT(narrowed, 0) << "no table went on one band with narrower gaps";
    EXPECT_GT(banded, 0) << "no table needed bands";
    EXPECT_GT(short_, 0) << "no page so narrow that a band stays short";
}

// What a print run painted: per page, the kinds of lines on it.
std::map<int, std::vector<LineKind>> printedLines(host::dataview::ResultGrid& grid) {
    gui::testing::RecordingPrinter printer;
    printer.setPageOrientation(QPageLayout::Portrait);
    std::map<int, std::vector<LineKind>> pages;
    gui::PrintObserver observer;
    observer.line = [&](size_t, int page, const QRect&, const ReportLine& line) {
        pages[page].push_back(line.kind);
    };
    const gui::ReportPrint done = gui::printReport(grid, printer, observer);
    EXPECT_GT(done.pages, 0);
    for (int p = 1; p <= done.pages; ++p) pages[p];
    return pages;
}

bool holdsALine(const std::vector<LineKind>& kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [](LineKind k) {
        return k == LineKind::Detail || k == LineKind::GroupHeader;
    });
}

// Over every length of a list from one page to three: the last page holds
// lines of its own beside the totals (the last two go over with them).
TEST(PrintPageShape, TheLastPageIsNeverTheTotalsAlone) {
    gui::testing::application();
    for (const bool grouped : {false, true}) {
        int paged = 0;
        for (int rows = 1; rows <= 150; ++rows) {
            SCOPED_TRACE((grouped ? "grouped, " : "") + std::to_string(rows) + " rows");
            Generated report(2, 3, rows, grouped);
            const auto pages = printedLines(report.grid());
            ASSERT_FALSE(pages.empty());
            const auto& last = pages.rbegin()->second;
            EXPECT_TRUE(holdsALine(last)) << "the last page holds only totals";
            EXPECT_NE(std::find(last.begin(), last.end(), LineKind::Summary), last.end())
                << "the totals are not on the last page";
            // Every line printed once, in its order.
            size_t details = 0;
            for (const auto& [page, kinds] : pages)
                details +=
                    static_cast<size_t>(std::count(kinds.begin(), kinds.end(), LineKind::Detail));
            EXPECT_EQ(details, static_cast<size_t>(rows));
            paged += pages.size() > 1 ? 1 : 0;
            if (HasFailure()) return;
        }
        EXPECT_GT(paged, 0) << "no list ran onto a second page";
    }
}

// A cross table is paged as it is printed: its last page too holds lines
// beside the totals line.
TEST(PrintPageShape, ACrossTablesLastPageIsNeverItsTotalsAlone) {
    gui::testing::application();
    for (int rows = 20; rows <= 140; ++rows) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        auto opened = host::db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok());
        auto tx = std::move(opened).valueOr(nullptr);
        ASSERT_EQ(tx->executeScript("CREATE TABLE x (k, d, q); WITH RECURSIVE n(i) AS (SELECT 1 "
                                    "UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(rows) +
                                    ") INSERT INTO x SELECT 'K' || substr('000' || i, -3), "
                                    "CASE WHEN i % 2 = 0 THEN '+' ELSE '-' END, i FROM n;"),
                  host::db::kSqlOk);
        if (tx->inTransaction()) {
            ASSERT_EQ(tx->commit(), host::db::kSqlOk);
        }
        auto loaded = host::dataview::loadDefinition(
            "name: t_cross\ntitle: 交叉表\nsql: SELECT k, d, q FROM x\ncolumns:\n"
            "  - {name: k, type: char(6), label: 编码}\n  - {name: d, type: char(1)}\n"
            "  - {name: q, type: decimal(2), label: 数量}\n"
            "crosstab:\n  rows: [k]\n  columns: d\n  column_title: \"if(d = '+', '入库', "
            "'出库')\"\n  values:\n    - {name: q, expression: \"sum(q)\", label: 数量}\n"
            "  totals: [q]\n  grand_total_title: 合计：\n",
            "t_cross.yaml");
        ASSERT_TRUE(loaded) << loaded.message();
        host::dataview::ResultGrid grid(std::move(loaded).valueOr(nullptr));
        grid.setTransaction(tx.get());
        ASSERT_EQ(grid.retrieve(), rows) << grid.lastError();
        const auto pages = printedLines(grid);
        EXPECT_TRUE(holdsALine(pages.rbegin()->second)) << "the last page holds only totals";
        if (HasFailure()) return;
    }
}

}  // namespace
