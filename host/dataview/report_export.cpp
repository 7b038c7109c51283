#include "host/dataview/report_export.h"

#include <iconv.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "host/expr/format.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

bool isDateFormat(const std::string& format) {
    return format.find("yy") != std::string::npos || format.find("dd") != std::string::npos ||
           format.find("hh") != std::string::npos;
}

// "2026-12-01 00:00:00": a date kept as a date-time.
bool endsWithMidnight(const std::string& text) {
    return text.size() > 9 && text.compare(text.size() - 9, 9, " 00:00:00") == 0;
}

// The system's own text of the last failed call, as the detail of a failure.
std::string systemDetail(int error) {
    return "（系统提示：" + std::string(std::strerror(error)) + "）";
}

// Line `i` is a group header whose every value stands in the same column of
// the group's first detail line: an export, which writes every detail line
// with all its values, leaves it out, since it would read as a detail line
// without figures.
bool repeatsItsDetail(const ReportLayout& layout, size_t i) {
    if (layout.lines.kind(i) != LineKind::GroupHeader) return false;
    size_t next = i + 1;
    while (next < layout.lines.size() && layout.lines.kind(next) != LineKind::Detail) {
        const LineKind kind = layout.lines.kind(next);
        if (kind != LineKind::GroupHeader && kind != LineKind::PageHeader) return false;
        ++next;
    }
    if (next >= layout.lines.size()) return false;
    const ReportLine header = layout.lines[i];
    const ReportLine detail = layout.lines[next];
    for (size_t c = 0; c < header.cells.size(); ++c) {
        const Value& v = header.cells[c].value;
        if (v.isNull()) continue;
        if (c >= detail.cells.size() || !(detail.cells[c].value == v)) return false;
    }
    return true;
}

// Whether an export writes line `i`: not a page header, not a group header
// that only repeats its detail line.
bool exported(const ReportLayout& layout, size_t i) {
    return layout.lines.kind(i) != LineKind::PageHeader && !repeatsItsDetail(layout, i);
}

// The heading rows as one text per column (a spanning heading in its first column).
std::vector<std::vector<std::string>> headingTexts(const ReportLayout& layout) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& heading : layout.headings) {
        std::vector<std::string> row;
        for (const auto& h : heading) {
            row.push_back(h.text);
            for (int i = 1; i < h.span; ++i) row.emplace_back();
        }
        row.resize(layout.columns.size());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Display width of UTF-8 text: wide (CJK) characters count two.
double textWidth(const std::string& text) {
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80)
            w += 1;
        else if (c >= 0xE0)
            w += 2;  // three- and four-byte sequences: CJK and symbols
        else if (c >= 0xC0)
            w += 1;
    }
    return w;
}

// "小计：" -> "小计", "总店 " -> "总店".
std::string withoutTrailingColon(std::string text) {
    static const std::string kWideColon = "：";
    for (;;) {
        if (!text.empty() && (text.back() == ' ' || text.back() == ':')) {
            text.pop_back();
        } else if (text.size() >= kWideColon.size() &&
                   text.compare(text.size() - kWideColon.size(), kWideColon.size(), kWideColon) ==
                       0) {
            text.resize(text.size() - kWideColon.size());
        } else {
            return text;
        }
    }
}

}  // namespace

ReportLine labelledLine(const ReportLine& line, const ReportLayout& layout) {
    if (line.kind != LineKind::GroupTrailer && line.kind != LineKind::Summary) return line;
    const char* mark = line.kind == LineKind::GroupTrailer ? kSubtotalMark : kTotalMark;
    size_t first = 0;
    while (first < layout.columns.size() && layout.columns[first].numeric) ++first;
    if (first >= line.cells.size()) return line;  // no text column
    ReportLine out = line;
    // A label the definition put under a number column ("合计：" under a
    // price) stands in the first text column instead: a number column holds
    // numbers only.
    std::string moved;
    for (size_t c = 0; c < out.cells.size() && c < layout.columns.size(); ++c) {
        ReportCell& cell = out.cells[c];
        if (!layout.columns[c].numeric || cell.value.isNull() || cell.value.isNumber()) continue;
        if (moved.empty()) moved = cell.text.empty() ? cell.value.toString() : cell.text;
        cell = ReportCell{};
    }
    ReportCell& cell = out.cells[first];
    std::string text =
        cell.value.isNull() ? std::string() : exportText(cell, layout.columns[first]);
    if (moved.empty() && text.find(mark) != std::string::npos) return line;  // labelled already
    if (text.empty()) text = moved;
    if (text.empty() && line.kind == LineKind::GroupTrailer) text = line.group;
    text = withoutTrailingColon(text);
    if (text.find(mark) == std::string::npos) text += text.empty() ? mark : std::string(" ") + mark;
    cell.value = Value(text);
    cell.text = text;
    cell.suppressed = false;
    return out;
}

std::string exportText(const ReportCell& cell, const ReportColumn& column) {
    const Value& v = cell.value;
    switch (v.type()) {
        case ValueType::Null:
            return std::string();
        case ValueType::Integer:
        case ValueType::Decimal:
            return v.toString();
        case ValueType::Date:
        case ValueType::DateTime:
        case ValueType::Time: {
            if (isDateFormat(column.format)) return expr::formatValue(v, column.format);
            // As the screen shows a date kept as a date-time: without midnight.
            std::string text = v.toString();
            if (v.type() == ValueType::DateTime && endsWithMidnight(text))
                text.resize(text.size() - 9);
            return text;
        }
        default:
            break;
    }
    // Texts as shown: names of drop-down and code-table values.
    return cell.text.empty() ? v.toString() : cell.text;
}

Result<std::string> utf8ToGbk(const std::string& text) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return Status::failure(std::string(kNoGbk) + systemDetail(errno));
    }
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    std::string failure;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // Name the character that has no GBK form.
        size_t at = static_cast<size_t>(in - text.data());
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        failure = "文字“" + text.substr(at, len) + "”不能用GBK编码写出，" + kOtherEncoding;
        break;
    }
    iconv_close(cd);
    if (!failure.empty()) return Status::failure(failure);
    out.resize(out.size() - outLeft);
    return out;
}

Result<std::string> reportCsv(const ReportLayout& layout, const CsvOptions& options) {
    std::string out;
    if (options.encoding == CsvEncoding::Utf8 && options.byteOrderMark) out = "\xEF\xBB\xBF";
    auto writeRow = [&](const std::vector<std::string>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            out += host::csvField(fields[i]);
        }
        out += "\r\n";
    };
    for (const auto& row : headingTexts(layout)) writeRow(row);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        if (!exported(layout, i)) continue;
        const ReportLine line = labelledLine(layout.lines[i], layout);
        std::vector<std::string> fields;
        for (size_t c = 0; c < layout.columns.size() && c < line.cells.size(); ++c)
            fields.push_back(exportText(line.cells[c], layout.columns[c]));
        writeRow(fields);
    }
    if (options.encoding == CsvEncoding::Gbk) return utf8ToGbk(out);
    return out;
}

Status writeReportCsv(const ReportLayout& layout, const std::string& path,
                      const CsvOptions& options) {
    auto bytes = reportCsv(layout, options);
    if (!bytes) return bytes.status();
    return writeFileBytes(path, *bytes);
}

Status writeFileBytes(const std::string& path, const std::string& bytes) {
    errno = 0;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return Status::failure("无法写入文件“" + path + "”" + systemDetail(errno));
    f << bytes;
    f.close();
    if (!f) return Status::failure("写入文件“" + path + "”失败" + systemDetail(errno));
    return Status::success();
}

namespace {

// One worksheet being written: its formats (one per number format and
// weight) and the widths its texts need.
class XlsxSheet {
  public:
    XlsxSheet(lxw_workbook* book, lxw_worksheet* sheet, size_t columns)
        : book_(book), sheet_(sheet), widths_(columns, 6) {}

    // Bold, merged over their spans; the rows they take.
    lxw_row_t writeHeadings(const ReportLayout& layout) {
        lxw_format* headingFormat = format("", true);
        for (const auto& heading : layout.headings) {
            lxw_col_t col = 0;
            for (const auto& h : heading) {
                if (h.span > 1) {
                    worksheet_merge_range(sheet_, row_, col, row_,
                                          static_cast<lxw_col_t>(col + h.span - 1), h.text.c_str(),
                                          headingFormat);
                } else {
                    worksheet_write_string(sheet_, row_, col, h.text.c_str(), headingFormat);
                    widen(col, h.text);
                }
                col = static_cast<lxw_col_t>(col + h.span);
            }
            ++row_;
        }
        return row_;
    }

    // Every line but the page headers; group and total lines bold.
    void writeLines(const ReportLayout& layout) {
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            if (!exported(layout, i)) continue;
            const ReportLine line = labelledLine(layout.lines[i], layout);
            const bool bold = line.kind != LineKind::Detail;
            for (size_t c = 0; c < layout.columns.size() && c < line.cells.size(); ++c)
                writeCell(line.cells[c], layout.columns[c], c, bold);
            ++row_;
        }
    }

    void setWidths() {
        for (size_t c = 0; c < widths_.size(); ++c)
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 widths_[c], nullptr);
    }

  private:
    lxw_format* format(const std::string& numFormat, bool bold) {
        auto key = std::make_pair(numFormat, bold);
        if (auto it = formats_.find(key); it != formats_.end()) return it->second;
        lxw_format* f = nullptr;
        if (!numFormat.empty() || bold) {
            f = workbook_add_format(book_);
            if (!numFormat.empty()) format_set_num_format(f, numFormat.c_str());
            if (bold) format_set_bold(f);
        }
        formats_.emplace(key, f);
        return f;
    }

    void widen(size_t c, const std::string& text) {
        if (c < widths_.size())
            widths_[c] = std::max(widths_[c], std::min(60.0, textWidth(text) + 2));
    }

    // Numbers as numbers, dates as dates, the rest as its shown text.
    void writeCell(const ReportCell& cell, const ReportColumn& column, size_t c, bool bold) {
        const lxw_col_t col = static_cast<lxw_col_t>(c);
        const Value& v = cell.value;
        if (v.isNull()) return;
        if (v.isNumber()) {
            std::string numFormat = column.format == "[general]" ? std::string() : column.format;
            double number = std::strtod(v.toString().c_str(), nullptr);
            worksheet_write_number(sheet_, row_, col, number, format(numFormat, bold));
            widen(c, cell.text);
        } else if (v.type() == ValueType::Date || v.type() == ValueType::DateTime ||
                   textDate(v, column)) {
            auto dt = v.toDateTime();
            lxw_datetime when{dt->date.year, dt->date.month,  dt->date.day,
                              dt->time.hour, dt->time.minute, static_cast<double>(dt->time.second)};
            // As the screen shows it: a date kept as a date-time without midnight.
            std::string numFormat = isDateFormat(column.format)        ? column.format
                                    : endsWithMidnight(dt->toString()) ? "yyyy-mm-dd"
                                                                       : "yyyy-mm-dd hh:mm:ss";
            worksheet_write_datetime(sheet_, row_, col, &when, format(numFormat, bold));
            widen(c, numFormat);
        } else {
            std::string text = exportText(cell, column);
            worksheet_write_string(sheet_, row_, col, text.c_str(), format("", bold));
            widen(c, text);
        }
    }

    // A text column shown as dates ("2026-03-01" under "yyyy-mm-dd") holding one.
    static bool textDate(const Value& v, const ReportColumn& column) {
        return v.type() == ValueType::String && isDateFormat(column.format) &&
               v.str().size() >= 8 && DateTime::parse(v.str()).has_value();
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    std::map<std::pair<std::string, bool>, lxw_format*> formats_;
    std::vector<double> widths_;
    lxw_row_t row_ = 0;
};

}  // namespace

Status writeReportXlsx(const ReportLayout& layout, const std::string& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) return Status::failure("无法创建Excel工作簿“" + path + "”");
    std::string sheetName = layout.title.empty() ? "Sheet1" : layout.title;
    if (workbook_validate_sheet_name(book, sheetName.c_str()) != LXW_NO_ERROR) sheetName = "Sheet1";
    lxw_worksheet* worksheet = workbook_add_worksheet(book, sheetName.c_str());

    XlsxSheet sheet(book, worksheet, layout.columns.size());
    const lxw_row_t headingRows = sheet.writeHeadings(layout);
    sheet.writeLines(layout);
    sheet.setWidths();
    if (headingRows > 0) worksheet_freeze_panes(worksheet, headingRows, 0);
    lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        return Status::failure("无法写入Excel工作簿“" + path + "”（系统提示：" +
                               lxw_strerror(result) + "）");
    return Status::success();
}

}  // namespace host::dataview
