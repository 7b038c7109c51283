/*
 * Binds a tree view control to a QTreeWidget in both directions. Signals from the widget (expand,
 * collapse, current item, double-click) are passed to the control by each item's handle, and each
 * is followed by inputDone(). syncState() reads the control's whole tree and rebuilds the widget
 * only when its shape has changed, then sets the selection. Every handler ignores signals raised
 * while syncing (the double-click handler only needs a live control), so the widget's own rebuilds
 * are not reported back as operator input.
 */
#include "gui/tree_binding.h"

#include <QTreeWidget>
#include <map>
#include <tuple>
#include <vector>

#include "gui/qt_text.h"
#include "host/ui/tree_view.h"

namespace gui {

using host::ui::TreeView;

namespace {

class TreeBinding : public ControlBinding {
  public:
    TreeBinding(TreeView& tree, QWidget* parent) : ControlBinding(tree, new QTreeWidget(parent)) {
        auto* w = static_cast<QTreeWidget*>(widget_);
        w->setHeaderHidden(true);
        w->setMinimumWidth(180);
        // The tree is synced at once after an expand, so any items the control has under the node
        // by then show without waiting.
        QObject::connect(w, &QTreeWidget::itemExpanded, w, [this](QTreeWidgetItem* item) {
            if (!control_ || syncing()) return;
            static_cast<TreeView*>(control_)->expand(handleOf(item));
            inputDone();
            sync();
        });
        QObject::connect(w, &QTreeWidget::itemCollapsed, w, [this](QTreeWidgetItem* item) {
            if (!control_ || syncing()) return;
            static_cast<TreeView*>(control_)->collapse(handleOf(item));
            inputDone();
        });
        QObject::connect(w, &QTreeWidget::currentItemChanged, w,
                         [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                             // A null current item comes when the widget is cleared or its current
                             // item goes; there is no handle to select then.
                             if (!control_ || syncing() || !item) return;
                             static_cast<TreeView*>(control_)->select(handleOf(item));
                             inputDone();
                         });
        QObject::connect(w, &QTreeWidget::itemDoubleClicked, w, [this](QTreeWidgetItem* item, int) {
            if (!control_ || !item) return;
            static_cast<TreeView*>(control_)->doubleClick(handleOf(item));
            inputDone();
        });
    }

  protected:
    // The control's handle is stored in column 0 under Qt::UserRole when the item is made in
    // syncState().
    static long handleOf(QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toLongLong(); }

    // Handle, parent, label, expanded, populated of every item, in tree order.
    using Shape = std::vector<std::tuple<long, long, std::string, bool, bool>>;
    // Depth-first with each parent before its children, starting from handle 0 for the top level;
    // the rebuild relies on this order, since a child's item is created under items_[parent],
    // which must already exist. Example: top node 1 with child 2 gives (1,0,...) then (2,1,...).
    void walk(const TreeView& t, long parent, Shape& out) const {
        for (long h : t.children(parent)) {
            out.emplace_back(h, parent, t.label(h), t.expanded(h), t.populated(h));
            walk(t, h, out);
        }
    }

    void syncState() override {
        auto& t = *static_cast<TreeView*>(control_);
        auto* w = static_cast<QTreeWidget*>(widget_);
        Shape shape;
        walk(t, 0, shape);
        // The whole shape is compared, so any change to a label, an expanded state or a populated
        // flag rebuilds every item; clear() deletes the old items, which is why items_ is emptied
        // with it.
        if (shape != shape_) {
            shape_ = shape;
            w->clear();
            items_.clear();
            for (const auto& [h, parent, label, expanded, populated] : shape) {
                QTreeWidgetItem* item =
                    parent == 0 ? new QTreeWidgetItem(w) : new QTreeWidgetItem(items_[parent]);
                item->setText(0, toQ(label));
                item->setData(0, Qt::UserRole, static_cast<qlonglong>(h));
                // Not yet populated: show the expander so the operator can open it.
                if (!populated) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
                items_[h] = item;
            }
            // Expanded states are set in a second pass, once every item and its children are in
            // place.
            for (const auto& [h, parent, label, expanded, populated] : shape)
                items_[h]->setExpanded(expanded);
        }
        // A selected handle with no item (such as 0) leaves the widget with no current item.
        auto it = items_.find(t.selected());
        QTreeWidgetItem* want = it == items_.end() ? nullptr : it->second;
        if (w->currentItem() != want) w->setCurrentItem(want);
    }

  private:
    Shape shape_;
    std::map<long, QTreeWidgetItem*> items_;
};

}  // namespace

std::unique_ptr<ControlBinding> bindTreeView(TreeView& tree, QWidget* parent) {
    return std::make_unique<TreeBinding>(tree, parent);
}

}  // namespace gui
