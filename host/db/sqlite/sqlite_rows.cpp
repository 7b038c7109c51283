#include "host/db/sqlite/sqlite_rows.h"

#include <sqlite3.h>

#include <new>

#include "host/db/engine.h"
#include "host/db/row_set.h"
#include "host/db/sqlite/sqlite_engine.h"
#include "host/db/sqlite/sqlite_statement.h"
#include "host/value/powers_of_ten.h"

namespace host::db {

namespace {

// The pointer type a row set is bound as: only a pointer bound with it is
// ever read as a RowSet.
constexpr const char* kPointerType = "jxc_rows";
// The table's columns c0 .. c63, then the hidden one the set is given to.
constexpr int kSetColumn = static_cast<int>(RowSet::kMostColumns);

struct RowsCursor {
    sqlite3_vtab_cursor base;  // first: SQLite's part of the cursor
    const RowSet* rows = nullptr;
    size_t row = 0;
};

std::string tableSchema() {
    std::string sql = "CREATE TABLE x(";
    for (int c = 0; c < kSetColumn; ++c) sql += "c" + std::to_string(c) + ", ";
    return sql + "rowset HIDDEN)";
}

int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
    static const std::string schema = tableSchema();
    const int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK) return rc;
    // Reads nothing but what the statement was given.
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    *table = new (std::nothrow) sqlite3_vtab{};
    return *table ? SQLITE_OK : SQLITE_NOMEM;
}

int disconnect(sqlite3_vtab* table) {
    delete table;
    return SQLITE_OK;
}

// The set must be given (jxc_rows(:set)): a plan without it is refused.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn != kSetColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        // A set is read from start to end, each row once.
        info->estimatedCost = 1000;
        info->estimatedRows = 1000;
        return SQLITE_OK;
    }
    return SQLITE_CONSTRAINT;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    auto* c = new (std::nothrow) RowsCursor{};
    if (!c) return SQLITE_NOMEM;
    *cursor = &c->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<RowsCursor*>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<RowsCursor*>(cursor);
    c->rows = argc > 0 ? static_cast<const RowSet*>(sqlite3_value_pointer(argv[0], kPointerType))
                       : nullptr;
    c->row = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor) {
    ++reinterpret_cast<RowsCursor*>(cursor)->row;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor) {
    const auto* c = reinterpret_cast<RowsCursor*>(cursor);
    return !c->rows || c->row >= c->rows->size();
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int col) {
    const auto* c = reinterpret_cast<RowsCursor*>(cursor);
    const auto at = static_cast<size_t>(col);
    if (!c->rows || col >= kSetColumn || at >= c->rows->columns().size() ||
        c->rows->isNull(c->row, at)) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    switch (c->rows->columns()[at].kind) {
        case RowSet::Kind::Text:
        case RowSet::Kind::DateTime: {
            // The set stays as it is while the statement runs.
            const std::string_view text = c->rows->textAt(c->row, at);
            sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        case RowSet::Kind::Number: {
            const SqliteNumber n = sqliteNumber(*c->rows, c->row, at);
            if (n.whole)
                sqlite3_result_int64(ctx, n.integer);
            else
                sqlite3_result_double(ctx, n.real);
            break;
        }
        case RowSet::Kind::Integer:
            sqlite3_result_int64(ctx, c->rows->integerAt(c->row, at));
            break;
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
    *id = static_cast<sqlite3_int64>(reinterpret_cast<RowsCursor*>(cursor)->row) + 1;
    return SQLITE_OK;
}

sqlite3_module rowsModule() {
    sqlite3_module m{};
    m.xConnect = connect;  // no xCreate: a function of every connection, no table of its own
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

}  // namespace

SqliteNumber sqliteNumber(const RowSet& rows, size_t row, size_t col) {
    static constexpr int64_t kExact = int64_t{1} << 53;  // a double holds it exactly
    int64_t units = 0;
    int scale = 0;
    if (rows.smallNumberAt(row, col, units, scale)) {
        const int64_t p = kPow10[scale];
        if (units % p == 0) return {true, units / p, 0};
        // Both exact in a double: one correctly rounded division, as the
        // decimal's own conversion gives.
        if (units > -kExact && units < kExact)
            return {false, 0, static_cast<double>(units) / static_cast<double>(p)};
    }
    const Decimal d = rows.numberAt(row, col).normalized();
    if (d.scale() == 0 && d.units() >= INT64_MIN && d.units() <= INT64_MAX)
        return {true, static_cast<int64_t>(d.units()), 0};
    return {false, 0, d.toDouble()};
}

int registerRowSets(sqlite3* db) {
    static const sqlite3_module module = rowsModule();
    return sqlite3_create_module_v2(db, "jxc_rows", &module, nullptr, nullptr);
}

std::string sqliteRowSource(const RowSet& rows) {
    std::string columns;
    const auto& cols = rows.columns();
    for (size_t c = 0; c < cols.size(); ++c) {
        if (c > 0) columns += ", ";
        columns += "c" + std::to_string(c) + " AS " + cols[c].name;
    }
    return "(SELECT " + columns + " FROM jxc_rows(" + std::string(kRowsParameter) + "))";
}

int bindRowSet(sqlite3_stmt* stmt, const RowSet& rows) {
    const std::string name(kRowsParameter);
    const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
    if (index == 0) return SQLITE_OK;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): SQLite's pointer is read only here
    return sqlite3_bind_pointer(stmt, index, const_cast<RowSet*>(&rows), kPointerType, nullptr);
}

std::string SqliteEngine::rowSource(const RowSet& rows) const {
    return sqliteRowSource(rows);
}

Status SqliteEngine::bindRows(EngineStatement& stmt, const RowSet& rows) {
    const int rc = bindRowSet(static_cast<SqliteStatement&>(stmt).raw(), rows);
    if (rc == SQLITE_OK) return Status::success();
    return failureOf(rc);
}

}  // namespace host::db
