// Every writer of an operator's run raced against itself: two workstations
// (two processes, each on a connection of its own) running the same writer at
// once on one database file, each with its own input. Whatever the
// interleaving, the file must end as one of the serial outcomes computed in
// the same test: both runs whole, one after the other, when both said they
// saved; the one run whole when only it saved; the starting state when
// neither did. A side that did not save must have been told the database was
// busy: any other failure, or a run that said it saved and left nothing (or
// half) behind, fails the test. Nothing here depends on timing: the pauses
// only vary which side reaches the database first. Then every document
// window's save raced against another workstation approving the document.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/services/sheet_numbers.h"
#include "replenishment/purchase_order_writer.h"
#include "settlement/engine.h"
#include "settlement/run_request.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_period.h"
#include "supplier/sup_texts.h"
#include "tests/support/database_dump.h"
#include "tests/support/rival_process.h"
#include "tests/support/save_race.h"
#include "tests/writers/sweep_benches.h"

using host::db::kSqlOk;

namespace writers_test {
namespace {

// How a side's run ended.
enum class Ending { Saved, Busy, Failed };

struct SideOutcome {
    Ending ending = Ending::Failed;
    std::string message;  // the failure's text
};

SideOutcome fromStatus(const host::Status& s, std::string_view busyText) {
    if (s.ok()) return {Ending::Saved, {}};
    return {s.message() == busyText ? Ending::Busy : Ending::Failed, s.message()};
}

// One writer of the table.
struct RacedWriter {
    const char* name;
    // The rows both sides read (master data, movements, stored rows).
    std::function<void(host::db::Transaction&)> seed;
    // Runs the writer as workstation `side` (0 or 1) does it, each side with
    // an input of its own, so that a row of one run mixed into the other's
    // shows in the stored state.
    std::function<SideOutcome(host::db::Transaction&, int side)> run;
};

// A failure names the writer, not its bytes.
void PrintTo(const RacedWriter& w, std::ostream* os) {
    *os << w.name;
}

void script(host::db::Transaction& tx, const std::string& sql) {
    ASSERT_EQ(tx.executeScript(sql), kSqlOk) << tx.sqlerrtext();
    ASSERT_EQ(tx.commit(), kSqlOk) << tx.sqlerrtext();
}

// The settlement: movements of two warehouses over three days, and rows of
// an earlier run stored in the ranges both sides replace.
void seedSettlement(host::db::Transaction& tx) {
    script(tx,
           "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
           "sheet_amount) VALUES "
           "('A', '+', '000001', '6901', '2024-03-01 10:00:00', 2, 3), "
           "('A', '+', '000001', '6901', '2024-03-02 10:00:00', 1, 2), "
           "('A', '+', '000002', '6902', '2024-03-02 11:00:00', 5, 6), "
           "('I', '-', '000001', '6902', '2024-03-03 09:00:00', 1, 4), "
           "('A', '+', '000001', '6903', '2024-03-20 09:00:00', 7, 8);"
           "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
           "('000001', 'OLD1', '2024-03-02', 9), ('000001', 'KEEP', '2024-02-29', 9);"
           "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, in_qty) VALUES "
           "('000001', 'OLD1', '202403', 9), ('000001', 'KEEP', '202402', 9);");
}

const host::dataview::Registry& registry() {
    static const host::dataview::Registry r(JXC_SOURCE_DIR);
    return r;
}

// A settlement run as the dialogs make it: the passes, the valuation and
// the save in one unit of work, committed when the run went through.
SideOutcome settle(host::db::Transaction& tx, host::Result<settlement::RunRequest> request) {
    if (!request) return {Ending::Failed, request.message()};
    settle::RunPort port;
    settlement::SettlementEngine engine(
        tx, [](const std::string& name) { return registry().find(name); }, port);
    engine.start(*request);
    host::Status run;
    {
        host::db::UnitOfWork unit(tx);
        if (!unit.started()) {
            run = settlement::databaseFailure(tx);
        } else {
            run = engine.form() == settlement::Form::Daily ? engine.runDaily() : engine.runPeriod();
            if (run && !unit.commit()) run = settlement::databaseFailure(tx);
        }
    }
    return fromStatus(run, settlement::kDatabaseBusy);
}

// The supplier settlement: one supplier's receipts and sales over the month.
void seedSupplier(host::db::Transaction& tx) {
    script(tx,
           "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('S001', 'S');"
           "INSERT INTO bi_t_item_info (item_no, sup_no, price, sale_price) VALUES "
           "('R1', 'S001', 1, 2), ('R2', 'S001', 3, 5);"
           "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, item_no, "
           "oper_date, real_qty, in_price, sale_price, sheet_amount) VALUES "
           "('PI1', 'A', '+', 'B1', 'S001', 'R1', '2026-11-04 10:00:00', 4, 1, 0, 4), "
           "('PS1', 'S', '-', 'B1', '', 'R1', '2026-11-06 10:00:00', 1, 0, 2, 2), "
           "('PI2', 'A', '+', 'B1', 'S001', 'R2', '2026-11-20 10:00:00', 6, 3, 0, 18), "
           "('PS2', 'S', '-', 'B1', '', 'R2', '2026-11-25 10:00:00', 2, 0, 5, 10);");
}

SideOutcome settleSupplier(host::db::Transaction& tx, int side) {
    // Side 0 settles the whole month, side 1 its first ten days.
    const auto period = supplier::readPeriod("202611", "", side == 0 ? "" : "2026-11-10");
    if (!period) return {Ending::Failed, period.message()};
    supplier::SupEngine engine(tx, [](const std::string& name) { return registry().find(name); });
    supplier::SupResults results;
    return fromStatus(engine.runOne(*period, {}, "S001", results), supplier::texts::kDatabaseBusy);
}

// The purchase order writer: two suppliers' orders, each with a number drawn
// in the order's unit of work.
void seedOrders(host::db::Transaction& tx) {
    script(tx,
           "INSERT INTO bi_t_item_info (item_no, item_name, unit_no, price) VALUES "
           "('I001', '橙汁', '瓶', 2), ('I002', '苹果汁', '瓶', 5), ('I003', '梨汁', '瓶', 3);");
}

SideOutcome writeOrder(host::db::Transaction& tx, int side) {
    auto line = [](long row, const char* supplier, const char* item, const char* qty) {
        replenishment::PurchaseLine l;
        l.row = row;
        l.supplier = supplier;
        l.branch = "000001";
        l.item = item;
        l.quantity = *host::Decimal::parse(qty);
        return l;
    };
    const std::vector<replenishment::PurchaseLine> lines = {
        line(1, "S01", "I001", "3"), line(2, "S01", "I002", "1"), line(3, "S02", "I002", "4"),
        line(4, "S02", "I003", "2.5")};
    replenishment::PurchaseOrder order;
    order.road = replenishment::OrderRoad::PerSupplier;
    order.supplier = side == 0 ? "S01" : "S02";
    order.branch = "000001";
    order.operId = side == 0 ? "0001" : "0002";
    order.madeAt = *host::DateTime::parse("2026-03-31 10:30:00");
    replenishment::PurchaseOrderWriter writer(tx, [&tx] {
        return host::services::SheetNumbers(tx).draw("PO", *host::Date::parse("2026-03-31"));
    });
    const auto written = writer.write(order, lines);
    if (!written) {
        // The writer hands on the database's failure with its code; another
        // workstation's lock is SQLite's busy or locked, told in the
        // operator's words.
        const int primary = static_cast<int>(written.status().dbCode() & 0xff);
        const bool busy = (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) &&
                          written.message() == replenishment::kOrderDatabaseBusy;
        return {busy ? Ending::Busy : Ending::Failed, written.message()};
    }
    if (!*written) return {Ending::Failed, "the order took no line"};
    return {Ending::Saved, {}};
}

// The stock targets: three items of one class, the targets of two
// warehouses.
void seedStockTargets(host::db::Transaction& tx) {
    script(tx,
           "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
           "('01', '食品', '0'), ('0101', '饮料', '0');"
           "INSERT INTO bi_t_item_info (item_no, item_name, item_clsno, price) VALUES "
           "('I001', '橙汁', '0101', 2), ('I002', '苹果汁', '0101', 5), ('I003', '毛巾', '01', 4);"
           "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, "
           "display_flag) VALUES ('000001', 'I001', 5, 20, '1'), ('000002', 'I001', 3, 10, '1'), "
           "('000001', 'I002', 1, 4, '1'), ('000001', 'I003', 2, 8, '1');");
}

// The stock target form's save without its window: the class's targets
// retrieved into the form's grid, the operator's changes, and the grid's
// update in one unit of work, committed when it went through. The two sides
// change, add and delete lines of keys of their own (the grid writes a line
// by its key, as it was retrieved).
SideOutcome saveStockTargets(host::db::Transaction& tx, int side) {
    host::dataview::ResultGrid grid(nullptr, &registry());
    if (host::Status set = grid.setDefinition("ic_d_form_stock_target"); !set)
        return {Ending::Failed, set.message()};
    std::string error;
    grid.setTransaction(&tx);
    grid.setClock([] { return *host::DateTime::parse("2026-03-31 10:30:00"); });
    if (grid.retrieve({host::Value("01")}) < 0) {
        const bool busy = host::db::failedBusy(tx);
        return {busy ? Ending::Busy : Ending::Failed, grid.lastError()};
    }
    auto rowOf = [&grid](const char* branch, const char* item) {
        for (long r = 1; r <= grid.rowCount(); ++r)
            if (grid.getItem(r, "branch_no").toString() == branch &&
                grid.getItem(r, "item_no").toString() == item)
                return r;
        return 0L;
    };
    auto add = [&grid](const char* branch, const char* item, int min, int max) {
        const long r = grid.insertRow(0);
        grid.setItem(r, "branch_no", host::Value(branch));
        grid.setItem(r, "item_no", host::Value(item));
        grid.setItem(r, "min_qty", host::Value(host::Decimal(min)));
        grid.setItem(r, "max_qty", host::Value(host::Decimal(max)));
    };
    if (side == 0) {
        const long r = rowOf("000001", "I001");
        if (r == 0) return {Ending::Failed, "line 000001 I001 not retrieved"};
        grid.setItem(r, "min_qty", host::Value(host::Decimal(6)));
        grid.setItem(r, "max_qty", host::Value(host::Decimal(25)));
        add("000002", "I002", 2, 12);
    } else {
        const long changed = rowOf("000001", "I003");
        if (changed == 0) return {Ending::Failed, "line 000001 I003 not retrieved"};
        grid.setItem(changed, "max_qty", host::Value(host::Decimal(9)));
        const long gone = rowOf("000002", "I001");
        if (gone == 0) return {Ending::Failed, "line 000002 I001 not retrieved"};
        grid.deleteRow(gone);
        add("000002", "I003", 1, 5);
    }
    int rc = -1;
    bool busy = false;
    {
        host::db::UnitOfWork unit(tx, host::db::StrayWork::Discard);
        if (unit.started()) rc = grid.update();
        if (rc == 1 && !unit.commit()) rc = -1;
        if (rc != 1) {
            busy = host::db::failedBusy(tx);
            error = tx.sqlerrtext();
        }
    }
    if (rc == 1) return {Ending::Saved, {}};
    return {busy ? Ending::Busy : Ending::Failed, error};
}

const RacedWriter kWriters[] = {
    {"DailySettlement", seedSettlement,
     [](host::db::Transaction& tx, int side) {
         // Overlapping ranges: the day both settle shows whose run it holds.
         return side == 0 ? settle(tx, settlement::RunRequest::daily("2024-03-01", "2024-03-02"))
                          : settle(tx, settlement::RunRequest::daily("2024-03-02", "2024-03-03"));
     }},
    {"PeriodSettlement", seedSettlement,
     [](host::db::Transaction& tx, int side) {
         return settle(tx, settlement::RunRequest::forPeriod(
                               "202403", "2024-03-01", side == 0 ? "2024-03-31" : "2024-03-02"));
     }},
    {"SupplierSettlement", seedSupplier, settleSupplier},
    {"PurchaseOrder", seedOrders, writeOrder},
    {"StockTargets", seedStockTargets, saveStockTargets},
};

class SaveRace : public ::testing::TestWithParam<RacedWriter> {
  protected:
    void SetUp() override {
        // The seeded database every run starts from, closed so that its
        // file holds everything.
        auto tx = open(start_.path());
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), kSqlOk) << tx->sqlerrtext();
        GetParam().seed(*tx);
    }

    static std::unique_ptr<host::db::Transaction> open(const std::string& path) {
        auto opened = host::db::Transaction::connect(path);
        EXPECT_TRUE(opened.ok()) << opened.message();
        auto tx = std::move(opened).valueOr(nullptr);
        return tx;
    }

    // A fresh copy of the starting database at `file`.
    void copyStart(const testing_support::DatabaseFile& file) {
        std::filesystem::copy_file(start_.path(), file.path(),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static std::string dump(const std::string& path) {
        auto tx = open(path);
        return tx ? testing_support::databaseDump(*tx) : std::string("no database");
    }

    // The state after the sides of `order` ran one after the other, each
    // saved.
    std::string serial(const std::vector<int>& order) {
        testing_support::DatabaseFile file("writers_serial");
        copyStart(file);
        {
            auto tx = open(file.path());
            if (!tx) return "no database";
            for (int side : order) {
                const SideOutcome out = GetParam().run(*tx, side);
                EXPECT_EQ(out.ending, Ending::Saved) << "side " << side << ": " << out.message;
            }
        }
        return dump(file.path());
    }

    testing_support::DatabaseFile start_{"writers_start"};
};

TEST_P(SaveRace, TwoWorkstationsEndInASerialOutcome) {
    const RacedWriter& w = GetParam();
    const std::string none = serial({});
    const std::string first = serial({0});
    const std::string second = serial({1});
    const std::string firstThenSecond = serial({0, 1});
    const std::string secondThenFirst = serial({1, 0});
    if (HasFailure()) return;
    // The sides' runs differ, so a row of one in the other's shows.
    ASSERT_NE(first, second);
    ASSERT_NE(first, none);
    ASSERT_NE(second, none);

    constexpr int kRuns = 12;
    int bothSaved = 0;
    int refusedBusy = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        testing_support::DatabaseFile file("writers_race");
        copyStart(file);
        // Every third run waits for no lock at all, so the refusal of a
        // busy database is met too; the others wait as a workstation does.
        const int busyTimeoutMs = run % 3 == 0 ? 0 : 5000;
        const std::string path = file.path();
        const std::string messageFile = path + ".message";
        SideOutcome mine;
        int rivalCode = -1;
        {
            auto tx = open(path);
            ASSERT_TRUE(tx);
            host::db::setBusyTimeout(*tx, busyTimeoutMs);
            testing_support::RivalProcess rival([&](const std::function<void()>& ready) {
                auto other = host::db::Transaction::connect(path).valueOr(nullptr);
                if (!other) return 3;
                host::db::setBusyTimeout(*other, busyTimeoutMs);
                ready();
                std::this_thread::sleep_for(std::chrono::microseconds(run % 4 * 400));
                const SideOutcome out = w.run(*other, 1);
                std::ofstream(messageFile) << out.message;
                return out.ending == Ending::Saved ? 0 : out.ending == Ending::Busy ? 10 : 20;
            });
            ASSERT_TRUE(rival.started());
            rival.waitReady();
            std::this_thread::sleep_for(std::chrono::microseconds(run % 2 * 400));
            mine = w.run(*tx, 0);
            rivalCode = rival.join();
            EXPECT_FALSE(tx->inTransaction());
        }
        std::string rivalMessage;
        std::getline(std::ifstream(messageFile), rivalMessage, '\0');
        std::filesystem::remove(messageFile);

        EXPECT_NE(mine.ending, Ending::Failed) << "not saved and not busy: " << mine.message;
        ASSERT_TRUE(rivalCode == 0 || rivalCode == 10)
            << "the other workstation ended with " << rivalCode << ": " << rivalMessage;
        const bool mineSaved = mine.ending == Ending::Saved;
        const bool rivalSaved = rivalCode == 0;
        refusedBusy += !mineSaved + !rivalSaved;
        const std::string state = dump(path);
        if (mineSaved && rivalSaved) {
            ++bothSaved;
            EXPECT_TRUE(state == firstThenSecond || state == secondThenFirst)
                << "both saved, but the file is neither run after the other:\n"
                << state;
        } else if (mineSaved) {
            EXPECT_EQ(state, first) << "the other was told: " << rivalMessage;
        } else if (rivalSaved) {
            EXPECT_EQ(state, second) << "this one was told: " << mine.message;
        } else {
            EXPECT_EQ(state, none);
        }
    }
    // How the runs met, for the record only: which way a run goes depends
    // on timing.
    RecordProperty("both_saved", bothSaved);
    RecordProperty("refused_busy", refusedBusy);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, SaveRace, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<RacedWriter>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

// The document windows' saves raced against another workstation approving the
// same document: a save that starts while the other workstation holds its
// write lock must find the document approved inside its unit of work, be
// refused with the usual message, and leave the approved document one whole
// (the driver and its checks in tests/support/save_race.h).
class ApprovalRace : public Bench {
  public:
    // The database file both workstations open.
    virtual const std::string& path() const = 0;
    // The window's side of the race.
    virtual testing_support::RacedSave racedSave() = 0;
};

// The module's window fixture `Fixture` on a database file of its own.
template <class Fixture>
class RaceOn : public On<Fixture, ApprovalRace> {
  public:
    const std::string& path() const override { return file_.path(); }

  protected:
    std::string databasePath() const override { return file_.path(); }
    testing_support::DatabaseFile file_{"approval_race"};
};

// A stored receipt, its first line changed (4 becomes 9) and saved: the
// approved lines, header total and flow rows agree.
class DocumentRace : public RaceOn<documents::testing::FormTest> {
  public:
    testing_support::RacedSave racedSave() override {
        testing_support::RacedSave w;
        w.table = "ic_t_inout_store_master";
        w.prepare = [this](const std::string& sheet) {
            storeDocument(sheet, "A", "+", "000001", "S001");
            auto& f = open(sheet + "/PI");
            ASSERT_TRUE(f.isOpen()) << lastMessage();
            lines().setItem(1, "in_qty", host::Value(9));
            lines().setItem(1, "sub_amount", host::Value(27));
        };
        w.save = [this] {
            ui_.allowDefaultAnswers(true);
            const int saved = form_->wf_save_sheet();
            ui_.allowDefaultAnswers(false);
            return saved;
        };
        w.expectWhole = [this](const std::string& sheet, int /*saved*/) {
            using documents::testing::num;
            const std::string key = "'" + sheet + "'";
            // The approved document is one whole: lines, header total and flows.
            const std::string lineQty = num(
                scalar("SELECT sum(in_qty) FROM ic_t_inout_store_detail WHERE sheet_no = " + key));
            EXPECT_EQ(num(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = " + key)),
                      lineQty);
            EXPECT_EQ(
                num(scalar("SELECT total_amount FROM ic_t_inout_store_master WHERE "
                           "sheet_no = " +
                           key)),
                num(scalar("SELECT sum(sheet_amount) FROM ic_t_flow WHERE voucher_no = " + key)));
            EXPECT_EQ(lineQty, "6");
            EXPECT_EQ(lastMessage(), "此单据已审核，不可再对其操作!");
        };
        return w;
    }
};

// A stored count sheet, its first line recounted (4 becomes 9) and saved:
// the approved lines and the flow rows agree.
class CountSheetRace : public RaceOn<stockcheck::testing::CheckTest> {
  public:
    testing_support::RacedSave racedSave() override {
        host_->gvar.gs_prompt_after_save = "1";
        testing_support::RacedSave w;
        w.table = "ic_t_check_master";
        w.prepare = [this](const std::string& sheet) {
            storeSheet(sheet);
            auto& f = open(sheet + "/PD");
            ASSERT_TRUE(f.isOpen()) << lastMessage();
            lines().setItem(1, "real_qty", host::Value(9));
        };
        w.save = [this] {
            ui_.allowDefaultAnswers(false);
            ui_.answerMessageBox(1, "此单据已审核");
            int saved = 0;
            try {
                saved = form_->wf_save_sheet();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            ui_.allowDefaultAnswers(true);
            return saved;
        };
        w.expectWhole = [this](const std::string& sheet, int /*saved*/) {
            using testing_support::plain;
            const std::string key = "'" + sheet + "'";
            const std::string difference = plain(scalar(
                "SELECT sum(real_qty - stock_qty) FROM ic_t_check_detail WHERE sheet_no = " + key));
            EXPECT_EQ(
                plain(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = " + key)),
                difference);
            EXPECT_EQ(difference, "-1");  // (4 - 5) + (2 - 2): the counts approved
            EXPECT_TRUE(ui_.unusedAnswers().empty());
        };
        return w;
    }
};

// One document window of the approval race.
struct RacedDocument {
    const char* name;
    std::function<std::unique_ptr<ApprovalRace>()> window;
    const char* prefix;  // the documents' numbers: prefix + 1000 + run
};

void PrintTo(const RacedDocument& d, std::ostream* os) {
    *os << d.name;
}

const RacedDocument kDocuments[] = {
    {"Document", [] { return std::unique_ptr<ApprovalRace>(new DocumentRace); }, "PI2603140"},
    {"CountSheet", [] { return std::unique_ptr<ApprovalRace>(new CountSheetRace); }, "PD2603140"},
};

class SaveAgainstApproval : public ::testing::TestWithParam<RacedDocument> {};

TEST_P(SaveAgainstApproval, SaveWhileAnotherWorkstationApprovesIsRefused) {
    const std::unique_ptr<ApprovalRace> window = GetParam().window();
    window->setUp();
    if (!HasFatalFailure()) {
        testing_support::raceSaveAgainstApproval(
            window->database(), window->path(), GetParam().prefix,
            *host::DateTime::parse("2026-03-14 11:00:00"), window->racedSave());
    }
    window->tearDown();
}

INSTANTIATE_TEST_SUITE_P(EveryDocument, SaveAgainstApproval, ::testing::ValuesIn(kDocuments),
                         [](const ::testing::TestParamInfo<RacedDocument>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
