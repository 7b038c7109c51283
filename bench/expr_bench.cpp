// Grid expressions evaluated over 1,000,000 rows: a find scanned row by row, a
// filter, computed fields, an aggregate, and the cost of parsing and binding.
// Each evaluation benchmark runs, in the same iteration, the same work written
// by hand in C++ over the same column values (the baseline) and prints
// `ratio` = expression time / hand-written time. BM_ParseAndBind_NoBaseline has
// no baseline: nothing else parses the language.
//
//   ./expr_bench
//   ./expr_bench --benchmark_filter=Find
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/expr/expression.h"

namespace {

using host::Decimal;
using host::Value;
using namespace host::expr;

// Callers number rows from 1 to kRows; column() and at() subtract 1.
constexpr long kRows = 1'000'000;

// Column-wise rows, the way a result grid holds them.
class BenchGrid : public Scope, public RowContext {
  public:
    // Row r = i+1 gets item_no "I" + (100000+i), so the values run from I100000 to I1099999;
    // branch_no is "02" when i % 7 == 0, num1 is null when i % 3 == 0, and other2 is empty when i
    // % 5 == 0.
    BenchGrid() {
        const char* names[] = {"item_no", "branch_no", "in_qty", "orgi_price",
                               "num1",    "other2",    "other3"};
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
    // Linear search over the seven names; an unknown name gives -1.
    int columnIndex(std::string_view name) const override {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
    Value column(int index, long row) const override { return cols_[index][row - 1]; }
    // The baselines read the same values without the expression machinery.
    const Value& at(int index, long row) const { return cols_[index][row - 1]; }
    long rowCount() const override { return kRows; }
    // A fixed clock keeps any date-dependent expression reproducible across runs.
    host::DateTime now() const override { return host::DateTime{host::Date{2024, 3, 15}, {}}; }

  private:
    std::vector<std::string> names_;
    std::vector<std::vector<Value>> cols_;
};

// Built once on first use; the benchmarks call this before versus, so construction falls outside
// the manually timed spans.
const BenchGrid& grid() {
    static const BenchGrid g;
    return g;
}

// A compile error aborts the run.
std::shared_ptr<Expression> compiled(const char* text) {
    auto e = Expression::compile(text, grid());
    if (!e) std::abort();
    return *e;
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Times `expression` and `baseline` (each over every row) in each iteration;
// the reported time is the expression's.
void versus(benchmark::State& state, const std::function<long()>& expression,
            const std::function<long()>& baseline) {
    // The baseline runs first, then the expression, and both results must agree; SetIterationTime
    // hands only the expression time to the framework, while ratio divides the summed expression
    // time by the summed baseline time.
    double raw = 0, timed = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        long a = baseline();
        auto t1 = Clock::now();
        long b = expression();
        auto t2 = Clock::now();
        if (a != b) state.SkipWithError("the expression and the baseline disagree");
        raw += seconds(t0, t1);
        timed += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    state.counters["raw_s"] = raw / static_cast<double>(state.iterations());
    state.counters["expr_s"] = timed / static_cast<double>(state.iterations());
    state.counters["ratio"] = timed / raw;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void scanTest(benchmark::State& state, const char* text, const std::function<bool(long)>& hand) {
    const auto& g = grid();
    auto e = compiled(text);
    versus(
        state,
        [&] {
            long hits = 0;
            // Each row adds the test result to the hit count, so the two sides must agree on the
            // number of matching rows.
            for (long r = 1; r <= kRows; ++r) hits += e->test(g, r);
            return hits;
        },
        [&] {
            long hits = 0;
            for (long r = 1; r <= kRows; ++r) hits += hand(r);
            return hits;
        });
}

// Counts the non-null results, so both sides do comparable work that cannot be
// optimised away.
void scanValue(benchmark::State& state, const char* text, const std::function<Value(long)>& hand) {
    const auto& g = grid();
    auto e = compiled(text);
    versus(
        state,
        [&] {
            long n = 0;
            for (long r = 1; r <= kRows; ++r) n += !e->evaluate(g, r).isNull();
            return n;
        },
        [&] {
            long n = 0;
            for (long r = 1; r <= kRows; ++r) n += !hand(r).isNull();
            return n;
        });
}

// Null or unconvertible values count as 0.
Decimal dec(const Value& v) {
    return v.isNull() ? Decimal(0) : v.toDecimal().value_or(Decimal(0));
}

void BM_FindTwoColumns(benchmark::State& s) {
    const auto& g = grid();
    // No row's item_no reaches I1999999, so both sides scan every row and return 0 hits.
    scanTest(s, "item_no='I1999999' and branch_no='01'",
             [&](long r) { return g.at(0, r).str() == "I1999999" && g.at(1, r).str() == "01"; });
}
void BM_FilterNumber(benchmark::State& s) {
    const auto& g = grid();
    scanTest(s, "in_qty > 5", [&](long r) { return g.at(2, r).decimal() > Decimal(5); });
}
void BM_FilterLike(benchmark::State& s) {
    const auto& g = grid();
    // Matches I120000 through I129999, which is 10,000 rows.
    scanTest(s, "item_no like 'I12%'", [&](long r) { return g.at(0, r).str().starts_with("I12"); });
}
void BM_ComputedProduct(benchmark::State& s) {
    const auto& g = grid();
    scanValue(s, "orgi_price * in_qty",
              [&](long r) { return Value(g.at(3, r).decimal() * g.at(2, r).decimal()); });
}
void BM_ComputedUnitPrice(benchmark::State& s) {
    const auto& g = grid();
    scanValue(s,
              "if (dec(other2) = 0 or isnull(other2) or dec(other3) = 0 or isnull(other3), "
              "orgi_price * if(num1 <= 0 or isnull(num1), 1, num1), dec(other3) / dec(other2))",
              [&](long r) {
                  const Value& o2 = g.at(5, r);
                  const Value& o3 = g.at(6, r);
                  // An empty other2, every fifth row, counts as 0, as does the text "0"; other3 is
                  // "0" when i % 1000 == 0.
                  Decimal d2 = o2.str().empty() ? Decimal(0) : *Decimal::parse(o2.str());
                  Decimal d3 = o3.str().empty() ? Decimal(0) : *Decimal::parse(o3.str());
                  if (d2 == Decimal(0) || d3 == Decimal(0)) {
                      const Value& n = g.at(4, r);
                      Decimal f =
                          n.isNull() || n.decimal() <= Decimal(0) ? Decimal(1) : n.decimal();
                      return Value(g.at(3, r).decimal() * f);
                  }
                  // A division that yields no result becomes a null Value, which the count then
                  // skips.
                  auto q = Decimal::divide(d3, d2);
                  return q ? Value(*q) : Value();
              });
}
void BM_SumForAll(benchmark::State& s) {
    const auto& g = grid();
    // The expression is evaluated once, at row 1, and aggregates over every row; both sides return
    // 1, so the agreement check only confirms a non-null result, not the total.
    auto e = compiled("sum(in_qty / (if (num1 > 0, num1, 1)) for all)");
    versus(
        s, [&] { return static_cast<long>(!e->evaluate(g, 1).isNull()); },
        [&] {
            Decimal total;
            for (long r = 1; r <= kRows; ++r) {
                // A null num1 gives 0 from dec, so the divisor falls back to 1.
                Decimal d = dec(g.at(4, r)) > Decimal(0) ? g.at(4, r).decimal() : Decimal(1);
                auto q = Decimal::divide(g.at(2, r).decimal(), d);
                if (q) total += *q;
            }
            benchmark::DoNotOptimize(total);
            return 1L;
        });
}
// Uses the framework's own timing; each iteration compiles and binds the text anew.
void BM_ParseAndBind_NoBaseline(benchmark::State& s) {
    const auto& g = grid();
    for (auto _ : s) {
        auto e = Expression::compile("item_no='I1000042' and branch_no='01' and in_qty >= 0", g);
        benchmark::DoNotOptimize(e.ok());
    }
}

// UseManualTime reports the times passed to SetIterationTime instead of the wall time of the whole
// loop.
BENCHMARK(BM_FindTwoColumns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNumber)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLike)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputedProduct)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputedUnitPrice)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumForAll)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndBind_NoBaseline);
}  // namespace
