/*
 * Resolves a command's candidate events to what a window offers, then runs it. findCommand tries
 * each event in turn: first a visible toolbar button that raises it, then the window's own event,
 * then a host-wide generic event. The first match gives the target and whether it is enabled.
 * runCommand clicks the button or raises the event, and leaves generic targets to the caller.
 */
#include "host/ui/commands.h"

#include "host/ui/toolbar.h"
#include "host/ui/window.h"

namespace host::ui {

bool toolbarHandles(Toolbar& toolbar, int number) {
    const Toolbar::Button* found = toolbar.button(number);
    if (!found) return false;
    // Either the toolbar's own event table or its window may handle the event; a toolbar without a
    // window relies on its table alone.
    return toolbar.events().has(found->event) ||
           (toolbar.window() && toolbar.window()->hasEvent(found->event));
}

bool toolbarUsable(Toolbar& toolbar, int number) {
    const Toolbar::Button* found = toolbar.button(number);
    return found && found->enabled && found->visible && toolbar.enabled() && toolbar.visible() &&
           toolbarHandles(toolbar, number);
}

CommandTarget findCommand(Window& window, const std::vector<std::string>& events,
                          const GenericEvents& generic) {
    CommandTarget out;
    for (const std::string& event : events) {
        for (const auto& control : window.controls()) {
            auto* bar = dynamic_cast<Toolbar*>(control.get());
            if (!bar || !bar->visible()) continue;
            // buttonNumber gives 0 when the bar has no button for the event, and 0 then stands for
            // no button.
            const int number = bar->buttonNumber(event);
            const Toolbar::Button* button = number ? bar->button(number) : nullptr;
            if (!button || !button->visible) continue;
            // A visible button whose event nothing handles can still carry a generic command; its
            // enabled state then follows the window, the button and the toolbar.
            if (!toolbarHandles(*bar, number)) {
                if (generic && generic(event)) {
                    out.kind = CommandTarget::Kind::Generic;
                    out.event = event;
                    out.enabled = window.enabled() && button->enabled && bar->enabled();
                    return out;
                }
                // An unhandled button that is not generic is passed over, and later toolbars, then
                // the window, are still tried for the same event.
                continue;
            }
            out.kind = CommandTarget::Kind::Button;
            out.event = event;
            out.toolbar = bar;
            out.button = number;
            out.enabled = window.enabled() && toolbarUsable(*bar, number);
            return out;
        }
        if (window.hasEvent(event)) {
            out.kind = CommandTarget::Kind::Event;
            out.event = event;
            out.enabled = window.enabled();
            return out;
        }
        if (generic && generic(event)) {
            out.kind = CommandTarget::Kind::Generic;
            out.event = event;
            out.enabled = window.enabled();
            return out;
        }
    }
    // No event matched, so the target has kind None and enabled false, which runCommand refuses.
    return out;
}

bool runCommand(Window& window, const CommandTarget& target) {
    if (!target.enabled) return false;
    switch (target.kind) {
        case CommandTarget::Kind::Button:
            return target.toolbar->click(target.button);
        case CommandTarget::Kind::Event:
            // Raising the event counts as run, while the Button case passes on whatever the
            // toolbar's click reports.
            window.raiseEvent(target.event);
            return true;
        default:
            return false;
    }
}

}  // namespace host::ui
