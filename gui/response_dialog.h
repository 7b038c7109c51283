#pragma once
// ResponseDialog: a response window of the runtime shown modally. It closes
// when the window closes (closeWithReturn, a cancel button, ...); the title
// bar's close button asks the window (close-query may refuse).

#include <QDialog>

namespace host::ui {
class Window;
}

namespace gui {

class WindowView;

class ResponseDialog : public QDialog {
  public:
    ResponseDialog(host::ui::Window& window, QWidget* parent = nullptr);
    [[nodiscard]] WindowView* view() const { return view_; }

    void reject() override;

  private:
    WindowView* view_;
};

}  // namespace gui
