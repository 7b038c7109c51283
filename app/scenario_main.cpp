// jxc-scenario: runs scenario files against the module's windows, each in a
// fresh database (format: docs/scenarios.md).

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "host/ui/window_registry.h"
#include "scenario/command_line.h"

int main(int argc, char** argv) {
    host::ui::WindowRegistry windows;
    app::registerWindows(windows);
    scenario::CommandLineSetup setup;
    setup.windows = &windows;
    const char* views = std::getenv("JXC_VIEWS");
    setup.defaultViewsRoot = views ? views : JXC_SOURCE_DIR;
    std::vector<std::string> args(argv + 1, argv + argc);
    return scenario::runCommandLine(args, setup, std::cout, std::cerr);
}
