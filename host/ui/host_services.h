#pragma once
// HostServices: what the window runtime needs of the host application it runs
// in, stated here so that the runtime does not depend on the host layer above
// it. The host application (host/app's Host) implements it; a window reaches it
// through its context (Context::host()).

#include "host/ui/message.h"

namespace host::ui {

class IniFile;

class HostServices {
  public:
    virtual ~HostServices() = default;

    // The runtime's message object: what one window hands another (the
    // opener's parameter, a dialog's answer).
    virtual Message& messageObject() = 0;

    // The host's ini settings; nullptr when it has none.
    [[nodiscard]] virtual IniFile* ini() const = 0;
};

}  // namespace host::ui
