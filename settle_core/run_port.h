#pragma once
// What a settlement run shows while it works, and where it shows it: the
// run's port (a progress indicator and, as a host::ui::BusyPort, the busy
// cursor a host::ui::BusyScope keeps on), and the two ways a run
// thins its progress out so that a pass over a million rows does not spend
// its time redrawing: by the rows of a known number (at each new percent),
// and by rows streamed without a known number (half way at a set number of
// rows, nine tenths at nine times as many, and so on).
//
// The engines report to a RunPort and never see the window; a window hands
// them a UiRunPort over its context (or a port of its own).

#include <cstddef>
#include <string>

#include "host/ui/busy_scope.h"
#include "host/value/decimal.h"

namespace host::ui {
class Context;
class UiPort;
}  // namespace host::ui

namespace settle {

inline constexpr const char* kInitLabel = "正在初始化......";

class RunPort : public host::ui::BusyPort {
  public:
    virtual void progressInit(const std::string& label) {}
    // `fraction` from 0 to 1.
    virtual void progressStep(const std::string& label, const host::Decimal& fraction) {}
    virtual void progressStop() {}
};

// The port of a window: the context's progress indicator (a hundred steps)
// and hourglass; nothing when the context has no UI.
class UiRunPort : public RunPort {
  public:
    explicit UiRunPort(host::ui::Context& context);
    void progressInit(const std::string& label) override;
    void progressStep(const std::string& label, const host::Decimal& fraction) override;
    void progressStop() override;
    void busy(bool on) override;

  private:
    host::ui::UiPort* ui_;
};

// One cycle of the indicator over `total` rows: started when made, stopped
// when it ends; row(i) (1..total) shows each new percent once.
class ProgressCycle {
  public:
    ProgressCycle(RunPort* port, std::string label, size_t total,
                  const char* initLabel = kInitLabel);
    ~ProgressCycle();
    ProgressCycle(const ProgressCycle&) = delete;
    ProgressCycle& operator=(const ProgressCycle&) = delete;
    void row(size_t i);

  private:
    RunPort* port_;
    std::string label_;
    size_t total_;
    long shown_ = -1;
};

// One cycle over rows streamed from a query, their number not known ahead:
// the indicator moves with the rows read, half way at kHalfWay rows.
class StreamProgress {
  public:
    static constexpr long kHalfWay = 100000;
    StreamProgress(RunPort* port, std::string label);
    ~StreamProgress();
    StreamProgress(const StreamProgress&) = delete;
    StreamProgress& operator=(const StreamProgress&) = delete;
    void row() {
        if ((++rows_ & 1023) == 0) show();
    }

  private:
    void show();
    RunPort* port_;
    std::string label_;
    long rows_ = 0;
    long shown_ = 0;
};

}  // namespace settle
