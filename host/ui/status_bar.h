#pragma once
// A status bar made of parts, each with a width hint and a text. Parts are
// numbered from 1.

#include <string>
#include <vector>

#include "host/ui/control.h"

namespace host::ui {

class StatusBar : public Control {
  public:
    explicit StatusBar(std::string name);

    struct Part {
        std::string text;
        int width = 0;  // 0: takes the rest of the bar
    };

    // Makes the bar `count` parts long (new parts are empty).
    void setPartCount(int count);
    [[nodiscard]] int partCount() const { return static_cast<int>(parts_.size()); }
    // Sets the text of part `part`, adding parts up to it; false for part < 1.
    bool setPartText(int part, std::string text);
    [[nodiscard]] std::string partText(int part) const;  // "" for an unknown part
    bool setPartWidth(int part, int width);
    [[nodiscard]] const std::vector<Part>& parts() const { return parts_; }

  private:
    std::vector<Part> parts_;
};

}  // namespace host::ui
