#pragma once
// MainFrame: the desktop program's main window over host::ui::Frame. A menu
// of the module's windows, the host commands (new, save, approve, delete,
// choose items, import, print, sort, find, filter, insert and delete row,
// refresh, close) as the 操作 menu with their standard shortcuts, sheets as
// sub-windows of an MDI area, and a status bar with the operator and the
// warehouse. Closing a sub-window (Ctrl+F4, 退出, the program's end) first
// hands what is still being typed in a cell to its grid, then runs the
// window's close-query (a document with unsaved work asks there).
//
// The windows carry their own toolbars; the frame has none. A command is
// enabled only while the active window takes it (host/ui/commands.h: its
// toolbar button is usable, or it handles the event, or the host does it
// for any window), and follows the active window after every change.

#include <QMainWindow>
#include <map>
#include <string>
#include <vector>

#include "host/value/status.h"

class QAction;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QLabel;

namespace host::ui {
class Frame;
class Window;
struct Message;
}  // namespace host::ui

namespace gui {

class CommandScreen;
class WindowView;

// One entry of the window menu.
struct MenuEntry {
    std::string menu;       // submenu title ("库存单据")
    std::string title;      // entry title ("验收入库单")
    std::string className;  // ic_w_sheet_parent_form
    std::string param;      // open parameter ("/PI"), may be empty
};

// A host command: its title and the window events it raises, the first one
// the active window handles.
struct FrameCommand {
    const char* title;
    std::vector<std::string> events;
};
const std::vector<FrameCommand>& frameCommands();

class MainFrame : public QMainWindow {
  public:
    MainFrame(host::ui::Frame& frame, const std::vector<MenuEntry>& menu,
              QWidget* parent = nullptr);
    ~MainFrame() override;

    // Operator and warehouse for the status bar.
    void setSessionText(const QString& operatorText, const QString& branchText,
                        const QString& database);

    // Opens a window of the class through the frame: the window, nullptr when
    // its open event closed it again (it told the operator why itself), or
    // the failure as the operator reads it when it cannot be opened. A
    // document asked for by a number that names none ("单据[N]不存在！") is
    // such a failure.
    [[nodiscard]] host::Result<host::ui::Window*> openWindow(const std::string& className,
                                                             const std::string& param = {});
    // The same for the operator's own choice (a menu entry): a failure is
    // shown to the operator in a message box.
    void openWindowOrWarn(const std::string& className, const std::string& param = {});
    // Runs a command on the active window; false when the window does not take it.
    bool runCommand(const FrameCommand& command);
    // Whether the active window takes the command now.
    [[nodiscard]] bool commandEnabled(const FrameCommand& command) const;
    // Every command's menu entry follows the active window.
    void updateCommands();
    // Adds a menu entry to the 系统 menu (before its exit entry).
    QAction* addSystemAction(const QString& title);

    [[nodiscard]] QMdiArea* mdiArea() const { return mdi_; }
    // The sub-window in front when it is a screen of its own that takes
    // commands (the report screen); null otherwise.
    [[nodiscard]] CommandScreen* currentScreen() const;
    // Whether the sub-window in front shows a window of the runtime (or
    // none is shown): its commands and controls are the active window's.
    [[nodiscard]] bool hostWindowInFront() const;
    WindowView* viewOf(host::ui::Window& window) const;
    // Syncs every open view (after a command changed what they show).
    void syncViews();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenus(const std::vector<MenuEntry>& menu);
    void windowOpened(host::ui::Window& window);
    void windowClosed(host::ui::Window& window);
    void activeChanged(host::ui::Window* window);

    host::ui::Frame& frame_;
    QMdiArea* mdi_;
    QLabel* operator_;
    QLabel* branch_;
    QLabel* database_;
    std::map<host::ui::Window*, QMdiSubWindow*> subWindows_;
    bool activating_ = false;
    bool closedEmptySheet_ = false;  // a document window closed without a header row
    QMenu* system_ = nullptr;
    QAction* quit_ = nullptr;
    std::vector<std::pair<const FrameCommand*, QAction*>> commandActions_;
};

}  // namespace gui
