/*
 * Connects a host::ui::Frame to a Qt main window. Each window the frame opens gets a WindowView
 * inside a SheetSubWindow in the MDI area, recorded in subWindows_, and each close removes that
 * entry. The frame's callbacks and the area's activation signal keep the frame's active window and
 * the sub-window in front in step, and activating_ stops each side from echoing the other. The 操作
 * menu's actions come from frameCommands(). updateCommands re-evaluates them after opens, closes,
 * activation changes and syncs, and runCommand routes a command to the active host window or to a
 * CommandScreen sub-window.
 */
#include "gui/main_frame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <exception>

#include "gui/busy_cursor.h"
#include "gui/command_screen.h"
#include "gui/control_binding.h"
#include "gui/generic_commands.h"
#include "gui/qt_text.h"
#include "gui/window_view.h"
#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/ui/commands.h"
#include "host/ui/frame.h"
#include "host/ui/message.h"
#include "host/ui/window.h"

namespace gui {

// Built on first call and kept for the program's life; buildMenus captures references to these
// entries in its action lambdas, so the vector must stay as it is. A command's events are tried in
// order, and its first event also names its action and selects its shortcut.
const std::vector<FrameCommand>& frameCommands() {
    // The titles are those of the windows' toolbars.
    static const std::vector<FrameCommand> commands = {
        {"新单", {"ue_new"}},
        {"保存", {"ue_save"}},
        {"审核", {"ue_approve"}},
        {"删单", {"ue_delsheet"}},
        {"选择商品", {"ue_other2"}},
        {"导入", {"ue_import", "ue_update_detail", "ue_update"}},
        {"打印", {"ue_print"}},
        {"排序", {"ue_sort"}},
        {"查找", {"ue_query", "ue_find"}},
        {"过滤", {"ue_filter"}},
        {"刷新", {"ue_retrieve"}},
        {"插入行", {"ue_insert_row", "ue_insert"}},
        {"删行", {"ue_delete_row", "ue_delete"}},
        {"锁库", {"ue_pdlock"}},
        {"解锁", {"ue_pdunlock"}},
        {"恢复库存", {"ue_other3"}},
        {"退出", {"ue_exit"}},
    };
    return commands;
}

namespace {

// A document asked for by its number ("NUMBER/KIND") that is not there: the
// window closed on its empty header, or shows none; the operator is told,
// and an empty form is closed.
QString missingDocument(const std::string& param, host::ui::Window* window, bool closedEmpty) {
    // Without a slash the parameter names no document and nothing is reported. Example: " 123 /PI"
    // trims to the number "123"; a number of only spaces trims to empty and is ignored, as is the
    // literal two quotes.
    const auto slash = param.find('/');
    if (slash == std::string::npos) return {};
    std::string number = param.substr(0, slash);
    number.erase(0, number.find_first_not_of(' '));
    number.erase(number.find_last_not_of(' ') + 1);
    if (number.empty() || number == "''") return {};
    // An opened window counts as missing only when it is a pub_w_sheetno_input whose dw_1 grid has
    // no rows; any other window, or one with rows, means the document was found.
    auto* sheet = dynamic_cast<host::app::pub_w_sheetno_input*>(window);
    if (window && !(sheet && sheet->dw_1.hasGrid() && sheet->dw_1.grid().rowCount() == 0))
        return {};
    // With no window returned, the document is reported missing only when an empty sheet was
    // closed during the open, as recorded in closedEmptySheet_ by the frame callbacks.
    if (!window && !closedEmpty) return {};
    // The empty sheet is closed here, so the operator is left with the message instead of a blank
    // form.
    if (sheet && sheet->isOpen()) sheet->close();
    return QStringLiteral("单据[%1]不存在！").arg(toQ(number));
}

// True for a document window without a header row (nothing was found).
bool isEmptySheet(host::ui::Window& window) {
    // The same test missingDocument makes; the frame callbacks use it to set closedEmptySheet_
    // while a window is being opened.
    auto* sheet = dynamic_cast<host::app::pub_w_sheetno_input*>(&window);
    return sheet && sheet->dw_1.hasGrid() && sheet->dw_1.grid().rowCount() == 0;
}

// A sheet's sub-window: closing it asks the window (close-query may refuse).
class SheetSubWindow : public QMdiSubWindow {
  public:
    SheetSubWindow(host::ui::Frame& frame, WindowView* view) : frame_(frame), view_(view) {
        setWidget(view);
        setAttribute(Qt::WA_DeleteOnClose);
    }

  protected:
    // Reached from Ctrl+F4, the close button, closeAllSubWindows and the queued close in
    // windowClosed; ignoring the event keeps the sub-window and its view alive.
    void closeEvent(QCloseEvent* event) override {
        host::ui::Window* window = view_->window();
        // What is still being typed in a cell is part of the work the
        // window asks about; a value the grid refused keeps it open.
        if (window && window->isOpen() && !view_->commitEditing()) {
            event->ignore();
            return;
        }
        if (window && window->isOpen()) {
            bool closed = false;
            try {
                // Frame::close runs the window's close-query and returns false when it refuses; a
                // thrown error is shown and leaves closed false, so the sub-window stays either
                // way.
                closed = frame_.close(*window);
            } catch (const std::exception& e) {
                QMessageBox::critical(this, QStringLiteral("错误"), toQ(e.what()));
            }
            if (!closed) {
                event->ignore();
                return;
            }
        }
        // Also reached when there is no window or it is already closed, so only the Qt side goes;
        // WA_DeleteOnClose then deletes the sub-window together with its view.
        QMdiSubWindow::closeEvent(event);
    }

  private:
    host::ui::Frame& frame_;
    WindowView* view_;
};

}  // namespace

MainFrame::MainFrame(host::ui::Frame& frame, const std::vector<MenuEntry>& menu, QWidget* parent)
    : QMainWindow(parent), frame_(frame) {
    setWindowTitle(QStringLiteral("进销存管理"));
    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::SubWindowView);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    // Operator and warehouse sit at the left and are filled by setSessionText; the database label
    // is permanent, so it stays at the right.
    operator_ = new QLabel(this);
    branch_ = new QLabel(this);
    database_ = new QLabel(this);
    statusBar()->addWidget(operator_);
    statusBar()->addWidget(branch_);
    statusBar()->addPermanentWidget(database_);

    buildMenus(menu);

    // From here on the frame calls into this object on opens, closes, empty-sheet closes during an
    // open and active-window changes; the destructor clears all four.
    frame_.onOpened = [this](host::ui::Window& w) { windowOpened(w); };
    frame_.onClosed = [this](host::ui::Window& w) { windowClosed(w); };
    frame_.onClosedWhileOpening = [this](host::ui::Window& w) {
        if (isEmptySheet(w)) closedEmptySheet_ = true;
    };
    frame_.onActiveChanged = [this](host::ui::Window* w) { activeChanged(w); };
    // Qt activation drives the frame: bringing a host window's sub-window forward makes the frame
    // activate that window.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // A screen of its own (the report screen) takes the commands it knows.
        updateCommands();

        // activating_ is set when activeChanged is moving the sub-window itself, and that case is
        // not sent back; a null sub, or one not in subWindows_, has no host window to activate.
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
    // Installed on the whole application, so eventFilter sees key events for every widget before
    // they are handled; the destructor removes it.
    qApp->installEventFilter(this);
}

namespace {

// The enabled, shown button of `window` whose caption marks `key` with "&".
QAbstractButton* mnemonicButton(QWidget* window, int key) {
    // QKeySequence::mnemonic yields Alt plus the letter marked by "&" in a caption, so comparing
    // with Alt+key finds the button that letter belongs to. Disabled buttons and buttons hidden
    // within the window are skipped, and the first match in findChildren order wins.
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key)));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isEnabled() || !b->isVisibleTo(window)) continue;
        if (QKeySequence::mnemonic(b->text()) == wanted) return b;
    }
    return nullptr;
}

}  // namespace

// While a window has the focus its own accelerators win over the menu bar's
// (Alt+S runs 日结处理, not the 系统 menu): Alt and a letter that a button of
// the active window marks is taken from the shortcut map and clicks it.
bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Accepting ShortcutOverride keeps Qt's shortcut map, and with it the menu bar's Alt letters,
    // from acting on the key.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked, so Alt with a keypad digit still counts as plain Alt.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool letter = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                        (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
    QWidget* focus = QApplication::focusWidget();
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    // Only Alt with a single letter or digit, with focus inside the active sub-window, is taken
    // over; any other key goes on as usual.
    if (mods != Qt::AltModifier || !letter || !focus || !sub || !sub->isAncestorOf(focus))
        return QMainWindow::eventFilter(watched, event);
    QAbstractButton* button = mnemonicButton(sub, key->key());
    if (!button) return QMainWindow::eventFilter(watched, event);
    event->accept();
    // The button is clicked only for the KeyPress delivered to the focused widget, and returning
    // true stops the event there.
    if (event->type() == QEvent::KeyPress && watched == focus) button->click();
    return true;
}

MainFrame::~MainFrame() {
    qApp->removeEventFilter(this);
    // The sub-windows go after this part of the frame: their activation
    // must not reach the frame's commands any more.
    disconnect(mdi_, nullptr, this, nullptr);
    // With the list empty, updateCommands does nothing if it still runs during teardown.
    commandActions_.clear();
    frame_.onOpened = nullptr;
    frame_.onClosed = nullptr;
    frame_.onClosedWhileOpening = nullptr;
    frame_.onActiveChanged = nullptr;
    // Each view loses its onSynced callback into this object and is detached before the
    // sub-windows are destroyed with the MDI area.
    for (auto& [window, sub] : subWindows_) {
        if (auto* view = dynamic_cast<WindowView*>(sub->widget())) {
            view->onSynced = nullptr;
            view->detach();
        }
    }
}

void MainFrame::setSessionText(const QString& operatorText, const QString& branchText,
                               const QString& database) {
    operator_->setText(QStringLiteral("操作员：") + operatorText);
    branch_->setText(QStringLiteral("仓库：") + branchText);
    database_->setText(database);
}

namespace {

// The Alt letter of a menu of the window entries: its own, else the first
// letter no other menu of the bar takes (系统 S, 报表 R, 操作 O, 窗口 W).
QString withAltLetter(const std::string& title, QString& taken) {
    // Known titles have fixed letters; an unlisted title, or one whose letter is taken, gets the
    // first free letter from A. Example: with taken "SROW", 库存盘点 becomes "库存盘点(&P)" and taken
    // becomes "SROWP"; an unlisted title after it gets A. Once all 26 letters are taken, the title
    // goes without a letter.
    static const std::map<std::string, QChar> letters = {
        {"库存盘点", 'P'}, {"库存单据", 'D'},   {"智能补货", 'B'},
        {"综合结算", 'J'}, {"供应商结算", 'G'}, {"单据查询", 'C'},
    };
    QChar letter;
    if (auto it = letters.find(title); it != letters.end() && !taken.contains(it->second))
        letter = it->second;
    for (char c = 'A'; letter.isNull() && c <= 'Z'; ++c)
        if (!taken.contains(QLatin1Char(c))) letter = QLatin1Char(c);
    if (letter.isNull()) return toQ(title);
    taken += letter;
    return toQ(title) + QStringLiteral("(&") + letter + QLatin1Char(')');
}

}  // namespace

void MainFrame::buildMenus(const std::vector<MenuEntry>& menu) {
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    system_ = system;
    // S, R, O and W are reserved before any module menu picks its letter.
    QString taken = QStringLiteral("SROW");
    std::map<std::string, QMenu*> menus;
    for (const MenuEntry& entry : menu) {
        // A submenu is created the first time its title appears, so menus keep the order of their
        // first entries, and later entries with that title join it.
        QMenu*& m = menus[entry.menu];
        if (!m) m = menuBar()->addMenu(withAltLetter(entry.menu, taken));
        QAction* action = m->addAction(toQ(entry.title));
        // The lambda gets its own copies, so it does not depend on the entries vector after this
        // call.
        const std::string className = entry.className, param = entry.param;
        connect(action, &QAction::triggered, this,
                [this, className, param] { openWindowOrWarn(className, param); });
    }
    system->addSeparator();
    QAction* quit = system->addAction(QStringLiteral("退出系统(&X)"));
    quit_ = quit;
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* commands = menuBar()->addMenu(QStringLiteral("操作(&O)"));
    for (const FrameCommand& command : frameCommands()) {
        QAction* action = commands->addAction(QString::fromUtf8(command.title));
        // Actions start disabled; updateCommands enables them once it has checked the active
        // window.
        action->setObjectName(toQ(command.events.front()));
        const QKeySequence keys = commandShortcut(command.events.front());
        if (!keys.isEmpty()) action->setShortcut(keys);
        action->setEnabled(false);
        // &command refers into the static frameCommands() vector, which outlives every action.
        connect(action, &QAction::triggered, this, [this, &command] { runCommand(command); });
        commandActions_.emplace_back(&command, action);
    }

    QMenu* windows = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    connect(windows->addAction(QStringLiteral("层叠")), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    connect(windows->addAction(QStringLiteral("平铺")), &QAction::triggered, mdi_,
            &QMdiArea::tileSubWindows);
    connect(windows->addAction(QStringLiteral("全部关闭")), &QAction::triggered, mdi_,
            &QMdiArea::closeAllSubWindows);
}

host::Result<host::ui::Window*> MainFrame::openWindow(const std::string& className,
                                                      const std::string& param) {
    BusyCursor busy;
    host::ui::Window* window = nullptr;
    QString problem;
    // Reset before each open, so missingDocument sees only an empty sheet closed by this open.
    closedEmptySheet_ = false;
    try {
        // A failed result and a thrown error both become the problem text; the missing-document
        // check runs only when neither happened.
        const auto opened = frame_.openWindow(className, host::ui::Message(param));
        if (opened)
            window = *opened;
        else
            problem = toQ(opened.message());
    } catch (const std::exception& e) {
        problem = toQ(e.what());
    }
    if (problem.isEmpty()) problem = missingDocument(param, window, closedEmptySheet_);
    // Views are synced whatever the outcome, since even a failed open may have changed or closed
    // windows.
    syncViews();
    if (problem.isEmpty()) return window;
    // A missing-document message already starts with 单据 and is passed on unchanged; any other
    // problem is prefixed with the class name.
    if (!problem.startsWith(QStringLiteral("单据")))
        problem = QStringLiteral("无法打开窗口 %1：%2").arg(toQ(className), problem);
    return host::Status::failure(fromQ(problem));
}

void MainFrame::openWindowOrWarn(const std::string& className, const std::string& param) {
    const auto opened = openWindow(className, param);
    if (!opened) QMessageBox::warning(this, windowTitle(), toQ(opened.message()));
}

CommandScreen* MainFrame::currentScreen() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    if (!sub) return nullptr;
    // A sub-window that shows a host window is never a screen; any other one counts only when its
    // widget is a CommandScreen.
    for (const auto& [window, s] : subWindows_)
        if (s == sub) return nullptr;
    return dynamic_cast<CommandScreen*>(sub->widget());
}

bool MainFrame::hostWindowInFront() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    if (!sub) return true;  // nothing shown yet: the runtime's own active window
    for (const auto& [window, s] : subWindows_)
        if (s == sub) return true;
    return false;
}

bool MainFrame::commandEnabled(const FrameCommand& command) const {
    // With a screen in front, a command is enabled when the screen takes any of its events.
    if (!hostWindowInFront()) {
        const CommandScreen* screen = currentScreen();
        if (!screen) return false;
        for (const std::string& event : command.events)
            if (screen->takesCommand(event)) return true;
        return false;
    }
    host::ui::Window* active = frame_.active();
    if (!active || !active->isOpen()) return false;
    if (command.events.front() == "ue_exit") return true;  // the frame closes any window
    auto generic = [](std::string_view event) { return isGenericEvent(event); };
    // Otherwise the first of the command's events that the active window takes decides;
    // isGenericEvent marks the events the GUI can run for any window.
    return host::ui::findCommand(*active, command.events, generic).enabled;
}

void MainFrame::updateCommands() {
    for (auto& [command, action] : commandActions_) action->setEnabled(commandEnabled(*command));
}

// Inserted before quit_, so 退出系统 stays last, and parented to the 系统 menu, which owns it.
QAction* MainFrame::addSystemAction(const QString& title) {
    auto* action = new QAction(title, system_);
    system_->insertAction(quit_, action);
    return action;
}

bool MainFrame::runCommand(const FrameCommand& command) {
    if (!hostWindowInFront()) {
        CommandScreen* screen = currentScreen();
        if (!screen) return false;
        for (const std::string& event : command.events)
            if (screen->takesCommand(event)) return screen->runCommand(event);
        return false;
    }
    host::ui::Window* active = frame_.active();
    // Checked here too, because runCommand is public and is not reached only through an enabled
    // action.
    if (!active || !active->isOpen() || !commandEnabled(command)) return false;
    // What is still being typed is part of what the command works on (a
    // shortcut leaves the field without leaving it); a value the grid refused
    // stops the command, the operator has been told.
    if (WindowView* view = viewOf(*active); view && !view->commitEditing()) {
        // The views are synced, and true is returned so a refused value reads as handled, not as a
        // command the window does not take.
        syncViews();
        return true;
    }
    // Committing the edit can run window code; if the window is no longer open, it takes no
    // command.
    if (!active->isOpen()) return true;
    bool handled = false;
    {
        BusyCursor busy;
        try {
            auto generic = [](std::string_view event) { return isGenericEvent(event); };
            const host::ui::CommandTarget target =
                host::ui::findCommand(*active, command.events, generic);
            // Generic events run on the view and the window's own events run through
            // host::ui::runCommand; when neither applies, ue_exit still closes the sub-window,
            // which goes through the close-query.
            if (target.kind == host::ui::CommandTarget::Kind::Generic) {
                if (WindowView* view = viewOf(*active))
                    handled = runGenericCommand(*view, target.event);
            } else if (target.kind != host::ui::CommandTarget::Kind::None) {
                handled = host::ui::runCommand(*active, target);
            } else if (command.events.front() == "ue_exit") {
                if (QMdiSubWindow* sub = mdi_->activeSubWindow()) sub->close();
                handled = true;
            }
        } catch (const std::exception& e) {
            // The error counts as handled, so the caller does not take the command as unsupported.
            QMessageBox::critical(this, windowTitle(), toQ(e.what()));
            handled = true;
        }
    }
    // After any outcome, every view is synced and the frame's collect runs before the result is
    // returned.
    syncViews();
    frame_.collect();
    return handled;
}

// Null for a window without a sub-window here, for example one already closed.
WindowView* MainFrame::viewOf(host::ui::Window& window) const {
    auto it = subWindows_.find(&window);
    return it == subWindows_.end() ? nullptr : dynamic_cast<WindowView*>(it->second->widget());
}

void MainFrame::syncViews() {
    for (auto& [window, sub] : subWindows_)
        if (auto* view = dynamic_cast<WindowView*>(sub->widget())) view->sync();
    // Runs last, so enabled states follow what the sync changed.
    updateCommands();
}

void MainFrame::windowOpened(host::ui::Window& window) {
    auto* view = new WindowView(window);
    auto* sub = new SheetSubWindow(frame_, view);
    // A window without a title is shown under its class name; later titles reach the sub-window
    // through onTitleChanged.
    sub->setWindowTitle(toQ(window.title().empty() ? window.className() : window.title()));
    view->onTitleChanged = [sub](const QString& title) { sub->setWindowTitle(title); };
    view->onSynced = [this] { updateCommands(); };
    mdi_->addSubWindow(sub);
    // Registered before showMaximized, so the activation that showing raises finds the window in
    // subWindows_.
    subWindows_[&window] = sub;
    sub->showMaximized();
}

void MainFrame::windowClosed(host::ui::Window& window) {
    // Checked before the lookup, so it counts even for a window that never got a sub-window.
    if (isEmptySheet(window)) closedEmptySheet_ = true;
    auto it = subWindows_.find(&window);
    if (it == subWindows_.end()) return;
    // The entry is erased at once, so nothing finds the closed window any more; the QPointer lets
    // the queued close skip a sub-window that was already deleted.
    QPointer<QMdiSubWindow> sub = it->second;
    subWindows_.erase(it);
    // Queued so the commands are evaluated after the frame has finished handling the close.
    QMetaObject::invokeMethod(
        this, [this] { updateCommands(); }, Qt::QueuedConnection);
    if (auto* view = dynamic_cast<WindowView*>(sub->widget())) view->detach();
    // Closed by its own code: the sub-window goes once the event has ended.
    QMetaObject::invokeMethod(
        this,
        [sub] {
            if (sub) sub->close();
        },
        Qt::QueuedConnection);
}

// Runs on every change of the frame's active window, null included; commands are always updated,
// but the sub-window is moved only for a known window and not while the MDI signal is activating
// the frame.
void MainFrame::activeChanged(host::ui::Window* window) {
    updateCommands();
    if (activating_ || !window) return;
    auto it = subWindows_.find(window);
    if (it == subWindows_.end()) return;
    activating_ = true;
    mdi_->setActiveSubWindow(it->second);
    activating_ = false;
}

// Only the active window's pending edit is committed first; Frame::closeAll then asks the windows,
// and a refusal or a thrown error keeps the program open.
void MainFrame::closeEvent(QCloseEvent* event) {
    if (host::ui::Window* active = frame_.active(); active && active->isOpen())
        if (WindowView* view = viewOf(*active); view && !view->commitEditing()) {
            event->ignore();
            return;
        }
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
