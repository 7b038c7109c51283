// The supplier window's writers under a failure at each of their statements
// in turn, COMMIT included: the one-supplier run's save, the all-suppliers
// run (one unit per supplier), the deletion of one supplier's period and of
// every supplier's. Nothing partial stays, and the operator is told why.
// Also the print preview's heading and the grid's edit menu.

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "tests/supplier/sup_window_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"
#include "tests/support/fault_sweep.h"

namespace supplier::testing {
namespace {

using testing_support::Counted;

struct WriterCase {
    const char* name;
    std::function<void(st_w_sup_jxc_form&)> prepare;  // chooses what the command works on
    std::function<void(st_w_sup_jxc_form&)> act;      // the command
    const char* failure;                              // the message it shows on failure
    bool perSupplierUnits = false;                    // one unit per supplier
    int minUnitStatements;                            // statements of its units at least
};

// One supplier's stored rows of the period and its last settlement date.
std::string supplierState(host::db::Transaction& tx, const std::string& sup) {
    std::string out;
    auto cur = tx.declare(
        "SELECT * FROM ic_t_fifo WHERE sup_no = :s ORDER BY issue_date, branch_no, item_no");
    cur.open({{"s", host::Value(sup)}});
    std::vector<host::Value> row;
    while (cur.fetch(row) == 0)
        for (const auto& v : row) out += v.toString() + "|";
    cur.close();
    return out + "#" +
           tx.selectValue("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = :s",
                          {{"s", host::Value(sup)}})
               .toString();
}

class SupFaultSweep : public SupWindowTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(SupFaultSweep, FailureAtEveryStatementLeavesNothingPartial) {
    const WriterCase& c = GetParam();
    testing_support::DatabaseCopy start(*sqlca_);
    // The state a successful command leaves, per supplier.
    std::map<std::string, std::string> before, after;
    std::string done;  // the whole database after the command
    {
        st_w_sup_jxc_form& f = open();
        c.prepare(f);
        for (const char* s : {"S001", "S002"}) before[s] = supplierState(*sqlca_, s);
        ui_.allowDefaultAnswers(true);
        c.act(f);
        ui_.allowDefaultAnswers(false);
        for (const char* s : {"S001", "S002"}) after[s] = supplierState(*sqlca_, s);
        done = testing_support::databaseDump(*sqlca_);
        ASSERT_NE(before, after) << "the command wrote nothing:\n" << messages();
        form_.reset();
    }
    for (const Counted counted : {Counted::UnitOnly, Counted::Every}) {
        bool readAfterWrite = false;  // the failed statement read after a whole write
        testing_support::SweptWrite w;
        w.prepare = [&] { c.prepare(open()); };
        w.write = [&] { c.act(*form_); };
        w.expectUnchanged = [&](const std::string& dump, const std::string& now,
                                const std::string& lastFailed) {
            if (std::getenv("JXC_SWEEP_LOG")) std::cout << "  " << lastFailed.substr(0, 60) << "\n";
            // A read after the write (the rows shown again, the supplier's
            // fields) failed: the write is whole, as the grid's own retrieval
            // failures go unreported.
            readAfterWrite = counted == Counted::Every && now == done;
            if (readAfterWrite) return;
            if (c.perSupplierUnits) {
                // Suppliers are saved in order, each whole or not at all.
                bool saved = true;
                for (const char* s : {"S001", "S002"}) {
                    const std::string state = supplierState(*sqlca_, s);
                    EXPECT_TRUE(state == before[s] || (saved && state == after[s]))
                        << s << " partly saved after failing " << lastFailed;
                    saved = saved && state == after[s];
                }
            } else {
                EXPECT_EQ(now, dump) << "failed: " << lastFailed;
            }
        };
        w.told = [&](const std::string& shown) {
            if (readAfterWrite) return true;
            EXPECT_NE(shown.find(c.failure), std::string::npos) << shown;
            return shown.find(host::db::FaultInjector::kInjectedText) != std::string::npos;
        };
        w.onSuccess = [&] {
            for (const char* s : {"S001", "S002"})
                EXPECT_EQ(supplierState(*sqlca_, s), after[s]) << s;
        };
        w.afterRun = [&] { form_.reset(); };
        w.maxStatements = 200;
        ASSERT_TRUE(start.restore());
        const testing_support::SweepResult r = testing_support::sweep(*sqlca_, &ui_, counted, w);
        if (counted == Counted::UnitOnly) {
            EXPECT_GE(r.failedInTurn, c.minUnitStatements);
        }
        std::cout << "[ sweep    ] " << c.name << " (" << testing_support::countedName(counted)
                  << "): " << r.failedInTurn << " statements failed in turn\n";
    }
}

void chooseS001(st_w_sup_jxc_form& f) {
    f.em_supno.type("S001");
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SupFaultSweep,
    ::testing::Values(
        // DELETE, 3 INSERTs (I001, the old I009 is gone), UPDATE other3, COMMIT.
        WriterCase{"save_one_supplier", chooseS001, [](st_w_sup_jxc_form& f) { f.cb_stat.click(); },
                   "数据处理失败！", false, 4},
        WriterCase{"save_all_suppliers", [](st_w_sup_jxc_form& f) { f.cbx_allsup.click(); },
                   [](st_w_sup_jxc_form& f) { f.cb_stat.click(); }, "数据处理失败！", true, 8},
        WriterCase{"delete_one_supplier", chooseS001,
                   [](st_w_sup_jxc_form& f) { f.cb_del.click(); }, "删除数据失败！", false, 2},
        WriterCase{"delete_all_suppliers", [](st_w_sup_jxc_form& f) { f.cbx_allsup.click(); },
                   [](st_w_sup_jxc_form& f) { f.cb_del.click(); }, "删除数据失败！", false, 2}),
    [](const ::testing::TestParamInfo<WriterCase>& paramInfo) { return paramInfo.param.name; });

// The heading handed to the print preview: "[number]name" of the chosen
// supplier and the period with its settled range; the window's title when no
// supplier is chosen.
TEST_F(SupWindowTest, PreviewHeadingNamesSupplierAndPeriod) {
    st_w_sup_jxc_form& f = open();
    ui_.answerDialog(host::Value());
    f.cb_preview.click();
    ASSERT_EQ(ui_.dialogs().size(), 1u);
    EXPECT_EQ(ui_.dialogs().back().name, "pub_w_report_preview");
    EXPECT_EQ(ui_.dialogs().back().param.stringParm, "供应商进销存结算\n结算期间：202611");
    chooseS001(f);
    ui_.answerMessageBox(1).answerMessageBox(2);
    f.cb_stat.click();
    ui_.answerDialog(host::Value());
    f.cb_preview.click();
    EXPECT_EQ(ui_.dialogs().back().param.stringParm,
              "[S001]甲\n结算期间：202611（2026-11-01 至 2026-11-30）");
}

// The right button over the result grid: the host's edit menu, its print,
// preview, insert, delete and update items disabled, also over no rows.
TEST_F(SupWindowTest, EditMenuOfTheResultGrid) {
    st_w_sup_jxc_form& f = open("S001");
    for (long row : {1L, 0L}) {
        ui_.answerPopup(0);
        f.dw_jxc.rightButtonDown(row, "item_no");
        ASSERT_FALSE(ui_.popups().empty());
        std::map<std::string, bool> enabled;
        for (const auto& item : ui_.popups().back().items) enabled[item.name] = item.enabled;
        for (const char* off : {"m_print", "m_preview", "m_insert", "m_delete", "m_update"}) {
            ASSERT_TRUE(enabled.count(off)) << off;
            EXPECT_FALSE(enabled[off]) << off;
        }
        EXPECT_TRUE(enabled["m_query"]);
        EXPECT_TRUE(enabled["m_filter"]);
        f.dw_jxc.grid().reset();
    }
}

// A flow row whose figures an exact decimal cannot hold: the run stops with
// the window's failure message and a reason in words, nothing is saved.
TEST_F(SupWindowTest, FigureTooLargeStopsTheRunWithItsReason) {
    sql("INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, item_no, "
        "oper_date, real_qty, in_price, sale_price, sheet_amount) VALUES ('PS261106000001', "
        "'S', '-', '000001', '', 'I001', '2026-11-06 10:00:00', 1e30, 0, 1e12, 0)");
    const std::string before = testing_support::databaseDump(*sqlca_);
    st_w_sup_jxc_form& f = open();
    chooseS001(f);
    ui_.answerMessageBox(1);
    ui_.answerMessageBox(1);
    f.cb_stat.click();
    EXPECT_NE(messages().find("数据处理失败！\n\n数值超出范围，无法精确计算"), std::string::npos)
        << messages();
    EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
    EXPECT_FALSE(sqlca_->inTransaction());
}

}  // namespace
}  // namespace supplier::testing
