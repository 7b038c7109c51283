#pragma once
// The clock a window reads "now" from. Windows never read the wall clock
// directly: tests and scenarios run on a FixedClock.

#include <cstdint>

#include "host/value/datetime.h"

namespace host::ui {

class Clock {
  public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual DateTime now() const = 0;
    [[nodiscard]] Date today() const { return now().date; }
};

// The local wall clock of the workstation.
class SystemClock : public Clock {
  public:
    [[nodiscard]] DateTime now() const override;
};

// A clock that stands still until told otherwise.
class FixedClock : public Clock {
  public:
    explicit FixedClock(DateTime at) : at_(at) {}
    [[nodiscard]] DateTime now() const override { return at_; }
    void set(DateTime at) { at_ = at; }
    void advance(int64_t seconds) { at_ = at_.addSeconds(seconds); }

  private:
    DateTime at_;
};

}  // namespace host::ui
