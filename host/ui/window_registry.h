#pragma once
// WindowRegistry: the window classes the frame can open, by class name
// (case-insensitive), each with a factory.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::ui {

class Context;
class Window;

using WindowFactory = std::function<std::unique_ptr<Window>(Context&)>;

class WindowRegistry {
  public:
    // Registers (or replaces) a class.
    void add(std::string className, WindowFactory factory);
    // Registers a window class constructible from a Context.
    template <class W>
    void add(std::string className) {
        add(std::move(className),
            [](Context& c) -> std::unique_ptr<Window> { return std::make_unique<W>(c); });
    }
    [[nodiscard]] bool contains(std::string_view className) const;
    // A new window of the class, nullptr for an unknown class.
    std::unique_ptr<Window> create(std::string_view className, Context& context) const;
    [[nodiscard]] std::vector<std::string> classNames() const;

  private:
    struct Entry {
        std::string className;  // as registered
        WindowFactory factory;
    };
    std::map<std::string, Entry> factories_;  // by lower-case name
};

}  // namespace host::ui
