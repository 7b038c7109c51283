#pragma once
// The busy cursor on while a scope lives. A window's work keeps it on over
// the window's context (the UI's hourglass; nothing without a UI); an engine
// that never sees a window keeps it on over the port it reports to (a
// BusyPort, such as a settlement run's progress port).

namespace host::ui {

class Context;
class UiPort;

// Where an engine shows that it is busy; shows nothing unless told how.
class BusyPort {
  public:
    virtual ~BusyPort() = default;
    virtual void busy(bool on) {}
};

class BusyScope {
  public:
    explicit BusyScope(BusyPort& port);
    explicit BusyScope(Context& context);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    BusyPort* port_ = nullptr;
    UiPort* ui_ = nullptr;
};

}  // namespace host::ui
