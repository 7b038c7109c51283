// Random movements settled by the engine against a recomputation straight
// from the flow rows in exact decimals.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <tuple>

#include "tests/settlement/engine_fixture.h"
#include "tests/support/movement_letters.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using host::Decimal;
using settlement_test::EngineTest;

// One generated flow row, kept so the expected totals can be recomputed from it.
struct Movement {
    std::string trans, db, branch, item, when;
    Decimal qty, amt;
};

// Draws a whole number of ten-thousandths between lo and hi inclusive; lo = -50 and hi = 500 give
// units from -500000 to 5000000, that is -50.0000 to 500.0000.
Decimal randomDecimal(std::mt19937& rng, int lo, int hi) {
    // Up to four places, as the table columns hold them.
    std::uniform_int_distribution<int> d(lo * 10000, hi * 10000);
    return Decimal::fromUnits(d(rng), 4);
}

using Key =
    std::tuple<std::string, std::string, std::string>;  // branch, item, day ("" in a period)
using Expected = std::map<Key, std::map<NumCol, Decimal>>;

// Adds v into the key's column, creating the key and the column entry on first use.
void apply(Expected& x, const Key& k, NumCol col, const Decimal& v) {
    x[k][col] += v;
}

// Recomputes, apart from the engine, the columns one flow row moves. receipt and supplierReturn
// move pi and in, with the return negated. gift, and other under '+', move in. wholesale and
// customerReturn move pf and out, with the return negated. requisition, loss, and other under any
// direction but '+', move out. transfer moves deploy, negated under '+'. count moves check as
// given. Any other letter adds nothing.
void expect(const Movement& m, const Key& k, bool period, Expected& x) {
    const testing_support::MovementLetters& l = testing_support::movementLetters();
    const Decimal q = m.qty, a = m.amt;
    const char t = m.trans[0];
    if (t == l.receipt || t == l.supplierReturn) {
        const Decimal sq = t == l.receipt ? q : -q, sa = t == l.receipt ? a : -a;
        apply(x, k, pi_qty, sq), apply(x, k, pi_amt, sa), apply(x, k, in_qty, sq),
            apply(x, k, in_amt, sa);
    } else if (t == l.gift || (t == l.other && m.db == "+")) {
        apply(x, k, in_qty, q), apply(x, k, in_amt, a);
    } else if (t == l.wholesale || t == l.customerReturn) {
        const Decimal sq = t == l.wholesale ? q : -q, sa = t == l.wholesale ? a : -a;
        apply(x, k, pf_qty, sq), apply(x, k, pf_amt, sa), apply(x, k, out_qty, sq),
            apply(x, k, out_amt, sa);
    } else if (t == l.requisition || t == l.loss || t == l.other) {
        apply(x, k, out_qty, q), apply(x, k, out_amt, a);
    } else if (t == l.transfer) {
        const bool in = m.db == "+";
        apply(x, k, deploy_qty, in ? -q : q), apply(x, k, deploy_amt, in ? -a : a);
    } else if (t == l.count) {
        apply(x, k, check_qty, q), apply(x, k, check_amt, a);
    }
    (void)period;
}

// The fixed seed makes the data the same on every run. 1500 flow rows over March 1 to 5 and till
// sums for some warehouse, item and day keys are settled in both forms. Every numeric column of
// every row is then compared, in exact decimals, with the recomputation.
TEST_F(EngineTest, RandomMovementsSettleExactly) {
    std::mt19937 rng(20240301);
    const testing_support::MovementLetters& l = testing_support::movementLetters();
    const char letters[] = {l.receipt,        l.supplierReturn, l.gift, l.other,    l.wholesale,
                            l.customerReturn, l.requisition,    l.loss, l.transfer, l.count};
    const char* branches[] = {"000001", "000002", "000003"};
    const char* items[] = {"6901", "6902", "6903", "6904", "abc'1"};
    std::vector<Movement> moves;
    ASSERT_EQ(tx->begin(), kSqlOk);
    for (int i = 0; i < 1500; ++i) {
        Movement m;
        // letterText gives the text stored in trans_no for a movement letter.
        m.trans = testing_support::letterText(letters[rng() % 10]);
        m.db = (rng() % 2) ? "+" : "-";
        m.branch = branches[rng() % 3];
        m.item = items[rng() % 5];
        char when[32];
        // Days 1 to 5 all lie in the settled range, so every generated row is expected to count.
        std::snprintf(when, sizeof when, "2024-03-%02d %02d:%02d:%02d",
                      1 + static_cast<int>(rng() % 5), static_cast<int>(rng() % 24),
                      static_cast<int>(rng() % 60), static_cast<int>(rng() % 60));
        m.when = when;
        m.qty = randomDecimal(rng, -50, 500);
        m.amt = randomDecimal(rng, -500, 5000);
        ASSERT_EQ(
            tx->execute(
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
                "sheet_amount) VALUES (:t, :d, :b, :i, :w, :q, :a)",
                {{"t", host::Value(m.trans)},
                 {"d", host::Value(m.db)},
                 {"b", host::Value(m.branch)},
                 {"i", host::Value(m.item)},
                 {"w", host::Value(m.when)},
                 {"q", host::Value(m.qty)},
                 {"a", host::Value(m.amt)}}),
            kSqlOk);
        moves.push_back(m);
    }
    // Point-of-sale day sums, one per warehouse, item and day.
    std::map<Key, std::pair<Decimal, Decimal>> pos;
    for (const char* b : branches)
        for (const char* it : items)
            for (int day = 1; day <= 5; ++day) {
                // About half the warehouse, item and day keys get no till sum, so some rows come
                // only from flow and some only from till sums.
                if (rng() % 2) continue;
                Decimal sq = randomDecimal(rng, 0, 90), rq = randomDecimal(rng, 0, 9),
                        gq = randomDecimal(rng, 0, 3);
                Decimal sa = randomDecimal(rng, 0, 900), ra = randomDecimal(rng, 0, 90);
                char key[16];
                std::snprintf(key, sizeof key, "202403%02d", day);
                ASSERT_EQ(tx->execute("INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, "
                                      "sale_qnty, ret_qnty, "
                                      "giv_qnty, sale_amount, ret_amount) VALUES (:b, :i, :d, :sq, "
                                      ":rq, :gq, :sa, :ra)",
                                      {{"b", host::Value(b)},
                                       {"i", host::Value(it)},
                                       {"d", host::Value(key)},
                                       {"sq", host::Value(sq)},
                                       {"rq", host::Value(rq)},
                                       {"gq", host::Value(gq)},
                                       {"sa", host::Value(sa)},
                                       {"ra", host::Value(ra)}}),
                          kSqlOk);
                char day10[16];
                std::snprintf(day10, sizeof day10, "2024-03-%02d", day);
                // Expected till movement is sale - return + gift in quantity and sale - return in
                // amount. It is keyed by the dashed day so it meets the flow rows' key.
                pos[{b, it, day10}] = {sq - rq + gq, sa - ra};
            }
    ASSERT_EQ(tx->commit(), kSqlOk);

    // In a period the day part of every key is "", so all days of a warehouse and item fold into
    // one expected row.
    for (Form form : {Form::Daily, Form::Period}) {
        SCOPED_TRACE(form == Form::Daily ? "daily" : "period");
        Expected x;
        for (const Movement& m : moves)
            expect(m, {m.branch, m.item, form == Form::Daily ? m.when.substr(0, 10) : ""},
                   form == Form::Period, x);
        for (const auto& [k, v] : pos) {
            Key key = k;
            if (form == Form::Period) std::get<2>(key) = "";
            // Each till sum counts in both ls and out, as the till day-sum test in the passes
            // tests shows.
            apply(x, key, ls_qty, v.first), apply(x, key, ls_amt, v.second);
            apply(x, key, out_qty, v.first), apply(x, key, out_amt, v.second);
        }
        auto e = engine(form, "2024-03-01", "2024-03-05", "202403");
        collect(*e);
        // Matching the row count to the number of expected keys rules out extra rows the engine
        // might add.
        ASSERT_EQ(e->buffer().size(), x.size());
        for (const auto& [k, cols] : x) {
            const auto& [branch, item, day] = k;
            long row = e->buffer().find(branch, item, day);
            ASSERT_GE(row, 0) << branch << " " << item << " " << day;
            const ResultRow& r = e->buffer()[row];
            for (NumCol c : {in_qty, in_amt, pi_qty, pi_amt, out_qty, out_amt, pf_qty, pf_amt,
                             ls_qty, ls_amt, deploy_qty, deploy_amt, check_qty, check_amt}) {
                auto it = cols.find(c);
                const Decimal want = it == cols.end() ? Decimal(0) : it->second;
                // Every listed column must be non-null even when nothing moved it, and then equal
                // the recomputed total or zero.
                ASSERT_TRUE(r[c]);
                EXPECT_EQ(*r[c], want)
                    << branch << " " << item << " " << day << " " << numColName(c);
            }
        }
    }
}

}  // namespace
}  // namespace settlement
