// Grid expressions evaluated over 1,000,000 rows: a find scanned row by row, a
// filter, computed fields, an aggregate, and the cost of parsing and binding.
//
//   ./expr_bench
//   ./expr_bench --benchmark_filter=Find
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/expr/expression.h"

namespace {

using host::Decimal;
using host::Value;
using namespace host::expr;

constexpr long kRows = 1'000'000;

// Column-wise rows, the way a result grid holds them.
class BenchGrid : public Scope, public RowContext {
public:
    BenchGrid() {
        const char* names[] = {"item_no", "branch_no", "in_qty", "orgi_price", "num1", "other2", "other3"};
        for (const char* n : names) names_.emplace_back(n);
        cols_.resize(names_.size());
        for (auto& c : cols_) c.reserve(kRows);
        for (long i = 0; i < kRows; ++i) {
            cols_[0].emplace_back("I" + std::to_string(100000 + i));
            cols_[1].emplace_back(i % 7 == 0 ? "02" : "01");
            cols_[2].emplace_back(Decimal::fromUnits(i * 37 % 100000, 4));
            cols_[3].emplace_back(Decimal::fromUnits(1234 + i % 50, 2));
            cols_[4].emplace_back(i % 3 == 0 ? Value() : Value(Decimal(i % 12)));
            cols_[5].emplace_back(i % 5 == 0 ? std::string() : std::to_string(i % 9));
            cols_[6].emplace_back(std::to_string(i % 1000));
        }
    }
    int columnIndex(std::string_view name) const override {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
    Value column(int index, long row) const override { return cols_[index][row - 1]; }
    long rowCount() const override { return kRows; }
    host::DateTime now() const override { return host::DateTime{host::Date{2024, 3, 15}, {}}; }

private:
    std::vector<std::string> names_;
    std::vector<std::vector<Value>> cols_;
};

const BenchGrid& grid() {
    static const BenchGrid g;
    return g;
}

std::shared_ptr<Expression> compiled(const char* text) {
    std::string error;
    auto e = Expression::parse(text, &error);
    if (!e || !e->bind(grid(), &error)) std::abort();
    return e;
}

void scanTest(benchmark::State& state, const char* text) {
    const auto& g = grid();
    auto e = compiled(text);
    for (auto _ : state) {
        long hits = 0;
        for (long r = 1; r <= kRows; ++r) hits += e->test(g, r);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void scanValue(benchmark::State& state, const char* text) {
    const auto& g = grid();
    auto e = compiled(text);
    for (auto _ : state) {
        for (long r = 1; r <= kRows; ++r) benchmark::DoNotOptimize(e->evaluate(g, r));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FindTwoColumns(benchmark::State& s) { scanTest(s, "item_no='I1999999' and branch_no='01'"); }
void BM_FilterNumber(benchmark::State& s) { scanTest(s, "in_qty > 5"); }
void BM_FilterLike(benchmark::State& s) { scanTest(s, "item_no like 'I12%'"); }
void BM_ComputedProduct(benchmark::State& s) { scanValue(s, "orgi_price * in_qty"); }
void BM_ComputedUnitPrice(benchmark::State& s) {
    scanValue(s,
              "if (dec(other2) = 0 or isnull(other2) or dec(other3) = 0 or isnull(other3), "
              "orgi_price * if(num1 <= 0 or isnull(num1), 1, num1), dec(other3) / dec(other2))");
}
void BM_SumForAll(benchmark::State& s) {
    const auto& g = grid();
    auto e = compiled("sum(in_qty / (if (num1 > 0, num1, 1)) for all)");
    for (auto _ : s) benchmark::DoNotOptimize(e->evaluate(g, 1));
    s.SetItemsProcessed(s.iterations() * kRows);
}
void BM_ParseAndBind(benchmark::State& s) {
    const auto& g = grid();
    for (auto _ : s) {
        auto e = Expression::parse("item_no='I1000042' and branch_no='01' and in_qty >= 0", nullptr);
        benchmark::DoNotOptimize(e->bind(g, nullptr));
    }
}

BENCHMARK(BM_FindTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputedProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputedUnitPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumForAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndBind);

}  // namespace
