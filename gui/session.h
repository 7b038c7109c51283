#pragma once
// Session: the desktop program's running session - the shared wiring of the
// database, the definitions, the ini settings, the host services, the
// context and the frame (host::app::Session) over the wall clock and the
// program's UI port.

#include <memory>
#include <string>

#include "host/app/session.h"

namespace host::ui {
class SystemClock;
class UiPort;
class WindowRegistry;
}  // namespace host::ui

namespace gui {

using SessionOptions = host::app::SessionOptions;

class Session {
  public:
    // Opens the database and creates the schema where it is missing. The
    // failure says why the file cannot be opened or the schema not created.
    static host::Result<std::unique_ptr<Session>> open(const SessionOptions& options,
                                                       host::ui::UiPort& ui,
                                                       const host::ui::WindowRegistry& windows);
    ~Session();

    [[nodiscard]] host::db::Transaction& sqlca() const { return session_->sqlca(); }
    [[nodiscard]] host::app::Host& host() const { return session_->host(); }
    [[nodiscard]] host::ui::Context& context() const { return session_->context(); }
    [[nodiscard]] host::ui::Frame& frame() const { return session_->frame(); }
    [[nodiscard]] const host::dataview::Registry& views() const { return session_->views(); }
    [[nodiscard]] const SessionOptions& options() const { return session_->options(); }

  private:
    Session() = default;
    std::unique_ptr<host::ui::SystemClock> clock_;
    std::unique_ptr<host::app::Session> session_;  // after the clock: goes first
};

}  // namespace gui
