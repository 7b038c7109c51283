#pragma once
// The binding of a tree view control to a QTreeWidget: the control's items,
// expanded or not, and its selection; expanding, collapsing, selecting and
// double-clicking reach the control.

#include <memory>

#include "gui/control_binding.h"

namespace host::ui {
class TreeView;
}

namespace gui {

std::unique_ptr<ControlBinding> bindTreeView(host::ui::TreeView& tree, QWidget* parent);

}  // namespace gui
