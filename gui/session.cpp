#include "gui/session.h"

#include "host/ui/clock.h"

namespace gui {

Session::~Session() = default;

std::unique_ptr<Session> Session::open(const SessionOptions& options, host::ui::UiPort& ui,
                                       const host::ui::WindowRegistry& windows,
                                       std::string* error) {
    std::unique_ptr<Session> s(new Session());
    s->clock_ = std::make_unique<host::ui::SystemClock>();
    s->session_ = host::app::Session::open(options, *s->clock_, ui, windows, error);
    if (!s->session_) return nullptr;
    return s;
}

}  // namespace gui
