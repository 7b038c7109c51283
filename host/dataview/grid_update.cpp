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
// and then calls resetUpdate(). Each kind of write is a few statements over
// all its rows (grid_updater.h, grid_update_rows.cpp).
#include <algorithm>
#include <cstdio>

#include "host/dataview/cell.h"
#include "host/dataview/find_index.h"
#include "host/dataview/grid_updater.h"
#include "host/dataview/stored_cell.h"

namespace host::dataview {

std::string shownLabel(const Column& column) {
    std::string label = column.label.empty() ? column.name : column.label;
    while (!label.empty() && label.back() == ':') label.pop_back();
    const std::string fullColon = "\xEF\xBC\x9A";
    if (label.size() >= 3 && label.compare(label.size() - 3, 3, fullColon) == 0)
        label.erase(label.size() - 3);
    return label;
}

namespace {

// A value its column cannot hold (the update wrote nothing).
constexpr int64_t kNotStorableCode = -4;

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

int GridUpdater::run() {
    if (!valuesFitColumns()) return -1;
    // What a checking mode reads and then writes is one moment: a bare
    // update takes the write lock first (left open for its caller to
    // commit, as any bare write).
    if (checking() && !tx_.inTransaction() && tx_.begin() != db::kSqlOk) return -1;
    std::vector<Target> targets;
    std::vector<uint32_t> inserts;
    collect(targets, inserts);
    if (checking() && !targets.empty() && !storedAsRead(targets)) return fail();
    if (!deleteRows(targets) || !updateRows(targets) || !insertRows(inserts)) return fail();
    return 1;
}

void GridUpdater::collect(std::vector<Target>& targets, std::vector<uint32_t>& inserts) const {
    for (uint32_t id : store_.buffer(Buffer::Deleted)) {
        const RowStatus s = store_.status(id);
        if (s == RowStatus::New || s == RowStatus::NewModified) continue;
        targets.push_back(Target{id, Place{Buffer::Deleted, 0}, true, {}});
    }
    for (Buffer b : {Buffer::Primary, Buffer::Filtered}) {
        long row = 0;
        for (uint32_t id : store_.buffer(b)) {
            ++row;
            const RowStatus s = store_.status(id);
            if (s == RowStatus::NewModified) {
                inserts.push_back(id);
                continue;
            }
            if (s != RowStatus::DataModified) continue;
            bool keyChanged = false;
            std::vector<int> set;
            for (int u : c_.updatable) {
                if (u == c_.identity || !modified(id, u)) continue;
                if (isKey(u)) keyChanged = true;
                set.push_back(u);
            }
            if (set.empty()) continue;  // only display columns changed, or nothing
            if (keyChanged && !def_.update.keyInPlace) {
                targets.push_back(Target{id, Place{b, row}, true, {}});
                inserts.push_back(id);
                continue;
            }
            targets.push_back(Target{id, Place{b, row}, false, std::move(set)});
        }
    }
}

// Every value to be written must be one its column holds as written
// (host/db/column_limits.h); one it cannot hold refuses the whole update
// before anything is written, naming its line and column.
bool GridUpdater::valuesFitColumns() {
    const Result<std::optional<ResultGrid::Unstorable>> unstorable = g_.fitToColumns(tx_);
    if (!unstorable) {
        g_.setError(unstorable.message());
        return false;
    }
    if (!*unstorable) return true;
    g_.setError((*unstorable)->text);
    tx_.fail(kNotStorableCode, (*unstorable)->text);
    return false;
}

int GridUpdater::fail() {
    // Put back the cells read back so far (identities, stored defaults):
    // the rows stay as they were.
    for (auto it = readBack_.rbegin(); it != readBack_.rend(); ++it)
        setStored(it->id, it->col, it->before);
    return -1;
}

bool GridUpdater::check(db::SqlCode rc, const char* what) {
    if (rc == db::kSqlNotFound || rc == db::kSqlOk) return true;
    g_.setError(std::string(what) + def_.update.table + "失败：" + tx_.sqlerrtext());
    return false;
}

const Cell& GridUpdater::originalOf(uint32_t id, int col) const {
    if (const RowChanges* ch = store_.changes(id))
        if (const Cell* o = ch->original(col)) return *o;
    return store_.cells(id)[col];
}

// Marked as changed; in the checking modes also holding another value than
// the one read (a value set again to what it was changes nothing and
// overwrites nobody's change).
bool GridUpdater::modified(uint32_t id, int col) const {
    const RowChanges* ch = store_.changes(id);
    if (!ch || !ch->isModified(col)) return false;
    if (!checking()) return true;
    const Cell* original = ch->original(col);
    return !original ||
           !sameValue(*original, store_.arena(), store_.cells(id)[col], store_.arena());
}

bool GridUpdater::isKey(int col) const {
    for (int k : c_.keys)
        if (k == col) return true;
    return false;
}

// The columns whose stored values must still be the ones read: the
// updatable columns (key_and_updatable) or the changed ones
// (key_and_modified), besides the keys that find the row.
std::vector<int> GridUpdater::checkedColumns(uint32_t id) const {
    std::vector<int> cols;
    for (int u : c_.updatable) {
        if (isKey(u) || u == c_.identity) continue;
        if (def_.update.where == WhereMode::KeyAndUpdatable || modified(id, u)) cols.push_back(u);
    }
    return cols;
}

// The rows as stored (found by their keys as read) against the values read:
// true when each is still the row read. A row another workstation deleted or
// changed since refuses the update, saying which row and what changed.
bool GridUpdater::storedAsRead(const std::vector<Target>& targets) {
    // Every column any row's check compares, read for all rows at once.
    std::vector<int> read;
    for (int u : c_.updatable)
        if (!isKey(u) && u != c_.identity) read.push_back(u);
    Arena scratch;
    std::vector<std::optional<std::vector<Cell>>> stored;
    if (!readStored(targets, read, stored, scratch)) return false;
    for (size_t t = 0; t < targets.size(); ++t) {
        const Target& target = targets[t];
        if (!stored[t]) return refuse(rowName(target.id, target.place) + "已被其他工作站删除。");
        std::vector<Cell> values;
        const std::vector<int> cols = checkedColumns(target.id);
        for (int col : cols) {
            const size_t at =
                static_cast<size_t>(std::find(read.begin(), read.end(), col) - read.begin());
            values.push_back((*stored[t])[at]);
        }
        const std::string changed = changesOf(target.id, target.place, cols, values, scratch);
        if (!changed.empty()) return refuse(changed);
    }
    return true;
}

// What another workstation changed of row `id` (the refusal's text); ""
// when the stored `stored` values of `cols` are the ones read.
std::string GridUpdater::changesOf(uint32_t id, const Place& place, const std::vector<int>& cols,
                                   const std::vector<Cell>& stored, const Arena& scratch) const {
    std::string changes;  // of the columns the operator knows by a label
    bool unlabelled = false;
    for (size_t i = 0; i < cols.size(); ++i) {
        const int col = cols[i];
        const Column& column = def_.columns[static_cast<size_t>(col)];
        const Cell& read = originalOf(id, col);
        if (sameStored(read, store_.arena(), stored[i], scratch)) continue;
        if (column.label.empty()) {
            unlabelled = true;
            continue;
        }
        if (!changes.empty()) changes += "，";
        changes += "“" + shownLabel(column) + "”由" + shownValue(read, store_.arena()) + "改为" +
                   shownValue(stored[i], scratch);
    }
    if (changes.empty() && !unlabelled) return {};
    if (changes.empty()) return rowName(id, place) + "已被其他工作站修改。";
    return rowName(id, place) + "已被其他工作站修改：" + changes +
           (unlabelled ? "，以及其他内容。" : "。");
}

// The row as the operator finds it: its place and its keys that carry a
// label ("第2行（仓库 000002，商品编码 I001）").
std::string GridUpdater::rowName(uint32_t id, const Place& place) const {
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

// A write of `targets` that found fewer rows than it was given: refused,
// naming the first of them its keys no longer find (found by its keys
// alone, a row whose keys another workstation changed reads as gone).
bool GridUpdater::refuseMissing(const std::vector<Target>& targets) {
    Arena scratch;
    std::vector<std::optional<std::vector<Cell>>> stored;
    if (!readStored(targets, {}, stored, scratch)) return false;
    size_t gone = 0;
    while (gone + 1 < targets.size() && stored[gone]) ++gone;
    return refuse(rowName(targets[gone].id, targets[gone].place) + "已被其他工作站删除或修改。");
}

bool GridUpdater::refuse(const std::string& text) {
    tx_.fail(kRowChangedCode, text);
    g_.setError(text);
    return false;
}

void GridUpdater::keep(uint32_t id, int col, const Cell& value) {
    readBack_.push_back({id, col, store_.cells(id)[col]});
    setStored(id, col, value);
}

void GridUpdater::setStored(uint32_t id, int col, const Cell& value) {
    FindIndexes& idx = store_.indexes();
    idx.beforeChange(id, col);
    store_.cells(id)[col] = value;
    idx.afterChange(id, col);
    store_.touch();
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
