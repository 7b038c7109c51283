/*
 * Wraps the host session for the desktop program: the wrapper owns the wall clock, opens the
 * shared host session over it, and passes back any open failure as its status.
 */
#include "gui/session.h"

#include "host/ui/clock.h"

namespace gui {

Session::~Session() = default;

host::Result<std::unique_ptr<Session>> Session::open(const SessionOptions& options,
                                                     host::ui::UiPort& ui,
                                                     const host::ui::WindowRegistry& windows) {
    std::unique_ptr<Session> s(new Session());
    // Made first because the host session is opened over this clock; clock_ is declared before
    // session_, so the clock also outlives it.
    s->clock_ = std::make_unique<host::ui::SystemClock>();
    auto opened = host::app::Session::open(options, *s->clock_, ui, windows);
    if (!opened) return opened.status();
    s->session_ = std::move(opened).value();
    return s;
}

}  // namespace gui
