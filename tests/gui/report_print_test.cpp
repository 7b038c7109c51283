// Printing a grouped report of 100,000 lines into a PDF: every line reaches a
// page once, inside the page, the pages are numbered 1..N, and the group
// subtotals and the grand total are printed. A report of 32 columns fits the
// page without a text running into the next column.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gui/report_print.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "tests/gui/gui_test_env.h"
#include "tests/host/dataview/report_fixture.h"

using host::db::kSqlOk;

namespace {

namespace fs = std::filesystem;
using host::dataview::LineKind;
using host::dataview::ReportLine;

constexpr long kRows = 100000;
constexpr int kBranches = 7;

// Counts the page objects of a PDF file.
int pdfPages(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    const std::string mark = "/Type /Page";
    for (size_t at = pdf.find(mark); at != std::string::npos; at = pdf.find(mark, at + 1))
        if (at + mark.size() < pdf.size() && pdf[at + mark.size()] != 's') ++pages;
    return pages;
}

// "#,##0.00" of an amount in hundredths.
std::string money(long hundredths) {
    std::string whole = std::to_string(hundredths / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(static_cast<size_t>(at), ",");
    char cents[8];
    std::snprintf(cents, sizeof cents, ".%02ld", hundredths % 100);
    return whole + cents;
}

TEST(ReportPrintTest, AHundredThousandLinesPrintEachOnceOnNumberedPages) {
    gui::testing::application();
    auto opened = host::db::Transaction::connect(":memory:");
    ASSERT_TRUE(opened.ok()) << opened.message();
    auto tx = std::move(opened).valueOr(nullptr);
    ASSERT_EQ(tx->executeScript(R"SQL(
        CREATE TABLE t (branch_no TEXT, item_no TEXT, qty NUMERIC);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
        INSERT INTO t SELECT printf('%04d', i % 7), printf('I%06d', i), (i % 13) + 0.25 FROM n;
    )SQL"),
              kSqlOk)
        << tx->sqlerrtext();
    if (tx->inTransaction()) {
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    auto loaded = host::dataview::loadDefinition(R"Y(
name: t_print
title: 出库明细
sql: SELECT branch_no, item_no, qty FROM t ORDER BY branch_no, item_no
columns:
  - {name: branch_no, type: char(6), label: 仓库, suppress: true}
  - {name: item_no, type: char(13), label: 商品}
  - {name: qty, type: decimal(4), label: 数量, format: "#,##0.00"}
computed:
  - {name: c_group_qty, expression: "sum(qty for group 1)", band: "group:1", format: "#,##0.00"}
totals:
  - {name: c_total_qty, expression: "sum(qty for all)", format: "#,##0.00"}
groups:
  - {by: [branch_no], trailer: [c_group_qty]}
)Y",
                                                 "t_print.yaml");
    ASSERT_TRUE(loaded) << loaded.message();
    auto def = std::move(loaded).valueOr(nullptr);
    host::dataview::ResultGrid grid(def);
    grid.setTransaction(tx.get());
    ASSERT_EQ(grid.retrieve(), kRows) << grid.lastError();

    const fs::path pdf =
        fs::temp_directory_path() / ("jxc_report_print_" + std::to_string(::getpid()) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    const QRect page(QPoint(0, 0),
                     printer.pageLayout().paintRectPixels(printer.resolution()).size());

    std::vector<int> printed(static_cast<size_t>(kRows) + 1, 0);  // per grid row
    std::map<int, long> linesOnPage;
    std::vector<QString> feet;
    std::vector<std::string> trailers, summaries;
    long observed = 0, outside = 0, outOfOrder = 0;
    size_t lastIndex = 0;
    int lastPage = 0;
    gui::PrintObserver observer;
    observer.line = [&](size_t index, int pageNo, const QRect& box, const ReportLine& line) {
        if (observed > 0 && index <= lastIndex) ++outOfOrder;
        if (pageNo < lastPage) ++outOfOrder;
        lastIndex = index;
        lastPage = pageNo;
        ++observed;
        ++linesOnPage[pageNo];
        if (!page.contains(box)) ++outside;
        if (line.kind == LineKind::Detail && line.row >= 1 && line.row <= kRows)
            ++printed[static_cast<size_t>(line.row)];
        if (line.kind == LineKind::GroupTrailer) trailers.push_back(line.cells[2].shown());
        if (line.kind == LineKind::Summary) summaries.push_back(line.cells[2].shown());
    };
    observer.pageFoot = [&](int pageNo, const QString& text) {
        feet.push_back(text);
        EXPECT_EQ(pageNo, static_cast<int>(feet.size()));
    };

    const gui::ReportPrint done = gui::printReport(grid, printer, observer);

    // Every grid row on exactly one detail line, in order, inside its page.
    long missing = 0, twice = 0;
    for (long r = 1; r <= kRows; ++r) {
        missing += printed[static_cast<size_t>(r)] == 0;
        twice += printed[static_cast<size_t>(r)] > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(done.lines, observed);

    // Pages 1..N, each with lines, each with its number at the foot.
    ASSERT_GT(done.pages, 100);
    ASSERT_EQ(feet.size(), static_cast<size_t>(done.pages));
    for (int p = 1; p <= done.pages; ++p) {
        EXPECT_EQ(feet[static_cast<size_t>(p - 1)],
                  QStringLiteral("第 %1 页 / 共 %2 页").arg(p).arg(done.pages));
        EXPECT_GT(linesOnPage[p], 0) << "page " << p;
    }
    EXPECT_EQ(static_cast<int>(linesOnPage.size()), done.pages);
    EXPECT_EQ(pdfPages(pdf), done.pages);

    // The subtotals of the seven branches and the grand total:
    // sum of (i % 13) + 0.25 over i = 1..100,000 is 599,986 + 25,000.
    std::vector<std::string> want(kBranches);
    for (int b = 0; b < kBranches; ++b) {
        long units = 0;  // hundredths
        for (long i = 1; i <= kRows; ++i)
            if (i % kBranches == b) units += (i % 13) * 100 + 25;
        want[static_cast<size_t>(b)] = money(units);
    }
    EXPECT_EQ(trailers, want);
    EXPECT_EQ(summaries, std::vector<std::string>{"624,986.00"});

    fs::remove(pdf);
}

// A report of 32 columns, texts long and short, on a landscape page: the type
// gets smaller, every text stays inside its column whole (a long name as a
// number: the columns that do not fit go into further bands, each with the
// leading name), and no two texts of a line overlap; the headings are on
// every page.
TEST(ReportPrintTest, AWideReportKeepsEachTextInsideItsColumn) {
    gui::testing::application();
    auto opened = host::db::Transaction::connect(":memory:");
    ASSERT_TRUE(opened.ok()) << opened.message();
    auto tx = std::move(opened).valueOr(nullptr);
    std::string columns, select, yaml;
    for (int c = 1; c <= 32; ++c) {
        char name[8];
        std::snprintf(name, sizeof name, "c%02d", c);
        columns += std::string(c > 1 ? ", " : "") + name;
        const bool text = c % 4 == 1;
        select += std::string(c > 1 ? ", " : "") +
                  (text ? "'商品名称很长很长的一种商品 ' || (i % 5) || ' 号 500ml'"
                        : "(i * " + std::to_string(c) + ") + 0.25");
        yaml += std::string("  - {name: ") + name +
                ", type: " + (text ? "char(40)" : "decimal(2)") + ", label: 第" +
                std::to_string(c) + "列" + (text ? "}" : ", format: \"#,##0.00\"}") + "\n";
    }
    ASSERT_EQ(tx->executeScript("CREATE TABLE w (" + columns +
                                "); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                "n WHERE i < 120) INSERT INTO w SELECT " +
                                select + " FROM n;"),
              kSqlOk)
        << tx->sqlerrtext();
    if (tx->inTransaction()) {
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    auto loaded = host::dataview::loadDefinition(
        "name: t_wide\ntitle: 宽报表\nsql: SELECT " + columns + " FROM w ORDER BY c01\ncolumns:\n" +
            yaml +
            "computed:\n  - {name: g_sum, expression: \"sum(c02 for group 1)\", band: \"group:1\", "
            "format: \"#,##0.00\"}\ngroups:\n  - {by: [c01], trailer: [g_sum]}\n",
        "t_wide.yaml");
    ASSERT_TRUE(loaded) << loaded.message();
    host::dataview::ResultGrid grid(std::move(loaded).valueOr(nullptr));
    grid.setTransaction(tx.get());
    ASSERT_EQ(grid.retrieve(), 120) << grid.lastError();

    const fs::path pdf =
        fs::temp_directory_path() / ("jxc_report_wide_" + std::to_string(::getpid()) + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));

    // The boxes painted on each line (by page and top), left to right.
    std::map<std::pair<int, int>, std::vector<QRect>> lines;
    std::map<int, int> headingsOnPage;
    long overflowing = 0, cut = 0, numbersCut = 0;
    gui::PrintObserver observer;
    observer.cell = [&](int page, size_t column, const QRect& box, int width, const QString& text,
                        const QRect&) {
        lines[{page, box.top()}].push_back(box);
        if (width > box.width()) ++overflowing;
        if (text.endsWith(QChar(0x2026))) ++(column % 4 == 0 ? cut : numbersCut);
        if (text == QStringLiteral("第1列") && column == 0) ++headingsOnPage[page];
    };
    std::vector<QString> feet;
    observer.pageFoot = [&](int, const QString& text) { feet.push_back(text); };
    const gui::ReportPrint done = gui::printReport(grid, printer, observer);
    ASSERT_GT(done.pages, 1);
    // The count of pages counts every band's pages.
    ASSERT_EQ(feet.size(), static_cast<size_t>(done.pages));
    EXPECT_EQ(feet.back(), QStringLiteral("第 %1 页 / 共 %1 页").arg(done.pages));
    EXPECT_EQ(overflowing, 0);
    EXPECT_EQ(cut, 0);         // the long names are whole, neither cut short nor run on
    EXPECT_EQ(numbersCut, 0);  // a number is never cut: the columns go into bands
    long overlaps = 0;
    for (auto& [at, boxes] : lines) {
        std::sort(boxes.begin(), boxes.end(),
                  [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        for (size_t i = 1; i < boxes.size(); ++i)
            if (boxes[i - 1].right() >= boxes[i].left()) ++overlaps;
    }
    EXPECT_EQ(overlaps, 0);
    for (int p = 1; p <= done.pages; ++p) EXPECT_EQ(headingsOnPage[p], 1) << "page " << p;
    fs::remove(pdf);
}

// The print of a report over the demo-like flow of the report tests.
class PrintedReport : public report_test::FlowReports {
  protected:
    struct Printed {
        gui::ReportPrint done;
        std::vector<std::pair<LineKind, ReportLine>> totals;  // subtotal and totals lines
        std::vector<QString> feet;
        std::vector<QString> subtitles;
        std::vector<host::dataview::ReportColumn> columns;
        // The texts painted on each line (by page and top): where each stands.
        std::map<std::pair<int, int>, std::vector<std::pair<QRect, QString>>> inks;
        int pageWidth = 0;
        int dotsPerMillimetre = 0;
    };
    Printed print(const std::string& view, const QString& subtitle) {
        gui::testing::application();
        Printed out;
        auto grid = march(view);
        EXPECT_TRUE(grid);
        if (!grid) return out;
        out.columns = host::dataview::buildReportLayout(*grid).columns;
        const fs::path pdf =
            fs::temp_directory_path() / ("jxc_report_flow_" + std::to_string(::getpid()) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        gui::PrintObserver observer;
        observer.line = [&](size_t, int, const QRect&, const ReportLine& line) {
            if (line.kind == LineKind::GroupTrailer || line.kind == LineKind::Summary)
                out.totals.emplace_back(line.kind, line);
        };
        observer.pageFoot = [&](int, const QString& text) { out.feet.push_back(text); };
        observer.subtitle = [&](int, const QString& text) { out.subtitles.push_back(text); };
        observer.cell = [&](int page, size_t, const QRect& box, int, const QString& text,
                            const QRect& ink) {
            out.inks[{page, box.top()}].emplace_back(ink, text);
        };
        out.pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();
        out.dotsPerMillimetre = static_cast<int>(printer.resolution() / 25.4);
        out.done = gui::printReport(*grid, printer, observer, subtitle);
        fs::remove(pdf);
        return out;
    }
    static size_t column(const Printed& p, const std::string& name) {
        for (size_t c = 0; c < p.columns.size(); ++c)
            if (p.columns[c].name == name) return c;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

// 库存台账, grouped by warehouse, printed as it is exported: each subtotal
// says whose it is (一店 小计：), the totals line 合计：; under the title the
// period it was retrieved for; at the foot "第 n 页 / 共 N 页".
TEST_F(PrintedReport, SubtotalsSayWhoseTheyAreAndThePagesTheirCount) {
    const QString period = QStringLiteral("起始日期：2024-03-01　截止日期：2024-03-31");
    const Printed p = print("ic_d_report_stock_detail", period);
    ASSERT_EQ(p.done.pages, 1);
    ASSERT_EQ(p.totals.size(), 3u);
    EXPECT_EQ(p.totals[0].second.cells[0].shown(), "一店 小计：");
    EXPECT_EQ(p.totals[1].second.cells[0].shown(), "总仓 小计：");
    EXPECT_EQ(p.totals[2].first, LineKind::Summary);
    EXPECT_EQ(p.totals[2].second.cells[0].shown(), "合计：");
    EXPECT_EQ(p.feet, std::vector<QString>{QStringLiteral("第 1 页 / 共 1 页")});
    EXPECT_EQ(p.subtitles, std::vector<QString>{period});
}

// 商品出库明细表: one 合计, in the first column, with the quantity total
// beside the amount total; nothing under the price.
TEST_F(PrintedReport, TheTotalsLineSaysTotalOnceWithTheQuantityTotal) {
    const Printed p = print("ic_d_report_itemout_detail", {});
    ASSERT_FALSE(p.totals.empty());
    const ReportLine& total = p.totals.back().second;
    ASSERT_EQ(p.totals.back().first, LineKind::Summary);
    EXPECT_EQ(total.cells[0].shown(), "合计：");
    EXPECT_EQ(total.cells[column(p, "sale_price")].shown(), "");
    EXPECT_EQ(total.cells[column(p, "real_qty")].shown(), "8.00");
    EXPECT_EQ(total.cells[column(p, "sub_total")].shown(), "38.90");
    size_t saidTotal = 0;
    for (const auto& cell : total.cells)
        saidTotal += cell.shown().find("合计") != std::string::npos;
    EXPECT_EQ(saidTotal, 1u);
    EXPECT_EQ(p.totals[0].second.cells[0].shown(), "6901 小计：");
    EXPECT_TRUE(p.subtitles.empty());
    EXPECT_EQ(p.feet, std::vector<QString>{QStringLiteral("第 1 页 / 共 1 页")});
}

// The printouts of 商品出库明细表 (a right-aligned amount beside a
// left-aligned warehouse), 库存台账, 调拨汇总表 and the cross table: on every
// printed line a gap of at least a millimetre between any two texts, and
// the table spread over the page's width, not two thirds of it.
TEST_F(PrintedReport, NoTwoColumnsTouchAndTheTableSpansThePage) {
    for (const char* view : {"ic_d_report_itemout_detail", "ic_d_report_stock_detail",
                             "ic_d_report_deploy_total", "ic_d_report_branch_io_total"}) {
        SCOPED_TRACE(view);
        const Printed p = print(view, {});
        ASSERT_GT(p.done.pages, 0);
        ASSERT_FALSE(p.inks.empty());
        int right = 0, touching = 0;
        for (auto [at, texts] : p.inks) {
            std::sort(texts.begin(), texts.end(),
                      [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
            for (size_t i = 0; i < texts.size(); ++i) {
                right = std::max(right, texts[i].first.right());
                if (i > 0 &&
                    texts[i].first.left() - texts[i - 1].first.right() < p.dotsPerMillimetre) {
                    ++touching;
                    ADD_FAILURE() << texts[i - 1].second.toStdString() << " touches "
                                  << texts[i].second.toStdString();
                }
            }
        }
        EXPECT_EQ(touching, 0);
        // The rightmost text ends within a tenth of the page of its right edge.
        EXPECT_GT(right, p.pageWidth * 9 / 10);
    }
}

}  // namespace
