// Counts month after month, drawn as shops make them: the monthly count of a
// warehouse named with the same batch text again and again ("月盘", typed
// with a blank at its end now and then, or "A区"), one to three sheets a
// month saved and approved through the window in any order on the count's
// day - sheets saved after another's approval, a count left open overnight
// by a sheet still to approve, a missed-items pass - items counted in one
// month and absent in the next, everyday stock movements between the
// months, and now and then a restore after the count.
//
// Whatever was drawn: after every approval each item's stock is the sum of
// its counts on the approved sheets of the month's count (its stock at the
// start of the count when none counted it), never added to the month
// before; the month's "P" rows and its stored differences add up to that
// sum less the stock at the start; the backup holds the stock (quantity and
// cost price) as it stood before the month's count began, whatever was
// approved and locked again since; and a restore brings that stock back. A
// sheet forgotten in an earlier month (left unapproved) is refused when it
// is approved after a later count of its batch began, or after its count was
// restored, and moves nothing.
// The expectations are recomputed here from what was drawn.

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "count_draw.h"
#include "host/services/approval.h"
#include "tests/support/movement_letters.h"

namespace stockcheck::testing {
namespace {

const char* const kItems[] = {"I001", "I002", "I003", "I004", "I005"};
const char* const kBook[] = {"0", "1", "2.5", "7", "20", "100", "-2"};
const char* const kCounts[] = {"0", "1", "2.5", "3", "7", "15"};
const char* const kBatches[] = {"月盘", "月盘", "A区"};

struct Sheet {
    std::string no;
    std::map<std::string, Decimal> counted;  // item -> counted quantity
    bool approved = false;
};

// A sheet left unapproved at the end of its month.
struct Forgotten {
    std::string no, batch;
    bool restored = false;  // its count was restored
};

class CountMonthsProperty : public CountDraw {
  protected:
    CountMonthsProperty() : CountDraw(20260414) {}

    void seedStock() {
        sql("DELETE FROM ic_t_branch_stock; DELETE FROM ic_t_check_bak; DELETE FROM "
            "ic_t_check_master; DELETE FROM ic_t_check_detail; DELETE FROM ic_t_flow;"
            "DELETE FROM sys_t_system;");
        for (const char* item : kItems) {
            if (chance(20)) continue;
            sql(std::string("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, "
                            "cost_price) VALUES ('000001', '") +
                item + "', " + pick(kBook) + ", " + (chance(20) ? "NULL" : "2") + ")");
        }
    }

    // Each item's stock in 000001 (a missing row: none) and cost price, as
    // text.
    std::map<std::string, std::string> stock(const char* table = "ic_t_branch_stock") {
        return stockOf(std::vector<std::string>(std::begin(kItems), std::end(kItems)), "000001",
                       table);
    }

    // The stock moving between two counts: a receipt and a loss approved as
    // the document form approves them.
    void moveStock(int month) {
        sql("UPDATE sys_t_system SET var_value = '0' WHERE var_name = 'pd_stock'");
        const std::string in = "PI" + std::to_string(month);
        const std::string out = "JO" + std::to_string(month);
        sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
            "approve_flag) VALUES ('" +
            in + "', '" + testing_support::letterText(testing_support::movementLetters().receipt) +
            "', '+', '000001', '0'), ('" + out + "', '" +
            testing_support::letterText(testing_support::movementLetters().loss) +
            "', '-', '000001', '0');");
        for (const char* item : kItems) {
            if (chance(50)) continue;
            const bool receipt = chance(60);
            sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price) "
                "VALUES ('" +
                (receipt ? in : out) + "', '" + item + "', " + pick(kCounts) + ", 3)");
        }
        for (const std::string& sheet : {in, out}) {
            const host::Status done = host::services::Approval(*sqlca_, clock_.now(), "0001")
                                          .approve(sheet, "ic_t_inout_store_master");
            ASSERT_TRUE(done.ok()) << done.message();
        }
    }

    // A new sheet of the month's batch (a blank at its end now and then),
    // its items typed in, saved by the save command. `others`: the month's
    // sheets saved before it.
    void saveSheet(Sheet& sheet, const std::string& batch, const std::vector<Sheet>& others) {
        // Asked whether the sheet joins the count met (last month's, or the
        // month's own begun the day before): the month's first sheet begins
        // the month's count, the others join it.
        ui_.alwaysAnswer("", 0);
        ui_.alwaysAnswer("是否把本单归入这次盘点", others.empty() ? 2 : 1);
        auto& f = open("/PD");
        ASSERT_TRUE(f.isOpen());
        header().setItem(1, "other", Value(batch + (chance(30) ? " " : "")));
        sheet.counted = typeDrawnLines(kItems, kCounts);
        if (HasFailure()) return;
        ASSERT_TRUE(f.raiseEvent("ue_save"));
        ASSERT_EQ(f.is_optype, "MOD") << lastMessage();
        sheet.no = f.is_sheetno;
        // The missed-items pass now and then: the items with stock that this
        // month's count has not counted yet (whatever a month before
        // counted) come in at 0.
        if (chance(30)) {
            std::set<std::string> missed;
            for (const char* item : kItems) {
                bool counted = sheet.counted.count(item) > 0;
                for (const Sheet& o : others) counted = counted || o.counted.count(item) > 0;
                if (!counted && !quantity(item).isZero()) missed.insert(item);
            }
            ui_.alwaysAnswer("商品漏盘单据", 1);
            ASSERT_EQ(f.wf_notcheck_item(), 1) << lastMessage();
            std::set<std::string> added;
            for (long r = 1; r <= lines().rowCount(); ++r) {
                const std::string item = lines().getItemString(r, "item_no");
                if (!item.empty() && !sheet.counted.count(item)) added.insert(item);
            }
            EXPECT_EQ(added, missed) << "the missed-items pass";
            for (const std::string& item : added) sheet.counted[item] = Decimal();
            ASSERT_TRUE(f.raiseEvent("ue_save"));
        }
    }

    // The sheet forgotten in an earlier month approved now: refused (its
    // count has ended when the month's count of its batch began, or when
    // its count was restored), nothing moved.
    void approveForgotten(const Forgotten& sheet) {
        const std::map<std::string, std::string> before = stock();
        ui_.clearRecords();
        auto& f = open(sheet.no + "/PD");
        ASSERT_TRUE(f.raiseEvent("ue_approve"));
        EXPECT_FALSE(f.dw_1.marked());
        EXPECT_EQ(lastMessage().rfind("盘点单" + sheet.no + "属于盘点", 0), 0u) << lastMessage();
        EXPECT_EQ(stock(), before) << "a refused approval moved stock";
        ++refusedForgotten_;
    }

    void approveSheet(Sheet& sheet) {
        auto& f = open(sheet.no + "/PD");
        ASSERT_TRUE(f.raiseEvent("ue_approve"));
        ASSERT_TRUE(f.dw_1.marked()) << lastMessage();
        sheet.approved = true;
    }

    // The stock after an approval: the sum of the approved counts, else the
    // stock at the start.
    void expectTheCount(const std::vector<Sheet>& sheets,
                        const std::map<std::string, Decimal>& start) {
        std::map<std::string, Decimal> counted;
        std::set<std::string> any;
        for (const Sheet& s : sheets) {
            if (!s.approved) continue;
            for (const auto& [item, qty] : s.counted) {
                counted[item] = counted[item] + qty;
                any.insert(item);
            }
        }
        std::string vouchers;
        for (const Sheet& s : sheets) vouchers += (vouchers.empty() ? "'" : ", '") + s.no + "'";
        for (const char* item : kItems) {
            SCOPED_TRACE(item);
            const Decimal expected = any.count(item) ? counted[item] : start.at(item);
            EXPECT_EQ(shown(quantity(item)), shown(expected));
            const Decimal booked = any.count(item) ? counted[item] - start.at(item) : Decimal();
            const std::string of = " AND item_no = '" + std::string(item) + "'";
            EXPECT_EQ(
                shown(scalar("SELECT COALESCE(sum(real_qty), 0) FROM ic_t_flow WHERE "
                             "trans_no = '" +
                             testing_support::letterText(testing_support::movementLetters().count) +
                             "' AND voucher_no IN (" + vouchers + ")" + of)
                          .toDecimal()
                          .value_or(Decimal())),
                shown(booked));
            EXPECT_EQ(shown(scalar("SELECT COALESCE(sum(d.balance_qty), 0) FROM "
                                   "ic_t_check_detail d JOIN ic_t_check_master m ON m.sheet_no = "
                                   "d.sheet_no WHERE m.approve_flag = '1' AND m.sheet_no IN (" +
                                   vouchers + ")" + of)
                                .toDecimal()
                                .value_or(Decimal())),
                      shown(booked));
        }
    }

    // One month's count: its sheets saved and approved in a drawn order on
    // the count's day (a night in between while a sheet waits).
    void countMonth(int month) {
        clock_.set(*host::DateTime::parse("2026-0" + std::to_string(month) + "-14 09:00:00"));
        const std::string batch = pick(kBatches);
        SCOPED_TRACE("month " + std::to_string(month) + " batch " + batch);
        std::map<std::string, Decimal> start;
        for (const char* item : kItems) start[item] = quantity(item);
        const std::map<std::string, std::string> before = stock();

        std::vector<Sheet> sheets(1 + rng_() % 3);
        // Events: each sheet saved, then approved, interleaved at random;
        // now and then one sheet is forgotten (never approved this month).
        const bool forgets = chance(25);
        std::vector<size_t> events;
        for (size_t i = 0; i < sheets.size(); ++i) events.insert(events.end(), {i, i});
        if (forgets) events.pop_back();  // the last sheet's approval
        std::shuffle(events.begin(), events.end(), rng_);
        std::vector<bool> saved(sheets.size(), false);
        for (size_t i : events) {
            clock_.advance(600);
            if (!saved[i]) {
                std::vector<Sheet> others;
                for (size_t j = 0; j < sheets.size(); ++j)
                    if (saved[j]) others.push_back(sheets[j]);
                ASSERT_NO_FATAL_FAILURE(saveSheet(sheets[i], batch, others));
                saved[i] = true;
            } else {
                ASSERT_NO_FATAL_FAILURE(approveSheet(sheets[i]));
                expectTheCount(sheets, start);
            }
            // The backup is the stock before the count, whatever happened.
            EXPECT_EQ(stock("ic_t_check_bak"), before) << "the backup is not the stock before";
            if (HasFailure()) return;
            // A sheet still to approve keeps the count open overnight.
            const bool waiting = std::any_of(sheets.begin(), sheets.end(), [&](const Sheet& s) {
                return !s.no.empty() && !s.approved;
            });
            if (waiting && chance(15)) clock_.advance(86400);
        }
        // Last month's forgotten sheet of this batch: this month's count
        // has ended its count.
        for (auto it = forgotten_.begin(); it != forgotten_.end();) {
            if (it->batch != batch && !it->restored) {
                ++it;
                continue;
            }
            ASSERT_NO_FATAL_FAILURE(approveForgotten(*it));
            it = forgotten_.erase(it);
        }
        const bool restores = chance(30);
        if (restores) {
            open("/PD");
            ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
            ASSERT_TRUE(form_->raiseEvent("ue_other3"));
            EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
            EXPECT_EQ(stock(), before) << "the restore did not bring back the stock before";
        }
        if (forgets) forgotten_.push_back({sheets.back().no, batch, restores});
        // A sheet of a count restored is approved no more.
        if (forgets && restores) {
            ASSERT_NO_FATAL_FAILURE(approveForgotten(forgotten_.back()));
            forgotten_.pop_back();
        }
    }

    std::vector<Forgotten> forgotten_;
    int refusedForgotten_ = 0;
};

TEST_F(CountMonthsProperty, EachMonthsCountIsCountedAgainstItsOwnBookStock) {
    for (int trial = 0; trial < 25; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        seedStock();
        forgotten_.clear();
        const int months = 2 + static_cast<int>(rng_() % 2);
        for (int month = 3; month < 3 + months; ++month) {
            if (month > 3) {
                ASSERT_NO_FATAL_FAILURE(moveStock(trial * 10 + month));
            }
            ASSERT_NO_FATAL_FAILURE(countMonth(month));
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(refusedForgotten_, 0) << "no forgotten sheet was approved late";
}

}  // namespace
}  // namespace stockcheck::testing
