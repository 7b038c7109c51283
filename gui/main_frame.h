#pragma once
// MainFrame: the desktop program's main window over host::ui::Frame. A menu
// of the module's windows, the host commands (new, save, approve, delete,
// choose items, import, print, sort, find, filter, insert and delete row,
// exit) as menu entries and toolbar buttons raised on the active sheet,
// sheets as sub-windows of an MDI area, and a status bar with the operator
// and the warehouse. Closing a sub-window runs the window's close-query.

#include <QMainWindow>
#include <map>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QLabel;

namespace host::ui {
class Frame;
class Window;
struct Message;
}  // namespace host::ui

namespace gui {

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
    const char* shortcut;
    std::vector<const char*> events;
    bool onToolbar;
};
const std::vector<FrameCommand>& frameCommands();

class MainFrame : public QMainWindow {
public:
    MainFrame(host::ui::Frame& frame, std::vector<MenuEntry> menu, QWidget* parent = nullptr);
    ~MainFrame() override;

    // Operator and warehouse for the status bar.
    void setSessionText(const QString& operatorText, const QString& branchText, const QString& database);

    // Opens a window of the class through the frame; shows the frame's error
    // (or returns it in `error`) when it cannot.
    host::ui::Window* openWindow(const std::string& className, const std::string& param = {},
                                 QString* error = nullptr);
    // Raises a command on the active window; false when no event of it is handled.
    bool runCommand(const FrameCommand& command);

    QMdiArea* mdiArea() const { return mdi_; }
    WindowView* viewOf(host::ui::Window& window) const;
    // Syncs every open view (after a command changed what they show).
    void syncViews();

protected:
    void closeEvent(QCloseEvent* event) override;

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
};

}  // namespace gui
