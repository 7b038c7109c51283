#pragma once
// A window's toolbar: numbered buttons (1, 2, ...) each mapped to a user
// event. A click on an enabled, visible button raises the button's event:
// on the toolbar itself when the window registered it there (toolbar
// events such as `ue_other2` of `uo_1`), otherwise on the window.

#include <string>
#include <string_view>
#include <vector>

#include "host/ui/control.h"

namespace host::ui {

class Toolbar : public Control {
  public:
    struct Button {
        int number = 0;
        std::string text;
        std::string event;    // ue_save
        std::string picture;  // icon name for the renderer
        bool enabled = true;
        bool visible = true;
    };

    explicit Toolbar(std::string name);

    // Adds button `number` (replacing one with the same number).
    void addButton(int number, std::string text, std::string event, std::string picture = {});
    [[nodiscard]] const std::vector<Button>& buttons() const { return buttons_; }
    // nullptr when there is no such button.
    [[nodiscard]] const Button* button(int number) const;
    [[nodiscard]] int buttonNumber(std::string_view event) const;  // 0 when no button raises it

    // uf_cb_enabled: switches button `number`; false for an unknown button.
    bool setEnabled(int number, bool on);
    [[nodiscard]] bool isEnabled(int number) const;
    bool setButtonVisible(int number, bool on);
    bool setButtonText(int number, std::string text);
    using Control::setEnabled;

    // The operator clicks button `number`: false when it is unknown, disabled
    // or hidden, or when neither the toolbar nor the window handles its event.
    bool click(int number);

  private:
    Button* find(int number);
    std::vector<Button> buttons_;
};

}  // namespace host::ui
