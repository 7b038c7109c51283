// update(): writes the grid's changes to its update table. Deleted rows that
// came from the database are deleted, changed rows updated (found by the key
// columns' original values, and in the checking modes by more original
// values), new rows that were set inserted, with the identity read back. The
// grid's rows and statuses change only when everything succeeded; the caller
// commits and then calls resetUpdate().
#include <cstdio>

#include "host/dataview/cell.h"
#include "host/dataview/find_index.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/db/exact_storage.h"
#include "host/db/transaction.h"

namespace host::dataview {

namespace {

constexpr int64_t kRowChangedCode = -3;
// A number the database could not keep exactly (the update wrote nothing).
constexpr int64_t kNotExactCode = -4;
constexpr const char* kRowChangedText = "Row changed between retrieve and update";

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

}  // namespace

class GridUpdater {
  public:
    GridUpdater(ResultGrid& grid, db::Transaction& tx)
        : g_(grid), tx_(tx), def_(*grid.def_), c_(*grid.compiled_), store_(*grid.store_) {}

    int run() {
        if (!numbersStoreExactly()) return -1;
        for (uint32_t id : store_.buffer(Buffer::Deleted)) {
            RowStatus s = store_.status(id);
            if (s == RowStatus::New || s == RowStatus::NewModified) continue;
            if (!deleteRow(id)) return fail();
        }
        for (Buffer b : {Buffer::Primary, Buffer::Filtered}) {
            for (uint32_t id : store_.buffer(b)) {
                RowStatus s = store_.status(id);
                if (s == RowStatus::DataModified) {
                    if (!updateRow(id)) return fail();
                } else if (s == RowStatus::NewModified) {
                    if (!insertRow(id)) return fail();
                }
            }
        }
        return 1;
    }

  private:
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
        // Put back the identity values read so far: the rows stay as they were.
        for (auto it = identities_.rbegin(); it != identities_.rend(); ++it)
            setIdentity(it->first, it->second);
        return -1;
    }

    bool check(int rc, uint32_t id, const char* what) {
        if (rc == db::kSqlNotFound || rc == db::kSqlOk) return true;
        g_.setError(std::string(what) + " " + def_.update.table + ": " + tx_.sqlerrtext());
        return false;
    }

    [[nodiscard]] const Cell& originalOf(uint32_t id, int col) const {
        if (const RowChanges* ch = store_.changes(id))
            if (const Cell* o = ch->original(col)) return *o;
        return store_.cells(id)[col];
    }

    [[nodiscard]] bool modified(uint32_t id, int col) const {
        const RowChanges* ch = store_.changes(id);
        return ch && ch->isModified(col);
    }

    [[nodiscard]] bool isKey(int col) const {
        for (int k : c_.keys)
            if (k == col) return true;
        return false;
    }

    // WHERE for a row: the keys' original values, plus the checked columns.
    void whereClause(uint32_t id, std::string& sql, std::vector<const Cell*>& params) const {
        std::vector<int> cols = c_.keys;
        for (int u : c_.updatable) {
            if (isKey(u)) continue;
            if (def_.update.where == WhereMode::KeyAndUpdatable ||
                (def_.update.where == WhereMode::KeyAndModified && modified(id, u)))
                cols.push_back(u);
        }
        sql += " WHERE ";
        bool first = true;
        for (int col : cols) {
            if (!first) sql += " AND ";
            first = false;
            const Cell& o = originalOf(id, col);
            sql += c_.dbColumn[col];
            if (o.isNull()) {
                sql += " IS NULL";
            } else {
                sql += " = ?";
                params.push_back(&o);
            }
        }
    }

    bool runWrite(const std::string& sql, const std::vector<const Cell*>& params, uint32_t id,
                  const char* what, bool mustTouchRow) {
        db::Statement stmt = tx_.prepare(sql);
        if (!stmt.valid()) return check(-1, id, what);
        stmt.reset();
        for (size_t i = 0; i < params.size(); ++i)
            bindCell(stmt, static_cast<int>(i + 1), *params[i], store_.arena());
        int rc = stmt.step();
        stmt.reset();
        if (!check(rc, id, what)) return false;
        if (mustTouchRow && tx_.sqlnrows() == 0) {
            tx_.fail(kRowChangedCode, kRowChangedText);
            g_.setError(std::string(kRowChangedText) + " (" + def_.update.table + ")");
            return false;
        }
        return true;
    }

    bool deleteRow(uint32_t id) {
        std::string sql = "DELETE FROM " + def_.update.table;
        std::vector<const Cell*> params;
        whereClause(id, sql, params);
        return runWrite(sql, params, id, "delete from", true);
    }

    bool updateRow(uint32_t id) {
        bool keyChanged = false;
        std::vector<int> set;
        for (int u : c_.updatable) {
            if (u == c_.identity || !modified(id, u)) continue;
            if (isKey(u)) keyChanged = true;
            set.push_back(u);
        }
        if (set.empty()) return true;  // only display columns changed
        if (keyChanged && !def_.update.keyInPlace) return deleteRow(id) && insertRow(id);
        std::string sql = "UPDATE " + def_.update.table + " SET ";
        std::vector<const Cell*> params;
        const Cell* cells = store_.cells(id);
        for (size_t i = 0; i < set.size(); ++i) {
            if (i) sql += ", ";
            sql += c_.dbColumn[set[i]] + " = ?";
            params.push_back(&cells[set[i]]);
        }
        whereClause(id, sql, params);
        return runWrite(sql, params, id, "update", true);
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
                if (!(mask_[i / 64] >> (i % 64) & 1)) continue;
                if (!cols.empty()) cols += ", ", marks += ", ";
                cols += c_.dbColumn[c_.updatable[i]];
                marks += "?";
                fresh.columns.push_back(c_.updatable[i]);
            }
            std::string sql = cols.empty() ? "INSERT INTO " + def_.update.table + " DEFAULT VALUES"
                                           : "INSERT INTO " + def_.update.table + " (" + cols +
                                                 ") VALUES (" + marks + ")";
            fresh.stmt = tx_.prepare(sql);
            if (!fresh.stmt.valid()) return check(-1, id, "insert into");
            inserts_.push_back(std::move(fresh));
            ins = &inserts_.back();
        }
        db::Statement& stmt = ins->stmt;
        stmt.reset();
        int index = 1;
        for (int col : ins->columns) bindCell(stmt, index++, cells[col], store_.arena());
        int rc = stmt.step();
        stmt.reset();
        if (!check(rc, id, "insert into")) return false;
        if (c_.identity >= 0) {
            identities_.emplace_back(id, cells[c_.identity]);
            setIdentity(id, Cell::makeInt(Cell::Int, tx_.lastInsertId()));
        }
        return true;
    }

    void setIdentity(uint32_t id, const Cell& value) {
        FindIndexes& idx = store_.indexes();
        idx.beforeChange(id, c_.identity);
        store_.cells(id)[c_.identity] = value;
        idx.afterChange(id, c_.identity);
        store_.touch();
    }

    struct Insert {
        std::vector<uint64_t> mask;
        std::vector<int> columns;
        db::Statement stmt;
    };

    ResultGrid& g_;
    db::Transaction& tx_;
    const Definition& def_;
    const ResultGrid::Compiled& c_;
    RowStore& store_;
    std::vector<Insert> inserts_;
    std::vector<uint64_t> mask_;
    std::vector<std::pair<uint32_t, Cell>> identities_;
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
                const Column& column = def_->columns[static_cast<size_t>(col)];
                std::string label = column.label.empty() ? column.name : column.label;
                while (!label.empty() && label.back() == ':') label.pop_back();
                const std::string fullColon = "\xEF\xBC\x9A";
                if (label.size() >= 3 && label.compare(label.size() - 3, 3, fullColon) == 0)
                    label.erase(label.size() - 3);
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
