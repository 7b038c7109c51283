// Exports of a report: the CSV and the .xlsx workbook read back give every
// line with the exact values; GBK output for older spreadsheet programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "host/dataview/report_export.h"
#include "host/dataview/result_grid.h"
#include "host/value/decimal.h"
#include "tests/host/dataview/export_readback.h"
#include "tests/host/dataview/report_fixture.h"

namespace {

using host::Value;
using host::dataview::buildReportLayout;
using host::dataview::CsvEncoding;
using host::dataview::CsvOptions;
using host::dataview::exportedLine;
using host::dataview::exportText;
using host::dataview::LineKind;
using host::dataview::ReportLayout;
using report_test::FlowReports;
using namespace export_readback;

class ReportExport : public FlowReports {
  protected:
    ReportLayout layout(const char* view) {
        auto grid = march(view);
        EXPECT_TRUE(grid);
        return grid ? buildReportLayout(*grid) : ReportLayout{};
    }
    std::string tempPath(const char* name) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("jxc_report_export_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    void TearDown() override {
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("jxc_report_export_" + std::to_string(::getpid())));
    }
};

TEST_F(ReportExport, CsvKeepsEveryLineAsTheScreenShowsIt) {
    auto report = layout("ic_d_report_branch_io_detail");
    std::string path = tempPath("detail.csv");
    const host::Status written = host::dataview::writeReportCsv(report, path, {});
    ASSERT_TRUE(written) << written.message();
    std::string text = readFile(path);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
    auto rows = parseCsv(text.substr(3));
    ASSERT_EQ(rows.size(), 1 + report.lines.size());
    EXPECT_EQ(rows[0][0], "仓库");
    EXPECT_EQ(rows[0][12], "出库金额");
    // Repeated values are written on every line; figures with the places
    // the screen shows; the direction in words.
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{"总仓", "6901", "01", "饼干", "其他", "2024-03-03",
                                        "OO0001", "出库", "3.80", "", "", "2.00", "7.60"}));
    // The totals line says so in its first column, once: the definition's
    // "合计：" under the price column moves there, the price column holds
    // numbers only.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"合计：", "", "", "", "", "", "", "", "",
                                                     "38.00", "192.00", "8.00", "38.90"}));
    for (size_t l = 0; l < report.lines.size(); ++l) {
        const host::dataview::ReportLine line = exportedLine(report.lines[l], report);
        for (size_t c = 0; c < report.columns.size(); ++c)
            EXPECT_EQ(rows[l + 1][c], exportText(line.cells[c], report.columns[c]))
                << l << "/" << c;
    }
}

TEST_F(ReportExport, CsvInGbkReadsBackAsTheSameTextAndRefusesWhatGbkLacks) {
    auto report = layout("ic_d_report_stock_detail");
    CsvOptions utf8;
    utf8.byteOrderMark = false;
    auto plain = host::dataview::reportCsv(report, utf8);
    ASSERT_TRUE(plain);
    CsvOptions gbk;
    gbk.encoding = CsvEncoding::Gbk;
    auto bytes = host::dataview::reportCsv(report, gbk);
    ASSERT_TRUE(bytes) << bytes.message();
    EXPECT_NE(*bytes, *plain);
    // "仓库名称" in GBK.
    EXPECT_EQ(bytes->substr(0, 8), "\xB2\xD6\xBF\xE2\xC3\xFB\xB3\xC6");
    // Back to UTF-8 through iconv gives the UTF-8 file.
    std::string path = tempPath("gbk.csv");
    std::ofstream(path, std::ios::binary) << *bytes;
    FILE* p = popen(("iconv -f GBK -t UTF-8 '" + path + "'").c_str(), "r");
    ASSERT_TRUE(p);
    std::string back;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) back.append(buffer, n);
    pclose(p);
    EXPECT_EQ(back, *plain);

    // A name GBK cannot hold fails with a message, nothing half-written.
    report.lines.stored(0).cells[0].text = "한국";
    const auto refused = host::dataview::reportCsv(report, gbk);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("한"), std::string::npos) << refused.message();
    EXPECT_FALSE(host::dataview::writeReportCsv(report, tempPath("bad.csv"), gbk));
    EXPECT_FALSE(std::filesystem::exists(tempPath("bad.csv")));
}

TEST_F(ReportExport, WorkbookHoldsNumbersAsNumbersAndEveryLine) {
    auto report = layout("ic_d_report_branch_io_detail");
    std::string path = tempPath("detail.xlsx");
    const host::Status written = host::dataview::writeReportXlsx(report, path);
    ASSERT_TRUE(written) << written.message();
    std::string sheetXml;
    auto cells = readSheet(path, &sheetXml);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells["A1"], "仓库");
    for (size_t l = 0; l < report.lines.size(); ++l) {
        // A line is handed out by value: keep it while its cells are read.
        const host::dataview::ReportLine line = exportedLine(report.lines[l], report);
        for (size_t c = 0; c < report.columns.size(); ++c) {
            const auto& cell = line.cells[c];
            std::string ref = cellRef(c, l + 1);
            if (cell.value.isNull()) {
                EXPECT_EQ(cells.count(ref), 0u) << ref;
            } else if (cell.value.isNumber()) {
                // A number cell, not a text: no shared string, the value as shown.
                EXPECT_EQ(host::Decimal::parse(cells[ref])->normalized().toString(),
                          host::Decimal::parse(exportText(cell, report.columns[c]))
                              ->normalized()
                              .toString())
                    << ref;
                EXPECT_EQ(sheetXml.find("<c r=\"" + ref + "\" t=\"s\""), std::string::npos) << ref;
            } else if (cell.value.type() == host::ValueType::DateTime) {
                EXPECT_FALSE(cells[ref].empty()) << ref;
            } else {
                EXPECT_EQ(cells[ref], exportText(cell, report.columns[c])) << ref;
            }
        }
    }
    // 2024-03-01 as a spreadsheet date serial.
    EXPECT_EQ(cells["F2"], "45352");
    EXPECT_EQ(cells["J2"], "10");
    EXPECT_EQ(cells["M" + std::to_string(report.lines.size() + 1)], "38.9");
}

// A grouped report (库存台账, by warehouse): every subtotal line says 小计
// and its warehouse in the first column, in the CSV and in the workbook
// (bold there), the totals line says 合计; so the detail lines alone, picked
// by that column, add up to the total, as a spreadsheet's SUMIF or pivot
// picks them.
TEST_F(ReportExport, SubtotalLinesAreLabelledSoASpreadsheetCountsEachFigureOnce) {
    auto report = layout("ic_d_report_stock_detail");
    const std::string csvPath = tempPath("ledger.csv");
    const std::string xlsxPath = tempPath("ledger.xlsx");
    ASSERT_TRUE(host::dataview::writeReportCsv(report, csvPath, {}));
    ASSERT_TRUE(host::dataview::writeReportXlsx(report, xlsxPath));
    const auto rows = parseCsv(readFile(csvPath).substr(3));
    std::string sheetXml;
    auto cells = readSheet(xlsxPath, &sheetXml);
    ASSERT_EQ(rows.size(), 1 + report.lines.size());
    size_t qty = 0;
    while (qty < report.columns.size() && report.columns[qty].name != "real_qty") ++qty;
    ASSERT_LT(qty, report.columns.size());

    int subtotals = 0;
    long detailSum = 0, subtotalSum = 0, total = 0;  // quantities, whole in this flow
    for (size_t l = 0; l < report.lines.size(); ++l) {
        const auto& row = rows[l + 1];
        const std::string ref = cellRef(0, l + 1);
        switch (report.lines.kind(l)) {
            case LineKind::GroupTrailer:
                ++subtotals;
                // The warehouse of the lines above it, then 小计.
                EXPECT_EQ(row[0], rows[l][0] + " 小计：") << l;
                EXPECT_EQ(cells[ref], row[0]) << ref;
                EXPECT_EQ(styleOf(sheetXml, ref), styleOf(sheetXml, "A1")) << ref << " not bold";
                subtotalSum += std::stol(row[qty]);
                break;
            case LineKind::Summary:
                EXPECT_EQ(row[0], "合计：");
                EXPECT_EQ(cells[ref], row[0]);
                total = std::stol(row[qty]);
                break;
            default:
                EXPECT_EQ(row[0].find("计"), std::string::npos) << row[0];
                if (!row[qty].empty()) detailSum += std::stol(row[qty]);
        }
    }
    EXPECT_EQ(subtotals, 2);  // 一店 and 总仓
    EXPECT_EQ(detailSum, total);
    EXPECT_EQ(subtotalSum, total);
}

// The period report's 开始日期 and 结束日期, texts in the table, are dates
// in the workbook (date serials under a date format) and stay as written in
// the CSV.
TEST_F(ReportExport, PeriodRangeTextsAreDatesInTheWorkbook) {
    views_test::runScript(*tx, R"SQL(
        INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, start_date, end_date,
                                           init_qty, settle_qty)
        VALUES ('0001', '6901', '202403', '2024-03-01', '2024-03-31', 5, 7);
    )SQL");
    auto report = layout("ic_d_report_item_jxc_detail");
    ASSERT_EQ(report.detailCount(), 1);
    size_t start = 0;
    while (start < report.columns.size() && report.columns[start].name != "start_date") ++start;
    ASSERT_LT(start + 1, report.columns.size());
    ASSERT_EQ(report.columns[start + 1].name, "end_date");
    const std::string path = tempPath("period.xlsx");
    ASSERT_TRUE(host::dataview::writeReportXlsx(report, path));
    std::string sheetXml;
    auto cells = readSheet(path, &sheetXml);
    EXPECT_EQ(cells[cellRef(start, 1)], "45352");      // 2024-03-01
    EXPECT_EQ(cells[cellRef(start + 1, 1)], "45382");  // 2024-03-31
    EXPECT_EQ(sheetXml.find("<c r=\"" + cellRef(start, 1) + "\" t=\"s\""), std::string::npos);
    auto csv = host::dataview::reportCsv(report, {});
    ASSERT_TRUE(csv);
    EXPECT_NE(csv->find(",2024-03-01,2024-03-31,"), std::string::npos);
}

TEST_F(ReportExport, CrossTableWorkbookMergesTheGroupHeadings) {
    auto report = layout("ic_d_report_branch_io_total");
    std::string path = tempPath("total.xlsx");
    const host::Status written = host::dataview::writeReportXlsx(report, path);
    ASSERT_TRUE(written) << written.message();
    std::string sheetXml;
    auto cells = readSheet(path, &sheetXml);
    EXPECT_EQ(cells["C1"], "出库");
    EXPECT_EQ(cells["F1"], "入库");
    EXPECT_EQ(cells["L1"], "合计");  // the line totals headed too
    EXPECT_NE(sheetXml.find("<mergeCell ref=\"C1:E1\"/>"), std::string::npos);
    EXPECT_EQ(cells["A4"], "总仓 小计：");
    EXPECT_EQ(cells["L4"], "42");
    EXPECT_EQ(cells["M7"], "246.1");
    EXPECT_EQ(cells["D3"].substr(0, 4), "3.8");
}

// 商品出库明细表 exported as the screen shows it: no group heading rows
// (every detail row carries its item's code and name), each item's
// subtotal labelled with its code, one 合计 in the first column with the
// quantity and amount totals, and the days as days, not as midnight, in the
// CSV and in the workbook.
TEST_F(ReportExport, ItemDetailExportsAsTheScreenShowsIt) {
    auto report = layout("ic_d_report_itemout_detail");
    ASSERT_EQ(report.detailCount(), 3);
    size_t groupHeadings = 0;
    for (size_t l = 0; l < report.lines.size(); ++l)
        groupHeadings += report.lines.kind(l) == LineKind::GroupHeader;
    ASSERT_EQ(groupHeadings, 2u);  // the screen's headings of 6901 and 6902

    const std::string csvPath = tempPath("itemout.csv");
    ASSERT_TRUE(host::dataview::writeReportCsv(report, csvPath, {}));
    const auto rows = parseCsv(readFile(csvPath).substr(3));
    const std::vector<std::string> labels{"商品编码", "商品名称", "日期",     "摘要", "单据编号",
                                          "数量",     "出库价",   "出库金额", "仓库"};
    ASSERT_EQ(rows.size(), 1u + 3 + 2 + 1);  // heading, details, subtotals, total
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 9), labels);
    const std::vector<std::vector<std::string>> want{
        {"6901", "饼干", "2024-03-03", "其他", "OO0001", "2", "3.8", "7.6", "总仓"},
        {"6901", "饼干", "2024-03-05", "盘点", "PD0002", "1", "3.8", "3.8", "总仓"},
        {"6901 小计：", "", "", "", "", "3", "", "11.4", ""},
        {"6902", "牛奶", "2024-03-04", "调拨", "IO0001", "5", "5.5", "27.5", "总仓"},
        {"6902 小计：", "", "", "", "", "5", "", "27.5", ""},
        {"合计：", "", "", "", "", "8", "", "38.9", ""},
    };
    for (size_t r = 0; r < want.size(); ++r) {
        ASSERT_GE(rows[r + 1].size(), 9u);
        std::vector<std::string> first(rows[r + 1].begin(), rows[r + 1].begin() + 9);
        // Exact values: compare numbers by value ("7.60" is 7.6).
        for (size_t c = 5; c < 8; ++c)
            if (!first[c].empty()) first[c] = host::Decimal::parse(first[c])->toString();
        std::vector<std::string> expected = want[r];
        for (size_t c = 5; c < 8; ++c)
            if (!expected[c].empty()) expected[c] = host::Decimal::parse(expected[c])->toString();
        EXPECT_EQ(first, expected) << "row " << r + 1;
    }

    const std::string xlsxPath = tempPath("itemout.xlsx");
    ASSERT_TRUE(host::dataview::writeReportXlsx(report, xlsxPath));
    std::string sheetXml;
    auto cells = readSheet(xlsxPath, &sheetXml);
    EXPECT_EQ(cells["A2"], "6901");
    EXPECT_EQ(cells["C2"], "45354");  // 2024-03-03, a date
    EXPECT_EQ(cells["A4"], "6901 小计：");
    EXPECT_EQ(cells["A7"], "合计：");
    EXPECT_EQ(cells.count("G7"), 0u);  // nothing under 出库价
    EXPECT_EQ(host::Decimal::parse(cells["F7"])->toString(), "8");
    EXPECT_EQ(cells.count("A8"), 0u);  // no further row
    // The day's format has no time.
    const std::string dateStyle = styleOf(sheetXml, "C2");
    ASSERT_FALSE(dateStyle.empty());
    const std::string styles = unzipMember(xlsxPath, "xl/styles.xml");
    EXPECT_NE(styles.find("yyyy"), std::string::npos) << styles;
    EXPECT_EQ(styles.find("hh"), std::string::npos) << styles;
}

// Every failure an export writer can report is in the operator's words:
// Chinese first, naming the file; the system's own text only as a detail
// after it (in "（系统提示：...）"). Product names (GBK, UTF-8, CSV, Excel) are
// the only Latin words it holds.
TEST_F(ReportExport, EveryFailureTextOfTheWritersIsChinese) {
    auto report = layout("ic_d_report_stock_detail");
    const std::string missing = tempPath("none") + "/no/such/folder/";
    CsvOptions gbk;
    gbk.encoding = CsvEncoding::Gbk;
    ReportLayout unencodable = report;
    unencodable.lines.stored(0).cells[0].text = "𪚥";

    auto grid = march("ic_d_report_stock_detail");
    ASSERT_TRUE(grid);
    using host::dataview::SaveAsFormat;
    struct Case {
        const char* what;
        host::Status failure;
    };
    const std::vector<Case> cases{
        {"CSV into no folder", host::dataview::writeReportCsv(report, missing + "a.csv", {})},
        {"CSV in GBK of a text GBK lacks",
         host::dataview::writeReportCsv(unencodable, tempPath("gbk.csv"), gbk)},
        {"workbook into no folder", host::dataview::writeReportXlsx(report, missing + "a.xlsx")},
        {"file bytes into a folder", host::dataview::writeFileBytes(tempPath(""), "x")},
        {"grid as text", grid->saveAs(missing + "a.txt", SaveAsFormat::Text, false)},
        {"grid as CSV", grid->saveAs(missing + "a.csv", SaveAsFormat::Csv, false)},
        {"grid as CSV in GBK", grid->saveAs(missing + "b.csv", SaveAsFormat::CsvGbk, false)},
        {"grid as workbook", grid->saveAs(missing + "a.xlsx", SaveAsFormat::Xlsx, false)},
    };
    const std::regex latinWord("[A-Za-z]{2,}");
    const std::set<std::string> productNames{"GBK", "UTF", "CSV", "Excel"};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.failure) << c.what;
        const std::string text = c.failure.message();
        // Starts with a Chinese character (three bytes of UTF-8 from U+4E00).
        ASSERT_GE(text.size(), 3u) << c.what;
        EXPECT_EQ(static_cast<unsigned char>(text[0]) & 0xF0, 0xE0) << c.what << ": " << text;
        // The file named (“...”) and the system's detail (（系统提示：...）) aside,
        // no English.
        std::string words = std::regex_replace(text, std::regex("“[^”]*”"), "");
        words = std::regex_replace(words, std::regex("（系统提示：[^）]*）"), "");
        for (auto it = std::sregex_iterator(words.begin(), words.end(), latinWord);
             it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(productNames.count(it->str())) << c.what << ": " << text;
    }
}

}  // namespace
