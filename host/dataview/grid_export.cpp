// Save-as (tab-separated text, CSV in UTF-8 or GBK, an .xlsx workbook) and
// import of tab-separated lines.
#include <fstream>
#include <sstream>

#include "host/dataview/cell.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

// A tab-separated field keeps its line: tabs and line breaks become blanks.
std::string textField(std::string v) {
    // Tabs, CRs and LFs are each replaced by one blank, so the field's length does not change.
    for (char& c : v)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return v;
}

// Empty fields are kept: "a\t\tb" gives {"a", "", "b"}, a trailing tab gives a final empty field,
// and an empty line gives one empty field.
std::vector<std::string> splitTabs(std::string_view line) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        size_t tab = line.find('\t', pos);
        out.emplace_back(
            line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos) break;
        pos = tab + 1;
    }
    return out;
}

}  // namespace

// Only stored columns are written; computed fields are left out. Headings are column names, not
// labels. Values are the stored cells' text, unformatted. CSV uses commas and CRLF with csvField
// quoting; text uses tabs and LF.
std::string ResultGrid::saveAsText(SaveAsFormat format, bool headings) const {
    std::string out;
    int n = columnCount();
    const char* sep = format == SaveAsFormat::Csv ? "," : "\t";
    const char* eol = format == SaveAsFormat::Csv ? "\r\n" : "\n";
    auto field = [&](const std::string& v) {
        return format == SaveAsFormat::Csv ? host::csvField(v) : textField(v);
    };
    if (headings) {
        for (int c = 0; c < n; ++c) {
            if (c) out += sep;
            out += field(def_->columns[c].name);
        }
        out += eol;
    }
    for (long r = 1; r <= rowCount(); ++r) {
        uint32_t id = idAt(r, Buffer::Primary);
        const Cell* cells = store_->cells(id);
        for (int c = 0; c < n; ++c) {
            if (c) out += sep;
            out += field(cellText(cells[c], store_->arena()));
        }
        out += eol;
    }
    return out;
}

namespace {

// Whether text column `c` holds at least one date written "yyyy-mm-dd" and
// nothing but such dates and empty values.
bool holdsDatesOnly(const ResultGrid& grid, size_t c) {
    // Null and empty values are skipped. Each other value must be exactly 10 characters, with
    // dashes at offsets 4 and 7, and parse as a Date. A column of only empty values gives false,
    // so it keeps its format.
    bool any = false;
    for (long r = 1; r <= grid.rowCount(); ++r) {
        const Value v = grid.getItem(r, static_cast<int>(c));
        if (v.isNull() || v.toString().empty()) continue;
        const std::string text = v.toString();
        if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Date::parse(text))
            return false;
        any = true;
    }
    return any;
}

// The grid's rows as a layout of every column, values as stored, for the
// report exports (CSV in GBK, the workbook).
ReportLayout rowsLayout(const ResultGrid& grid, const Definition& def, bool headings,
                        const Arena& arena, const std::vector<const Cell*>& rows) {
    ReportLayout layout;
    layout.title = def.title.empty() ? def.name : def.title;
    std::vector<HeadingCell> labels;
    for (const auto& c : def.columns) {
        ReportColumn column;
        column.name = c.name;
        column.label = c.name;
        column.format = c.format;
        column.numeric = c.type.isNumeric();
        layout.columns.push_back(column);
        labels.push_back({c.name, 1});
    }
    if (headings) layout.headings.push_back(labels);
    // A text column that holds dates ("2026-03-01") and nothing else is
    // written as dates in the workbook.
    for (size_t c = 0; c < def.columns.size(); ++c)
        if (def.columns[c].type.kind == ColumnType::Char && holdsDatesOnly(grid, c))
            layout.columns[c].format = "yyyy-mm-dd";
    // Line numbers count from 1 in the order of `rows`, and getItem() reads that same position.
    // This matches only when `rows` is the primary buffer in order, as saveAs() builds it.
    long r = 0;
    for (const Cell* cells : rows) {
        ReportLine line;
        line.row = ++r;
        for (size_t c = 0; c < def.columns.size(); ++c) {
            ReportCell cell;
            cell.value = grid.getItem(r, static_cast<int>(c));
            cell.text = cellText(cells[c], arena);
            line.cells.push_back(std::move(cell));
        }
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

}  // namespace

Status ResultGrid::saveAs(const std::string& path, SaveAsFormat format, bool headings,
                          const std::string& title) const {
    // GBK CSV and the workbook go through a report layout, where a non-empty `title` replaces the
    // definition's title. Tab text and UTF-8 CSV are written directly as bytes.
    if (format == SaveAsFormat::CsvGbk || format == SaveAsFormat::Xlsx) {
        std::vector<const Cell*> rows;
        for (long r = 1; r <= rowCount(); ++r)
            rows.push_back(store_->cells(idAt(r, Buffer::Primary)));
        ReportLayout layout = rowsLayout(*this, *def_, headings, store_->arena(), rows);
        if (!title.empty()) layout.title = title;
        if (format == SaveAsFormat::Xlsx) return writeReportXlsx(layout, path);
        CsvOptions gbk;
        gbk.encoding = CsvEncoding::Gbk;
        return writeReportCsv(layout, path, gbk);
    }
    // A UTF-8 CSV starts with the byte-order mark of UTF-8.
    return writeFileBytes(path, std::string(format == SaveAsFormat::Csv ? "\xEF\xBB\xBF" : "") +
                                    saveAsText(format, headings));
}

// Parsing runs in two passes. Every line is split and type-checked before any row is inserted, so
// a bad line leaves the grid unchanged. The result is the number of rows added, -2 for a line with
// more fields than columns, or -3 for a field its column's type rejects. Shorter lines fill only
// their leading columns.
long ResultGrid::importText(std::string_view text) {
    int n = columnCount();
    std::vector<std::vector<std::string>> rows;
    size_t pos = 0;
    long line = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view l =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        // Blank lines are counted before they are skipped, so error messages give the line number
        // as it appears in the text.
        ++line;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.empty()) continue;
        auto fields = splitTabs(l);
        // Only the first line is tested as a heading, and it must equal every column name exactly
        // and in order.
        if (line == 1 && static_cast<int>(fields.size()) == n) {
            bool isHeading = true;
            for (int c = 0; c < n; ++c)
                if (fields[c] != def_->columns[c].name) isHeading = false;
            if (isHeading) continue;
        }
        if (static_cast<int>(fields.size()) > n) {
            setError("import: line " + std::to_string(line) + " has " +
                     std::to_string(fields.size()) + " fields, the grid has " + std::to_string(n) +
                     " columns");
            return -2;
        }
        Arena scratch;
        for (size_t c = 0; c < fields.size(); ++c) {
            if (!toCell(Value(fields[c]), def_->columns[c].type, scratch)) {
                setError("import: line " + std::to_string(line) + ", column " +
                         def_->columns[c].name + ": '" + fields[c] + "' is not " +
                         def_->columns[c].type.toString());
                return -3;
            }
        }
        rows.push_back(std::move(fields));
    }
    for (const auto& fields : rows) {
        long r = insertRow(0);
        uint32_t id = idAt(r, Buffer::Primary);
        for (size_t c = 0; c < fields.size(); ++c)
            setCell(id, static_cast<int>(c), Value(fields[c]));
        // A new row that was filled is marked NewModified, so it counts as changed.
        if (store_->status(id) == RowStatus::New) store_->setStatus(id, RowStatus::NewModified);
    }
    return static_cast<long>(rows.size());
}

long ResultGrid::importFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        setError("import: " + path + " cannot be read");
        return -1;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    // The mark is removed so that the first field, or a heading line, compares without it.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // UTF-8 byte order mark
    return importText(text);
}

}  // namespace host::dataview
