// Property: over months of everyday documents in a chain of three
// warehouses (receipts, gifts, returns to and from suppliers and customers,
// losses, requisitions, other receipts and issues, transfers, counts), the
// chain's stock value (the sum of quantity x cost price over every row of
// branch stock) changes by each document only by what came in from outside
// (each arrival's quantity at the cost it came with) less what went out
// (each departure's quantity at the cost it left at), but for the rounding
// of a cost price to four places; a transfer changes it by nothing. Each
// cost price lies within the costs at which the pieces held came in.
//
// Everyday means: nothing goes out that is not in stock (the approval's
// stock check), every count records the book stock, every cost is known and
// every item has a purchase price, so that every arrival has a cost the
// model can name independently of the approval:
//   receipt, gift receipt     the line price (0 for a gift), else as a return
//   other receipt             the line price when above 0, else as a return
//   customer return           the warehouse's cost, else the item's price
//   count gain                the warehouse's cost of stock above 0, else
//                             the line price when above 0, else as a return
//   transfer                  the sender's cost (value moves, none is made)
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <utility>

#include "app_fixture.h"
#include "host/services/approval.h"

namespace host::app {
namespace {

using testing::AppTest;
using testing::dec;

constexpr const char* kWarehouses[] = {"000001", "000002", "000003"};
constexpr const char* kItems[] = {"I1", "I2", "I3"};
constexpr const char* kItemPrices[] = {"2.7", "4.5", "1.17"};
constexpr const char* kPrices[] = {"0.64", "1.17", "2.7", "3.33", "4.5", "5", "8", "10"};
constexpr const char* kQuantities[] = {"1", "2", "3", "5", "7", "10", "12", "24", "0.5"};
constexpr const char* kCustomerPrices[] = {"9", "12.5"};
constexpr const char* kKinds[] = {"PI", "PI",  "PI",  "GI", "RO", "RI", "JO",
                                  "KO", "OO+", "OO-", "IO", "IO", "IO", "PD"};

using Key = std::pair<std::string, std::string>;  // warehouse, item
// Branch stock: quantity and cost price (nullopt: unknown) per row.
using Rows = std::map<Key, std::pair<Decimal, std::optional<Decimal>>>;

struct Line {
    std::string item;
    Decimal qty;  // a count line: the counted quantity
    std::optional<Decimal> price;
};

// What the model knows of the pieces a warehouse holds of an item: the
// costs they came in at since its stock was last 0.
struct Held {
    Decimal qty;
    Decimal lowest, highest;
};

class ApprovalValueProperty : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string text =
            "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', 'a'), ('000002', 'b'), ('000003', 'c');";
        for (size_t i = 0; i < std::size(kItems); ++i)
            text +=
                std::string("INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('") +
                kItems[i] + "', 'x', " + kItemPrices[i] + ");";
        sql(text);
    }

    template <typename T, size_t N>
    const T& pick(const T (&from)[N]) {
        return from[std::uniform_int_distribution<size_t>(0, N - 1)(random_)];
    }
    bool chance(int percent) {
        return std::uniform_int_distribution<int>(1, 100)(random_) <= percent;
    }

    Decimal itemPrice(const std::string& item) {
        for (size_t i = 0; i < std::size(kItems); ++i)
            if (item == kItems[i]) return dec(kItemPrices[i]);
        return Decimal();
    }

    // Some rows of stock not below 0, each of a known cost.
    void seed() {
        sql("DELETE FROM ic_t_branch_stock; DELETE FROM ic_t_flow;");
        held_.clear();
        constexpr const char* kSeedQty[] = {"0", "3", "10", "24"};
        constexpr const char* kSeedCost[] = {"0.64", "2.7", "4.8", "8"};
        for (const char* w : kWarehouses) {
            for (const char* item : kItems) {
                if (chance(30)) continue;
                const char* qty = pick(kSeedQty);
                const char* cost = pick(kSeedCost);
                sql(std::string("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, "
                                "cost_price) VALUES ('") +
                    w + "', '" + item + "', " + qty + ", " + cost + ")");
                held_[{w, item}] = Held{dec(qty), dec(cost), dec(cost)};
            }
        }
    }

    // Every row as quantity and cost price (nullopt: unknown, which only a
    // count of an item the warehouse never held leaves, on stock of 0).
    Rows stock() {
        Rows out;
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no, item_no, stock_qty, cost_price FROM ic_t_branch_stock");
        EXPECT_EQ(c.open(), db::kSqlOk);
        std::vector<Value> r;
        while (c.fetch(r) == db::kSqlOk) {
            const Decimal qty = r[2].toDecimal().value_or(Decimal());
            EXPECT_TRUE(!r[3].isNull() || qty.isZero())
                << r[0].toString() << "/" << r[1].toString() << " holds " << qty.toString()
                << " of unknown cost";
            out[{r[0].toString(), r[1].toString()}] = {
                qty, r[3].isNull() ? std::nullopt : r[3].toDecimal()};
        }
        c.close();
        return out;
    }

    static Decimal valueOf(const Rows& rows) {
        Decimal total;
        for (const auto& [key, row] : rows) total += row.first * row.second.value_or(Decimal());
        return total;
    }

    // The known cost of `key` before the document; nullopt when the
    // warehouse has no row or its cost is unknown.
    static std::optional<Decimal> costBefore(const Rows& rows, const Key& key) {
        const auto row = rows.find(key);
        return row != rows.end() ? row->second.second : std::nullopt;
    }

    // The cost of goods without one of their own coming into `key`: the
    // warehouse's cost, else the item's purchase price.
    Decimal ownCost(const Rows& rows, const Key& key) {
        return costBefore(rows, key).value_or(itemPrice(key.second));
    }

    // The model of one arrival: its value comes in from outside unless it
    // moves inside the chain; the rounding it may cause is allowed for.
    void arrive(const Key& key, const Decimal& qty, const Decimal& cost, bool fromOutside) {
        Held& h = held_[key];
        if (h.qty.sign() <= 0) h = Held{h.qty, cost, cost};
        h.lowest = std::min(h.lowest, cost);
        h.highest = std::max(h.highest, cost);
        h.qty += qty;
        if (fromOutside) cameIn_ += qty * cost;
        // The average is rounded to four places: half a unit of the fourth
        // place on every piece held.
        slack_ += h.qty * dec("0.00005");
    }
    void leave(const Rows& rows, const Key& key, const Decimal& qty, bool toOutside) {
        if (toOutside) wentOut_ += qty * costBefore(rows, key).value_or(Decimal());
        held_[key].qty -= qty;
    }

    // The lines of a document of `kind` out of `w`, never taking out more
    // than is there.
    std::vector<Line> lines(const std::string& kind, const std::string& w) {
        const bool out =
            kind == "RO" || kind == "JO" || kind == "KO" || kind == "OO-" || kind == "IO";
        std::map<std::string, Decimal> left;
        std::vector<Line> ls;
        const int n = std::uniform_int_distribution<int>(1, 3)(random_);
        for (int i = 0; i < n; ++i) {
            Line l{pick(kItems), dec(pick(kQuantities)), dec(pick(kPrices))};
            // A document holds an item once: the cost a line without one
            // comes in at is the warehouse's at that moment.
            if (std::any_of(ls.begin(), ls.end(), [&](const Line& o) { return o.item == l.item; }))
                continue;
            if (kind == "PD") {
                constexpr const char* kCounted[] = {"0", "2", "5", "10", "12", "30"};
                l.qty = dec(pick(kCounted));
            }
            if (kind == "RI") l.price = dec(pick(kCustomerPrices));
            if (kind == "GI") l.price = Decimal();
            if (kind != "GI" && kind != "RI" && chance(10)) l.price = std::nullopt;
            if (kind != "GI" && kind != "RI" && chance(10)) l.price = Decimal();
            if (out) {
                const auto it = left.try_emplace(l.item, held_[{w, l.item}].qty).first;
                if (it->second.sign() <= 0) continue;
                l.qty = std::min(l.qty, it->second);
                it->second -= l.qty;
            }
            ls.push_back(l);
        }
        return ls;
    }

    static std::string priceText(const std::optional<Decimal>& p) {
        return p ? p->toString() : std::string("NULL");
    }

    void store(const std::string& sheet, const std::string& kind, const std::string& w,
               const std::string& to, const std::vector<Line>& ls) {
        std::string text;
        if (kind == "PD") {
            text = "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES ('" +
                   sheet + "', '0', '" + w + "');";
            for (const Line& l : ls)
                text +=
                    "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
                    "in_price, sale_price) VALUES ('" +
                    sheet + "', '" + l.item + "', " + l.qty.toString() + ", " +
                    held_[{w, l.item}].qty.toString() + ", " + priceText(l.price) + ", 9);";
            sql(text);
            return;
        }
        const std::map<std::string, std::string> letters = {
            {"PI", "A"}, {"GI", "E"},  {"RO", "F"},  {"RI", "D"}, {"JO", "J"},
            {"KO", "K"}, {"OO+", "O"}, {"OO-", "O"}, {"IO", "G"}};
        const std::string db =
            kind == "OO-" || kind == "RO" || kind == "JO" || kind == "KO" ? "-" : "+";
        text =
            "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
            "d_branch_no, supcust_no, approve_flag) VALUES ('" +
            sheet + "', '" + letters.at(kind) + "', '" + db + "', '" + w + "', '" + to +
            "', 'S001', '0');";
        for (const Line& l : ls)
            text +=
                "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
                "orgi_price) VALUES ('" +
                sheet + "', '" + l.item + "', " + l.qty.toString() + ", " + priceText(l.price) +
                ", 9);";
        sql(text);
    }

    // The model of the document's lines, from the stock as it stands before
    // it (a transfer's sender's cost among it).
    void model(const std::string& kind, const std::string& w, const std::string& to,
               const std::vector<Line>& ls, const Rows& before) {
        auto above0 = [](const std::optional<Decimal>& p) { return p && p->sign() > 0; };
        for (const Line& l : ls) {
            const Key here{w, l.item};
            if (kind == "PI" || kind == "GI") {
                arrive(here, l.qty, l.price ? *l.price : ownCost(before, here), true);
            } else if (kind == "OO+") {
                arrive(here, l.qty, above0(l.price) ? *l.price : ownCost(before, here), true);
            } else if (kind == "RI") {
                arrive(here, l.qty, ownCost(before, here), true);
            } else if (kind == "IO") {
                leave(before, here, l.qty, false);
                const std::optional<Decimal> sender = costBefore(before, here);
                ASSERT_TRUE(sender.has_value()) << "stock of unknown cost went out";
                arrive({to, l.item}, l.qty, *sender, false);
            } else if (kind == "PD") {
                const Decimal book = held_[here].qty;
                const Decimal diff = l.qty - book;
                if (diff.sign() < 0) leave(before, here, -diff, true);
                if (diff.sign() <= 0) continue;
                const std::optional<Decimal> known = costBefore(before, here);
                const bool keeps = book.sign() > 0 && known;
                arrive(here, diff,
                       keeps             ? *known
                       : above0(l.price) ? *l.price
                                         : ownCost(before, here),
                       true);
            } else {
                leave(before, here, l.qty, true);
            }
        }
    }

    // One random document, approved; the chain's value checked against what
    // came in and went out.
    void oneDocument(int serial) {
        const std::string kind = pick(kKinds);
        const std::string w = pick(kWarehouses);
        std::string to = kind == "IO" ? pick(kWarehouses) : "";
        while (kind == "IO" && to == w) to = pick(kWarehouses);
        const std::string sheet = kind.substr(0, 2) + std::to_string(serial);
        SCOPED_TRACE(sheet + " " + kind + " at " + w + (to.empty() ? "" : " to " + to));
        const std::vector<Line> ls = lines(kind, w);
        if (ls.empty()) return;
        store(sheet, kind, w, to, ls);

        const auto before = stock();
        cameIn_ = wentOut_ = slack_ = Decimal();
        model(kind, w, to, ls, before);
        // Everyday documents are dated over months.
        clock_.set(
            clock_.now().addSeconds(std::uniform_int_distribution<int>(600, 86400)(random_)));
        const Status done =
            services::Approval(*sqlca_, clock_.now(), "0001")
                .approve(sheet, kind == "PD" ? "ic_t_check_master" : "ic_t_inout_store_master");
        ASSERT_TRUE(done.ok()) << done.message();

        const auto after = stock();
        const Decimal change = valueOf(after) - valueOf(before);
        const Decimal expected = cameIn_ - wentOut_;
        const Decimal off = change - expected;
        EXPECT_TRUE(off <= slack_ && -off <= slack_)
            << "the chain's value changed by " << change.toString() << ", expected "
            << expected.toString() << " (in " << cameIn_.toString() << ", out "
            << wentOut_.toString() << ") within " << slack_.toString();
        expectCostsWithinTheirPrices(after);
    }

    void expectCostsWithinTheirPrices(const Rows& rows) {
        for (const auto& [key, h] : held_) {
            SCOPED_TRACE(key.first + "/" + key.second);
            const auto row = rows.find(key);
            if (row == rows.end()) {
                EXPECT_TRUE(h.qty.isZero()) << "no row for " << h.qty.toString();
                continue;
            }
            EXPECT_EQ(row->second.first.normalized().toString(), h.qty.normalized().toString());
            if (h.qty.sign() <= 0) continue;
            ASSERT_TRUE(row->second.second.has_value());
            const Decimal cost = *row->second.second;
            EXPECT_TRUE(h.lowest <= cost && cost <= h.highest)
                << "cost " << cost.toString() << " outside " << h.lowest.toString() << " .. "
                << h.highest.toString();
        }
    }

    std::mt19937 random_;
    std::map<Key, Held> held_;
    Decimal cameIn_, wentOut_, slack_;
};

TEST_F(ApprovalValueProperty, AMoveInsideTheChainMakesNoValue) {
    for (unsigned run = 1; run <= 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        random_.seed(run);
        clock_.set(testing::at("2026-01-02 09:00:00"));
        seed();
        for (int serial = 1; serial <= 150; ++serial) {
            ASSERT_NO_FATAL_FAILURE(oneDocument(static_cast<int>(run) * 1000 + serial));
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace host::app
