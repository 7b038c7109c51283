#pragma once
// The bindings of a window's bars: a status bar's parts as sunken labels in a
// frame, a toolbar's buttons as the actions of a QToolBar.

#include <memory>

#include "gui/control_binding.h"

namespace host::ui {
class StatusBar;
class Toolbar;
}  // namespace host::ui

namespace gui {

std::unique_ptr<ControlBinding> bindStatusBar(host::ui::StatusBar& bar, QWidget* parent);
std::unique_ptr<ControlBinding> bindToolbar(host::ui::Toolbar& bar, QWidget* parent);

}  // namespace gui
