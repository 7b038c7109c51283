// The supplier window: the print preview's heading, the grid's edit menu, a
// figure too large for an exact decimal and a supplier record that cannot be
// read. Its writers' fault sweeps stand in
// the table of every writer.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "host/db/fault_injector.h"
#include "tests/supplier/sup_window_fixture.h"
#include "tests/support/database_dump.h"

namespace supplier::testing {
namespace {

void chooseS001(st_w_sup_jxc_form& f) {
    f.em_supno.type("S001");
}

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

// 数据导出 as a workbook: its sheet is named after the window (not after the
// result's definition), the settled range's days are dates, not texts; a
// file that cannot be written is reported in the operator's words.
TEST_F(SupWindowTest, ExportedWorkbookIsNamedAfterTheWindowWithDatesAsDates) {
    st_w_sup_jxc_form& f = open();
    chooseS001(f);
    ui_.answerMessageBox(1).answerMessageBox(2);
    f.cb_stat.click();
    ASSERT_GE(f.dw_jxc.grid().rowCount(), 1);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("jxc_sup_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string book = (dir / "sup.xlsx").string();
    const size_t before = ui_.messageBoxes().size();
    ui_.answerFileName(book, 0);
    f.cb_print.click();
    EXPECT_EQ(ui_.messageBoxes().size(), before);
    // The file is offered under the supplier and the period, not the title alone.
    ASSERT_FALSE(ui_.fileDialogs().empty());
    EXPECT_EQ(ui_.fileDialogs().back().defaultName, "供应商进销存结算_S001_202611");
    auto unzip = [&](const char* member) {
        std::string out;
        FILE* p = popen(("unzip -p '" + book + "' '" + member + "'").c_str(), "r");
        if (!p) return out;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
        return out;
    };
    EXPECT_NE(unzip("xl/workbook.xml").find("<sheet name=\"供应商进销存结算\""), std::string::npos);
    // start_date and end_date (columns W and X, no heading row): date serials.
    const std::string sheet = unzip("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"W1\" s=\""), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("<c r=\"W1\" t=\"s\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>46327</v>"), std::string::npos);  // 2026-11-01

    ui_.answerFileName((dir / "no" / "folder" / "sup.csv").string(), 1);
    ui_.answerMessageBox(1, "导出失败");
    f.cb_print.click();
    ASSERT_EQ(ui_.messageBoxes().size(), before + 1);
    EXPECT_EQ(ui_.messageBoxes().back().shape.text.rfind("导出失败：无法写入文件“", 0), 0u)
        << ui_.messageBoxes().back().shape.text;
    std::filesystem::remove_all(dir);
}

// 数据导出 (and the hidden second export) of a grid without rows says so and
// asks for no file: no empty workbook is left behind without a word.
TEST_F(SupWindowTest, NothingToExportIsSaidAndNoFileAsked) {
    st_w_sup_jxc_form& f = open();
    chooseS001(f);
    ASSERT_EQ(f.dw_jxc.grid().rowCount(), 0);
    for (host::ui::CommandButton* button : {&f.cb_print, &f.cb_reset}) {
        const size_t files = ui_.fileDialogs().size();
        ui_.answerMessageBox(1, "没有可导出的数据！");
        button->onClicked();
        ASSERT_FALSE(ui_.messageBoxes().empty());
        EXPECT_EQ(ui_.messageBoxes().back().shape.text, "没有可导出的数据！");
        EXPECT_EQ(ui_.fileDialogs().size(), files);
    }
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
    if (testing_support::onServer())
        GTEST_SKIP() << "the server refuses to store a figure past the column's digits: no such "
                        "row reaches a run there";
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

// A supplier that cannot be read, by the search or by its number, is said
// with the database's reason; the chosen supplier and the run stay as they
// were. Before, the search counted it as nobody found and emptied the fields.
TEST_F(SupWindowTest, SupplierThatCannotBeReadIsSaidNotTakenForNobody) {
    st_w_sup_jxc_form& f = open();
    chooseS001(f);
    ASSERT_EQ(f.is_supno, "S001");
    for (int statement : {1, 2}) {  // the search, then the chosen supplier's record
        SCOPED_TRACE(statement);
        ui_.clearRecords();
        ui_.allowDefaultAnswers(true);
        f.em_supno.setText("");  // raises nothing: the next typing is a change
        sqlca_->faults().failNthStatement(statement);
        f.em_supno.type("S002");
        sqlca_->faults().clear();
        ui_.allowDefaultAnswers(false);
        ASSERT_EQ(ui_.messageBoxes().size(), 1u) << messages();
        const std::string& text = ui_.messageBoxes().back().shape.text;
        EXPECT_EQ(text.rfind("读取供应商资料失败！\n\n", 0), 0u) << text;
        EXPECT_NE(text.find(host::db::FaultInjector::kInjectedText), std::string::npos) << text;
        EXPECT_EQ(f.is_supno, "S001");
        EXPECT_EQ(f.em_supname.text(), "甲");
        EXPECT_TRUE(f.cb_stat.enabled());
    }
}

// A run that saved, whose result cannot be read back, says so before its
// closing question: the rows are stored, the grid is not taken for a run
// that found nothing and the count stays as it was. Before, the window said
// 数据保存成功！ over an empty grid and counted 0.
TEST_F(SupWindowTest, RunWhoseResultCannotBeReadBackSaysSo) {
    st_w_sup_jxc_form& f = open();
    chooseS001(f);
    const std::string countBefore = f.uo_statusbar.partText(2);
    // The result's query is broken for this window alone; the run writes
    // through its engine.
    ASSERT_EQ(
        f.dw_jxc.grid().modify("datawindow.table.select='SELECT no_such_column FROM ic_t_fifo'"),
        "");
    ui_.clearRecords();
    ui_.answerMessageBox(1).answerMessageBox(1).answerMessageBox(2);
    f.cb_stat.click();
    ASSERT_EQ(ui_.messageBoxes().size(), 3u) << messages();
    const std::string& failure = ui_.messageBoxes()[1].shape.text;
    EXPECT_EQ(failure.rfind("读取结算数据失败！\n\n", 0), 0u) << failure;
    EXPECT_NE(failure.find("no_such_column"), std::string::npos) << failure;
    EXPECT_EQ(ui_.messageBoxes()[2].shape.text.rfind("数据保存成功！", 0), 0u) << messages();
    EXPECT_EQ(f.uo_statusbar.partText(2), countBefore);
    EXPECT_EQ(sqlca_
                  ->selectValue("SELECT count(*) FROM ic_t_fifo WHERE sup_no = 'S001' AND "
                                "issue_date = '202611'")
                  .value()
                  .value_or(host::Value())
                  .toInteger()
                  .value_or(0),
              1);
}

}  // namespace
}  // namespace supplier::testing

namespace supplier::testing {
namespace {

// The stored rows as "supplier/period/item", in key order.
std::string storedRows(host::db::Transaction& tx) {
    std::string out;
    auto cur = tx.declare(
        "SELECT sup_no, issue_date, item_no FROM ic_t_fifo ORDER BY issue_date, sup_no, item_no");
    EXPECT_EQ(cur.open(), host::db::kSqlOk);
    std::vector<host::Value> row;
    while (cur.fetch(row) == host::db::kSqlOk)
        out += (out.empty() ? "" : " ") + row[0].toString() + "/" + row[1].toString() + "/" +
               row[2].toString();
    cur.close();
    return out;
}

// A run of all suppliers replaces the period's stored result whole: the
// rows of a supplier that has left the list (S002, no longer flagged a
// supplier), of a party missing from the master (S009) and the stale row of
// a listed one (S001's I009) go; other periods and the stamp of a supplier
// outside the list stay. With the list empty the period keeps no row.
// Before, the rows of parties outside the list stayed beside the new ones.
TEST_F(SupWindowTest, RunOfAllSuppliersReplacesThePeriodOfEveryParty) {
    sql("UPDATE bi_t_supcust_info SET supcust_flag = 'C' WHERE supcust_no = 'S002';"
        "INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, in_qty) VALUES "
        "('S009', '000001', 'I001', '202611', 5)");
    st_w_sup_jxc_form& f = open();
    f.cbx_allsup.click();
    ui_.allowDefaultAnswers(true);
    f.cb_stat.click();
    EXPECT_EQ(storedRows(*sqlca_), "S002/202610/I002 S001/202611/I001");
    EXPECT_EQ(text("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = 'S001'"), "2026-11-30");
    EXPECT_EQ(text("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = 'S002'"), "2026-10-31");

    sql("UPDATE bi_t_supcust_info SET supcust_flag = 'C'");
    f.cb_stat.setEnabled(true);
    f.cb_stat.click();
    ui_.allowDefaultAnswers(false);
    EXPECT_EQ(storedRows(*sqlca_), "S002/202610/I002");
    EXPECT_FALSE(sqlca_->inTransaction());
}

// A run of all suppliers that fails leaves the period's rows and the
// suppliers' stamps as they were: a supplier list that cannot be read, a
// save that fails at its first write (the deletion of the period), or one
// the database refuses part-way (S002's stamp, after S001's rows and stamp
// and S002's rows were written). The operator is told the reason. Before,
// each supplier was saved on its own, so a failure part-way left the
// suppliers before it replaced and the rest not. (SupShare's
// SaveOfAllSuppliersReplacesThePeriodInOneUnit fails each statement of the
// save in turn.)
TEST_F(SupWindowTest, RunOfAllSuppliersThatFailsLeavesThePeriodAsItWas) {
    st_w_sup_jxc_form& f = open();
    f.cbx_allsup.click();
    struct Case {
        const char* name;
        std::function<void()> arm;
        const char* failing;  // a part of the statement that fails
    };
    const Case cases[] = {
        {"the supplier list", [&] { sqlca_->faults().failNthStatement(1); }, "bi_t_supcust_info"},
        {"the deletion", [&] { sqlca_->faults().failWritesTo("ic_t_fifo"); }, "DELETE"},
        {"S002's stamp", [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = std::string(c.failing).empty();
        // The database refuses S002's stamp with a reason of its own: a
        // trigger as each engine writes one.
        if (refused && !sqlca_->handle())
            sql("CREATE FUNCTION refuse_s002() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "RAISE EXCEPTION 'S002 refused'; END $$;"
                "CREATE TRIGGER refuse_s002 BEFORE UPDATE ON bi_t_supcust_info FOR EACH ROW "
                "WHEN (NEW.supcust_no = 'S002') EXECUTE FUNCTION refuse_s002()");
        else if (refused)
            sql("CREATE TRIGGER refuse_s002 BEFORE UPDATE ON bi_t_supcust_info "
                "WHEN NEW.supcust_no = 'S002' BEGIN SELECT RAISE(ABORT, 'S002 refused'); END");
        const std::string before = testing_support::databaseDump(*sqlca_);
        ui_.clearRecords();
        ui_.allowDefaultAnswers(true);
        c.arm();
        f.cb_stat.click();
        const std::string failed = sqlca_->faults().lastFailed();
        sqlca_->faults().clear();
        ui_.allowDefaultAnswers(false);
        EXPECT_NE(failed.find(c.failing), std::string::npos) << failed;
        EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
        EXPECT_FALSE(sqlca_->inTransaction());
        EXPECT_NE(messages().find("数据处理失败！\n\n"), std::string::npos) << messages();
        EXPECT_NE(
            messages().find(refused ? "S002 refused" : host::db::FaultInjector::kInjectedText),
            std::string::npos)
            << messages();
        EXPECT_TRUE(f.cb_stat.enabled());
        if (refused)
            sql(sqlca_->handle() ? "DROP TRIGGER refuse_s002"
                                 : "DROP TRIGGER refuse_s002 ON bi_t_supcust_info;"
                                   "DROP FUNCTION refuse_s002()");
    }
    // The run that meets no failure replaces the period.
    ui_.allowDefaultAnswers(true);
    f.cb_stat.click();
    ui_.allowDefaultAnswers(false);
    EXPECT_EQ(storedRows(*sqlca_),
              "S002/202610/I002 S001/202611/I001 S002/202611/I001 S002/202611/I002");
}

}  // namespace
}  // namespace supplier::testing
