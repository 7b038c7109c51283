// Counts as shops make them over several months, with restores: the monthly
// "月盘" of warehouse 000001 (its first sheet asked about last month's count
// and beginning a new one, now and then joining it), sheets forgotten
// unapproved and approved later - after a later count of their batch began,
// or after their count was restored - a count continued the next morning
// (asked, and answered both ways), 锁库 inside a count, a spot check "抽盘"
// open beside the monthly count and approved after its backup, receipts and
// losses approved before and after a count began, missed-items passes, and a
// restore now and then.
//
// Whatever was drawn:
//   - the operator is asked exactly when the sheet would join a count begun
//     on another day or one holding an unapproved sheet of an earlier day
//     (never about a count the restore undid: the sheet begins a new one),
//     and the sheet stands in the count the answer chose;
//   - a sheet of a count that has ended (a later count of its batch begun,
//     or the count restored) is refused at its approval, naming its count,
//     and nothing moves;
//   - after an approval, each item counted in that count ends at the sum of
//     its counts there, wherever nothing else moved it since it was first
//     counted in the count;
//   - the missed-items pass offers what the count, not the batch ever, left
//     uncounted;
//   - a restore undoes the latest count of the warehouse: its stock and cost
//     price back as they were before that count when nothing but the count's
//     own sheets moved it since, the other warehouse untouched; refused
//     naming the documents, in their order, when something else did; a count
//     restored is not restored again;
//   - stock equals the seed plus the stock flow wherever no restore was made
//     (from a restore on, the restored stock plus the flow since).
// The expectations are recomputed here from what was drawn.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "count_draw.h"
#include "host/services/approval.h"
#include "tests/support/movement_letters.h"

namespace stockcheck::testing {
namespace {

const char* const kItems[] = {"I001", "I002", "I003", "I004"};
const char* const kBook[] = {"0", "2", "7.5", "20", "100", "-3"};
const char* const kCounts[] = {"0", "1", "2.5", "6", "15"};
constexpr const char* kJoinQuestion = "是否把本单归入这次盘点";

struct ModelCount;
struct ModelSheet {
    std::string no;
    host::Date day;
    ModelCount* count = nullptr;
    std::map<std::string, Decimal> lines;  // item -> counted
    bool approved = false;
};
struct ModelCount {
    std::string no, batch;
    host::Date began;
    std::vector<ModelSheet*> sheets;
    std::map<std::string, std::string> before;  // 000001's stock and cost as it began
    std::vector<std::string> movedAfter;        // other documents that moved 000001 since
    std::map<std::string, Decimal> counted;     // the approved counts, per item
    std::set<std::string> moved;                // items something else moved since counted
    bool restored = false;
};

class CountRestoreProperty : public CountDraw {
  protected:
    CountRestoreProperty() : CountDraw(20260501) {}

    void at(const std::string& when) { clock_.set(*host::DateTime::parse(when)); }

    void seed() {
        sql("DELETE FROM ic_t_branch_stock; DELETE FROM ic_t_check_bak; DELETE FROM "
            "ic_t_check_count; DELETE FROM ic_t_check_master; DELETE FROM ic_t_check_detail; "
            "DELETE FROM ic_t_flow; DELETE FROM sys_t_system; DELETE FROM sys_t_sheet_no; "
            "DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail;");
        for (const char* branch : {"000001", "000002"}) {
            for (const char* item : kItems) {
                if (chance(20)) continue;
                sql(std::string("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, "
                                "cost_price) VALUES ('") +
                    branch + "', '" + item + "', " + pick(kBook) + ", " +
                    (chance(20) ? "NULL" : "2") + ")");
            }
        }
        sheets_.clear();
        counts_.clear();
        reseed();
    }
    // The flow counts from here, on the stock as it stands.
    void reseed() {
        seeded_ = stockOf("000001");
        seededOther_ = stockOf("000002");
        flowFrom_ =
            scalar("SELECT COALESCE(max(sheet_no), 0) FROM ic_t_flow").toInteger().value_or(0);
    }

    // Each item's stock and cost price in `branch` ("-": no row).
    std::map<std::string, std::string> stockOf(const char* branch) {
        return CountDraw::stockOf(std::vector<std::string>(std::begin(kItems), std::end(kItems)),
                                  branch);
    }

    // Whether the count of `sheet` has ended: a later count of its batch
    // began, or the restore undid it.
    bool ended(const ModelSheet& sheet) {
        return sheet.count->restored || latest(sheet.count->batch) != sheet.count;
    }

    // The latest count of 000001 (of `batch`, when given).
    ModelCount* latest(const std::string& batch = {}) {
        ModelCount* found = nullptr;
        for (const auto& c : counts_) {
            if (!batch.empty() && c->batch != batch) continue;
            if (!found || c->began > found->began ||
                (c->began == found->began && c->no > found->no))
                found = c.get();
        }
        return found;
    }

    // Something other than count `by`'s sheets moved `items` of 000001.
    void moved(const std::string& document, const std::set<std::string>& items,
               const ModelCount* by) {
        for (const auto& c : counts_) {
            if (c.get() == by) continue;
            c->movedAfter.push_back(document);
            for (const ModelSheet* s : c->sheets)
                for (const auto& [item, qty] : s->lines)
                    if (items.count(item)) c->moved.insert(item);
        }
    }

    // A receipt or a loss of `branch`, approved as the document form does,
    // stock unlocked first.
    void document(const char* branch) {
        sql("UPDATE sys_t_system SET var_value = '0' WHERE var_name = 'pd_stock'");
        const bool receipt = chance(60);
        const std::string sheet = (receipt ? "PI" : "JO") + std::to_string(++documents_);
        sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
            "approve_flag) VALUES ('" +
            sheet + "', '" +
            testing_support::letterText(receipt ? testing_support::movementLetters().receipt
                                                : testing_support::movementLetters().loss) +
            "', '" + (receipt ? "+" : "-") + "', '" + branch + "', '0')");
        std::set<std::string> items;
        for (const char* item : kItems) {
            if (chance(50)) continue;
            items.insert(item);
            sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price) "
                "VALUES ('" +
                sheet + "', '" + item + "', " + (chance(50) ? "3" : "1.5") + ", 3)");
        }
        const host::Status done = host::services::Approval(*sqlca_, clock_.now(), "0001")
                                      .approve(sheet, "ic_t_inout_store_master");
        ASSERT_TRUE(done.ok()) << done.message();
        if (!items.empty() && std::string(branch) == "000001") moved(sheet, items, nullptr);
    }

    // A new sheet of `batch` counted now, saved by the save command; the
    // count question answered `join` (or not asked). The sheet stands where
    // the answer put it.
    ModelSheet& saveSheet(const std::string& batch, bool join);
    void missedItems(ModelSheet& sheet);
    void approve(ModelSheet& sheet);
    // One of the sheets still to approve, drawn, approved now.
    void approveForgotten();
    void lock();
    void restore();
    void expectStockIsTheFlow();

    std::vector<std::unique_ptr<ModelSheet>> sheets_;
    std::vector<std::unique_ptr<ModelCount>> counts_;
    std::map<std::string, std::string> seeded_, seededOther_;
    int64_t flowFrom_ = 0;
    int documents_ = 0;
    int asked_ = 0, joined_ = 0, restored_ = 0, refused_ = 0, ended_ = 0, again_ = 0;
};

ModelSheet& CountRestoreProperty::saveSheet(const std::string& batch, bool join) {
    auto sheet = std::make_unique<ModelSheet>();
    sheet->day = clock_.today();
    // The rule: a count of the batch begun another day, or holding an
    // unapproved sheet of an earlier day, is asked about; one the restore
    // undid has ended, and the sheet begins a new count.
    ModelCount* met = latest(batch);
    if (met && met->restored) met = nullptr;
    bool ask = false;
    if (met) {
        ask = met->began != sheet->day;
        for (const ModelSheet* s : met->sheets) ask = ask || (!s->approved && s->day < sheet->day);
    }
    const std::map<std::string, std::string> before = stockOf("000001");
    ui_.alwaysAnswer("", 0);
    ui_.alwaysAnswer(kJoinQuestion, join ? 1 : 2);
    ui_.clearRecords();
    auto& f = open("/PD");
    header().setItem(1, "other", Value(batch + (chance(20) ? "　" : "")));
    sheet->lines = typeDrawnLines(kItems, kCounts);
    EXPECT_TRUE(f.raiseEvent("ue_save"));
    EXPECT_EQ(f.is_optype, "MOD") << lastMessage();
    sheet->no = f.is_sheetno;
    const bool wasAsked = std::any_of(
        ui_.messageBoxes().begin(), ui_.messageBoxes().end(),
        [](const auto& box) { return box.shape.text.find(kJoinQuestion) != std::string::npos; });
    EXPECT_EQ(wasAsked, ask) << "the count question";
    asked_ += ask ? 1 : 0;
    if (met && (!ask || join)) {
        sheet->count = met;
        joined_ += ask ? 1 : 0;
    } else {
        auto count = std::make_unique<ModelCount>();
        count->no = sheet->no;
        count->batch = batch;
        count->began = sheet->day;
        count->before = before;
        sheet->count = count.get();
        counts_.push_back(std::move(count));
    }
    sheet->count->sheets.push_back(sheet.get());
    EXPECT_EQ(text("SELECT count_no FROM ic_t_check_master WHERE sheet_no = '" + sheet->no + "'"),
              sheet->count->no);
    EXPECT_EQ(header().getItemString(1, "count_no"), sheet->count->no);
    sheets_.push_back(std::move(sheet));
    return *sheets_.back();
}

// The pass offers the items with stock that no sheet of the sheet's count
// has counted (whatever another count of the batch counted), at 0.
void CountRestoreProperty::missedItems(ModelSheet& sheet) {
    std::set<std::string> missed;
    for (const char* item : kItems) {
        bool counted = false;
        for (const ModelSheet* s : sheet.count->sheets) counted = counted || s->lines.count(item);
        if (!counted && !quantity(item).isZero()) missed.insert(item);
    }
    ui_.alwaysAnswer("商品漏盘单据", 1);
    ASSERT_EQ(form_->wf_notcheck_item(), 1) << lastMessage();
    std::set<std::string> added;
    for (long r = 1; r <= lines().rowCount(); ++r) {
        const std::string item = lines().getItemString(r, "item_no");
        if (!item.empty() && !sheet.lines.count(item)) added.insert(item);
    }
    EXPECT_EQ(added, missed) << "the missed-items pass";
    for (const std::string& item : added) sheet.lines[item] = Decimal();
    ASSERT_TRUE(form_->raiseEvent("ue_save"));
}

void CountRestoreProperty::approve(ModelSheet& sheet) {
    const std::map<std::string, std::string> before = stockOf("000001");
    ui_.clearRecords();
    auto& f = open(sheet.no + "/PD");
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    if (ended(sheet)) {
        // Refused, naming the sheet and its count; nothing moved.
        ++ended_;
        EXPECT_FALSE(f.dw_1.marked());
        EXPECT_EQ(lastMessage().rfind("盘点单" + sheet.no + "属于盘点" + sheet.count->no, 0), 0u)
            << lastMessage();
        EXPECT_EQ(stockOf("000001"), before) << "a refused approval moved stock";
        EXPECT_EQ(
            text("SELECT approve_flag FROM ic_t_check_master WHERE sheet_no = '" + sheet.no + "'"),
            "0");
        return;
    }
    ASSERT_TRUE(f.dw_1.marked()) << lastMessage();
    sheet.approved = true;
    std::set<std::string> items;
    for (const auto& [item, qty] : sheet.lines) {
        sheet.count->counted[item] += qty;
        items.insert(item);
    }
    moved(sheet.no, items, sheet.count);
    // Stock is what the count counted, where nothing else moved it.
    for (const auto& [item, qty] : sheet.lines) {
        SCOPED_TRACE("count " + sheet.count->no + " item " + item);
        if (!sheet.count->moved.count(item)) {
            EXPECT_EQ(shown(quantity(item)), shown(sheet.count->counted[item]));
        }
    }
}

void CountRestoreProperty::approveForgotten() {
    std::vector<ModelSheet*> waiting;
    for (const auto& s : sheets_)
        if (!s->approved) waiting.push_back(s.get());
    if (waiting.empty()) return;
    approve(*waiting[rng_() % waiting.size()]);
}

void CountRestoreProperty::lock() {
    ui_.alwaysAnswer("是否将系统库存“锁定”", 1);
    auto& f = open("/PD");
    ASSERT_TRUE(f.raiseEvent("ue_pdlock"));
}

void CountRestoreProperty::restore() {
    ModelCount* count = latest();
    if (!count) return;
    const std::map<std::string, std::string> before = stockOf("000001");
    const std::map<std::string, std::string> other = stockOf("000002");
    ui_.clearRecords();
    auto& f = open("/PD");
    // A count undone already is not asked about again.
    if (!count->restored) ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    ASSERT_TRUE(f.raiseEvent("ue_other3"));
    if (count->restored) {
        // Undone once: said so, nothing asked, nothing changed.
        ++again_;
        ASSERT_EQ(ui_.messageBoxes().size(), 1u);
        EXPECT_NE(lastMessage().find(count->no + "（" + count->began.toString() + "开始）已于"),
                  std::string::npos)
            << lastMessage();
        EXPECT_EQ(stockOf("000001"), before);
        return;
    }
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    // The question names the count it undoes.
    EXPECT_NE(ui_.messageBoxes()[0].shape.text.find(count->no + "（" + count->began.toString() +
                                                    "开始）"),
              std::string::npos);
    EXPECT_EQ(stockOf("000002"), other) << "another warehouse was restored";
    if (!count->movedAfter.empty()) {
        ++refused_;
        EXPECT_EQ(stockOf("000001"), before) << "a refused restore changed stock";
        // Every document named, in the order they moved the stock; none of
        // the count's own sheets.
        const std::string told = lastMessage();
        const std::string named = told.substr(std::min(told.find("\r\n"), told.size()));
        size_t from = 0;
        for (const std::string& doc : count->movedAfter) {
            const size_t at = named.find(doc + "（", from);
            ASSERT_NE(at, std::string::npos) << doc << " not named in order: " << told;
            from = at;
        }
        for (const ModelSheet* s : count->sheets)
            EXPECT_EQ(named.find(s->no + "（"), std::string::npos) << s->no << ": " << told;
        return;
    }
    ++restored_;
    count->restored = true;
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(stockOf("000001"), count->before) << "not the stock before the count";
    // The stock moved under every count: no item counts as only counted.
    for (const auto& c : counts_) c->moved.insert(std::begin(kItems), std::end(kItems));
    reseed();
}

void CountRestoreProperty::expectStockIsTheFlow() {
    for (const auto& [branch, seed] :
         {std::pair<const char*, std::map<std::string, std::string>*>{"000001", &seeded_},
          {"000002", &seededOther_}}) {
        for (const char* item : kItems) {
            const std::string s = seed->at(item);
            Decimal expected = s == "-" ? Decimal() : *Decimal::parse(s.substr(0, s.find('@')));
            const std::string of =
                std::string(" WHERE branch_no = '") + branch + "' AND item_no = '" + item + "'";
            expected += scalar(
                            "SELECT COALESCE(sum(CASE WHEN trans_no = 'P' OR db_no = '+' "
                            "THEN real_qty ELSE -real_qty END), 0) FROM ic_t_flow" +
                            of + " AND sheet_no > " + std::to_string(flowFrom_))
                            .toDecimal()
                            .value_or(Decimal());
            const Value stored = scalar("SELECT stock_qty FROM ic_t_branch_stock" + of);
            EXPECT_EQ(shown(stored.toDecimal().value_or(Decimal())), shown(expected))
                << branch << "/" << item << ": stock is not the flow";
        }
    }
}

TEST_F(CountRestoreProperty, EachCountIsTheOperatorsAndARestoreUndoesOnlyIt) {
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        seed();
        ModelSheet* spot = nullptr;  // a spot check still to approve
        for (int month = 1; month <= 4; ++month) {
            const std::string ym = "2026-0" + std::to_string(month);
            SCOPED_TRACE("month " + ym);
            at(ym + "-05 09:00:00");
            if (chance(40)) {
                ModelSheet& s = saveSheet("抽盘", false);
                if (chance(50)) {
                    approve(s);
                } else if (!spot) {
                    spot = &s;
                }
            }
            at(ym + "-07 09:00:00");
            if (chance(70)) document("000001");
            if (chance(50)) document("000002");

            // The monthly count: its first sheet met last month's count.
            at(ym + "-10 09:00:00");
            ModelSheet& first = saveSheet("月盘", chance(15));
            if (chance(25)) missedItems(first);
            clock_.advance(1800);
            if (chance(30)) lock();
            if (chance(50)) {
                clock_.advance(600);
                ModelSheet& second = saveSheet("月盘", true);
                if (chance(85)) approve(second);
            }
            if (chance(85)) approve(first);  // else forgotten
            // The next morning: continued, or a new count begun.
            if (chance(40)) {
                at(ym + "-11 08:30:00");
                if (chance(30)) lock();
                ModelSheet& next = saveSheet("月盘", chance(50));
                if (chance(25)) missedItems(next);
                approve(next);
            }
            // The spot check approved after the monthly count's backup.
            if (spot && chance(50)) {
                at(ym + "-12 09:00:00");
                // (unless a late approval of a forgotten sheet took it)
                if (!spot->approved) approve(*spot);
                spot = nullptr;
            }
            at(ym + "-13 09:00:00");
            if (chance(30)) document("000001");
            if (chance(30)) document("000002");
            expectStockIsTheFlow();
            if (chance(60)) restore();
            expectStockIsTheFlow();
            // A sheet forgotten earlier found and approved.
            if (chance(40)) {
                at(ym + "-14 09:00:00");
                approveForgotten();
                if (chance(30)) restore();
                expectStockIsTheFlow();
            }
            if (HasFailure()) return;
        }
    }
    // Every shape was met.
    EXPECT_GT(asked_, 0);
    EXPECT_GT(joined_, 0);
    EXPECT_GT(restored_, 0);
    EXPECT_GT(refused_, 0);
    EXPECT_GT(ended_, 0);
    EXPECT_GT(again_, 0);
}

}  // namespace
}  // namespace stockcheck::testing
