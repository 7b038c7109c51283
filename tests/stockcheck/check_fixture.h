#pragma once
// The count sheet window over a fresh database with the whole schema, a fixed
// clock, a scripted UI, a frame with the stock check's two window classes and
// the real views. Master data: warehouses 000001 and 000002, items I001 and
// I002, operator 0001 logged in at 000001 with the right to open the window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/ic_w_check_inputqty.h"

namespace stockcheck::testing {

using host::Decimal;
using host::Value;

inline host::DateTime at(const char* text) {
    return *host::DateTime::parse(text);
}
inline Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

inline const host::dataview::Registry& views() {
    static host::dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

// A value as plain text: numbers without trailing zeros ("5", "2.5"), "null"
// for null.
inline std::string plain(const Value& v) {
    if (v.isNull()) return "null";
    if (v.isNumber()) return v.toDecimal()->normalized().toString();
    return v.toString();
}

class CheckTest : public ::testing::Test {
  protected:
    // The database the window works on; a file for tests of several
    // processes.
    virtual std::string databasePath() const { return ":memory:"; }

    void SetUp() override {
        std::string error;
        sqlca_ = host::db::Transaction::open(databasePath(), &error);
        ASSERT_TRUE(sqlca_) << error;
        ASSERT_EQ(schema::create(*sqlca_), 0) << sqlca_->sqlerrtext();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', '总仓'), ('000002', '一分店');"
            "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I001', '商品一', 2, 3), ('I002', '商品二', 5, 8);"
            "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
            "('0001', '张三', '000001'), ('0009', '李四', '000002');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('0001', 'ic_w_check_form', '1'), ('0001', 'bi_w_item_input_form', '1');");

        // Information boxes need no answer; questions are answered by each test
        // (an unanswered one takes its default button).
        ui_.allowDefaultAnswers(true);
        host_ = std::make_unique<host::app::Host>(*sqlca_, clock_, nullptr, &ui_);
        host_->gvar.operinfo = {"0001", "张三"};
        host_->gvar.g_branch_no = "000001";
        context_.setTransaction(sqlca_.get())
            .setUi(&ui_)
            .setClock(&clock_)
            .setHost(host_.get())
            .setAppTitle(host_->gvar.apptitle)
            .setGridFactory([this](const std::string& name) {
                auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &views());
                if (!grid->setDefinition(name))
                    return std::unique_ptr<host::dataview::ResultGrid>();
                grid->setTransaction(sqlca_.get());
                grid->setClock([this] { return clock_.now(); });
                return grid;
            });
        registry_.add<ic_w_check_form>(ic_w_check_form::kClassName);
        registry_.add<ic_w_check_inputqty>(ic_w_check_inputqty::kClassName);
        frame_ = std::make_unique<host::ui::Frame>(context_, registry_);
    }

    void TearDown() override {
        form_.reset();
        frame_.reset();
    }

    // Runs SQL and commits; fails the test on error.
    void sql(const std::string& text) {
        ASSERT_EQ(sqlca_->executeScript(text), 0) << sqlca_->sqlerrtext() << "\n" << text;
        if (sqlca_->inTransaction()) {
            ASSERT_EQ(sqlca_->commit(), 0);
        }
    }
    Value scalar(const std::string& text) {
        Value v = sqlca_->selectValue(text);
        EXPECT_NE(sqlca_->sqlcode(), -1) << sqlca_->sqlerrtext() << "\n" << text;
        return v;
    }
    std::string text(const std::string& query) { return scalar(query).toString(); }
    int64_t count(const std::string& query) { return scalar(query).toInteger().value_or(-1); }
    // The rows of a query, one line each, cells joined by '|'.
    std::string rows(const std::string& query) {
        auto cursor = sqlca_->declare(query);
        EXPECT_EQ(cursor.open(), 0) << sqlca_->sqlerrtext();
        std::string out;
        std::vector<Value> row;
        while (cursor.fetch(row) == 0) {
            for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + plain(row[i]);
            out += "\n";
        }
        cursor.close();
        return out;
    }

    // Opens the window with the parameter; the window (also when it closed
    // itself in its open event).
    ic_w_check_form& open(const std::string& param) {
        form_ = std::make_unique<ic_w_check_form>(context_);
        form_->open(host::ui::Message(param));
        return *form_;
    }

    // A stored, unapproved count sheet of warehouse 000002, batch "B1", with
    // two lines.
    void storeSheet(const std::string& sheet, const std::string& branch = "000002") {
        sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, oper_id, branch_no, "
            "meno, check_date) VALUES ('" +
            sheet + "', '0', '2026-03-01 09:00:00', '0009', '" + branch +
            "', 'B1', '2026-03-01 09:00:00');"
            "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
            "stock_qty) VALUES ('" +
            sheet + "', 'I001', 4, 2, 3, 5), ('" + sheet + "', 'I002', 2, 5, 8, 2);");
    }

    host::dataview::ResultGrid& header() { return form_->dw_1.grid(); }
    host::dataview::ResultGrid& lines() { return form_->dw_2.grid(); }
    std::string var(const char* name) { return plain(*form_->variable(name)); }
    std::string buttonVisible(const char* button) {
        return header().describe(std::string(button) + ".visible");
    }

    // Last message box text, "" when none was shown.
    std::string lastMessage() const {
        return ui_.messageBoxes().empty() ? "" : ui_.messageBoxes().back().shape.text;
    }

    host::ui::FixedClock clock_{at("2026-03-14 10:30:00")};
    host::ui::ScriptedUi ui_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    std::unique_ptr<host::app::Host> host_;
    host::ui::Context context_;
    host::ui::WindowRegistry registry_;
    std::unique_ptr<host::ui::Frame> frame_;
    std::unique_ptr<ic_w_check_form> form_;
};

}  // namespace stockcheck::testing
