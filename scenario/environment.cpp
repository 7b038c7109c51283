#include "scenario/environment.h"

#include <stdlib.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "host/app/host.h"
#include "host/db/server_database.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "scenario/scenario_ui.h"

namespace scenario {

namespace fs = std::filesystem;

namespace {

// The schema of database `name` made by the role of `server`, its owner,
// and `role` given what a workstation works with there.
host::Status asWorkstation(const std::string& server, const std::string& name,
                           const std::string& role) {
    {
        auto owner = host::db::Transaction::connect(host::db::withDatabase(server, name));
        if (!owner) return owner.status();
        if (schema::create(**owner) != host::db::kSqlOk) return (*owner)->status();
    }
    return host::db::grantWorkstationRights(server, name, role);
}

}  // namespace

host::Result<std::unique_ptr<Environment>> Environment::create(
    const host::ui::WindowRegistry& windows, const host::dataview::Registry& views,
    const DatabaseChoice& database) {
    std::unique_ptr<Environment> env(new Environment(windows));
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "jxc-scenario-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data()))
        return host::Status::failure("cannot create a temporary folder");
    env->folder_ = pattern;

    env->ui_ = std::make_unique<ScenarioUi>();
    env->clock_ = std::make_unique<host::ui::FixedClock>(kDefaultClock);
    host::app::SessionOptions options;
    options.database = (fs::path(env->folder_) / "scenario.db").string();
    options.iniPath = (fs::path(env->folder_) / "jxc.ini").string();
    if (!database.database.empty()) {
        options.database = database.database;
    } else if (!database.server.empty()) {
        static std::atomic<int> counter{0};
        const std::string name =
            "jxc_scenario_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        auto made = host::db::createServerDatabase(database.server, name);
        if (!made) return made.status();
        env->server_ = database.server;
        env->serverDbName_ = name;
        options.database = *made;
        if (!database.role.empty()) {
            const host::Status working = asWorkstation(database.server, name, database.role);
            if (!working) return working;
            options.database = host::db::withUser(*made, database.role);
        }
    }
    options.views = &views;
    // A database given is opened as the program opens it (a file shared by
    // several runners, as by workstations: logging ahead, under the file
    // guard); a fresh file of the runner's own has one connection only, and
    // a plain journal is quicker to set up.
    options.wal = !database.database.empty();
    auto session = host::app::Session::open(options, *env->clock_, *env->ui_, windows);
    if (!session) return session.status();
    env->session_ = std::move(session).value();
    env->ui_->attach(&env->session_->sqlca(), env->clock_.get());
    // The settings of the ini file and the system variables from the start,
    // as a logged-in program has them.
    // (A file whose fixture makes them unreadable says so in its window.)
    (void)env->host().loadSettings();
    env->context().setAppTitle(env->host().gvar.apptitle);
    return env;
}

Environment::Environment(const host::ui::WindowRegistry& windows) : windows_(windows) {}

Environment::~Environment() {
    // The session's windows and database go before the folder holding it.
    session_.reset();
    if (!serverDbName_.empty()) (void)host::db::dropServerDatabase(server_, serverDbName_);
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

}  // namespace scenario
