/*
 * Stores each factory under its class name lower-cased by asciiLower, so add, contains and create
 * match names regardless of ASCII case, while classNames returns the names as they were
 * registered.
 */
#include "host/ui/window_registry.h"

#include "host/ui/text_util.h"
#include "host/ui/window.h"
#include "host/value/ascii.h"

namespace host::ui {

void WindowRegistry::add(std::string className, WindowFactory factory) {
    const std::string key = host::asciiLower(className);
    factories_[key] = Entry{std::move(className), std::move(factory)};
}

bool WindowRegistry::contains(std::string_view className) const {
    return factories_.count(host::asciiLower(className)) != 0;
}

std::unique_ptr<Window> WindowRegistry::create(std::string_view className, Context& context) const {
    auto it = factories_.find(host::asciiLower(className));
    // An entry whose factory is empty is treated like an unknown class and yields nullptr.
    if (it == factories_.end() || !it->second.factory) return nullptr;
    return it->second.factory(context);
}

std::vector<std::string> WindowRegistry::classNames() const {
    std::vector<std::string> names;
    for (const auto& entry : factories_) names.push_back(entry.second.className);
    return names;
}

}  // namespace host::ui
