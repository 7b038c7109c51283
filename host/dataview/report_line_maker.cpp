/*
 * Builds report lines from a result grid when they are asked for. LineMaker keeps the grid, the
 * chosen shown columns and band fields, and for each shown column its format and the columns its
 * repeat suppression is tied to. make picks the builder by line kind. Detail lines read values and
 * texts straight from the grid, and group lines read computed fields at the line's row. Summary
 * and footer lines evaluate their fields' expressions through PageRows, which narrows page
 * aggregates to a span of rows. The summary line is worked out once and cached, so later grid
 * changes never reach it.
 */
#include "host/dataview/report_line_maker.h"

#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"

namespace host::dataview {

namespace {

// The grid's rows with `for page` aggregates narrowed to one page.
class PageRows : public expr::RowContext {
  public:
    // Only `for page` aggregates are bound to first..last; every column read, row count, display
    // value and clock goes to the grid unchanged.
    PageRows(const ResultGrid& grid, long first, long last)
        : grid_(grid), first_(first), last_(last) {}
    [[nodiscard]] Value column(int index, long row) const override {
        return grid_.column(index, row);
    }
    [[nodiscard]] long rowCount() const override { return grid_.rowCount(); }
    [[nodiscard]] std::pair<long, long> aggregateRows(expr::AggregateRange range, int level,
                                                      long row) const override {
        // Group and all-rows ranges keep the grid's own bounds, so a footer's group sums match the
        // grid's.
        if (range == expr::AggregateRange::Page) return {first_, last_};
        return grid_.aggregateRows(range, level, row);
    }
    [[nodiscard]] Value displayValue(int index, long row) const override {
        return grid_.displayValue(index, row);
    }
    [[nodiscard]] DateTime now() const override { return grid_.now(); }

  private:
    const ResultGrid& grid_;
    long first_, last_;
};

// A text object gives its text, and a computed field without an expression gives a null Value.
Value evaluate(const Placed& p, const expr::RowContext& context, long row) {
    if (p.computed < 0) return Value(p.text);
    if (!p.expr) return Value();
    return p.expr->evaluate(context, row);
}

}  // namespace

// formats_ and within_ get one entry per shown column, in the order of fields_.indexes, so index i
// lines up across indexes, suppress, numbers, formats_ and within_. Only indexes below columnCount
// read the definition's columns; higher indexes get an empty within list.
LineMaker::LineMaker(const ResultGrid& grid, LineFields fields)
    : grid_(grid), fields_(std::move(fields)) {
    const Definition& def = grid_.definition();
    for (int index : fields_.indexes) {
        formats_.push_back(evenPlaces(grid_, index, shownFormat(grid_, index)));
        std::vector<int> within;
        if (index < grid_.columnCount())
            for (const auto& name : def.columns[static_cast<size_t>(index)].suppressWithin)
                within.push_back(def.columnIndex(name));
        within_.push_back(std::move(within));
    }
}

// Page header lines, and any kind not listed, come back as empty lines with one blank cell per
// column. Footers are made only through footer(), and `fresh` matters only to detail lines.
ReportLine LineMaker::make(LineKind kind, int level, long row, int page, bool fresh) const {
    switch (kind) {
        case LineKind::Detail:
            return detail(row, page, fresh);
        case LineKind::GroupHeader:
        case LineKind::GroupTrailer:
            return group(kind, level, row, page);
        case LineKind::Summary:
            return summary(page);
        default:
            return emptyLine(kind, level, row, page);
    }
}

bool LineMaker::withinRepeats(long row, size_t i) const {
    // Rows count from 1, and row 1 has no row before it. It counts as a repeat only when the
    // column is suppressed within no other column; detail() never asks for row 1.
    if (row <= 1) return within_[i].empty();
    // Any within column that differs from the row before breaks the repeat. For example, a name
    // repeated under a new warehouse is shown again when it is suppressed within the warehouse
    // column.
    for (int w : within_[i])
        if (!(grid_.getItem(row, w) == grid_.getItem(row - 1, w))) return false;
    return true;
}

ReportLine LineMaker::detail(long row, int page, bool fresh) const {
    ReportLine line;
    line.kind = LineKind::Detail;
    line.row = row;
    line.page = page;
    line.cells.resize(fields_.indexes.size());
    for (size_t i = 0; i < fields_.indexes.size(); ++i) {
        ReportCell& cell = line.cells[i];
        cell.value = grid_.getItem(row, fields_.indexes[i]);
        cell.text = text(row, i);
        // Repeats are judged on the shown text, so two values that format alike count as a repeat.
        // The cell's value stays set, so exports still write it.
        if (fields_.suppress[i] && !fresh && row > 1 && text(row - 1, i) == cell.text &&
            withinRepeats(row, i))
            cell.suppressed = true;
    }
    return line;
}

std::string LineMaker::text(long row, size_t i) const {
    return shownText(grid_, row, fields_.indexes[i], formats_[i]);
}

ReportLine LineMaker::emptyLine(LineKind kind, int level, long row, int page) const {
    ReportLine line;
    line.kind = kind;
    line.level = level;
    line.row = row;
    line.page = page;
    line.cells.resize(fields_.indexes.size());
    return line;
}

void LineMaker::put(ReportLine& line, const Placed& p, const Value& value) const {
    // A line with no shown columns takes no fields.
    if (line.cells.empty()) return;
    const auto at = static_cast<size_t>(p.position);
    ReportCell& cell = line.cells[at];
    // A total shows in the format of the column it stands under.
    std::string text = p.computed < 0 ? p.text
                                      : totalTextIn(value, p.format,
                                                    p.placed ? fields_.numbers[at] : std::string());
    // The first field put into an empty cell keeps its exact value. A second field at the same
    // position appends its text, and the cell's value becomes the joined string: "Total " then
    // 1,200 gives "Total 1,200", and the number is lost.
    if (cell.text.empty() && cell.value.isNull()) {
        cell.value = value;
        cell.text = text;
    } else {
        cell.text += text;
        cell.value = Value(cell.text);
    }
}

bool LineMaker::showsGroupLine(LineKind kind, int level) const {
    const auto& bands = kind == LineKind::GroupHeader ? fields_.headers : fields_.trailers;
    // level counts from 1, so level 1 reads bands[0].
    return !bands[static_cast<size_t>(level - 1)].empty();
}

ReportLine LineMaker::group(LineKind kind, int level, long row, int page) const {
    const auto& fields =
        (kind == LineKind::GroupHeader ? fields_.headers
                                       : fields_.trailers)[static_cast<size_t>(level - 1)];
    ReportLine line = emptyLine(kind, level, row, page);
    const int n = grid_.columnCount();
    for (const auto& p : fields)
        put(line, p, p.computed < 0 ? Value(p.text) : grid_.getItem(row, n + p.computed));
    line.group = groupValue(level, row);
    return line;
}

// The shown values of the group's own columns at `row`, joined by a blank.
std::string LineMaker::groupValue(int level, long row) const {
    std::string out;
    for (const auto& name : grid_.definition().groups[static_cast<size_t>(level - 1)].by) {
        const int index = grid_.columnIndex(name);
        // Names the grid does not know and empty texts are skipped, so the join never holds a
        // doubled blank.
        if (index < 0) continue;
        const std::string text = shownText(grid_, row, index);
        if (text.empty()) continue;
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

ReportLine LineMaker::summary(int page) const {
    // Worked out once over rows 1..n, with page aggregates spanning every row. Later calls copy it
    // and only set the page.
    if (!summary_) {
        const long n = grid_.rowCount();
        ReportLine line = emptyLine(LineKind::Summary, 0, n, page);
        for (const auto& p : fields_.summary) put(line, p, evaluate(p, PageRows(grid_, 1, n), 1));
        summary_ = std::move(line);
    }
    ReportLine line = *summary_;
    line.page = page;
    return line;
}

ReportLine LineMaker::footer(long first, long last, int page) const {
    ReportLine line = emptyLine(LineKind::PageFooter, 0, first, page);
    // A first of 0 gives the span 1..0, which holds no rows, and the fields are then evaluated at
    // row 1.
    PageRows context(grid_, first == 0 ? 1 : first, first == 0 ? 0 : last);
    for (const auto& p : fields_.footer) put(line, p, evaluate(p, context, first == 0 ? 1 : first));
    return line;
}

}  // namespace host::dataview
