#pragma once
// Session: what a running program holds for its windows - the database
// transaction over a file with the whole schema, the data view definitions,
// the ini settings, the host services, the context and the frame - wired
// together once. The clock and the UI port belong to the caller: the desktop
// program passes the wall clock and its Qt port, the scenario runner a fixed
// clock and its scripted UI.

#include <memory>
#include <string>

#include "host/db/address.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::dataview {
class Registry;
}
namespace host::ui {
class Clock;
class Context;
class Frame;
class IniFile;
class UiPort;
class WindowRegistry;
}  // namespace host::ui

namespace host::app {

class Host;

// Settings file key (section app_env) of the busy timeout in milliseconds:
// how long a write waits for another workstation's write to end before it
// fails as "database is locked". Missing or not a number: the default.
inline constexpr const char* kBusyTimeoutKey = "db_busy_timeout";
inline constexpr int kDefaultBusyTimeoutMs = 5000;
int busyTimeoutSetting(const ui::IniFile& ini);

struct SessionOptions {
    db::Address database;   // the database's address: an SQLite file (created when
                            // missing) or a server's (host/db/address.h)
    std::string viewsRoot;  // folder holding views/ with the definitions
    std::string iniPath;    // settings file; "" for jxc.ini next to the database file
    // Definitions already read and shared with other sessions; when set,
    // viewsRoot is not used. It must outlive the session.
    const dataview::Registry* views = nullptr;
    // Write-ahead journal; a single short-lived connection is set up quicker
    // without it.
    bool wal = true;
};

class Session {
  public:
    // Opens the database and creates the schema where it is missing. The
    // failure says why the file cannot be opened or the schema not created.
    // `clock`, `ui` and `windows` must outlive the session.
    static Result<std::unique_ptr<Session>> open(const SessionOptions& options,
                                                 const ui::Clock& clock, ui::UiPort& ui,
                                                 const ui::WindowRegistry& windows);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] db::Transaction& sqlca() const { return *tx_; }
    [[nodiscard]] const dataview::Registry& views() const { return *views_; }
    [[nodiscard]] ui::IniFile& ini() const { return *ini_; }
    [[nodiscard]] Host& host() const { return *host_; }
    [[nodiscard]] ui::Context& context() const { return *context_; }
    [[nodiscard]] ui::Frame& frame() const { return *frame_; }
    [[nodiscard]] const SessionOptions& options() const { return options_; }

  private:
    Session() = default;

    SessionOptions options_;
    std::unique_ptr<db::Transaction> tx_;
    std::unique_ptr<dataview::Registry> ownViews_;  // when not given in the options
    const dataview::Registry* views_ = nullptr;
    std::unique_ptr<ui::IniFile> ini_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<ui::Context> context_;
    std::unique_ptr<ui::Frame> frame_;
};

}  // namespace host::app
