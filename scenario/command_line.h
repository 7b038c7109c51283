#pragma once
// The jxc-scenario program: runs the scenario files named on the command
// line, each in a fresh database, and ends with the line "N passed, M
// failed" (steps). Exit code 0 when every step passed, 1 when any failed,
// 2 for a wrong command line.
//
//   jxc-scenario [--views DIR] [--verbose] FILE.scn...

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace host::dataview {
class Registry;
}
namespace host::ui {
class WindowRegistry;
}

namespace scenario {

struct CommandLineSetup {
    const host::ui::WindowRegistry* windows = nullptr;
    // Folder holding views/ when --views is not given.
    std::string defaultViewsRoot;
    // Adds definitions that have no file (tests).
    std::function<void(host::dataview::Registry&)> addViews;
};

// `args` without the program name.
int runCommandLine(const std::vector<std::string>& args, const CommandLineSetup& setup,
                   std::ostream& out, std::ostream& err);

}  // namespace scenario
