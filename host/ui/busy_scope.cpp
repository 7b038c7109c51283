/*
 * Turns a busy indicator on in the constructor and off in the destructor, on either a BusyPort or
 * the context's UI port.
 */
#include "host/ui/busy_scope.h"

#include "host/ui/context.h"
#include "host/ui/ui_port.h"

namespace host::ui {

BusyScope::BusyScope(BusyPort& port) : port_(&port) {
    port_->busy(true);
}

// Without a UI, ui_ stays null, so nothing is shown and nothing is reset later.
BusyScope::BusyScope(Context& context) : ui_(context.hasUi() ? &context.ui() : nullptr) {
    if (ui_) ui_->setHourglass(true);
}

BusyScope::~BusyScope() {
    if (port_) port_->busy(false);
    if (ui_) ui_->setHourglass(false);
}

}  // namespace host::ui
