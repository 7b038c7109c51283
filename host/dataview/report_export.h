#pragma once
// Exports of a report layout to a CSV file and to an .xlsx workbook. Both
// write the heading rows (a heading over several columns stands over each
// of them in CSV, merged in the workbook) and every line (repeated values
// included): numbers as shown (below), dates by the column's date format
// (in the workbook also the text columns shown as dates, "2026-03-01"; a
// column shown as days holds days, without the hour of a till's row), a
// date kept as a date-time without a format as the screen shows it (a day
// without its midnight), texts as shown (names of drop-down codes). Page
// header lines are left out, and so is a group's heading line that only
// repeats what its first detail line holds (the item code and name of an
// item's group): every detail line carries them, and the heading would read
// as a line without figures.
//
// A subtotal line says so in its first text column ("总店 小计：": the
// group's values and 小计), and the totals line says 合计：there, once: a
// label the definition puts elsewhere moves there. The screen and the print
// show the lines so labelled too.
//
// Numbers are written as the screen shows them: in CSV the shown text
// without its thousands' commas ("1234.50", "20.45%"), in the workbook a
// number rounded as shown under the column's number format. The export's
// first line is the layout's caption (title and arguments) when it has one.

#include <optional>
#include <string>

#include "host/dataview/report_layout.h"
#include "host/value/status.h"

namespace host::dataview {

enum class CsvEncoding { Utf8, Gbk };

inline constexpr const char* kSubtotalMark = "小计";
inline constexpr const char* kTotalMark = "合计";
// Every subtotal and totals label ends in it: "合计：", "总店 小计：".
inline constexpr const char* kLabelColon = "：";

// A line as the report screen, its print and its exports show it: a subtotal
// or totals line labelled as above, in one spelling. A label that its
// definition puts under a number column ("合计：" under a price) or under a
// later text column is moved to the first text column, so that a line says
// what it is once and a number column holds numbers only.
ReportLine labelledLine(const ReportLine& line, const ReportLayout& layout);
inline ReportLine exportedLine(const ReportLine& line, const ReportLayout& layout) {
    return labelledLine(line, layout);
}

struct CsvOptions {
    CsvEncoding encoding = CsvEncoding::Utf8;
    bool byteOrderMark = true;  // UTF-8 only: lets spreadsheet programs recognise the encoding
};

// The text of a cell for an export: "" for null, a number as the screen
// shows it without thousands' commas (its exact decimal when it shows no
// text), dates by the column's date format (else ISO).
std::string exportText(const ReportCell& cell, const ReportColumn& column);

// The CSV bytes ("\r\n" line ends, fields with commas, quotes or line breaks
// quoted). The failure names a text that has no GBK form. Failures of the
// writers below are in the operator's words, naming the file; the system's
// own text only follows as a detail.
Result<std::string> reportCsv(const ReportLayout& layout, const CsvOptions& options = {});
Status writeReportCsv(const ReportLayout& layout, const std::string& path,
                      const CsvOptions& options = {});

// Writes `bytes` to the file at `path`, replacing it whole: written to a new
// file beside it and renamed into place (export_file.h), so that a failure
// leaves the old file (or none) and no empty or partial one. The failure
// names the file in the operator's words, the system's own text after it.
Status writeFileBytes(const std::string& path, const std::string& bytes);

// The end of the failure of a text GBK cannot hold, and the failure when the
// system has no GBK conversion at all.
inline constexpr const char* kOtherEncoding = "请改用UTF-8编码的CSV或Excel工作簿导出";
inline constexpr const char* kNoGbk = "系统不能转换GBK编码，请改用UTF-8编码的CSV或Excel工作簿导出";

// One worksheet named after the report: bold merged heading rows, bold group
// and total lines, column widths from the texts, panes frozen under the
// headings. Written beside the target and renamed into place like the above;
// a failure says what the system answered (a read-only folder, a full disk),
// not the library's guess.
Status writeReportXlsx(const ReportLayout& layout, const std::string& path);

// UTF-8 to GBK through iconv; the failure names the first character that has
// no GBK form.
Result<std::string> utf8ToGbk(const std::string& text);

}  // namespace host::dataview
