/*
 * Builds a cross table from a retrieved grid's rows and turns it into report lines.
 * computeCrosstab first binds every expression of the definition's cross table, failing on an
 * unknown row column or the first expression that does not compile. It then groups the grid rows
 * by their row-column values and by the value of the column expression. Finally it evaluates each
 * value expression over the rows of each cell, each line, each group and all rows. crosstabLayout
 * lays out the row columns, then one block of value columns per group and an optional block of
 * line totals, then the detail, trailer and grand total lines.
 */
#include "host/dataview/crosstab.h"

#include <algorithm>
#include <map>
#include <memory>

#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/expr/expression.h"
#include "host/expr/format.h"
#include "host/expr/text.h"

namespace host::dataview {

namespace {

// Some rows of a grid as rows 1..n, for aggregates over one cell or total.
class SubsetRows : public expr::RowContext {
  public:
    // Holds references only, so the grid and the row list must outlive it; evaluateCells builds
    // one for each evaluation.
    SubsetRows(const ResultGrid& grid, const std::vector<long>& rows) : grid_(grid), rows_(rows) {}
    // Subset row k (1-based) reads grid row rows_[k-1], so with rows {4, 9} row 2 reads grid row
    // 9; rows outside the subset give null.
    [[nodiscard]] Value column(int index, long row) const override {
        if (row < 1 || row > static_cast<long>(rows_.size())) return Value();
        return grid_.column(index, rows_[static_cast<size_t>(row - 1)]);
    }
    [[nodiscard]] long rowCount() const override { return static_cast<long>(rows_.size()); }
    // Every aggregate covers rows 1..rowCount whatever its range or current row, so an aggregate
    // in a value expression reads exactly the rows of the cell or total.
    [[nodiscard]] std::pair<long, long> aggregateRows(expr::AggregateRange, int,
                                                      long) const override {
        return {1, rowCount()};
    }
    [[nodiscard]] Value displayValue(int index, long row) const override {
        if (row < 1 || row > static_cast<long>(rows_.size())) return Value();
        return grid_.displayValue(index, rows_[static_cast<size_t>(row - 1)]);
    }
    [[nodiscard]] DateTime now() const override { return grid_.now(); }

  private:
    const ResultGrid& grid_;
    const std::vector<long>& rows_;
};

// Any compile failure is prefixed with `what` and followed by the text in quotes, so the message
// names the part of the cross table that failed.
Result<std::shared_ptr<expr::Expression>> bound(const ResultGrid& grid, const std::string& text,
                                                const std::string& what) {
    auto e = expr::Expression::compile(text, grid);
    if (!e) return Status::failure(what + ": " + e.message() + " in '" + text + "'");
    return e;
}

// Lexicographic by Value::compare; when one key is a prefix of the other, the shorter sorts first.
bool keysLess(const std::vector<Value>& a, const std::vector<Value>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int c = Value::compare(a[i], b[i]);
        if (c != 0) return c < 0;
    }
    return a.size() < b.size();
}

}  // namespace

// Case-insensitive; the first matching total wins.
int CrosstabResult::totalIndex(std::string_view value) const {
    for (size_t i = 0; i < totalNames.size(); ++i)
        if (expr::text::lower(totalNames[i]) == expr::text::lower(value))
            return static_cast<int>(i);
    return -1;
}

Value CrosstabResult::cell(size_t row, size_t group, std::string_view value) const {
    // An out-of-range row or group gives null, as does a value name that matches nothing (compared
    // case-insensitively).
    if (row >= cells.size() || group >= groups.size()) return Value();
    for (size_t v = 0; v < valueNames.size(); ++v)
        if (expr::text::lower(valueNames[v]) == expr::text::lower(value))
            return cells[row][group][v];
    return Value();
}

namespace {

// The cross table's expressions bound to the grid, and where its totals are.
struct BoundCrosstab {
    std::vector<int> rowIndexes;  // grid column of each row column
    std::shared_ptr<expr::Expression> columnKey;
    std::shared_ptr<expr::Expression> columnTitle;    // null without one
    std::shared_ptr<expr::Expression> rowTotalTitle;  // null without one
    std::vector<std::shared_ptr<expr::Expression>> values;
    // A total naming no value adds nothing, so this can be shorter than the definition's totals.
    std::vector<size_t> totalValue;  // index into values of each total
};

// Binds `text` into `out` when it is given; the failure otherwise.
Status bindOptional(const ResultGrid& grid, const std::string& text, const std::string& what,
                    std::shared_ptr<expr::Expression>& out) {
    // An empty text succeeds and leaves `out` null, which later code tests to tell that the
    // expression is absent.
    if (text.empty()) return Status::success();
    auto e = bound(grid, text, what);
    if (!e) return e.status();
    out = *e;
    return Status::success();
}

// Fails at the first problem, checked in this order: row columns, column key, column title, row
// total title, values.
Result<BoundCrosstab> bindCrosstab(const ResultGrid& grid, const Crosstab& x) {
    BoundCrosstab b;
    for (const auto& name : x.rows) {
        int i = grid.columnIndex(name);
        if (i < 0) return Status::failure("crosstab row column '" + name + "' is unknown");
        b.rowIndexes.push_back(i);
    }
    auto columnKey = bound(grid, x.columns, "crosstab columns");
    if (!columnKey) return columnKey.status();
    b.columnKey = *columnKey;
    if (Status s = bindOptional(grid, x.columnTitle, "crosstab column_title", b.columnTitle); !s)
        return s;
    if (Status s = bindOptional(grid, x.rowTotalTitle, "crosstab row_total_title", b.rowTotalTitle);
        !s)
        return s;
    for (const auto& v : x.values) {
        auto e = bound(grid, v.expression, "crosstab value '" + v.name + "'");
        if (!e) return e.status();
        b.values.push_back(*e);
    }
    for (const auto& t : x.totals)
        for (size_t v = 0; v < x.values.size(); ++v)
            if (expr::text::lower(x.values[v].name) == expr::text::lower(t))
                b.totalValue.push_back(v);
    return b;
}

// The distinct rows and column groups of the table, each with its grid rows.
void collectRowsAndGroups(const ResultGrid& grid, const Crosstab& x, const BoundCrosstab& b,
                          CrosstabResult& out) {
    auto rowLess = [](const std::vector<Value>& l, const std::vector<Value>& r) {
        return keysLess(l, r);
    };
    // Both maps sort their keys, so lines come out ordered by their row-column tuples and groups
    // by the column key.
    std::map<std::vector<Value>, std::vector<long>, decltype(rowLess)> rowMap(rowLess);
    auto valueLess = [](const Value& l, const Value& r) { return Value::compare(l, r) < 0; };
    std::map<Value, std::vector<long>, decltype(valueLess)> groupMap(valueLess);
    const long n = grid.rowCount();
    // Grid rows are 1-based and visited in ascending order, so each row list is ascending, which
    // the set_intersection in evaluateCells relies on.
    for (long r = 1; r <= n; ++r) {
        std::vector<Value> key;
        for (int i : b.rowIndexes) key.push_back(grid.column(i, r));
        rowMap[key].push_back(r);
        groupMap[b.columnKey->evaluate(grid, r)].push_back(r);
    }
    for (auto& [key, rows] : groupMap) {
        CrosstabResult::Group g;
        g.key = key;
        g.gridRows = rows;
        g.title =
            b.columnTitle ? b.columnTitle->evaluate(grid, rows.front()).toString() : key.toString();
        out.groups.push_back(std::move(g));
    }
    std::vector<std::pair<int, std::string>> rowColumns;  // index, its shown format
    for (const auto& name : x.rows) {
        const int index = grid.columnIndex(name);
        // The shown format is looked up once per row column rather than once per line; the names
        // were already checked by bindCrosstab.
        rowColumns.emplace_back(index, shownFormat(grid, index));
    }
    for (auto& [key, rows] : rowMap) {
        CrosstabResult::Row row;
        row.keys = key;
        row.gridRows = rows;
        for (const auto& [index, format] : rowColumns)
            row.texts.push_back(shownText(grid, rows.front(), index, format));
        if (b.rowTotalTitle)
            row.totalTitle = b.rowTotalTitle->evaluate(grid, rows.front()).toString();
        out.rows.push_back(std::move(row));
    }
}

// Each cell's values and the totals per row, per group and over all rows.
void evaluateCells(const ResultGrid& grid, const BoundCrosstab& b, CrosstabResult& out) {
    // Each value is evaluated at row 1 of a subset holding only the given rows, so sum(real_qty)
    // totals exactly those rows.
    auto evaluateOver = [&](const std::vector<long>& rows, size_t value) {
        SubsetRows subset(grid, rows);
        return b.values[value]->evaluate(subset, 1);
    };
    for (const auto& row : out.rows) {
        std::vector<std::vector<Value>> line;
        for (const auto& g : out.groups) {
            std::vector<long> rows;
            // Example: line rows {1, 4, 7} and group rows {4, 5, 7} give the cell rows {4, 7}.
            std::set_intersection(row.gridRows.begin(), row.gridRows.end(), g.gridRows.begin(),
                                  g.gridRows.end(), std::back_inserter(rows));
            std::vector<Value> cell(b.values.size());
            // A cell with no rows is never evaluated and keeps null for every value.
            if (!rows.empty())
                for (size_t v = 0; v < b.values.size(); ++v) cell[v] = evaluateOver(rows, v);
            line.push_back(std::move(cell));
        }
        out.cells.push_back(std::move(line));
        std::vector<Value> totals;
        // Totals are kept only for the values named in totals, in totalValue order, which is the
        // index order of rowTotals, groupTotals and grandTotals.
        for (size_t v : b.totalValue) totals.push_back(evaluateOver(row.gridRows, v));
        out.rowTotals.push_back(std::move(totals));
    }
    for (const auto& g : out.groups) {
        std::vector<Value> totals;
        for (size_t v : b.totalValue) totals.push_back(evaluateOver(g.gridRows, v));
        out.groupTotals.push_back(std::move(totals));
    }
    std::vector<long> all;
    for (long r = 1; r <= grid.rowCount(); ++r) all.push_back(r);
    for (size_t v : b.totalValue) out.grandTotals.push_back(evaluateOver(all, v));
}

// The figures of value `v` over the whole table: its cells and its totals.
std::vector<Value> figuresOf(const CrosstabResult& table, size_t v) {
    // Gathers every figure shown under value v, including its line, group and grand totals when v
    // is a total, so evenPlaces can choose one number of places for the whole column.
    std::vector<Value> out;
    for (const auto& line : table.cells)
        for (const auto& cell : line) out.push_back(cell[v]);
    const int total = table.totalIndex(table.valueNames[v]);
    if (total >= 0) {
        const auto t = static_cast<size_t>(total);
        for (const auto& totals : table.rowTotals) out.push_back(totals[t]);
        for (const auto& totals : table.groupTotals) out.push_back(totals[t]);
        out.push_back(table.grandTotals[t]);
    }
    return out;
}

// A value without a format of its own shows in the number format of the one
// column it aggregates ("sum(real_qty)"), else a decimal in "#,##0.00", as
// computed fields do; optional places made fixed at what the table's
// figures need, so that a column shows one number of places. Keyed by the
// value's lower-case name.
std::map<std::string, std::string> valueFormats(const ResultGrid& grid, const Crosstab& x,
                                                const CrosstabResult& table) {
    std::map<std::string, std::string> formats;
    for (size_t i = 0; i < x.values.size(); ++i) {
        const auto& v = x.values[i];
        std::string format = v.format;
        // An explicit "[general]" format is treated like no format at all.
        if (format.empty() || expr::text::lower(format) == "[general]") {
            auto e = bound(grid, v.expression, v.name);
            const auto refs = e ? (*e)->referencedColumns() : std::vector<int>();
            // Only a value that references exactly one column borrows that column's number format;
            // zero or several references, or a failed compile, fall back to
            // kComputedDecimalFormat.
            format = refs.size() == 1 ? numberFormat(grid, refs.front()) : std::string();
            if (format.empty()) format = kComputedDecimalFormat;
        }
        if (i < table.valueNames.size()) format = evenPlaces(format, figuresOf(table, i));
        // When two values share a lower-cased name, the later value's format replaces the earlier
        // one's.
        formats[expr::text::lower(v.name)] = format;
    }
    return formats;
}

// Builds the layout of one computed cross table: its columns and two heading
// rows, then its lines.
class CrosstabLayoutBuilder {
  public:
    // groupStart_ is the first value column after the row columns, and totalStart_ the first
    // column after every group block; e.g. 2 row columns, 3 groups and 2 values give 2 and 8. The
    // line-total columns exist only when there are totals and a row total or grand total title.
    CrosstabLayoutBuilder(const ResultGrid& grid, const CrosstabResult& table)
        : grid_(grid),
          def_(grid.definition()),
          x_(*def_.crosstab),
          table_(table),
          formats_(valueFormats(grid, x_, table)),
          totalsColumns_(!table.totalNames.empty() &&
                         (!x_.rowTotalTitle.empty() || !x_.grandTotalTitle.empty())),
          groupStart_(table.rowColumns.size()),
          totalStart_(table.rowColumns.size() + table.groups.size() * x_.values.size()) {}

    ReportLayout build() {
        layout_.title = def_.title.empty() ? def_.name : def_.title;
        addColumns();
        // addColumns must run first, because blank() sizes each line to layout_.columns.
        for (size_t r = 0; r < table_.rows.size(); ++r) addRowLines(r);
        if (!x_.grandTotalTitle.empty()) addGrandTotalLine();
        return std::move(layout_);
    }

  private:
    // Matching is case-insensitive; an unknown name yields the first value.
    [[nodiscard]] const CrosstabValue& valueOf(const std::string& name) const {
        for (const auto& v : x_.values)
            if (expr::text::lower(v.name) == expr::text::lower(name)) return v;
        return x_.values.front();
    }
    [[nodiscard]] const std::string& formatOf(const CrosstabValue& v) const {
        // The static empty string lets a reference be returned for a value with no format entry.
        static const std::string none;
        auto it = formats_.find(expr::text::lower(v.name));
        return it == formats_.end() ? none : it->second;
    }

    void addColumns() {
        std::vector<HeadingCell> top, labels;
        for (const auto& name : table_.rowColumns) {
            int i = def_.columnIndex(name);
            ReportColumn c;
            c.name = name;
            c.label = i >= 0 ? def_.columns[static_cast<size_t>(i)].label : std::string();
            const std::string numbers = i >= 0 ? numberFormat(grid_, i) : std::string();
            // Prefers the column's number format, then its own format; a row column unknown to the
            // definition shows as "[general]".
            c.format = !numbers.empty() ? numbers
                       : i >= 0         ? def_.columns[static_cast<size_t>(i)].format
                                        : "[general]";
            layout_.columns.push_back(c);
            top.push_back({"", 1});
            labels.push_back({c.label, 1});
        }
        for (size_t g = 0; g < table_.groups.size(); ++g) {
            // A group's title spans one heading cell per value, and its columns are named like
            // "qty@2", with groups numbered from 1.
            top.push_back({table_.groups[g].title, static_cast<int>(x_.values.size())});
            for (const auto& v : x_.values) {
                layout_.columns.push_back(
                    {v.name + "@" + std::to_string(g + 1), v.label, formatOf(v), true});
                labels.push_back({v.label, 1});
            }
        }
        if (totalsColumns_) {
            // The line totals are headed like every other column group.
            top.push_back(
                {x_.totalsHeading.empty() ? std::string(kTotalsHeading) : x_.totalsHeading,
                 static_cast<int>(table_.totalNames.size())});
            for (const auto& t : table_.totalNames) {
                const CrosstabValue& v = valueOf(t);
                layout_.columns.push_back({v.name + "@total", v.label, formatOf(v), true});
                labels.push_back({v.label, 1});
            }
        }
        layout_.headings = {top, labels};
    }

    [[nodiscard]] ReportCell cell(const Value& v, const CrosstabValue& of) const {
        ReportCell c;
        c.value = v;
        // A number uses the table-wide evened format, anything else the value's own format, and
        // null shows as empty text.
        c.text = v.isNull() ? std::string()
                            : expr::formatValue(v, v.isNumber() ? formatOf(of) : of.format);
        return c;
    }
    [[nodiscard]] ReportLine blank(LineKind kind, long row) const {
        ReportLine line;
        line.kind = kind;
        // Detail lines sit at level 0; trailer and summary lines sit at level 1.
        line.level = kind == LineKind::Detail ? 0 : 1;
        line.row = row;
        // Each line has one cell per layout column; columns that nothing fills stay empty.
        line.cells.resize(layout_.columns.size());
        return line;
    }
    void putTotals(ReportLine& line, const std::vector<Value>& totals) const {
        for (size_t t = 0; t < totals.size(); ++t)
            line.cells[totalStart_ + t] = cell(totals[t], valueOf(table_.totalNames[t]));
    }

    // The detail line of row `r`, and its total line when the table has one.
    void addRowLines(size_t r) {
        const auto& row = table_.rows[r];
        ReportLine line = blank(LineKind::Detail, row.gridRows.front());
        for (size_t k = 0; k < table_.rowColumns.size(); ++k) {
            line.cells[k].value = row.keys[k];
            line.cells[k].text = row.texts[k];
        }
        for (size_t g = 0; g < table_.groups.size(); ++g)
            for (size_t v = 0; v < x_.values.size(); ++v)
                line.cells[groupStart_ + g * x_.values.size() + v] =
                    cell(table_.cells[r][g][v], x_.values[v]);
        // Line totals sit on the detail line only when there is no row total title; otherwise they
        // go to the trailer line, which shows the title in its first cell.
        if (totalsColumns_ && x_.rowTotalTitle.empty()) putTotals(line, table_.rowTotals[r]);
        layout_.lines.push_back(std::move(line));
        if (!x_.rowTotalTitle.empty()) {
            // The trailer points at the line's last grid row, and the detail line at its first.
            ReportLine total = blank(LineKind::GroupTrailer, row.gridRows.back());
            total.cells[0].value = Value(row.totalTitle);
            total.cells[0].text = row.totalTitle;
            if (totalsColumns_) putTotals(total, table_.rowTotals[r]);
            layout_.lines.push_back(std::move(total));
        }
    }

    void addGrandTotalLine() {
        // The summary line points at the grid's last row.
        ReportLine total = blank(LineKind::Summary, grid_.rowCount());
        total.cells[0].value = Value(x_.grandTotalTitle);
        total.cells[0].text = x_.grandTotalTitle;
        // Each group total is placed in its group's block under the column of the value it totals,
        // found by case-insensitive name; values that are not totalled stay empty.
        for (size_t g = 0; g < table_.groups.size(); ++g)
            for (size_t t = 0; t < table_.totalNames.size(); ++t) {
                size_t v = 0;
                while (v < x_.values.size() && expr::text::lower(x_.values[v].name) !=
                                                   expr::text::lower(table_.totalNames[t]))
                    ++v;
                total.cells[groupStart_ + g * x_.values.size() + v] =
                    cell(table_.groupTotals[g][t], x_.values[v]);
            }
        if (totalsColumns_) putTotals(total, table_.grandTotals);
        layout_.lines.push_back(std::move(total));
    }

    const ResultGrid& grid_;
    const Definition& def_;
    const Crosstab& x_;
    const CrosstabResult& table_;
    // Computed once in the constructor from the whole table, so every line formats a value's
    // figures alike.
    const std::map<std::string, std::string> formats_;
    const bool totalsColumns_;
    const size_t groupStart_;
    const size_t totalStart_;
    ReportLayout layout_;
};

}  // namespace

Result<CrosstabResult> computeCrosstab(const ResultGrid& grid) {
    const Definition& def = grid.definition();
    if (!def.crosstab) return Status::failure(def.name + " has no cross table");
    const Crosstab& x = *def.crosstab;
    Result<BoundCrosstab> b = bindCrosstab(grid, x);
    if (!b) return b.status();
    CrosstabResult out;
    out.rowColumns = x.rows;
    out.totalNames = x.totals;
    for (const auto& v : x.values) out.valueNames.push_back(v.name);
    // Rows and groups must be collected before cells are evaluated, because evaluateCells walks
    // out.rows and out.groups.
    collectRowsAndGroups(grid, x, *b, out);
    evaluateCells(grid, *b, out);
    return out;
}

ReportLayout crosstabLayout(const ResultGrid& grid, const CrosstabResult& table) {
    // The builder dereferences the definition's cross table, which must be present, and sizes
    // value blocks by its values, so `table` should come from computeCrosstab on this grid.
    return CrosstabLayoutBuilder(grid, table).build();
}

}  // namespace host::dataview
