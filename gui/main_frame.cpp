#include "gui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <exception>

#include "gui/busy_cursor.h"
#include "gui/grid_view.h"
#include "gui/print_grid.h"
#include "gui/qt_text.h"
#include "gui/window_view.h"
#include "host/ui/frame.h"
#include "host/ui/message.h"
#include "host/ui/window.h"

namespace gui {

const std::vector<FrameCommand>& frameCommands() {
    static const std::vector<FrameCommand> commands = {
        {"新建", "Ctrl+N", {"ue_new"}, true},
        {"保存", "Ctrl+S", {"ue_save"}, true},
        {"审核", "", {"ue_approve"}, true},
        {"删除", "", {"ue_delsheet", "ue_delete"}, true},
        {"选商品", "F2", {"ue_other2"}, true},
        {"导入", "", {"ue_import", "ue_update_detail", "ue_update"}, true},
        {"打印", "Ctrl+P", {"ue_print"}, true},
        {"排序", "", {"ue_sort"}, true},
        {"查找", "Ctrl+F", {"ue_query", "ue_find"}, true},
        {"过滤", "", {"ue_filter"}, true},
        {"插入行", "Ctrl+Ins", {"ue_insert_row", "ue_insert"}, true},
        {"删除行", "Ctrl+Del", {"ue_delete_row", "ue_delete"}, true},
        {"锁库", "", {"ue_pdlock"}, false},
        {"解锁", "", {"ue_pdunlock"}, false},
        {"恢复库存", "", {"ue_other3"}, false},
        {"退出", "", {"ue_exit"}, true},
    };
    return commands;
}

namespace {

// A sheet's sub-window: closing it asks the window (close-query may refuse).
class SheetSubWindow : public QMdiSubWindow {
public:
    SheetSubWindow(host::ui::Frame& frame, WindowView* view) : frame_(frame), view_(view) {
        setWidget(view);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        host::ui::Window* window = view_->window();
        if (window && window->isOpen()) {
            bool closed = false;
            try {
                closed = frame_.close(*window);
            } catch (const std::exception& e) {
                QMessageBox::critical(this, QStringLiteral("错误"), toQ(e.what()));
            }
            if (!closed) {
                event->ignore();
                return;
            }
        }
        QMdiSubWindow::closeEvent(event);
    }

private:
    host::ui::Frame& frame_;
    WindowView* view_;
};

}  // namespace

MainFrame::MainFrame(host::ui::Frame& frame, std::vector<MenuEntry> menu, QWidget* parent)
    : QMainWindow(parent), frame_(frame) {
    setWindowTitle(QStringLiteral("进销存管理"));
    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    operator_ = new QLabel(this);
    branch_ = new QLabel(this);
    database_ = new QLabel(this);
    statusBar()->addWidget(operator_);
    statusBar()->addWidget(branch_);
    statusBar()->addPermanentWidget(database_);

    buildMenus(menu);

    frame_.onOpened = [this](host::ui::Window& w) { windowOpened(w); };
    frame_.onClosed = [this](host::ui::Window& w) { windowClosed(w); };
    frame_.onActiveChanged = [this](host::ui::Window* w) { activeChanged(w); };
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (activating_ || !sub) return;
        for (auto& [window, s] : subWindows_) {
            if (s != sub) continue;
            if (frame_.active() != window && window->isOpen()) {
                activating_ = true;
                frame_.activate(*window);
                activating_ = false;
            }
            break;
        }
    });
    resize(1280, 800);
}

MainFrame::~MainFrame() {
    frame_.onOpened = nullptr;
    frame_.onClosed = nullptr;
    frame_.onActiveChanged = nullptr;
    for (auto& [window, sub] : subWindows_)
        if (auto* view = dynamic_cast<WindowView*>(sub->widget())) view->detach();
}

void MainFrame::setSessionText(const QString& operatorText, const QString& branchText, const QString& database) {
    operator_->setText(QStringLiteral("操作员：") + operatorText);
    branch_->setText(QStringLiteral("仓库：") + branchText);
    database_->setText(database);
}

void MainFrame::buildMenus(const std::vector<MenuEntry>& menu) {
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    std::map<std::string, QMenu*> menus;
    for (const MenuEntry& entry : menu) {
        QMenu*& m = menus[entry.menu];
        if (!m) m = menuBar()->addMenu(toQ(entry.menu));
        QAction* action = m->addAction(toQ(entry.title));
        const std::string className = entry.className, param = entry.param;
        connect(action, &QAction::triggered, this, [this, className, param] { openWindow(className, param); });
    }
    system->addSeparator();
    QAction* quit = system->addAction(QStringLiteral("退出系统(&X)"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* commands = menuBar()->addMenu(QStringLiteral("操作(&O)"));
    QToolBar* toolbar = addToolBar(QStringLiteral("操作"));
    toolbar->setObjectName(QStringLiteral("commands"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->setMovable(false);
    for (const FrameCommand& command : frameCommands()) {
        QAction* action = commands->addAction(QString::fromUtf8(command.title));
        action->setObjectName(QString::fromUtf8(command.events.front()));
        if (*command.shortcut) action->setShortcut(QKeySequence(QString::fromUtf8(command.shortcut)));
        connect(action, &QAction::triggered, this, [this, &command] { runCommand(command); });
        if (command.onToolbar) toolbar->addAction(action);
    }

    QMenu* windows = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    connect(windows->addAction(QStringLiteral("层叠")), &QAction::triggered, mdi_, &QMdiArea::cascadeSubWindows);
    connect(windows->addAction(QStringLiteral("平铺")), &QAction::triggered, mdi_, &QMdiArea::tileSubWindows);
    connect(windows->addAction(QStringLiteral("全部关闭")), &QAction::triggered, mdi_,
            &QMdiArea::closeAllSubWindows);
}

host::ui::Window* MainFrame::openWindow(const std::string& className, const std::string& param, QString* error) {
    BusyCursor busy;
    host::ui::Window* window = nullptr;
    QString problem;
    try {
        window = frame_.open(className, host::ui::Message(param));
        if (!window && !frame_.lastError().empty()) problem = toQ(frame_.lastError());
    } catch (const std::exception& e) {
        problem = toQ(e.what());
    }
    if (!problem.isEmpty()) {
        problem = QStringLiteral("无法打开窗口 %1：%2").arg(toQ(className), problem);
        if (error)
            *error = problem;
        else
            QMessageBox::warning(this, windowTitle(), problem);
    }
    syncViews();
    return window;
}

bool MainFrame::runCommand(const FrameCommand& command) {
    host::ui::Window* active = frame_.active();
    if (!active) return false;
    bool handled = false;
    {
        BusyCursor busy;
        try {
            for (const char* event : command.events) {
                if (!active->hasEvent(event)) continue;
                frame_.raiseEvent(event);
                handled = true;
                break;
            }
        } catch (const std::exception& e) {
            QMessageBox::critical(this, windowTitle(), toQ(e.what()));
            handled = true;
        }
    }
    if (!handled) {
        const std::string first = command.events.front();
        if (first == "ue_exit") {
            if (QMdiSubWindow* sub = mdi_->activeSubWindow()) sub->close();
            handled = true;
        } else if (first == "ue_print") {
            // A window without its own printing prints the grid in front.
            if (QMdiSubWindow* sub = mdi_->activeSubWindow()) {
                if (auto* view = dynamic_cast<WindowView*>(sub->widget())) {
                    for (GridView* grid : view->findChildren<GridView*>()) {
                        if (!grid->isVisible()) continue;
                        printGrid(*grid->model(), sub->windowTitle(), this);
                        handled = true;
                        break;
                    }
                }
            }
        }
    }
    syncViews();
    frame_.collect();
    return handled;
}

WindowView* MainFrame::viewOf(host::ui::Window& window) const {
    auto it = subWindows_.find(&window);
    return it == subWindows_.end() ? nullptr : dynamic_cast<WindowView*>(it->second->widget());
}

void MainFrame::syncViews() {
    for (auto& [window, sub] : subWindows_)
        if (auto* view = dynamic_cast<WindowView*>(sub->widget())) view->sync();
}

void MainFrame::windowOpened(host::ui::Window& window) {
    auto* view = new WindowView(window);
    auto* sub = new SheetSubWindow(frame_, view);
    sub->setWindowTitle(toQ(window.title().empty() ? window.className() : window.title()));
    view->onTitleChanged = [sub](const QString& title) { sub->setWindowTitle(title); };
    mdi_->addSubWindow(sub);
    subWindows_[&window] = sub;
    sub->showMaximized();
}

void MainFrame::windowClosed(host::ui::Window& window) {
    auto it = subWindows_.find(&window);
    if (it == subWindows_.end()) return;
    QPointer<QMdiSubWindow> sub = it->second;
    subWindows_.erase(it);
    if (auto* view = dynamic_cast<WindowView*>(sub->widget())) view->detach();
    // Closed by its own code: the sub-window goes once the event has ended.
    QMetaObject::invokeMethod(
        this,
        [sub] {
            if (sub) sub->close();
        },
        Qt::QueuedConnection);
}

void MainFrame::activeChanged(host::ui::Window* window) {
    if (activating_ || !window) return;
    auto it = subWindows_.find(window);
    if (it == subWindows_.end()) return;
    activating_ = true;
    mdi_->setActiveSubWindow(it->second);
    activating_ = false;
}

void MainFrame::closeEvent(QCloseEvent* event) {
    bool closed = false;
    try {
        closed = frame_.closeAll();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), toQ(e.what()));
    }
    if (!closed) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace gui
