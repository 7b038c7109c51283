/*
 * Compares a document's header row and its line rows, as a window read them, with what the
 * database now holds in the caller's transaction, and words the differences for the operator.
 * documentChangesSinceRead first reads the header's compared columns by its update keys; if that
 * row is gone it reports a deletion, otherwise lineChanges fetches every stored line with the same
 * sheet_no and pairs each read line with one stored line by equal key values. columnsOf picks
 * which columns count, while keyText, differences and shown turn values into labelled text. Line
 * findings come before the header's, and at most kNamedChanges of them are named.
 */
#include "host/app/document_changes.h"

#include <algorithm>
#include <functional>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/stored_value.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

using dataview::Buffer;
using dataview::ResultGrid;
using dataview::RowStatus;

// At most this many changes are named; the rest are counted.
constexpr size_t kNamedChanges = 5;

// The table column a grid column is bound to ("" when it is not).
std::string dbColumn(const dataview::Column& column) {
    // Keeps what follows the first dot of a qualified name, so "d.sheet_no" gives "sheet_no"; a
    // name without a dot, and an empty one, come back unchanged.
    const auto dot = column.dbName.find('.');
    return dot == std::string::npos ? column.dbName : column.dbName.substr(dot + 1);
}

// The label as the operator reads it: without its colon.
std::string labelOf(const dataview::Column& column) {
    // Trailing ASCII colons go first, then one trailing fullColon byte sequence, so a label ending
    // in either form loses it.
    std::string label = column.label;
    const std::string fullColon = "\xEF\xBC\x9A";
    while (!label.empty() && label.back() == ':') label.pop_back();
    if (label.size() >= 3 && label.compare(label.size() - 3, 3, fullColon) == 0)
        label.erase(label.size() - 3);
    return label;
}

// A value read by the window and one stored are the same as the operator
// sees them (host/services/stored_value.h).
bool sameValue(const Value& read, const Value& stored) {
    // The one equality used both to pair rows by key and to find changed values, so both always
    // agree on what counts as the same.
    return services::sameStoredValue(read, stored);
}

// Numbers that convert to a decimal print in normalized form, so a read value and a stored value
// that compare equal are not shown in two spellings; any other value is trimmed, and a blank shows
// as "空" so that the operator always sees something.
std::string shown(const Value& v) {
    if (v.isNumber()) {
        if (const auto d = v.toDecimal()) return d->normalized().toString();
    }
    const std::string text = trimBlanks(v.toString());
    return text.empty() ? "空" : text;
}

// The columns of one grid the account reads: its update keys, and those
// compared (updatable, bound and labelled; of the header only those an
// operator types and the save does not stamp).
struct Columns {
    // Grid column indices of the update keys, in the order of def.update.keys; the SELECT lists
    // and the stored rows keep this order.
    std::vector<int> keys;
    // Updatable columns that are not keys, in the order of def.update.updatable.
    std::vector<int> compared;
};

// A column counts only when the grid knows its name and it is bound to a table column. One key
// that fails this empties the whole result, and every caller then stops. With typedOnly, used for
// the header, columns with no positive tab order and names listed in stamps (compared exactly) are
// left out as well.
Columns columnsOf(const ResultGrid& g, bool typedOnly, const std::vector<std::string>& stamps) {
    Columns out;
    const auto& def = g.definition();
    auto index = [&](const std::string& name) {
        const int i = g.columnIndex(name);
        return i >= 0 && i < g.columnCount() && !def.columns[static_cast<size_t>(i)].dbName.empty()
                   ? i
                   : -1;
    };
    for (const std::string& key : def.update.keys) {
        const int i = index(key);
        if (i < 0) return {};  // rows that cannot be found again
        out.keys.push_back(i);
    }
    for (const std::string& name : def.update.updatable) {
        const int i = index(name);
        if (i < 0 || std::find(out.keys.begin(), out.keys.end(), i) != out.keys.end()) continue;
        const dataview::Column& c = def.columns[static_cast<size_t>(i)];
        if (labelOf(c).empty()) continue;
        // Stamped columns change on every save, so naming them would report a change even when
        // nothing the operator typed differs.
        if (typedOnly &&
            (c.tabOrder <= 0 || std::find(stamps.begin(), stamps.end(), name) != stamps.end()))
            continue;
        out.compared.push_back(i);
    }
    return out;
}

// "商品编码 I001": the labelled keys of a row.
std::string keyText(const ResultGrid& g, const std::vector<int>& keys,
                    const std::function<Value(int)>& value) {
    // The value comes through a function so that the same wording serves a read row and a stored
    // row. Unlabelled keys are skipped, so a grid whose keys all lack labels gives "", and callers
    // fall back or leave the brackets out.
    std::string text;
    for (int k : keys) {
        const std::string label = labelOf(g.definition().columns[static_cast<size_t>(k)]);
        if (label.empty()) continue;
        if (!text.empty()) text += "，";
        text += label + " " + shown(value(k));
    }
    return text;
}

// "“数量”由10改为11，“金额”由25改为27.5": the compared columns that differ.
std::string differences(const ResultGrid& g, const std::vector<int>& compared,
                        const std::function<Value(int)>& read, const std::vector<Value>& stored,
                        size_t first) {
    // stored[first + i] lines up with compared[i] because each stored row starts with columns that
    // are not compared: the keys on the lines (first = keys.size()), and the leading constant 1
    // for the header (first = 1). Example: 2 keys and 3 compared columns give 5 stored values, and
    // compared[0] sits at stored[2].
    std::string text;
    for (size_t i = 0; i < compared.size(); ++i) {
        const Value was = read(compared[i]);
        if (sameValue(was, stored[first + i])) continue;
        if (!text.empty()) text += "，";
        text += "“" + labelOf(g.definition().columns[static_cast<size_t>(compared[i])]) + "”由" +
                shown(was) + "改为" + shown(stored[first + i]);
    }
    return text;
}

// Keys first, then compared columns. lineChanges relies on this order when it reads keys at
// stored[s][k] and compared values from keys.size() on.
std::string selectList(const ResultGrid& g, const Columns& c) {
    std::string sql;
    for (const auto* list : {&c.keys, &c.compared})
        for (int i : *list)
            sql += (sql.empty() ? "" : ", ") +
                   dbColumn(g.definition().columns[static_cast<size_t>(i)]);
    return sql;
}

// One line the window read.
struct ReadLine {
    Buffer buffer;
    long row;
};

// The lines' part of the account, appended to `parts`; false when a read
// failed.
bool lineChanges(db::Transaction& tx, const ResultGrid& lines, const Value& sheet,
                 std::vector<std::string>& parts) {
    // Lines are compared on every labelled, bound, updatable column, with nothing treated as
    // stamped.
    const Columns c = columnsOf(lines, false, {});
    std::string sheetColumn;
    for (const auto& column : lines.definition().columns)
        if (dbColumn(column) == "sheet_no") sheetColumn = "sheet_no";
    // The query filters on sheet_no by name, so without such a column, or without usable keys, the
    // lines are not compared at all; this returns true and adds no parts, and is not treated as a
    // failed read.
    if (c.keys.empty() || sheetColumn.empty()) return true;
    std::vector<std::vector<Value>> stored;
    db::Cursor cursor = tx.declare("SELECT " + selectList(lines, c) + " FROM " +
                                   lines.definition().update.table + " WHERE sheet_no = :sheet");
    // A failed open makes the caller return "" for the whole document.
    if (cursor.open({{"sheet", sheet}}) != db::kSqlOk) return false;
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk) stored.push_back(row);
    cursor.close();
    if (rc == db::kSqlFailed) return false;

    // Each stored line can pair with only one read line, so two read lines with equal keys take
    // two different stored lines, in reading order.
    std::vector<bool> matched(stored.size(), false);
    // Filtered-out and deleted rows were read too, so they are checked as well. A row this window
    // deleted that still exists is paired, and so is not reported as added elsewhere.
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        const long n =
            buffer == Buffer::Primary
                ? lines.rowCount()
                : (buffer == Buffer::Filtered ? lines.filteredCount() : lines.deletedCount());
        for (long r = 1; r <= n; ++r) {
            const RowStatus status = lines.getRowStatus(r, buffer);
            // Rows added in this window were never read, and without this skip they would be
            // reported as deleted by another workstation.
            if (status == RowStatus::New || status == RowStatus::NewModified) continue;
            // Reads the values as they were read rather than as edited, so the operator's own
            // unsaved edits are not taken for changes made elsewhere.
            auto read = [&](int col) { return lines.getItem(r, col, buffer, true); };
            std::string where = buffer == Buffer::Primary ? "第" + std::to_string(r) + "行"
                                : buffer == Buffer::Filtered
                                    ? "筛选掉的第" + std::to_string(r) + "行"
                                    : std::string("删除的一行");
            const std::string keys = keyText(lines, c.keys, read);
            if (!keys.empty()) where += "（" + keys + "）";
            size_t s = 0;
            for (; s < stored.size(); ++s) {
                // A stored line that is already paired starts as not-the-same, so the search skips
                // it.
                bool same = !matched[s];
                for (size_t k = 0; same && k < c.keys.size(); ++k)
                    same = sameValue(read(c.keys[k]), stored[s][k]);
                if (same) break;
            }
            // No unpaired stored line carries these key values: the line was deleted, or its keys
            // were changed, elsewhere.
            if (s == stored.size()) {
                parts.push_back(where + "已被删除");
                continue;
            }
            matched[s] = true;
            const std::string changed =
                differences(lines, c.compared, read, stored[s], c.keys.size());
            if (!changed.empty()) parts.push_back(where + changed);
        }
    }
    // Stored lines left unpaired were not there when the window read the sheet, so they are
    // reported as added.
    for (size_t s = 0; s < stored.size(); ++s) {
        if (matched[s]) continue;
        const std::string keys = keyText(lines, c.keys, [&](int col) {
            // keyText asks only for key columns, and a key's position in c.keys is its position in
            // the stored row.
            const auto at = std::find(c.keys.begin(), c.keys.end(), col) - c.keys.begin();
            return stored[s][static_cast<size_t>(at)];
        });
        parts.push_back("增加了一行" + (keys.empty() ? std::string() : "（" + keys + "）"));
    }
    return true;
}

}  // namespace

// Returns "" when the header grid has no definition, no update table or no such row (headerRow
// below 1).
std::string documentChangesSinceRead(db::Transaction& tx, const ResultGrid& header, long headerRow,
                                     const ResultGrid& lines,
                                     const std::vector<std::string>& stamps) {
    if (!header.hasDefinition() || header.definition().update.table.empty() || headerRow < 1)
        return {};
    const Columns h = columnsOf(header, true, stamps);
    if (h.keys.empty()) return {};
    auto readHeader = [&](int col) {
        return header.getItem(headerRow, col, Buffer::Primary, true);
    };
    std::string name = keyText(header, h.keys, readHeader);
    Value sheet;
    // The leading constant keeps the select list valid when no header column is compared, and it
    // is why header differences start at stored index 1.
    std::string sql = "SELECT 1";
    for (int i : h.compared)
        sql += ", " + dbColumn(header.definition().columns[static_cast<size_t>(i)]);
    sql += " FROM " + header.definition().update.table + " WHERE ";
    db::Params params;
    // Each key becomes a positional parameter taken from the read header row; a key bound to
    // sheet_no also supplies the sheet that the lines are matched by.
    for (size_t k = 0; k < h.keys.size(); ++k) {
        const dataview::Column& key = header.definition().columns[static_cast<size_t>(h.keys[k])];
        sql += (k == 0 ? "" : " AND ") + dbColumn(key) + " = ?";
        params.emplace_back("", readHeader(h.keys[k]));
        if (dbColumn(key) == "sheet_no") sheet = readHeader(h.keys[k]);
    }
    if (name.empty()) name = "单号 " + shown(sheet);
    std::vector<Value> stored;
    // stored receives 1 followed by the compared columns, in h.compared order.
    const db::SqlCode rc = tx.selectInto(sql, params, stored);
    if (rc == db::kSqlFailed) return {};
    if (rc == db::kSqlNotFound) return name + " 已被其他工作站删除。";

    std::vector<std::string> parts;
    // Lines are compared only when the sheet is known and the lines grid has an update table. A
    // failed line read drops the whole report, including any header differences.
    if (!sheet.isNull() && lines.hasDefinition() && !lines.definition().update.table.empty() &&
        !lineChanges(tx, lines, sheet, parts))
        return {};
    // All header differences form one part, placed after the line parts.
    if (const std::string changed = differences(header, h.compared, readHeader, stored, 1);
        !changed.empty())
        parts.push_back(changed);
    if (parts.empty()) return {};
    std::string text = name + " 已被其他工作站修改：";
    // Example: 7 parts name the first 5, joined by "；", and then add "；另有2处修改".
    for (size_t i = 0; i < parts.size() && i < kNamedChanges; ++i)
        text += (i == 0 ? "" : "；") + parts[i];
    if (parts.size() > kNamedChanges)
        text += "；另有" + std::to_string(parts.size() - kNamedChanges) + "处修改";
    return text + "。";
}

}  // namespace host::app
