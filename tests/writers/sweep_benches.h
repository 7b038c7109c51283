#pragma once
// The writers of every module as the fault sweep runs them: each module's own
// test fixture (its database, master data, scripted UI and windows), set up
// for one writer's sweep and torn down after it, with the edits that bring its
// windows to the point of a write and the write as the operator gives it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/ui/scripted_ui.h"
#include "replenishment/ic_w_stock_target_form.h"
#include "replenishment/st_w_auto_purchase.h"
#include "tests/documents/form_fixture.h"
#include "tests/replenishment/order_writer_fixture.h"
#include "tests/replenishment/replenishment_fixture.h"
#include "tests/settlement/writers_fixture.h"
#include "tests/stockcheck/check_fixture.h"
#include "tests/supplier/sup_window_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"
#include "tests/support/fault_sweep.h"

namespace writers_test {

using host::Value;
using testing_support::Counted;
using testing_support::SweptWrite;

// A module's fixture as one writer's test uses it.
class Bench {
  public:
    virtual ~Bench() = default;
    virtual void setUp() = 0;
    virtual void tearDown() = 0;
    // The database the writer works on.
    virtual host::db::Transaction& database() = 0;
    // The window's scripted UI; none for a writer without a window.
    virtual host::ui::ScriptedUi* ui() = 0;
};

// The module's fixture `Fixture` (a GoogleTest fixture, set up and torn down
// by the table's test rather than as a test of its own), as the interface
// `Face` (a Bench) the test reaches it through.
template <class Fixture, class Face = Bench>
class On : public Fixture, public Face {
  public:
    void TestBody() override {}
    void setUp() override { Fixture::SetUp(); }
    void tearDown() override { Fixture::TearDown(); }
    host::db::Transaction& database() override { return *this->sqlca_; }
    host::ui::ScriptedUi* ui() override { return &this->ui_; }
};

// A document window's fixture (a form with header and line grids) as the
// sweep runs it.
template <class Fixture>
class DocumentWindowOn : public On<Fixture> {
  protected:
    // The document window's `event` after `prepare` (of the bench `B`): its
    // header and line grids keep their row statuses while `shown` says the
    // window shows them.
    template <class B>
    SweptWrite windowEvent(
        void (B::*prepare)(), const char* event,
        std::function<bool()> shown = [] { return true; }) {
        SweptWrite w;
        w.prepare = [this, prepare] { (static_cast<B*>(this)->*prepare)(); };
        w.write = [this, event] { this->form_->raiseEvent(event); };
        w.keep = [this, shown] {
            return testing_support::keepGridStates(
                [this]() -> host::dataview::ResultGrid& { return this->header(); },
                [this]() -> host::dataview::ResultGrid& { return this->lines(); }, shown);
        };
        w.maxStatements = 60;
        return w;
    }
};

// The documents' window: a receipt new or stored, saved, approved or deleted.
class DocumentBench : public DocumentWindowOn<documents::testing::FormTest> {
  public:
    // A new receipt with two lines.
    void newReceipt() {
        openNew("PI");
        addLine("I001", "4", "2");
        addLine("I002", "2", "5");
    }
    // The stored receipt, opened.
    void storedReceipt() {
        storeDocument("PI26030100001", "A", "+", "000001", "S001");
        auto& f = open("PI26030100001/PI");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
    }
    // The stored receipt with its first line changed: 4 becomes 9.
    void changedReceipt() {
        storedReceipt();
        lines().setItem(1, "in_qty", Value(9));
        lines().setItem(1, "sub_amount", Value(27));
    }

    // The window's `event` after `prepare`: nothing partial stays, the grids
    // keep their row statuses while the window shows them, the operator is
    // shown the database's error.
    SweptWrite event(void (DocumentBench::*prepare)(), const char* event) {
        ui_.alwaysAnswer("确定要删除单据", 1);
        return windowEvent(prepare, event,
                           [this] { return form_->isOpen() && form_->dw_1.hasGrid(); });
    }
};

// The count sheet window: the save with its automatic stock lock, the
// approval with its automatic unlock, the lock and unlock commands.
class CountBench : public DocumentWindowOn<stockcheck::testing::CheckTest> {
  public:
    static constexpr const char* kRetry = "单据保存失败，是否再试一次？";

    void setUp() override {
        CheckTest::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 5, 2), ('000001', 'I002', 2, 5)");
        host_->gvar.gs_prompt_after_save = "1";
    }

    void newSheet() {
        open("/PD");
        header().setItem(1, "other", Value("B1"));
        for (const char* item : {"I001", "I002"}) {
            const long r = lines().insertRow(0);
            lines().setItem(r, "item_no", Value(std::string(item)));
            lines().setItem(r, "real_qty", Value(3));
            lines().setItem(r, "stock_qty", Value(item[3] == '1' ? 5 : 2));
            lines().setItem(r, "sale_price", Value(3));
        }
    }
    void storedSheet() {
        storeSheet("PD260301000001", "000001");
        auto& f = open("PD260301000001/PD");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
    }
    // The stored sheet with its first line counted again: 4 becomes 9.
    void recountedSheet() {
        storedSheet();
        lines().setItem(1, "real_qty", Value(9));
    }
    // The stored sheet with the stock lock flag "pd_stock" at `value`.
    void storedSheetFlagged(const char* value) {
        sql(std::string("INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '") +
            value + "') ON CONFLICT (var_name) DO UPDATE SET var_value = excluded.var_value");
        storedSheet();
    }
    void storedSheetLocked() { storedSheetFlagged("1"); }
    void storedSheetUnlocked() { storedSheetFlagged("0"); }

    // The window's `event` after `prepare`, its question `answerYes` (if
    // any) answered Yes and the save's retry question No: nothing partial
    // stays, the grids keep their row statuses, the operator is shown the
    // database's error or the retry question.
    SweptWrite event(void (CountBench::*prepare)(), const char* event, const char* answerYes = "") {
        ui_.alwaysAnswer(kRetry, 2);
        if (*answerYes) ui_.alwaysAnswer(answerYes, 1);
        SweptWrite w = windowEvent(prepare, event);
        w.told = [](const std::string& messages) {
            return messages.find(host::db::FaultInjector::kInjectedText) != std::string::npos ||
                   ("\n" + messages).find("\n" + std::string(kRetry) + "\n") != std::string::npos;
        };
        // The fixture answers information boxes itself.
        w.defaultAnswers = false;
        return w;
    }
};

// The replenishment windows: the stock target form and the automatic
// purchase window's order of the next supplier.
class ReplenishmentBench : public On<replenishment::testing::ReplenishmentTest> {
  public:
    // What a window shows that a failed write must keep: each row's cells
    // and status (a sweep that clears a status or unticks a line has lost
    // it).
    static std::string gridState(const host::dataview::ResultGrid& g) {
        std::string out = std::to_string(g.rowCount()) + " rows, " +
                          std::to_string(g.deletedCount()) + " deleted\n";
        for (long r = 1; r <= g.rowCount(); ++r) {
            out += std::to_string(static_cast<int>(g.getRowStatus(r))) + ":";
            for (int c = 0; c < g.columnCount(); ++c)
                out += testing_support::plain(g.getItem(r, c)) + "|";
            out += "\n";
        }
        return out;
    }

    // The window `prepare` opens (returning its grid) and `act` on it: the
    // grid keeps every cell and status after a failed run.
    SweptWrite windowWrite(std::function<host::dataview::ResultGrid&()> prepare,
                           std::function<void()> act) {
        SweptWrite w;
        w.prepare = [this, prepare] {
            windows_.clear();
            shown_ = &prepare();
        };
        w.write = std::move(act);
        w.keep = [this]() -> std::function<void()> {
            const std::string shown = gridState(*shown_);
            return [this, shown] { EXPECT_EQ(gridState(*shown_), shown); };
        };
        w.maxStatements = 40;
        return w;
    }

    // Two warehouses' targets of I001 and one of I002.
    void storeTargets() {
        sql("INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
            "('000001', 'I001', 5, 20), ('000002', 'I001', 3, 10), ('000001', 'I002', 1, 4);");
    }
    // The class's targets with one line changed, one deleted, one new.
    SweptWrite stockTargetSave() {
        return windowWrite(
            [this]() -> host::dataview::ResultGrid& {
                targets_ = &open<replenishment::ic_w_stock_target_form>();
                auto& form = *targets_;
                const long root = form.tv_1.children(0).front();
                form.tv_1.select(form.tv_1.children(root).front());
                auto& g = form.dw_1.grid();
                EXPECT_EQ(form.dw_1.typeText(1, "max_qty", "25"), 0);
                g.deleteRow(2);
                form.raiseEvent("ue_insert");
                const long row = g.rowCount();
                EXPECT_EQ(form.dw_1.typeText(row, "item_no", "I003"), 0);
                EXPECT_EQ(form.dw_1.typeText(row, "branch_no", "000002"), 0);
                EXPECT_EQ(form.dw_1.typeText(row, "min_qty", "7"), 0);
                return g;
            },
            [this] { targets_->raiseEvent("ue_save"); });
    }

    // Supplier S01's stock and targets below their minimum.
    void storeShortage() {
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S01', 'S', '甲供应商');"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
            "('000001', 'I001', 2.5);"
            "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
            "('000001', 'I001', 10, 20), ('000001', 'I002', 4, 10);");
    }
    // The automatic purchase window's order of the next supplier, its lines
    // retrieved and their quantities taken.
    SweptWrite purchaseOrder() {
        return windowWrite(
            [this]() -> host::dataview::ResultGrid& {
                purchase_ = &open<replenishment::st_w_auto_purchase>();
                ui_.answerMessageBox(1);
                purchase_->cb_retrieve.click();
                EXPECT_EQ(purchase_->dw_1.grid().rowCount(), 2);
                purchase_->cbx_actqty.click();
                return purchase_->dw_1.grid();
            },
            [this] { purchase_->cb_exec.click(); });
    }

    using ReplenishmentTest::rows;

    host::dataview::ResultGrid* shown_ = nullptr;
    replenishment::ic_w_stock_target_form* targets_ = nullptr;
    replenishment::st_w_auto_purchase* purchase_ = nullptr;
};

// The purchase order writer without a window.
class OrderWriterBench : public replenishment::testing::PurchaseOrderWriterTest, public Bench {
  public:
    void TestBody() override {}
    void setUp() override { PurchaseOrderWriterTest::SetUp(); }
    void tearDown() override {}
    host::db::Transaction& database() override { return *tx_; }
    host::ui::ScriptedUi* ui() override { return nullptr; }

    // Supplier S01's order of two lines: a failed run returns the database's
    // error; the run that goes through writes the order and its two lines.
    SweptWrite perSupplierOrder() {
        using replenishment::testing::dec;
        using replenishment::testing::line;
        SweptWrite w;
        w.prepare = [] {};
        w.write = [this] {
            const std::vector<replenishment::PurchaseLine> lines = {
                line(1, "S01", "000001", "I001", dec("3")),
                line(2, "S01", "000001", "I002", dec("4"))};
            out_ = write(order(replenishment::OrderRoad::PerSupplier, "S01", "000001"), lines);
        };
        w.told = [this](const std::string&) {
            EXPECT_FALSE(out_->ok());
            // The database's text, after the numbering's lead where the
            // number could not be had.
            return out_->message().ends_with(host::db::FaultInjector::kInjectedText);
        };
        w.onSuccess = [this] {
            EXPECT_TRUE(out_->ok() && (*out_)->has_value());
            EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_child"), "2\n");
        };
        w.maxStatements = 30;
        return w;
    }

    std::optional<host::Result<std::optional<replenishment::WrittenOrder>>> out_;
};

// The settlement dialogs: the daily and period runs, the point-of-sale
// day-end, the period's deletion and the item-code repair. A failed run
// leaves the database as before it or as an earlier unit of the same
// command committed it (`partial_`).
class SettlementBench : public On<settlement_test::WritersTest> {
  public:
    using WritersTest::dailyRun;
    using WritersTest::daySettle;
    using WritersTest::periodDelete;
    using WritersTest::periodRun;
    using WritersTest::repair;

    // `run` with the statements of its units of work failing in turn; with
    // `stopAtCommit` the sweep ends at the first failed COMMIT (what runs
    // after it, as the day-end's stamp, changes nothing when it fails).
    SweptWrite unitsOf(std::function<void()> run, bool stopAtCommit = false) {
        SweptWrite w;
        w.prepare = [] {};
        w.write = std::move(run);
        w.expectUnchanged = [this](const std::string& before, const std::string& after,
                                   const std::string& failed) {
            EXPECT_TRUE(after == before || partial_.count(after)) << "failed: " << failed;
        };
        w.stopAtCommit = stopAtCommit;
        return w;
    }

    // The daily run with the follow-up procedure on: a failure in the
    // procedure's own unit leaves the day rows saved without its work.
    void arrangeFollowUp() {
        daySettle(true);
        partial_ = {dumpAfter([this] {
            daySettle(false);
            dailyRun(false);
            daySettle(true);
        })};
    }
    // The point-of-sale day-end of an open daily dialog, given up after its
    // failure: nothing of it stays, the run stops.
    void arrangeDayEnd() {
        dayEnd_ = std::make_unique<settlement::st_w_stat_jxc_daysum>(context_);
        ASSERT_TRUE(dayEnd_->open());
    }
    void dayEnd() {
        ui_.alwaysAnswer("后台数据处理错误", 2);
        dayEnd_->f_pos_daysum();
    }
    // The item-code repair commits the day sums before it examines the
    // stock flow: the day sums repaired alone are a whole earlier step.
    void arrangeRepair() {
        testing_support::DatabaseCopy start(*sqlca_);
        sqlca_->faults().failWritesTo("ic_t_flow");
        ui_.allowDefaultAnswers(true);
        repair();
        ui_.allowDefaultAnswers(false);
        sqlca_->faults().clear();
        partial_ = {testing_support::databaseDump(*sqlca_)};
        ASSERT_TRUE(start.restore());
    }

    void tearDown() override {
        dayEnd_.reset();
        WritersTest::TearDown();
    }

    std::set<std::string> partial_;
    std::unique_ptr<settlement::st_w_stat_jxc_daysum> dayEnd_;
};

// The supplier settlement window: the one-supplier run's save, the
// all-suppliers run (the period's result replaced in one unit), the deletion of one supplier's
// period and of every supplier's.
class SupplierBench : public On<supplier::testing::SupWindowTest> {
  public:
    using Command = std::function<void(supplier::st_w_sup_jxc_form&)>;

    static void chooseS001(supplier::st_w_sup_jxc_form& f) { f.em_supno.type("S001"); }
    static void chooseAll(supplier::st_w_sup_jxc_form& f) { f.cbx_allsup.click(); }
    static void run(supplier::st_w_sup_jxc_form& f) { f.cb_stat.click(); }
    static void remove(supplier::st_w_sup_jxc_form& f) { f.cb_del.click(); }

    // One supplier's stored rows of the period and its last settlement date.
    std::string supplierState(const std::string& sup) {
        std::string out;
        auto cur = sqlca_->declare(
            "SELECT * FROM ic_t_fifo WHERE sup_no = :s ORDER BY issue_date, branch_no, item_no");
        cur.open({{"s", host::Value(sup)}});
        std::vector<host::Value> row;
        while (cur.fetch(row) == host::db::kSqlOk)
            for (const auto& v : row) out += v.toString() + "|";
        cur.close();
        return out + "#" +
               sqlca_
                   ->selectValue("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = :s",
                                 {{"s", host::Value(sup)}})
                   .value()
                   .value_or(host::Value())
                   .toString();
    }

    // The command run once through: the suppliers' states before and after
    // it and the whole database after it; the database is put back.
    void arrange(const Command& prepare, const Command& act) {
        testing_support::DatabaseCopy start(*sqlca_);
        supplier::st_w_sup_jxc_form& f = open();
        prepare(f);
        for (const char* s : {"S001", "S002"}) before_[s] = supplierState(s);
        ui_.allowDefaultAnswers(true);
        act(f);
        ui_.allowDefaultAnswers(false);
        for (const char* s : {"S001", "S002"}) after_[s] = supplierState(s);
        done_ = testing_support::databaseDump(*sqlca_);
        ASSERT_NE(before_, after_) << "the command wrote nothing:\n" << messages();
        form_.reset();
        ASSERT_TRUE(start.restore());
    }

    // The command `act` after `prepare`, counted as `counted`: after a
    // failed run the database is as before it and the operator is shown
    // `failure` with the database's error; a failed read after a whole write
    // goes unreported, as the grid's own retrieval failures do.
    SweptWrite command(Counted counted, Command prepare, Command act, const char* failure) {
        SweptWrite w;
        w.prepare = [this, prepare] { prepare(open()); };
        w.write = [this, act] { act(*form_); };
        w.expectUnchanged = [this, counted](const std::string& dump, const std::string& now,
                                            const std::string& lastFailed) {
            if (std::getenv("JXC_SWEEP_LOG")) std::cout << "  " << lastFailed.substr(0, 60) << "\n";
            readAfterWrite_ = counted == Counted::Every && now == done_;
            if (readAfterWrite_) return;
            EXPECT_EQ(now, dump) << "failed: " << lastFailed;
        };
        w.told = [this, failure](const std::string& shown) {
            if (readAfterWrite_) return true;
            EXPECT_NE(shown.find(failure), std::string::npos) << shown;
            return shown.find(host::db::FaultInjector::kInjectedText) != std::string::npos;
        };
        w.onSuccess = [this] {
            for (const char* s : {"S001", "S002"}) EXPECT_EQ(supplierState(s), after_[s]) << s;
        };
        w.afterRun = [this] { form_.reset(); };
        w.maxStatements = 200;
        return w;
    }

    std::map<std::string, std::string> before_, after_;
    std::string done_;             // the whole database after the command
    bool readAfterWrite_ = false;  // the failed statement read after a whole write
};

}  // namespace writers_test
