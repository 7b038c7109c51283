// The result grid's columns and items: names and indexes, reading and
// setting a cell, the row and column statuses.

#include <algorithm>

#include "host/dataview/find_index.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace host::dataview {

int ResultGrid::columnIndex(std::string_view name) const {
    // Names match without regard to letter case. Data columns are searched first, so a computed
    // column named like a data column is never found here. Computed columns are numbered after the
    // data columns: with 5 data columns, the second computed one is index 6.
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
    // The inverse of columnIndex; an index outside both ranges gives an empty string.
    if (index >= 0 && index < n) return def_->columns[index].name;
    if (index >= n && index < n + static_cast<int>(def_->computed.size()))
        return def_->computed[index - n].name;
    return std::string();
}

Value ResultGrid::cellValue(uint32_t id, int col) const {
    return toValue(store_->cells(id)[col], store_->arena());
}

int ResultGrid::placesUsed(int col, int fewest, int most) const {
    // For an index that is not a data column the answer is `fewest`.
    if (col < 0 || col >= columnCount()) return fewest;
    const Arena& arena = store_->arena();
    int places = fewest;
    // Only primary-buffer rows are looked at, and the scan stops as soon as `most` places are
    // needed.
    for (const uint32_t id : store_->buffer(Buffer::Primary)) {
        if (places >= most) break;
        const Cell& cell = store_->cells(id)[col];
        if (cell.tag() == Cell::Dec && cell.scale() <= most) {
            // Units at their scale: the places are those left of the
            // trailing zeros.
            int64_t units = cell.integer();
            int scale = cell.scale();
            while (scale > places && units % 10 == 0) units /= 10, --scale;
            places = std::max(places, scale);
        } else if (cell.tag() == Cell::Dec || cell.tag() == Cell::BigDec) {
            const Value v = toValue(cell, arena);
            const Decimal d = v.decimal();
            // Wider decimals are rounded to at most `most` places and normalized, and the scale
            // left is what counts.
            places = std::max(places, d.rounded(std::min(most, d.scale())).normalized().scale());
        }
    }
    return std::min(places, most);
}

Value ResultGrid::getItem(long row, int col, Buffer buffer, bool original) const {
    int n = columnCount();
    // Indexes past the data columns are computed columns, evaluated per row and only for existing
    // rows of the primary buffer; anything else gives a null Value.
    if (col >= n) {
        if (buffer != Buffer::Primary || row < 1 || row > rowCount()) return Value();
        return computedValue(col - n, row);
    }
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow || col < 0) return Value();
    // The original is the cell as it was before its first change; when none is recorded, as for
    // new rows or unchanged columns, the current cell is returned.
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
    // Only the first change of a column in a retrieved row records its original, so later edits
    // keep the value first read; new rows record none. The cell must still hold its old value when
    // this is called.
    if ((s == RowStatus::NotModified || s == RowStatus::DataModified) && !ch.isModified(col))
        ch.originals.emplace_back(col, store_->cells(id)[col]);
    ch.setModified(col);
    // NotModified becomes DataModified and New becomes NewModified; rows already modified keep
    // their status.
    if (s == RowStatus::NotModified)
        store_->setStatus(id, RowStatus::DataModified);
    else if (s == RowStatus::New)
        store_->setStatus(id, RowStatus::NewModified);
}

int ResultGrid::setCell(uint32_t id, int col, const Value& value) {
    const Column& c = def_->columns[col];
    // A value the column type cannot hold is refused before anything changes, so status, originals
    // and the index stay as they were.
    auto cell = toCell(value, c.type, store_->arena());
    if (!cell) {
        setError("the value '" + value.toString() + "' does not fit column " + c.name + " (" +
                 c.type.toString() + ")");
        return -1;
    }
    markModified(id, col);
    FindIndexes& idx = store_->indexes();
    // The index hooks are skipped when no index has been built.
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
    // Computed columns are rejected: only data columns can be set.
    if (col < 0 || col >= columnCount()) {
        setError("setItem: no column " + std::to_string(col));
        return -1;
    }
    return setCell(id, col, value);
}

int ResultGrid::setItem(long row, std::string_view col, const Value& value, Buffer buffer) {
    int index = columnIndex(col);
    // A computed column's name resolves past columnCount and is refused here.
    if (index < 0 || index >= columnCount()) {
        setError("setItem: no column '" + std::string(col) + "'");
        return -1;
    }
    return setItem(row, index, value, buffer);
}

RowStatus ResultGrid::getRowStatus(long row, Buffer buffer) const {
    uint32_t id = idAt(row, buffer);
    // A row that does not exist reads as NotModified rather than as an error.
    if (id == RowStore::kNoRow) return RowStatus::NotModified;
    return store_->status(id);
}

RowStatus ResultGrid::getItemStatus(long row, int col, Buffer buffer) const {
    uint32_t id = idAt(row, buffer);
    if (id == RowStore::kNoRow || col < 0) return RowStatus::NotModified;
    if (col >= columnCount()) return RowStatus::NotModified;
    const RowChanges* ch = store_->changes(id);
    // A column's status is only DataModified or NotModified, taken from the row's change flags.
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
    // A negative column sets the status of the whole row.
    if (col < 0) {
        switch (status) {
            case RowStatus::NotModified:
                // A new row cannot be made NotModified; -1 is returned without an error text and
                // nothing changes.
                if (isNew) return -1;
                store_->dropChanges(id);
                store_->setStatus(id, RowStatus::NotModified);
                break;
            case RowStatus::DataModified:
                if (isNew) {
                    // A new row just becomes NewModified, since it has no originals to keep.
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
                // A retrieved row turned into a new one loses its originals and has every
                // updatable column flagged, with no originals recorded.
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
            // Clearing a column drops its flag and its original; a retrieved row left with no
            // changed column returns to NotModified, while a new row keeps its status.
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
        // Only DataModified and NotModified apply to a single column.
        setError("setItemStatus: a column is either modified or not modified");
        return -1;
    }
    store_->touch();
    return 1;
}

int ResultGrid::setItemStatus(long row, std::string_view col, Buffer buffer, RowStatus status) {
    int index = columnIndex(col);
    // An unknown name returns -1 without setting an error text.
    if (index < 0) return -1;
    return setItemStatus(row, index, buffer, status);
}

}  // namespace host::dataview
