#pragma once
// The grid expression language: parsed once to a tree, then evaluated per row.
//
//   number(gettext())>=0 and number(gettext())< 1
//   if(dec(other2) = 0 or isnull(other2), orgi_price, dec(other3) / dec(other2))
//   sum(out_amt for all), sum(in_amount for group 1), upper(item_no)='ABC01'
//   (item_flag = '0') and (item_clsno like '01__')
//
// Names (columns, functions, keywords) are case-insensitive. Null propagates
// through arithmetic and comparison; a null condition is not true. `+` joins
// strings. A parse error is reported with its position and is never taken for
// "no row matched".

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

namespace host::expr {

// Resolves the names an expression uses when it is bound to a grid.
class Scope {
  public:
    virtual ~Scope() = default;
    // Column (or computed field) index for a name, case-insensitive; -1 if unknown.
    [[nodiscard]] virtual int columnIndex(std::string_view name) const = 0;
};

enum class AggregateRange { All, Group, Page };

// What an evaluation reads: the rows of a grid, the text being typed, the clock.
// Rows are numbered from 1.
class RowContext {
  public:
    virtual ~RowContext() = default;
    [[nodiscard]] virtual Value column(int index, long row) const = 0;
    [[nodiscard]] virtual long rowCount() const = 0;
    // First and last row an aggregate covers when evaluated at `row`. The default
    // covers every row; a grid with groups or pages narrows it.
    [[nodiscard]] virtual std::pair<long, long> aggregateRows(AggregateRange range, int groupLevel,
                                                              long row) const {
        return {1, rowCount()};
    }
    // gettext(): the text the operator is typing, inside a validation rule.
    [[nodiscard]] virtual std::optional<std::string> editText() const { return std::nullopt; }
    // lookupdisplay(col): the shown text of a code-table or drop-down column.
    [[nodiscard]] virtual Value displayValue(int index, long row) const {
        return column(index, row);
    }
    // today() / now(): the window's clock, never the wall clock directly.
    [[nodiscard]] virtual DateTime now() const = 0;
    // getrow() / currentrow().
    [[nodiscard]] virtual long currentRow() const { return 0; }
};

class Expression {
  public:
    // Parses `text`. A syntax error's failure reads "col 12: expected ')'"
    // or similar.
    static Result<std::shared_ptr<Expression>> parse(std::string_view text);
    // Parses `text` and binds it to `scope`: the first failure of the two.
    static Result<std::shared_ptr<Expression>> compile(std::string_view text, const Scope& scope);

    // Resolves column names against `scope`; an unknown name is a failure
    // ("col 3: unknown column 'x'"). Must be called (again) whenever the
    // scope's columns change; until it succeeds evaluate() gives null.
    Status bind(const Scope& scope);

    [[nodiscard]] Value evaluate(const RowContext& ctx, long row) const;
    // True only when the value is boolean true (or a non-zero number); null is false.
    [[nodiscard]] bool test(const RowContext& ctx, long row) const;

    [[nodiscard]] const std::string& text() const;
    [[nodiscard]] bool hasAggregate() const;
    [[nodiscard]] std::vector<int> referencedColumns() const;

    // When the expression is a conjunction of `column = literal` terms (in any
    // order, either side, with optional parentheses), the terms; the grid uses
    // them to answer a find from a hash index instead of a scan.
    struct Equality {
        int column;
        Value literal;
    };
    [[nodiscard]] std::optional<std::vector<Equality>> equalityConjunction() const;

    ~Expression();
    struct Node;

  private:
    Expression() = default;
    std::string text_;
    std::unique_ptr<Node> root_;
    bool bound_ = false;  // evaluate() gives null until bind() succeeded
};

// The grid's comparison of two values, as `=`, `<` ... evaluate it; nullopt
// when either side is null. Numbers compare by value (integer and decimal
// mixed), strings bytewise; a string against a number, date or time is read as
// one when it can be. A grid answering finds from an index must agree with it.
std::optional<int> compare(const Value& a, const Value& b);

// A string literal for `text` that any expression can embed safely: whatever
// the operator typed (quotes, tildes, operators), it stays one string value.
std::string quoteLiteral(std::string_view text);

}  // namespace host::expr
