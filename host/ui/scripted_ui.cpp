/*
 * Answers the message boxes, dialogs, response windows, file dialogs and pop-up menus that windows
 * raise, using answers a script queued beforehand, one first-in-first-out queue per kind. Each
 * request takes the front answer of its queue, checks any expectation stored with it and throws
 * ScriptError on a mismatch. With the queue empty it falls back to standing message-box answers
 * or, when allowDefaultAnswers is on, a default, and otherwise throws. Requests are recorded, and
 * most also add one line to journal_. unusedAnswers() lists what was queued but never asked for.
 */
#include "host/ui/scripted_ui.h"

#include <algorithm>

#include "host/ui/window.h"

namespace host::ui {

namespace {
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}
}  // namespace

ScriptedUi& ScriptedUi::answerMessageBox(int answer, std::string expectText) {
    boxAnswers_.push_back({answer, std::move(expectText)});
    return *this;
}

ScriptedUi& ScriptedUi::answerDialog(Value answer, std::string expectName) {
    dialogAnswers_.push_back({std::move(answer), std::move(expectName)});
    return *this;
}

ScriptedUi& ScriptedUi::answerFileName(std::optional<std::string> path) {
    fileAnswers_.push_back(std::move(path));
    // fileTypes_ runs parallel to fileAnswers_: an empty type here keeps both queues the same
    // length, since each file dialog pops one of each.
    fileTypes_.emplace_back();
    return *this;
}

ScriptedUi& ScriptedUi::answerFileName(std::string path, int type) {
    fileAnswers_.emplace_back(std::move(path));
    // A queued type replaces the entry fileSaveChoice would otherwise derive from the filter and
    // the path.
    fileTypes_.emplace_back(type);
    return *this;
}

ScriptedUi& ScriptedUi::answerPopup(int choice) {
    popupAnswers_.push_back(choice);
    return *this;
}

ScriptedUi& ScriptedUi::answerResponse(Value value) {
    responseAnswers_.push_back({std::move(value), nullptr});
    return *this;
}

ScriptedUi& ScriptedUi::driveResponse(std::function<void(Window&)> drive) {
    // No value: openResponse runs `drive` on the window and takes whatever return value the window
    // is left with.
    responseAnswers_.push_back({std::nullopt, std::move(drive)});
    return *this;
}

ScriptedUi& ScriptedUi::allowDefaultAnswers(bool on) {
    allowDefaults_ = on;
    return *this;
}

ScriptedUi& ScriptedUi::alwaysAnswer(std::string textPart, int answer) {
    // An empty text removes every standing answer rather than adding one that would match every
    // box.
    if (textPart.empty())
        standing_.clear();
    else
        standing_.emplace_back(std::move(textPart), answer);
    return *this;
}

ScriptedUi& ScriptedUi::onProcessEvents(std::function<void()> hook) {
    processHook_ = std::move(hook);
    return *this;
}

// Answers still waiting, in queue order, one description each; an empty result means the script
// consumed all it queued.
std::vector<std::string> ScriptedUi::unusedAnswers() const {
    std::vector<std::string> out;
    for (const auto& a : boxAnswers_)
        out.push_back("message box answer " + std::to_string(a.answer) +
                      (a.expectText.empty() ? "" : " for " + quoted(a.expectText)));
    for (const auto& a : dialogAnswers_)
        out.push_back("dialog answer " + quoted(a.answer.toString()) +
                      (a.expectName.empty() ? "" : " for " + a.expectName));
    for (const auto& a : fileAnswers_) out.push_back("file name " + quoted(a.value_or("(cancel)")));
    for (int a : popupAnswers_) out.push_back("pop-up choice " + std::to_string(a));
    for (const auto& a : responseAnswers_)
        out.push_back(a.value ? "response value " + quoted(a.value->toString())
                              : "response driver");
    return out;
}

// Clears what was recorded but leaves queued answers, standing answers, the defaults switch and
// the hook in place.
void ScriptedUi::clearRecords() {
    boxes_.clear();
    dialogs_.clear();
    files_.clear();
    popups_.clear();
    responses_.clear();
    progress_.clear();
    hourglass_.clear();
    processEventsCalls_ = 0;
    journal_.clear();
}

int ScriptedUi::messageBox(const MessageBoxRequest& shape) {
    int answer = 0;
    // A queued answer comes before any standing one; standing answers are searched only once the
    // queue is empty.
    if (!boxAnswers_.empty()) {
        BoxAnswer next = boxAnswers_.front();
        boxAnswers_.pop_front();
        // The expected text need only occur somewhere in the box's text; an empty one accepts any
        // box.
        if (!next.expectText.empty() && shape.text.find(next.expectText) == std::string::npos)
            throw ScriptError("message box " + quoted(shape.text) +
                              " appeared where one containing " + quoted(next.expectText) +
                              " was expected");
        answer = next.answer;
        // A queued answer must name a button: for a box of two buttons, 3 throws.
        if (answer < 1 || answer > buttonCount(shape.buttons))
            throw ScriptError("answer " + std::to_string(answer) +
                              " is not a button of message box " + quoted(shape.text) + " (" +
                              toString(shape.buttons) + ")");
    } else if (auto it = std::find_if(
                   standing_.begin(), standing_.end(),
                   [&](const auto& s) { return shape.text.find(s.first) != std::string::npos; });
               it != standing_.end()) {
        // Standing answers stay for later boxes; the first one added whose text occurs in the box
        // wins.
        answer = it->second;
    } else if (allowDefaults_) {
        // With defaults allowed, the box's own default button answers.
        answer = shape.defaultButton;
    } else {
        throw ScriptError("unexpected message box " + quoted(shape.text) + " titled " +
                          quoted(shape.title) + " (" + toString(shape.buttons) +
                          "): no answer queued");
    }
    boxes_.push_back({shape, answer});
    journal_.push_back("messagebox [" + shape.title + "] " + shape.text + " (" +
                       toString(shape.icon) + ", " + toString(shape.buttons) + ", default " +
                       std::to_string(shape.defaultButton) + ") -> " + std::to_string(answer));
    return answer;
}

Value ScriptedUi::openDialog(const std::string& name, const Message& param) {
    // Stays default-constructed when no answer is queued and defaults are allowed.
    Value answer;
    if (!dialogAnswers_.empty()) {
        DialogAnswer next = dialogAnswers_.front();
        dialogAnswers_.pop_front();
        // The dialog name must match exactly, unlike a message box's text.
        if (!next.expectName.empty() && next.expectName != name)
            throw ScriptError("dialog " + name + " opened where " + next.expectName +
                              " was expected");
        answer = next.answer;
    } else if (!allowDefaults_) {
        throw ScriptError("unexpected dialog " + name + " (parameter " + quoted(param.stringParm) +
                          "): no answer queued");
    }
    dialogs_.push_back({name, param, answer});
    journal_.push_back("dialog " + name + "(" + param.stringParm + ") -> " +
                       quoted(answer.toString()));
    return answer;
}

Value ScriptedUi::openResponse(Window& window) {
    if (responseAnswers_.empty() && !allowDefaults_)
        throw ScriptError("unexpected response window " + window.className() + " " +
                          quoted(window.title()) + ": no answer queued");
    if (!responseAnswers_.empty()) {
        ResponseAnswer next = std::move(responseAnswers_.front());
        responseAnswers_.pop_front();
        // A queued value closes the window with that value; a driver works the window itself.
        if (next.value)
            window.closeWithReturn(*next.value);
        else if (next.drive)
            next.drive(window);
    }
    if (window.isOpen()) window.close();  // as through the title bar: no value
    // A window closed without a value, by the driver or by the line above, yields a default Value.
    Value returned = window.hasReturnValue() ? window.returnValue() : Value();
    responses_.push_back({window.className(), window.title(), returned});
    journal_.push_back("response " + window.className() + " -> " + quoted(returned.toString()));
    return returned;
}

std::optional<SaveChoice> ScriptedUi::fileSaveChoice(const std::string& title,
                                                     const std::string& defaultName,
                                                     const std::string& filter) {
    // The type queued with the file name, -1 when none was.
    const int type = fileTypes_.empty() || !fileTypes_.front() ? -1 : *fileTypes_.front();
    // The type must be read before fileSaveDialog pops it along with the path. After
    // answerFileName("a.csv") it is empty, so -1 lets filterEntryOf pick the entry from the filter
    // and the path; after answerFileName("a.csv", 2) the entry is 2.
    std::optional<std::string> path = fileSaveDialog(title, defaultName, filter);
    if (!path) return std::nullopt;
    return SaveChoice{*path, type >= 0 ? type : filterEntryOf(filter, *path)};
}

std::optional<std::string> ScriptedUi::fileSaveDialog(const std::string& title,
                                                      const std::string& defaultName,
                                                      const std::string& filter) {
    std::optional<std::string> answer;
    if (!fileAnswers_.empty()) {
        answer = fileAnswers_.front();
        fileAnswers_.pop_front();
        // Popped with the path to keep the type queue aligned.
        fileTypes_.pop_front();
    } else if (!allowDefaults_) {
        throw ScriptError("unexpected file dialog " + quoted(title) + ": no file name queued");
    }
    files_.push_back({title, defaultName, filter, answer});
    journal_.push_back("file " + quoted(title) + " -> " + quoted(answer.value_or("(cancel)")));
    return answer;
}

std::optional<std::string> ScriptedUi::fileOpenDialog(const std::string& title,
                                                      const std::string& filter) {
    std::optional<std::string> answer;
    // Open and save dialogs draw from the same queue, so their answers must be queued in the order
    // the dialogs appear.
    if (!fileAnswers_.empty()) {
        answer = fileAnswers_.front();
        fileAnswers_.pop_front();
        fileTypes_.pop_front();
    } else if (!allowDefaults_) {
        throw ScriptError("unexpected file open dialog " + quoted(title) + ": no file name queued");
    }
    // Recorded with no default name and flagged as an open dialog.
    files_.push_back({title, {}, filter, answer, true});
    journal_.push_back("file open " + quoted(title) + " -> " + quoted(answer.value_or("(cancel)")));
    return answer;
}

void ScriptedUi::progressInit(const std::string& title, long maximum) {
    progress_.push_back({ProgressRecord::Init, title, maximum});
    journal_.push_back("progress init " + title + " " + std::to_string(maximum));
}

void ScriptedUi::progressStep(long position, const std::string& text) {
    // Steps are recorded but not journaled.
    progress_.push_back({ProgressRecord::Step, text, position});
}

void ScriptedUi::progressStop() {
    progress_.push_back({ProgressRecord::Stop, {}, 0});
    journal_.push_back("progress stop");
}

void ScriptedUi::setHourglass(bool on) {
    hourglass_.push_back(on);
}

// Counts each call and runs the hook, so a script can act while a window processes events.
void ScriptedUi::processEvents() {
    ++processEventsCalls_;
    if (processHook_) processHook_();
}

int ScriptedUi::showPopupMenu(const std::vector<MenuItem>& items) {
    int answer = 0;
    // The answer is not checked against the items here; PopupMenu::show turns an out-of-range one
    // into 0.
    if (!popupAnswers_.empty()) {
        answer = popupAnswers_.front();
        popupAnswers_.pop_front();
    } else if (!allowDefaults_) {
        throw ScriptError("unexpected pop-up menu of " + std::to_string(items.size()) +
                          " items: no choice queued");
    }
    popups_.push_back({items, answer});
    // The journal names the chosen item's text, or "(none)" for 0 or an out-of-range choice.
    std::string chosen = answer >= 1 && answer <= static_cast<int>(items.size())
                             ? items[static_cast<size_t>(answer - 1)].text
                             : std::string("(none)");
    journal_.push_back("popup -> " + std::to_string(answer) + " " + chosen);
    return answer;
}

}  // namespace host::ui
