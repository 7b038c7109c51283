/*
 * Passes the engine's progress reports to a window's indicator and thins them out. UiRunPort
 * scales a fraction to a hundred steps. ProgressCycle and StreamProgress each start the indicator
 * when made and stop it when destroyed, and they report only a percent that has changed.
 */
#include "settle_core/run_port.h"

#include <algorithm>

#include "host/ui/context.h"
#include "host/ui/ui_port.h"

namespace settle {

namespace {

constexpr long kSteps = 100;

host::Decimal percent(long p) {
    return *host::Decimal::divide(p, 100, 2);
}

}  // namespace

UiRunPort::UiRunPort(host::ui::Context& context) : ui_(context.hasUi() ? &context.ui() : nullptr) {}

void UiRunPort::progressInit(const std::string& label) {
    if (ui_) ui_->progressInit(label, kSteps);
}

void UiRunPort::progressStep(const std::string& label, const host::Decimal& fraction) {
    if (!ui_) return;
    // Rounding and clamping put a fraction outside 0..1 on step 0 or step 100.
    const long position = (fraction * host::Decimal(kSteps)).rounded(0).toInt64();
    ui_->progressStep(std::clamp(position, 0L, kSteps), label);
}

void UiRunPort::progressStop() {
    if (ui_) ui_->progressStop();
}

void UiRunPort::busy(bool on) {
    if (ui_) ui_->setHourglass(on);
}

ProgressCycle::ProgressCycle(RunPort* port, std::string label, size_t total, const char* initLabel)
    : port_(port), label_(std::move(label)), total_(total) {
    if (port_) port_->progressInit(initLabel);
}

ProgressCycle::~ProgressCycle() {
    if (port_) port_->progressStop();
}

void ProgressCycle::row(size_t i) {
    if (!port_ || total_ == 0) return;
    // An index past total counts as total. For example, row 37 of 200 gives 3700 / 200 = 18
    // percent.
    const long p = static_cast<long>(std::min(i, total_) * 100 / total_);
    if (p == shown_) return;
    shown_ = p;
    port_->progressStep(label_, percent(p));
}

StreamProgress::StreamProgress(RunPort* port, std::string label)
    : port_(port), label_(std::move(label)) {
    if (port_) port_->progressInit(kInitLabel);
}

StreamProgress::~StreamProgress() {
    if (port_) port_->progressStop();
}

void StreamProgress::show() {
    // The step approaches 100 but never reaches it: 100000 rows give 50, and 900000 give 90.
    const long step = rows_ * 100 / (rows_ + kHalfWay);
    if (step == shown_ || !port_) return;
    shown_ = step;
    port_->progressStep(label_, percent(step));
}

}  // namespace settle
