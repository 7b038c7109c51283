#pragma once
// Buttons: a command button with text and a picture button. click() is what
// the operator's click does: nothing while the button is disabled or hidden,
// otherwise the clicked handler runs as an event of the window.

#include <functional>
#include <string>

#include "host/ui/control.h"

namespace host::ui {

class CommandButton : public Control {
  public:
    explicit CommandButton(std::string name, std::string text = {});

    // Enter in the window presses the default button, Esc the cancel button.
    [[nodiscard]] bool isDefault() const { return default_; }
    void setDefault(bool on);
    [[nodiscard]] bool isCancel() const { return cancel_; }
    void setCancel(bool on);

    // Returns false when the click was ignored (disabled or hidden).
    bool click();
    std::function<void()> onClicked;

  protected:
    CommandButton(ControlKind kind, std::string name, std::string text);

  private:
    bool default_ = false;
    bool cancel_ = false;
};

class PictureButton : public CommandButton {
  public:
    explicit PictureButton(std::string name, std::string text = {}, std::string picture = {});
    [[nodiscard]] const std::string& picture() const { return picture_; }
    void setPicture(std::string picture);
    [[nodiscard]] const std::string& disabledPicture() const { return disabledPicture_; }
    void setDisabledPicture(std::string picture);

  private:
    std::string picture_;
    std::string disabledPicture_;
};

}  // namespace host::ui
