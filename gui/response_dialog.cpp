#include "gui/response_dialog.h"

#include <QVBoxLayout>

#include "gui/qt_text.h"
#include "gui/window_view.h"
#include "host/ui/window.h"

namespace gui {

ResponseDialog::ResponseDialog(host::ui::Window& window, QWidget* parent) : QDialog(parent) {
    setWindowTitle(toQ(window.title().empty() ? window.className() : window.title()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new WindowView(window, this);
    layout->addWidget(view_);
    view_->onClosed = [this] { done(QDialog::Accepted); };
    view_->onTitleChanged = [this](const QString& title) { setWindowTitle(title); };
    if (window.width() > 0 && window.height() > 0) resize(window.width(), window.height());
    // A window closed by its own open event never shows.
    if (!window.isOpen())
        QMetaObject::invokeMethod(
            this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
}

void ResponseDialog::reject() {
    host::ui::Window* window = view_->window();
    if (!window) {
        QDialog::reject();
        return;
    }
    // Esc is the window's key (its cancel button); the close button asks
    // the window to close.
    window->close();
}

}  // namespace gui
