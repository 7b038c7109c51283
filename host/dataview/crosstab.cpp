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
    SubsetRows(const ResultGrid& grid, const std::vector<long>& rows) : grid_(grid), rows_(rows) {}
    Value column(int index, long row) const override {
        if (row < 1 || row > static_cast<long>(rows_.size())) return Value();
        return grid_.column(index, rows_[static_cast<size_t>(row - 1)]);
    }
    long rowCount() const override { return static_cast<long>(rows_.size()); }
    std::pair<long, long> aggregateRows(expr::AggregateRange, int, long) const override {
        return {1, rowCount()};
    }
    Value displayValue(int index, long row) const override {
        if (row < 1 || row > static_cast<long>(rows_.size())) return Value();
        return grid_.displayValue(index, rows_[static_cast<size_t>(row - 1)]);
    }
    DateTime now() const override { return grid_.now(); }

  private:
    const ResultGrid& grid_;
    const std::vector<long>& rows_;
};

Result<std::shared_ptr<expr::Expression>> bound(const ResultGrid& grid, const std::string& text,
                                                const std::string& what) {
    auto e = expr::Expression::compile(text, grid);
    if (!e) return Status::failure(what + ": " + e.message() + " in '" + text + "'");
    return e;
}

bool keysLess(const std::vector<Value>& a, const std::vector<Value>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int c = Value::compare(a[i], b[i]);
        if (c != 0) return c < 0;
    }
    return a.size() < b.size();
}

}  // namespace

int CrosstabResult::totalIndex(std::string_view value) const {
    for (size_t i = 0; i < totalNames.size(); ++i)
        if (expr::text::lower(totalNames[i]) == expr::text::lower(value))
            return static_cast<int>(i);
    return -1;
}

Value CrosstabResult::cell(size_t row, size_t group, std::string_view value) const {
    if (row >= cells.size() || group >= groups.size()) return Value();
    for (size_t v = 0; v < valueNames.size(); ++v)
        if (expr::text::lower(valueNames[v]) == expr::text::lower(value))
            return cells[row][group][v];
    return Value();
}

Result<CrosstabResult> computeCrosstab(const ResultGrid& grid) {
    const Definition& def = grid.definition();
    if (!def.crosstab) return Status::failure(def.name + " has no cross table");
    const Crosstab& x = *def.crosstab;
    CrosstabResult out;
    out.rowColumns = x.rows;
    out.totalNames = x.totals;
    std::vector<int> rowIndexes;
    for (const auto& name : x.rows) {
        int i = grid.columnIndex(name);
        if (i < 0) return Status::failure("crosstab row column '" + name + "' is unknown");
        rowIndexes.push_back(i);
    }
    auto columnKeyBound = bound(grid, x.columns, "crosstab columns");
    if (!columnKeyBound) return columnKeyBound.status();
    const std::shared_ptr<expr::Expression> columnKey = *columnKeyBound;
    std::shared_ptr<expr::Expression> columnTitle, rowTotalTitle;
    if (!x.columnTitle.empty()) {
        auto e = bound(grid, x.columnTitle, "crosstab column_title");
        if (!e) return e.status();
        columnTitle = *e;
    }
    if (!x.rowTotalTitle.empty()) {
        auto e = bound(grid, x.rowTotalTitle, "crosstab row_total_title");
        if (!e) return e.status();
        rowTotalTitle = *e;
    }
    std::vector<std::shared_ptr<expr::Expression>> values;
    for (const auto& v : x.values) {
        out.valueNames.push_back(v.name);
        auto e = bound(grid, v.expression, "crosstab value '" + v.name + "'");
        if (!e) return e.status();
        values.push_back(*e);
    }
    std::vector<size_t> totalValue;  // index into values of each total
    for (const auto& t : x.totals)
        for (size_t v = 0; v < x.values.size(); ++v)
            if (expr::text::lower(x.values[v].name) == expr::text::lower(t))
                totalValue.push_back(v);

    // Distinct rows and column groups, each with its grid rows.
    auto rowLess = [](const std::vector<Value>& a, const std::vector<Value>& b) {
        return keysLess(a, b);
    };
    std::map<std::vector<Value>, std::vector<long>, decltype(rowLess)> rowMap(rowLess);
    auto valueLess = [](const Value& a, const Value& b) { return Value::compare(a, b) < 0; };
    std::map<Value, std::vector<long>, decltype(valueLess)> groupMap(valueLess);
    const long n = grid.rowCount();
    for (long r = 1; r <= n; ++r) {
        std::vector<Value> key;
        for (int i : rowIndexes) key.push_back(grid.column(i, r));
        rowMap[key].push_back(r);
        groupMap[columnKey->evaluate(grid, r)].push_back(r);
    }
    for (auto& [key, rows] : groupMap) {
        CrosstabResult::Group g;
        g.key = key;
        g.gridRows = rows;
        g.title =
            columnTitle ? columnTitle->evaluate(grid, rows.front()).toString() : key.toString();
        out.groups.push_back(std::move(g));
    }
    std::vector<std::pair<int, std::string>> rowColumns;  // index, its shown format
    for (const auto& name : x.rows) {
        const int index = grid.columnIndex(name);
        rowColumns.emplace_back(index, shownFormat(grid, index));
    }
    for (auto& [key, rows] : rowMap) {
        CrosstabResult::Row row;
        row.keys = key;
        row.gridRows = rows;
        for (const auto& [index, format] : rowColumns)
            row.texts.push_back(shownText(grid, rows.front(), index, format));
        if (rowTotalTitle) row.totalTitle = rowTotalTitle->evaluate(grid, rows.front()).toString();
        out.rows.push_back(std::move(row));
    }

    auto evaluateOver = [&](const std::vector<long>& rows, size_t value) {
        SubsetRows subset(grid, rows);
        return values[value]->evaluate(subset, 1);
    };
    for (const auto& row : out.rows) {
        std::vector<std::vector<Value>> line;
        for (const auto& g : out.groups) {
            std::vector<long> rows;
            std::set_intersection(row.gridRows.begin(), row.gridRows.end(), g.gridRows.begin(),
                                  g.gridRows.end(), std::back_inserter(rows));
            std::vector<Value> cell(values.size());
            if (!rows.empty())
                for (size_t v = 0; v < values.size(); ++v) cell[v] = evaluateOver(rows, v);
            line.push_back(std::move(cell));
        }
        out.cells.push_back(std::move(line));
        std::vector<Value> totals;
        for (size_t v : totalValue) totals.push_back(evaluateOver(row.gridRows, v));
        out.rowTotals.push_back(std::move(totals));
    }
    for (const auto& g : out.groups) {
        std::vector<Value> totals;
        for (size_t v : totalValue) totals.push_back(evaluateOver(g.gridRows, v));
        out.groupTotals.push_back(std::move(totals));
    }
    std::vector<long> all;
    for (long r = 1; r <= n; ++r) all.push_back(r);
    for (size_t v : totalValue) out.grandTotals.push_back(evaluateOver(all, v));
    return out;
}

ReportLayout crosstabLayout(const ResultGrid& grid, const CrosstabResult& table) {
    const Definition& def = grid.definition();
    const Crosstab& x = *def.crosstab;
    ReportLayout layout;
    layout.title = def.title.empty() ? def.name : def.title;

    std::vector<HeadingCell> top, labels;
    for (const auto& name : table.rowColumns) {
        int i = def.columnIndex(name);
        ReportColumn c;
        c.name = name;
        c.label = i >= 0 ? def.columns[static_cast<size_t>(i)].label : std::string();
        const std::string numbers = i >= 0 ? numberFormat(grid, i) : std::string();
        c.format = !numbers.empty() ? numbers
                   : i >= 0         ? def.columns[static_cast<size_t>(i)].format
                                    : "[general]";
        layout.columns.push_back(c);
        top.push_back({"", 1});
        labels.push_back({c.label, 1});
    }
    const auto valueOf = [&](const std::string& name) -> const CrosstabValue& {
        for (const auto& v : x.values)
            if (expr::text::lower(v.name) == expr::text::lower(name)) return v;
        return x.values.front();
    };
    // A value without a format of its own shows in the number format of the
    // one column it aggregates ("sum(real_qty)"), else a decimal in
    // "#,##0.00", as computed fields do.
    std::map<std::string, std::string> formats;
    for (const auto& v : x.values) {
        std::string format = v.format;
        if (format.empty() || expr::text::lower(format) == "[general]") {
            auto e = bound(grid, v.expression, v.name);
            const auto refs = e ? (*e)->referencedColumns() : std::vector<int>();
            format = refs.size() == 1 ? numberFormat(grid, refs.front()) : std::string();
            if (format.empty()) format = kComputedDecimalFormat;
        }
        formats[expr::text::lower(v.name)] = format;
    }
    const auto formatOf = [&](const CrosstabValue& v) -> const std::string& {
        return formats[expr::text::lower(v.name)];
    };
    for (size_t g = 0; g < table.groups.size(); ++g) {
        top.push_back({table.groups[g].title, static_cast<int>(x.values.size())});
        for (const auto& v : x.values) {
            layout.columns.push_back(
                {v.name + "@" + std::to_string(g + 1), v.label, formatOf(v), true});
            labels.push_back({v.label, 1});
        }
    }
    const bool totalsColumns =
        !table.totalNames.empty() && (!x.rowTotalTitle.empty() || !x.grandTotalTitle.empty());
    if (totalsColumns) {
        top.push_back({x.totalsHeading, static_cast<int>(table.totalNames.size())});
        for (const auto& t : table.totalNames) {
            const CrosstabValue& v = valueOf(t);
            layout.columns.push_back({v.name + "@total", v.label, formatOf(v), true});
            labels.push_back({v.label, 1});
        }
    }
    layout.headings = {top, labels};

    const size_t rowColumns = table.rowColumns.size();
    const size_t groupStart = rowColumns;
    const size_t totalStart = rowColumns + table.groups.size() * x.values.size();
    auto cell = [&](const Value& v, const CrosstabValue& of) {
        ReportCell c;
        c.value = v;
        c.text = v.isNull() ? std::string()
                            : expr::formatValue(v, v.isNumber() ? formatOf(of) : of.format);
        return c;
    };
    auto blank = [&](LineKind kind, long row) {
        ReportLine line;
        line.kind = kind;
        line.level = kind == LineKind::Detail ? 0 : 1;
        line.row = row;
        line.cells.resize(layout.columns.size());
        return line;
    };
    auto putTotals = [&](ReportLine& line, const std::vector<Value>& totals) {
        for (size_t t = 0; t < totals.size(); ++t)
            line.cells[totalStart + t] = cell(totals[t], valueOf(table.totalNames[t]));
    };
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        ReportLine line = blank(LineKind::Detail, row.gridRows.front());
        for (size_t k = 0; k < rowColumns; ++k) {
            line.cells[k].value = row.keys[k];
            line.cells[k].text = row.texts[k];
        }
        for (size_t g = 0; g < table.groups.size(); ++g)
            for (size_t v = 0; v < x.values.size(); ++v)
                line.cells[groupStart + g * x.values.size() + v] =
                    cell(table.cells[r][g][v], x.values[v]);
        if (totalsColumns && x.rowTotalTitle.empty()) putTotals(line, table.rowTotals[r]);
        layout.lines.push_back(std::move(line));
        if (!x.rowTotalTitle.empty()) {
            ReportLine total = blank(LineKind::GroupTrailer, row.gridRows.back());
            total.cells[0].value = Value(row.totalTitle);
            total.cells[0].text = row.totalTitle;
            if (totalsColumns) putTotals(total, table.rowTotals[r]);
            layout.lines.push_back(std::move(total));
        }
    }
    if (!x.grandTotalTitle.empty()) {
        ReportLine total = blank(LineKind::Summary, grid.rowCount());
        total.cells[0].value = Value(x.grandTotalTitle);
        total.cells[0].text = x.grandTotalTitle;
        for (size_t g = 0; g < table.groups.size(); ++g)
            for (size_t t = 0; t < table.totalNames.size(); ++t) {
                size_t v = 0;
                while (v < x.values.size() && expr::text::lower(x.values[v].name) !=
                                                  expr::text::lower(table.totalNames[t]))
                    ++v;
                total.cells[groupStart + g * x.values.size() + v] =
                    cell(table.groupTotals[g][t], x.values[v]);
            }
        if (totalsColumns) putTotals(total, table.grandTotals);
        layout.lines.push_back(std::move(total));
    }
    return layout;
}

}  // namespace host::dataview
