#pragma once
// A result grid: the rows a data view definition retrieves, with the three
// buffers (primary, filtered, deleted), row and column statuses, computed
// fields and totals, find / filter / sort, operator editing with validation
// and item-changed, drop-down child lists, describe / modify, update through
// the transaction, save-as and import.
//
// Rows are numbered from 1; 0 means none, a negative number an error.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/definition.h"
#include "host/dataview/row_store.h"
#include "host/expr/expression.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Statement;
class Transaction;
}  // namespace host::db

namespace host::dataview {

class Registry;

// The failure code (the transaction's sqldbcode) of an update refused
// because a row it writes was changed or deleted by another workstation
// since it was read; the transaction's text (and the grid's lastError())
// says, in Chinese, which row and what changed. Nothing of the update is
// written; the operator reads the stored data again before changing it.
inline constexpr int64_t kRowChangedCode = -3;
// True when the last failure of `tx` is such a refusal.
bool failedRowChanged(const db::Transaction& tx);

// What became of the operator's typing in a cell.
struct EditResult {
    bool accepted = true;  // the value was stored
    int code = 0;          // 0 stored; 1 rejected, focus stays; 2 rejected, focus may move
    std::string message;   // the validation message to show, empty when none
};

// The files a grid's rows are saved as: tab-separated text (UTF-8), CSV in
// UTF-8 (the file begins with the byte-order mark, so that a spreadsheet
// program reads the Chinese texts right) or in GBK, and an .xlsx workbook
// (numbers as numbers, dates as dates).
enum class SaveAsFormat { Text, Csv, CsvGbk, Xlsx };

class ResultGrid : public expr::Scope, public expr::RowContext {
  public:
    // item-changed: (row, column name, typed text) -> 0 store, 1 reject and
    // keep focus, 2 reject and let focus move.
    using ItemChangedHook =
        std::function<int(long row, const std::string& column, const std::string& text)>;
    // update-start: return 1 to cancel the grid's update.
    using UpdateStartHook = std::function<int()>;
    // retrieve-end: the number of rows retrieved.
    using RetrieveEndHook = std::function<void(long rows)>;

    explicit ResultGrid(std::shared_ptr<const Definition> definition = nullptr,
                        const Registry* registry = nullptr);
    ~ResultGrid() override;
    ResultGrid(const ResultGrid&) = delete;
    ResultGrid& operator=(const ResultGrid&) = delete;

    // --- definition ------------------------------------------------------
    // Replaces the definition (the windows swap views at run time); the rows
    // are cleared. A failure (the definition kept as it was) names the
    // expression of it that does not bind.
    Status setDefinition(std::shared_ptr<const Definition> definition);
    // The same by name, through the registry.
    Status setDefinition(const std::string& name);
    const Definition& definition() const { return *def_; }
    bool hasDefinition() const { return def_ != nullptr; }
    void setRegistry(const Registry* registry) { registry_ = registry; }

    // Also used by the drop-down children created so far.
    void setTransaction(db::Transaction* tx);
    db::Transaction* transaction() const { return tx_; }
    // The clock today()/now() and the "today" initial value read.
    void setClock(std::function<DateTime()> clock);

    // Text of the last error (retrieve, update, find, filter, sort, import).
    const std::string& lastError() const { return lastError_; }

    // --- retrieve --------------------------------------------------------
    // Arguments in the definition's order. Returns the row count, -1 on error
    // (lastError() says why; the rows the grid held stay as they were).
    long retrieve(const std::vector<Value>& args = {});
    // Each argument as a list of values (one value for a plain argument).
    long retrieveLists(const std::vector<std::vector<Value>>& args);
    // Empties all three buffers without touching the database.
    void reset();

    // --- rows ------------------------------------------------------------
    long insertRow(long before);  // 0 appends; the new row number, -1 on error
    int deleteRow(long row);      // 1, -1 on error; 0 deletes the current row
    // Moves rows [first, last] of buffer `from` into `target` (may be this
    // grid) before row `before` of buffer `to` (0 = at the end).
    int rowsMove(long first, long last, Buffer from, ResultGrid& target, long before, Buffer to);
    // Throws rows away from a buffer without keeping them as deleted.
    int rowsDiscard(long first, long last, Buffer buffer);
    // Copies rows into `target` as new rows (before `before`, 0 = append).
    int rowsCopy(long first, long last, Buffer from, ResultGrid& target, long before, Buffer to);

    long rowCount() const override;
    long deletedCount() const;
    long filteredCount() const;
    long modifiedCount() const;  // primary + filtered rows that changed

    // --- columns and items -----------------------------------------------
    int columnCount() const { return static_cast<int>(def_->columns.size()); }
    // Column index (0-based) or computed field (columnCount() + i); -1 unknown.
    int columnIndex(std::string_view name) const override;
    std::string columnName(int index) const;

    Value getItem(long row, int col, Buffer buffer = Buffer::Primary, bool original = false) const;
    Value getItem(long row, std::string_view col, Buffer buffer = Buffer::Primary,
                  bool original = false) const;
    std::string getItemString(long row, std::string_view col,
                              Buffer buffer = Buffer::Primary) const;
    std::optional<Decimal> getItemDecimal(long row, std::string_view col,
                                          Buffer buffer = Buffer::Primary) const;
    // The places the numbers of column `col` (not a computed field) in the
    // primary rows need, at least `fewest` and at most `most`: 1.5000 needs
    // one, 1.0025 four, 1.00251 four once rounded. Read where the cells keep
    // them, for a report's column that shows one number of places in every line.
    int placesUsed(int col, int fewest, int most) const;
    // Sets a value from code: marks the column modified, runs no validation
    // or item-changed. 1, or -1 when the row/column is wrong or the value
    // does not convert to the column's type.
    int setItem(long row, int col, const Value& value, Buffer buffer = Buffer::Primary);
    int setItem(long row, std::string_view col, const Value& value,
                Buffer buffer = Buffer::Primary);

    RowStatus getRowStatus(long row, Buffer buffer = Buffer::Primary) const;
    // Status of one column: NotModified or DataModified.
    RowStatus getItemStatus(long row, int col, Buffer buffer = Buffer::Primary) const;
    RowStatus getItemStatus(long row, std::string_view col, Buffer buffer = Buffer::Primary) const;
    // col < 0 sets the row's status; otherwise the column's. 1 or -1.
    int setItemStatus(long row, int col, Buffer buffer, RowStatus status);
    int setItemStatus(long row, std::string_view col, Buffer buffer, RowStatus status);

    // Shown text: code-table / drop-down display value, else the formatted value.
    std::string getItemDisplay(long row, std::string_view col) const;
    std::string getItemDisplay(long row, int index) const;
    std::string getItemFormatted(long row, std::string_view col) const;
    std::string getItemFormatted(long row, int index) const;

    // --- find, filter, sort ----------------------------------------------
    // First row in [from, to] (backwards when to < from) where the expression
    // is true; 0 none; -1 when the expression does not parse or bind.
    long find(std::string_view expression, long from, long to);
    int setFilter(std::string_view expression);  // 1, -1 when it does not parse/bind
    int filter();                                // 1, -1 on error
    const std::string& filterText() const { return filterText_; }
    int setSort(std::string_view shape);  // "item_clsno A, item_no D"; 1 or -1
    int sort();
    const std::string& sortText() const { return sortText_; }
    // Index of the groups (1-based level) a row starts, for report rendering.
    bool isGroupStart(long row, int level) const;

    // --- properties ------------------------------------------------------
    std::string describe(std::string_view properties) const;
    std::string modify(std::string_view assignments);
    // The value modify() gave "object.property" (lower case); null when none.
    const std::string* modifiedProperty(const std::string& key) const;
    bool readOnly() const { return readOnly_; }
    bool columnVisible(int col, long row = 0) const;
    bool columnProtected(int col, long row = 0) const;
    // The text colour of grid index `index` (column or computed field) in
    // `row`, an RGB number r + 256*g + 65536*b from its `color` expression;
    // nullopt when it has none or the expression gives no number.
    std::optional<long> textColor(int index, long row) const;

    // --- operator editing ------------------------------------------------
    EditResult setText(long row, int col, std::string_view text);
    EditResult setText(long row, std::string_view col, std::string_view text);
    // The edit control's text that has not been accepted yet.
    void setEditText(long row, int col, std::string text);
    void clearEditText() { pending_.reset(); }
    std::optional<std::string> pendingText() const;
    EditResult acceptText();
    void setItemChangedHook(ItemChangedHook hook) { itemChanged_ = std::move(hook); }
    void setUpdateStartHook(UpdateStartHook hook) { updateStart_ = std::move(hook); }
    void setRetrieveEndHook(RetrieveEndHook hook) { retrieveEnd_ = std::move(hook); }
    void setCurrent(long row, int col = -1);
    long currentRow() const override { return currentRow_; }
    int currentColumn() const { return currentColumn_; }

    // --- drop-down children, sharing ------------------------------------
    // The child grid of a drop-down column (created on first use); the
    // failure says that the column has none or why the child definition does
    // not load.
    Result<ResultGrid*> getChild(std::string_view column);
    // Makes this grid show the rows of `primary` (same columns). 1 or -1.
    int shareData(ResultGrid& primary);
    int shareDataOff();

    // --- update ----------------------------------------------------------
    // Writes inserted, changed and deleted rows through `tx` (the grid's own
    // transaction when omitted) inside its unit of work. Does not commit and
    // does not reset statuses (see resetUpdate). 1 success, 0 cancelled by
    // update-start, -1 failure (tx holds sqlcode / sqlerrtext; rows unchanged).
    // In the checking where-modes a row changed or deleted elsewhere since it
    // was read refuses the update with kRowChangedCode (failedRowChanged).
    int update(db::Transaction& tx);
    int update();
    // A value update() would write that its column cannot hold: where it
    // is, its column's name and the refusal naming its line and label.
    struct Unstorable {
        Buffer buffer = Buffer::Primary;
        long row = 0;
        std::string column;
        std::string text;
    };
    // Makes each value update() would write what its column of the update
    // table keeps (a number rounded to the column's places, blanks past a
    // text's length dropped) and answers the first one the column cannot
    // hold (host/db/column_limits.h): a number past the column's digits or
    // past what the database keeps exactly, a text past its length; nullopt
    // when every value fits; the database's failure when the table's
    // columns cannot be read. update() refuses such a grid before writing
    // anything, so a caller that checks first can put the focus on it.
    Result<std::optional<Unstorable>> fitToColumns(db::Transaction& tx);
    // After a successful commit: statuses to not modified, deleted buffer emptied.
    void resetUpdate();

    // --- save-as and import ---------------------------------------------
    // Every column of every row shown, in the definition's order, values as
    // stored (Text and Csv; for CsvGbk and Xlsx see saveAs).
    std::string saveAsText(SaveAsFormat format, bool headings) const;
    // Writes the rows to the file `path` in `format`; the failure, in the
    // operator's words, names the file (or a text that has no GBK form). A
    // workbook's sheet is named `title` (default: the definition's title or
    // name); a text column holding only dates ("2026-03-01") is dates there.
    Status saveAs(const std::string& path, SaveAsFormat format, bool headings,
                  const std::string& title = {}) const;
    // Tab-separated lines into new rows (columns in order). Returns the number
    // of rows added, or a negative value with lastError() set; nothing is
    // added when a line is wrong.
    long importText(std::string_view text);
    long importFile(const std::string& path);

    // --- expression context ---------------------------------------------
    Value column(int index, long row) const override;
    std::pair<long, long> aggregateRows(expr::AggregateRange range, int groupLevel,
                                        long row) const override;
    std::optional<std::string> editText() const override { return editText_; }
    Value displayValue(int index, long row) const override;
    DateTime now() const override;

    // Bytes held by the rows (cells, buffers, arena, changes, indexes).
    size_t memoryBytes() const { return store_->memoryBytes(); }

  private:
    friend class GridUpdater;
    struct Compiled;
    struct Child;

    uint32_t idAt(long row, Buffer buffer) const;  // RowStore::kNoRow when out of range
    Value cellValue(uint32_t id, int col) const;
    int setCell(uint32_t id, int col, const Value& value);
    void markModified(uint32_t id, int col);
    void initRow(uint32_t id);
    void setError(std::string text) const { lastError_ = std::move(text); }
    bool bindArguments(db::Statement& stmt, const std::vector<std::vector<Value>>& args);
    // The expression parsed and bound to this grid (cached by its text).
    Result<std::shared_ptr<expr::Expression>> compile(std::string_view text) const;
    bool flagProperty(const std::string& text, long row) const;
    Value computedValue(int index, long row) const;
    long findByIndex(const expr::Expression& e, long from, long to);
    long quickFind(std::string_view text, long from, long to);
    bool groupBreak(long row, int level) const;
    EditResult applyText(long row, int col, std::string_view text);
    void afterRowsChanged();
    static std::string lowerName(std::string_view name);

    std::shared_ptr<const Definition> def_;
    const Registry* registry_ = nullptr;
    db::Transaction* tx_ = nullptr;
    std::function<DateTime()> clock_;
    std::shared_ptr<RowStore> store_;
    std::unique_ptr<Compiled> compiled_;
    mutable std::string lastError_;

    std::string filterText_;
    std::shared_ptr<expr::Expression> filter_;
    std::string sortText_;
    std::vector<std::pair<std::shared_ptr<expr::Expression>, bool>>
        sortKeys_;  // expression, ascending

    // Property overrides set through modify().
    std::map<std::string, std::string> properties_;
    bool readOnly_ = false;

    ItemChangedHook itemChanged_;
    UpdateStartHook updateStart_;
    RetrieveEndHook retrieveEnd_;
    bool inItemChanged_ = false;
    std::optional<std::string> editText_;
    struct Pending {
        long row;
        int col;
        std::string text;
    };
    std::optional<Pending> pending_;
    long currentRow_ = 0;
    int currentColumn_ = -1;

    std::map<int, std::unique_ptr<ResultGrid>> children_;
    mutable std::map<std::string, std::shared_ptr<expr::Expression>> expressionCache_;
    mutable std::vector<std::map<long, Value>> aggregateCache_;
    mutable uint64_t aggregateVersion_ = UINT64_MAX;
    mutable int evalDepth_ = 0;
    std::string findKey_;
    struct QuickTerm {
        int column;
        std::string_view literal;
        bool escaped;
        int order;  // its place among the text's terms
    };
    std::vector<QuickTerm> quickTerms_;
    std::vector<int> quickColumns_;
    std::string quickText_;
    // The form of the last text a quick find read in full: the parts around
    // its quoted texts and the columns they search. The finds of a loop,
    // whose texts differ only in the quoted texts, are read by comparing
    // those parts (emptied with the definition).
    struct QuickShape {
        std::vector<std::string> parts;  // before each quoted text, and after the last
        std::vector<int> columns;        // the columns searched, in order
        std::vector<int> termOf;         // for each of them, its quoted text's place
    };
    QuickShape quickShape_;
    std::vector<std::string_view> quickLiterals_;
    // The text read by the last shape: findKey_ made; false when it has
    // another form (or a quoted text with ~ or a doubled quote).
    bool readQuickShape(std::string_view text);
    // The text read in full: findKey_ made and its shape kept; false when it
    // has another form.
    bool readQuickTerms(std::string_view text);
    // The columns of the names quick finds met last, as written (emptied
    // with the definition): a find in a loop does not look its names up
    // among all the columns again.
    struct QuickName {
        std::string name;
        int column;
    };
    std::vector<QuickName> quickNames_;
    int quickColumn(std::string_view name);
};

}  // namespace host::dataview
