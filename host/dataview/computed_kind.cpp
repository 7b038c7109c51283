#include "host/dataview/computed_kind.h"

#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"

namespace host::dataview {

namespace {

// One row whose every column holds a value of its type; a computed field
// there is its expression over the same row.
class TypedRow : public expr::RowContext {
  public:
    explicit TypedRow(const ResultGrid& grid, int depth = 0) : grid_(grid), depth_(depth) {}

    [[nodiscard]] Value column(int index, long) const override {
        const Definition& def = grid_.definition();
        const int n = grid_.columnCount();
        if (index >= 0 && index < n) {
            switch (def.columns[static_cast<size_t>(index)].type.kind) {
                case ColumnType::Decimal:
                case ColumnType::Long:
                case ColumnType::Number:
                    return Value(Decimal());
                case ColumnType::Date:
                    return Value(Date{});
                case ColumnType::DateTime:
                    return Value(DateTime{});
                case ColumnType::Time:
                    return Value(Time{});
                case ColumnType::Char:
                    return Value(std::string());
            }
        }
        const size_t field = static_cast<size_t>(index - n);
        // A field that reads fields that read it back gives nothing.
        if (index < n || field >= def.computed.size() || depth_ > 8) return Value();
        auto e = expr::Expression::compile(def.computed[field].expression, grid_);
        return e ? (*e)->evaluate(TypedRow(grid_, depth_ + 1), 1) : Value();
    }
    [[nodiscard]] long rowCount() const override { return 1; }
    [[nodiscard]] DateTime now() const override { return DateTime{}; }

  private:
    const ResultGrid& grid_;
    int depth_;
};

}  // namespace

bool givesNumber(const ResultGrid& grid, int index) {
    return TypedRow(grid).column(index, 1).isNumber();
}

}  // namespace host::dataview
