/*
 * Keeps the parts in a vector where part n sits at index n-1. Either setter grows the vector up to
 * a part past the end, and every change calls changed().
 */
#include "host/ui/status_bar.h"

namespace host::ui {

StatusBar::StatusBar(std::string name) : Control(ControlKind::StatusBar, std::move(name)) {}

void StatusBar::setPartCount(int count) {
    // A negative count clears the bar. Shrinking drops the trailing parts together with their text
    // and width.
    parts_.resize(static_cast<size_t>(count < 0 ? 0 : count));
    changed();
}

bool StatusBar::setPartText(int part, std::string text) {
    if (part < 1) return false;
    if (part > partCount()) parts_.resize(static_cast<size_t>(part));
    parts_[static_cast<size_t>(part - 1)].text = std::move(text);
    changed();
    return true;
}

std::string StatusBar::partText(int part) const {
    if (part < 1 || part > partCount()) return {};
    return parts_[static_cast<size_t>(part - 1)].text;
}

bool StatusBar::setPartWidth(int part, int width) {
    if (part < 1) return false;
    if (part > partCount()) parts_.resize(static_cast<size_t>(part));
    parts_[static_cast<size_t>(part - 1)].width = width;
    changed();
    return true;
}

}  // namespace host::ui
