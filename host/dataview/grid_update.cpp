// update(): writes the grid's changes to its update table. Deleted rows that
// came from the database are deleted, changed rows updated (found by the key
// columns' original values), new rows that were set inserted, with the
// identity read back. In the checking where-modes a row is written only as it
// was read: its stored values are compared with the values retrieved (all
// updatable columns, or the changed ones) inside the caller's unit of work,
// and a row another workstation changed or deleted since refuses the whole
// update, naming the row and what changed, instead of overwriting it; only
// values that really changed are written, and an inserted row takes the
// database's defaults back, so that the grid holds what is stored. The grid's
// rows and statuses change only when everything succeeded; the caller commits
// and then calls resetUpdate().
#include <cstdio>

#include "host/dataview/cell.h"
#include "host/dataview/find_index.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/stored_cell.h"
#include "host/db/exact_storage.h"
#include "host/db/transaction.h"

namespace host::dataview {

namespace {

// A number the database could not keep exactly (the update wrote nothing).
constexpr int64_t kNotExactCode = -4;

// Binds a cell the way the transaction binds the equivalent Value.
void bindCell(db::Statement& stmt, int index, const Cell& cell, const Arena& arena) {
    char buf[40];
    switch (cell.tag()) {
        case Cell::Null:
            stmt.bindNull(index);
            return;
        case Cell::Int:
        case Cell::Bool:
            stmt.bindInt(index, cell.integer());
            return;
        case Cell::Dec: {
            int64_t units = cell.integer();
            int scale = cell.scale();
            int64_t p = kPow10[scale];
            if (units % p == 0)
                stmt.bindInt(index, units / p);
            else
                stmt.bindDouble(index, static_cast<double>(units) / static_cast<double>(p));
            return;
        }
        case Cell::BigDec:
            stmt.bind(index, Value(cell.decimal(arena)));
            return;
        case Cell::Day:
            stmt.bindText(
                index, std::string_view(buf, static_cast<size_t>(formatDay(cell.integer(), buf))));
            return;
        case Cell::Micros:
            stmt.bindText(index, std::string_view(buf, static_cast<size_t>(formatDateTimeMicros(
                                                           cell.integer(), buf))));
            return;
        case Cell::TimeOfDay:
            stmt.bind(index, toValue(cell, arena));
            return;
        case Cell::LongText:
        case Cell::ShortText:
            stmt.bindText(index, cell.text(arena).view());
            return;
    }
}

// The label an operator reads for a column: its heading without the colon.
std::string shownLabel(const Column& column) {
    std::string label = column.label.empty() ? column.name : column.label;
    while (!label.empty() && label.back() == ':') label.pop_back();
    const std::string fullColon = "\xEF\xBC\x9A";
    if (label.size() >= 3 && label.compare(label.size() - 3, 3, fullColon) == 0)
        label.erase(label.size() - 3);
    return label;
}

// A value as the operator reads it in a message: numbers without trailing
// zeros, "空" for nothing.
std::string shownValue(const Cell& cell, const Arena& arena) {
    if (cell.isNull()) return "空";
    const Value v = toValue(cell, arena);
    if (v.isNumber()) {
        if (auto d = v.toDecimal()) return d->normalized().toString();
    }
    const std::string text = v.toString();
    return text.empty() ? "空" : text;
}

// Two cells hold the same stored value. The database keeps a time to the
// second (formatDateTimeMicros), so two times within one second are one.
bool sameStored(const Cell& a, const Arena& arenaA, const Cell& b, const Arena& arenaB) {
    if (a.tag() == Cell::Micros && b.tag() == Cell::Micros) {
        auto second = [](int64_t micros) {
            int64_t s = micros / 1000000;
            if (micros < 0 && micros % 1000000) --s;
            return s;
        };
        return second(a.integer()) == second(b.integer());
    }
    return sameValue(a, arenaA, b, arenaB);
}

}  // namespace

bool failedRowChanged(const db::Transaction& tx) {
    return tx.sqlcode() == db::kSqlFailed && tx.sqldbcode() == kRowChangedCode;
}

class GridUpdater {
  public:
    GridUpdater(ResultGrid& grid, db::Transaction& tx)
        : g_(grid), tx_(tx), def_(*grid.def_), c_(*grid.compiled_), store_(*grid.store_) {}

    int run() {
        if (!numbersStoreExactly()) return -1;
        // What a checking mode reads and then writes is one moment: a bare
        // update takes the write lock first (left open for its caller to
        // commit, as any bare write).
        if (checking() && !tx_.inTransaction() && tx_.begin() != db::kSqlOk) return -1;
        for (uint32_t id : store_.buffer(Buffer::Deleted)) {
            RowStatus s = store_.status(id);
            if (s == RowStatus::New || s == RowStatus::NewModified) continue;
            if (!deleteRow(id, Place{Buffer::Deleted, 0})) return fail();
        }
        for (Buffer b : {Buffer::Primary, Buffer::Filtered}) {
            long row = 0;
            for (uint32_t id : store_.buffer(b)) {
                ++row;
                RowStatus s = store_.status(id);
                if (s == RowStatus::DataModified) {
                    if (!updateRow(id, Place{b, row})) return fail();
                } else if (s == RowStatus::NewModified) {
                    if (!insertRow(id)) return fail();
                }
            }
        }
        return 1;
    }

  private:
    // Where a row is, for the operator's message.
    struct Place {
        Buffer buffer;
        long row;  // 1-based in its buffer; 0 for a deleted row
    };

    // Every number to be written must come back as it was written
    // (host/db/exact_storage.h); one that would be rounded refuses the whole
    // update before anything is written, naming its line and column.
    bool numbersStoreExactly() {
        const std::string refusal = g_.numberNotKeptExactly();
        if (refusal.empty()) return true;
        g_.setError(refusal);
        tx_.fail(kNotExactCode, refusal);
        return false;
    }

    int fail() {
        // Put back the cells read back so far (identities, stored defaults):
        // the rows stay as they were.
        for (auto it = readBack_.rbegin(); it != readBack_.rend(); ++it)
            setStored(it->id, it->col, it->before);
        return -1;
    }

    bool check(db::SqlCode rc, const char* what) {
        if (rc == db::kSqlNotFound || rc == db::kSqlOk) return true;
        g_.setError(std::string(what) + def_.update.table + "失败：" + tx_.sqlerrtext());
        return false;
    }

    // The checking where-modes: a row is written only as it was read.
    [[nodiscard]] bool checking() const { return def_.update.where != WhereMode::Key; }

    [[nodiscard]] const Cell& originalOf(uint32_t id, int col) const {
        if (const RowChanges* ch = store_.changes(id))
            if (const Cell* o = ch->original(col)) return *o;
        return store_.cells(id)[col];
    }

    // Marked as changed; in the checking modes also holding another value
    // than the one read (a value set again to what it was changes nothing
    // and overwrites nobody's change).
    [[nodiscard]] bool modified(uint32_t id, int col) const {
        const RowChanges* ch = store_.changes(id);
        if (!ch || !ch->isModified(col)) return false;
        if (!checking()) return true;
        const Cell* original = ch->original(col);
        return !original ||
               !sameValue(*original, store_.arena(), store_.cells(id)[col], store_.arena());
    }

    [[nodiscard]] bool isKey(int col) const {
        for (int k : c_.keys)
            if (k == col) return true;
        return false;
    }

    // WHERE for a row: its keys as read (`asWritten`: as just written).
    void whereClause(uint32_t id, std::string& sql, std::vector<const Cell*>& params,
                     bool asWritten = false) const {
        sql += " WHERE ";
        bool first = true;
        for (int col : c_.keys) {
            if (!first) sql += " AND ";
            first = false;
            const Cell& o = asWritten ? store_.cells(id)[col] : originalOf(id, col);
            sql += c_.dbColumn[col];
            if (o.isNull()) {
                sql += " IS NULL";
            } else {
                sql += " = ?";
                params.push_back(&o);
            }
        }
    }

    // The columns whose stored values must still be the ones read: the
    // updatable columns (key_and_updatable) or the changed ones
    // (key_and_modified), besides the keys that find the row.
    [[nodiscard]] std::vector<int> checkedColumns(uint32_t id) const {
        std::vector<int> cols;
        for (int u : c_.updatable) {
            if (isKey(u) || u == c_.identity) continue;
            if (def_.update.where == WhereMode::KeyAndUpdatable || modified(id, u))
                cols.push_back(u);
        }
        return cols;
    }

    // The row as stored (found by its keys as read) against the values read:
    // true when it is still the row read. A row another workstation deleted
    // or changed since refuses the update, saying which row and what changed.
    bool storedAsRead(uint32_t id, const Place& place) {
        if (!checking()) return true;
        const std::vector<int> cols = checkedColumns(id);
        std::string sql = "SELECT 1";
        for (int col : cols) sql += ", " + c_.dbColumn[col];
        sql += " FROM " + def_.update.table;
        std::vector<const Cell*> params;
        whereClause(id, sql, params);
        db::Statement stmt = tx_.prepare(sql);
        if (!stmt.valid()) return check(db::kSqlFailed, "读取数据表");
        stmt.reset();
        for (size_t i = 0; i < params.size(); ++i)
            bindCell(stmt, static_cast<int>(i + 1), *params[i], store_.arena());
        const db::SqlCode rc = stmt.step();
        if (rc == db::kSqlFailed) {
            stmt.reset();
            return check(rc, "读取数据表");
        }
        if (rc == db::kSqlNotFound) {
            stmt.reset();
            return refuse(rowName(id, place) + "已被其他工作站删除。");
        }
        Arena scratch;
        std::string changes;  // of the columns the operator knows by a label
        bool unlabelled = false;
        for (size_t i = 0; i < cols.size(); ++i) {
            const int col = cols[i];
            const Column& column = def_.columns[static_cast<size_t>(col)];
            const Cell stored = readStoredCell(stmt, static_cast<int>(i + 1), column.type, scratch);
            const Cell& read = originalOf(id, col);
            if (sameStored(read, store_.arena(), stored, scratch)) continue;
            if (column.label.empty()) {
                unlabelled = true;
                continue;
            }
            if (!changes.empty()) changes += "，";
            changes += "“" + shownLabel(column) + "”由" + shownValue(read, store_.arena()) +
                       "改为" + shownValue(stored, scratch);
        }
        stmt.reset();
        if (changes.empty() && !unlabelled) return true;
        if (changes.empty()) return refuse(rowName(id, place) + "已被其他工作站修改。");
        return refuse(rowName(id, place) + "已被其他工作站修改：" + changes +
                      (unlabelled ? "，以及其他内容。" : "。"));
    }

    // The row as the operator finds it: its place and its keys that carry a
    // label ("第2行（仓库 000002，商品编码 I001）").
    [[nodiscard]] std::string rowName(uint32_t id, const Place& place) const {
        std::string keys;
        for (int col : c_.keys) {
            const Column& column = def_.columns[static_cast<size_t>(col)];
            if (column.label.empty()) continue;
            if (!keys.empty()) keys += "，";
            keys += shownLabel(column) + " " + shownValue(originalOf(id, col), store_.arena());
        }
        std::string where;
        if (place.buffer == Buffer::Deleted)
            where = "删除的一行";
        else if (place.buffer == Buffer::Filtered)
            where = "筛选掉的第" + std::to_string(place.row) + "行";
        else if (def_.style != Style::Freeform)
            where = "第" + std::to_string(place.row) + "行";
        if (where.empty()) return keys.empty() ? std::string("这条数据") : keys + " ";
        return keys.empty() ? where : where + "（" + keys + "）";
    }

    bool refuse(const std::string& text) {
        tx_.fail(kRowChangedCode, text);
        g_.setError(text);
        return false;
    }

    bool runWrite(const std::string& sql, const std::vector<const Cell*>& params, uint32_t id,
                  const Place& place, const char* what) {
        db::Statement stmt = tx_.prepare(sql);
        if (!stmt.valid()) return check(db::kSqlFailed, what);
        stmt.reset();
        for (size_t i = 0; i < params.size(); ++i)
            bindCell(stmt, static_cast<int>(i + 1), *params[i], store_.arena());
        db::SqlCode rc = stmt.step();
        stmt.reset();
        if (!check(rc, what)) return false;
        // Found by its keys as read: a row that is not there any more was
        // deleted (or its key changed) by someone else.
        if (tx_.sqlnrows() == 0) return refuse(rowName(id, place) + "已被其他工作站删除或修改。");
        return true;
    }

    bool deleteRow(uint32_t id, const Place& place) {
        if (!storedAsRead(id, place)) return false;
        std::string sql = "DELETE FROM " + def_.update.table;
        std::vector<const Cell*> params;
        whereClause(id, sql, params);
        return runWrite(sql, params, id, place, "删除数据表");
    }

    bool updateRow(uint32_t id, const Place& place) {
        bool keyChanged = false;
        std::vector<int> set;
        for (int u : c_.updatable) {
            if (u == c_.identity || !modified(id, u)) continue;
            if (isKey(u)) keyChanged = true;
            set.push_back(u);
        }
        if (set.empty()) return true;  // only display columns changed, or nothing
        if (keyChanged && !def_.update.keyInPlace) return deleteRow(id, place) && insertRow(id);
        if (!storedAsRead(id, place)) return false;
        std::string sql = "UPDATE " + def_.update.table + " SET ";
        std::vector<const Cell*> params;
        const Cell* cells = store_.cells(id);
        for (size_t i = 0; i < set.size(); ++i) {
            if (i) sql += ", ";
            sql += c_.dbColumn[set[i]] + " = ?";
            params.push_back(&cells[set[i]]);
        }
        whereClause(id, sql, params);
        return runWrite(sql, params, id, place, "修改数据表");
    }

    // INSERT of the updatable columns that hold a value or were set; one
    // prepared statement per column set, reused row after row.
    bool insertRow(uint32_t id) {
        const Cell* cells = store_.cells(id);
        const RowChanges* ch = store_.changes(id);
        mask_.assign((c_.updatable.size() + 63) / 64, 0);
        for (size_t i = 0; i < c_.updatable.size(); ++i) {
            int col = c_.updatable[i];
            if (col == c_.identity) continue;
            if (!cells[col].isNull() || (ch && ch->isModified(col)))
                mask_[i / 64] |= uint64_t(1) << (i % 64);
        }
        Insert* ins = nullptr;
        for (auto& candidate : inserts_)
            if (candidate.mask == mask_) ins = &candidate;
        if (!ins) {
            Insert fresh;
            fresh.mask = mask_;
            std::string cols, marks;
            for (size_t i = 0; i < c_.updatable.size(); ++i) {
                if (!(mask_[i / 64] >> (i % 64) & 1)) {
                    if (c_.updatable[i] != c_.identity) fresh.unset.push_back(c_.updatable[i]);
                    continue;
                }
                if (!cols.empty()) cols += ", ", marks += ", ";
                cols += c_.dbColumn[c_.updatable[i]];
                marks += "?";
                fresh.columns.push_back(c_.updatable[i]);
            }
            std::string sql = cols.empty() ? "INSERT INTO " + def_.update.table + " DEFAULT VALUES"
                                           : "INSERT INTO " + def_.update.table + " (" + cols +
                                                 ") VALUES (" + marks + ")";
            fresh.stmt = tx_.prepare(sql);
            if (!fresh.stmt.valid()) return check(db::kSqlFailed, "插入数据表");
            inserts_.push_back(std::move(fresh));
            ins = &inserts_.back();
        }
        db::Statement& stmt = ins->stmt;
        stmt.reset();
        int index = 1;
        for (int col : ins->columns) bindCell(stmt, index++, cells[col], store_.arena());
        db::SqlCode rc = stmt.step();
        stmt.reset();
        if (!check(rc, "插入数据表")) return false;
        if (c_.identity >= 0) {
            const Result<int64_t> given =
                tx_.lastInsertId(def_.update.table, c_.dbColumn[c_.identity]);
            if (!given) return check(db::kSqlFailed, "插入数据表");
            keep(id, c_.identity, Cell::makeInt(Cell::Int, *given));
        }
        return readDefaults(id, ins->unset);
    }

    // In the checking modes the row must hold what the database holds, for
    // the next save compares with it: the columns the insert left to the
    // database's defaults are read back into the row.
    bool readDefaults(uint32_t id, const std::vector<int>& unset) {
        if (!checking() || unset.empty()) return true;
        std::string sql = "SELECT 1";
        for (int col : unset) sql += ", " + c_.dbColumn[col];
        sql += " FROM " + def_.update.table;
        std::vector<const Cell*> params;
        whereClause(id, sql, params, true);
        db::Statement stmt = tx_.prepare(sql);
        if (!stmt.valid()) return check(db::kSqlFailed, "读取数据表");
        stmt.reset();
        for (size_t i = 0; i < params.size(); ++i)
            bindCell(stmt, static_cast<int>(i + 1), *params[i], store_.arena());
        const db::SqlCode rc = stmt.step();
        if (rc != db::kSqlOk) {
            stmt.reset();
            // A row just inserted that its keys do not find: keys the
            // database changes (none of the views), nothing to read back.
            return rc == db::kSqlNotFound || check(rc, "读取数据表");
        }
        for (size_t i = 0; i < unset.size(); ++i) {
            const int col = unset[i];
            keep(id, col,
                 readStoredCell(stmt, static_cast<int>(i + 1),
                                def_.columns[static_cast<size_t>(col)].type, store_.arena()));
        }
        stmt.reset();
        return true;
    }

    // Sets a cell the database gave (an identity, a default), remembering
    // the cell it replaces for a failure to put back.
    void keep(uint32_t id, int col, const Cell& value) {
        readBack_.push_back({id, col, store_.cells(id)[col]});
        setStored(id, col, value);
    }

    void setStored(uint32_t id, int col, const Cell& value) {
        FindIndexes& idx = store_.indexes();
        idx.beforeChange(id, col);
        store_.cells(id)[col] = value;
        idx.afterChange(id, col);
        store_.touch();
    }

    struct Insert {
        std::vector<uint64_t> mask;
        std::vector<int> columns;
        std::vector<int> unset;  // updatable columns left to the database's defaults
        db::Statement stmt;
    };
    struct ReadBack {
        uint32_t id;
        int col;
        Cell before;
    };

    ResultGrid& g_;
    db::Transaction& tx_;
    const Definition& def_;
    const ResultGrid::Compiled& c_;
    RowStore& store_;
    std::vector<Insert> inserts_;
    std::vector<uint64_t> mask_;
    std::vector<ReadBack> readBack_;
};

std::string ResultGrid::numberNotKeptExactly() const {
    if (!def_ || !compiled_ || !store_) return {};
    for (Buffer b : {Buffer::Primary, Buffer::Filtered}) {
        long row = 0;
        for (uint32_t id : store_->buffer(b)) {
            ++row;
            const RowStatus s = store_->status(id);
            if (s != RowStatus::DataModified && s != RowStatus::NewModified) continue;
            const Cell* cells = store_->cells(id);
            const RowChanges* changes = store_->changes(id);
            for (int col : compiled_->updatable) {
                if (s == RowStatus::DataModified && !(changes && changes->isModified(col)))
                    continue;
                const Cell& cell = cells[col];
                if (cell.tag() != Cell::Dec && cell.tag() != Cell::BigDec) continue;
                // Units below 10^15 have at most 15 digits whatever the scale.
                constexpr int64_t kBelow = 1'000'000'000'000'000;
                if (cell.tag() == Cell::Dec && cell.integer() < kBelow && cell.integer() > -kBelow)
                    continue;
                const Decimal value = cell.decimal(store_->arena());
                if (db::storesExactly(value)) continue;
                const std::string label = shownLabel(def_->columns[static_cast<size_t>(col)]);
                std::string where;
                if (b == Buffer::Filtered)
                    where = "筛选掉的第" + std::to_string(row) + "行";
                else if (def_->style != Style::Freeform)
                    where = "第" + std::to_string(row) + "行";
                return where + "“" + label + "”的数值“" + value.toString() + "”超过" +
                       std::to_string(db::kExactDigits) +
                       "位数字，数据库不能精确保存，请修改后再保存";
            }
        }
    }
    return {};
}

int ResultGrid::update() {
    if (!tx_) {
        setError("update: the grid has no transaction");
        return -1;
    }
    return update(*tx_);
}

int ResultGrid::update(db::Transaction& tx) {
    if (!def_ || def_->update.table.empty()) {
        setError("update: " + (def_ ? def_->name : std::string("the grid")) +
                 " has no update table");
        tx.fail(-1, lastError_);
        return -1;
    }
    if (pending_) {
        EditResult r = acceptText();
        if (!r.accepted) {
            setError(r.message.empty() ? "update: the edited value was rejected" : r.message);
            return -1;
        }
    }
    if (updateStart_ && updateStart_() == 1) return 0;
    GridUpdater updater(*this, tx);
    return updater.run();
}

void ResultGrid::resetUpdate() {
    for (Buffer b : {Buffer::Primary, Buffer::Filtered}) {
        for (uint32_t id : store_->buffer(b)) {
            RowStatus s = store_->status(id);
            if (s == RowStatus::New) continue;  // never written: stays an empty entry row
            store_->setStatus(id, RowStatus::NotModified);
            store_->dropChanges(id);
        }
    }
    auto& deleted = store_->buffer(Buffer::Deleted);
    for (uint32_t id : deleted) store_->release(id);
    deleted.clear();
    store_->touch();
}

}  // namespace host::dataview
