#pragma once
// Host dialogs by name (generic code choice, item choice, supplier or customer
// choice, ...). Each dialog is a factory that shows a modal Qt dialog over
// `parent` and returns the answer the way the host leaves it in the message
// object: a string, "" or null when the operator cancelled.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/message.h"
#include "host/value/value.h"

class QWidget;

namespace gui {

using DialogFactory = std::function<host::Value(QWidget* parent, const host::ui::Message& param)>;

class DialogRegistry {
  public:
    // Registers (or replaces) the dialog called `name` (case-insensitive).
    void add(std::string name, DialogFactory factory);
    [[nodiscard]] bool contains(std::string_view name) const;
    // The factory of `name`, nullptr when there is none.
    [[nodiscard]] const DialogFactory* find(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> names() const;

  private:
    std::map<std::string, std::pair<std::string, DialogFactory>> dialogs_;  // by lower-case name
};

}  // namespace gui
