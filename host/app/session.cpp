#include "host/app/session.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/address.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/schema/foreign_database.h"
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "host/schema/schema_texts.h"
#include "host/schema/start_failure.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/ini_file.h"
#include "host/ui/ui_port.h"
#include "host/ui/window_registry.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

// A definition that is there but cannot be used (SQL that would write, a
// column it binds wrongly): the grid it was meant for stays empty, and the
// operator is told why instead of meeting an empty window. A name no file
// defines is left to its caller.
void sayDefinitionUnusable(ui::UiPort& ui, const std::string& title,
                           const dataview::Registry& views, const std::string& name,
                           const std::string& why) {
    const std::vector<std::string> names = views.names();
    if (std::find(names.begin(), names.end(), asciiLower(name)) == names.end()) return;
    ui::MessageBoxRequest shape;
    shape.title = title;
    shape.text = "数据窗口 " + name + " 的定义无法使用，它的数据不能显示：\n" + why;
    shape.icon = ui::Icon::StopSign;
    ui.messageBox(shape);
}

// The database of the session, with the schema: opened as the file is,
// whose file it is read before anything of it changes (its journal mode
// included). The schema is written only when it is missing or older, under
// the busy cursor (it waits for another workstation's unit up to the busy
// timeout): a start on a database that holds it writes nothing. A failed
// start says the real reason where the storage knows it, and takes away
// what it made beside the database (db::Transaction::closeRefusedStart).
Result<std::unique_ptr<db::Transaction>> openDatabase(const SessionOptions& options,
                                                      int busyTimeoutMs, ui::UiPort& ui) {
    const db::Address& address = options.database;
    const std::string& path = address.text();
    // A file of no bytes is a new database only when this start makes it:
    // one that is there already was left by something else (a copy that
    // failed, another program) and is refused as it is.
    std::error_code ec;
    if (!address.onServer() && std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) == 0 && !ec)
        return Status::failure(
            "数据库文件 " + path +
            " 是空的（0 字节），不是本系统的数据库，未作任何改动：要建立新的数据库，"
            "请指定一个还不存在的文件");
    std::unique_ptr<db::Transaction> tx;
    auto refuse = [&](Status why) {
        db::Transaction::closeRefusedStart(std::move(tx));
        return why;
    };
    db::Transaction::Options plain;
    plain.wal = false;
    plain.busyTimeoutMs = busyTimeoutMs;
    auto opened = db::Transaction::connect(address, plain);
    // The failure names the file and says why, in the operator's words.
    if (!opened) return opened.status();
    tx = std::move(opened).value();
    const Result<bool> foreign = schema::isForeignDatabase(*tx);
    if (!foreign)
        return refuse(
            db::databaseFailure(foreign.status(), {}, "无法打开数据库 " + address.shown() + "："));
    if (*foreign)
        return refuse(Status::failure("数据库 " + address.shown() +
                                      " 中是别的程序的数据表，不是本系统的数据库，未作任何改动"));
    // A database of a newer program is refused as it is.
    const int stored = schema::storedVersion(*tx);
    if (stored > schema::kVersion)
        return refuse(Status::failure(std::string("无法建立数据库结构：") +
                                      schema::schema_text::newerThanProgram(stored)));
    if (options.wal && tx->setUpForSharing() != host::db::kSqlOk)
        return refuse(db::databaseFailure(*tx, {}, "无法打开数据库 " + address.shown() + "："));
    const Result<bool> current = schema::isCurrent(*tx);
    if (!current) return refuse(db::databaseFailure(current.status(), {}, "无法读取数据库结构："));
    if (*current) return tx;
    ui.setHourglass(true);
    const db::SqlCode created = schema::create(*tx);
    ui.setHourglass(false);
    if (created != host::db::kSqlOk) {
        const std::string reason = tx->storageTrouble();
        if (!reason.empty())
            return refuse(Status::failure("无法打开数据库 " + path + "：" + reason + "（" +
                                          tx->sqlerrtext() + "）"));
        return refuse(schema::startFailure(*tx, stored));
    }
    return tx;
}

}  // namespace

int busyTimeoutSetting(const ui::IniFile& ini) {
    const std::string text = ini.read("app_env", kBusyTimeoutKey, "");
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return kDefaultBusyTimeoutMs;
    return std::stoi(text);
}

Session::~Session() {
    // The frame's windows go before the context, the host and the database
    // they use.
    frame_.reset();
    context_.reset();
    host_.reset();
}

Result<std::unique_ptr<Session>> Session::open(const SessionOptions& options,
                                               const ui::Clock& clock, ui::UiPort& ui,
                                               const ui::WindowRegistry& windows) {
    std::unique_ptr<Session> s(new Session());
    s->options_ = options;
    // Without its definitions no window opens: refused before the database is touched.
    if (!options.views &&
        !std::filesystem::is_directory(std::filesystem::path(options.viewsRoot) / "views")) {
        return Status::failure("找不到数据窗口定义的目录 " +
                               (std::filesystem::path(options.viewsRoot) / "views").string());
    }
    std::string ini = options.iniPath;
    // Next to the database file; for a server's database, where the program
    // was started (the desktop names the user's own, app/main.cpp).
    if (ini.empty())
        ini = options.database.onServer()
                  ? std::string("jxc.ini")
                  : (std::filesystem::path(options.database.text()).parent_path() / "jxc.ini")
                        .string();
    s->ini_ = std::make_unique<ui::IniFile>(ini);
    // The settings steer the rules of every window: a file that is there
    // and cannot be read is said, not taken for one without settings.
    if (!s->ini_->readFailure().empty())
        return Status::failure("无法读取设置文件 " + ini + "：" + s->ini_->readFailure() +
                               "，程序没有启动");
    // How long a write waits for another workstation's (see
    // docs/architecture.md), the start's own included.
    auto database = openDatabase(options, busyTimeoutSetting(*s->ini_), ui);
    if (!database) return database.status();
    s->tx_ = std::move(database).value();
    schema::registerProcedures(*s->tx_);
    if (options.views) {
        s->views_ = options.views;
    } else {
        s->ownViews_ = std::make_unique<dataview::Registry>(options.viewsRoot);
        s->views_ = s->ownViews_.get();
    }
    s->host_ = std::make_unique<Host>(*s->tx_, clock, s->ini_.get(), &ui);
    s->context_ = std::make_unique<ui::Context>();
    db::Transaction* tx = s->tx_.get();
    const dataview::Registry* views = s->views_;
    const ui::Clock* clockp = &clock;
    ui::UiPort* uip = &ui;
    const Host* host = s->host_.get();
    s->context_->setTransaction(tx)
        .setUi(&ui)
        .setClock(&clock)
        .setIni(s->ini_.get())
        .setHost(s->host_.get())
        .setAppTitle(s->host_->gvar.apptitle)
        .setGridFactory([tx, views, clockp, uip,
                         host](const std::string& name) -> std::unique_ptr<dataview::ResultGrid> {
            auto grid = std::make_unique<dataview::ResultGrid>(nullptr, views);
            if (const Status set = grid->setDefinition(name); !set) {
                sayDefinitionUnusable(*uip, host->gvar.apptitle, *views, name, set.message());
                return nullptr;
            }
            grid->setTransaction(tx);
            grid->setClock([clockp] { return clockp->now(); });
            return grid;
        });
    s->frame_ = std::make_unique<ui::Frame>(*s->context_, windows);
    return s;
}

}  // namespace host::app
