#pragma once
// QtUiPort: the UI port of the desktop program. Message boxes, the file-open
// and file-save dialogs, the progress indicator, the hourglass, pop-up menus
// and response windows are real Qt widgets; host dialogs come from a
// DialogRegistry. Keys typed ahead of a message box wait until it has been
// answered (type_ahead.h).

#include <QPointer>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/dialog_registry.h"
#include "gui/type_ahead.h"
#include "host/ui/ui_port.h"

class QFileDialog;
class QProgressDialog;
class QString;
class QWidget;

namespace gui {

class QtUiPort : public host::ui::UiPort {
  public:
    QtUiPort();
    ~QtUiPort() override;

    // The widget dialogs are shown over (the main frame); may be null.
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    // The next message box is answered with button `answer` (1-based)
    // without being shown: a scripted start (jxc --step answer:N).
    void answerNextMessageBox(int answer) { answers_.push_back(answer); }
    [[nodiscard]] QWidget* parentWidget() const { return parent_; }
    DialogRegistry& dialogs() { return dialogs_; }

    int messageBox(const host::ui::MessageBoxRequest& shape) override;
    host::Value openDialog(const std::string& name, const host::ui::Message& param) override;
    host::Value openResponse(host::ui::Window& window) override;
    std::optional<std::string> fileSaveDialog(const std::string& title,
                                              const std::string& defaultName,
                                              const std::string& filter) override;
    std::optional<host::ui::SaveChoice> fileSaveChoice(const std::string& title,
                                                       const std::string& defaultName,
                                                       const std::string& filter) override;
    std::optional<std::string> fileOpenDialog(const std::string& title,
                                              const std::string& filter) override;
    void progressInit(const std::string& title, long maximum) override;
    void progressStep(long position, const std::string& text) override;
    void progressStop() override;
    void setHourglass(bool on) override;
    void processEvents() override;
    int showPopupMenu(const std::vector<host::ui::MenuItem>& items) override;

    [[nodiscard]] bool hourglassOn() const { return hourglass_; }
    // The keys typed ahead of a message box, kept until it is answered.
    [[nodiscard]] const TypeAhead& typeAhead() const { return typeAhead_; }

    // Qt's file dialog filter for the runtime's "Text files (*.txt),*.txt"
    // style (pairs of description and pattern separated by commas).
    static std::string qtFilter(const std::string& filter);
    // The file dialog of fileOpenDialog (saving: false; true: a save dialog
    // offering the file types the save dialogs offer), opened on `folder`
    // ("" the current one) with the filter's entries as its file types.
    static QFileDialog* newFileDialog(QWidget* parent, const std::string& title,
                                      const QString& folder, const std::string& filter,
                                      bool saving);

  private:
    // While a modal dialog shows, the operator gets the normal pointer back.
    class ArrowWhileModal;

    QWidget* parent_ = nullptr;
    DialogRegistry dialogs_;
    QPointer<QProgressDialog> progress_;
    bool hourglass_ = false;
    std::deque<int> answers_;  // answers of the next message boxes
    TypeAhead typeAhead_;
};

}  // namespace gui
