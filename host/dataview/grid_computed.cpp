// The result grid's computed fields and its expression context: group
// breaks and aggregate ranges, the display and formatted texts, and the
// per-row visible, color and protect properties.

#include "host/dataview/flag.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/expr/format.h"
#include "host/value/ascii.h"

namespace host::dataview {

// Non-aggregate fields are evaluated afresh on every call. An aggregate field is evaluated once
// per range and cached under the first row of that range. `Depth` counts nesting in `evalDepth_`
// and undoes the count on every return path. Past 32 nested evaluations the result is null, so a
// field that reaches itself directly or through other fields ends instead of recursing without
// bound.
Value ResultGrid::computedValue(int index, long row) const {
    const auto& ce = compiled_->computed[static_cast<size_t>(index)];
    if (evalDepth_ > 32) return Value();  // a field that refers to itself
    struct Depth {
        int& d;
        explicit Depth(int& counter) : d(counter) { ++d; }
        ~Depth() { --d; }
    } depth(evalDepth_);
    if (!ce.aggregate) return ce.expression->evaluate(*this, row);
    // Every computed field's cache is cleared at once whenever the store's version differs from
    // the one the caches were filled under.
    if (aggregateVersion_ != store_->version()) {
        for (auto& m : aggregateCache_) m.clear();
        aggregateVersion_ = store_->version();
    }
    // The cache key is the range's first row. For "sum(x for all)" the range is 1..n, so one
    // evaluation serves every row. For a group range whose rows are 4..7, rows 4 to 7 all share
    // key 4.
    long start = aggregateRows(*ce.aggregate, ce.groupLevel, row).first;
    auto& cache = aggregateCache_[static_cast<size_t>(index)];
    if (auto it = cache.find(start); it != cache.end()) return it->second;
    Value v = ce.expression->evaluate(*this, row);
    cache.emplace(start, v);
    return v;
}

// Indexes at or past columnCount() are computed fields: with 5 columns, index 6 is computed field
// 1. A negative index, or a row not in the primary buffer, gives null.
Value ResultGrid::column(int index, long row) const {
    int n = columnCount();
    if (index >= n) return computedValue(index - n, row);
    uint32_t id = idAt(row, Buffer::Primary);
    if (id == RowStore::kNoRow || index < 0) return Value();
    return cellValue(id, index);
}

// Row 1 (and anything below it) always starts a group. A level outside 1..groupColumns.size()
// never breaks. A level's column list is cumulative, so a difference in any outer column also
// breaks an inner level.
bool ResultGrid::groupBreak(long row, int level) const {
    if (row <= 1) return true;
    if (level < 1 || level > static_cast<int>(compiled_->groupColumns.size())) return false;
    // The cells of the two rows compared where they lie: a report's layout
    // asks this of every row and level.
    const uint32_t id = idAt(row, Buffer::Primary), before = idAt(row - 1, Buffer::Primary);
    const int n = columnCount();
    for (int c : compiled_->groupColumns[static_cast<size_t>(level - 1)]) {
        // Stored cells are compared in the store without building values. Computed fields and
        // missing rows fall back to comparing column() values.
        if (c >= 0 && c < n && id != RowStore::kNoRow && before != RowStore::kNoRow) {
            if (compareCells(store_->cells(id)[c], store_->cells(before)[c], store_->arena()) != 0)
                return true;
        } else if (Value::compare(column(c, row), column(c, row - 1)) != 0) {
            return true;
        }
    }
    return false;
}

bool ResultGrid::isGroupStart(long row, int level) const {
    return groupBreak(row, level);
}

std::pair<long, long> ResultGrid::aggregateRows(expr::AggregateRange range, int groupLevel,
                                                long row) const {
    long n = rowCount();
    // Ranges other than Group, and grids without group columns, cover the whole grid. A row
    // outside 1..n gives the empty range {1, 0}.
    if (range != expr::AggregateRange::Group || compiled_->groupColumns.empty()) return {1, n};
    if (row < 1 || row > n) return {1, 0};
    long first = row;
    while (!groupBreak(first, groupLevel)) --first;
    long last = row;
    while (last < n && !groupBreak(last + 1, groupLevel)) ++last;
    return {first, last};
}

Value ResultGrid::displayValue(int index, long row) const {
    // Computed fields and out-of-range indexes return their raw value rather than a display text.
    if (index < 0 || index >= columnCount()) return column(index, row);
    return Value(getItemDisplay(row, def_->columns[index].name));
}

std::string ResultGrid::getItemDisplay(long row, std::string_view col) const {
    return getItemDisplay(row, columnIndex(col));
}

std::string ResultGrid::getItemDisplay(long row, int index) const {
    if (!def_ || index < 0 || index >= columnCount() + static_cast<int>(def_->computed.size()))
        return std::string();
    Value v = getItem(row, index);
    if (index < columnCount()) {
        const EditStyle& e = def_->columns[index].edit;
        std::string text = v.toString();
        // Code tables and radio buttons show the display text of the code whose value equals the
        // cell's text, or the text itself when no code matches.
        if (e.kind == EditKind::CodeTable || e.kind == EditKind::Radio) {
            for (const auto& c : e.codes)
                if (c.value == text) return c.display;
            return text;
        }
        // A drop-down scans its child grid's rows in order on every call and shows the display
        // column of the first row whose data column matches. It shows the raw text when there is
        // no child grid, the columns are not found, or no row matches.
        if (e.kind == EditKind::DropDown) {
            auto it = children_.find(index);
            if (it != children_.end()) {
                const ResultGrid& child = *it->second;
                int data = child.columnIndex(e.dataColumn);
                int shown = child.columnIndex(e.displayColumn);
                if (data >= 0 && shown >= 0) {
                    for (long r = 1; r <= child.rowCount(); ++r)
                        if (child.getItem(r, data).toString() == text)
                            return child.getItem(r, shown).toString();
                }
            }
            return text;
        }
    }
    return getItemFormatted(row, index);
}

std::string ResultGrid::getItemFormatted(long row, std::string_view col) const {
    return getItemFormatted(row, columnIndex(col));
}

std::string ResultGrid::getItemFormatted(long row, int index) const {
    if (!def_ || index < 0 || index >= columnCount() + static_cast<int>(def_->computed.size()))
        return std::string();
    Value v = getItem(row, index);
    int n = columnCount();
    std::string format = index < n ? def_->columns[index].format : def_->computed[index - n].format;
    std::string name = columnName(index);
    // A "<name>.format" property, with the name lowercased, overrides the format from the
    // definition.
    if (auto it = properties_.find(asciiLower(name) + ".format"); it != properties_.end())
        format = it->second;
    return expr::formatValue(v, format);
}

// "1" is true; "0" and the empty text are false. Any other text is compiled and tested at the row,
// with rows below 1 tested at row 1. A text that does not compile counts as false.
bool ResultGrid::flagProperty(const std::string& text, long row) const {
    if (text == kFlagOn) return true;
    if (text == kFlagOff || text.empty()) return false;
    auto e = compile(text);
    if (!e) return false;
    return (*e)->test(*this, row < 1 ? 1 : row);
}

bool ResultGrid::columnVisible(int col, long row) const {
    if (col < 0) return false;
    std::string name = asciiLower(columnName(col));
    // A "<name>.visible" property replaces the definition's visible text. Computed fields take
    // theirs from the computed definition.
    if (auto it = properties_.find(name + ".visible"); it != properties_.end())
        return flagProperty(it->second, row);
    int n = columnCount();
    return flagProperty(col < n ? def_->columns[col].visible : def_->computed[col - n].visible,
                        row);
}

std::optional<long> ResultGrid::textColor(int index, long row) const {
    if (!def_ || index < 0) return std::nullopt;
    const int n = columnCount();
    const int total = n + static_cast<int>(def_->computed.size());
    if (index >= total || row < 1 || row > rowCount()) return std::nullopt;
    const std::shared_ptr<expr::Expression>& color =
        index < n ? compiled_->columns[static_cast<size_t>(index)].color
                  : compiled_->computed[static_cast<size_t>(index - n)].color;
    if (!color) return std::nullopt;
    // Null also when the expression's value does not convert to an integer.
    const std::optional<int64_t> rgb = color->evaluate(*this, row).toInteger();
    if (!rgb) return std::nullopt;
    return static_cast<long>(*rgb);
}

bool ResultGrid::columnProtected(int col, long row) const {
    // A read-only grid protects everything. Computed fields and indexes out of range are always
    // protected.
    if (readOnly_) return true;
    if (col < 0 || col >= columnCount()) return true;
    std::string name = asciiLower(columnName(col));
    if (auto it = properties_.find(name + ".protect"); it != properties_.end())
        return flagProperty(it->second, row);
    return flagProperty(def_->columns[col].protect, row);
}

void ResultGrid::setCurrent(long row, int col) {
    currentRow_ = row;
    // A negative column moves only the row and keeps the current column.
    if (col >= 0) currentColumn_ = col;
}

}  // namespace host::dataview
