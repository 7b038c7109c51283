#include "gui/session.h"

#include <filesystem>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/ini_file.h"
#include "host/ui/window_registry.h"
#include "schema/schema.h"

namespace gui {

Session::~Session() {
    // The frame's windows go before the context and the host they use.
    frame_.reset();
}

std::unique_ptr<Session> Session::open(const SessionOptions& options, host::ui::UiPort& ui,
                                       const host::ui::WindowRegistry& windows, std::string* error) {
    std::unique_ptr<Session> s(new Session());
    s->options_ = options;
    std::string why;
    s->tx_ = host::db::Transaction::open(options.database, &why);
    if (!s->tx_) {
        if (error) *error = "无法打开数据库 " + options.database + "：" + why;
        return nullptr;
    }
    if (schema::create(*s->tx_) != 0) {
        if (error) *error = "无法建立数据库结构：" + s->tx_->sqlerrtext();
        return nullptr;
    }
    std::string ini = options.iniPath;
    if (ini.empty()) ini = (std::filesystem::path(options.database).parent_path() / "jxc.ini").string();
    s->ini_ = std::make_unique<host::ui::IniFile>(ini);
    s->clock_ = std::make_unique<host::ui::SystemClock>();
    s->views_ = std::make_unique<host::dataview::Registry>(options.viewsRoot);
    s->host_ = std::make_unique<host::app::Host>(*s->tx_, *s->clock_, s->ini_.get(), &ui);
    s->context_ = std::make_unique<host::ui::Context>();
    Session* self = s.get();
    s->context_->setTransaction(s->tx_.get())
        .setUi(&ui)
        .setClock(s->clock_.get())
        .setIni(s->ini_.get())
        .setHost(s->host_.get())
        .setAppTitle(s->host_->gvar.apptitle)
        .setGridFactory([self](const std::string& name) -> std::unique_ptr<host::dataview::ResultGrid> {
            auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, self->views_.get());
            if (!grid->setDefinition(name)) return nullptr;
            grid->setTransaction(self->tx_.get());
            const host::ui::Clock* clock = self->clock_.get();
            grid->setClock([clock] { return clock->now(); });
            return grid;
        });
    s->frame_ = std::make_unique<host::ui::Frame>(*s->context_, windows);
    return s;
}

}  // namespace gui
