#include "host/dataview/report_export.h"

#include <iconv.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "host/dataview/export_file.h"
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

// The heading rows as one text per column: a heading over several columns
// stands over each of them, so that every column of a CSV file says what it
// holds (入库 数量, 入库 金额).
std::vector<std::vector<std::string>> headingTexts(const ReportLayout& layout) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& heading : layout.headings) {
        std::vector<std::string> row;
        for (const auto& h : heading)
            for (int i = 0; i < std::max(1, h.span); ++i) row.push_back(h.text);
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

// A number's shown text without its thousands' commas ("1,234.50" ->
// "1234.50", "20.45%" as it is); "" when the text reads as no number.
std::string shownNumber(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ',') out.push_back(c);
    size_t i = out.empty() || out[0] != '-' ? 0 : 1;
    size_t digits = 0;
    bool point = false;
    for (; i < out.size(); ++i) {
        if (out[i] >= '0' && out[i] <= '9') {
            ++digits;
        } else if (out[i] == '.' && !point) {
            point = true;
        } else if (out[i] == '%' && i + 1 == out.size()) {
            break;
        } else {
            return {};
        }
    }
    return digits > 0 ? out : std::string();
}

// The number a shown text stands for ("20.45%" is 0.2045); nullopt when it
// reads as no number.
std::optional<double> shownValue(const std::string& text) {
    const std::string number = shownNumber(text);
    if (number.empty()) return std::nullopt;
    if (number.back() == '%') return std::strtod(number.c_str(), nullptr) / 100;
    return std::strtod(number.c_str(), nullptr);
}

// A format of dates without a time of day ("yyyy-mm-dd"): the column shows days.
bool isDayFormat(const std::string& format) {
    return isDateFormat(format) && format.find("hh") == std::string::npos &&
           format.find("HH") == std::string::npos;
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

namespace {

// A cell that is a label ("合计：", "单据小计：") rather than a figure: a
// text under a number column, or a text naming `mark` under a text column.
bool isLabel(const ReportCell& cell, const ReportColumn& column, const char* mark) {
    if (cell.value.isNull() || cell.value.isNumber()) return false;
    return column.numeric || cell.shown().find(mark) != std::string::npos;
}

bool names(const std::string& text, const char* mark) {
    return text.find(mark) != std::string::npos;
}

}  // namespace

ReportLine labelledLine(const ReportLine& line, const ReportLayout& layout) {
    if (line.kind != LineKind::GroupTrailer && line.kind != LineKind::Summary) return line;
    const char* mark = line.kind == LineKind::GroupTrailer ? kSubtotalMark : kTotalMark;
    size_t first = 0;
    while (first < layout.columns.size() && layout.columns[first].numeric) ++first;
    if (first >= line.cells.size()) return line;  // no text column
    ReportLine out = line;
    // A label the definition put elsewhere ("合计：" under a price or under
    // the item code) stands in the first text column instead: one label per
    // line, and a number column holds numbers only.
    std::string moved;
    for (size_t c = 0; c < out.cells.size() && c < layout.columns.size(); ++c) {
        ReportCell& cell = out.cells[c];
        if (c == first || !isLabel(cell, layout.columns[c], mark)) continue;
        if (moved.empty()) moved = cell.text.empty() ? cell.value.toString() : cell.text;
        cell = ReportCell{};
    }
    ReportCell& cell = out.cells[first];
    const std::string text =
        cell.value.isNull() ? std::string() : exportText(cell, layout.columns[first]);
    // Whose the line is (总店), and what it is (小计, 单据小计, 合计).
    std::string owner, label;
    bool bare = true;  // the label names no group of its own
    if (names(text, mark)) {
        label = withoutTrailingColon(text);
        bare = label == mark;
    } else {
        owner = withoutTrailingColon(text);
        label = withoutTrailingColon(moved.empty() ? std::string(mark) : moved);
        if (!names(label, mark)) label += std::string(" ") + mark;
    }
    if (bare && owner.empty() && line.kind == LineKind::GroupTrailer) owner = line.group;
    label = (owner.empty() ? label : owner + " " + label) + kLabelColon;
    cell.value = Value(label);
    cell.text = label;
    cell.suppressed = false;
    return out;
}

std::string exportText(const ReportCell& cell, const ReportColumn& column) {
    const Value& v = cell.value;
    switch (v.type()) {
        case ValueType::Null:
            return std::string();
        case ValueType::Integer:
        case ValueType::Decimal: {
            // As shown: the places the column shows, not the quotient's 18.
            std::string shown = shownNumber(cell.text);
            return shown.empty() ? v.toString() : shown;
        }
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
    if (!layout.caption.empty()) writeRow({layout.caption});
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
    return writeExportBytes(path, bytes);
}

namespace {

// One worksheet being written: its formats (one per number format and
// weight) and the widths its texts need.
class XlsxSheet {
  public:
    XlsxSheet(lxw_workbook* book, lxw_worksheet* sheet, size_t columns)
        : book_(book), sheet_(sheet), widths_(columns, 6) {}

    // The caption over the whole width, then the headings, bold, merged
    // over their spans; the rows they take.
    lxw_row_t writeHeadings(const ReportLayout& layout) {
        lxw_format* headingFormat = format("", true);
        if (!layout.caption.empty()) {
            const auto last =
                static_cast<lxw_col_t>(std::max<size_t>(layout.columns.size(), 1) - 1);
            if (last > 0)
                worksheet_merge_range(sheet_, row_, 0, row_, last, layout.caption.c_str(),
                                      headingFormat);
            else
                worksheet_write_string(sheet_, row_, 0, layout.caption.c_str(), headingFormat);
            ++row_;
        }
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
            // Rounded as the screen shows it, under the same format.
            const double number =
                shownValue(cell.text).value_or(std::strtod(v.toString().c_str(), nullptr));
            worksheet_write_number(sheet_, row_, col, number, format(numFormat, bold));
            widen(c, cell.text);
        } else if (v.type() == ValueType::Date || v.type() == ValueType::DateTime ||
                   textDate(v, column)) {
            auto dt = v.toDateTime();
            // As the screen shows it: a date kept as a date-time without
            // midnight, and a column shown as days holds the day alone (a
            // till's row of 23:00 falls on its day, not on a fraction of it).
            const bool day = isDayFormat(column.format);
            lxw_datetime when{dt->date.year,
                              dt->date.month,
                              dt->date.day,
                              day ? 0 : dt->time.hour,
                              day ? 0 : dt->time.minute,
                              day ? 0.0 : static_cast<double>(dt->time.second)};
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

    // A text column shown as dates ("2026-03-01" under "yyyy-mm-dd") holding
    // one, or a day kept as text ("2026-03-01", a daily settlement's day):
    // the screen shows a day, the workbook holds one.
    static bool textDate(const Value& v, const ReportColumn& column) {
        if (v.type() != ValueType::String) return false;
        const std::string& text = v.str();
        if (isDateFormat(column.format))
            return text.size() >= 8 && DateTime::parse(text).has_value();
        return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
               Date::parse(text).has_value();
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    std::map<std::pair<std::string, bool>, lxw_format*> formats_;
    std::vector<double> widths_;
    lxw_row_t row_ = 0;
};

}  // namespace

Status writeReportXlsx(const ReportLayout& layout, const std::string& path) {
    // The library writes the workbook by its name: a new file beside the
    // target, put in its place once the workbook is complete.
    Result<ExportFile> file = ExportFile::create(path);
    if (!file) return file.status();
    file->closeForWriter();
    errno = 0;
    lxw_workbook* book = workbook_new(file->path().c_str());
    if (!book) return file->failed(errno);
    std::string sheetName = layout.title.empty() ? "Sheet1" : layout.title;
    if (workbook_validate_sheet_name(book, sheetName.c_str()) != LXW_NO_ERROR) sheetName = "Sheet1";
    lxw_worksheet* worksheet = workbook_add_worksheet(book, sheetName.c_str());

    XlsxSheet sheet(book, worksheet, layout.columns.size());
    const lxw_row_t headingRows = sheet.writeHeadings(layout);
    sheet.writeLines(layout);
    sheet.setWidths();
    if (headingRows > 0) worksheet_freeze_panes(worksheet, headingRows, 0);
    errno = 0;
    const lxw_error result = workbook_close(book);
    const int error = errno;
    if (result == LXW_NO_ERROR) return file->commit();
    // The library's own reasons of a file it could not write mislead ("a
    // permissions error" on a full disk, "ZIP_ERRNO"): the system's answer
    // says what happened. Its other reasons follow as a detail.
    const bool writing = result == LXW_ERROR_CREATING_XLSX_FILE ||
                         (result >= LXW_ERROR_ZIP_FILE_OPERATION && result <= LXW_ERROR_ZIP_CLOSE);
    Status failed = file->failed(error);
    if (writing || error != 0) return failed;
    return Status::failure(failed.message() + "（系统提示：" + lxw_strerror(result) + "）");
}

}  // namespace host::dataview
