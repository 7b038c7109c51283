#include "gui/dialog_registry.h"

#include <algorithm>
#include <cctype>

namespace gui {

namespace {
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

void DialogRegistry::add(std::string name, DialogFactory factory) {
    std::string key = lower(name);
    dialogs_[key] = {std::move(name), std::move(factory)};
}

bool DialogRegistry::contains(std::string_view name) const { return dialogs_.count(lower(name)) > 0; }

const DialogFactory* DialogRegistry::find(std::string_view name) const {
    auto it = dialogs_.find(lower(name));
    return it == dialogs_.end() ? nullptr : &it->second.second;
}

std::vector<std::string> DialogRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [key, entry] : dialogs_) out.push_back(entry.first);
    return out;
}

}  // namespace gui
