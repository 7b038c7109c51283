// Property: whatever documents and count sheets are approved, in whatever
// order, over three warehouses, with the stock backed up and restored now and
// then, branch stock equals the stock flow plus what was there before (or
// restored), each warehouse's cost price lies between the lowest and highest
// cost at which the pieces it holds came in, a known cost price never becomes
// unknown (nor 0 but by goods that came in at 0), and a restore brings back
// every row's quantity and cost price as backed up when only the count's own
// sheets moved its warehouse since, and is refused when another document did.
//
// The model keeps, per warehouse and item, the costs of the arrivals since
// its stock was last not above 0 (and the cost it started with, when known
// and its stock was above 0); an arrival's cost is the one the goods came
// with: a receipt's line price, an other receipt's or a count gain's line
// price when above 0, a transfer's the sender's cost at that moment. Goods
// without a cost of their own (a customer return, whose price is the
// customer's; a transfer from unknown cost; a line without a price) come in
// at the warehouse's own known cost, else the item's purchase price when
// above 0, else at no known cost, which leaves the cost free to be unknown.
// Customers pay more than the purchase price, and their price never shows
// in a cost.
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "app_fixture.h"
#include "host/services/approval.h"
#include "stockcheck/branch_stock_restore.h"
#include "stockcheck/count_backup.h"
#include "stockcheck/count_records.h"

namespace host::app {
namespace {

using testing::AppTest;
using testing::dec;

constexpr const char* kWarehouses[] = {"000001", "000002", "000003"};
constexpr const char* kItems[] = {"I1", "I2", "I3", "I4"};
// The items' purchase prices (bi_t_item_info.price): I2 has none, I3 0.
constexpr const char* kItemPrices[] = {"2.7", "NULL", "0", "5"};
constexpr const char* kPrices[] = {"0.05", "0.64", "1.17", "2.7", "4.5",
                                   "4.8",  "5",    "1",    "2",   "10"};
constexpr const char* kQuantities[] = {"1", "2", "3", "5", "12", "24", "0.5", "1.5"};
// What customers pay: above every purchase price.
constexpr const char* kCustomerPrices[] = {"6", "9", "12.5"};
constexpr const char* kKinds[] = {"PI", "GI", "RO", "RI", "JO", "KO", "OO+", "OO-", "IO", "PD"};

using Key = std::pair<std::string, std::string>;  // warehouse, item

// What the model knows of the pieces a warehouse holds of an item.
struct Held {
    Decimal qty;
    std::vector<Decimal> prices;  // of the pieces that came in since stock was last not above 0
    bool unknownPrice = false;    // some of them came in at no known price
};

struct DocLine {
    std::string item;
    Decimal qty;                   // a count line: the counted quantity
    Decimal book;                  // a count line: the book stock it recorded
    std::optional<Decimal> price;  // nullopt: stored as null
};

class ApprovalCostProperty : public AppTest {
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

    std::optional<Decimal> itemPrice(const std::string& item) {
        for (size_t i = 0; i < std::size(kItems); ++i)
            if (item == kItems[i] && std::string(kItemPrices[i]) != "NULL")
                return dec(kItemPrices[i]);
        return std::nullopt;
    }

    // Rows of a random branch stock, some missing, some of unknown cost.
    void seed() {
        sql("DELETE FROM ic_t_branch_stock; DELETE FROM ic_t_flow; DELETE FROM ic_t_check_bak; "
            "DELETE FROM ic_t_check_count; DELETE FROM ic_t_check_master;");
        held_.clear();
        seeded_.clear();
        backedUp_ = false;
        flowFrom_.clear();
        constexpr const char* kSeedQty[] = {"-2", "0", "3", "10", "24"};
        constexpr const char* kSeedCost[] = {"NULL", "0", "0.64", "2.7", "4.8"};
        for (const char* w : kWarehouses) {
            for (const char* item : kItems) {
                if (chance(40)) continue;
                const char* qty = pick(kSeedQty);
                const char* cost = pick(kSeedCost);
                sql(std::string("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, "
                                "cost_price) VALUES ('") +
                    w + "', '" + item + "', " + qty + ", " + cost + ")");
                Held& h = held_[{w, item}];
                h.qty = dec(qty);
                seeded_[{w, item}] = h.qty;
                if (h.qty.sign() <= 0) continue;
                if (std::string(cost) == "NULL")
                    h.unknownPrice = true;
                else
                    h.prices.push_back(dec(cost));
            }
        }
    }

    std::optional<Decimal> storedCost(const std::string& w, const std::string& item) {
        const Value v =
            scalar("SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = :b AND item_no = :i",
                   {{"b", Value(w)}, {"i", Value(item)}});
        return v.isNull() ? std::nullopt : v.toDecimal();
    }

    // The model's movement of `delta` pieces, those coming in at `price`.
    void moveModel(const Key& key, const Decimal& delta, const std::optional<Decimal>& price) {
        Held& h = held_[key];
        if (delta.sign() > 0) {
            if (price && price->isZero()) arrivedAtZero_.insert(key);
            if (price)
                h.prices.push_back(*price);
            else
                h.unknownPrice = true;
        }
        h.qty += delta;
        if (h.qty.sign() <= 0) h = Held{h.qty, {}, false};
    }

    // The cost of goods without one of their own coming into `key`: the
    // warehouse's known cost, else the item's purchase price when above 0.
    std::optional<Decimal> ownCost(const Key& key) {
        if (std::optional<Decimal> known = storedCost(key.first, key.second)) return known;
        const std::optional<Decimal> item = itemPrice(key.second);
        return item && item->sign() > 0 ? item : std::nullopt;
    }
    // A line price that is a cost (above 0), else as ownCost.
    std::optional<Decimal> lineCost(const DocLine& l, const Key& key) {
        if (l.price && l.price->sign() > 0) return l.price;
        return ownCost(key);
    }

    std::vector<DocLine> lines(bool count, const std::string& w, const std::string& kind) {
        std::vector<DocLine> out;
        const int n = std::uniform_int_distribution<int>(1, 3)(random_);
        for (int i = 0; i < n; ++i) {
            DocLine l{pick(kItems), dec(pick(kQuantities)), Decimal(), dec(pick(kPrices))};
            // A count sheet holds an item once (the count form adds a repeat
            // to its first line).
            if (count && std::any_of(out.begin(), out.end(),
                                     [&](const DocLine& o) { return o.item == l.item; }))
                continue;
            if (kind == "RI" && chance(70)) l.price = dec(pick(kCustomerPrices));
            if (chance(10)) l.price = std::nullopt;
            if (chance(10)) l.price = Decimal();
            if (count) {
                constexpr const char* kCounted[] = {"0", "1", "2", "5", "10", "12"};
                l.qty = dec(pick(kCounted));
                l.book = held_[{w, l.item}].qty + (chance(20) ? Decimal(1) : Decimal());
            }
            out.push_back(l);
        }
        return out;
    }

    std::string priceText(const std::optional<Decimal>& p) {
        return p ? p->toString() : std::string("NULL");
    }

    // Stores one random document (or count sheet), moves the model and
    // approves it.
    void oneDocument(int serial) {
        const std::string kind = pick(kKinds);
        const std::string w = pick(kWarehouses);
        std::string to = pick(kWarehouses);
        while (to == w) to = pick(kWarehouses);
        const std::string sheet = kind.substr(0, 2) + std::to_string(serial);
        SCOPED_TRACE(sheet + " " + kind + " at " + w + (kind == "IO" ? " to " + to : ""));
        const bool count = kind == "PD";
        std::vector<DocLine> ls = lines(count, w, kind);
        if (kind == "GI")
            for (DocLine& l : ls) l.price = Decimal();  // a gift is priced 0

        std::string text;
        if (count) {
            // A count sheet of the warehouse's count under way, if any.
            text =
                "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, count_no) "
                "VALUES ('" +
                sheet + "', '0', '" + w + "', " + (backedUp_ ? "'" + countOf(w) + "'" : "NULL") +
                ");";
            for (const DocLine& l : ls)
                text +=
                    "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
                    "in_price, sale_price) VALUES ('" +
                    sheet + "', '" + l.item + "', " + l.qty.toString() + ", " + l.book.toString() +
                    ", " + priceText(l.price) + ", 9);";
        } else {
            const char* letter[] = {"A", "E", "F", "D", "J", "K", "O", "O", "G"};
            const size_t k = static_cast<size_t>(
                std::find(std::begin(kKinds), std::end(kKinds), kind) - std::begin(kKinds));
            const std::string db =
                kind == "OO-" || kind == "RO" || kind == "JO" || kind == "KO" ? "-" : "+";
            text =
                "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
                "d_branch_no, supcust_no, approve_flag) VALUES ('" +
                sheet + "', '" + letter[k] + "', '" + db + "', '" + w + "', '" +
                (kind == "IO" ? to : "") + "', 'S001', '0');";
            for (const DocLine& l : ls)
                text +=
                    "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
                    "valid_price, orgi_price) VALUES ('" +
                    sheet + "', '" + l.item + "', " + l.qty.toString() + ", " + priceText(l.price) +
                    ", 9);";
        }
        sql(text);

        // The model, line by line, from the costs as they stand before the
        // document (a transfer's sender's among them).
        for (const DocLine& l : ls) {
            const Key here{w, l.item};
            if (count) {
                const Decimal diff = l.qty - l.book;
                moveModel(here, diff, diff.sign() > 0 ? lineCost(l, here) : std::nullopt);
            } else if (kind == "PI" || kind == "GI") {
                moveModel(here, l.qty, l.price ? l.price : ownCost(here));
            } else if (kind == "RI") {
                moveModel(here, l.qty, ownCost(here));
            } else if (kind == "OO+") {
                moveModel(here, l.qty, lineCost(l, here));
            } else if (kind == "IO") {
                const std::optional<Decimal> sender = storedCost(w, l.item);
                const Key there{to, l.item};
                const std::optional<Decimal> arriving = sender ? sender : ownCost(there);
                moveModel(here, -l.qty, std::nullopt);
                moveModel(there, l.qty, arriving);
            } else {
                moveModel(here, -l.qty, std::nullopt);
            }
        }
        // Another document than the count's own sheets moved the stock.
        if (!count) {
            touched_.insert(w);
            if (kind == "IO") touched_.insert(to);
        }
        const std::map<Key, std::optional<Decimal>> before = costs();
        const Status done =
            services::Approval(*sqlca_, clock_.now(), "0001")
                .approve(sheet, count ? "ic_t_check_master" : "ic_t_inout_store_master");
        ASSERT_TRUE(done.ok()) << done.message();
        expectKnownCostsKept(before);
        arrivedAtZero_.clear();
    }

    // Every row's cost price (nullopt: unknown).
    std::map<Key, std::optional<Decimal>> costs() {
        std::map<Key, std::optional<Decimal>> out;
        db::Cursor c =
            sqlca_->declare("SELECT branch_no, item_no, cost_price FROM ic_t_branch_stock");
        EXPECT_EQ(c.open(), db::kSqlOk);
        std::vector<Value> r;
        while (c.fetch(r) == db::kSqlOk)
            out[{r[0].toString(), r[1].toString()}] =
                r[2].isNull() ? std::nullopt : r[2].toDecimal();
        c.close();
        return out;
    }

    // A known cost price stays known; it becomes 0 only by goods that came
    // in at 0.
    void expectKnownCostsKept(const std::map<Key, std::optional<Decimal>>& before) {
        const std::map<Key, std::optional<Decimal>> after = costs();
        for (const auto& [key, cost] : before) {
            if (!cost) continue;
            SCOPED_TRACE(key.first + "/" + key.second + " at " + cost->toString());
            const auto now = after.find(key);
            ASSERT_NE(now, after.end());
            ASSERT_TRUE(now->second.has_value()) << "a known cost became unknown";
            if (now->second->isZero() && !cost->isZero()) {
                EXPECT_TRUE(arrivedAtZero_.count(key)) << "a cost became 0 with nothing at 0";
            }
        }
    }

    // Each warehouse's count: begun by its first sheet, the next day.
    static std::string countOf(const std::string& w) { return "PDBAK" + w; }

    // Backs the stock up as a count of each warehouse beginning the next day
    // does (the approvals of today's count sheets left behind), the model
    // with it.
    void backUp() {
        clock_.set(clock_.now().addSeconds(86400));
        db::UnitOfWork unit(*sqlca_);
        ASSERT_TRUE(unit.started());
        for (const char* w : kWarehouses) {
            sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, count_no) "
                "VALUES ('" +
                countOf(w) + "', '0', '" + w + "', '" + countOf(w) + "') ON CONFLICT DO NOTHING");
            ASSERT_TRUE(stockcheck::CountRecords(*sqlca_)
                            .begin(countOf(w), Value(w), Value(), Value(clock_.now()))
                            .ok());
            ASSERT_TRUE(stockcheck::CountBackup(*sqlca_).take(countOf(w), w, clock_.now()).ok());
        }
        ASSERT_TRUE(unit.commit().ok());
        backup_ = held_;
        backedUpCosts_ = costs();
        backedUp_ = true;
        touched_.clear();
        undone_.clear();
    }

    // Undoes each warehouse's count: refused where another document moved
    // its stock since the backup; elsewhere the warehouse's rows are the
    // backed-up ones, and its flow counts again from here.
    void restore() {
        if (!backedUp_) return;
        const int64_t last =
            scalar("SELECT COALESCE(max(sheet_no), 0) FROM ic_t_flow").toInteger().value_or(0);
        for (const char* w : kWarehouses) {
            SCOPED_TRACE(std::string("restore of ") + w);
            const std::map<Key, std::optional<Decimal>> before = costs();
            const Status restored =
                stockcheck::BranchStockRestore(*sqlca_).run(w, countOf(w), clock_.now());
            if (undone_.count(w)) {
                // A count is undone once.
                EXPECT_TRUE(restored.isRefusal()) << "a count was restored twice";
                EXPECT_NE(restored.message().find("不能再次恢复"), std::string::npos)
                    << restored.message();
                EXPECT_EQ(costs(), before);
                continue;
            }
            auto ofWarehouse = [&](const std::map<Key, std::optional<Decimal>>& all) {
                std::map<Key, std::optional<Decimal>> out;
                for (const auto& [key, cost] : all)
                    if (key.first == w) out[key] = cost;
                return out;
            };
            if (touched_.count(w)) {
                EXPECT_TRUE(restored.isRefusal()) << "a restore undid another document";
                EXPECT_NE(restored.message().find("恢复库存会撤销它们"), std::string::npos)
                    << restored.message();
                EXPECT_EQ(costs(), before);
                ++refusedRestores_;
                continue;
            }
            ASSERT_TRUE(restored.ok()) << restored.message() << sqlca_->sqlerrtext();
            ++restores_;
            undone_.insert(w);
            EXPECT_EQ(ofWarehouse(costs()), ofWarehouse(backedUpCosts_))
                << "a row's cost price was not restored";
            for (auto it = held_.begin(); it != held_.end();)
                it = it->first.first == w ? held_.erase(it) : std::next(it);
            for (auto it = seeded_.begin(); it != seeded_.end();)
                it = it->first.first == w ? seeded_.erase(it) : std::next(it);
            for (const auto& [key, held] : backup_)
                if (key.first == w) held_[key] = held;
            for (const auto& [key, cost] : backedUpCosts_)
                if (key.first == w) seeded_[key] = backup_[key].qty;
            flowFrom_[w] = last;
        }
    }

    // Stock equals the seed (or what was restored) plus the flow since,
    // summed here row by row.
    void expectStockIsTheFlow() {
        std::map<Key, Decimal> flowed = seeded_;
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no, item_no, trans_no, db_no, real_qty, sheet_no FROM ic_t_flow");
        ASSERT_EQ(c.open(), db::kSqlOk);
        std::vector<Value> r;
        while (c.fetch(r) == db::kSqlOk) {
            if (r[5].toInteger().value_or(0) <= flowFrom_[r[0].toString()]) continue;
            const Decimal q = r[4].toDecimal().value_or(Decimal());
            const bool signedQty = r[2].toString() == "P";
            flowed[{r[0].toString(), r[1].toString()}] +=
                signedQty || r[3].toString() == "+" ? q : -q;
        }
        c.close();
        for (const auto& [key, qty] : flowed) {
            const Value stored = scalar(
                "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = :b AND item_no = :i",
                {{"b", Value(key.first)}, {"i", Value(key.second)}});
            EXPECT_EQ(stored.toDecimal().value_or(Decimal(-999999)).normalized().toString(),
                      qty.rounded(4).normalized().toString())
                << key.first << "/" << key.second;
            EXPECT_EQ(held_[key].qty.normalized().toString(), qty.normalized().toString())
                << key.first << "/" << key.second;
        }
    }

    // Each cost price of stock above 0 lies within the prices its pieces
    // came in at; it is unknown only where some came in at no known price.
    void expectCostsWithinTheirPrices() {
        for (const auto& [key, h] : held_) {
            if (h.qty.sign() <= 0) continue;
            SCOPED_TRACE(key.first + "/" + key.second + " holding " + h.qty.toString());
            const std::optional<Decimal> cost = storedCost(key.first, key.second);
            if (!cost) {
                EXPECT_TRUE(h.unknownPrice) << "cost unknown although every piece had a price";
                continue;
            }
            ASSERT_FALSE(h.prices.empty()) << "cost " << cost->toString() << " of no price";
            const auto [low, high] = std::minmax_element(h.prices.begin(), h.prices.end());
            EXPECT_TRUE(*low <= *cost && *cost <= *high)
                << "cost " << cost->toString() << " outside " << low->toString() << " .. "
                << high->toString();
        }
    }

    std::mt19937 random_;
    std::map<Key, Held> held_;
    std::map<Key, Decimal> seeded_;
    // The backup, as the model and as the rows' cost prices held it.
    std::map<Key, Held> backup_;
    std::map<Key, std::optional<Decimal>> backedUpCosts_;
    bool backedUp_ = false;
    // The rows goods came into at a cost of 0 by the document being approved.
    std::set<Key> arrivedAtZero_;
    // Per warehouse, the flow counts from the row after this one.
    std::map<std::string, int64_t> flowFrom_;
    // The warehouses another document than their count's sheets moved since
    // the backup.
    std::set<std::string> touched_;
    // The warehouses whose count the restore has undone since the backup.
    std::set<std::string> undone_;
    int restores_ = 0, refusedRestores_ = 0;
};

TEST_F(ApprovalCostProperty, StockIsTheFlowAndCostsLieWithinTheirPrices) {
    for (unsigned run = 1; run <= 12; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        random_.seed(run);
        seed();
        for (int serial = 1; serial <= 60; ++serial) {
            if (chance(8)) {
                ASSERT_NO_FATAL_FAILURE(backUp());
            }
            if (chance(6)) {
                ASSERT_NO_FATAL_FAILURE(restore());
            }
            ASSERT_NO_FATAL_FAILURE(oneDocument(static_cast<int>(run) * 1000 + serial));
            expectStockIsTheFlow();
            expectCostsWithinTheirPrices();
            if (HasFailure()) return;
        }
    }
    // Both ends of the restore were met.
    EXPECT_GT(restores_, 0);
    EXPECT_GT(refusedRestores_, 0);
}

}  // namespace
}  // namespace host::app
