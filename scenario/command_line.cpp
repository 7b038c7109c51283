/*
 * Parses the scenario runner's arguments, builds the view registry and runs each scenario file
 * through one Runner in the order given, then prints the runner's summary. Help returns 0. A usage
 * problem writes a message to err and returns 2 before anything runs. After a run, any failed step
 * gives 1.
 */
#include "scenario/command_line.h"

#include <ostream>

#include "host/dataview/registry.h"
#include "scenario/runner.h"

namespace scenario {

namespace {
const char* kUsage =
    "usage: jxc-scenario [--views DIR] [--server ADDRESS | --db ADDRESS] [--verbose] "
    "FILE.scn...\n"
    "Runs each scenario file in a fresh database and prints \"N passed, M failed\" (steps).\n"
    "  --views DIR       folder holding views/ with the data view definitions\n"
    "  --server ADDRESS  each file in a fresh database made on this PostgreSQL server\n"
    "                    (postgresql://...), dropped after\n"
    "  --db ADDRESS      every file on this database as it is (a file or postgresql://...),\n"
    "                    opened as the program opens it; several runners may share it\n"
    "  --workstation-role ROLE\n"
    "                    with --server: the schema made by the server's own role, the\n"
    "                    windows working as ROLE with a workstation's data rights alone\n"
    "  --verbose         print every step, not only the failing ones\n";
}  // namespace

int runCommandLine(const std::vector<std::string>& args, const CommandLineSetup& setup,
                   std::ostream& out, std::ostream& err) {
    std::string views = setup.defaultViewsRoot;
    RunnerOptions options;
    std::vector<std::string> files;
    // An option that takes a value uses up the next argument whatever it is. For example, "--views
    // --help" makes the folder "--help".
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--views") {
            // A value option given last with no value is a usage error.
            if (i + 1 >= args.size()) {
                err << "jxc-scenario: --views needs a folder\n" << kUsage;
                return 2;
            }
            views = args[++i];
        } else if (a == "--server" || a == "--db") {
            if (i + 1 >= args.size()) {
                err << "jxc-scenario: " << a << " needs an address\n" << kUsage;
                return 2;
            }
            (a == "--server" ? options.database.server : options.database.database) = args[++i];
        } else if (a == "--workstation-role") {
            if (i + 1 >= args.size()) {
                err << "jxc-scenario: --workstation-role needs a role\n" << kUsage;
                return 2;
            }
            options.database.role = args[++i];
        } else if (a == "--verbose" || a == "-v") {
            options.verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "jxc-scenario: unknown option " << a << "\n" << kUsage;
            return 2;
        } else {
            files.push_back(a);
        }
    }
    // File names are checked before the window classes, so an empty list reports only the missing
    // files.
    if (files.empty()) {
        err << "jxc-scenario: no scenario file given\n" << kUsage;
        return 2;
    }
    if (!setup.windows) {
        err << "jxc-scenario: no window classes\n";
        return 2;
    }
    // The views folder is the setup's default unless --views gave one. The optional addViews hook
    // can then add views to the registry before the runner uses it.
    host::dataview::Registry registry(views);
    if (setup.addViews) setup.addViews(registry);
    Runner runner(*setup.windows, registry, out, options);
    // A failing file does not stop the loop; each file runs, and its failures show up in the
    // total.
    for (const std::string& f : files) runner.runFile(f);
    out << runner.summary() << "\n";
    // The exit code reflects only failed steps in the total, not how many files ran.
    return runner.total().failed ? 1 : 0;
}

}  // namespace scenario
