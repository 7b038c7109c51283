// Retrieve: runs the definition's query with bound arguments and stores each
// row straight into compact cells, converting to the column types.

#include <cctype>

#include "host/dataview/cell.h"
#include "host/dataview/find_index.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/stored_cell.h"
#include "host/db/transaction.h"

namespace host::dataview {

namespace {

std::optional<Value> argumentValue(const Value& v, ArgumentType type) {
    if (v.isNull()) return Value();
    switch (type) {
        case ArgumentType::String:
            return v.type() == ValueType::String ? v : Value(v.toString());
        case ArgumentType::Number:
        case ArgumentType::Decimal: {
            if (v.type() == ValueType::Integer) return v;
            auto d = v.toDecimal();
            if (!d) return std::nullopt;
            return Value(*d);
        }
        case ArgumentType::Date: {
            auto d = v.toDate();
            if (!d) return std::nullopt;
            return Value(*d);
        }
        case ArgumentType::DateTime: {
            auto d = v.toDateTime();
            if (!d) return std::nullopt;
            return Value(*d);
        }
    }
    return std::nullopt;
}

// Replaces each `:name` of a list argument by `:name_1, :name_2, ...`
// (NULL for an empty list): placeholders only, values stay bound.
std::string expandListArgument(const std::string& sql, const std::string& name, size_t count) {
    std::string out;
    std::string lname;
    for (char ch : name)
        lname.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'') {
            size_t j = sql.find('\'', i + 1);
            if (j == std::string::npos) j = sql.size() - 1;
            out.append(sql, i, j - i + 1);
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < sql.size()) {
            size_t j = i + 1;
            while (j < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            std::string word;
            for (size_t k = i + 1; k < j; ++k)
                word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(sql[k]))));
            if (word == lname) {
                if (count == 0) out += "NULL";
                for (size_t k = 0; k < count; ++k) {
                    if (k) out += ", ";
                    out += ":" + name + "_" + std::to_string(k + 1);
                }
                i = j - 1;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

long ResultGrid::retrieve(const std::vector<Value>& args) {
    std::vector<std::vector<Value>> lists;
    lists.reserve(args.size());
    for (const auto& a : args) lists.push_back({a});
    return retrieveLists(lists);
}

// Binds the retrieve arguments, a list argument's values to its numbered
// parameters (:name_1, :name_2, ...). False, with lastError() set, when one
// does not read as its argument's type.
bool ResultGrid::bindArguments(db::Statement& stmt, const std::vector<std::vector<Value>>& args) {
    for (size_t i = 0; i < def_->arguments.size(); ++i) {
        const Argument& a = def_->arguments[i];
        auto bindOne = [&](const std::string& pname, const Value& raw) {
            auto v = argumentValue(raw, a.type);
            if (!v) {
                setError("retrieve " + def_->name + ": argument " + a.name + " must be " +
                         toString(a.type) + ", not '" + raw.toString() + "'");
                return false;
            }
            int index = stmt.parameterIndex(":" + pname);
            if (index > 0) stmt.bind(index, *v);
            return true;
        };
        if (a.list) {
            if (i < args.size())
                for (size_t k = 0; k < args[i].size(); ++k)
                    if (!bindOne(a.name + "_" + std::to_string(k + 1), args[i][k])) return false;
        } else {
            Value v = i < args.size() && !args[i].empty() ? args[i][0] : Value();
            if (!bindOne(a.name, v)) return false;
        }
    }
    return true;
}

long ResultGrid::retrieveLists(const std::vector<std::vector<Value>>& args) {
    if (!def_) {
        setError("retrieve: the grid has no definition");
        return -1;
    }
    if (!tx_) {
        setError("retrieve: " + def_->name + " has no transaction");
        return -1;
    }
    std::string sql = def_->sql;
    if (auto it = properties_.find("datawindow.table.select"); it != properties_.end())
        sql = it->second;
    for (size_t i = 0; i < def_->arguments.size(); ++i) {
        const Argument& a = def_->arguments[i];
        if (a.list) sql = expandListArgument(sql, a.name, i < args.size() ? args[i].size() : 0);
    }
    db::Statement stmt = tx_->prepare(sql);
    if (!stmt.valid()) {
        setError("检索数据窗口" + def_->name + "失败：" + tx_->sqlerrtext());
        return -1;
    }
    // A definition reads; a statement that would change the database (a
    // DELETE ... RETURNING put in its place) is never run.
    if (!stmt.readOnly()) {
        setError("数据窗口" + def_->name + "的语句会修改数据库，不能检索（只能是查询语句）");
        tx_->fail(-1, lastError_);
        return -1;
    }
    if (!bindArguments(stmt, args)) return -1;
    int ncols = columnCount();
    if (stmt.columnCount() != ncols) {
        stmt.reset();
        setError("retrieve " + def_->name + ": the query gives " +
                 std::to_string(stmt.columnCount()) + " columns, the definition has " +
                 std::to_string(ncols));
        return -1;
    }
    // The rows are read into a store of their own: a read that fails leaves
    // the grid's rows as they were (a failure never shows as no rows).
    RowStore store(ncols);
    Arena& arena = store.arena();
    auto& primary = store.buffer(Buffer::Primary);
    const std::vector<Column>& columns = def_->columns;
    // Nothing else runs on the connection until the last row is read: a
    // server hands the rows over as they come, and each is stored while the
    // next ones arrive.
    stmt.streamRows();
    host::db::SqlCode rc;
    while ((rc = stmt.step()) == host::db::kSqlOk) {
        uint32_t id = store.allocate();
        Cell* cells = store.cells(id);
        for (int c = 0; c < ncols; ++c) cells[c] = readStoredCell(stmt, c, columns[c].type, arena);
        primary.push_back(id);
    }
    stmt.reset();
    if (rc == host::db::kSqlFailed) {
        setError("检索数据窗口" + def_->name + "失败：" + tx_->sqlerrtext());
        return -1;
    }
    store_->swapRows(store);
    pending_.reset();
    currentRow_ = 0;
    if (filter_) filter();
    if (!sortKeys_.empty()) sort();
    long rows = rowCount();
    if (retrieveEnd_) retrieveEnd_(rows);
    return rows;
}

}  // namespace host::dataview
