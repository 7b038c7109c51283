// The collection passes and the carry-forward: the values collected before
// the sharing, on one fixture with every movement letter.
#include <gtest/gtest.h>

#include "supplier/sup_allot.h"
#include "tests/supplier/sup_fixture.h"

namespace supplier::testing {
namespace {

class SupCollect : public SupFixture {
  protected:
    void SetUp() override {
        SupFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Receipts and returns of S001 (flow supplier); one of S002 of S001's item.
        flow("A", "+", "B1", "S001", "I001", "2026-11-01 00:00:00", "10", "2", "0", "20");
        flow("A", "+", "B1", "S001", "I001", "2026-11-30 23:59:59", "5", "2.2", "0", "11");
        flow("A", "+", "B1", "S001", "I001", "2026-12-01 00:00:00", "99", "2", "0", "198");
        flow("F", "-", "B1", "S001", "I001", "2026-11-05 10:00:00", "2", "2", "0", "4");
        flow("A", "+", "B1", "S002", "I002", "2026-11-05 10:00:00", "8", "5", "0", "40");
        flow("A", "+", "B1", "S001", "I003", "2026-11-05 10:00:00", "6", "4", "0", "24");
        flow("F", "-", "B2", "S001", "I002", "2026-11-06 10:00:00", "1", "5", "0", "5");
        flow("A", "+", "B1", "S001", "I'Q", "2026-11-06 10:00:00", "3", "1", "0", "3");
        // Gift and other receipts (documents, by the item's main supplier).
        document("EI000001", "E", "+", "B1", "S002", "1", "2026-11-07 09:00:00", "I001", "3", "0",
                 "0");
        document("OI000001", "O", "+", "B1", "S001", "1", "2026-11-07 09:00:00", "I001", "1", "2",
                 "2");
        document("OI000002", "O", "+", "B1", "S001", "0", "2026-11-07 09:00:00", "I001", "100", "2",
                 "200");
        document("EI000002", "E", "+", "B1", "S001", "1", "2026-11-07 09:00:00", "I003", "50", "0",
                 "0");
        // Sales: point of sale, wholesale, customer returns.
        flow("S", "-", "B1", "", "I001", "2026-11-08 10:00:00", "2", "0", "5", "0");
        flow("S", "-", "B1", "", "I001", "2026-11-08 11:00:00", "3", "0", "8", "0");
        flow("S", "-", "B1", "", "I003", "2026-11-08 11:00:00", "7", "0", "6", "42");
        flow("S", "-", "B2", "", "I002", "2026-11-08 11:00:00", "4", "0", "2.5", "10");
        flow("S", "-", "B2", "", "I002", "2026-11-08 12:00:00", "-4", "0", "2", "-8");
        wholesale("SS000001", "B1", "1", "2026-11-09 10:00:00", "I001", "4", "40");
        wholesale("SS000002", "B1", "0", "2026-11-09 10:00:00", "I001", "50", "500");
        document("RI000001", "D", "+", "B1", "C001", "1", "2026-11-10 10:00:00", "I001", "1", "7",
                 "99");
        document("RI000002", "D", "+", "B1", "C001", "0", "2026-11-10 10:00:00", "I001", "9", "7",
                 "63");
        // Other issues, stock checks, transfers (by the item's main supplier).
        flow("K", "-", "B1", "", "I001", "2026-11-11 10:00:00", "3", "0", "0", "0");
        flow("J", "+", "B1", "", "I001", "2026-11-11 10:00:00", "2", "0", "0", "0");
        flow("O", "-", "B1", "", "I001", "2026-11-11 10:00:00", "1", "0", "0", "0");
        flow("O", "+", "B1", "", "I001", "2026-11-11 10:00:00", "100", "0", "0", "0");
        flow("P", "+", "B1", "", "I001", "2026-11-12 10:00:00", "-4", "0", "0", "0");
        flow("P", "+", "B1", "", "I001", "2026-11-12 11:00:00", "1", "0", "0", "0");
        flow("G", "-", "B1", "", "I001", "2026-11-13 10:00:00", "10", "0", "0", "0");
        flow("G", "+", "B2", "", "I001", "2026-11-13 10:00:00", "10", "0", "0", "0");
        flow("G", nullptr, "B3", "", "I001", "2026-11-13 10:00:00", "2", "0", "0", "0");
        // The previous period's stored rows.
        stored("202610", "S001", "B1", "I001", "7", "14", "2");
        stored("202610", "S001", "B3", "I002", "-4", "-20", "5");
        stored("202610", "S001", "B4", "I002", "0", "5", "5");
        stored("202610", "S001", "B5", "GONE", "3", "3", "1");
        stored("202610", "S002", "B1", "I003", "9", "36", "4");
    }
};

// Every letter's contribution, one result row per warehouse and item.
TEST_F(SupCollect, CollectsEveryLetterBeforeSharing) {
    SupResults results = collect({"S001"});
    const SupResult& r = results.at("S001");
    struct Case {
        const char* branch;
        const char* item;
        const char* in_qty;
        const char* in_amt;
        const char* rtn_qty;
        const char* rtn_amt;
        const char* other1_qty;
        const char* out_qty;
        const char* out_amt;
        const char* out_price;
        const char* other1_amt;
        const char* other2_qty;
        const char* other2_amt;
        const char* init_qty;
        const char* init_amt;
        const char* avg_inprice;
        const char* settle_qty;
        const char* memo;
    } cases[] = {
        // 10 + 5 received (the 99 is after the range); sales 5 + 4 less 1 returned at 7.
        {"B1", "I001", "15", "31", "-2", "-4", "4", "8", "67", "8.2222", "6", "-3", "10", "7", "14",
         "2", "0", "S001"},
        {"B1", "I003", "6", "24", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
         "S001"},
        {"B2", "I002", "0", "0", "-1", "-5", "0", "0", "2", "0", "0", "0", "0", "0", "0", "0", "0",
         "S001"},
        {"B1", "I'Q", "3", "3", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
         "S001"},
        {"B2", "I001", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-10", "0", "0", "0", "0",
         "null"},
        {"B3", "I001", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "2", "0", "0", "0", "0",
         "null"},
        {"B3", "I002", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-4", "-20", "5",
         "-4", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.branch) + "/" + c.item);
        const SupRow* row = SupFixture::row(r, c.branch, c.item);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->sup_no, "S001");
        EXPECT_EQ(row->issue_date, "202611");
        EXPECT_EQ(plain(row->in_qty), c.in_qty);
        EXPECT_EQ(plain(row->in_amt), c.in_amt);
        EXPECT_EQ(plain(row->rtn_qty), c.rtn_qty);
        EXPECT_EQ(plain(row->rtn_amt), c.rtn_amt);
        EXPECT_EQ(plain(row->other1_qty), c.other1_qty);
        EXPECT_EQ(plain(row->out_qty), c.out_qty);
        EXPECT_EQ(plain(row->out_amt), c.out_amt);
        EXPECT_EQ(plain(row->out_price), c.out_price);
        EXPECT_EQ(plain(row->other1_amt), c.other1_amt);
        EXPECT_EQ(plain(row->other2_qty), c.other2_qty);
        EXPECT_EQ(plain(row->other2_amt), c.other2_amt);
        EXPECT_EQ(plain(row->init_qty), c.init_qty);
        EXPECT_EQ(plain(row->init_amt), c.init_amt);
        EXPECT_EQ(plain(row->avg_inprice), c.avg_inprice);
        EXPECT_EQ(plain(row->settle_qty), c.settle_qty);
        EXPECT_EQ(plain(row->memo), c.memo);
        EXPECT_EQ(plain(row->other1), "0");
        EXPECT_EQ(row->flag, "0");
    }
    // No row for other suppliers' items (I002 at B1 was received from S002
    // and never sold), a zero closing quantity, or an item gone from the master.
    EXPECT_EQ(SupFixture::row(r, "B1", "I002"), nullptr);
    EXPECT_EQ(SupFixture::row(r, "B4", "I002"), nullptr);
    EXPECT_EQ(SupFixture::row(r, "B5", "GONE"), nullptr);
    EXPECT_EQ(r.size(), std::size(cases));
}

TEST_F(SupCollect, CarriedRowTakesTheRunsDates) {
    SupResults results = collect({"S001"});
    const SupRow* carried = SupFixture::row(results.at("S001"), "B3", "I002");
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(plain(carried->start_date), "2026-11-01");
    EXPECT_EQ(plain(carried->end_date), "2026-11-30");
    EXPECT_EQ(plain(carried->settle_amt), "-20");
}

// The zero-price rule of cbx_pi on receipts, returns, point-of-sale and
// wholesale; gift receipts and customer returns always count.
TEST_F(SupCollect, ZeroPriceRowsSkippedUnderCbxPi) {
    flow("A", "+", "B9", "S001", "I001", "2026-11-02 00:00:00", "10", "0", "0", "0");
    flow("A", "+", "B9", "S001", "I001", "2026-11-02 00:00:00", "4", "3", "0", "0");
    flow("F", "-", "B9", "S001", "I001", "2026-11-02 00:00:00", "1", "0", "0", "2");
    flow("S", "-", "B9", "", "I001", "2026-11-02 00:00:00", "5", "0", "0", "0");
    flow("S", "-", "B9", "", "I001", "2026-11-02 00:00:00", "0", "0", "9", "0");
    wholesale("SS000009", "B9", "1", "2026-11-02 00:00:00", "I001", "3", "0");
    document("EI000009", "E", "+", "B9", "S001", "1", "2026-11-02 00:00:00", "I001", "2", "0", "0");
    document("RI000009", "D", "+", "B9", "C001", "1", "2026-11-02 00:00:00", "I001", "1", "0", "0");
    struct Case {
        bool cbx_pi;
        const char* in_qty;
        const char* rtn_qty;
        const char* out_qty;
        const char* other1_qty;
        size_t layers;
    } cases[] = {{false, "14", "-1", "7", "2", 4}, {true, "0", "0", "-1", "2", 1}};
    for (const Case& c : cases) {
        SupOptions o;
        o.cbx_pi = c.cbx_pi;
        o.principle = Principle::Fifo;
        settle::Period p = period();
        SupResults results;
        results.emplace("S001", SupResult("S001", p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        ASSERT_OK(engine.collect(p, o, results));
        const SupRow* row = SupFixture::row(results.at("S001"), "B9", "I001");
        ASSERT_NE(row, nullptr) << c.cbx_pi;
        EXPECT_EQ(plain(row->in_qty), c.in_qty) << c.cbx_pi;
        EXPECT_EQ(plain(row->rtn_qty), c.rtn_qty) << c.cbx_pi;
        EXPECT_EQ(plain(row->out_qty), c.out_qty) << c.cbx_pi;
        EXPECT_EQ(plain(row->other1_qty), c.other1_qty) << c.cbx_pi;
        Allotter allotter(*engine.data());
        EXPECT_EQ(allotter.walk(row->key).size(), c.layers) << c.cbx_pi;
    }
}

// The layers of a warehouse and item in the order first in, first out walks
// them: every supplier's opening stock, receipts, returns and gift receipts,
// whoever's run it is.
TEST_F(SupCollect, LayersOfEverySupplierInOneOrder) {
    flow("A", "+", "B1", "S002", "I001", "2026-11-05 10:00:00", "4", "1.8", "0", "7.2",
         "PI000000000009");
    stored("202610", "S002", "B1", "I001", "2", "3", "1.5");
    SupOptions o;
    o.principle = Principle::Fifo;
    for (const char* sup : {"S001", "S002"}) {
        SCOPED_TRACE(sup);
        settle::Period p = period();
        SupResults results;
        results.emplace(sup, SupResult(sup, p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        ASSERT_OK(engine.compute(p, o, results));
        const RunData& data = *engine.data();
        Allotter allotter(data);
        const Code b1 = data.codes->branches.find("B1"), i001 = data.codes->items.find("I001");
        std::string walked;
        for (const Layer& l : allotter.walk(makeKey(b1, i001)))
            walked += data.codes->suppliers.text(l.sup) + " " + plain(l.in_qty) + " " +
                      plain(l.in_amount) + " " + plain(l.sale_qty) + "\n";
        // Openings first (S001 7 at 2, S002 2 at 1.5), then by date and time
        // (the return and S002's receipt of the same moment by document
        // number): the sales of 8 are served by the two openings.
        EXPECT_EQ(walked,
                  "S001 7 2 7\n"
                  "S002 2 1.5 1\n"
                  "S001 10 2 0\n"
                  "S002 4 1.8 0\n"
                  "S001 -2 2 0\n"
                  "S001 3 0 0\n"
                  "S001 5 2.2 0\n");
    }
}

// A supplier number with "_" is compared with "=": the movements of a
// supplier whose number the pattern would match stay out.
TEST_F(SupCollect, SupplierNumberIsNotAPattern) {
    flow("A", "+", "B1", "S_1", "I_1", "2026-11-02 00:00:00", "1", "1", "0", "1");
    flow("A", "+", "B1", "SX1", "IX1", "2026-11-02 00:00:00", "2", "1", "0", "2");
    flow("S", "-", "B1", "", "IX1", "2026-11-03 00:00:00", "1", "0", "2", "2");
    stored("202610", "SX1", "B1", "IX1", "5", "5", "1");
    SupResults results = collect({"S_1"});
    const SupResult& r = results.at("S_1");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].item_no, "I_1");
}

// The all-suppliers run reads each source once and gives every supplier the
// rows its own run gives.
TEST_F(SupCollect, AllSuppliersMatchSingleRuns) {
    SupOptions o;
    o.principle = Principle::Fifo;
    SupResults all = collect({"S001", "S002", "S_1", "SX1"}, o);
    for (const char* sup : {"S001", "S002"}) {
        SupResults one = collect({sup}, o);
        const SupResult& a = all.at(sup);
        const SupResult& b = one.at(sup);
        ASSERT_EQ(a.size(), b.size()) << sup;
        for (size_t i = 0; i < a.size(); ++i) {
            const SupRow* other = SupFixture::row(b, a[i].branch_no.c_str(), a[i].item_no.c_str());
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(plain(a[i].in_qty), plain(other->in_qty));
            EXPECT_EQ(plain(a[i].out_amt), plain(other->out_amt));
            EXPECT_EQ(plain(a[i].init_qty), plain(other->init_qty));
            EXPECT_EQ(plain(a[i].memo), plain(other->memo));
        }
    }
    EXPECT_EQ(plain(SupFixture::row(all.at("S002"), "B1", "I003")->out_qty), "7");
    EXPECT_EQ(plain(SupFixture::row(all.at("S002"), "B1", "I003")->init_qty), "9");
}

// A null quantity makes the column null for the rest of the pass.
TEST_F(SupCollect, NullQuantityStaysNull) {
    flow("K", "-", "B8", "", "I001", "2026-11-02 00:00:00", "1", "0", "0", "0");
    flow("K", "-", "B8", "", "I001", "2026-11-02 01:00:00", nullptr, "0", "0", "0");
    flow("K", "-", "B8", "", "I001", "2026-11-02 02:00:00", "1", "0", "0", "0");
    SupResults results = collect({"S001"});
    EXPECT_EQ(plain(SupFixture::row(results.at("S001"), "B8", "I001")->other1_amt), "null");
}

// A failed read stops the collection with the database's error.
TEST_F(SupCollect, FailedReadStops) {
    settle::Period p = period();
    SupResults results;
    results.emplace("S001", SupResult("S001", "202611"));
    tx_->faults().failNthStatement(3);
    SupEngine engine(*tx_, sourceDefinitions());
    const host::Status collected = engine.collect(p, {}, results);
    EXPECT_FALSE(collected.ok());
    EXPECT_FALSE(collected.message().empty());
}

}  // namespace
}  // namespace supplier::testing
