#pragma once
// Check boxes, radio buttons and the group box that holds radio buttons.
// click() is the operator's click; setChecked() from code raises nothing.

#include <functional>
#include <string>
#include <vector>

#include "host/ui/control.h"

namespace host::ui {

class CheckBox : public Control {
  public:
    explicit CheckBox(std::string name, std::string text = {});
    [[nodiscard]] bool checked() const { return checked_; }
    void setChecked(bool on);
    // Toggles the box and runs onClicked; false while disabled or hidden.
    bool click();
    std::function<void()> onClicked;

  private:
    bool checked_ = false;
};

class GroupBox;

// A radio button; the buttons of one group box exclude one another.
class RadioButton : public Control {
  public:
    explicit RadioButton(std::string name, std::string text = {});
    [[nodiscard]] bool checked() const { return checked_; }
    // Checking a button unchecks the others of its group.
    void setChecked(bool on);
    bool click();
    std::function<void()> onClicked;
    [[nodiscard]] GroupBox* group() const { return group_; }

  private:
    friend class GroupBox;
    bool checked_ = false;
    GroupBox* group_ = nullptr;
};

class GroupBox : public Control {
  public:
    explicit GroupBox(std::string name, std::string text = {});
    // Puts `button` in this group (both are controls of the same window).
    void addButton(RadioButton& button);
    [[nodiscard]] const std::vector<RadioButton*>& buttons() const { return buttons_; }
    // The checked button, nullptr when none.
    [[nodiscard]] RadioButton* checkedButton() const;

  private:
    std::vector<RadioButton*> buttons_;
};

}  // namespace host::ui
