/*
 * Helpers for the UI port. They find which filter entry a saved file's name fits, for the default
 * `fileSaveChoice`, and give button counts and display names for the message-box enums.
 */
#include "host/ui/ui_port.h"

#include "host/value/ascii.h"

namespace host::ui {

// Example: with filter "Excel (*.xlsx),*.xlsx,CSV (*.csv),*.csv" and path "Out.CSV", field 1
// becomes ".xlsx" and does not match. Field 3 becomes ".csv" and matches "out.csv", so the result
// is 3/2 = 1.
int filterEntryOf(const std::string& filter, const std::string& path) {
    // The patterns are every second field: "description,pattern,...".
    std::vector<std::string> fields;
    size_t start = 0;
    // `<=` makes a trailing comma give a last empty field. An empty filter gives one empty field
    // and no patterns, so the result is 0.
    while (start <= filter.size()) {
        const size_t comma = filter.find(',', start);
        fields.push_back(
            filter.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const std::string name = asciiLower(path);
    for (size_t i = 1; i < fields.size(); i += 2) {
        std::string pattern = asciiLower(trimBlanks(fields[i]));
        // Only one leading '*' is dropped, leaving a suffix such as ".txt". Patterns that end up
        // empty are skipped.
        if (!pattern.empty() && pattern.front() == '*') pattern.erase(0, 1);
        if (!pattern.empty() && name.size() >= pattern.size() &&
            name.compare(name.size() - pattern.size(), pattern.size(), pattern) == 0)
            return static_cast<int>(i / 2);
    }
    // With no match the answer is entry 0, the same as a match on the first entry.
    return 0;
}

std::optional<SaveChoice> UiPort::fileSaveChoice(const std::string& title,
                                                 const std::string& defaultName,
                                                 const std::string& filter) {
    std::optional<std::string> path = fileSaveDialog(title, defaultName, filter);
    // Cancelling the dialog gives nullopt.
    if (!path) return std::nullopt;
    return SaveChoice{*path, filterEntryOf(filter, *path)};
}

// Counts the buttons of each layout; the answers from `messageBox` range from 1 to this count.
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
    // Reached only for a value outside the enum's listed members.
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
    // Fallback for a value outside the enum's listed members.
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
