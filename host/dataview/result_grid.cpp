#include "host/dataview/result_grid.h"
#include "host/dataview/flag.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "host/dataview/find_index.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/registry.h"
#include "host/expr/format.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

std::string dbColumnOf(const std::string& dbName) {
    auto dot = dbName.rfind('.');
    return dot == std::string::npos ? dbName : dbName.substr(dot + 1);
}

}  // namespace

std::optional<std::pair<expr::AggregateRange, int>> singleAggregateRange(const std::string& text) {
    static const std::regex pattern(
        R"(^\s*(sum|avg|count|max|min|first|last|median|mode|stdev|var|countnull|cumulativesum)\s*\((.*)\bfor\s+(all|page|group\s+([0-9]+))(\s+distinct)?\s*\)\s*$)",
        std::regex::icase);
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return std::nullopt;
    // The outer parenthesis must close at the end: no "sum(a for all) + b".
    int depth = 0;
    size_t open = text.find('(');
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '\'' || text[i] == '"') {
            char q = text[i];
            for (++i; i < text.size() && text[i] != q; ++i) {
            }
            continue;
        }
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) {
            if (text.find_first_not_of(" \t\r\n", i + 1) != std::string::npos) return std::nullopt;
            break;
        }
    }
    if (asciiLower(m[1].str()) == "cumulativesum") return std::nullopt;
    std::string range = asciiLower(m[3].str());
    if (range == "all") return std::make_pair(expr::AggregateRange::All, 0);
    if (range == "page") return std::make_pair(expr::AggregateRange::Page, 0);
    return std::make_pair(expr::AggregateRange::Group, std::stoi(m[4].str()));
}

ResultGrid::ResultGrid(std::shared_ptr<const Definition> definition, const Registry* registry)
    : registry_(registry) {
    if (definition) {
        if (Status set = setDefinition(std::move(definition)); !set) setError(set.message());
    }
}

ResultGrid::~ResultGrid() = default;

Result<std::shared_ptr<expr::Expression>> ResultGrid::compile(std::string_view text) const {
    std::string key(text);
    if (auto it = expressionCache_.find(key); it != expressionCache_.end()) return it->second;
    Result<std::shared_ptr<expr::Expression>> e = expr::Expression::compile(text, *this);
    if (!e) return e;
    if (expressionCache_.size() > 512) expressionCache_.clear();
    expressionCache_.emplace(std::move(key), *e);
    return e;
}

Status ResultGrid::setDefinition(std::shared_ptr<const Definition> definition) {
    if (!definition) return Status::failure("no definition");
    auto previous = def_;
    def_ = std::move(definition);
    expressionCache_.clear();
    quickNames_.clear();
    quickShape_ = {};
    auto compiled = std::make_unique<Compiled>();
    Status problem;
    auto fail = [&](const std::string& what) {
        Status failed = problem.withContext(def_->name + ": " + what + ": ");
        def_ = previous;
        expressionCache_.clear();
        quickNames_.clear();
        return failed;
    };
    // Compiles `text` into `out`; false (the failure kept) when it does not.
    auto take = [&](const std::string& text, std::shared_ptr<expr::Expression>& out) {
        Result<std::shared_ptr<expr::Expression>> e = compile(text);
        if (!e) {
            problem = e.status();
            return false;
        }
        out = std::move(e).value();
        return true;
    };
    auto flagExpr = [&](const std::string& text, std::shared_ptr<expr::Expression>& out) {
        if (text.empty() || isFixedFlag(text)) return true;
        return take(text, out);
    };
    for (const Column& c : def_->columns) {
        Compiled::ColumnExprs ce;
        if (!c.validation.empty() && !take(c.validation, ce.validation))
            return fail("validation of " + c.name);
        if (!flagExpr(c.visible, ce.visible)) return fail("visible of " + c.name);
        if (!flagExpr(c.protect, ce.protect)) return fail("protect of " + c.name);
        if (!c.color.empty() && !take(c.color, ce.color)) return fail("color of " + c.name);
        compiled->columns.push_back(ce);
        compiled->dbColumn.push_back(dbColumnOf(c.dbName));
    }
    for (const Computed& c : def_->computed) {
        Compiled::ComputedExprs ce;
        if (!take(c.expression, ce.expression)) return fail("computed field " + c.name);
        if (!c.color.empty() && !take(c.color, ce.color)) return fail("color of " + c.name);
        if (auto r = singleAggregateRange(c.expression)) {
            ce.aggregate = r->first;
            ce.groupLevel = r->second;
        }
        compiled->computed.push_back(ce);
    }
    std::vector<int> cumulative;
    for (const Group& g : def_->groups) {
        for (const auto& n : g.by) cumulative.push_back(columnIndex(n));
        compiled->groupColumns.push_back(cumulative);
    }
    for (const auto& n : def_->update.updatable)
        compiled->updatable.push_back(def_->columnIndex(n));
    for (const auto& n : def_->update.keys) compiled->keys.push_back(def_->columnIndex(n));
    compiled->identity =
        def_->update.identity.empty() ? -1 : def_->columnIndex(def_->update.identity);
    compiled_ = std::move(compiled);

    store_ = std::make_shared<RowStore>(static_cast<int>(def_->columns.size()));
    properties_.clear();
    readOnly_ = def_->readOnly;
    children_.clear();
    aggregateCache_.assign(def_->computed.size(), {});
    aggregateVersion_ = UINT64_MAX;
    pending_.reset();
    currentRow_ = 0;
    currentColumn_ = -1;
    filterText_.clear();
    filter_.reset();
    sortText_.clear();
    sortKeys_.clear();
    if (!def_->filter.empty()) setFilter(def_->filter);
    if (!def_->sort.empty()) setSort(def_->sort);
    return Status::success();
}

Status ResultGrid::setDefinition(const std::string& name) {
    if (!registry_) return Status::failure("no registry to find '" + name + "'");
    Result<std::shared_ptr<const Definition>> d = registry_->load(name);
    if (!d) return d.status();
    return setDefinition(std::move(d).value());
}

void ResultGrid::setTransaction(db::Transaction* tx) {
    tx_ = tx;
    for (auto& [col, child] : children_) child->setTransaction(tx);
}

void ResultGrid::setClock(std::function<DateTime()> clock) {
    clock_ = std::move(clock);
    for (auto& [col, child] : children_) child->setClock(clock_);
}

DateTime ResultGrid::now() const {
    if (clock_) return clock_();
    return DateTime{Date{2000, 1, 1}, Time{}};
}

std::string ResultGrid::lowerName(std::string_view name) {
    return asciiLower(name);
}

// --- rows ---------------------------------------------------------------

uint32_t ResultGrid::idAt(long row, Buffer buffer) const {
    const auto& b = store_->buffer(buffer);
    if (row < 1 || row > static_cast<long>(b.size())) return RowStore::kNoRow;
    return b[static_cast<size_t>(row - 1)];
}

long ResultGrid::rowCount() const {
    return static_cast<long>(store_->buffer(Buffer::Primary).size());
}
long ResultGrid::deletedCount() const {
    return static_cast<long>(store_->buffer(Buffer::Deleted).size());
}
long ResultGrid::filteredCount() const {
    return static_cast<long>(store_->buffer(Buffer::Filtered).size());
}

long ResultGrid::modifiedCount() const {
    long n = 0;
    for (Buffer b : {Buffer::Primary, Buffer::Filtered})
        for (uint32_t id : store_->buffer(b)) {
            RowStatus s = store_->status(id);
            if (s == RowStatus::DataModified || s == RowStatus::NewModified) ++n;
        }
    return n;
}

void ResultGrid::reset() {
    store_->clear();
    pending_.reset();
    currentRow_ = 0;
}

void ResultGrid::afterRowsChanged() {
    store_->touch();
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
}

void ResultGrid::initRow(uint32_t id) {
    Cell* cells = store_->cells(id);
    for (size_t i = 0; i < def_->columns.size(); ++i) {
        const Column& c = def_->columns[i];
        std::optional<std::string> initial = c.initial;
        if (!properties_.empty())
            if (auto it = properties_.find(asciiLower(c.name) + ".initial");
                it != properties_.end())
                initial = it->second;
        if (!initial) continue;
        std::string init = asciiLower(*initial);
        Value v;
        if (init == "today")
            v = (c.type.kind == ColumnType::DateTime) ? Value(DateTime{now().date, Time{}})
                                                      : Value(now().date);
        else if (init == "now")
            v = Value(now());
        else if (init == "null" || init == "empty" || init == "setnull")
            continue;
        else
            v = Value(*initial);
        if (auto cell = toCell(v, c.type, store_->arena())) cells[i] = *cell;
    }
}

long ResultGrid::insertRow(long before) {
    long n = rowCount();
    if (before < 0 || before > n + 1) {
        setError("insertRow: row " + std::to_string(before) + " does not exist");
        return -1;
    }
    if (before == 0) before = n + 1;
    uint32_t id = store_->allocate();
    initRow(id);
    store_->setStatus(id, RowStatus::New);
    auto& primary = store_->buffer(Buffer::Primary);
    primary.insert(primary.begin() + (before - 1), id);
    store_->indexes().rowAdded(id);
    store_->indexes().renumber(static_cast<size_t>(before - 1));
    store_->touch();
    return before;
}

int ResultGrid::deleteRow(long row) {
    if (row == 0) row = currentRow_;
    uint32_t id = idAt(row, Buffer::Primary);
    if (id == RowStore::kNoRow) {
        setError("deleteRow: row " + std::to_string(row) + " does not exist");
        return -1;
    }
    auto& primary = store_->buffer(Buffer::Primary);
    primary.erase(primary.begin() + (row - 1));
    store_->indexes().leftPrimary(id);
    store_->indexes().renumber(static_cast<size_t>(row - 1));
    RowStatus s = store_->status(id);
    if (s == RowStatus::New || s == RowStatus::NewModified)
        store_->release(id);
    else
        store_->buffer(Buffer::Deleted).push_back(id);
    afterRowsChanged();
    return 1;
}

int ResultGrid::rowsDiscard(long first, long last, Buffer buffer) {
    auto& b = store_->buffer(buffer);
    if (first < 1 || last < first || last > static_cast<long>(b.size())) {
        setError("rowsDiscard: rows out of range");
        return -1;
    }
    std::vector<uint32_t> ids(b.begin() + (first - 1), b.begin() + last);
    b.erase(b.begin() + (first - 1), b.begin() + last);
    for (uint32_t id : ids) {
        if (buffer == Buffer::Primary) store_->indexes().leftPrimary(id);
        store_->release(id);
    }
    if (buffer == Buffer::Primary) store_->indexes().renumber(static_cast<size_t>(first - 1));
    afterRowsChanged();
    return 1;
}

int ResultGrid::rowsMove(long first, long last, Buffer from, ResultGrid& target, long before,
                         Buffer to) {
    auto& src = store_->buffer(from);
    if (first < 1 || last < first || last > static_cast<long>(src.size())) {
        setError("rowsMove: rows out of range");
        return -1;
    }
    auto& dst = target.store_->buffer(to);
    if (before < 0 || before > static_cast<long>(dst.size()) + 1) {
        setError("rowsMove: target row out of range");
        return -1;
    }
    if (target.store_ != store_) {
        if (rowsCopy(first, last, from, target, before, to) < 0) return -1;
        return rowsDiscard(first, last, from);
    }
    std::vector<uint32_t> ids(src.begin() + (first - 1), src.begin() + last);
    src.erase(src.begin() + (first - 1), src.begin() + last);
    if (from == Buffer::Primary) {
        for (uint32_t id : ids) store_->indexes().leftPrimary(id);
    }
    auto& dst2 = store_->buffer(to);
    size_t at = before == 0 ? dst2.size() : std::min(static_cast<size_t>(before - 1), dst2.size());
    dst2.insert(dst2.begin() + at, ids.begin(), ids.end());
    if (from == Buffer::Primary || to == Buffer::Primary) store_->indexes().invalidatePositions();
    afterRowsChanged();
    target.afterRowsChanged();
    return 1;
}

int ResultGrid::rowsCopy(long first, long last, Buffer from, ResultGrid& target, long before,
                         Buffer to) {
    auto& src = store_->buffer(from);
    if (first < 1 || last < first || last > static_cast<long>(src.size())) {
        setError("rowsCopy: rows out of range");
        return -1;
    }
    if (target.columnCount() != columnCount()) {
        setError("rowsCopy: the target grid has other columns");
        return -1;
    }
    auto& dst = target.store_->buffer(to);
    if (before < 0 || before > static_cast<long>(dst.size()) + 1) {
        setError("rowsCopy: target row out of range");
        return -1;
    }
    std::vector<uint32_t> ids(src.begin() + (first - 1), src.begin() + last);
    std::vector<uint32_t> copies;
    for (uint32_t id : ids) {
        uint32_t nid = target.store_->allocate();
        Cell* out = target.store_->cells(nid);
        const Cell* in = store_->cells(id);
        RowChanges& ch = target.store_->changesFor(nid);
        for (int c = 0; c < columnCount(); ++c) {
            Value v = toValue(in[c], store_->arena());
            if (auto cell = toCell(v, target.def_->columns[c].type, target.store_->arena()))
                out[c] = *cell;
            if (!v.isNull()) ch.setModified(c);
        }
        target.store_->setStatus(nid, RowStatus::NewModified);
        target.store_->indexes().rowAdded(nid);
        copies.push_back(nid);
    }
    auto& dst2 = target.store_->buffer(to);
    size_t at = before == 0 ? dst2.size() : static_cast<size_t>(before - 1);
    dst2.insert(dst2.begin() + at, copies.begin(), copies.end());
    if (to == Buffer::Primary) target.store_->indexes().renumber(at);
    target.afterRowsChanged();
    return 1;
}

// --- columns and items --------------------------------------------------

int ResultGrid::columnIndex(std::string_view name) const {
    if (!def_) return -1;
    for (size_t i = 0; i < def_->columns.size(); ++i)
        if (equalsNoCase(def_->columns[i].name, name)) return static_cast<int>(i);
    for (size_t i = 0; i < def_->computed.size(); ++i)
        if (equalsNoCase(def_->computed[i].name, name))
            return static_cast<int>(def_->columns.size() + i);
    return -1;
}

std::string ResultGrid::columnName(int index) const {
    int n = columnCount();
    if (index >= 0 && index < n) return def_->columns[index].name;
    if (index >= n && index < n + static_cast<int>(def_->computed.size()))
        return def_->computed[index - n].name;
    return std::string();
}

Value ResultGrid::cellValue(uint32_t id, int col) const {
    return toValue(store_->cells(id)[col], store_->arena());
}

Value ResultGrid::getItem(long row, int col, Buffer buffer, bool original) const {
    int n = columnCount();
    if (col >= n) {
        if (buffer != Buffer::Primary || row < 1 || row > rowCount()) return Value();
        return computedValue(col - n, row);
    }
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow || col < 0) return Value();
    if (original) {
        if (const RowChanges* ch = store_->changes(id))
            if (const Cell* o = ch->original(col)) return toValue(*o, store_->arena());
    }
    return cellValue(id, col);
}

Value ResultGrid::getItem(long row, std::string_view col, Buffer buffer, bool original) const {
    return getItem(row, columnIndex(col), buffer, original);
}

std::string ResultGrid::getItemString(long row, std::string_view col, Buffer buffer) const {
    return getItem(row, col, buffer).toString();
}

std::optional<Decimal> ResultGrid::getItemDecimal(long row, std::string_view col,
                                                  Buffer buffer) const {
    return getItem(row, col, buffer).toDecimal();
}

void ResultGrid::markModified(uint32_t id, int col) {
    RowStatus s = store_->status(id);
    RowChanges& ch = store_->changesFor(id);
    if ((s == RowStatus::NotModified || s == RowStatus::DataModified) && !ch.isModified(col))
        ch.originals.emplace_back(col, store_->cells(id)[col]);
    ch.setModified(col);
    if (s == RowStatus::NotModified)
        store_->setStatus(id, RowStatus::DataModified);
    else if (s == RowStatus::New)
        store_->setStatus(id, RowStatus::NewModified);
}

int ResultGrid::setCell(uint32_t id, int col, const Value& value) {
    const Column& c = def_->columns[col];
    auto cell = toCell(value, c.type, store_->arena());
    if (!cell) {
        setError("the value '" + value.toString() + "' does not fit column " + c.name + " (" +
                 c.type.toString() + ")");
        return -1;
    }
    markModified(id, col);
    FindIndexes& idx = store_->indexes();
    bool indexed = !idx.empty();
    if (indexed) idx.beforeChange(id, col);
    store_->cells(id)[col] = *cell;
    if (indexed) idx.afterChange(id, col);
    store_->touch();
    return 1;
}

int ResultGrid::setItem(long row, int col, const Value& value, Buffer buffer) {
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow) {
        setError("setItem: row " + std::to_string(row) + " does not exist");
        return -1;
    }
    if (col < 0 || col >= columnCount()) {
        setError("setItem: no column " + std::to_string(col));
        return -1;
    }
    return setCell(id, col, value);
}

int ResultGrid::setItem(long row, std::string_view col, const Value& value, Buffer buffer) {
    int index = columnIndex(col);
    if (index < 0 || index >= columnCount()) {
        setError("setItem: no column '" + std::string(col) + "'");
        return -1;
    }
    return setItem(row, index, value, buffer);
}

RowStatus ResultGrid::getRowStatus(long row, Buffer buffer) const {
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow) return RowStatus::NotModified;
    return store_->status(id);
}

RowStatus ResultGrid::getItemStatus(long row, int col, Buffer buffer) const {
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow || col < 0) return RowStatus::NotModified;
    if (col >= columnCount()) return RowStatus::NotModified;
    const RowChanges* ch = store_->changes(id);
    return ch && ch->isModified(col) ? RowStatus::DataModified : RowStatus::NotModified;
}

RowStatus ResultGrid::getItemStatus(long row, std::string_view col, Buffer buffer) const {
    return getItemStatus(row, columnIndex(col), buffer);
}

int ResultGrid::setItemStatus(long row, int col, Buffer buffer, RowStatus status) {
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow || col >= columnCount()) {
        setError("setItemStatus: no such row or column");
        return -1;
    }
    RowStatus current = store_->status(id);
    bool isNew = current == RowStatus::New || current == RowStatus::NewModified;
    if (col < 0) {
        switch (status) {
            case RowStatus::NotModified:
                if (isNew) return -1;
                store_->dropChanges(id);
                store_->setStatus(id, RowStatus::NotModified);
                break;
            case RowStatus::DataModified:
                if (isNew) {
                    store_->setStatus(id, RowStatus::NewModified);
                } else {
                    // Every updatable column counts as changed.
                    for (int c : compiled_->updatable) markModified(id, c);
                    store_->setStatus(id, RowStatus::DataModified);
                }
                break;
            case RowStatus::New:
                store_->dropChanges(id);
                store_->setStatus(id, RowStatus::New);
                break;
            case RowStatus::NewModified:
                if (!isNew) {
                    store_->dropChanges(id);
                    RowChanges& ch = store_->changesFor(id);
                    for (int c : compiled_->updatable) ch.setModified(c);
                }
                store_->setStatus(id, RowStatus::NewModified);
                break;
        }
        store_->touch();
        return 1;
    }
    if (status == RowStatus::DataModified) {
        markModified(id, col);
    } else if (status == RowStatus::NotModified) {
        if (RowChanges* ch = store_->changes(id)) {
            ch->clearModified(col);
            auto& o = ch->originals;
            o.erase(
                std::remove_if(o.begin(), o.end(), [&](const auto& p) { return p.first == col; }),
                o.end());
            if (!ch->anyModified() && current == RowStatus::DataModified) {
                store_->dropChanges(id);
                store_->setStatus(id, RowStatus::NotModified);
            }
        }
    } else {
        setError("setItemStatus: a column is either modified or not modified");
        return -1;
    }
    store_->touch();
    return 1;
}

int ResultGrid::setItemStatus(long row, std::string_view col, Buffer buffer, RowStatus status) {
    int index = columnIndex(col);
    if (index < 0) return -1;
    return setItemStatus(row, index, buffer, status);
}

// --- computed fields and the expression context -----------------------------

Value ResultGrid::computedValue(int index, long row) const {
    const auto& ce = compiled_->computed[static_cast<size_t>(index)];
    if (evalDepth_ > 32) return Value();  // a field that refers to itself
    struct Depth {
        int& d;
        explicit Depth(int& counter) : d(counter) { ++d; }
        ~Depth() { --d; }
    } depth(evalDepth_);
    if (!ce.aggregate) return ce.expression->evaluate(*this, row);
    if (aggregateVersion_ != store_->version()) {
        for (auto& m : aggregateCache_) m.clear();
        aggregateVersion_ = store_->version();
    }
    long start = aggregateRows(*ce.aggregate, ce.groupLevel, row).first;
    auto& cache = aggregateCache_[static_cast<size_t>(index)];
    if (auto it = cache.find(start); it != cache.end()) return it->second;
    Value v = ce.expression->evaluate(*this, row);
    cache.emplace(start, v);
    return v;
}

Value ResultGrid::column(int index, long row) const {
    int n = columnCount();
    if (index >= n) return computedValue(index - n, row);
    uint32_t id = idAt(row, Buffer::Primary);
    if (id == RowStore::kNoRow || index < 0) return Value();
    return cellValue(id, index);
}

bool ResultGrid::groupBreak(long row, int level) const {
    if (row <= 1) return true;
    if (level < 1 || level > static_cast<int>(compiled_->groupColumns.size())) return false;
    for (int c : compiled_->groupColumns[static_cast<size_t>(level - 1)]) {
        if (Value::compare(column(c, row), column(c, row - 1)) != 0) return true;
    }
    return false;
}

bool ResultGrid::isGroupStart(long row, int level) const {
    return groupBreak(row, level);
}

std::pair<long, long> ResultGrid::aggregateRows(expr::AggregateRange range, int groupLevel,
                                                long row) const {
    long n = rowCount();
    if (range != expr::AggregateRange::Group || compiled_->groupColumns.empty()) return {1, n};
    if (row < 1 || row > n) return {1, 0};
    long first = row;
    while (!groupBreak(first, groupLevel)) --first;
    long last = row;
    while (last < n && !groupBreak(last + 1, groupLevel)) ++last;
    return {first, last};
}

Value ResultGrid::displayValue(int index, long row) const {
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
        if (e.kind == EditKind::CodeTable || e.kind == EditKind::Radio) {
            for (const auto& c : e.codes)
                if (c.value == text) return c.display;
            return text;
        }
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
    if (auto it = properties_.find(asciiLower(name) + ".format"); it != properties_.end())
        format = it->second;
    return expr::formatValue(v, format);
}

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
    const std::optional<int64_t> rgb = color->evaluate(*this, row).toInteger();
    if (!rgb) return std::nullopt;
    return static_cast<long>(*rgb);
}

bool ResultGrid::columnProtected(int col, long row) const {
    if (readOnly_) return true;
    if (col < 0 || col >= columnCount()) return true;
    std::string name = asciiLower(columnName(col));
    if (auto it = properties_.find(name + ".protect"); it != properties_.end())
        return flagProperty(it->second, row);
    return flagProperty(def_->columns[col].protect, row);
}

void ResultGrid::setCurrent(long row, int col) {
    currentRow_ = row;
    if (col >= 0) currentColumn_ = col;
}

// --- children and sharing -----------------------------------------------

Result<ResultGrid*> ResultGrid::getChild(std::string_view column) {
    int index = columnIndex(column);
    if (index < 0 || index >= columnCount() || def_->columns[index].edit.kind != EditKind::DropDown)
        return Status::failure("column '" + std::string(column) + "' has no drop-down list");
    if (auto it = children_.find(index); it != children_.end()) return it->second.get();
    if (!registry_)
        return Status::failure("no registry to find the drop-down list of '" + std::string(column) +
                               "'");
    Result<std::shared_ptr<const Definition>> d = registry_->load(def_->columns[index].edit.child);
    if (!d) return d.status();
    auto child = std::make_unique<ResultGrid>(nullptr, registry_);
    if (Status set = child->setDefinition(std::move(d).value()); !set) return set;
    child->setTransaction(tx_);
    child->setClock(clock_);
    ResultGrid* raw = child.get();
    children_[index] = std::move(child);
    return raw;
}

int ResultGrid::shareData(ResultGrid& primary) {
    if (&primary == this) return -1;
    if (primary.columnCount() != columnCount()) {
        setError("shareData: the grids have other columns");
        return -1;
    }
    for (int c = 0; c < columnCount(); ++c)
        if (primary.def_->columns[c].type.kind != def_->columns[c].type.kind) {
            setError("shareData: column " + def_->columns[c].name + " has another type");
            return -1;
        }
    store_ = primary.store_;
    return 1;
}

int ResultGrid::shareDataOff() {
    store_ = std::make_shared<RowStore>(columnCount());
    return 1;
}

}  // namespace host::dataview
