// The count over a batch, drawn as operators make it: one to four sheets of
// one warehouse and batch, items counted on several sheets and twice on one
// sheet (as older data holds them), everyday quantities, a missed-items pass
// on one sheet or on two sheets at the same moment, the sheets approved in
// any order through the window, some left unapproved. Whatever was drawn,
// each item counted on an approved sheet ends at the sum of its counts there,
// the batch's "P" rows add up to that sum less the book stock, and so do the
// stored differences of the approved lines; an item no approved sheet counted
// keeps its book stock. The expectation is recomputed here from what was
// drawn, line by line.

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "tests/support/movement_letters.h"

namespace stockcheck::testing {
namespace {

const char* const kItems[] = {"I001", "I002", "I003", "I004", "I005", "I006"};
// Book stock as warehouses hold it, a negative one included.
const char* const kBook[] = {"0", "1", "2.5", "0.05", "6", "12", "100", "-2"};
const char* const kCounts[] = {"0", "1", "2.5", "0.05", "3", "7", "12"};

struct DrawnLine {
    std::string item;
    Decimal counted;
};

struct DrawnSheet {
    std::string no;
    std::vector<DrawnLine> lines;
    bool approved = false;
};

std::string shown(const Decimal& d) {
    return d.rounded(4).normalized().toString();
}

std::string padded(int n, size_t width) {
    std::string s = std::to_string(n);
    return std::string(width - std::min(width, s.size()), '0') + s;
}

class CountBatchProperty : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        host_->gvar.gs_prompt_after_save = "1";
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I003', '商品三', 1, 2), ('I004', '商品四', 4, 6), ('I005', '商品五', 0.64, 1.17), "
            "('I006', '商品六', 2.7, 3);");
    }

    template <size_t N>
    const char* pick(const char* const (&choices)[N]) {
        return choices[rng_() % N];
    }

    // Book stock of warehouse 000001 for this trial; an item without a row
    // has none (0).
    std::map<std::string, Decimal> drawBook() {
        std::map<std::string, Decimal> book;
        sql("DELETE FROM ic_t_branch_stock");
        for (const char* item : kItems) {
            book[item] = Decimal();
            if (rng_() % 5 == 0) continue;
            book[item] = dec(pick(kBook));
            sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
                "VALUES ('000001', '" +
                std::string(item) + "', " + book[item].toString() + ", 1)");
        }
        return book;
    }

    // The sheets as stored before anyone approves: each line records the
    // book stock it was counted against.
    std::vector<DrawnSheet> drawSheets(int trial, const std::string& batch,
                                       const std::map<std::string, Decimal>& book) {
        std::vector<DrawnSheet> sheets(1 + rng_() % 4);
        for (size_t s = 0; s < sheets.size(); ++s) {
            DrawnSheet& sheet = sheets[s];
            sheet.no = "PD" + padded(trial, 6) + padded(static_cast<int>(s), 2);
            sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, oper_id, "
                "branch_no, meno, check_date) VALUES ('" +
                sheet.no + "', '0', '2026-03-14 09:00:00', '0001', '000001', '" + batch +
                "', '2026-03-14 09:00:00')");
            const size_t n = 1 + rng_() % 4;
            for (size_t l = 0; l < n; ++l) {
                DrawnLine line{pick(kItems), dec(pick(kCounts))};
                const Decimal stock = book.at(line.item);
                sql("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, "
                    "sale_price, stock_qty, balance_qty) VALUES ('" +
                    sheet.no + "', '" + line.item + "', " + line.counted.toString() + ", 1, 2, " +
                    stock.toString() + ", " + (line.counted - stock).toString() + ")");
                sheet.lines.push_back(line);
            }
        }
        return sheets;
    }

    // The missed-items pass on `count` sheets, all run before any of them is
    // saved (workstations at the same moment), then each saved.
    void passes(std::vector<DrawnSheet>& sheets, const std::map<std::string, Decimal>& book) {
        const size_t count = rng_() % 3;
        if (count == 0 || count > sheets.size()) return;
        std::vector<std::string> missed;
        for (const auto& [item, stock] : book) {
            bool counted = false;
            for (const DrawnSheet& s : sheets)
                for (const DrawnLine& l : s.lines) counted = counted || l.item == item;
            if (!counted && !stock.isZero()) missed.push_back(item);
        }
        std::vector<size_t> order(sheets.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng_);
        order.resize(count);

        std::vector<std::unique_ptr<ic_w_check_form>> windows;
        for (size_t i : order) {
            windows.push_back(std::make_unique<ic_w_check_form>(context_));
            windows.back()->open(host::ui::Message(sheets[i].no + "/PD"));
            ASSERT_TRUE(windows.back()->isOpen()) << lastMessage();
            ASSERT_EQ(windows.back()->wf_notcheck_item(), 1) << lastMessage();
        }
        for (auto& w : windows) ASSERT_EQ(w->wf_save_sheet(), 1) << lastMessage();
        for (size_t i : order)
            for (const std::string& item : missed) sheets[i].lines.push_back({item, Decimal()});
    }

    void approveInAnyOrder(std::vector<DrawnSheet>& sheets) {
        std::vector<size_t> order(sheets.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng_);
        for (size_t i : order) {
            if (rng_() % 6 == 0) continue;  // left unapproved
            SCOPED_TRACE(sheets[i].no);
            auto& f = open(sheets[i].no + "/PD");
            ui_.clearRecords();
            ASSERT_TRUE(f.raiseEvent("ue_approve"));
            ASSERT_TRUE(f.dw_1.marked()) << lastMessage();
            sheets[i].approved = true;
        }
    }

    Decimal number(const std::string& query) {
        const Value v = scalar(query);
        return v.isNull() ? Decimal() : v.toDecimal().value_or(Decimal());
    }

    void expectTheCount(const std::vector<DrawnSheet>& sheets,
                        const std::map<std::string, Decimal>& book, const std::string& batch) {
        std::string vouchers;
        for (const DrawnSheet& s : sheets)
            vouchers += (vouchers.empty() ? "'" : ", '") + s.no + "'";
        for (const DrawnSheet& s : sheets) {
            // The stored lines are the ones drawn (and added by the passes).
            std::vector<std::string> drawn;
            for (const DrawnLine& l : s.lines) drawn.push_back(l.item + "|" + shown(l.counted));
            std::sort(drawn.begin(), drawn.end());
            std::vector<std::string> stored;
            std::vector<Value> row;
            host::db::Cursor cursor = sqlca_->declare(
                "SELECT item_no, real_qty FROM ic_t_check_detail WHERE sheet_no = :sheet");
            ASSERT_EQ(cursor.open({{"sheet", Value(s.no)}}), host::db::kSqlOk);
            while (cursor.fetch(row) == host::db::kSqlOk)
                stored.push_back(plain(row[0]) + "|" + shown(*row[1].toDecimal()));
            cursor.close();
            std::sort(stored.begin(), stored.end());
            EXPECT_EQ(stored, drawn) << s.no;
        }
        for (const char* item : kItems) {
            SCOPED_TRACE(item);
            Decimal counted;
            long approvedLines = 0;
            for (const DrawnSheet& s : sheets) {
                if (!s.approved) continue;
                for (const DrawnLine& l : s.lines) {
                    if (l.item != item) continue;
                    counted = counted + l.counted;
                    ++approvedLines;
                }
            }
            const Decimal bookStock = book.at(item);
            const Decimal expectedStock = approvedLines > 0 ? counted : bookStock;
            const Decimal booked = approvedLines > 0 ? counted - bookStock : Decimal();
            const std::string ofItem = " AND item_no = '" + std::string(item) + "'";
            EXPECT_EQ(shown(number("SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = "
                                   "'000001'" +
                                   ofItem)),
                      shown(expectedStock));
            const std::string flow =
                "FROM ic_t_flow WHERE trans_no = '" +
                testing_support::letterText(testing_support::movementLetters().count) +
                "' AND branch_no = "
                "'000001' AND voucher_no IN (" +
                vouchers + ")" + ofItem;
            EXPECT_EQ(count("SELECT count(*) " + flow), approvedLines);
            EXPECT_EQ(shown(number("SELECT sum(real_qty) " + flow)), shown(booked));
            EXPECT_EQ(count("SELECT count(*) " + flow + " AND (db_no = '-') <> (real_qty < 0)"), 0);
            EXPECT_EQ(shown(number("SELECT sum(d.balance_qty) FROM ic_t_check_detail d JOIN "
                                   "ic_t_check_master m ON m.sheet_no = d.sheet_no WHERE "
                                   "m.approve_flag = '1' AND m.meno = '" +
                                   batch + "' AND d.item_no = '" + item + "'")),
                      shown(booked));
        }
    }

    std::mt19937 rng_{20260314};
};

TEST_F(CountBatchProperty, EachItemEndsAtTheSumOfItsCountsOnTheApprovedSheets) {
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string batch = "B" + std::to_string(trial);
        const std::map<std::string, Decimal> book = drawBook();
        std::vector<DrawnSheet> sheets = drawSheets(trial, batch, book);
        passes(sheets, book);
        if (HasFatalFailure()) return;
        approveInAnyOrder(sheets);
        if (HasFatalFailure()) return;
        expectTheCount(sheets, book, batch);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace stockcheck::testing
