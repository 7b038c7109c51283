#pragma once
// Date controls: a date picker (a field with a drop-down calendar) and a
// month calendar. setValue() from code raises nothing; choose() is the
// operator's pick and runs onValueChanged.

#include <functional>
#include <optional>
#include <string>

#include "host/ui/control.h"
#include "host/value/datetime.h"

namespace host::ui {

class DatePicker : public Control {
  public:
    explicit DatePicker(std::string name);
    [[nodiscard]] const DateTime& value() const { return value_; }
    [[nodiscard]] Date date() const { return value_.date; }
    void setValue(DateTime value);
    void setValue(Date date) { setValue(DateTime{date, {}}); }
    // Display format, e.g. "yyyy-mm-dd".
    [[nodiscard]] const std::string& format() const { return format_; }
    void setFormat(std::string format);
    bool choose(DateTime value);
    std::function<void()> onValueChanged;

  private:
    DateTime value_;
    std::string format_ = "yyyy-mm-dd";
};

class Calendar : public Control {
  public:
    explicit Calendar(std::string name);
    [[nodiscard]] const Date& date() const { return date_; }
    void setDate(Date date);
    bool choose(Date date);
    std::function<void()> onDateChanged;
    std::function<void()> onDoubleClicked;

  private:
    Date date_;
};

}  // namespace host::ui
