#pragma once
// The module's windows the desktop program and the scenario runner can open:
// the window classes by name, and the entries of the program's window menu.
// Add a window class in register_windows.cpp: its registry.add line and, when
// operators open it from the menu, its menu entries.

#include <string>
#include <vector>

namespace host::ui {
class WindowRegistry;
}
namespace host::app {
struct BrowseKind;
}

namespace app {

// Registers every window class of the module.
void registerWindows(host::ui::WindowRegistry& registry);

struct WindowMenuEntry {
    std::string menu;       // submenu ("库存单据")
    std::string title;      // entry ("验收入库单")
    std::string className;  // ic_w_sheet_parent_form
    std::string param;      // open parameter ("/PI"), may be empty
};

// The window menu, in order.
std::vector<WindowMenuEntry> windowMenu();

// The kinds the document list (pub_w_sheet_browse) shows: every document
// kind and the count sheet of the window menu.
std::vector<host::app::BrowseKind> browseKinds();
// The menu entries of the document lists, one per kind (单据查询).
std::vector<WindowMenuEntry> browseMenu();

}  // namespace app
