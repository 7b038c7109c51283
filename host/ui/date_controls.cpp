/*
 * Date picker and month calendar controls that mirror their value in the control text and report
 * an operator's pick as a window event after storing it.
 */
#include "host/ui/date_controls.h"

namespace host::ui {

DatePicker::DatePicker(std::string name) : Control(ControlKind::DatePicker, std::move(name)) {}

void DatePicker::setValue(DateTime value) {
    value_ = value;
    // The qualified call shows only the date part, via Date::toString; the format string is not
    // applied here.
    Control::setText(value_.date.toString());
    changed();
}

void DatePicker::setFormat(std::string format) {
    format_ = std::move(format);
    changed();
}

bool DatePicker::choose(DateTime value) {
    // A disabled or hidden control refuses the pick, changes nothing and raises no event.
    if (!enabled() || !visible()) return false;
    setValue(value);
    runAsEvent([this] {
        if (onValueChanged) onValueChanged();
    });
    return true;
}

Calendar::Calendar(std::string name) : Control(ControlKind::Calendar, std::move(name)) {}

void Calendar::setDate(Date date) {
    date_ = date;
    Control::setText(date_.toString());
    changed();
}

bool Calendar::choose(Date date) {
    if (!enabled() || !visible()) return false;
    setDate(date);
    runAsEvent([this] {
        if (onDateChanged) onDateChanged();
    });
    return true;
}

}  // namespace host::ui
