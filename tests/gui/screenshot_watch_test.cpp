// The watch of jxc --screenshot over runs that show their progress, with
// real progress windows and message boxes (QtUiPort) and a watch that looks
// every millisecond - a machine as loaded as can be: the daily settlement is
// pictured at its closing message and the supplier settlement of every
// supplier after its run, never at the progress window; a progress window
// alone is no window that waits, a message box is; a step meant for the
// window that waits (key:End in a print preview) runs on it before the
// picture.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "gui/main_frame.h"
#include "gui/print_preview.h"
#include "gui/qt_ui_port.h"
#include "gui/screenshot_watch.h"
#include "gui/session.h"
#include "host/app/host.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/frame.h"
#include "host/ui/window_registry.h"
#include "schema/demo.h"
#include "settlement/st_w_stat_jxc_daysum.h"
#include "supplier/st_w_sup_jxc_form.h"
#include "tests/gui/demo_session.h"
#include "tests/gui/gui_test_env.h"

namespace {

namespace fs = std::filesystem;

class ScreenshotWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        dir_ = gui::testing::freshProcessFolder("jxc_gui_watch");
        app::registerWindows(registry_);
        schema::DemoOptions demo;
        demo.items = 120;
        demo.warehouses = 3;
        demo.days = 40;
        demo.operatorPassword = "watch";
        // Its business ends today: the supplier window settles the month of today.
        demo.endDate = host::ui::SystemClock().today();
        ASSERT_TRUE(
            gui::testing::openDemoSession(dir_ / "demo.db", ui_, registry_, demo, session_));
        session_->context().setAppTitle(session_->host().gvar.apptitle);
    }
    void TearDown() override {
        ui_.setParentWidget(nullptr);
        session_.reset();
        fs::remove_all(dir_);
    }

    // A watch that looks every millisecond: each picture it takes is noted
    // (what waited), and a message box pictured is answered so that the run
    // goes on; a progress window seen is noted apart.
    void watch() {
        gui::ScreenshotWatch::Handlers handlers;
        handlers.picture = [this](QWidget* waiting) {
            pictures_.push_back(gui::ScreenshotWatch::describe(waiting));
            if (qobject_cast<QProgressDialog*>(waiting)) pictured_progress_ = true;
            if (auto* box = qobject_cast<QMessageBox*>(waiting)) box->done(QMessageBox::Ok);
            restart();
        };
        handlers.giveUp = [this](const std::string& why) { gaveUp_ = why; };
        watch_ = std::make_unique<gui::ScreenshotWatch>(steps_, handlers,
                                                        gui::WatchTimes{1, 100000, 100000});
        watch_->start();
        auto* seen = new QTimer(watch_.get());
        seen->setInterval(1);
        QObject::connect(seen, &QTimer::timeout, seen, [this] {
            if (gui::ScreenshotWatch::progressValue() >= 0) sawProgress_ = true;
        });
        seen->start();
    }
    // The watch pictures once; the next one for the next window that waits.
    void restart() {
        QTimer::singleShot(0, qApp, [this] { watch(); });
    }

    fs::path dir_;
    host::ui::WindowRegistry registry_;
    gui::QtUiPort ui_;
    std::unique_ptr<gui::Session> session_;
    gui::PendingSteps steps_;
    std::unique_ptr<gui::ScreenshotWatch> watch_;
    std::vector<std::string> pictures_;
    std::string gaveUp_;
    bool sawProgress_ = false;
    bool pictured_progress_ = false;
};

TEST_F(ScreenshotWatchTest, TheDailySettlementIsPicturedAtItsClosingMessage) {
    gui::MainFrame frame(session_->frame(), {});
    ui_.setParentWidget(&frame);
    frame.show();
    auto opened = frame.openWindow("st_w_stat_jxc_daysum");
    ASSERT_TRUE(opened) << opened.message();
    auto* w = dynamic_cast<settlement::st_w_stat_jxc_daysum*>(*opened);
    ASSERT_NE(w, nullptr);
    const std::string last = session_->sqlca()
                                 .selectValue("SELECT max(substr(oper_date, 1, 10)) FROM ic_t_flow")
                                 .value()
                                 .value_or(host::Value())
                                 .toString();
    w->em_from.setText(last.substr(0, 8) + "01");
    w->em_to.setText(last);
    ui_.answerNextMessageBox(1);  // the question; the closing message waits
    watch();
    w->cb_stat.click();
    EXPECT_TRUE(sawProgress_) << "the run showed no progress window to wait for";
    EXPECT_FALSE(pictured_progress_);
    EXPECT_EQ(pictures_, std::vector<std::string>{"the message “保存成功！处理完毕！”"});
    EXPECT_EQ(gaveUp_, "");
    EXPECT_FALSE(w->cb_stat.enabled());
    session_->frame().closeAll();
}

TEST_F(ScreenshotWatchTest, TheSupplierSettlementOfEverySupplierIsPicturedWithItsRows) {
    gui::MainFrame frame(session_->frame(), {});
    ui_.setParentWidget(&frame);
    frame.show();
    auto opened = frame.openWindow("st_w_sup_jxc_form");
    ASSERT_TRUE(opened) << opened.message();
    auto* w = dynamic_cast<supplier::st_w_sup_jxc_form*>(*opened);
    ASSERT_NE(w, nullptr);
    w->cbx_allsup.click();
    ui_.answerNextMessageBox(1);  // the question; the closing message waits
    watch();
    w->cb_stat.click();
    EXPECT_TRUE(sawProgress_) << "the run showed no progress window to wait for";
    EXPECT_FALSE(pictured_progress_);
    EXPECT_EQ(pictures_,
              std::vector<std::string>{"the message “所有供应商数据结算成功！处理完毕！”"});
    // After the message the window shows the rows of the run.
    EXPECT_GT(w->dw_jxc.grid().rowCount(), 0);
    EXPECT_EQ(gaveUp_, "");
    session_->frame().closeAll();
}

// A progress window alone waits for nothing; a message box does; a step for
// the window that waits runs on it before the picture: key:End turns a print
// preview to its last page.
TEST_F(ScreenshotWatchTest, StepsForTheWaitingWindowRunBeforeThePicture) {
    {
        QProgressDialog progress;
        progress.setWindowModality(Qt::ApplicationModal);
        progress.show();
        QApplication::processEvents();
        EXPECT_EQ(gui::ScreenshotWatch::waitingWindow(), nullptr);
        EXPECT_TRUE(gui::ScreenshotWatch::runUnderway());
    }
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> preview(
        gui::newPrintPreview(printer, QStringLiteral("打印预览"), nullptr));
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [](QPrinter* p) {
                         QPainter painter(p);  // three pages
                         for (int page = 1; page <= 3; ++page) {
                             if (page > 1) p->newPage();
                             painter.drawText(100, 100, QString::number(page));
                         }
                     });
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    steps_ = {"key:End"};
    int onPage = 0;
    gui::ScreenshotWatch::Handlers handlers;
    handlers.picture = [&](QWidget* waiting) {
        EXPECT_EQ(waiting, preview.get());
        onPage = pages->currentPage();
        preview->reject();
    };
    handlers.giveUp = [&](const std::string& why) {
        ADD_FAILURE() << why;
        preview->reject();
    };
    gui::ScreenshotWatch watch(steps_, handlers, gui::WatchTimes{20, 500, 500});
    watch.start();
    preview->exec();
    EXPECT_TRUE(steps_.empty());
    EXPECT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(onPage, 3);
}

// A key step that opens a window of its own: Return in a file dialog whose
// file exists already asks whether to replace it. The watch goes on and
// pictures that question over the file dialog (the key step no longer
// waits inside the question's own event loop, where the watch stood still).
TEST_F(ScreenshotWatchTest, AQuestionAKeyStepRaisesIsPictured) {
    const QString name = QStringLiteral("库存台账_2026-03-01至2026-03-31.xlsx");
    const QString existing = QString::fromStdString(dir_.string()) + QStringLiteral("/") + name;
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    gui::MainFrame frame(session_->frame(), {});
    frame.show();
    QFileDialog dialog(&frame, QStringLiteral("导出Excel"), QString::fromStdString(dir_.string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(existing);
    steps_ = {"key:Return"};
    std::string pictured;
    QImage picture;
    auto answerAll = [&dialog] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->done(QMessageBox::No);
        dialog.reject();
    };
    gui::ScreenshotWatch::Handlers handlers;
    handlers.picture = [&](QWidget* waiting) {
        pictured = gui::ScreenshotWatch::describe(waiting);
        picture = gui::ScreenshotWatch::picture(waiting).toImage();
        answerAll();
    };
    handlers.giveUp = [&](const std::string& why) {
        ADD_FAILURE() << why;
        answerAll();
    };
    gui::ScreenshotWatch watch(steps_, handlers, gui::WatchTimes{20, 500, 500});
    watch.start();
    QTimer::singleShot(30000, &dialog, [&] {
        ADD_FAILURE() << "the question was never pictured";
        answerAll();
    });
    dialog.exec();
    EXPECT_TRUE(steps_.empty());
    EXPECT_NE(pictured.find("the message “"), std::string::npos) << pictured;
    EXPECT_NE(pictured.find(name.toStdString()), std::string::npos) << pictured;
    EXPECT_EQ(picture.size(), frame.grab().size());
    EXPECT_TRUE(QFileInfo(existing).exists());
}

}  // namespace
