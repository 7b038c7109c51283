// Random months settled and saved by the engine, daily and period, against
// an independent recomputation from the flow rows: every stored cell equals
// the exact value, formed as one fraction of decimals and rounded once, half
// away from zero, to four places. The months hold returns, transfers,
// counts, point-of-sale day sums with null terms, a carried previous period
// with real, empty and negative openings, net purchase returns, and cost
// prices that make quotients tie at the fifth place.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/db/transaction.h"
#include "tests/settlement/engine_fixture.h"
#include "tests/support/movement_letters.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using host::Decimal;
using settlement_test::EngineTest;

// A figure as numerator / denominator, both exact decimals.
struct Frac {
    // The denominator defaults to 1, so Frac{x} is the whole decimal x. No helper reduces a
    // fraction, so numerator and denominator only grow, and each stays an exact decimal until
    // round4.
    Decimal n, d = Decimal(1);
};
// The whole chain of the figure is divided out only here, so each expected cell is rounded a
// single time to four places. The dereference needs a non-zero denominator.
Decimal round4(const Frac& f) {
    return *Decimal::divide(f.n, f.d, 4);
}
// Cross-multiplies: a.n/a.d − b.n/b.d = (a.n·b.d − b.n·a.d)/(a.d·b.d); for example 1/2 − 1/3 gives
// 1/6 unreduced.
Frac sub(const Frac& a, const Frac& b) {
    return {a.n * b.d - b.n * a.d, a.d * b.d};
}
Frac mul(const Frac& a, const Frac& b) {
    return {a.n * b.n, a.d * b.d};
}
// A negative divisor would leave the denominator negative, so both parts are negated. For example
// 1 ÷ (−2) gives {1, −2}, which is turned into {−1, 2}.
Frac quot(const Frac& a, const Frac& b) {  // b not 0
    Frac q{a.n * b.d, a.d * b.n};
    if (q.d.sign() < 0) q = {-q.n, -q.d};
    return q;
}
// Only the numerator is looked at, which holds as long as the denominator is never zero.
bool isZero(const Frac& f) {
    return f.n.isZero();
}

// Draws a whole number of units of 10^-places from lo·10^places to hi·10^places, both ends
// included, and scales it back. For example dec(rng, 1, 60) draws from 10000 to 600000, and 123456
// becomes 12.3456.
Decimal dec(std::mt19937& rng, int lo, int hi, int places = 4) {
    int64_t scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    std::uniform_int_distribution<int64_t> d(lo * scale, hi * scale);
    return Decimal::fromUnits(d(rng), places);
}

using Sums = std::map<NumCol, Decimal>;
using Key = std::tuple<std::string, std::string, std::string>;  // branch, item, day

// The expected month. It holds the column sums per day and per warehouse and item, the prices
// inserted, the February closing of each pair given one, the count of null till terms, and the
// count of expected costs that tie exactly at the fifth place.
struct Month {
    std::map<Key, Sums> daily;
    std::map<std::pair<std::string, std::string>, Sums> period;
    std::map<std::string, Decimal> itemPrice;
    std::map<std::pair<std::string, std::string>, Decimal> costPrice;
    struct Prev {
        Decimal qty, amt, avg;
    };
    // Only pairs with a stock row can have an entry here, and only when the draw did not skip the
    // opening.
    std::map<std::pair<std::string, std::string>, Prev> previous;
    long nulls = 0;
    int ties = 0;
};

// Builds a random month through the fixture's connection and checks what the engine stores against
// the figures it recomputes.
class MonthPropertyTest : public EngineTest {
  protected:
    // Every term goes to the pair's day key and to its period key, so a period sum is always the
    // sum of that pair's day sums.
    void add(Month& m, const std::string& b, const std::string& i, const std::string& day,
             std::initializer_list<std::pair<NumCol, Decimal>> v) {
        Sums& d = m.daily[{b, i, day}];
        Sums& p = m.period[{b, i}];
        for (const auto& [c, x] : v) d[c] += x, p[c] += x;
    }

    // All inserts run in one transaction, begun here and committed at the end, so the engine reads
    // the whole month at once.
    Month generate(unsigned seed) {
        Month m;
        std::mt19937 rng(seed);
        // Gives warehouse codes 000001 to 000003 and item codes I101 to I114.
        const int branches = 3, items = 14, days = 9;
        std::vector<std::string> bs, is;
        for (int b = 1; b <= branches; ++b) bs.push_back("00000" + std::to_string(b));
        for (int i = 1; i <= items; ++i) is.push_back("I" + std::to_string(100 + i));
        EXPECT_EQ(tx->begin(), kSqlOk);
        for (const std::string& i : is) {
            // Prices whose quotients by 1.17 tie at the fifth place for some
            // quantities (43.2705 / 1.17 × 0.561 = 20.74765).
            const Decimal price = rng() % 3 == 0 ? *Decimal::parse("43.2705") : dec(rng, 1, 60);
            m.itemPrice[i] = price;
            tx->execute(
                "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES (:i, :i, :p)",
                {{"i", host::Value(i)}, {"p", host::Value(price)}});
            for (const std::string& b : bs) {
                // Kind 0 gives no stock row, and kind 2 gives a cost price of 0. In both cases
                // dailyCost falls back to the item's price. Kind 1 takes the tying price and kind
                // 3 a random one.
                const int kind = static_cast<int>(rng() % 4);
                if (kind == 0) continue;  // no stock row: the item's price
                const Decimal cost = kind == 1 ? *Decimal::parse("43.2705")
                                               : (kind == 2 ? Decimal(0) : dec(rng, 1, 50));
                m.costPrice[{b, i}] = cost;
                tx->execute(
                    "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) "
                    "VALUES (:b, :i, :c)",
                    {{"b", host::Value(b)}, {"i", host::Value(i)}, {"c", host::Value(cost)}});
                // The previous period: real, empty and negative openings.
                const int open = static_cast<int>(rng() % 5);
                // Open 1 gives a real opening. Open 2 gives a zero quantity, open 3 a negative
                // quantity and amount, and open 4 a zero amount.
                if (open == 0) continue;
                Month::Prev p{dec(rng, 1, 80), dec(rng, 1, 800), dec(rng, 1, 20)};
                if (open == 2) p.qty = Decimal(0);
                if (open == 3) p.qty = -p.qty, p.amt = -p.amt;
                if (open == 4) p.amt = Decimal(0);
                m.previous[{b, i}] = p;
                tx->execute(
                    "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, "
                    "settle_qty, settle_amt, avg_inprice) VALUES (:b, :i, '202402', :q, "
                    ":a, :p)",
                    {{"b", host::Value(b)},
                     {"i", host::Value(i)},
                     {"q", host::Value(p.qty)},
                     {"a", host::Value(p.amt)},
                     {"p", host::Value(p.avg)}});
            }
        }
        // Flow rows: receipts, returns (more than received at times),
        // sales, customer returns, losses, transfers both ways, counts.
        const testing_support::MovementLetters& l = testing_support::movementLetters();
        // There are fifteen entries, picked by rng() % 15. Receipts, supplier returns and
        // wholesale appear twice, so they are drawn about twice as often.
        const std::pair<char, char> kinds[] = {
            {l.receipt, '+'},        {l.receipt, '+'},     {l.supplierReturn, '-'},
            {l.supplierReturn, '-'}, {l.gift, '+'},        {l.other, '+'},
            {l.other, '-'},          {l.wholesale, '-'},   {l.wholesale, '-'},
            {l.customerReturn, '+'}, {l.requisition, '-'}, {l.loss, '-'},
            {l.transfer, '-'},       {l.transfer, '+'},    {l.count, '+'}};
        // Makes 1200 flow rows, each on a random warehouse, item, day and time.
        for (int r = 0; r < 1200; ++r) {
            const auto& k = kinds[rng() % 15];
            const std::string b = bs[rng() % bs.size()], i = is[rng() % is.size()];
            const int day = 1 + static_cast<int>(rng() % days);
            char when[32], d10[16];
            std::snprintf(d10, sizeof d10, "2024-03-%02d", day);
            std::snprintf(when, sizeof when, "%s %02d:%02d:00", d10, static_cast<int>(rng() % 24),
                          static_cast<int>(rng() % 60));
            // One quantity in four is 0.561, the one that ties with the 43.2705 price. Counts take
            // a quantity from −5 to 5 instead, so a count can be negative.
            Decimal q = rng() % 4 == 0 ? *Decimal::parse("0.561") : dec(rng, 0, 40);
            Decimal a = dec(rng, 0, 900);
            if (k.first == l.count) q = dec(rng, -5, 5);
            tx->execute(
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                "real_qty, sheet_amount) VALUES (:t, :d, :b, :i, :w, :q, :a)",
                {{"t", host::Value(testing_support::letterText(k.first))},
                 {"d", host::Value(std::string(1, k.second))},
                 {"b", host::Value(b)},
                 {"i", host::Value(i)},
                 {"w", host::Value(when)},
                 {"q", host::Value(q)},
                 {"a", host::Value(a)}});
            // These are the postings the engine is expected to make for each letter. Purchases and
            // wholesale go both to their own columns and to in or out. Returns post the negated
            // figures.
            if (k.first == l.receipt) {
                add(m, b, i, d10, {{pi_qty, q}, {pi_amt, a}, {in_qty, q}, {in_amt, a}});
            } else if (k.first == l.supplierReturn) {
                add(m, b, i, d10, {{pi_qty, -q}, {pi_amt, -a}, {in_qty, -q}, {in_amt, -a}});
            } else if (k.first == l.gift) {
                add(m, b, i, d10, {{in_qty, q}, {in_amt, a}});
            } else if (k.first == l.other) {
                if (k.second == '+')
                    add(m, b, i, d10, {{in_qty, q}, {in_amt, a}});
                else
                    add(m, b, i, d10, {{out_qty, q}, {out_amt, a}});
            } else if (k.first == l.wholesale) {
                add(m, b, i, d10, {{pf_qty, q}, {pf_amt, a}, {out_qty, q}, {out_amt, a}});
            } else if (k.first == l.customerReturn) {
                add(m, b, i, d10, {{pf_qty, -q}, {pf_amt, -a}, {out_qty, -q}, {out_amt, -a}});
            } else if (k.first == l.requisition || k.first == l.loss) {
                add(m, b, i, d10, {{out_qty, q}, {out_amt, a}});
            } else if (k.first == l.transfer) {
                // A transfer received ("+") lowers deploy and one sent out raises it, so deploy
                // holds the net amount sent away.
                if (k.second == '+')
                    add(m, b, i, d10, {{deploy_qty, -q}, {deploy_amt, -a}});
                else
                    add(m, b, i, d10, {{deploy_qty, q}, {deploy_amt, a}});
            } else if (k.first == l.count) {
                add(m, b, i, d10, {{check_qty, q}, {check_amt, a}});
            }
        }
        // Day sums with null terms: each null counts 0 on its own.
        for (const std::string& b : bs)
            for (const std::string& i : is)
                for (int day = 1; day <= days; ++day) {
                    // About one in three warehouse, item and day triples gets a till day sum.
                    if (rng() % 3) continue;
                    // The terms are sale, return and given quantity, then sale and return amount.
                    // Each one is nulled with a chance of one in eight, and every null is counted.
                    std::optional<Decimal> t[5] = {dec(rng, 0, 30), dec(rng, 0, 3), dec(rng, 0, 2),
                                                   dec(rng, 0, 300), dec(rng, 0, 30)};
                    for (auto& v : t)
                        if (rng() % 8 == 0) v.reset(), ++m.nulls;
                    char key[16], d10[16];
                    // The till table keys days as "20240301", while the expected daily key uses
                    // the dashed form in d10.
                    std::snprintf(key, sizeof key, "202403%02d", day);
                    std::snprintf(d10, sizeof d10, "2024-03-%02d", day);
                    auto val = [](const std::optional<Decimal>& v) {
                        return v ? host::Value(*v) : host::Value();
                    };
                    tx->execute(
                        "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, "
                        "sale_qnty, ret_qnty, giv_qnty, sale_amount, ret_amount) VALUES "
                        "(:b, :i, :d, :s, :r, :g, :sa, :ra)",
                        {{"b", host::Value(b)},
                         {"i", host::Value(i)},
                         {"d", host::Value(key)},
                         {"s", val(t[0])},
                         {"r", val(t[1])},
                         {"g", val(t[2])},
                         {"sa", val(t[3])},
                         {"ra", val(t[4])}});
                    auto z = [](const std::optional<Decimal>& v) { return v ? *v : Decimal(0); };
                    // Each null term counts as 0. For example, terms 10, null, 2, 35 and 3.5 give
                    // q = 10 − 0 + 2 = 12 and a = 35 − 3.5 = 31.5.
                    const Decimal q = z(t[0]) - z(t[1]) + z(t[2]), a = z(t[3]) - z(t[4]);
                    add(m, b, i, d10, {{ls_qty, q}, {ls_amt, a}, {out_qty, q}, {out_amt, a}});
                }
        EXPECT_EQ(tx->commit(), kSqlOk);
        return m;
    }

    // The cost price of the daily valuation: the warehouse's, else (none,
    // or not above 0) the item's.
    Decimal dailyCost(const Month& m, const std::string& b, const std::string& i) {
        // A cost price of 0 or below counts as missing, the same as a warehouse without a stock
        // row.
        auto it = m.costPrice.find({b, i});
        if (it != m.costPrice.end() && it->second.sign() > 0) return it->second;
        return m.itemPrice.at(i);
    }

    // Returns an empty map when the row is missing, so the callers' check for "present" fails.
    // Each column is read by its own select, so a column the table lacks only skips that name, and
    // its values are rounded to four places.
    std::map<std::string, Decimal> stored(const char* table, const Key& k) {
        std::map<std::string, Decimal> out;
        auto c = tx->declare(std::string("SELECT * FROM ") + table +
                             " WHERE branch_no = :b AND item_no = :i AND oper_date = :d");
        EXPECT_EQ(c.open({{"b", host::Value(std::get<0>(k))},
                          {"i", host::Value(std::get<1>(k))},
                          {"d", host::Value(std::get<2>(k))}}),
                  kSqlOk);
        std::vector<host::Value> row;
        if (c.fetch(row) != host::db::kSqlOk) return out;
        for (int n = 0; n < kNumCols; ++n) {
            const char* name = numColName(static_cast<NumCol>(n));
            host::Value v = tx->selectValue(std::string("SELECT ") + name + " FROM " + table +
                                                " WHERE branch_no = :b AND item_no = :i AND "
                                                "oper_date = :d",
                                            {{"b", host::Value(std::get<0>(k))},
                                             {"i", host::Value(std::get<1>(k))},
                                             {"d", host::Value(std::get<2>(k))}})
                                // A column the table does not have is not read.
                                .valueOr(std::nullopt)
                                .value_or(host::Value());
            // A failed select (the column is not in this table) and a null cell are both left out.
            // A later check of that name then reports it missing.
            if (tx->sqlcode() == host::db::kSqlOk && !v.isNull())
                out[name] = v.toDecimal()->rounded(4);
        }
        c.close();
        out["present"] = Decimal(1);
        return out;
    }

    // Only counts ties. Apart from the final EXPECT_GT it changes no check.
    void tieCount(Month& m, const Frac& f) {
        // An exact tie at the fifth place: ten thousand times the value has a
        // fraction of exactly one half.
        const Decimal scaled = f.n * Decimal(20000);
        // Rounds scaled to a whole number and multiplies back to see whether the division was
        // exact. For example 20.74765 × 20000 = 414953, which is exact and odd, so it counts as a
        // tie.
        const auto q = Decimal::divide(scaled, f.d, 0);
        if (q && *q * f.d == scaled && (q->toInt64() % 2 != 0)) ++m.ties;
    }

    // The ASSERT returns only from this helper, so the test goes on to the next cell.
    void check(const std::map<std::string, Decimal>& got, const char* name, const Decimal& want,
               const Key& k) {
        auto it = got.find(name);
        ASSERT_TRUE(it != got.end()) << name << " missing for " << std::get<1>(k);
        EXPECT_EQ(it->second, want)
            << name << " of " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k);
    }
};

TEST_F(MonthPropertyTest, EveryStoredCellEqualsTheExactFigureRoundedOnce) {
    for (const unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed gets a new test database with the schema, so rows from the previous seed do
        // not add up here.
        SetUp();
        Month m = generate(seed);
        // These are the divisors for 17 % input tax and 13 % output tax.
        const Frac fin{*Decimal::parse("1.17")}, fout{*Decimal::parse("1.13")};

        // Daily, input tax ticked, 17 % in and 13 % out.
        SettleOptions saleTax13;
        saleTax13.em_saletax = "13";
        auto daily = engine(Form::Daily, "2024-03-01", "2024-03-09", "", saleTax13);
        {
            host::db::UnitOfWork unit(*tx);
            ASSERT_OK(daily->runDaily());
            ASSERT_TRUE(unit.commit().ok());
        }
        EXPECT_EQ(daily->nullValues(), m.nulls);
        for (const auto& [k, s] : m.daily) {
            const auto got = stored("ic_t_jxc_daysum", k);
            ASSERT_TRUE(got.count("present")) << std::get<1>(k) << " " << std::get<2>(k);
            for (const auto& [col, v] : s) check(got, numColName(col), v.rounded(4), k);
            auto at = [&](NumCol c) { return s.count(c) ? s.at(c) : Decimal(0); };
            // The quantity sold is wholesale plus till sales, and the amount is the same two
            // added.
            const Decimal Q = at(pf_qty) + at(ls_qty), A = at(pf_amt) + at(ls_amt);
            const Decimal c = dailyCost(m, std::get<0>(k), std::get<1>(k));
            check(got, "sale_cost_tax", (c * Q).rounded(4), k);
            check(got, "sale_profit_tax", (A - c * Q).rounded(4), k);
            // The net price and the cost stay one fraction. For c = 43.2705 and Q = 0.561 the cost
            // is exactly 20.74765, which rounds to 20.7477. Rounding the net price 36.9833 first
            // would give 20.7476.
            const Frac net = quot(Frac{c}, fin), cost = mul(net, Frac{Q});
            tieCount(m, cost);
            check(got, "avg_inprice", round4(net), k);
            check(got, "sale_cost", round4(cost), k);
            check(got, "sale_profit", round4(sub(quot(Frac{A}, fout), cost)), k);
        }

        // Period, moving average, input tax ticked.
        auto period = engine(Form::Period, "2024-03-01", "2024-03-09", "202403", saleTax13);
        {
            host::db::UnitOfWork unit(*tx);
            // Runs the collection passes in the dialogs' order, then valuation, carry-forward and
            // save, all in one unit that is committed together.
            period->startRun();
            ASSERT_OK(period->collectReceipts());
            ASSERT_OK(period->collectPointOfSale());
            ASSERT_OK(period->collectIssues());
            ASSERT_OK(period->collectTransfers());
            ASSERT_OK(period->collectChecks());
            ASSERT_OK(period->value());
            ASSERT_OK(period->carryForward());
            ASSERT_OK(period->save());
            ASSERT_TRUE(unit.commit().ok());
        }
        for (const auto& [bi, s] : m.period) {
            const Key k{bi.first, bi.second, "202403"};
            const auto got = stored("ic_t_total_inout_info", k);
            ASSERT_TRUE(got.count("present"));
            for (const auto& [col, v] : s) check(got, numColName(col), v.rounded(4), k);
            auto at = [&](NumCol c) { return s.count(c) ? s.at(c) : Decimal(0); };
            Month::Prev p{Decimal(0), Decimal(0), Decimal(0)};
            if (auto it = m.previous.find(bi); it != m.previous.end()) p = it->second;
            // Pg is the previous average price made tax-inclusive, the fallback for the cost
            // price.
            const Frac Pg = mul(Frac{p.avg}, fin);
            // Only a positive quantity with a non-negative amount counts as an opening for the
            // average. The raw p.qty still enters the closing quantity.
            const bool real = p.qty.sign() > 0 && p.amt.sign() >= 0;
            const Decimal oq = real ? p.qty : Decimal(0), oa = real ? p.amt : Decimal(0);
            const Decimal D = oq + at(pi_qty);
            Frac c = Pg, sp{Decimal(0)};
            // If the quantity on hand is zero, Pg stays. If the opening amount is 0, the purchase
            // average is used, or Pg when nothing was bought. If it is positive, the cost is
            // (opening + purchase amount) / D. If it is negative, Pg is used. For example oq = 10,
            // oa = 100, and 5 bought for 60 give 160/15.
            if (D.isZero()) {
            } else if (oa.isZero()) {
                c = sp = at(pi_qty).isZero() ? Pg : quot(Frac{at(pi_amt)}, Frac{at(pi_qty)});
            } else if (D.sign() > 0) {
                c = sp = quot(Frac{oa + at(pi_amt)}, Frac{D});
            } else {
                c = sp = Pg;
            }
            const Decimal closing =
                p.qty + at(in_qty) - at(out_qty) - at(deploy_qty) + at(check_qty);
            // When the price is still zero and transfers moved, the transfers' average price is
            // used for the settlement price.
            if (isZero(sp) && !at(deploy_qty).isZero())
                sp = quot(Frac{at(deploy_amt)}, Frac{at(deploy_qty)});
            // A cost that is not above zero, with the sign of the fraction taken from both parts,
            // is replaced by the item's price.
            if (c.n.sign() * c.d.sign() <= 0) c = Frac{m.itemPrice.at(bi.second)};
            if (isZero(sp)) sp = c;
            const Decimal Q = at(pf_qty) + at(ls_qty), A = at(pf_amt) + at(ls_amt);
            check(got, "init_qty", p.qty, k);
            check(got, "init_amt", p.amt, k);
            check(got, "settle_qty", closing, k);
            check(got, "settle_amt", round4(mul(Frac{closing}, sp)), k);
            check(got, "sale_profit_tax", round4(sub(Frac{A}, mul(c, Frac{Q}))), k);
            const Frac net = quot(c, fin), cost = mul(net, Frac{Q});
            tieCount(m, cost);
            check(got, "avg_inprice", round4(net), k);
            check(got, "sale_cost", round4(cost), k);
            check(got, "sale_profit", round4(sub(quot(Frac{A}, fout), cost)), k);
        }
        // The carried pairs: the previous closing, nothing valued.
        for (const auto& [bi, p] : m.previous) {
            if (m.period.count(bi)) continue;
            const Key k{bi.first, bi.second, "202403"};
            const auto got = stored("ic_t_total_inout_info", k);
            ASSERT_TRUE(got.count("present"));
            check(got, "init_qty", p.qty, k);
            check(got, "settle_amt", p.amt, k);
            check(got, "avg_inprice", p.avg, k);
            check(got, "sale_cost", Decimal(0), k);
        }
        // Makes sure the seeds actually produced a tie, so rounding once was tested on a real tie.
        EXPECT_GT(m.ties, 0) << "no quotient tied at the fifth place";
        std::printf("seed %u: %zu day rows, %zu period rows, %ld null terms, %d ties\n", seed,
                    m.daily.size(), m.period.size(), m.nulls, m.ties);
    }
}

}  // namespace
}  // namespace settlement
