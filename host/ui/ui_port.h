#pragma once
// The user-interface port: everything a window asks of the operator goes
// through it. The Qt front end shows real widgets; ScriptedUi answers from a
// queue and records what was shown.

#include <optional>
#include <string>
#include <vector>

#include "host/ui/message.h"
#include "host/value/value.h"

namespace host::ui {

class Window;

enum class Icon { Information, Exclamation, Question, StopSign, None };

// Answers are 1-based button numbers in the order listed:
//   OK: OK=1 | OKCancel: OK=1 Cancel=2 | YesNo: Yes=1 No=2
//   YesNoCancel: Yes=1 No=2 Cancel=3 | RetryCancel: Retry=1 Cancel=2
//   AbortRetryIgnore: Abort=1 Retry=2 Ignore=3
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

int buttonCount(Buttons buttons);
const char* toString(Icon icon);
const char* toString(Buttons buttons);

struct MessageBoxRequest {
    std::string title;
    std::string text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::OK;
    int defaultButton = 1;  // 1-based
};

// A file to save to, with the entry of the dialog's filter (the file type)
// chosen for it, from 0.
struct SaveChoice {
    std::string path;
    int type = 0;
};

// The entry of `filter` ("Text (*.txt),*.txt,...") whose pattern `path` ends
// in, from 0; 0 when none.
int filterEntryOf(const std::string& filter, const std::string& path);

struct MenuItem {
    std::string name;  // m_copy
    std::string text;  // shown label
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    bool separator = false;
};

class UiPort {
  public:
    virtual ~UiPort() = default;

    // The operator's answer, a 1-based button number.
    virtual int messageBox(const MessageBoxRequest& shape) = 0;

    // A host dialog by name (generic code choice, item choice, supplier or
    // customer choice, ...). The answer as the dialog leaves it in the message
    // object: a string ("" or null when the operator cancelled).
    virtual Value openDialog(const std::string& name, const Message& param) = 0;

    // Shows `window` (already opened) modally and returns when it has closed,
    // with the value it closed with (null when closed without one).
    virtual Value openResponse(Window& window) = 0;

    // A file to save to; nullopt when the operator cancelled.
    virtual std::optional<std::string> fileSaveDialog(const std::string& title,
                                                      const std::string& defaultName,
                                                      const std::string& filter) = 0;

    // A file to save to and the type chosen for it: the entry of `filter`
    // (pairs of description and pattern, "Excel (*.xlsx),*.xlsx,CSV (*.csv),
    // *.csv"), from 0. nullopt when the operator cancelled. This default asks
    // fileSaveDialog and takes the first entry whose pattern the file's name
    // ends in, else the first entry; a port that lets the operator pick the
    // type answers the type picked.
    virtual std::optional<SaveChoice> fileSaveChoice(const std::string& title,
                                                     const std::string& defaultName,
                                                     const std::string& filter);

    // A file to open; nullopt when the operator cancelled. `filter` as for
    // fileSaveDialog ("Text files (*.txt),*.txt"). A port without file
    // dialogs answers as cancelled.
    virtual std::optional<std::string> fileOpenDialog(const std::string& title,
                                                      const std::string& filter) {
        return std::nullopt;
    }

    // The host progress indicator.
    virtual void progressInit(const std::string& title, long maximum) = 0;
    virtual void progressStep(long position, const std::string& text) = 0;
    virtual void progressStop() = 0;

    virtual void setHourglass(bool on) = 0;

    // Lets queued operator input run (inside a yield).
    virtual void processEvents() = 0;

    // A pop-up menu at the pointer; the 1-based index of the chosen item in
    // `items`, 0 when none was chosen.
    virtual int showPopupMenu(const std::vector<MenuItem>& items) = 0;
};

}  // namespace host::ui
