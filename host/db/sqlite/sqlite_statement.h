/*
 * A SqliteStatement owns its sqlite3_stmt and finalizes it when destroyed. It holds a reference to
 * the SqliteEngine that prepared it, so that engine must outlive it. Every failed bind or step is
 * reported through that engine.
 */
#pragma once
// One prepared SQLite statement, and the Value <-> SQLite conversions: the
// thin, allocation-free path the bulk reads and writes take.

#include <string>

#include "host/db/engine.h"

struct sqlite3_stmt;

namespace host::db {

class SqliteEngine;

class SqliteStatement final : public EngineStatement {
  public:
    // Takes over `stmt`; the destructor finalizes it.
    SqliteStatement(SqliteEngine& engine, sqlite3_stmt* stmt) : engine_(engine), stmt_(stmt) {}
    ~SqliteStatement() override;

    [[nodiscard]] int parameterCount() const override;
    [[nodiscard]] int parameterIndex(const char* name) const override;
    [[nodiscard]] std::string parameterName(int index) const override;
    [[nodiscard]] bool readOnly() const override;
    [[nodiscard]] bool running() const override;
    Status bind(int index, const Value& value) override;
    Status bindNull(int index) override;
    Status bindInt(int index, int64_t v) override;
    Status bindDouble(int index, double v) override;
    Status bindText(int index, std::string_view text) override;
    Status bindTextInPlace(int index, std::string_view text) override;
    void clearBindings() override;
    Result<StepResult> step() override;
    [[nodiscard]] int64_t changes() const override;
    void reset() override;
    [[nodiscard]] int columnCount() const override;
    [[nodiscard]] std::string columnName(int col) const override;
    [[nodiscard]] std::string columnDeclaredType(int col) const override;
    [[nodiscard]] ColumnKind columnKind(int col) const override;
    [[nodiscard]] Value column(int col) const override;
    [[nodiscard]] std::optional<Decimal> columnNumber(int col, int scale) const override;
    [[nodiscard]] bool columnIsNull(int col) const override;
    [[nodiscard]] int64_t columnInt(int col) const override;
    [[nodiscard]] double columnDouble(int col) const override;
    [[nodiscard]] std::string_view columnText(int col) const override;

    // The bare handle, as SqliteEngine::bindRows uses it to bind a row set as a pointer.
    [[nodiscard]] sqlite3_stmt* raw() const { return stmt_; }

  private:
    Status bound(int rc);
    // A reference, not owned: failureOf and the connection for changes() come from here.
    SqliteEngine& engine_;
    sqlite3_stmt* stmt_;
};

}  // namespace host::db
