#pragma once
// jxc's session over a demo database in a folder of this test process's own
// (ctest runs each case as a process of its own, side by side), logged in as
// the demo operator 1001: what the GUI tests that drive whole windows share.

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include "gui/session.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/services/operators.h"
#include "host/ui/ui_port.h"
#include "host/ui/window_registry.h"
#include "schema/demo.h"

namespace gui::testing {

// An empty folder named after `prefix` and this process.
inline std::filesystem::path freshProcessFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Opens the session on `database`; a database without operators is first
// filled with the demo of `demo` (whose operatorPassword is the login's).
inline ::testing::AssertionResult openDemoSession(const std::filesystem::path& database,
                                                  host::ui::UiPort& ui,
                                                  const host::ui::WindowRegistry& registry,
                                                  const schema::DemoOptions& demo,
                                                  std::unique_ptr<gui::Session>& session) {
    gui::SessionOptions options;
    options.database = database.string();
    options.viewsRoot = JXC_SOURCE_DIR;
    auto opened = gui::Session::open(options, ui, registry);
    if (!opened) return ::testing::AssertionFailure() << opened.message();
    session = std::move(opened).value();
    if (!host::services::hasOperators(session->sqlca()).value() &&
        schema::generateDemo(session->sqlca(), demo) != host::db::kSqlOk)
        return ::testing::AssertionFailure() << session->sqlca().sqlerrtext();
    const auto login = session->host().login("1001", demo.operatorPassword);
    if (!login.ok()) return ::testing::AssertionFailure() << login.message();
    return ::testing::AssertionSuccess();
}

}  // namespace gui::testing
