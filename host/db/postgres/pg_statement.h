#pragma once
// One statement on a PostgreSQL connection: prepared on the server once, its
// values sent as text, its rows read from one result.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/db/engine.h"
#include "host/db/postgres/pg_engine.h"

namespace host::db {

class PgStatement final : public EngineStatement {
  public:
    using Oid = unsigned int;
    // The statement `sql` (one statement) on `engine`; check prepared().
    PgStatement(PgEngine& engine, std::string_view sql);
    ~PgStatement() override;
    // False (the status set) when the server refused to prepare it.
    [[nodiscard]] bool prepared() const { return ok_; }
    // Why it did not prepare.
    [[nodiscard]] const Status& failure() const { return failure_; }

    [[nodiscard]] int parameterCount() const override {
        return static_cast<int>(paramNames_.size());
    }
    [[nodiscard]] int parameterIndex(const char* name) const override;
    [[nodiscard]] std::string parameterName(int index) const override;
    [[nodiscard]] bool readOnly() const override { return readOnly_; }
    [[nodiscard]] bool running() const override { return result_ != nullptr || streaming_; }
    Status bind(int index, const Value& value) override;
    Status bindNull(int index) override;
    Status bindInt(int index, int64_t v) override;
    Status bindDouble(int index, double v) override;
    Status bindText(int index, std::string_view text) override;
    Status bindTextInPlace(int index, std::string_view text) override;
    // A text the statement takes over (a row set's array, which may be large).
    Status bindOwnedText(int index, std::string&& text);
    void clearBindings() override;
    Result<StepResult> step() override;
    void streamNextRun() override;
    [[nodiscard]] int64_t changes() const override { return changes_; }
    void reset() override;
    [[nodiscard]] int columnCount() const override { return static_cast<int>(columns_.size()); }
    [[nodiscard]] std::string columnName(int col) const override;
    [[nodiscard]] std::string columnDeclaredType(int col) const override;
    [[nodiscard]] ColumnKind columnKind(int col) const override;
    [[nodiscard]] Value column(int col) const override;
    [[nodiscard]] std::optional<Decimal> columnNumber(int col, int scale) const override;
    [[nodiscard]] bool columnIsNull(int col) const override;
    [[nodiscard]] int64_t columnInt(int col) const override;
    [[nodiscard]] double columnDouble(int col) const override;
    [[nodiscard]] std::string_view columnText(int col) const override;

  private:
    struct Column {
        std::string name;
        Oid type = 0;
        int mod = -1;
        Oid table = 0;
        ColumnKind kind = ColumnKind::Text;
    };
    struct Binding {
        std::string text;
        bool null = true;
        Oid natural = 0;    // the value's own type; 0: let the server infer
        bool whole = true;  // a number without a fraction
        // A text bound in place: its characters are read as the statement
        // runs (the caller keeps them until then).
        std::string_view inPlace;
        bool placed = false;
    };
    static Binding given(std::string text, Oid natural, bool whole);
    Status set(int index, Binding binding);
    // The server's statement to run with the bindings as they are (the
    // one prepared with the types the server inferred, or one prepared
    // with a value's own type where the inferred one cannot take it); ""
    // with the status set when it cannot be prepared.
    Result<const std::string*> statementFor();
    // The parameters' types for the bindings as they are (0: the server
    // infers); `given` tells whether any differs from what it inferred.
    std::vector<Oid> typesFor(bool& given) const;
    Status prepareNamed(const std::string& name, const std::vector<Oid>& types);
    void describe(const pg_result* result);
    // The bound values as the server is sent them: each as its text, a whole
    // number where the server takes an integer without its places.
    std::vector<const char*> valuesToSend();
    // The run's first result in hand: its row, or its end.
    Result<StepResult> firstResult(pg_result* r, const std::string* name);
    // The next row of a streamed run.
    Result<StepResult> nextStreamed();
    // Reads what is left of a streamed run, so that the connection takes
    // the next statement.
    void endStream();
    // Prepares the statement again when the connection was opened anew since
    // it was prepared: false with the status set when it does not prepare.
    Status onThisConnection();
    // The current row's value of `col`, or nullptr for null; its length is
    // then in field_.size.
    [[nodiscard]] const char* value(int col) const;

    PgEngine& engine_;
    std::shared_ptr<pg::Link> link_;
    std::string sql_;  // with $n
    std::vector<std::string> paramNames_;
    bool readOnly_ = false;
    bool ok_ = true;
    Status failure_;    // why it did not prepare
    std::string name_;  // prepared with the inferred types
    // Names the columns of a query run with a value's own type (described
    // from each such run's result).
    std::string retyped_ = "retyped";
    std::vector<Oid> inferred_;                      // the types the server inferred
    std::map<std::vector<Oid>, std::string> typed_;  // prepared with some types given
    std::vector<Column> columns_;
    const std::string* describedBy_ = nullptr;  // the statement columns_ came from
    std::vector<Binding> bindings_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    int rows_ = 0;
    // The value value() read last.
    struct Field {
        const pg_result* result = nullptr;
        int row = -1;
        int col = -1;
        bool null = true;
        const char* value = nullptr;
        size_t size = 0;
    };
    mutable Field field_;
    int64_t changes_ = 0;
    bool streamNext_ = false;  // the next run streams its rows
    bool streaming_ = false;   // rows of this run are still to come
    int64_t generation_ = 0;   // the connection's generation it was prepared on
};

}  // namespace host::db
