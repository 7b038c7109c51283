// The statements of a grid's update (grid_updater.h), each over all the rows
// of its kind as one row set (host/db/row_set.h): one read of the stored
// rows, one delete, one update per set of columns changed together, and one
// insert per run of new rows that fill the same columns, its RETURNING
// giving the identities and the defaults the database filled in. Rows whose
// keys as read are null somewhere are found by IS NULL there, one statement
// for each such pattern (in practice none).
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "host/dataview/grid_updater.h"
#include "host/dataview/stored_cell.h"

namespace host::dataview {

namespace {

using Kind = db::RowSet::Kind;

// Whether a number cell holds a whole number (an integer column can take it).
bool wholeNumber(const Cell& cell) {
    switch (cell.tag()) {
        case Cell::Null:
        case Cell::Int:
        case Cell::Bool:
            return true;
        case Cell::Dec: {
            int64_t p = 1;
            for (int i = 0; i < cell.scale(); ++i) p *= 10;
            return cell.integer() % p == 0;
        }
        default:
            return false;
    }
}

// The kind a row set gives a column of `type`: a number of no places as an
// integer while every value it takes is whole (a server then compares it
// with an integer key by the key's index), any other number as a number.
Kind kindOf(const ColumnType& type, bool allWhole) {
    switch (type.kind) {
        case ColumnType::Decimal:
            return type.size == 0 && allWhole ? Kind::Integer : Kind::Number;
        case ColumnType::Long:
            return allWhole ? Kind::Integer : Kind::Number;
        case ColumnType::Number:
            return Kind::Number;
        case ColumnType::Date:
        case ColumnType::DateTime:
            return Kind::DateTime;
        case ColumnType::Char:
        case ColumnType::Time:
            break;
    }
    return Kind::Text;
}

// Appends `cell` to `rows` as a value of `kind`, as the transaction binds it.
void addCell(db::RowSet& rows, Kind kind, const Cell& cell, const Arena& arena) {
    if (cell.isNull()) {
        rows.null();
        return;
    }
    const Cell::Tag tag = cell.tag();
    char buf[40];
    if (kind == Kind::Text && (tag == Cell::ShortText || tag == Cell::LongText)) {
        rows.text(cell.text(arena).view());
    } else if (kind == Kind::DateTime && tag == Cell::Day) {
        rows.text(std::string_view(buf, static_cast<size_t>(formatDay(cell.integer(), buf))));
    } else if (kind == Kind::DateTime && tag == Cell::Micros) {
        rows.text(
            std::string_view(buf, static_cast<size_t>(formatDateTimeMicros(cell.integer(), buf))));
    } else if ((kind == Kind::Number || kind == Kind::Integer) &&
               (tag == Cell::Int || tag == Cell::Bool)) {
        rows.integer(cell.integer());
    } else if ((kind == Kind::Number || kind == Kind::Integer) &&
               (tag == Cell::Dec || tag == Cell::BigDec)) {
        rows.number(cell.decimal(arena));
    } else {
        rows.value(toValue(cell, arena));
    }
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The targets of the rows `ids`, in their order.
std::vector<GridUpdater::Target> targetsOf(const std::vector<GridUpdater::Target>& targets,
                                           const std::vector<uint32_t>& ids) {
    std::vector<GridUpdater::Target> found;
    for (uint32_t id : ids) {
        const auto t =
            std::find_if(targets.begin(), targets.end(),
                         [&](const GridUpdater::Target& target) { return target.id == id; });
        if (t != targets.end()) found.push_back(*t);
    }
    return found;
}

}  // namespace

std::vector<GridUpdater::KeyGroup> GridUpdater::byKeys(const std::vector<uint32_t>& ids) const {
    std::vector<KeyGroup> groups;
    for (size_t i = 0; i < ids.size(); ++i) {
        std::vector<bool> nulls;
        nulls.reserve(c_.keys.size());
        for (int k : c_.keys) nulls.push_back(originalOf(ids[i], k).isNull());
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const KeyGroup& g) { return g.nullKeys == nulls; });
        if (group == groups.end()) group = groups.insert(groups.end(), KeyGroup{nulls, {}});
        group->rows.push_back(i);
    }
    return groups;
}

db::RowSet GridUpdater::rowSet(const std::vector<uint32_t>& ids, const std::vector<int>& cols,
                               const std::vector<bool>* nullKeys,
                               const std::vector<size_t>* places) const {
    const Arena& arena = store_.arena();
    std::vector<db::RowSet::Column> columns;
    std::vector<Kind> kinds;
    auto column = [&](std::string name, int col, bool original) {
        bool whole = true;
        const ColumnType& type = def_.columns[static_cast<size_t>(col)].type;
        if (type.isNumeric()) {
            for (uint32_t id : ids)
                whole =
                    whole && wholeNumber(original ? originalOf(id, col) : store_.cells(id)[col]);
        }
        kinds.push_back(kindOf(type, whole));
        columns.push_back({std::move(name), kinds.back()});
    };
    if (places) columns.push_back({"n", Kind::Integer});
    for (size_t i = 0; i < cols.size(); ++i) column("v" + std::to_string(i), cols[i], false);
    std::vector<int> keys;
    if (nullKeys) {
        for (size_t k = 0; k < c_.keys.size(); ++k) {
            if ((*nullKeys)[k]) continue;
            column("k" + std::to_string(keys.size()), c_.keys[k], true);
            keys.push_back(c_.keys[k]);
        }
    }
    db::RowSet rows(std::move(columns));
    for (size_t r = 0; r < ids.size(); ++r) {
        const uint32_t id = ids[r];
        if (places) rows.integer(static_cast<int64_t>((*places)[r]));
        size_t kind = 0;
        for (int col : cols) addCell(rows, kinds[kind++], store_.cells(id)[col], arena);
        for (int col : keys) addCell(rows, kinds[kind++], originalOf(id, col), arena);
    }
    return rows;
}

std::string GridUpdater::keyMatch(const std::string& table,
                                  const std::vector<bool>& nullKeys) const {
    std::string sql;
    size_t given = 0;
    for (size_t k = 0; k < c_.keys.size(); ++k) {
        if (!sql.empty()) sql += " AND ";
        sql += table + "." + c_.dbColumn[c_.keys[k]];
        sql += nullKeys[k] ? std::string(" IS NULL") : " = r.k" + std::to_string(given++);
    }
    return sql;
}

bool GridUpdater::readStored(const std::vector<Target>& targets, const std::vector<int>& columns,
                             std::vector<std::optional<std::vector<Cell>>>& stored,
                             Arena& scratch) {
    stored.assign(targets.size(), std::nullopt);
    std::vector<uint32_t> ids;
    ids.reserve(targets.size());
    for (const Target& t : targets) ids.push_back(t.id);
    const std::string& table = def_.update.table;
    for (const KeyGroup& group : byKeys(ids)) {
        std::vector<uint32_t> groupIds;
        groupIds.reserve(group.rows.size());
        for (size_t i : group.rows) groupIds.push_back(ids[i]);
        std::string sql = "SELECT r.n";
        for (int col : columns) sql += ", " + table + "." + c_.dbColumn[col];
        sql += " FROM " + table + " JOIN :rows AS r ON " + keyMatch(table, group.nullKeys);
        const db::SqlCode rc = tx_.executeRows(
            sql, rowSet(groupIds, {}, &group.nullKeys, &group.rows), {},
            [&](const db::Statement& row) {
                const auto at = static_cast<size_t>(row.columnInt(0));
                // A key that finds several rows: the first, as one read would.
                if (at >= stored.size() || stored[at]) return;
                std::vector<Cell> cells;
                cells.reserve(columns.size());
                for (size_t i = 0; i < columns.size(); ++i)
                    cells.push_back(readStoredCell(
                        row, static_cast<int>(i + 1),
                        def_.columns[static_cast<size_t>(columns[i])].type, scratch));
                stored[at] = std::move(cells);
            });
        if (!check(rc, "读取数据表")) return false;
    }
    return true;
}

bool GridUpdater::deleteRows(const std::vector<Target>& targets) {
    std::vector<uint32_t> ids;
    for (const Target& t : targets)
        if (t.deletes) ids.push_back(t.id);
    const std::string& table = def_.update.table;
    for (const KeyGroup& group : byKeys(ids)) {
        std::vector<uint32_t> groupIds;
        for (size_t i : group.rows) groupIds.push_back(ids[i]);
        // The keys given as a list the table's key index finds (a row
        // value where there are several); those null by IS NULL.
        std::string given, listed, nulls;
        size_t listedKeys = 0;
        for (size_t k = 0; k < c_.keys.size(); ++k) {
            const std::string& name = c_.dbColumn[c_.keys[k]];
            if (group.nullKeys[k]) {
                nulls += " AND " + name + " IS NULL";
                continue;
            }
            given += (given.empty() ? "" : ", ") + name;
            listed += (listed.empty() ? "r.k" : ", r.k") + std::to_string(listedKeys++);
        }
        db::SqlCode rc = db::kSqlOk;
        if (given.empty()) {
            rc = tx_.execute("DELETE FROM " + table + " WHERE" + nulls.substr(4));
        } else {
            const bool one = given.find(',') == std::string::npos;
            rc = tx_.executeRows("DELETE FROM " + table + " WHERE " +
                                     (one ? given : "(" + given + ")") + " IN (SELECT " + listed +
                                     " FROM :rows AS r)" + nulls,
                                 rowSet(groupIds, {}, &group.nullKeys, nullptr));
        }
        if (!check(rc, "删除数据表")) return false;
        if (tx_.sqlnrows() < static_cast<int64_t>(groupIds.size()))
            return refuseMissing(targetsOf(targets, groupIds));
    }
    return true;
}

bool GridUpdater::updateRows(const std::vector<Target>& targets) {
    // The rows changing the same columns, with the same keys null, go
    // together, in the order first met.
    std::vector<std::pair<std::vector<int>, std::vector<uint32_t>>> bySet;
    for (const Target& t : targets) {
        if (t.deletes) continue;
        auto same = std::find_if(bySet.begin(), bySet.end(),
                                 [&](const auto& s) { return s.first == t.set; });
        if (same == bySet.end()) same = bySet.insert(bySet.end(), {t.set, {}});
        same->second.push_back(t.id);
    }
    const std::string& table = def_.update.table;
    for (const auto& [set, ids] : bySet) {
        std::string sets;
        for (size_t i = 0; i < set.size(); ++i)
            sets += std::string(i ? ", " : "") + c_.dbColumn[set[i]] + " = r.v" + std::to_string(i);
        for (const KeyGroup& group : byKeys(ids)) {
            std::vector<uint32_t> groupIds;
            for (size_t i : group.rows) groupIds.push_back(ids[i]);
            const std::string sql = "UPDATE " + table + " SET " + sets + " FROM :rows AS r WHERE " +
                                    keyMatch(table, group.nullKeys);
            if (!check(tx_.executeRows(sql, rowSet(groupIds, set, &group.nullKeys, nullptr)),
                       "修改数据表"))
                return false;
            if (tx_.sqlnrows() < static_cast<int64_t>(groupIds.size()))
                return refuseMissing(targetsOf(targets, groupIds));
        }
    }
    return true;
}

std::vector<uint64_t> GridUpdater::insertMask(uint32_t id) const {
    const Cell* cells = store_.cells(id);
    const RowChanges* ch = store_.changes(id);
    std::vector<uint64_t> mask((c_.updatable.size() + 63) / 64, 0);
    for (size_t i = 0; i < c_.updatable.size(); ++i) {
        const int col = c_.updatable[i];
        if (col == c_.identity) continue;
        if (!cells[col].isNull() || (ch && ch->isModified(col)))
            mask[i / 64] |= uint64_t(1) << (i % 64);
    }
    return mask;
}

// The new rows, in their order: an INSERT of the updatable columns that hold
// a value or were set, for each run of rows filling the same columns. Rows
// that leave different columns out go together when each column some leave
// out has no default (left out or null, it stores null).
bool GridUpdater::insertRows(const std::vector<uint32_t>& ids) {
    if (ids.empty()) return true;
    std::vector<std::vector<uint64_t>> masks;
    masks.reserve(ids.size());
    for (uint32_t id : ids) masks.push_back(insertMask(id));
    if (std::any_of(masks.begin(), masks.end(), [&](const auto& m) { return m != masks[0]; })) {
        const Result<std::vector<std::string>> defaulted =
            tx_.columnsWithDefault(def_.update.table);
        if (!defaulted) return check(db::kSqlFailed, "读取数据表");
        std::set<std::string> withDefault;
        for (const std::string& name : *defaulted) withDefault.insert(lower(name));
        for (size_t i = 0; i < c_.updatable.size(); ++i) {
            const int col = c_.updatable[i];
            if (col == c_.identity || withDefault.contains(lower(c_.dbColumn[col]))) continue;
            for (auto& mask : masks) mask[i / 64] |= uint64_t(1) << (i % 64);
        }
    }
    for (size_t from = 0; from < ids.size();) {
        size_t to = from + 1;
        while (to < ids.size() && masks[to] == masks[from]) ++to;
        if (!insertRun(std::vector<uint32_t>(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                             ids.begin() + static_cast<std::ptrdiff_t>(to)),
                       masks[from]))
            return false;
        from = to;
    }
    return true;
}

bool GridUpdater::insertRun(const std::vector<uint32_t>& ids, const std::vector<uint64_t>& mask) {
    std::vector<int> cols;   // written
    std::vector<int> unset;  // left to the database's defaults, read back
    for (size_t i = 0; i < c_.updatable.size(); ++i) {
        const int col = c_.updatable[i];
        if (col == c_.identity) continue;
        (mask[i / 64] >> (i % 64) & 1 ? cols : unset).push_back(col);
    }
    if (!checking()) unset.clear();
    std::vector<int> returned = unset;
    if (c_.identity >= 0) returned.insert(returned.begin(), c_.identity);
    std::string returning;
    for (int col : returned)
        returning += (returning.empty() ? " RETURNING " : ", ") + c_.dbColumn[col];
    const std::string& table = def_.update.table;
    // What the statement gives back, row by row: the identity (as the key
    // of its order) and the cells read back.
    std::vector<std::pair<int64_t, std::vector<Cell>>> back;
    auto take = [&](const db::Statement& row) {
        std::vector<Cell> cells;
        for (size_t i = 0; i < returned.size(); ++i) {
            const auto at = static_cast<int>(i);
            cells.push_back(
                returned[i] == c_.identity
                    ? Cell::makeInt(Cell::Int, row.columnInt(at))
                    : readStoredCell(row, at, def_.columns[static_cast<size_t>(returned[i])].type,
                                     store_.arena()));
        }
        back.emplace_back(c_.identity >= 0 ? row.columnInt(0) : 0, std::move(cells));
    };
    if (cols.empty()) {
        // Nothing to write but the defaults: a row at a time (a row set
        // has columns).
        for (size_t r = 0; r < ids.size(); ++r) {
            db::Statement st = tx_.prepare("INSERT INTO " + table + " DEFAULT VALUES" + returning);
            if (!st.valid()) return check(db::kSqlFailed, "插入数据表");
            st.reset();
            db::SqlCode rc = db::kSqlOk;
            while ((rc = st.step()) == db::kSqlOk) take(st);
            st.reset();
            if (!check(rc, "插入数据表")) return false;
        }
    } else {
        std::string names, values;
        for (size_t i = 0; i < cols.size(); ++i) {
            names += std::string(i ? ", " : "") + c_.dbColumn[cols[i]];
            values += std::string(i ? ", " : "") + "r.v" + std::to_string(i);
        }
        if (!check(tx_.executeRows("INSERT INTO " + table + " (" + names + ") SELECT " + values +
                                       " FROM :rows AS r" + returning,
                                   rowSet(ids, cols, nullptr, nullptr), {},
                                   returned.empty() ? db::RowReader() : db::RowReader(take)),
                   "插入数据表"))
            return false;
    }
    if (returned.empty()) return true;
    if (back.size() != ids.size()) return check(db::kSqlFailed, "插入数据表");
    // The identities come in the order the rows went in: the smallest is
    // the first row's.
    if (c_.identity >= 0)
        std::stable_sort(back.begin(), back.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t r = 0; r < ids.size(); ++r)
        for (size_t i = 0; i < returned.size(); ++i) keep(ids[r], returned[i], back[r].second[i]);
    return true;
}

}  // namespace host::dataview
