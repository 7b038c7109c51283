#include "app/register_windows.h"

#include "host/ui/window_registry.h"

namespace app {

void registerWindows(host::ui::WindowRegistry& registry) {
    // One line per window class, e.g.
    //   registry.add<ic_w_check_form>("ic_w_check_form");
    (void)registry;
}

std::vector<WindowMenuEntry> windowMenu() {
    return {
        // {"库存盘点", "盘点录入单", "ic_w_check_form", "/PD"},
    };
}

}  // namespace app
