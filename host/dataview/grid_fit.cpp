// fitToColumns(): each value update() would write checked against its
// column of the update table, as the database declares the column
// (host/db/column_limits.h), before anything is written.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/dataview/cell.h"
#include "host/dataview/find_index.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/grid_updater.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/row_store.h"
#include "host/db/column_limits.h"
#include "host/db/exact_storage.h"

namespace host::dataview {

namespace {

// Multiplies up from 1, so an n of zero or less gives 1; callers here pass at most 18, and 10^18
// still fits in int64_t.
int64_t powerOfTen(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// The common cells that fit without a look at their value: a decimal of no
// more places than the column and well inside its digits, a text of no more
// bytes than the column has characters.
bool plainlyFits(const db::ColumnLimit& limit, const Cell& cell, const Arena& arena) {
    // Returns true only when the cell surely fits; a false here just sends the cell on to toValue
    // and db::fitColumn in fitToColumns for the exact check.
    switch (limit.kind) {
        case db::ColumnLimit::Kind::Decimal: {
            if (cell.tag() != Cell::Dec) return false;
            if (limit.precision == 0) {
                // No digits declared: only what the database keeps exactly.
                constexpr int64_t kBelow = 1'000'000'000'000'000;
                return cell.integer() < kBelow && cell.integer() > -kBelow;
            }
            if (cell.scale() > limit.scale) return false;
            // Units allowed are the column's integer digits plus the cell's own places, capped at
            // 18 so powerOfTen cannot overflow. Example: precision 10, scale 2 and 1234.5 held as
            // 12345 at scale 1 give min(9, cap) digits; with a cap of 9 or more the bound is 10^9
            // and the cell fits.
            const int digits = std::min(limit.precision - limit.scale + cell.scale(),
                                        std::min(db::kExactDigits, 18));
            const int64_t bound = powerOfTen(digits);
            return cell.integer() < bound && cell.integer() > -bound;
        }
        case db::ColumnLimit::Kind::Text:
            // A length of zero puts no limit on the text, whatever the cell holds.
            if (limit.length == 0) return true;
            if (cell.tag() != Cell::ShortText && cell.tag() != Cell::LongText) return false;
            return cell.text(arena).view().size() <= static_cast<size_t>(limit.length);
        case db::ColumnLimit::Kind::Integer: {
            if (cell.tag() != Cell::Int) return false;
            if (limit.bits == 64) return true;
            // Any width other than 16 or 64 is checked against the 32-bit range; 16 bits allows
            // -32768 to 32767.
            const int64_t most = limit.bits == 16 ? INT16_MAX : INT32_MAX;
            return cell.integer() <= most && cell.integer() >= -most - 1;
        }
        case db::ColumnLimit::Kind::Other:
            return true;
    }
    // Reached only for a kind outside the switch; the cell then gets the exact check.
    return false;
}

}  // namespace

Result<std::optional<ResultGrid::Unstorable>> ResultGrid::fitToColumns(db::Transaction& tx) {
    // Without a definition, compiled columns, a store or an update table there is nothing to
    // check, and an empty optional means every value fits.
    if (!def_ || !compiled_ || !store_ || def_->update.table.empty())
        return std::optional<Unstorable>();
    const Result<db::TableLimits> limits = db::readTableLimits(tx, def_->update.table);
    if (!limits) return limits.status();
    // Each updatable column's limit, found once.
    std::vector<const db::ColumnLimit*> limitOf(def_->columns.size(), nullptr);
    // Columns with no limit in the table stay null and are skipped below.
    for (int col : compiled_->updatable)
        limitOf[static_cast<size_t>(col)] =
            limits->find(compiled_->dbColumn[static_cast<size_t>(col)]);
    for (Buffer b : {Buffer::Primary, Buffer::Filtered}) {
        // Every row of the buffer is counted, skipped ones too, so `row` is the 1-based position
        // within that buffer.
        long row = 0;
        for (uint32_t id : store_->buffer(b)) {
            ++row;
            const RowStatus s = store_->status(id);
            if (s != RowStatus::DataModified && s != RowStatus::NewModified) continue;
            const RowChanges* changes = store_->changes(id);
            for (int col : compiled_->updatable) {
                // A retrieved row is checked only in the columns it changed; a new row is checked
                // in every updatable column.
                if (s == RowStatus::DataModified && !(changes && changes->isModified(col)))
                    continue;
                const db::ColumnLimit* limit = limitOf[static_cast<size_t>(col)];
                if (!limit) continue;
                const Cell cell = store_->cells(id)[col];
                if (cell.isNull() || plainlyFits(*limit, cell, store_->arena())) continue;
                const Value value = toValue(cell, store_->arena());
                const db::ColumnFit fit = db::fitColumn(*limit, value);
                const Column& column = def_->columns[static_cast<size_t>(col)];
                // The first value that cannot be stored ends the walk. The location text has its
                // own wording for filtered rows and names a primary row only outside freeform
                // style, where it is left empty. Cells rewritten earlier in the walk keep their
                // new values.
                if (!fit.fits()) {
                    std::string where;
                    if (b == Buffer::Filtered)
                        where = "筛选掉的第" + std::to_string(row) + "行";
                    else if (def_->style != Style::Freeform)
                        where = "第" + std::to_string(row) + "行";
                    return std::optional<Unstorable>(
                        Unstorable{b, row, column.name,
                                   db::columnRefusalText(where, shownLabel(column), fit.refusal)});
                }
                // A value the column accepts unchanged, judged by its text, is left alone.
                if (fit.value.toString() == value.toString()) continue;
                // What the column keeps is what the grid holds.
                const std::optional<Cell> kept = toCell(fit.value, column.type, store_->arena());
                if (!kept) continue;
                // The write is bracketed by the index's before and after hooks so the index
                // follows the new cell, and the store is touched as in every other cell write.
                FindIndexes& idx = store_->indexes();
                idx.beforeChange(id, col);
                store_->cells(id)[col] = *kept;
                idx.afterChange(id, col);
                store_->touch();
            }
        }
    }
    return std::optional<Unstorable>();
}

}  // namespace host::dataview
