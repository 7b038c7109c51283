/*
 * Stores event handlers in a map ordered by ASCII-lowercased name, so lookup, replacement and
 * removal ignore letter case.
 */
#include "host/ui/event_table.h"

#include "host/ui/text_util.h"
#include "host/value/ascii.h"

namespace host::ui {

bool EventTable::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    // Lowercased copies are built for every comparison; two names that differ only in case are the
    // same key.
    return host::asciiLower(a) < host::asciiLower(b);
}

void EventTable::set(std::string name, EventHandler handler) {
    auto it = handlers_.find(name);
    // Replacing a handler keeps the spelling of the name first registered.
    if (it != handlers_.end())
        it->second = std::move(handler);
    else
        handlers_.emplace(std::move(name), std::move(handler));
}

void EventTable::remove(std::string_view name) {
    auto it = handlers_.find(name);
    if (it != handlers_.end()) handlers_.erase(it);
}

bool EventTable::has(std::string_view name) const {
    return find(name) != nullptr;
}

const EventHandler* EventTable::find(std::string_view name) const {
    auto it = handlers_.find(name);
    // An empty std::function counts as absent, so has() is false for it.
    return it == handlers_.end() || !it->second ? nullptr : &it->second;
}

}  // namespace host::ui
