#pragma once
// A desktop test over one result grid: the QApplication, a fresh database
// with the whole schema, a context (scripted UI, fixed clock, a grid factory
// over the real views) and the grid control dw_jxc holding a grid of the
// supplier settlement's rows (st_d_sup_fifo) with one row for each of the
// items I001 and I002. A test fills more columns of each row in `fillRow`.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/app/sheet_setup.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/grid_control.h"
#include "host/ui/message.h"
#include "host/ui/scripted_ui.h"
#include "tests/gui/gui_test_env.h"

namespace gui::testing {

class ItemGridTest : public ::testing::Test {
  protected:
    // `now`: the time the fixed clock shows.
    explicit ItemGridTest(const char* now) : clock_{*host::DateTime::parse(now)} {}

    // The row of `item` besides its item code; by default nothing more.
    virtual void fillRow(host::dataview::ResultGrid& /*grid*/, long /*row*/,
                         const std::string& /*item*/) {}

    void SetUp() override {
        application();
        auto opened = host::db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        sqlca_ = std::move(opened).valueOr(nullptr);
        ASSERT_EQ(schema::create(*sqlca_), host::db::kSqlOk);
        context_.setTransaction(sqlca_.get()).setUi(&ui_).setClock(&clock_);
        context_.setGridFactory([this](const std::string& name) {
            auto g = std::make_unique<host::dataview::ResultGrid>(nullptr, &views_);
            if (!g->setDefinition(name)) return std::unique_ptr<host::dataview::ResultGrid>();
            return g;
        });
        auto grid = context_.makeGrid("st_d_sup_fifo");
        ASSERT_TRUE(grid);
        for (const char* item : {"I001", "I002"}) {
            const long row = grid->insertRow(0);
            grid->setItem(row, "item_no", host::Value(item));
            fillRow(*grid, row, item);
        }
        dw_.attach(std::move(grid));
    }

    // The layout set-up's parameter over the grid: the supplier settlement's
    // default template of a document.
    host::ui::Message sheetSetupParam() {
        host::ui::Message param;
        param.objectParm =
            host::app::pub_s_sheet_setup{"供应商代销结算", "缺省", &dw_, nullptr, "单据"};
        return param;
    }

    host::dataview::Registry views_{JXC_SOURCE_DIR};
    host::ui::FixedClock clock_;
    host::ui::ScriptedUi ui_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    host::ui::Context context_;
    host::ui::GridControl dw_{"dw_jxc"};
};

}  // namespace gui::testing
