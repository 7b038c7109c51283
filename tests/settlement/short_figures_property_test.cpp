// Short figures, as operators type them (0.05, 0.64, 1.17, 2.7, whole
// numbers; costs of two and four places), settled through both dialogs under
// every option set: cost from the warehouse or the item's price, purchase
// prices with or without input tax, 17 / 17 and 13 / 9 percent. Every run
// stores, and every stored cell equals an independent recomputation from the
// generated movements: each figure formed as one fraction of decimals and
// rounded once, half away from zero, to four places.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "tests/settlement/dialog_fixture.h"
#include "tests/support/movement_letters.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using host::Decimal;

// Each caller passes a fixed literal; the parse result is dereferenced without a check, so the
// text must be one the parser accepts.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// n / d with both terms whole decimals, so that no product passes the
// places a decimal keeps.
struct Frac {
    // Both terms are whole decimals once built through whole, and the sign is kept on n alone.
    Decimal n, d;
};
// Scales both terms by ten to the larger of their two scales and rounds each to a whole number, so
// the value of n / d is unchanged. For example, 1.17 over 1.13 has two places, so it becomes 117
// over 113.
Frac whole(Decimal n, Decimal d) {
    const int places = std::max(n.scale(), d.scale());
    const Decimal shift = Decimal::fromUnits(1, -places);
    n = (n * shift).rounded(0);
    d = (d * shift).rounded(0);
    // The denominator is made positive, so checks such as c.n.sign() and sp.n.isZero() read the
    // sign of the whole fraction from the numerator.
    if (d.sign() < 0) n = -n, d = -d;
    return {n, d};
}
// For example, 0.05 becomes 5 / 100 and 43.2705 becomes 432705 / 10000.
Frac fr(const Decimal& v) {
    return whole(v, Decimal(1));
}
// Cross-multiplies exactly with no rounding. Rounding happens only in stored, once per figure.
Frac operator-(const Frac& a, const Frac& b) {
    return whole(a.n * b.d - b.n * a.d, a.d * b.d);
}
Frac operator*(const Frac& a, const Frac& b) {
    return whole(a.n * b.n, a.d * b.d);
}
// A zero numerator in b gives a zero denominator; every division in the test is made only after
// checking its divisor is non-zero.
Frac operator/(const Frac& a, const Frac& b) {
    return whole(a.n * b.d, a.d * b.n);
}
// The single rounding of a figure, to four places. For example, 1 / 3 is stored as 0.3333.
Decimal stored(const Frac& f) {
    return *Decimal::divide(f.n, f.d, 4);
}

using Pair = std::pair<std::string, std::string>;               // warehouse, item
using Key = std::tuple<std::string, std::string, std::string>;  // warehouse, item, day
using Sums = std::map<std::string, Decimal>;                    // column -> sum

// A pair's closing for the month before, as inserted under 202402: quantity, amount and average
// in-price.
struct Opening {
    Decimal qty, amt, avg;
};

// The expected state of the month. daily and period both gain every movement through add. cost
// holds only the pairs given a stock row, and previous holds only the pairs given an opening.
struct Month {
    std::map<Key, Sums> daily;
    std::map<Pair, Sums> period;
    std::map<Key, Decimal> differences;  // the till's price differences (other3)
    std::map<std::string, Decimal> price;
    std::map<Pair, Decimal> cost;
    std::map<Pair, Opening> previous;
};

// The rate texts are typed into the dialogs' edit masks and also parsed to form the expected tax
// fractions.
struct OptionSet {
    bool itemPrice, inputTax;
    const char *inRate, *saleRate;
};

// Each seed parameter is a separate instance that builds its own month and settles it under every
// option set.
class ShortFiguresTest : public settlement_test::DialogTest,
                         public ::testing::WithParamInterface<unsigned> {
  protected:
    // A price or quantity as operators type it.
    Decimal typed(std::mt19937& rng) {
        // Half the time one of four short figures, otherwise a whole number from 1 to 12.
        static const char* kShort[] = {"0.05", "0.64", "1.17", "2.7"};
        if (rng() % 2) return dec(kShort[rng() % 4]);
        return Decimal(static_cast<int64_t>(1 + rng() % 12));
    }
    // A cost price: two or four places, a short figure or a whole number.
    Decimal costPrice(std::mt19937& rng) {
        // Four equally likely forms: a typed figure, two places, four places, or one of four fixed
        // costs.
        switch (rng() % 4) {
            case 0:
                return typed(rng);
            case 1:
                // From 0.01 to 99.99.
                return Decimal::fromUnits(static_cast<int64_t>(1 + rng() % 9999), 2);
            case 2:
                // From 0.0001 to 99.9999.
                return Decimal::fromUnits(static_cast<int64_t>(1 + rng() % 999999), 4);
            default: {
                static const char* kCosts[] = {"0.64", "1.17", "43.2705", "0.5470"};
                return dec(kCosts[rng() % 4]);
            }
        }
    }

    // Every value goes into both the day's sums and the pair's period sums, so the period sums are
    // the total of the daily ones.
    void add(Month& m, const std::string& b, const std::string& i, const std::string& day,
             std::initializer_list<std::pair<const char*, Decimal>> values) {
        Sums& d = m.daily[{b, i, day}];
        Sums& p = m.period[{b, i}];
        for (const auto& [c, v] : values) d[c] += v, p[c] += v;
    }

    // A failed ASSERT here returns only from this helper. generate goes on with the failure
    // recorded.
    void exec(const std::string& sql, const host::db::Params& params) {
        ASSERT_EQ(sqlca_->execute(sql, params), kSqlOk) << sqlca_->sqlerrtext();
    }

    // The same seed always draws the same month. Every row is inserted and, in step, its effect is
    // added to the expected Month. All of it is committed before any dialog runs.
    Month generate(unsigned seed) {
        Month m;
        std::mt19937 rng(seed);
        const std::vector<std::string> bs = {"000001", "000002"};
        std::vector<std::string> is;
        // Twelve items, S10 to S21.
        for (int i = 10; i < 22; ++i) is.push_back("S" + std::to_string(i));
        for (const std::string& i : is) {
            m.price[i] = costPrice(rng);
            exec("INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES (:i, :i, :p)",
                 {{"i", host::Value(i)}, {"p", host::Value(m.price[i])}});
            for (const std::string& b : bs) {
                // Kind 0 inserts no stock row, 1 inserts a zero cost, and 2 and 3 insert a drawn
                // cost. Only a positive stock cost is used as the expected cost.
                const unsigned kind = rng() % 4;
                if (kind != 0) {  // else no stock row: the item's price
                    const Decimal c = kind == 1 ? Decimal(0) : costPrice(rng);
                    m.cost[{b, i}] = c;
                    exec(
                        "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) "
                        "VALUES (:b, :i, :c)",
                        {{"b", host::Value(b)}, {"i", host::Value(i)}, {"c", host::Value(c)}});
                }
                // The month before: real, empty, negative and unpriced openings.
                const unsigned open = rng() % 5;
                // One pair in five has no opening row, so it counts as zero in the period check.
                if (open == 0) continue;
                // The amount is the product of two typed figures, and the average is drawn
                // independently of them.
                Opening o{typed(rng), typed(rng) * typed(rng),
                          rng() % 2 ? typed(rng) : costPrice(rng)};
                // Opening 1 keeps the drawn figures; 2 has a zero quantity, 3 a negated quantity
                // and amount, and 4 a zero amount.
                if (open == 2) o.qty = Decimal(0);
                if (open == 3) o.qty = -o.qty, o.amt = -o.amt;
                if (open == 4) o.amt = Decimal(0);
                m.previous[{b, i}] = o;
                exec(
                    "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, "
                    "settle_qty, settle_amt, avg_inprice) VALUES (:b, :i, '202402', :q, :a, :p)",
                    {{"b", host::Value(b)},
                     {"i", host::Value(i)},
                     {"q", host::Value(o.qty)},
                     {"a", host::Value(o.amt)},
                     {"p", host::Value(o.avg)}});
            }
        }
        // Receipts and wholesale each appear twice among the 14 kinds, so each is drawn twice as
        // often as a single kind.
        const testing_support::MovementLetters& l = testing_support::movementLetters();
        const std::pair<char, char> kinds[] = {
            {l.receipt, '+'},     {l.receipt, '+'},   {l.supplierReturn, '-'},
            {l.gift, '+'},        {l.other, '+'},     {l.other, '-'},
            {l.wholesale, '-'},   {l.wholesale, '-'}, {l.customerReturn, '+'},
            {l.requisition, '-'}, {l.loss, '-'},      {l.transfer, '-'},
            {l.transfer, '+'},    {l.count, '+'}};
        // One hundred flow rows, each on a random warehouse and item.
        for (int r = 0; r < 100; ++r) {
            const auto& k = kinds[rng() % 14];
            const std::string b = bs[rng() % 2], i = is[rng() % is.size()];
            char day[16], when[32];
            // Days 1 to 4 of March only, the range the daily run settles.
            std::snprintf(day, sizeof day, "2024-03-%02d", 1 + static_cast<int>(rng() % 4));
            std::snprintf(when, sizeof when, "%s %02d:00:00", day, static_cast<int>(rng() % 24));
            Decimal q = typed(rng);
            // The amount is either a typed figure or the quantity times one.
            const Decimal a = rng() % 2 ? typed(rng) : q * typed(rng);
            // Only counts may carry a negative quantity, half the time.
            if (k.first == l.count && rng() % 2) q = -q;
            exec(
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                "real_qty, sheet_amount) VALUES (:t, :d, :b, :i, :w, :q, :a)",
                {{"t", host::Value(testing_support::letterText(k.first))},
                 {"d", host::Value(std::string(1, k.second))},
                 {"b", host::Value(b)},
                 {"i", host::Value(i)},
                 {"w", host::Value(when)},
                 {"q", host::Value(q)},
                 {"a", host::Value(a)}});
            // The db_no sign matters only for other and transfer rows. Every other kind's columns
            // and sign are fixed by its letter.
            const bool in = k.second == '+';
            if (k.first == l.receipt) {
                add(m, b, i, day, {{"pi_qty", q}, {"pi_amt", a}, {"in_qty", q}, {"in_amt", a}});
            } else if (k.first == l.supplierReturn) {
                // A supplier return lowers purchases and receipts, so its figures enter negated.
                add(m, b, i, day, {{"pi_qty", -q}, {"pi_amt", -a}, {"in_qty", -q}, {"in_amt", -a}});
            } else if (k.first == l.gift) {
                add(m, b, i, day, {{"in_qty", q}, {"in_amt", a}});
            } else if (k.first == l.other) {
                if (in)
                    add(m, b, i, day, {{"in_qty", q}, {"in_amt", a}});
                else
                    add(m, b, i, day, {{"out_qty", q}, {"out_amt", a}});
            } else if (k.first == l.wholesale) {
                // Wholesale is counted both as wholesale and as goods out.
                add(m, b, i, day, {{"pf_qty", q}, {"pf_amt", a}, {"out_qty", q}, {"out_amt", a}});
            } else if (k.first == l.customerReturn) {
                add(m, b, i, day,
                    {{"pf_qty", -q}, {"pf_amt", -a}, {"out_qty", -q}, {"out_amt", -a}});
            } else if (k.first == l.requisition || k.first == l.loss) {
                add(m, b, i, day, {{"out_qty", q}, {"out_amt", a}});
            } else if (k.first == l.transfer) {
                // An outgoing transfer adds to deploy and an incoming one subtracts. For example,
                // 2.7 in gives deploy_qty -2.7.
                add(m, b, i, day, {{"deploy_qty", in ? -q : q}, {"deploy_amt", in ? -a : a}});
            } else if (k.first == l.count) {
                // Count figures keep the sign drawn above.
                add(m, b, i, day, {{"check_qty", q}, {"check_amt", a}});
            }
        }
        // The till: day sums, and sale lines off the regular price.
        for (const std::string& b : bs)
            for (const std::string& i : is)
                for (int d = 1; d <= 4; ++d) {
                    // Every warehouse, item and day of the range is visited once.
                    char day[16], key[16], when[32];
                    std::snprintf(day, sizeof day, "2024-03-%02d", d);
                    std::snprintf(key, sizeof key, "202403%02d", d);
                    // Half of the pair-days get a till day sum.
                    if (rng() % 2 == 0) {
                        // Mostly one sale: a piece for 1.00, two for 1.28, ...
                        const Decimal sold = typed(rng), back = rng() % 4 ? Decimal(0) : typed(rng),
                                      given = rng() % 4 ? Decimal(0) : typed(rng);
                        const Decimal soldAmt = rng() % 2 ? typed(rng) : sold * typed(rng),
                                      backAmt = back * typed(rng);
                        exec(
                            "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, "
                            "ret_qnty, giv_qnty, sale_amount, ret_amount) VALUES (:b, :i, :d, "
                            ":s, :r, :g, :sa, :ra)",
                            {{"b", host::Value(b)},
                             {"i", host::Value(i)},
                             {"d", host::Value(key)},
                             {"s", host::Value(sold)},
                             {"r", host::Value(back)},
                             {"g", host::Value(given)},
                             {"sa", host::Value(soldAmt)},
                             {"ra", host::Value(backAmt)}});
                        // The quantity that leaves is sold minus returned plus given. For example,
                        // 2.7 sold, 1 back and 0.05 given is 1.75, and it counts both as till
                        // sales and as goods out.
                        const Decimal q = sold - back + given, a = soldAmt - backAmt;
                        add(m, b, i, day,
                            {{"ls_qty", q}, {"ls_amt", a}, {"out_qty", q}, {"out_amt", a}});
                    }
                    // A quarter of the pair-days get one to three sale lines.
                    if (rng() % 4 == 0) {
                        for (unsigned line = 0, n = 1 + rng() % 3; line < n; ++line) {
                            // A is drawn twice as often as B or C.
                            static const char* kWays[] = {"A", "A", "B", "C"};
                            const char* way = kWays[rng() % 4];
                            const Decimal regular = typed(rng),
                                          sold = rng() % 5 ? typed(rng) : regular, q = typed(rng);
                            // The hour is 1 followed by the line number, so the lines of a day get
                            // distinct times.
                            std::snprintf(when, sizeof when, "%s 1%u:00:00", day, line);
                            exec(
                                "INSERT INTO pos_t_saleflow (branch_no, item_no, source_price, "
                                "sale_price, sale_qnty, sell_way, oper_date) VALUES (:b, :i, "
                                ":r, :s, :q, :w, :t)",
                                {{"b", host::Value(b)},
                                 {"i", host::Value(i)},
                                 {"r", host::Value(regular)},
                                 {"s", host::Value(sold)},
                                 {"q", host::Value(q)},
                                 {"w", host::Value(way)},
                                 {"t", host::Value(when)}});
                            if (sold == regular) continue;
                            const Decimal diff = sold - regular;
                            // Way B counts the difference negated, C counts nothing, and any other
                            // way counts it as it is.
                            const Decimal by =
                                way[0] == 'B' ? -diff : (way[0] == 'C' ? Decimal(0) : diff);
                            // For example, regular 1.17, sold 0.64, way A and quantity 2 gives
                            // -0.53 times 2, which adds -1.06.
                            m.differences[{b, i, day}] += by * q;
                            // The empty entry makes a day with only price differences expect a
                            // stored row whose sums are all zero.
                            m.daily[{b, i, day}];  // the pass makes the row
                        }
                    }
                }
        // The dialogs read the data through the database, so it must be committed first.
        EXPECT_EQ(sqlca_->commit(), kSqlOk);
        return m;
    }

    // Both dialogs share the control names, so one template sets either of them.
    template <class Dialog>
    void setOptions(Dialog& w, const OptionSet& o) {
        w.template control<host::ui::RadioButton>(o.itemPrice ? "rb_item" : "rb_cost")->click();
        w.template control<host::ui::CheckBox>("cbx_in_tax")->setChecked(o.inputTax);
        w.template control<host::ui::EditMask>("em_intax")->setText(o.inRate);
        w.template control<host::ui::EditMask>("em_saletax")->setText(o.saleRate);
    }

    // The run's messages end with the one of success, and no failure on the way.
    void expectSaved() {
        // At least one message must have been shown since the records were cleared.
        ASSERT_FALSE(ui_.messageBoxes().empty());
        for (const auto& box : ui_.messageBoxes())
            ASSERT_EQ(box.shape.text.find("失败"), std::string::npos) << box.shape.text;
        // The last message must be exactly the success text.
        ASSERT_EQ(ui_.messageBoxes().back().shape.text, "保存成功！处理完毕！");
    }

    // Settles March 1 to 4 with the till option off. The records are cleared so expectSaved judges
    // this run's messages alone, and the confirmation is answered with 1.
    void runDaily(const OptionSet& o) {
        st_w_stat_jxc_daysum w(context_);
        ASSERT_TRUE(w.open());
        setOptions(w, o);
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-04");
        w.cbx_pos.setChecked(false);
        ui_.clearRecords();
        ui_.alwaysAnswer("是否要确认生成日结数据", 1);
        w.cb_stat.click();
        ASSERT_NO_FATAL_FAILURE(expectSaved());
    }

    // The period is 202403 over the whole of March. Both the question about an existing settlement
    // and the confirmation are answered with 1.
    void runPeriod(const OptionSet& o) {
        st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        setOptions(w, o);
        w.ddlb_year.setText("202403");
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-31");
        ui_.clearRecords();
        ui_.alwaysAnswer("已经存在", 1);
        ui_.alwaysAnswer("是否确认进行月结处理", 1);
        w.cb_stat.click();
        ASSERT_NO_FATAL_FAILURE(expectSaved());
    }

    // The stored rows of `where`, by warehouse, item and day: every column
    // by name, numbers as decimals at four places, null as absent.
    std::map<Key, Sums> storedRows(const std::string& table, const std::string& where,
                                   std::map<Key, std::string>* other3 = nullptr) {
        // The order matters: column 6 + c of each row is read under kCols[c].
        static const char* kCols[] = {"avg_inprice", "init_qty",   "init_amt",   "in_qty",
                                      "in_amt",      "pi_qty",     "pi_amt",     "out_qty",
                                      "out_price",   "out_amt",    "pf_qty",     "pf_amt",
                                      "ls_qty",      "ls_amt",     "deploy_qty", "deploy_amt",
                                      "settle_qty",  "settle_amt", "sale_cost",  "sale_profit_tax",
                                      "sale_profit", "check_qty",  "check_amt"};
        // Only the daily table has sale_cost_tax, selected after the shared columns.
        const bool daily = table == "ic_t_jxc_daysum";
        std::string sql = "SELECT branch_no, item_no, oper_date, other3, start_date, end_date";
        for (const char* c : kCols) sql += std::string(", ") + c;
        if (daily) sql += ", sale_cost_tax";
        sql += " FROM " + table + " WHERE " + where;
        std::map<Key, Sums> out;
        auto cursor = sqlca_->declare(sql);
        EXPECT_EQ(cursor.open({}), kSqlOk) << sqlca_->sqlerrtext();
        std::vector<host::Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) {
            const Key k{row[0].toString(), row[1].toString(), row[2].toString()};
            Sums& s = out[k];
            // other3 is kept as the text the table holds, to be compared as text.
            if (other3 && !row[3].isNull()) (*other3)[k] = row[3].toString();
            // Both dialogs must stamp every row with the range that was run.
            EXPECT_EQ(row[4].toString(), "2024-03-01");
            EXPECT_EQ(row[5].toString(), daily ? "2024-03-04" : "2024-03-31");
            for (size_t c = 0; c < std::size(kCols) + (daily ? 1 : 0); ++c) {
                const host::Value& v = row[6 + c];
                // A null column is left out of the sums. expectRow then fails it if it is wanted
                // and skips it otherwise.
                if (!v.isNull())
                    s[c < std::size(kCols) ? kCols[c] : "sale_cost_tax"] =
                        v.toDecimal()->rounded(4);
            }
        }
        cursor.close();
        return out;
    }

    // Every wanted column must be stored and equal to its value rounded to four places. A column
    // the want leaves out must be zero.
    static void expectRow(const Sums& got, const Sums& want, const Key& k) {
        for (const auto& [col, v] : want) {
            auto it = got.find(col);
            ASSERT_TRUE(it != got.end()) << col << " null in " << std::get<1>(k);
            EXPECT_EQ(it->second, v.rounded(4)) << col << " of " << std::get<0>(k) << " "
                                                << std::get<1>(k) << " " << std::get<2>(k);
        }
        // Whatever the want does not name is 0.
        for (const auto& [col, v] : got) {
            if (want.count(col)) continue;
            EXPECT_TRUE(v.isZero()) << col << " of " << std::get<1>(k) << " is " << v.toString();
        }
    }
};

// The month is generated once per seed, and every option set reruns both dialogs over the same
// rows.
TEST_P(ShortFiguresTest, EveryOptionSetStoresTheExactFiguresRoundedOnce) {
    // Eight sets: cost source by input tax by the two rate pairs.
    const OptionSet sets[] = {
        {false, true, "17", "17"}, {false, true, "13", "9"}, {false, false, "17", "17"},
        {false, false, "13", "9"}, {true, true, "17", "17"}, {true, true, "13", "9"},
        {true, false, "17", "17"}, {true, false, "13", "9"},
    };
    // Messages are answered OK; the questions as below.
    ui_.allowDefaultAnswers(true);
    // The daily runs write the till's price differences too.
    ini_->write("app_env", "pisheet_specform", "pi_mbow");
    {
        const unsigned seed = GetParam();
        const Month m = generate(seed);
        for (const OptionSet& o : sets) {
            SCOPED_TRACE(std::string(o.itemPrice ? "item price" : "cost price") +
                         (o.inputTax ? ", input tax " : ", no input tax ") + o.inRate + " / " +
                         o.saleRate);
            // An exact factor, for example 17 giving 1.17, which is 117 / 100.
            const Frac fin = fr(Decimal(1) + *Decimal::divide(dec(o.inRate), 100, 4));
            const Frac fout = fr(Decimal(1) + *Decimal::divide(dec(o.saleRate), 100, 4));
            // The cost price as valued: net of input tax when it includes it.
            auto net = [&](const Frac& c) { return o.inputTax ? c / fin : c; };
            // The profit with tax uses the cost as given, while the cost of sales and the profit
            // use the net cost and sales net of the sale rate. For example, c 1.17 with 17 / 17, Q
            // 2 and A 2.34 gives cost 2, profit 0 and profit with tax 0.
            auto valued = [&](Sums& want, const Frac& c, const Sums& s) {
                auto at = [&](const char* col) { return s.count(col) ? s.at(col) : Decimal(0); };
                // Sales are wholesale plus the till, in quantity and in amount.
                const Frac Q = fr(at("pf_qty") + at("ls_qty")), A = fr(at("pf_amt") + at("ls_amt"));
                want["sale_profit_tax"] = stored(A - c * Q);
                const Frac n = net(c), cost = n * Q;
                want["avg_inprice"] = stored(n);
                want["sale_cost"] = stored(cost);
                want["sale_profit"] = stored(A / fout - cost);
            };

            ASSERT_NO_FATAL_FAILURE(runDaily(o));
            std::map<Key, std::string> other3;
            const auto days = storedRows(
                "ic_t_jxc_daysum", "oper_date BETWEEN '2024-03-01' AND '2024-03-04'", &other3);
            // Counts every day key, including those made by price differences alone.
            EXPECT_EQ(days.size(), m.daily.size());
            for (const auto& [k, s] : m.daily) {
                auto got = days.find(k);
                ASSERT_TRUE(got != days.end()) << std::get<1>(k) << " " << std::get<2>(k);
                const Pair bi{std::get<0>(k), std::get<1>(k)};
                const auto cost = m.cost.find(bi);
                // The warehouse cost is used only under the cost option and only when positive;
                // otherwise the item's price is used.
                const Decimal c = !o.itemPrice && cost != m.cost.end() && cost->second.sign() > 0
                                      ? cost->second
                                      : m.price.at(bi.second);
                Sums want = s;
                valued(want, fr(c), s);
                auto at = [&](const char* col) { return s.count(col) ? s.at(col) : Decimal(0); };
                // Not a fraction: the product is exact, and expectRow rounds it to four places.
                want["sale_cost_tax"] = c * (at("pf_qty") + at("ls_qty"));
                expectRow(got->second, want, k);
                // A day without a counted difference must leave other3 null. Otherwise it must
                // hold the sum at four places as text.
                const auto d = m.differences.find(k);
                if (d == m.differences.end())
                    EXPECT_FALSE(other3.count(k)) << std::get<1>(k);
                else
                    EXPECT_EQ(other3[k], d->second.rounded(4).toString(4)) << std::get<1>(k);
            }

            // Runs on the same database after the daily run.
            ASSERT_NO_FATAL_FAILURE(runPeriod(o));
            const auto months = storedRows("ic_t_total_inout_info", "oper_date = '202403'");
            size_t rows = m.period.size();
            // Pairs with movements plus pairs that only have an opening.
            for (const auto& [bi, p] : m.previous) rows += m.period.count(bi) ? 0 : 1;
            EXPECT_EQ(months.size(), rows);
            for (const auto& [bi, s] : m.period) {
                const Key k{bi.first, bi.second, "202403"};
                auto got = months.find(k);
                ASSERT_TRUE(got != months.end()) << bi.second;
                auto at = [&](const char* col) { return s.count(col) ? s.at(col) : Decimal(0); };
                // A pair with no opening starts from zeros, which leaves the previous price at
                // zero.
                Opening p{Decimal(0), Decimal(0), Decimal(0)};
                if (auto it = m.previous.find(bi); it != m.previous.end()) p = it->second;
                const Decimal price = m.price.at(bi.second);
                // The previous average is stored net of input tax.
                const Frac previous = o.inputTax ? fr(p.avg) * fin : fr(p.avg);
                // c is the cost price for valuing sales and sp the price of the closing stock.
                // Both start at the previous price, and sp is zero under the item price option
                // until it is set.
                Frac c = previous, sp = fr(Decimal(0));
                if (o.itemPrice) {
                    c = sp = fr(price);
                } else {
                    // An opening counts toward the average only with a positive quantity and a
                    // non-negative amount.
                    const bool real = p.qty.sign() > 0 && p.amt.sign() >= 0;
                    const Decimal oq = real ? p.qty : Decimal(0), oa = real ? p.amt : Decimal(0);
                    // The quantity the average would be spread over: opening plus purchases.
                    const Decimal D = oq + at("pi_qty");
                    // With a zero total quantity the previous price stands.
                    if (D.isZero()) {
                    } else if (oa.isZero()) {
                        // With no opening amount, the purchase average is used, or the previous
                        // price when nothing was purchased.
                        c = sp =
                            at("pi_qty").isZero() ? previous : fr(at("pi_amt")) / fr(at("pi_qty"));
                    } else if (D.sign() > 0) {
                        // A weighted average. For example, an opening of 2 at 2.7 plus 1 bought
                        // for 1.17 gives 3.87 / 3 = 1.29.
                        c = sp = fr(oa + at("pi_amt")) / fr(D);
                    } else {
                        // A negative total quantity keeps the previous price.
                        c = sp = previous;
                    }
                }
                // The previous quantity is taken as stored, even when it was left out of the
                // average.
                const Decimal closing =
                    p.qty + at("in_qty") - at("out_qty") - at("deploy_qty") + at("check_qty");
                // A closing price still zero falls back to the transfers' own average price.
                if (sp.n.isZero() && !at("deploy_qty").isZero())
                    sp = fr(at("deploy_amt")) / fr(at("deploy_qty"));
                // A zero or negative cost falls back to the item's price.
                if (c.n.sign() <= 0) c = fr(price);
                if (sp.n.isZero()) sp = c;
                Sums want = s;
                want["init_qty"] = p.qty;
                want["init_amt"] = p.amt;
                want["settle_qty"] = closing;
                // The closing quantity is valued at sp and rounded once.
                want["settle_amt"] = stored(fr(closing) * sp);
                // c is already a fraction here, unlike the daily check, which builds it with fr.
                valued(want, c, s);
                expectRow(got->second, want, k);
            }
            // The pairs carried from the month before.
            for (const auto& [bi, p] : m.previous) {
                if (m.period.count(bi)) continue;
                const Key k{bi.first, bi.second, "202403"};
                auto got = months.find(k);
                ASSERT_TRUE(got != months.end()) << bi.second;
                expectRow(got->second,
                          {{"init_qty", p.qty},
                           {"init_amt", p.amt},
                           {"settle_qty", p.qty},
                           {"settle_amt", p.amt},
                           {"avg_inprice", p.avg}},
                          k);
            }
        }
        // Printed to standard output so each seed's size shows in the run's log.
        std::printf("seed %u: %zu day rows, %zu period rows, %zu price differences\n", seed,
                    m.daily.size(), m.period.size(), m.differences.size());
    }
}

// Three seeds, each a separate instance of the test.
INSTANTIATE_TEST_SUITE_P(Seeds, ShortFiguresTest, ::testing::Values(44u, 45u, 46u));

}  // namespace
}  // namespace settlement
