// Reports as the report screen runs them: run a report definition with its
// argument texts, expect its title and laid-out lines, export it, and
// compare exported CSV with expected rows.

#include <filesystem>
#include <memory>

#include "host/dataview/report_caption.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_query.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "scenario/csv.h"
#include "scenario/execution.h"
#include "scenario/folder_bounds.h"
#include "scenario/script.h"
#include "scenario/values.h"

namespace scenario {

using namespace host::dataview;

namespace {

// The first cell of an expected report line: what kind of line it is.
std::string lineKind(const ReportLine& line) {
    // Group headers and trailers carry their level, so a level 2 header is "group 2" and its
    // trailer is "total 2"; the summary line is "total" alone.
    switch (line.kind) {
        case LineKind::PageHeader:
            return "page header";
        case LineKind::GroupHeader:
            return "group " + std::to_string(line.level);
        case LineKind::Detail:
            return "line";
        case LineKind::GroupTrailer:
            return "total " + std::to_string(line.level);
        case LineKind::Summary:
            return "total";
        case LineKind::PageFooter:
            return "page footer";
    }
    // Any kind outside the switch is treated as a detail line.
    return "line";
}

// Turns parsed CSV records into rows of text values, one value per field, so that compareRows can
// set them against the expected rows.
std::vector<std::vector<host::Value>> asValues(
    const std::vector<std::vector<std::string>>& records) {
    std::vector<std::vector<host::Value>> rows;
    for (const auto& record : records) {
        std::vector<host::Value> row;
        row.reserve(record.size());
        for (const auto& field : record) row.emplace_back(field);
        rows.push_back(std::move(row));
    }
    return rows;
}

void compareCsv(const std::string& bytes, const Step& step, const std::string& source) {
    auto records = parseCsv(bytes);
    // A parse failure carries a message, which is reported together with the source's name.
    if (!records) throw StepFailure{source + " is not CSV: " + records.message()};
    const std::string report = compareRows(asValues(*records), expectedRows(step), source);
    if (!report.empty()) throw StepFailure{report};
}

bool endsWith(const std::string& text, const std::string& tail) {
    // Compares without regard to case, so "REPORT.XLSX" ends with ".xlsx".
    return text.size() >= tail.size() && equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

}  // namespace

namespace {
// Runs report arg(first) with the arguments after it, as the screen does.
host::Result<std::unique_ptr<ResultGrid>> runStepReport(Execution& x, const Step& step,
                                                        size_t first) {
    // Builds the query from the execution's view registry, transaction and clock.
    ReportQuery query;
    query.registry = &x.env().views();
    query.transaction = &x.env().sqlca();
    const host::ui::Clock* clock = &x.env().clock();
    // The clock is read when the report asks for the time, not when the query is built.
    query.clock = [clock] { return clock->now(); };
    std::vector<std::string> texts;
    // arg(first) names the report, and each argument after it becomes one argument text, in order.
    for (size_t i = first + 1; i < step.argCount(); ++i) texts.push_back(step.arg(i));
    return runReport(query, step.arg(first), texts);
}
}  // namespace

void cmdReport(Execution& x, const Step& step) {
    auto grid = runStepReport(x, step, 0);
    if (!grid) throw StepFailure{"the report " + step.arg(0) + " cannot be run: " + grid.message()};
    std::vector<std::string> texts;
    // Gathers the same argument texts that runStepReport took, because the argument line needs
    // them again.
    for (size_t i = 1; i < step.argCount(); ++i) texts.push_back(step.arg(i));
    // When its figures were read, for a report of the stock as it stands.
    const std::string arguments = reportArgumentLine(
        (*grid)->definition(), texts, x.env().clock().today(), x.env().clock().now());
    // Stores the grid with the report's name and argument line; the expect and export commands
    // below read them through x.report() and x.reportName().
    x.setReport(std::move(grid).value(), step.arg(0), arguments);
}

void cmdExpectReportRefused(Execution& x, const Step& step) {
    // Argument 0 is the expected refusal message, argument 1 is the report and the rest are its
    // arguments; a report that runs fails the step.
    const auto grid = runStepReport(x, step, 1);
    if (grid)
        throw StepFailure{"the report " + step.arg(1) + " ran; expected it refused with \"" +
                          step.arg(0) + "\""};
    // The refusal text must match exactly.
    if (grid.message() != step.arg(0))
        throw StepFailure{"the report " + step.arg(1) + " was refused otherwise\n  expected: \"" +
                          step.arg(0) + "\"\n  actual:   \"" + grid.message() + "\""};
}

void cmdExpectReport(Execution& x, const Step& step) {
    const ReportLayout& layout = x.report();
    std::vector<std::vector<host::Value>> actual;
    for (const auto& heading : layout.headings) {
        // Each heading becomes a row that starts with "heading", followed by its cell texts.
        std::vector<host::Value> row{host::Value(std::string("heading"))};
        for (const auto& cell : heading) row.emplace_back(cell.text);
        actual.push_back(std::move(row));
    }
    for (const auto& shown : layout.lines) {
        // Subtotals and the totals line labelled, as the screen shows them.
        const ReportLine line = labelledLine(shown, layout);
        // The kind text from lineKind comes first, followed by each cell as shown.
        std::vector<host::Value> row{host::Value(lineKind(line))};
        for (const auto& cell : line.cells) row.emplace_back(cell.shown());
        actual.push_back(std::move(row));
    }
    const std::string report =
        compareRows(actual, expectedRows(step), "the report " + x.reportName());
    if (!report.empty()) throw StepFailure{report};
}

void cmdExpectReportTitle(Execution& x, const Step& step) {
    const std::string expected = step.rest(0);
    const std::string& actual = x.report().title;
    if (actual != expected)
        throw StepFailure{"the report's title differs\n  expected: \"" + expected +
                          "\"\n  actual:   \"" + actual + "\""};
}

void cmdExpectReportCsv(Execution& x, const Step& step) {
    CsvOptions options;
    // Exports without a byte order mark, so the bytes handed to parseCsv begin with the first
    // field.
    options.byteOrderMark = false;
    auto bytes = reportCsv(x.report(), options);
    if (!bytes) throw StepFailure{"the report cannot be exported: " + bytes.message()};
    compareCsv(*bytes, step, "the CSV export of " + x.reportName());
}

void cmdExportReport(Execution& x, const Step& step) {
    const ReportLayout& layout = x.report();
    // The path goes through confinedPath with the step before anything is written.
    const std::string path = confinedPath(x, step, step.arg(0));
    host::Status written;
    // The extension decides the format, without regard to case; an .xlsx export takes no encoding
    // argument.
    if (endsWith(path, ".xlsx")) {
        if (step.argCount() > 1) throw StepFailure{"an .xlsx export takes no encoding"};
        written = writeReportXlsx(layout, path);
    } else {
        CsvOptions options;
        if (step.argCount() > 1) {
            // Only utf8 and gbk are accepted, in any case; utf8 leaves the options at their
            // defaults.
            if (!equalsNoCase(step.arg(1), "gbk") && !equalsNoCase(step.arg(1), "utf8"))
                throw StepFailure{"unknown encoding '" + step.arg(1) + "' (utf8, gbk)"};
            if (equalsNoCase(step.arg(1), "gbk")) options.encoding = CsvEncoding::Gbk;
        }
        written = writeReportCsv(layout, path, options);
    }
    if (!written) throw StepFailure{"the report cannot be exported: " + written.message()};
}

void cmdExpectCsv(Execution& x, const Step& step) {
    const std::string path = stepPath(x, step, step.arg(0));
    // The file is located by stepPath for this step and read whole before it is parsed.
    const auto bytes = readRegularFile(path);
    if (!bytes) throw StepFailure{"cannot read the file " + path + ": " + bytes.message()};
    compareCsv(*bytes, step, "the file " + step.arg(0));
}

}  // namespace scenario
