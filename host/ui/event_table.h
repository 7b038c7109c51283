#pragma once
// A table of user events by name (`ue_save`, `ue_ds-synch`, `uo_posttab`):
// a window or control registers its handlers here and the frame, the toolbar
// or the window's own code raises them by name. Names compare
// case-insensitively. A handler returns a long (0 when it has nothing to say).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace host::ui {

using EventHandler = std::function<long()>;

class EventTable {
  public:
    // Registers (or replaces) the handler of `name`. A handler returning void
    // is taken as returning 0.
    template <class F>
    void on(std::string name, F&& handler) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            set(std::move(name), [h = std::forward<F>(handler)]() mutable -> long {
                h();
                return 0;
            });
        } else {
            set(std::move(name), EventHandler(std::forward<F>(handler)));
        }
    }
    void set(std::string name, EventHandler handler);
    void remove(std::string_view name);
    [[nodiscard]] bool has(std::string_view name) const;
    // The handler of `name`, nullptr when none.
    [[nodiscard]] const EventHandler* find(std::string_view name) const;

  private:
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, EventHandler, NoCaseLess> handlers_;
};

}  // namespace host::ui
