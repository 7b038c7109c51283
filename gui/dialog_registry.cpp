/*
 * Keeps dialog factories in a map keyed by the ASCII lower-case name, with the name stored as it
 * was given. Lookups therefore ignore case, and names() reports the spelling from the last add().
 */
#include "gui/dialog_registry.h"

#include "host/value/ascii.h"

namespace gui {

void DialogRegistry::add(std::string name, DialogFactory factory) {
    std::string key = host::asciiLower(name);
    dialogs_[key] = {std::move(name), std::move(factory)};
}

bool DialogRegistry::contains(std::string_view name) const {
    return dialogs_.count(host::asciiLower(name)) > 0;
}

const DialogFactory* DialogRegistry::find(std::string_view name) const {
    auto it = dialogs_.find(host::asciiLower(name));
    return it == dialogs_.end() ? nullptr : &it->second.second;
}

std::vector<std::string> DialogRegistry::names() const {
    std::vector<std::string> out;
    // The names come out in the order of their lower-case keys.
    for (const auto& [key, entry] : dialogs_) out.push_back(entry.first);
    return out;
}

}  // namespace gui
