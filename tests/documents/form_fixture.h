#pragma once
// The inventory document form over a fresh database with the whole schema, a
// fixed clock, a scripted UI, an ini file of its own and the real views.
// Master data: warehouses 000001 and 000002, supplier S001, customer C001,
// items I001 and I002, operator 0001 logged in at 000001 with the right to
// open the form.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "documents/ic_w_sheet_parent_form.h"
#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/ui/scripted_ui.h"

namespace documents::testing {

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

// The decimal as a plain number text ("5", "2.5"); "null" for null.
inline std::string num(const Value& v) {
    if (v.isNull()) return "null";
    auto d = v.toDecimal();
    return d ? d->normalized().toString() : v.toString();
}

class FormTest : public ::testing::Test {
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
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S001', 'S', '供应商一'), ('C001', 'C', '客户一');"
            "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I001', '商品一', 2, 3), ('I002', '商品二', 5, 8);"
            "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
            "('0001', '张三', '000001'), ('0009', '李四', '000001');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('0001', 'ic_w_sheet_parent_form', '1');");

        static std::atomic<int> counter{0};
        iniPath_ =
            (std::filesystem::path(::testing::TempDir()) /
             ("documents_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".ini"))
                .string();
        std::filesystem::remove(iniPath_);
        ini_ = std::make_unique<host::ui::IniFile>(iniPath_);

        host_ = std::make_unique<host::app::Host>(*sqlca_, clock_, ini_.get(), &ui_);
        host_->gvar.operinfo = {"0001", "张三"};
        host_->gvar.g_branch_no = "000001";
        host_->gvar.initfile = iniPath_;
        context_.setTransaction(sqlca_.get())
            .setUi(&ui_)
            .setClock(&clock_)
            .setIni(ini_.get())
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
    }

    void TearDown() override {
        form_.reset();
        std::filesystem::remove(iniPath_);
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

    void setIni(const std::string& key, const std::string& value) {
        ASSERT_TRUE(ini_->write("app_env", key, value));
    }

    // Opens the form with "sheet/kind"; the form (also when it closed itself).
    ic_w_sheet_parent_form& open(const std::string& param) {
        form_ = std::make_unique<ic_w_sheet_parent_form>(context_);
        form_->open(host::ui::Message(param));
        return *form_;
    }
    // Opens a new document of the kind with header fields a save needs.
    ic_w_sheet_parent_form& openNew(const std::string& kind) {
        auto& f = open("/" + kind);
        auto& h = f.dw_1.grid();
        if (kind == "PI" || kind == "GI" || kind == "RO") h.setItem(1, "sup_no", Value("S001"));
        if (kind == "RI") h.setItem(1, "customer_no", Value("C001"));
        if (kind == "IO") h.setItem(1, "d_branch_no", Value("000002"));
        return f;
    }
    host::dataview::ResultGrid& header() { return form_->dw_1.grid(); }
    host::dataview::ResultGrid& lines() { return form_->dw_2.grid(); }

    // Appends a line the way the line entry leaves it: item, quantity, price
    // and amount.
    long addLine(const std::string& item, const char* qty, const char* price,
                 const char* tax = "0") {
        auto& l = lines();
        long r = l.insertRow(0);
        l.setItem(r, "item_no", Value(item));
        l.setItem(r, "in_qty", Value(dec(qty)));
        l.setItem(r, "orgi_price", Value(dec(price)));
        l.setItem(r, "sub_amount", Value((dec(qty) * dec(price)).rounded(4)));
        l.setItem(r, "tax", Value(dec(tax)));
        // The retail price (the sending price on a transfer) of the item.
        const Value retail =
            scalar("SELECT sale_price FROM bi_t_item_info WHERE item_no = '" + item + "'");
        l.setItem(r, l.columnIndex("sale_price") >= 0 ? "sale_price" : "base_price", retail);
        return r;
    }
    // Appends the empty entry row the line grid keeps at its end.
    void addEntryRow() { lines().insertRow(0); }

    // A stored document: header and lines through SQL.
    void storeDocument(const std::string& sheet, const std::string& trans, const std::string& db,
                       const std::string& branch, const std::string& other,
                       const std::string& approved = "0") {
        sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, "
            "branch_no, d_branch_no, approve_flag, oper_id, oper_date, total_amount) VALUES ('" +
            sheet + "', '" + trans + "', '" + db + "', " +
            (trans == "G" || other.empty() ? "' '" : "'" + other + "'") + ", '" + branch + "', " +
            (trans == "G" ? "'" + other + "'" : "NULL") + ", '" + approved +
            "', '0009', '2026-03-01 09:00:00', 20)");
        sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
            "orgi_price, sub_amount) VALUES ('" +
            sheet + "', 'I001', 4, 2.5, 3, 10), ('" + sheet + "', 'I002', 2, 5, 8, 10)");
    }

    // Last message box text, "" when none was shown.
    std::string lastMessage() const {
        return ui_.messageBoxes().empty() ? "" : ui_.messageBoxes().back().shape.text;
    }

    host::ui::FixedClock clock_{at("2026-03-14 10:30:00")};
    host::ui::ScriptedUi ui_;
    std::string iniPath_;
    std::unique_ptr<host::ui::IniFile> ini_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    std::unique_ptr<host::app::Host> host_;
    host::ui::Context context_;
    std::unique_ptr<ic_w_sheet_parent_form> form_;
};

}  // namespace documents::testing
