/*
 * Binds a status bar and a toolbar of the runtime to Qt widgets, each wrapped in a ControlBinding
 * by the two factory functions at the end. Each binding builds its widget once and, on every
 * syncState, updates it from the control: status-bar labels are added as parts appear, and toolbar
 * actions are created once per button number. A toolbar click goes to the toolbar when it handles
 * the button, otherwise to genericCommand with the button's event.
 */
#include "gui/bar_bindings.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <map>
#include <vector>

#include "gui/generic_commands.h"
#include "gui/qt_text.h"
#include "host/ui/commands.h"
#include "host/ui/status_bar.h"
#include "host/ui/toolbar.h"

namespace gui {

using host::ui::StatusBar;
using host::ui::Toolbar;

namespace {

class StatusBarBinding : public ControlBinding {
  public:
    StatusBarBinding(StatusBar& bar, QWidget* parent) : ControlBinding(bar, new QFrame(parent)) {
        auto* frame = static_cast<QFrame*>(widget_);
        frame->setFrameShape(QFrame::StyledPanel);
        new QHBoxLayout(frame);
        frame->layout()->setContentsMargins(4, 1, 4, 1);
    }

  protected:
    void syncState() override {
        auto& bar = *static_cast<StatusBar*>(control_);
        auto* layout = static_cast<QHBoxLayout*>(widget_->layout());
        // Labels are only added, never deleted: when partCount drops, the loop below hides the
        // extra ones, and they are reused if parts come back (3 parts, then 2, leaves the third
        // label hidden).
        while (static_cast<int>(labels_.size()) < bar.partCount()) {
            auto* label = new QLabel(widget_);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            layout->addWidget(label);
            labels_.push_back(label);
        }
        for (size_t i = 0; i < labels_.size(); ++i) {
            const bool used = static_cast<int>(i) < bar.partCount();
            labels_[i]->setVisible(used);
            if (!used) continue;
            const auto& part = bar.parts()[i];
            labels_[i]->setText(toQ(part.text));
            // A part of width 0 takes the spare room with stretch 1; a part with a width gets
            // stretch 0 and at least that many pixels. Label i is layout item i because both are
            // appended in the same order.
            layout->setStretch(static_cast<int>(i), part.width == 0 ? 1 : 0);
            if (part.width > 0) labels_[i]->setMinimumWidth(part.width);
        }
    }

  private:
    std::vector<QLabel*> labels_;
};

// One toolbar: icons from the theme with the text beside them, the
// standard shortcut in the tooltip. A button is enabled while the operator
// can use it (host/ui/commands.h): it is enabled, and its event is handled
// by the window or done by the host for any window.
class ToolbarBinding : public ControlBinding {
  public:
    ToolbarBinding(Toolbar& bar, QWidget* parent) : ControlBinding(bar, new QToolBar(parent)) {
        auto* w = static_cast<QToolBar*>(widget_);
        w->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        w->setIconSize(QSize(18, 18));
    }

  protected:
    void syncState() override {
        auto& bar = *static_cast<Toolbar*>(control_);
        auto* w = static_cast<QToolBar*>(widget_);
        for (const auto& b : bar.buttons()) {
            // The reference into the map lets a new action be stored straight into its slot, so an
            // action is made only on the first sync that sees the button number.
            QAction*& action = actions_[b.number];
            if (!action) {
                action = w->addAction(commandIcon(b.picture, w->style()), toQ(b.text));
                action->setObjectName(toQ(b.event));
                const int number = b.number;
                const std::string event = b.event;
                QObject::connect(action, &QAction::triggered, w, [this, number, event] {
                    // Triggers during a sync or with no control are ignored; beforeCommand may
                    // refuse the command, and control_ is tested again after it has run, before
                    // being dereferenced.
                    if (!control_ || syncing()) return;
                    if (beforeCommand && !beforeCommand()) return;
                    if (!control_) return;
                    auto& toolbar = *static_cast<Toolbar*>(control_);
                    if (host::ui::toolbarHandles(toolbar, number))
                        toolbar.click(number);
                    else if (genericCommand)
                        genericCommand(event);
                    inputDone();
                });
            }
            action->setText(toQ(b.text));
            const QKeySequence keys = commandShortcut(b.event);
            action->setToolTip(keys.isEmpty()
                                   ? toQ(b.text)
                                   : QStringLiteral("%1 (%2)").arg(
                                         toQ(b.text), keys.toString(QKeySequence::NativeText)));
            // Same routing test as in the trigger handler: enabled only when the button is enabled
            // and something will run it, either the toolbar itself or a set genericCommand that
            // accepts the event.
            const bool handled = host::ui::toolbarHandles(bar, b.number);
            const bool generic = !handled && genericCommand && isGenericEvent(b.event);
            action->setEnabled(b.enabled && (handled || generic));
            action->setVisible(b.visible);
        }
    }

  private:
    std::map<int, QAction*> actions_;
};

}  // namespace

std::unique_ptr<ControlBinding> bindStatusBar(StatusBar& bar, QWidget* parent) {
    return std::make_unique<StatusBarBinding>(bar, parent);
}

std::unique_ptr<ControlBinding> bindToolbar(Toolbar& bar, QWidget* parent) {
    return std::make_unique<ToolbarBinding>(bar, parent);
}

}  // namespace gui
