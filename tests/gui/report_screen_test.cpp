// The report screen over a small flow: the reports it offers, a grouped
// report and a cross table opened by name with their arguments, the end date
// taken to its last moment, printing into a PDF, and the report menu (also
// opened for a picture).

#include <gtest/gtest.h>
#include <map>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/register_windows.h"
#include "gui/main_frame.h"
#include "gui/menu_picture.h"
#include "gui/report_model.h"
#include "gui/report_print.h"
#include "gui/report_screen.h"
#include "gui/session.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "tests/gui/gui_test_env.h"
#include "tests/gui/model_tester.h"
#include "tests/gui/recording_printer.h"
#include "tests/host/dataview/report_fixture.h"

using host::db::kSqlOk;

namespace {

namespace fs = std::filesystem;

class ReportScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        dir_ = fs::temp_directory_path() / ("jxc_report_screen_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        app::registerWindows(registry_);
        gui::SessionOptions options;
        options.database = (dir_ / "flow.db").string();
        options.viewsRoot = JXC_SOURCE_DIR;
        auto opened = gui::Session::open(options, ui_, registry_);
        ASSERT_TRUE(opened) << opened.message();
        session_ = std::move(opened).value();
        ASSERT_EQ(session_->sqlca().executeScript(report_test::kFlow), kSqlOk)
            << session_->sqlca().sqlerrtext();
        if (session_->sqlca().inTransaction()) {
            ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
        }
        // An operator with the right to the report screen.
        session_->host().gvar.operinfo = {"0001", "张三"};
        ASSERT_EQ(
            session_->sqlca().execute("INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) "
                                      "VALUES ('0001', 'pub_w_report', '1')"),
            kSqlOk);
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
        frame_ = std::make_unique<gui::MainFrame>(session_->frame(), std::vector<gui::MenuEntry>{});
    }
    void TearDown() override {
        frame_.reset();
        session_.reset();
        fs::remove_all(dir_);
    }

    // The texts of one model row, trailing blanks left out.
    static std::vector<std::string> rowTexts(const gui::ReportModel& model, int row) {
        std::vector<std::string> out;
        for (int c = 0; c < model.columnCount(); ++c)
            out.push_back(
                model.data(model.index(row, c), Qt::DisplayRole).toString().toStdString());
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }

    fs::path dir_;
    host::ui::WindowRegistry registry_;
    host::ui::ScriptedUi ui_;
    std::unique_ptr<gui::Session> session_;
    std::unique_ptr<gui::MainFrame> frame_;
};

TEST_F(ReportScreenTest, OffersTheReportDefinitionsByTitle) {
    auto choices = gui::reportChoices(*session_);
    std::vector<std::string> names;
    for (const auto& c : choices) names.push_back(c.name);
    for (const char* name :
         {"ic_d_report_branch_io_detail", "ic_d_report_branch_io_total", "ic_d_report_stock_detail",
          "ic_d_report_sheet_browse", "ic_d_report_deploy_total"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(std::find(names.begin(), names.end(), "ic_d_trans_code_ds_info"), names.end());
    for (const auto& c : choices) {
        if (c.name == "ic_d_report_stock_detail") {
            EXPECT_EQ(c.title, "库存台账");
        }
        // Every report offered has a title in the operator's words; its
        // definition's name is only the tooltip.
        EXPECT_FALSE(c.title.empty()) << c.name;
        EXPECT_NE(c.title, c.name);
    }
}

// An argument with codes is a list of their texts, 全部 first: the operator
// picks 已审核 instead of typing "1".
TEST_F(ReportScreenTest, AnArgumentWithCodesIsChosenFromAList) {
    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "ic_d_report_sheet_browse/%/2024-03-01/2024-03-31/%");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    auto* approval = screen->findChild<QComboBox*>("as_appv");
    ASSERT_NE(approval, nullptr);
    ASSERT_EQ(approval->count(), 3);
    EXPECT_EQ(approval->itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(approval->itemText(1), QStringLiteral("已审核"));
    EXPECT_EQ(approval->currentIndex(), 0);
    const int all = screen->model().rowCount();
    EXPECT_EQ(all, 4);
    approval->setCurrentIndex(1);
    host::Status retrieved = screen->retrieve();
    ASSERT_TRUE(retrieved) << retrieved.message();
    EXPECT_EQ(screen->model().rowCount(), 3);  // IO0002 is not approved
    approval->setCurrentIndex(2);
    retrieved = screen->retrieve();
    ASSERT_TRUE(retrieved) << retrieved.message();
    ASSERT_EQ(screen->model().rowCount(), 1);
    EXPECT_EQ(rowTexts(screen->model(), 0)[0], "IO0002");
}

TEST_F(ReportScreenTest, GroupedReportOpensByNameWithItsDatesToTheLastMomentOfTheEndDay) {
    // The count gain at 18:00 on the end day counts.
    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "ic_d_report_itemin_detail/2024-03-01/2024-03-05");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    const auto& model = screen->model();
    EXPECT_EQ(model.headingRows(), 0);
    EXPECT_TRUE(screen->view()->horizontalHeader()->isVisibleTo(screen));
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(rowTexts(model, 0), (std::vector<std::string>{"6901", "饼干"}));
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().bold());
    // A subtotal says whose it is, on the screen as in the print and the exports.
    EXPECT_EQ(rowTexts(model, 8),
              (std::vector<std::string>{"6902 小计：", "", "", "", "", "28.00", "", "112.00"}));
    // The totals line: the quantity beside the amount, as the items' lines
    // have them, and 合计： once, in the first column.
    EXPECT_EQ(rowTexts(model, 9),
              (std::vector<std::string>{"合计：", "", "", "", "", "38.00", "", "137.00"}));
    // Suppressed repeats are blank; numbers align right.
    EXPECT_EQ(rowTexts(model, 5)[0], "");
    EXPECT_TRUE(model.data(model.index(5, 5), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("商品编码"));

    // Printing into a PDF paints its pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QString::fromStdString((dir_ / "report.pdf").string());
    printer.setOutputFileName(pdf);
    auto grid = views_test::openGrid("ic_d_report_itemin_detail", session_->sqlca());
    ASSERT_TRUE(grid);
    ASSERT_GT(grid->retrieve({host::Value(*host::DateTime::parse("2024-03-01 00:00:00")),
                              host::Value(*host::DateTime::parse("2024-03-31 23:59:59"))}),
              0);
    EXPECT_EQ(gui::printReport(*grid, printer).pages, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_F(ReportScreenTest, CrossTableShowsItsGroupTitlesAboveTheLabels) {
    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "ic_d_report_branch_io_total/2024-03-01/2024-03-31");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    const auto& model = screen->model();
    ASSERT_EQ(model.headingRows(), 2);
    EXPECT_FALSE(screen->view()->horizontalHeader()->isVisibleTo(screen));
    // The directions in words, the line totals headed 合计: every column headed.
    // (The flow's row of an unknown direction is headed as outgoing, first.)
    EXPECT_EQ(rowTexts(model, 0), (std::vector<std::string>{"", "", "出库", "", "", "入库", "", "",
                                                            "出库", "", "", "合计"}));
    EXPECT_EQ(screen->view()->columnSpan(0, 2), 3);
    EXPECT_EQ(screen->view()->columnSpan(0, 11), 2);
    EXPECT_EQ(rowTexts(model, 1), (std::vector<std::string>{
                                      "仓库编码", "仓库名称", "数量", "平均价", "金额", "数量",
                                      "平均价", "金额", "数量", "平均价", "金额", "数量", "金额"}));
    EXPECT_EQ(rowTexts(model, 3)[0], "总仓 小计：");
    EXPECT_EQ(rowTexts(model, model.rowCount() - 1).front(), "合计：");
    EXPECT_EQ(rowTexts(model, model.rowCount() - 1).back(), "246.10");
}

TEST_F(ReportScreenTest, TheReportModelKeepsQtsModelRules) {
    auto opened = gui::openReportScreen(*frame_, *session_, "");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    auto& model = const_cast<gui::ReportModel&>(screen->model());
    gui::testing::ModelRules rules(&model);
    // A grouped report, a cross table with heading rows, and an empty one.
    ASSERT_TRUE(screen->selectReport("ic_d_report_itemin_detail"));
    auto retrieveOver = [&](const std::vector<std::string>& texts) {
        if (host::Status set = screen->setArguments(texts); !set) return set;
        return screen->retrieve();
    };
    host::Status retrieved = retrieveOver({"2024-03-01", "2024-03-05"});
    ASSERT_TRUE(retrieved) << retrieved.message();
    EXPECT_GT(model.rowCount(), 0);
    ASSERT_TRUE(screen->selectReport("ic_d_report_branch_io_total"));
    retrieved = retrieveOver({"2024-03-01", "2024-03-31"});
    ASSERT_TRUE(retrieved) << retrieved.message();
    EXPECT_EQ(model.headingRows(), 2);
    retrieved = retrieveOver({"2020-01-01", "2020-01-31"});
    ASSERT_TRUE(retrieved) << retrieved.message();
    EXPECT_EQ(rules.broken(), QString());
}

TEST_F(ReportScreenTest, UnknownReportIsRefusedAndTheMenuOffersReports) {
    const auto opened = gui::openReportScreen(*frame_, *session_, "ic_d_report_nothing");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.message().find("ic_d_report_nothing"), std::string::npos);
    gui::installReportMenu(*frame_, *session_);
    QStringList titles;
    for (QAction* a : frame_->menuBar()->actions()) titles << a->text();
    const int reports = static_cast<int>(titles.indexOf(QStringLiteral("报表(&R)")));
    ASSERT_GE(reports, 0);
    EXPECT_EQ(reports, titles.size() - 2);  // just before the window menu
}

// A menu opened by its title path stands open, a submenu beside its menu,
// and the picture of the frame shows both where they stand; a title the bar
// or the menu lacks is refused by name and leaves nothing open.
TEST_F(ReportScreenTest, TheReportMenuOpensByTitleIntoTheFramesPicture) {
    gui::installReportMenu(*frame_, *session_);
    frame_->show();
    QApplication::processEvents();
    auto openMenus = [] {
        std::vector<QMenu*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) open.push_back(m);
        return open;
    };
    const struct {
        const char* path;
        const char* refused;  // what the reason names; nullptr: opens
    } cases[] = {
        {"无此菜单", "无此菜单"},
        {"报表/无此报表组", "无此报表组"},
        {"报表/综合结算报表/无此报表组", "综合结算报表"},  // a report, not a submenu
        {"报表", nullptr},
        {"报表/综合结算报表", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const host::Status opened = gui::openMenu(*frame_, QString::fromUtf8(c.path));
        if (c.refused) {
            EXPECT_FALSE(opened);
            EXPECT_NE(opened.message().find(c.refused), std::string::npos) << opened.message();
            EXPECT_TRUE(openMenus().empty());
            continue;
        }
        ASSERT_TRUE(opened) << opened.message();
        QMenu* reports = frame_->findChild<QMenu*>(QStringLiteral("reports"));
        ASSERT_TRUE(reports);
        EXPECT_TRUE(reports->isVisible());
        QMenu* settlement = nullptr;
        for (QAction* a : reports->actions())
            if (a->text() == QStringLiteral("综合结算报表")) settlement = a->menu();
        ASSERT_TRUE(settlement);
        const bool withSubmenu = std::string(c.path).find('/') != std::string::npos;
        EXPECT_EQ(settlement->isVisible(), withSubmenu);
        EXPECT_EQ(openMenus().size(), withSubmenu ? 2U : 1U);

        // Each open menu is in the picture as its own picture, at its place,
        // where the submenu (and its shadow) does not cover it.
        const QImage shot = gui::grabWithOpenMenus(*frame_).toImage();
        const QPoint origin = frame_->mapToGlobal(QPoint(0, 0));
        const QRect covered = settlement->isVisible()
                                  ? QRect(settlement->mapToGlobal(QPoint(0, 0)) - origin,
                                          settlement->size() + QSize(3, 3))
                                  : QRect();
        for (QMenu* menu : openMenus()) {
            const QImage own = menu->grab().toImage();
            const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - origin;
            ASSERT_TRUE(shot.rect().contains(QRect(at, own.size()))) << menu->title().toStdString();
            int compared = 0, differing = 0;
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x) {
                    if (menu != settlement && covered.contains(at + QPoint(x, y))) continue;
                    ++compared;
                    if (shot.pixel(at + QPoint(x, y)) != own.pixel(x, y)) ++differing;
                }
            EXPECT_GT(compared, own.width() * 10) << menu->title().toStdString();
            EXPECT_EQ(differing, 0) << menu->title().toStdString();
        }
        reports->hide();
        EXPECT_TRUE(openMenus().empty());
    }
}

// An impossible date is refused with the argument named, not replaced by
// another range.
TEST_F(ReportScreenTest, AnImpossibleDateArgumentIsRefusedByName) {
    const auto opened = gui::openReportScreen(*frame_, *session_,
                                              "ic_d_report_itemin_detail/2026-13-45/2026-03-05");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.message().find("2026-13-45"), std::string::npos) << opened.message();
    EXPECT_NE(opened.message().find("不是日期"), std::string::npos) << opened.message();
}

TEST_F(ReportScreenTest, AnOperatorWithoutTheRightIsRefused) {
    ASSERT_EQ(session_->sqlca().execute("DELETE FROM sa_t_oper_grant"), kSqlOk);
    ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    const auto opened = gui::openReportScreen(*frame_, *session_, "");
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.message(), "您没有打开[报表查询]的权限！");
    EXPECT_FALSE(gui::openReportScreen(*frame_, *session_,
                                       "ic_d_report_itemin_detail/2024-03-01/2024-03-05"));
}

// A report definition of style report (not named ic_d_report_*) is offered
// by the report menu under its title and opens like any other: the stored
// supplier settlement, one group per supplier and period.
TEST_F(ReportScreenTest, SupplierSettlementReportOpensFromTheMenuList) {
    ASSERT_EQ(session_->sqlca().executeScript(
                  "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
                  "('S901', 'S', '甲供应商');"
                  "INSERT INTO bi_t_item_info (item_no, item_name, unit_no) VALUES ('I901', "
                  "'橙汁', '瓶');"
                  "INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, in_qty, in_amt, "
                  "start_date, end_date) VALUES ('S901', '000001', 'I901', '202403', 10, 20, "
                  "'2024-03-01', '2024-03-31');"),
              kSqlOk)
        << session_->sqlca().sqlerrtext();
    if (session_->sqlca().inTransaction()) {
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    }
    gui::installReportMenu(*frame_, *session_);
    QMenu* menu = frame_->findChild<QMenu*>(QStringLiteral("reports"));
    ASSERT_TRUE(menu);
    // The start reads no definition for the menu: its reports come when it
    // first opens, once however often it opens.
    for (QAction* a : menu->actions()) EXPECT_FALSE(a->menu()) << a->text().toStdString();
    emit menu->aboutToShow();
    emit menu->aboutToShow();
    // The reports stand in one submenu per kind of work, the supplier
    // settlement's under 供应商结算报表, each group in the operator's order.
    QStringList groups;
    std::map<QString, QStringList> entries;
    for (QAction* a : menu->actions()) {
        if (!a->menu()) continue;
        groups << a->text();
        for (QAction* r : a->menu()->actions()) entries[a->text()] << r->text();
    }
    EXPECT_EQ(groups.mid(0, 5),
              (QStringList{QStringLiteral("库存单据报表"), QStringLiteral("库存盘点报表"),
                           QStringLiteral("综合结算报表"), QStringLiteral("供应商结算报表"),
                           QStringLiteral("库存及补货报表")}));
    EXPECT_EQ(groups.removeDuplicates(), 0) << groups.join(' ').toStdString();
    EXPECT_EQ(entries[QStringLiteral("供应商结算报表")].value(0),
              QStringLiteral("供应商进销存结算报表"));
    EXPECT_EQ(entries[QStringLiteral("库存单据报表")].value(0), QStringLiteral("库存台账"));

    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "st_d_sup_fifo_report_back/2024-03-01/2024-03-31");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    const auto& model = screen->model();
    ASSERT_EQ(model.rowCount(), 3);  // the line, the supplier's sums, the grand total
    EXPECT_EQ(rowTexts(model, 0)[0], "甲供应商");
    EXPECT_EQ(rowTexts(model, 0)[3], "I901");
    EXPECT_EQ(rowTexts(model, 1)[0], "甲供应商 小计：");  // whose subtotal it is
    EXPECT_EQ(rowTexts(model, 2)[0], "合计：");
}

// The exports of the report screen: offered under the title and the period
// retrieved (March's file is not February's), the first line the title and
// the arguments, a report without rows said so and no file written.
TEST_F(ReportScreenTest, ExportsNameTheirPeriodAndSayWhenThereIsNothing) {
    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "ic_d_report_itemout_detail/2024-03-01/2024-03-31");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    EXPECT_EQ(screen->exportName(true), "商品出库明细表_2024-03-01至2024-03-31.xlsx");
    EXPECT_EQ(screen->exportName(false), "商品出库明细表_2024-03-01至2024-03-31.csv");
    const std::string csv = (dir_ / "out.csv").string();
    const auto done = screen->exportTo(csv, false);
    ASSERT_TRUE(done) << done.message();
    std::ifstream in(csv, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "\xEF\xBB\xBF商品出库明细表　起始日期：2024-03-01　截止日期：2024-03-31\r");

    // Dates typed after the retrieve do not rename what is shown.
    ASSERT_TRUE(screen->setArguments({"2024-02-01", "2024-02-29"}));
    EXPECT_EQ(screen->exportName(true), "商品出库明细表_2024-03-01至2024-03-31.xlsx");
    ASSERT_TRUE(screen->retrieve());
    EXPECT_EQ(screen->model().report().lines.size(), 1u);  // the totals line alone
    const std::string empty = (dir_ / "empty.xlsx").string();
    const auto refused = screen->exportTo(empty, true);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), gui::kNothingToExport);
    EXPECT_FALSE(fs::exists(empty));
}

// 仓库进出明细表 says which way the stock went in words, 入库 or 出库 as the
// cross table heads it, never the flow's code: on the screen, on the
// printed page and in the export.
TEST_F(ReportScreenTest, TheFlowDetailSaysTheDirectionInWords) {
    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "ic_d_report_branch_io_detail/2024-03-01/2024-03-31");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    const auto& model = screen->model();
    int direction = -1;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() ==
            QStringLiteral("出入方向"))
            direction = c;
    ASSERT_GE(direction, 0);
    std::map<QString, int> shown;
    for (int r = 0; r < model.rowCount(); ++r)
        ++shown[model.data(model.index(r, direction), Qt::DisplayRole).toString()];
    EXPECT_EQ(shown[QStringLiteral("入库")], 5);
    EXPECT_EQ(shown[QStringLiteral("出库")], 3);
    EXPECT_EQ(shown.count(QStringLiteral("+")) + shown.count(QStringLiteral("-")), 0u);

    gui::testing::RecordingPrinter printer;
    screen->preparePrinter(printer);
    ASSERT_EQ(screen->printOn(printer).pages, 1);
    std::map<QString, int> printed;
    for (const auto& text : printer.texts()) ++printed[text.text];
    EXPECT_EQ(printed[QStringLiteral("入库")], 5);
    EXPECT_EQ(printed[QStringLiteral("出库")], 3);
    EXPECT_EQ(printed.count(QStringLiteral("+")) + printed.count(QStringLiteral("-")), 0u);

    const std::string csv = (dir_ / "flow.csv").string();
    ASSERT_TRUE(screen->exportTo(csv, false));
    std::ifstream in(csv, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(",PI0001,入库,"), std::string::npos);
    EXPECT_NE(bytes.find(",OO0001,出库,"), std::string::npos);
    EXPECT_EQ(bytes.find(",+,"), std::string::npos);
    EXPECT_EQ(bytes.find(",-,"), std::string::npos);
}

// A report of the stock as it stands (库存资金报表, no period) says when its
// figures were read, by the session's clock: the file an export is offered
// under, the export's first line and the line under the printed title. A
// later retrieve is a later moment; the clock moving on alone changes
// nothing shown.
TEST_F(ReportScreenTest, AReportOfTheStockAsItStandsSaysWhenItWasRead) {
    ASSERT_EQ(session_->sqlca().executeScript(
                  "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
                  "VALUES ('0001', '6901', 8, 2.5), ('0002', '6902', 6, 4);"),
              kSqlOk)
        << session_->sqlca().sqlerrtext();
    if (session_->sqlca().inTransaction()) {
        ASSERT_EQ(session_->sqlca().commit(), kSqlOk);
    }
    const host::ui::Clock* wall = &session_->context().clock();
    host::ui::FixedClock clock(*host::DateTime::parse("2026-03-31 14:30:05"));
    session_->context().setClock(&clock);
    auto opened = gui::openReportScreen(*frame_, *session_, "ic_d_report_stock_fund_master");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    clock.set(*host::DateTime::parse("2026-04-01 08:00:00"));
    EXPECT_EQ(screen->exportName(true), "库存资金报表_2026-03-31_1430.xlsx");
    EXPECT_EQ(screen->exportName(false), "库存资金报表_2026-03-31_1430.csv");
    EXPECT_EQ(screen->argumentLine(), "截至时间：2026-03-31 14:30");
    const std::string csv = (dir_ / "fund.csv").string();
    ASSERT_TRUE(screen->exportTo(csv, false));
    std::ifstream in(csv, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "\xEF\xBB\xBF库存资金报表　截至时间：2026-03-31 14:30\r");

    gui::testing::RecordingPrinter printer;
    screen->preparePrinter(printer);
    ASSERT_GT(screen->printOn(printer).pages, 0);
    size_t said = 0;
    for (const auto& text : printer.texts())
        said += text.text == QStringLiteral("截至时间：2026-03-31 14:30");
    EXPECT_EQ(said, 1u);

    ASSERT_TRUE(screen->retrieve());
    EXPECT_EQ(screen->exportName(true), "库存资金报表_2026-04-01_0800.xlsx");
    session_->context().setClock(wall);
}

// 打印 without a printer prints to a file, offered in the current folder
// under the report's title and period as the exports are (not the bare
// folder): Return prints it there.
TEST_F(ReportScreenTest, ThePrintDialogOffersAFileNamedAfterTheReport) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed: the dialog prints on it";
    auto opened = gui::openReportScreen(*frame_, *session_,
                                        "ic_d_report_itemout_detail/2024-03-01/2024-03-31");
    ASSERT_TRUE(opened) << opened.message();
    gui::ReportScreen* screen = *opened;
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir_.string())));
    const QString pdf = QDir::current().absoluteFilePath(
        QStringLiteral("商品出库明细表_2024-03-01至2024-03-31.pdf"));
    QString offered;
    bool seen = false;
    QTimer::singleShot(0, screen, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) dialog = d;
        }
        if (!dialog) return;
        seen = true;
        for (auto* edit : dialog->findChildren<QLineEdit*>())
            if (edit->text().endsWith(QStringLiteral(".pdf"))) offered = edit->text();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    screen->findChild<QPushButton*>(QStringLiteral("print"))->click();
    QDir::setCurrent(was);
    ASSERT_TRUE(seen) << "no print dialog";
    EXPECT_EQ(offered, pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

}  // namespace
