#pragma once
// The desktop program as an operator meets it for line entry: a fresh
// database with ten items of one supplier (the first with a pack of 12) and
// book stock for a count, the operator 0001 logged in, the item choice
// registered, the main frame shown and active. What the tests of entry from
// the keyboard share (keyboard_entry_test.cpp, type_ahead_test.cpp).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "gui/dialog_item_choose.h"
#include "gui/main_frame.h"
#include "gui/qt_ui_port.h"
#include "gui/session.h"
#include "host/app/host.h"
#include "host/app/sheet_window.h"
#include "host/db/transaction.h"
#include "host/services/operators.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/window_registry.h"
#include "tests/gui/demo_session.h"
#include "tests/gui/gui_test_env.h"

namespace gui::testing {

inline const std::vector<const char*>& entryMasterData() {
    static const std::vector<const char*> sql = {
        "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S001', 'S', '供应商一')",
        "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, sup_no, price, "
        "sale_price, num1, display_flag) VALUES "
        "('6901', '101', '可乐', '瓶', 'S001', 2.5, 3.5, 12, '1'),"
        "('6902', '102', '雪碧', '瓶', 'S001', 2, 3, NULL, '1'),"
        "('6903', '103', '芬达', '瓶', 'S001', 2, 3, NULL, '1'),"
        "('6904', '104', '橙汁', '瓶', 'S001', 4, 6, NULL, '1'),"
        "('6905', '105', '苹果汁', '瓶', 'S001', 4, 6, NULL, '1'),"
        "('6906', '106', '矿泉水', '瓶', 'S001', 1, 2, NULL, '1'),"
        "('6907', '107', '绿茶', '瓶', 'S001', 3, 4, NULL, '1'),"
        "('6908', '108', '红茶', '瓶', 'S001', 3, 4, NULL, '1'),"
        "('6909', '109', '奶茶', '瓶', 'S001', 5, 7, NULL, '1'),"
        "('6910', '110', '咖啡', '罐', 'S001', 6, 9, NULL, '1')",
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', '6901', 3, 2.5), ('000001', '6902', 10, 2), ('000001', '6903', 4, 2)",
    };
    return sql;
}

class EntryFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { application(); }

    // `extra`: statements run after the shared master data.
    void openFrame(const std::vector<const char*>& extra = {}) {
        dir_ = freshProcessFolder("jxc_gui_keys");
        app::registerWindows(registry_);
        gui::SessionOptions options;
        options.database = (dir_ / "keys.db").string();
        options.viewsRoot = JXC_SOURCE_DIR;
        auto opened = gui::Session::open(options, ui_, registry_);
        ASSERT_TRUE(opened) << opened.message();
        session_ = std::move(opened).value();
        host::db::Transaction& tx = session_->sqlca();
        ASSERT_TRUE(
            host::services::createFirstOperator(tx, {"0001", "张三", "pw"}, registry_.classNames())
                .ok());
        std::vector<const char*> sql = entryMasterData();
        sql.insert(sql.end(), extra.begin(), extra.end());
        for (const char* statement : sql)
            ASSERT_EQ(tx.execute(statement), host::db::kSqlOk) << tx.sqlerrtext();
        ASSERT_EQ(tx.commit(), host::db::kSqlOk);
        ASSERT_TRUE(session_->host().login("0001", "pw").ok());
        session_->context().setAppTitle(session_->host().gvar.apptitle);
        gui::registerItemChooseDialog(ui_.dialogs(), tx);

        std::vector<gui::MenuEntry> menu;
        for (const auto& e : app::windowMenu())
            menu.push_back({e.menu, e.title, e.className, e.param});
        frame_ = std::make_unique<gui::MainFrame>(session_->frame(), menu);
        ui_.setParentWidget(frame_.get());
        frame_->show();
        frame_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    }

    void closeFrame() {
        if (frame_) {
            // Questions on closing windows with unsaved work: leave them.
            for (int i = 0; i < 8; ++i) ui_.answerNextMessageBox(2);
            session_->frame().closeAll();
            QApplication::processEvents();
        }
        ui_.setParentWidget(nullptr);
        frame_.reset();
        session_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The document window in front, as the runtime knows it.
    host::app::pub_w_sheetno_input* sheet() const {
        return dynamic_cast<host::app::pub_w_sheetno_input*>(session_->frame().active());
    }
    // The rows of `sql`, their columns joined by "|".
    std::vector<std::string> stored(const std::string& sql) const {
        std::vector<std::string> rows;
        host::db::Transaction& tx = session_->sqlca();
        auto st = tx.prepare(sql);
        while (st.step() == host::db::kSqlOk) {
            std::string row;
            for (int c = 0; c < st.columnCount(); ++c)
                row += (c ? "|" : "") + st.column(c).toString();
            rows.push_back(row);
        }
        return rows;
    }

    std::filesystem::path dir_;
    host::ui::WindowRegistry registry_;
    gui::QtUiPort ui_;
    std::unique_ptr<gui::Session> session_;
    std::unique_ptr<gui::MainFrame> frame_;
};

}  // namespace gui::testing
