#pragma once
// ScriptedUi: the UI port of tests and the scenario runner. Answers come from
// queues filled in advance; everything shown is recorded in order. A message
// box, dialog, file dialog, pop-up menu or response window for which no answer
// is queued throws ScriptError naming what appeared, unless the test allowed
// default answers (the box's default button, a cancelled dialog, no file, no
// menu choice, a response window closed without a value).

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/message.h"
#include "host/ui/ui_port.h"
#include "host/value/value.h"

namespace host::ui {

class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScriptedUi : public UiPort {
  public:
    struct MessageBoxRecord {
        MessageBoxRequest shape;
        int answer = 0;
    };
    struct DialogRecord {
        std::string name;
        Message param;
        Value answer;
    };
    struct FileDialogRecord {
        std::string title;
        std::string defaultName;
        std::string filter;
        std::optional<std::string> answer;
        bool open = false;  // fileOpenDialog (true) or fileSaveDialog
    };
    struct PopupRecord {
        std::vector<MenuItem> items;
        int answer = 0;
    };
    struct ResponseRecord {
        std::string className;
        std::string title;
        Value returned;
    };
    struct ProgressRecord {
        enum Kind { Init, Step, Stop } kind = Init;
        std::string text;  // title for Init, step text for Step
        long value = 0;    // maximum for Init, position for Step
    };

    // --- answers ---------------------------------------------------------
    // The next message box answers `answer` (1-based button). When
    // `expectText` is not empty the box's text must contain it, otherwise the
    // box throws ScriptError.
    ScriptedUi& answerMessageBox(int answer, std::string expectText = {});
    // The next dialog answers `answer`; when `expectName` is not empty the
    // dialog must be that one.
    ScriptedUi& answerDialog(Value answer, std::string expectName = {});
    ScriptedUi& answerFileName(std::optional<std::string> path);
    // The same, with the file type picked in a save dialog that offers
    // types (fileSaveChoice): the entry of its filter, from 0.
    ScriptedUi& answerFileName(std::string path, int type);
    ScriptedUi& answerPopup(int choice);
    // The next response window closes at once with `value`.
    ScriptedUi& answerResponse(Value value);
    // The next response window is handed to `drive`, which acts on it like an
    // operator (types, clicks); a window still open afterwards is closed
    // without a value, as through its title bar.
    ScriptedUi& driveResponse(std::function<void(Window&)> drive);
    // When true, an unanswered question takes its default answer instead of
    // throwing.
    ScriptedUi& allowDefaultAnswers(bool on = true);
    // Every message box whose text contains `textPart` answers `answer` when
    // no queued answer is waiting (for loops that may or may not meet the
    // box, such as a retry question under fault injection). An empty
    // `textPart` removes all standing answers.
    ScriptedUi& alwaysAnswer(std::string textPart, int answer);
    // Called on every processEvents(): a test's stand-in for operator input
    // during a yield.
    ScriptedUi& onProcessEvents(std::function<void()> hook);

    // Answers still queued, as a readable list ("message box 1", ...), empty
    // when every queued answer was used.
    [[nodiscard]] std::vector<std::string> unusedAnswers() const;

    // --- records -----------------------------------------------------------
    [[nodiscard]] const std::vector<MessageBoxRecord>& messageBoxes() const { return boxes_; }
    [[nodiscard]] const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
    [[nodiscard]] const std::vector<FileDialogRecord>& fileDialogs() const { return files_; }
    [[nodiscard]] const std::vector<PopupRecord>& popups() const { return popups_; }
    [[nodiscard]] const std::vector<ResponseRecord>& responses() const { return responses_; }
    [[nodiscard]] const std::vector<ProgressRecord>& progress() const { return progress_; }
    // Hourglass switches in order (true on, false off).
    [[nodiscard]] const std::vector<bool>& hourglass() const { return hourglass_; }
    [[nodiscard]] int processEventsCalls() const { return processEventsCalls_; }
    // One line per interaction, in order: "messagebox [title] text -> 1",
    // "dialog name(param) -> answer", "progress init title 10", ...
    [[nodiscard]] const std::vector<std::string>& journal() const { return journal_; }
    // Forgets the records (not the queued answers).
    void clearRecords();

    // --- UiPort --------------------------------------------------------------
    int messageBox(const MessageBoxRequest& shape) override;
    Value openDialog(const std::string& name, const Message& param) override;
    Value openResponse(Window& window) override;
    std::optional<std::string> fileSaveDialog(const std::string& title,
                                              const std::string& defaultName,
                                              const std::string& filter) override;
    std::optional<SaveChoice> fileSaveChoice(const std::string& title,
                                             const std::string& defaultName,
                                             const std::string& filter) override;
    // Takes the next queued file name (answerFileName), as fileSaveDialog.
    std::optional<std::string> fileOpenDialog(const std::string& title,
                                              const std::string& filter) override;
    void progressInit(const std::string& title, long maximum) override;
    void progressStep(long position, const std::string& text) override;
    void progressStop() override;
    void setHourglass(bool on) override;
    void processEvents() override;
    int showPopupMenu(const std::vector<MenuItem>& items) override;

  private:
    struct BoxAnswer {
        int answer;
        std::string expectText;
    };
    struct DialogAnswer {
        Value answer;
        std::string expectName;
    };
    struct ResponseAnswer {
        std::optional<Value> value;
        std::function<void(Window&)> drive;
    };

    std::deque<BoxAnswer> boxAnswers_;
    std::deque<DialogAnswer> dialogAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::deque<std::optional<int>> fileTypes_;  // beside fileAnswers_: the type picked
    std::deque<int> popupAnswers_;
    std::deque<ResponseAnswer> responseAnswers_;
    bool allowDefaults_ = false;
    std::vector<std::pair<std::string, int>> standing_;
    std::function<void()> processHook_;

    std::vector<MessageBoxRecord> boxes_;
    std::vector<DialogRecord> dialogs_;
    std::vector<FileDialogRecord> files_;
    std::vector<PopupRecord> popups_;
    std::vector<ResponseRecord> responses_;
    std::vector<ProgressRecord> progress_;
    std::vector<bool> hourglass_;
    int processEventsCalls_ = 0;
    std::vector<std::string> journal_;
};

}  // namespace host::ui
