// What an operator sees of a document's state in the desktop program: an
// approved receipt opens stamped "已审核" with read-only grids and only the
// commands that still apply; the frame's commands follow the active window
// (all disabled without one); the window has one toolbar, with icons and the
// standard shortcuts; the document list opens a receipt by a double click.
// The desktop program reads the wall clock: the receipts are of the last days.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include <unistd.h>

#include "app/register_windows.h"
#include "gui/grid_model.h"
#include "gui/grid_view.h"
#include "gui/main_frame.h"
#include "gui/session.h"
#include "gui/window_view.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/ui/frame.h"
#include "host/ui/grid_control.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/tree_view.h"
#include "host/ui/window.h"
#include "host/ui/window_registry.h"
#include "tests/gui/gui_test_env.h"

using host::db::kSqlOk;

namespace {

namespace fs = std::filesystem;

const char* kReceipts = R"sql(
INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', '总店');
INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES ('S001', 'S', '东方食品');
INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES ('6901', '可乐', 2.5, 3.5);
INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES ('0001', '张三', '000001');
INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES ('0001', 'ic_w_sheet_parent_form', '1');
INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, branch_no, total_amount, inout_amount,
  approve_flag, oper_id, oper_date)
  VALUES ('PI260310000001', 'A', '+', 'S001', '000001', 25, 25, '1', '0001', date('now', 'localtime', '-3 days') || ' 09:00:00'),
         ('PI260312000001', 'A', '+', 'S001', '000001', 10, 10, '0', '0001', date('now', 'localtime', '-1 days') || ' 09:00:00');
INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price, sub_amount)
  VALUES ('PI260310000001', '6901', 10, 2.5, 3.5, 25), ('PI260312000001', '6901', 4, 2.5, 3.5, 10);
)sql";

class OperatorStatesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("jxc_operator_states_" + std::to_string(::getpid()) + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        app::registerWindows(registry_);
        gui::SessionOptions options;
        options.database = (dir_ / "jxc.db").string();
        options.viewsRoot = JXC_SOURCE_DIR;
        auto opened = gui::Session::open(options, ui_, registry_);
        ASSERT_TRUE(opened) << opened.message();
        session_ = std::move(opened).value();
        ASSERT_EQ(session_->sqlca().executeScript(kReceipts), kSqlOk)
            << session_->sqlca().sqlerrtext();
        if (session_->sqlca().inTransaction()) {
            ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
        }
        auto& gvar = session_->host().gvar;
        gvar.operinfo.operid = "0001";
        gvar.operinfo.opername = "张三";
        gvar.g_branch_no = "000001";
        frame_ = std::make_unique<gui::MainFrame>(session_->frame(), std::vector<gui::MenuEntry>{});
        frame_->show();
    }
    void TearDown() override {
        if (session_) session_->frame().closeAll();
        QApplication::processEvents();
        frame_.reset();
        session_.reset();
        fs::remove_all(dir_);
    }

    host::ui::Window* open(const std::string& className, const std::string& param) {
        const auto opened = frame_->openWindow(className, param);
        EXPECT_TRUE(opened) << opened.message();
        host::ui::Window* w = opened.valueOr(nullptr);
        QApplication::processEvents();
        frame_->syncViews();
        return w;
    }
    // The frame's menu command raising `event` first (the windows' toolbar
    // buttons carry the same names).
    QAction* command(const char* event) {
        for (QAction* menu : frame_->menuBar()->actions()) {
            if (!menu->menu()) continue;
            for (QAction* a : menu->menu()->actions())
                if (a->objectName() == event) return a;
        }
        ADD_FAILURE() << "no command " << event;
        return nullptr;
    }
    // The window's own toolbar button raising `event`.
    QAction* button(gui::WindowView& view, const char* event) {
        auto* bar = view.findChild<QToolBar*>("uo_1");
        EXPECT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (a->objectName() == event) return a;
        ADD_FAILURE() << "no toolbar button " << event;
        return nullptr;
    }

    fs::path dir_;
    host::ui::WindowRegistry registry_;
    host::ui::ScriptedUi ui_;
    std::unique_ptr<gui::Session> session_;
    std::unique_ptr<gui::MainFrame> frame_;
};

TEST_F(OperatorStatesTest, ApprovedReceiptIsStampedReadOnlyWithOnlyTheCommandsThatApply) {
    frame_->resize(1280, 800);
    host::ui::Window* w = open("ic_w_sheet_parent_form", "PI260310000001/PI");
    ASSERT_NE(w, nullptr);
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->stampOf("dw_1"), "已审核");
    EXPECT_TRUE(view->stampOf("dw_2").isEmpty());
    // The stamp covers no label or field of the header.
    QApplication::processEvents();
    auto* stamp = view->findChild<QLabel*>("dw_1_stamp");
    ASSERT_NE(stamp, nullptr);
    QWidget* header = stamp->parentWidget();
    const QRect stamped = stamp->geometry();
    EXPECT_GT(stamped.width(), 0);
    int fields = 0;
    for (QWidget* child : header->findChildren<QWidget*>()) {
        if (child == stamp || !child->isVisible()) continue;
        if (!qobject_cast<QLineEdit*>(child) && !qobject_cast<QComboBox*>(child) &&
            !qobject_cast<QLabel*>(child))
            continue;
        ++fields;
        QRect r(child->mapTo(header, QPoint(0, 0)), child->size());
        if (auto* label = qobject_cast<QLabel*>(child)) {
            // A label's text, where its alignment puts it (a wide title is centred).
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
            if (label->alignment() & Qt::AlignHCenter)
                r = QRect(r.center().x() - textWidth / 2, r.y(), textWidth, r.height());
            else if (label->alignment() & Qt::AlignRight)
                r = QRect(r.right() - textWidth, r.y(), textWidth, r.height());
            else
                r.setWidth(std::min(r.width(), textWidth));
        }
        EXPECT_FALSE(r.intersects(stamped))
            << "the stamp covers " << child->objectName().toStdString() << " "
            << (qobject_cast<QLabel*>(child) ? qobject_cast<QLabel*>(child)->text().toStdString()
                                             : std::string());
    }
    EXPECT_GT(fields, 5);
    // The header's fields look closed: lists and days disabled, texts read-only
    // on the window's colour.
    int dates = 0;
    for (auto* date : header->findChildren<QDateEdit*>()) {
        ++dates;
        EXPECT_FALSE(date->isEnabled());
    }
    EXPECT_GT(dates, 0);
    for (auto* edit : header->findChildren<QLineEdit*>()) {
        // The inner editors of days and lists.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) ||
            qobject_cast<QComboBox*>(edit->parentWidget()))
            continue;
        EXPECT_TRUE(edit->isReadOnly()) << edit->text().toStdString();
        EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window));
    }

    gui::GridView* lines = view->gridView("dw_2");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_GE(lines->model()->rowCount(), 1);
    for (int c = 0; c < lines->model()->columnCount(); ++c)
        EXPECT_FALSE(lines->model()->flags(lines->model()->index(0, c)) & Qt::ItemIsEditable) << c;

    // The window's toolbar: what still applies, and the host's own commands.
    struct Case {
        const char* event;
        bool enabled;
    };
    for (const Case& c :
         {Case{"ue_new", true}, Case{"ue_save", false}, Case{"ue_approve", false},
          Case{"ue_delsheet", false}, Case{"ue_edit", false}, Case{"ue_insert", false},
          Case{"ue_delete", false}, Case{"ue_other2", false}, Case{"ue_update_detail", false},
          Case{"ue_print", true}, Case{"ue_query", true}, Case{"ue_sort", true},
          Case{"ue_other3", false}, Case{"ue_exit", true}, Case{"ue_browse", true}}) {
        QAction* b = button(*view, c.event);
        ASSERT_NE(b, nullptr) << c.event;
        EXPECT_EQ(b->isEnabled(), c.enabled) << "toolbar " << c.event;
        EXPECT_FALSE(b->icon().isNull()) << c.event;
    }
    EXPECT_NE(button(*view, "ue_save")->toolTip().indexOf("Ctrl+S"), -1);
    // The frame's commands say the same.
    for (const Case& c :
         {Case{"ue_new", true}, Case{"ue_save", false}, Case{"ue_approve", false},
          Case{"ue_delsheet", false}, Case{"ue_print", true}, Case{"ue_query", true},
          Case{"ue_filter", true}, Case{"ue_pdlock", false}, Case{"ue_exit", true}})
        EXPECT_EQ(command(c.event)->isEnabled(), c.enabled) << "menu " << c.event;
    EXPECT_EQ(command("ue_save")->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(command("ue_new")->shortcut(), QKeySequence(QKeySequence::New));
    // The frame has no toolbar of its own.
    EXPECT_EQ(frame_->findChild<QToolBar*>("commands"), nullptr);
}

// A window's own accelerator wins over the menu bar's: Alt+S in the daily
// settlement runs 日结处理 (its question comes), not the 系统 menu; its field
// labels are drawn as labels.
TEST_F(OperatorStatesTest, TheWindowsAcceleratorWinsOverTheMenuBar) {
    ASSERT_EQ(session_->sqlca().execute("INSERT INTO sa_t_oper_grant (oper_id, win_name, "
                                        "grant_flag) VALUES ('0001', 'st_w_stat_jxc_daysum', '1')"),
              kSqlOk);
    if (session_->sqlca().inTransaction()) {
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    }
    frame_->addSystemAction(QStringLiteral("关于"));
    host::ui::Window* w = open("st_w_stat_jxc_daysum", "");
    ASSERT_TRUE(w);
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_TRUE(view);
    auto* from = view->findChild<QLineEdit*>("em_from");
    QWidget* target = from ? static_cast<QWidget*>(from) : view;
    target->setFocus();
    QApplication::processEvents();
    ui_.answerMessageBox(2);  // No to "是否要确认生成日结数据..."
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, Qt::Key_S,
                    Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_FALSE(ui_.messageBoxes().empty());
    EXPECT_NE(ui_.messageBoxes().back().shape.text.find("是否要确认生成日结数据"),
              std::string::npos);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // no menu opened
    // The field labels are disabled in the window (they take no clicks) but
    // drawn like any label, not greyed.
    auto* label = view->findChild<QLabel*>("st_from");
    ASSERT_TRUE(label);
    EXPECT_FALSE(w->findControl("st_from")->enabled());
    EXPECT_TRUE(label->isEnabled());
}

TEST_F(OperatorStatesTest, CommandsFollowTheActiveWindowAndNoneApplyWithoutOne) {
    for (const auto& c : gui::frameCommands())
        EXPECT_FALSE(command(c.events.front().c_str())->isEnabled()) << c.title;

    host::ui::Window* w = open("ic_w_sheet_parent_form", "PI260312000001/PI");
    ASSERT_NE(w, nullptr);
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->stampOf("dw_1").isEmpty());
    EXPECT_FALSE(command("ue_save")->isEnabled());
    EXPECT_TRUE(command("ue_approve")->isEnabled());
    EXPECT_TRUE(command("ue_delsheet")->isEnabled());

    ui_.allowDefaultAnswers(true);
    ASSERT_TRUE(session_->frame().closeAll());
    QApplication::processEvents();
    for (const auto& c : gui::frameCommands())
        EXPECT_FALSE(command(c.events.front().c_str())->isEnabled()) << c.title;
}

// A stored receipt opens with Save disabled; a typed change enables it (on
// the toolbar and in the menu), and the save disables it again.
TEST_F(OperatorStatesTest, SaveFollowsTheEditsOfAStoredReceipt) {
    host::ui::Window* w = open("ic_w_sheet_parent_form", "PI260312000001/PI");
    ASSERT_NE(w, nullptr);
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(button(*view, "ue_save")->isEnabled());
    EXPECT_FALSE(command("ue_save")->isEnabled());

    gui::GridView* lines = view->gridView("dw_2");
    ASSERT_NE(lines, nullptr);
    gui::GridModel& m = *lines->model();
    int qty = -1;
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.columnName(c) == "in_qty") qty = c;
    ASSERT_GE(qty, 0);
    ui_.allowDefaultAnswers(true);
    EXPECT_TRUE(m.setData(m.index(0, qty), "6"));
    QApplication::processEvents();
    frame_->syncViews();
    EXPECT_TRUE(button(*view, "ue_save")->isEnabled());
    EXPECT_TRUE(command("ue_save")->isEnabled());

    command("ue_save")->trigger();
    QApplication::processEvents();
    frame_->syncViews();
    EXPECT_EQ(session_->sqlca()
                  .selectValue("SELECT in_qty FROM ic_t_inout_store_detail WHERE sheet_no = "
                               "'PI260312000001'")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "6");
    EXPECT_FALSE(button(*view, "ue_save")->isEnabled());
    EXPECT_FALSE(command("ue_save")->isEnabled());
    EXPECT_TRUE(command("ue_approve")->isEnabled());
}

TEST_F(OperatorStatesTest, ANumberThatNamesNoDocumentIsReported) {
    const auto missing = frame_->openWindow("ic_w_sheet_parent_form", "PI269999999999/PI");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.message(), "单据[PI269999999999]不存在！");
    const auto found = frame_->openWindow("ic_w_sheet_parent_form", "PI260312000001/PI");
    ASSERT_TRUE(found) << found.message();
    EXPECT_NE(*found, nullptr);
}

TEST_F(OperatorStatesTest, DocumentListOpensTheReceiptItShows) {
    host::ui::Window* list = open("pub_w_sheet_browse", "PI");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "验收入库单查询");
    gui::WindowView* view = frame_->viewOf(*list);
    ASSERT_NE(view, nullptr);
    gui::GridView* rows = view->gridView("dw_1");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->model()->gridRows(), 2);
    // F5 (refresh) reaches the list; a double click on the second row opens it.
    EXPECT_TRUE(command("ue_retrieve")->isEnabled());
    emit rows->table()->doubleClicked(rows->model()->index(1, 0));
    QApplication::processEvents();
    host::ui::Window* form = session_->frame().active();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->className(), "ic_w_sheet_parent_form");
    EXPECT_EQ(form->variable("is_sheetno")->toString(), "PI260310000001");
}

// The stock target form's lines are laid out as the form shows them, and Tab
// goes from left to right through the cells the operator types into: 商品编码,
// 自定义码, 最小库存量, 最大库存量, 仓库, 规格, then the next line.
TEST_F(OperatorStatesTest, StockTargetLinesTabFromLeftToRight) {
    ASSERT_EQ(session_->sqlca().executeScript(R"sql(
        INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES ('0001', 'ic_w_stock_target_form', '1');
        INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES ('01', '食品', '0');
        UPDATE bi_t_item_info SET item_clsno = '01', item_subno = '101';
        INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_clsno) VALUES ('6902', '102', '雪碧', '01');
        INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, display_flag)
          VALUES ('000001', '6901', 5, 20, '1'), ('000001', '6902', 3, 10, '1');
    )sql"),
              kSqlOk)
        << session_->sqlca().sqlerrtext();
    if (session_->sqlca().inTransaction()) {
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    }
    frame_->resize(1280, 800);
    host::ui::Window* w = open("ic_w_stock_target_form", "");
    ASSERT_NE(w, nullptr);
    auto* tree = dynamic_cast<host::ui::TreeView*>(w->findControl("tv_1"));
    ASSERT_NE(tree, nullptr);
    const std::vector<long> roots = tree->children(0);
    ASSERT_EQ(roots.size(), 1u);
    const std::vector<long> classes = tree->children(roots.front());
    ASSERT_EQ(classes.size(), 1u);
    ASSERT_TRUE(tree->select(classes.front()));
    frame_->syncViews();
    QApplication::processEvents();
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_NE(view, nullptr);
    gui::GridView* grid = view->gridView("dw_1");
    ASSERT_NE(grid, nullptr);
    gui::GridModel& model = *grid->model();
    ASSERT_EQ(model.gridRows(), 2);
    std::vector<std::string> shown;
    for (int c = 0; c < model.columnCount(); ++c) shown.push_back(model.columnName(c));
    EXPECT_EQ(shown, (std::vector<std::string>{"item_no", "item_subno", "item_name", "min_qty",
                                               "max_qty", "branch_no", "item_size", "unit_no"}));
    QTableView* table = grid->table();
    table->setFocus();
    table->setCurrentIndex(model.index(0, 0));
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(table, Qt::Key_Tab);
        const QModelIndex at = table->currentIndex();
        visited.push_back(std::to_string(at.row() + 1) + ":" + model.columnName(at.column()));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"1:item_subno", "1:min_qty", "1:max_qty",
                                                 "1:branch_no", "1:item_size", "2:item_no"}));
}

// The stock target grid shows each code and name whole: its columns take
// their widths from the texts, as the report screen's do, also after another
// class with as many lines replaced them.
TEST_F(OperatorStatesTest, StockTargetCodesAndNamesShowWhole) {
    ASSERT_EQ(session_->sqlca().executeScript(R"sql(
        INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES ('0001', 'ic_w_stock_target_form', '1');
        INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES ('01', '食品', '0'), ('02', '饮料', '0');
        INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_clsno) VALUES
          ('6910000000011', '101', '福满多红烧牛肉面五连包', '01'),
          ('6920000000022', '201', '福建安溪铁观音浓香型礼盒装二百五十克', '02');
        INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, display_flag)
          VALUES ('000001', '6910000000011', 5, 20, '1'), ('000001', '6920000000022', 3, 10, '1');
    )sql"),
              kSqlOk)
        << session_->sqlca().sqlerrtext();
    if (session_->sqlca().inTransaction()) {
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    }
    frame_->resize(1280, 800);
    host::ui::Window* w = open("ic_w_stock_target_form", "");
    ASSERT_NE(w, nullptr);
    auto* tree = dynamic_cast<host::ui::TreeView*>(w->findControl("tv_1"));
    ASSERT_NE(tree, nullptr);
    const std::vector<long> classes = tree->children(tree->children(0).front());
    ASSERT_EQ(classes.size(), 2u);
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_NE(view, nullptr);
    for (long cls : classes) {
        ASSERT_TRUE(tree->select(cls));
        frame_->syncViews();
        QApplication::processEvents();
        gui::GridView* grid = view->gridView("dw_1");
        ASSERT_NE(grid, nullptr);
        gui::GridModel& model = *grid->model();
        ASSERT_EQ(model.gridRows(), 1);
        QTableView* table = grid->table();
        for (int c = 0; c < model.columnCount(); ++c) {
            const std::string name = model.columnName(c);
            if (name != "item_no" && name != "item_name") continue;
            const QString text = model.data(model.index(0, c), Qt::DisplayRole).toString();
            const int needs = table->fontMetrics().horizontalAdvance(text);
            EXPECT_GT(table->columnWidth(c), needs) << name << " " << text.toStdString();
            // The cell paints its text whole: the view's own elision is not met.
            const QRect cell = table->visualRect(model.index(0, c));
            EXPECT_GE(cell.width(), needs + 6) << name;
        }
    }
}

// The automatic purchase window's Tab goes through its controls in its own
// order: the warehouse, 检索数据, the grid, the supplier, 退出 ... (a disabled
// control is passed over); the mode radio buttons are no tab stops.
TEST_F(OperatorStatesTest, AutomaticPurchaseTabFollowsTheWindowsOrder) {
    ASSERT_EQ(session_->sqlca().executeScript(
                  "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES ('0001', "
                  "'st_w_auto_purchase', '1');"),
              kSqlOk);
    if (session_->sqlca().inTransaction()) {
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    }
    host::ui::Window* w = open("st_w_auto_purchase", "");
    ASSERT_NE(w, nullptr);
    gui::WindowView* view = frame_->viewOf(*w);
    ASSERT_NE(view, nullptr);
    QWidget* from = view->widgetFor("ddlb_1");
    ASSERT_NE(from, nullptr);
    // 编辑单据 (cb_edit, after 退出) is disabled until an order is written.
    const std::vector<std::string> names{"ddlb_1", "cb_retrieve", "dw_1",   "ddlb_sup", "cb_exit",
                                         "em_cls", "pb_cls",      "pb_sup", "em_brand", "pb_brand"};
    // Each next tab stop of the focus chain is the next control's widget
    // (a grid: its table).
    auto controlOf = [&](QWidget* focus) -> std::string {
        for (const std::string& name : names) {
            QWidget* own = view->widgetFor(name);
            if (own && (own == focus || own->isAncestorOf(focus))) return name;
        }
        return focus->objectName().toStdString();
    };
    std::vector<std::string> chain{controlOf(from)};
    QWidget* at = from;
    while (chain.size() < names.size()) {
        at = at->nextInFocusChain();
        if (at == from) break;
        if (!(at->focusPolicy() & Qt::TabFocus) || !view->isAncestorOf(at) || !at->isEnabled())
            continue;
        chain.push_back(controlOf(at));
    }
    EXPECT_EQ(chain, names);
    EXPECT_EQ(view->widgetFor("rb_sale")->focusPolicy(), Qt::ClickFocus);
}

}  // namespace
