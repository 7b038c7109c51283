// Fuzz target of the grid expression language: any text is parsed, bound to
// a small grid and evaluated on each row. Parsing and binding may refuse;
// evaluation must end with a value, never throw, hang or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/expr/expression.h"
#include "tests/host/expr/test_grid.h"

using host::Value;
using host::expr::Expression;
using host::expr::testing::TestGrid;

namespace {

TestGrid& grid() {
    static TestGrid g = [] {
        TestGrid t({"item_no", "item_name", "qty", "price", "when_at"});
        const long a = t.addRow();
        t.set(a, "item_no", Value("I001"));
        t.set(a, "item_name", Value("商品一"));
        t.set(a, "qty", Value(*host::Decimal::parse("12.5")));
        t.set(a, "price", Value(*host::Decimal::parse("99999999999999999999.123456789012345678")));
        t.set(a, "when_at", Value(host::Date{2024, 2, 29}));
        const long b = t.addRow();
        t.set(b, "item_no", Value("I002"));
        t.set(b, "qty", Value(*host::Decimal::parse("-0.0001")));
        t.addRow();  // all null
        return t;
    }();
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto e = Expression::compile(text, grid());
    if (!e) return 0;
    for (long row = 1; row <= grid().rowCount(); ++row) (void)(*e)->evaluate(grid(), row);
    return 0;
}
