/*
 * Keeps the rows of a data view definition and the compiled form of its expressions, and moves
 * rows between buffers and grids. setDefinition binds every column, computed field and group
 * expression against the grid itself, because names resolve through columnIndex, which reads def_.
 * It then swaps in a fresh RowStore and clears the per-definition state. Rows live in the store as
 * ids held in Primary, Filtered and Deleted buffer vectors, and each insert, delete, move, copy or
 * discard keeps the store's indexes renumbered to match. Drop-down children are created on first
 * use and follow this grid's transaction and clock. shareData points two grids at one store.
 */
#include "host/dataview/result_grid.h"
#include "host/dataview/flag.h"

#include <algorithm>
#include <regex>

#include "host/dataview/find_index.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/registry.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

// Keeps the part after the last dot, so "orders.item_no" gives "item_no"; a name with no dot comes
// back unchanged.
std::string dbColumnOf(const std::string& dbName) {
    auto dot = dbName.rfind('.');
    return dot == std::string::npos ? dbName : dbName.substr(dot + 1);
}

}  // namespace

// Gives the range and group level only when the whole text is one aggregate call with a "for"
// clause. "sum(qty for group 2)" gives (Group, 2) and "count(x for all distinct)" gives (All, 0);
// any other text gives nullopt.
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
    // cumulativesum matches the pattern but is given no range here.
    if (asciiLower(m[1].str()) == "cumulativesum") return std::nullopt;
    std::string range = asciiLower(m[3].str());
    if (range == "all") return std::make_pair(expr::AggregateRange::All, 0);
    if (range == "page") return std::make_pair(expr::AggregateRange::Page, 0);
    // m[4] holds only the digits after "group", so "group 12" gives level 12.
    return std::make_pair(expr::AggregateRange::Group, std::stoi(m[4].str()));
}

// A definition that fails to bind is not thrown. Its reason goes to lastError(), and the grid is
// left without a definition because the failure restores the previous one, which is null.
ResultGrid::ResultGrid(std::shared_ptr<const Definition> definition, const Registry* registry)
    : registry_(registry) {
    if (definition) {
        if (Status set = setDefinition(std::move(definition)); !set) setError(set.message());
    }
}

ResultGrid::~ResultGrid() = default;

// The cache is keyed by the exact text, so "a+b" and "a + b" compile separately. Failures are not
// cached and compile again on each call. Past 512 entries the whole cache is dropped rather than
// one entry. Entries are bound to this grid's current definition, which is why setDefinition
// empties the cache.
Result<std::shared_ptr<expr::Expression>> ResultGrid::compile(std::string_view text) const {
    std::string key(text);
    if (auto it = expressionCache_.find(key); it != expressionCache_.end()) return it->second;
    Result<std::shared_ptr<expr::Expression>> e = expr::Expression::compile(text, *this);
    if (!e) return e;
    if (expressionCache_.size() > 512) expressionCache_.clear();
    expressionCache_.emplace(std::move(key), *e);
    return e;
}

// def_ is swapped before compiling because compile binds names through this grid. compiled_, the
// store and the row state are replaced only after every expression binds, so a failure leaves the
// old rows and compiled form in place.
Status ResultGrid::setDefinition(std::shared_ptr<const Definition> definition) {
    if (!definition) return Status::failure("no definition");
    auto previous = def_;
    def_ = std::move(definition);
    expressionCache_.clear();
    quickNames_.clear();
    quickShape_ = {};
    auto compiled = std::make_unique<Compiled>();
    Status problem;
    // Restores the previous definition and drops caches filled while binding the new one. The
    // failure reads "NAME: what: " followed by the bind error.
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
    // An empty or fixed flag needs no expression; out stays null and the column counts as bound.
    auto flagExpr = [&](const std::string& text, std::shared_ptr<expr::Expression>& out) {
        if (text.empty() || isFixedFlag(text)) return true;
        return take(text, out);
    };
    // compiled->columns and compiled->dbColumn are pushed once per column, so both stay
    // index-aligned with def_->columns.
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
        // Only a computed field that is one aggregate over a whole range gets aggregate and
        // groupLevel set. A field like "sum(a for all) + 1" keeps the defaults.
        if (auto r = singleAggregateRange(c.expression)) {
            ce.aggregate = r->first;
            ce.groupLevel = r->second;
        }
        compiled->computed.push_back(ce);
    }
    // Each level's columns include those of every outer level. Groups by {a} then {b} give [a] for
    // level 1 and [a, b] for level 2.
    std::vector<int> cumulative;
    for (const Group& g : def_->groups) {
        for (const auto& n : g.by) cumulative.push_back(columnIndex(n));
        compiled->groupColumns.push_back(cumulative);
    }
    for (const auto& n : def_->update.updatable)
        compiled->updatable.push_back(def_->columnIndex(n));
    for (const auto& n : def_->update.keys) compiled->keys.push_back(def_->columnIndex(n));
    // -1 means the update has no identity column.
    compiled->identity =
        def_->update.identity.empty() ? -1 : def_->columnIndex(def_->update.identity);
    compiled_ = std::move(compiled);

    // The new store is empty and sized to the new column count. It also replaces a store shared
    // through shareData.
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
    // The definition's own filter and sort are applied last, against the emptied state. Their
    // return values are not checked here.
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

// Without a clock, today() and now() read a fixed moment, 2000-01-01 at midnight.
DateTime ResultGrid::now() const {
    if (clock_) return clock_();
    return DateTime{Date{2000, 1, 1}, Time{}};
}

std::string ResultGrid::lowerName(std::string_view name) {
    return asciiLower(name);
}

// --- rows ---------------------------------------------------------------

uint32_t ResultGrid::idAt(long row, Buffer buffer) const {
    // Row numbers are 1-based, so row 1 is b[0]. Row 0 and rows past the end give kNoRow.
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

// Counts only rows whose status is DataModified or NewModified. Plain New rows and rows in the
// deleted buffer are not counted.
long ResultGrid::modifiedCount() const {
    long n = 0;
    for (Buffer b : {Buffer::Primary, Buffer::Filtered})
        for (uint32_t id : store_->buffer(b)) {
            RowStatus s = store_->status(id);
            if (s == RowStatus::DataModified || s == RowStatus::NewModified) ++n;
        }
    return n;
}

// Leaves the definition, filter and sort as they are, and moves the current row to none.
void ResultGrid::reset() {
    store_->clear();
    pending_.reset();
    currentRow_ = 0;
}

void ResultGrid::afterRowsChanged() {
    store_->touch();
    // Keeps the current row inside the primary buffer. A current row of 5 becomes 3 once only 3
    // rows remain.
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
}

// A "column.initial" value set through modify() overrides the definition's initial. "today" gives
// the clock's date, at midnight for DateTime columns. "now" gives the clock's moment. null, empty
// and setnull leave the cell as allocated. Any other text is converted to the column type, and the
// cell is left alone when it does not convert.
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

// With 3 rows, insertRow(0) and insertRow(4) both append and return 4. insertRow(2) puts the id at
// index 1 and renumbers the indexes from there. The row starts as New, not modified.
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

// Row 0 means the current row. A New or NewModified row never reached the database and is freed.
// Any other row goes to the deleted buffer so that update can delete it.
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

// The ids are copied out before the erase and then released. They are not kept as deleted, and
// only the primary buffer's indexes are touched.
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

// When the two grids have different stores, the rows are copied and then discarded, so they arrive
// as NewModified copies. Within one store (this grid, or one sharing its data) the ids move with
// their statuses. `before` was checked against the target buffer before the erase. Moving rows 1-2
// of 5 before row 5 of the same buffer leaves 3 rows, and at = min(4, 3) puts them at the end.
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

// Each value is converted to the target column's type. Every non-null value is marked modified and
// the row becomes NewModified, so update inserts it with those columns. Only the column count is
// compared between the grids.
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

// --- children and sharing -----------------------------------------------

Result<ResultGrid*> ResultGrid::getChild(std::string_view column) {
    // Only a real column can have a child; computed-field indexes start at columnCount(). The
    // child is owned by children_, is created with this grid's registry, transaction and clock,
    // and is freed when setDefinition clears children_.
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

// Afterwards both grids hold the same RowStore, so an edit in one shows in the other. The column
// count and each column's kind must match. Sharing with itself returns -1 without setting
// lastError().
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

// Gives this grid a new empty store; the shared rows stay with the other grid and are not copied
// back.
int ResultGrid::shareDataOff() {
    store_ = std::make_shared<RowStore>(columnCount());
    return 1;
}

}  // namespace host::dataview
