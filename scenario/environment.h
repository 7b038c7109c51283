#pragma once
// Environment: what one scenario file runs in - a fresh database with the
// whole schema (a file in a temporary folder, or one made on a PostgreSQL
// server for the file and dropped after, or a database given as it is), an
// ini file in the folder, a fixed clock, the scripted UI, the host
// services, the context and the frame. Everything made is removed again
// when the environment goes.

#include <memory>
#include <string>

#include "host/app/session.h"
#include "host/value/datetime.h"

namespace host::ui {
class FixedClock;
}  // namespace host::ui

namespace scenario {

class ScenarioUi;

// Where the scenario's database is.
struct DatabaseChoice {
    // A server's address: the file runs in a fresh database made there,
    // dropped after ("" for a fresh SQLite file).
    std::string server;
    // A database's address: the file runs on it as it is, nothing made
    // or dropped, opened as the program opens it (several runners may
    // share it, as workstations do).
    std::string database;
    // With `server`: the schema is made by the server's own role, the
    // database's owner, and the file's windows work as this role of the
    // server, given a workstation's data rights alone (made when the server
    // has no role of that name); "" works as the owner.
    std::string role;
};

// The clock of a scenario until `set clock` moves it.
inline const host::DateTime kDefaultClock{host::Date{2026, 1, 5}, host::Time{9, 0, 0, 0}};

class Environment {
  public:
    // The failure says why the folder, the database or the schema cannot be
    // made.
    static host::Result<std::unique_ptr<Environment>> create(
        const host::ui::WindowRegistry& windows, const host::dataview::Registry& views,
        const DatabaseChoice& database = {});
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    [[nodiscard]] host::db::Transaction& sqlca() const { return session_->sqlca(); }
    [[nodiscard]] ScenarioUi& ui() const { return *ui_; }
    [[nodiscard]] host::ui::FixedClock& clock() const { return *clock_; }
    [[nodiscard]] host::ui::IniFile& ini() const { return session_->ini(); }
    [[nodiscard]] host::app::Host& host() const { return session_->host(); }
    [[nodiscard]] host::ui::Context& context() const { return session_->context(); }
    [[nodiscard]] host::ui::Frame& frame() const { return session_->frame(); }
    [[nodiscard]] const host::dataview::Registry& views() const { return session_->views(); }
    [[nodiscard]] const host::ui::WindowRegistry& windows() const { return windows_; }
    [[nodiscard]] const std::string& folder() const { return folder_; }

  private:
    explicit Environment(const host::ui::WindowRegistry& windows);

    const host::ui::WindowRegistry& windows_;
    std::string folder_;
    std::string server_;        // the server the database was made on
    std::string serverDbName_;  // the database made there, dropped as it goes
    std::unique_ptr<ScenarioUi> ui_;
    std::unique_ptr<host::ui::FixedClock> clock_;
    std::unique_ptr<host::app::Session> session_;
};

}  // namespace scenario
