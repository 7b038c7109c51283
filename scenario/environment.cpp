#include "scenario/environment.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/ini_file.h"
#include "host/ui/window_registry.h"
#include "scenario/scenario_ui.h"
#include "schema/schema.h"

namespace scenario {

namespace fs = std::filesystem;

std::unique_ptr<Environment> Environment::create(const host::ui::WindowRegistry& windows,
                                                 const host::dataview::Registry& views, std::string* error) {
    std::unique_ptr<Environment> env(new Environment(windows));
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "jxc-scenario-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        if (error) *error = "cannot create a temporary folder";
        return nullptr;
    }
    env->folder_ = pattern;

    std::string why;
    host::db::Transaction::Options options;
    options.wal = false;  // one connection only; a plain journal is quicker to set up
    env->tx_ = host::db::Transaction::open((fs::path(env->folder_) / "scenario.db").string(), options, &why);
    if (!env->tx_) {
        if (error) *error = "cannot open the scenario database: " + why;
        return nullptr;
    }
    if (schema::create(*env->tx_) != 0) {
        if (error) *error = "cannot create the schema: " + env->tx_->sqlerrtext();
        return nullptr;
    }
    env->ui_ = std::make_unique<ScenarioUi>();
    env->clock_ = std::make_unique<host::ui::FixedClock>(kDefaultClock);
    env->ini_ = std::make_unique<host::ui::IniFile>((fs::path(env->folder_) / "jxc.ini").string());
    env->host_ = std::make_unique<host::app::Host>(*env->tx_, *env->clock_, env->ini_.get(), env->ui_.get());
    env->host_->loadSettings();
    env->context_ = std::make_unique<host::ui::Context>();
    Environment* self = env.get();
    const host::dataview::Registry* registry = &views;
    env->context_->setTransaction(env->tx_.get())
        .setUi(env->ui_.get())
        .setClock(env->clock_.get())
        .setIni(env->ini_.get())
        .setHost(env->host_.get())
        .setAppTitle(env->host_->gvar.apptitle)
        .setGridFactory([self, registry](const std::string& name) -> std::unique_ptr<host::dataview::ResultGrid> {
            auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, registry);
            if (!grid->setDefinition(name)) return nullptr;
            grid->setTransaction(self->tx_.get());
            const host::ui::Clock* clock = self->clock_.get();
            grid->setClock([clock] { return clock->now(); });
            return grid;
        });
    env->frame_ = std::make_unique<host::ui::Frame>(*env->context_, windows);
    return env;
}

Environment::Environment(const host::ui::WindowRegistry& windows) : windows_(windows) {}

Environment::~Environment() {
    // Windows go before the context, the host and the database they use.
    frame_.reset();
    context_.reset();
    host_.reset();
    tx_.reset();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

}  // namespace scenario
