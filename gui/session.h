#pragma once
// Session: everything a running program holds for its windows - the
// database transaction, the data view definitions, the clock, the ini
// settings, the host services, the context and the frame - wired together
// once at start.

#include <memory>
#include <string>

namespace host::db {
class Transaction;
}
namespace host::dataview {
class Registry;
}
namespace host::app {
class Host;
}
namespace host::ui {
class Context;
class Frame;
class IniFile;
class SystemClock;
class UiPort;
class WindowRegistry;
}  // namespace host::ui

namespace gui {

struct SessionOptions {
    std::string database;   // SQLite file (created when missing)
    std::string viewsRoot;  // folder holding views/ with the definitions
    std::string iniPath;    // settings file; "" for jxc.ini next to the database
};

class Session {
public:
    // Opens the database and creates the schema where it is missing. nullptr
    // and `error` when the file cannot be opened or the schema not created.
    static std::unique_ptr<Session> open(const SessionOptions& options, host::ui::UiPort& ui,
                                         const host::ui::WindowRegistry& windows, std::string* error);
    ~Session();

    host::db::Transaction& sqlca() const { return *tx_; }
    host::app::Host& host() const { return *host_; }
    host::ui::Context& context() const { return *context_; }
    host::ui::Frame& frame() const { return *frame_; }
    host::dataview::Registry& views() const { return *views_; }
    const SessionOptions& options() const { return options_; }

private:
    Session() = default;
    SessionOptions options_;
    std::unique_ptr<host::db::Transaction> tx_;
    std::unique_ptr<host::dataview::Registry> views_;
    std::unique_ptr<host::ui::SystemClock> clock_;
    std::unique_ptr<host::ui::IniFile> ini_;
    std::unique_ptr<host::app::Host> host_;
    std::unique_ptr<host::ui::Context> context_;
    std::unique_ptr<host::ui::Frame> frame_;
};

}  // namespace gui
