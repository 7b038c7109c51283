// Every report definition exported over the demo database and read back as
// a spreadsheet program reads it: the first line names the title and the
// period, every column is headed (in words, no codes), every subtotal and
// totals line says what it is once and in one spelling (… 小计：, 合计：) in
// the first text column, a number column has one number of places in every
// line (as the screen shows it, not a quotient's eighteen), the workbook
// holds the same figures rounded as shown, and a column the screen shows as
// days holds days in the workbook, not an hour of the day.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "host/dataview/report_caption.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_query.h"
#include "host/dataview/result_grid.h"
#include "schema/demo.h"
#include "tests/host/dataview/export_readback.h"
#include "tests/views/view_database.h"

namespace {

using namespace export_readback;
using host::dataview::LineKind;
using host::dataview::ReportLayout;
using host::dataview::ReportLine;

namespace fs = std::filesystem;

constexpr const char* kFrom = "2025-12-01";
constexpr const char* kTo = "2026-01-31";

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The places of a figure as written ("1234.50" 2, "20.45%" 2, "16" 0); -1
// when the field is no figure.
int placesOf(const std::string& field) {
    static const std::regex figure("-?[0-9]+(\\.([0-9]+))?%?");
    std::smatch m;
    if (!std::regex_match(field, m, figure)) return -1;
    return static_cast<int>(m[2].length());
}

// The number a figure stands for ("20.45%" is 0.2045).
double valueOf(const std::string& field) {
    const double v = std::strtod(field.c_str(), nullptr);
    return !field.empty() && field.back() == '%' ? v / 100 : v;
}

bool isDay(const std::string& text) {
    static const std::regex day("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    return std::regex_match(text, day);
}

class EveryReportExport : public ::testing::Test {
  protected:
    void SetUp() override {
        tx_ = views_test::openSchemaDatabase();
        ASSERT_TRUE(tx_);
        schema::DemoOptions demo;
        demo.items = 40;
        demo.warehouses = 3;
        demo.days = 62;  // December 2025 and January 2026
        ASSERT_EQ(schema::generateDemo(*tx_, demo), host::db::kSqlOk) << tx_->sqlerrtext();
        dir_ = fs::temp_directory_path() / ("jxc_every_export_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    views_test::SchemaDatabase tx_;
    fs::path dir_;
};

// The fields of each exported line, in the order the CSV writes them: a
// group heading that only repeats its detail line may be left out.
struct Expected {
    LineKind kind;
    std::vector<std::string> fields;
    ReportLine line;
};

std::vector<Expected> expectedLines(const ReportLayout& layout) {
    std::vector<Expected> out;
    for (const ReportLine& shown : layout.lines) {
        if (shown.kind == LineKind::PageHeader) continue;
        const ReportLine line = host::dataview::labelledLine(shown, layout);
        Expected e{line.kind, {}, line};
        for (size_t c = 0; c < layout.columns.size(); ++c)
            e.fields.push_back(host::dataview::exportText(line.cells[c], layout.columns[c]));
        out.push_back(std::move(e));
    }
    return out;
}

// Checks one report's CSV and workbook; `name` for the messages.
void checkReport(const std::string& name, const ReportLayout& layout, const fs::path& dir) {
    SCOPED_TRACE(name);
    const size_t n = layout.columns.size();
    ASSERT_GT(n, 0u);
    const std::string csvPath = (dir / (name + ".csv")).string();
    const std::string xlsxPath = (dir / (name + ".xlsx")).string();
    ASSERT_TRUE(host::dataview::writeReportCsv(layout, csvPath, {}));
    ASSERT_TRUE(host::dataview::writeReportXlsx(layout, xlsxPath));
    const std::string bytes = readFile(csvPath);
    ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    const auto records = parseCsv(bytes.substr(3));
    std::string sheetXml;
    auto cells = readSheet(xlsxPath, &sheetXml);

    // The first line: the title and the period.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], std::vector<std::string>{layout.caption});
    EXPECT_EQ(cells["A1"], layout.caption);
    EXPECT_EQ(layout.caption.rfind(layout.title, 0), 0u);

    // Every column headed, in words: the labels' row has a text over each
    // column, the rows above it over each figure; no code in brackets.
    const size_t headingRows = layout.headings.size();
    ASSERT_GE(records.size(), 1 + headingRows);
    for (size_t h = 0; h < headingRows; ++h) {
        const auto& row = records[1 + h];
        ASSERT_EQ(row.size(), n);
        for (size_t c = 0; c < n; ++c) {
            if (h + 1 == headingRows || layout.columns[c].numeric) {
                EXPECT_FALSE(row[c].empty()) << "heading row " << h << " column " << c;
            }
            EXPECT_EQ(row[c].find_first_of("[]+"), std::string::npos) << row[c];
        }
    }

    // The lines, each as the layout says.
    const std::vector<Expected> expected = expectedLines(layout);
    size_t r = 1 + headingRows;
    std::vector<std::set<int>> places(n);
    size_t totals = 0;
    for (const Expected& e : expected) {
        if (e.kind == LineKind::GroupHeader && (r >= records.size() || records[r] != e.fields))
            continue;  // a heading that repeats its detail line
        ASSERT_LT(r, records.size());
        const auto& record = records[r];
        EXPECT_EQ(record, e.fields) << "line " << r;
        // One label per subtotal and totals line, in the first text
        // column, spelled … 小计： and 合计：; none on the other lines.
        size_t first = 0;
        while (first < n && layout.columns[first].numeric) ++first;
        int subtotal = 0, total = 0;
        for (size_t c = 0; c < record.size(); ++c) {
            subtotal += contains(record[c], "小计");
            total += contains(record[c], "合计");
        }
        if (e.kind == LineKind::Summary) {
            ++totals;
            EXPECT_EQ(total, 1) << "line " << r;
            EXPECT_EQ(record[first], "合计：") << "line " << r;
        } else if (e.kind == LineKind::GroupTrailer) {
            EXPECT_EQ(subtotal, 1) << "line " << r;
            EXPECT_TRUE(record[first].size() > 6 &&
                        record[first].rfind("小计：") == record[first].size() - 9)
                << record[first];
        } else {
            EXPECT_EQ(subtotal + total, 0) << "line " << r;
        }
        for (size_t c = 0; c < n; ++c) {
            const std::string& field = record[c];
            const std::string ref = cellRef(c, r);
            if (field.empty()) {
                EXPECT_EQ(cells.count(ref), 0u) << ref;
                continue;
            }
            const host::Value& v = e.line.cells[c].value;
            if (v.isNumber()) {
                // The figure as the screen shows it, in the workbook rounded so.
                const int p = placesOf(field);
                ASSERT_GE(p, 0) << ref << " " << field;
                places[c].insert(p);
                std::string shown = e.line.cells[c].text;
                shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
                EXPECT_EQ(field, shown) << ref;
                ASSERT_TRUE(cells.count(ref)) << ref;
                EXPECT_NEAR(std::strtod(cells[ref].c_str(), nullptr), valueOf(field),
                            1e-9 * std::max(1.0, std::fabs(valueOf(field))))
                    << ref;
            } else if (v.type() == host::ValueType::Date || v.type() == host::ValueType::DateTime) {
                // As the screen shows it: a day without 00:00:00 or its hour.
                EXPECT_EQ(field, e.line.cells[c].text) << ref;
            }
            if (!v.isNumber() && isDay(field)) {
                // A day, in the workbook a whole date serial (no hour).
                ASSERT_TRUE(cells.count(ref)) << ref;
                EXPECT_EQ(cells[ref].find_first_not_of("0123456789"), std::string::npos)
                    << ref << " " << cells[ref];
            }
        }
        ++r;
    }
    EXPECT_EQ(r, records.size()) << "lines the layout does not have";
    EXPECT_LE(totals, 1u);
    for (size_t c = 0; c < n; ++c)
        EXPECT_LE(places[c].size(), 1u)
            << "column " << layout.columns[c].label << " mixes its number of places";
}

TEST_F(EveryReportExport, ReadsBackAsTheScreenShowsIt) {
    host::dataview::ReportQuery query;
    query.registry = &views_test::registry();
    query.transaction = tx_.get();
    query.clock = [] { return *host::DateTime::parse("2026-02-01 09:00:00"); };
    const auto choices = host::dataview::reportChoices(views_test::registry());
    ASSERT_GE(choices.size(), 39u);
    for (const auto& choice : choices) {
        auto def = views_test::registry().find(choice.name);
        ASSERT_TRUE(def);
        // The period over the demo's months; texts take every value.
        std::vector<std::string> texts;
        int dates = 0;
        for (const auto& a : def->arguments) {
            const bool date = a.type == host::dataview::ArgumentType::Date ||
                              a.type == host::dataview::ArgumentType::DateTime;
            texts.push_back(date ? (dates++ == 0 ? kFrom : kTo) : "");
        }
        auto grid = host::dataview::runReport(query, choice.name, texts);
        ASSERT_TRUE(grid) << choice.name << ": " << grid.message();
        EXPECT_GT((*grid)->rowCount(), 0) << choice.name << " shows nothing over the demo";
        ReportLayout layout = host::dataview::buildReportLayout(**grid);
        layout.caption = host::dataview::reportCaption(
            layout.title, host::dataview::reportArgumentLine(*def, texts, host::Date{2026, 2, 1}));
        checkReport(choice.name, layout, dir_);
    }
}

}  // namespace
