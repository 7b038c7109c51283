#include "host/ui/ui_port.h"

namespace host::ui {

int buttonCount(Buttons buttons) {
    switch (buttons) {
        case Buttons::OK:
            return 1;
        case Buttons::OKCancel:
        case Buttons::YesNo:
        case Buttons::RetryCancel:
            return 2;
        case Buttons::YesNoCancel:
        case Buttons::AbortRetryIgnore:
            return 3;
    }
    return 1;
}

const char* toString(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return "Information";
        case Icon::Exclamation:
            return "Exclamation";
        case Icon::Question:
            return "Question";
        case Icon::StopSign:
            return "StopSign";
        case Icon::None:
            return "None";
    }
    return "?";
}

const char* toString(Buttons buttons) {
    switch (buttons) {
        case Buttons::OK:
            return "OK";
        case Buttons::OKCancel:
            return "OKCancel";
        case Buttons::YesNo:
            return "YesNo";
        case Buttons::YesNoCancel:
            return "YesNoCancel";
        case Buttons::RetryCancel:
            return "RetryCancel";
        case Buttons::AbortRetryIgnore:
            return "AbortRetryIgnore";
    }
    return "?";
}

}  // namespace host::ui
