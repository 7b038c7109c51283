#pragma once
// The replenishment windows over a fresh database with the whole schema, a
// fixed clock, a scripted UI, a frame with the module's window classes and
// the real views. Master data: warehouses 000001 and 000002, a three-level
// class tree of two-character levels (01, 0101, 010101, 02) and one class of
// another code list, items I001 (class 0101), I002 (010101), I003 (02).
// Operator 0001 logs in at 000001 with the right to every window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window.h"
#include "host/ui/window_registry.h"

namespace replenishment::testing {

using host::Decimal;
using host::Value;

inline host::DateTime at(const char* text) {
    return *host::DateTime::parse(text);
}

inline const host::dataview::Registry& views() {
    static host::dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

// A value as plain text: numbers without trailing zeros, "null" for null.
inline std::string plain(const Value& v) {
    if (v.isNull()) return "null";
    if (v.isNumber()) return v.toDecimal()->normalized().toString();
    return v.toString();
}

class ReplenishmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        sqlca_ = host::db::Transaction::open(databasePath(), &error);
        ASSERT_TRUE(sqlca_) << error;
        ASSERT_EQ(schema::create(*sqlca_), 0) << sqlca_->sqlerrtext();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', '总仓'), ('000002', '一分店');"
            "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
            "('01', '食品', '0'), ('0101', '饮料', '0'), ('010101', '果汁', '0'), ('02', '日用', "
            "'0'), "
            "('0102', '零食', '0'), ('1', '短码', '0'), ('03', '品牌甲', '1');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, item_size, "
            "item_clsno, "
            "sup_no, price, sale_price) VALUES "
            "('I001', 'S1', '橙汁', '瓶', '1L', '0101', 'S01', 2, 3),"
            "('I002', 'S2', '苹果汁', '瓶', '2L', '010101', 'S01', 5, 8),"
            "('I003', 'S3', '毛巾', '条', '', '02', 'S02', 4, 6);"
            "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES ('0001', '张三', "
            "'000001');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('0001', 'ic_w_stock_target_form', '1'), ('0001', 'st_w_auto_purchase', '1'),"
            "('0001', 'bi_w_item_input_form', '1');");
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
        app::registerWindows(registry_);
        frame_ = std::make_unique<host::ui::Frame>(context_, registry_);
    }

    void TearDown() override {
        windows_.clear();
        frame_.reset();
    }
    // The database the windows work in; a test of two workstations gives a
    // file.
    virtual std::string databasePath() const { return ":memory:"; }

    void sql(const std::string& text) {
        ASSERT_EQ(sqlca_->executeScript(text), 0) << sqlca_->sqlerrtext() << "\n" << text;
        if (sqlca_->inTransaction()) {
            ASSERT_EQ(sqlca_->commit(), 0);
        }
    }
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
    // The grid's rows over `columns`, one line each.
    static std::string gridRows(const host::dataview::ResultGrid& g,
                                const std::vector<std::string>& columns) {
        std::string out;
        for (long r = 1; r <= g.rowCount(); ++r) {
            for (size_t i = 0; i < columns.size(); ++i)
                out += (i ? "|" : "") + plain(g.getItem(r, columns[i]));
            out += "\n";
        }
        return out;
    }

    template <class W>
    W& open(const std::string& param = {}) {
        auto w = std::make_unique<W>(context_);
        W& ref = *w;
        windows_.push_back(std::move(w));
        ref.open(host::ui::Message(param));
        return ref;
    }

    // Texts of the message boxes shown, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& b : ui_.messageBoxes()) out.push_back(b.shape.text);
        return out;
    }

    host::ui::FixedClock clock_{at("2026-03-31 10:30:00")};
    host::ui::ScriptedUi ui_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    std::unique_ptr<host::app::Host> host_;
    host::ui::Context context_;
    host::ui::WindowRegistry registry_;
    std::unique_ptr<host::ui::Frame> frame_;
    std::vector<std::unique_ptr<host::ui::Window>> windows_;
};

}  // namespace replenishment::testing
