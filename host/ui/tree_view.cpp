/*
 * Keeps the items in a map keyed by handle, each item holding its parent handle and its children
 * in insertion order, while `roots_` holds the children of the root (parent 0). Handles come from
 * a counter that only grows and is never reset, so a deleted handle is never given to a new item.
 * Changes to the tree call `changed()`. `expand`, `select` and `doubleClick` run their handlers
 * through `runAsEvent`.
 */
#include "host/ui/tree_view.h"

#include <algorithm>

namespace host::ui {

TreeView::TreeView(std::string name) : Control(ControlKind::TreeView, std::move(name)) {}

const TreeView::Item* TreeView::item(long handle) const {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

TreeView::Item* TreeView::item(long handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

long TreeView::insertItem(long parent, std::string label, Value data, int pictureIndex) {
    // A missing parent returns -1 before the counter moves, so a failed insert uses up no handle.
    if (parent != 0 && !exists(parent)) return -1;
    const long handle = nextHandle_++;
    Item entry;
    entry.parent = parent;
    entry.label = std::move(label);
    entry.data = std::move(data);
    entry.picture = pictureIndex;
    items_.emplace(handle, std::move(entry));
    if (parent == 0)
        roots_.push_back(handle);
    else
        item(parent)->children.push_back(handle);
    changed();
    return handle;
}

bool TreeView::deleteItem(long handle) {
    Item* entry = item(handle);
    if (!entry) return false;
    // Iterates a copy, because each recursive call removes the child from `entry->children`.
    // `entry` stays valid: erasing other map nodes leaves this one in place.
    for (long child : std::vector<long>(entry->children)) deleteItem(child);
    // Unlinks the item from its parent's list, or from `roots_` for a root item, before the map
    // entry goes.
    std::vector<long>& siblings = entry->parent == 0 ? roots_ : item(entry->parent)->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    items_.erase(handle);
    // A deleted selection is cleared without calling `onSelectionChanged`; the recursion clears a
    // selected descendant the same way.
    if (selected_ == handle) selected_ = 0;
    changed();
    return true;
}

// `nextHandle_` keeps counting, so handles from before the reset stay unknown instead of naming
// new items.
void TreeView::reset() {
    items_.clear();
    roots_.clear();
    selected_ = 0;
    changed();
}

bool TreeView::exists(long handle) const {
    return item(handle) != nullptr;
}

std::string TreeView::label(long handle) const {
    const Item* entry = item(handle);
    return entry ? entry->label : std::string();
}

void TreeView::setLabel(long handle, std::string label) {
    if (Item* entry = item(handle)) {
        entry->label = std::move(label);
        changed();
    }
}

Value TreeView::itemData(long handle) const {
    const Item* entry = item(handle);
    return entry ? entry->data : Value();
}

void TreeView::setItemData(long handle, Value data) {
    // Unlike `setLabel`, this does not call `changed()`.
    if (Item* entry = item(handle)) entry->data = std::move(data);
}

int TreeView::pictureIndex(long handle) const {
    const Item* entry = item(handle);
    return entry ? entry->picture : 0;
}

// Counts the item and each ancestor up to the root. With A under 0 (handle 1) and B under A
// (handle 2), `level(2)` steps 2 → 1 → stop and gives 2.
int TreeView::level(long handle) const {
    int depth = 0;
    for (const Item* entry = item(handle); entry;
         entry = entry->parent ? item(entry->parent) : nullptr)
        ++depth;
    return depth;
}

long TreeView::parent(long handle) const {
    const Item* entry = item(handle);
    return entry ? entry->parent : 0;
}

std::vector<long> TreeView::children(long handle) const {
    // Returns a copy of `roots_`; an unknown handle gives an empty list.
    if (handle == 0) return roots_;
    const Item* entry = item(handle);
    return entry ? entry->children : std::vector<long>();
}

bool TreeView::expanded(long handle) const {
    const Item* entry = item(handle);
    return entry && entry->expanded;
}

bool TreeView::populated(long handle) const {
    const Item* entry = item(handle);
    return entry && entry->populated;
}

bool TreeView::expand(long handle) {
    Item* entry = item(handle);
    if (!entry) return false;
    if (!entry->populated) {
        // The flag is set before the handler runs, so a handler that expands the same item does
        // not populate it again.
        entry->populated = true;
        runAsEvent([this, handle] {
            if (onPopulate) onPopulate(handle);
        });
        entry = item(handle);  // the handler may have changed the tree
        if (!entry) return false;
    }
    entry->expanded = true;
    changed();
    return true;
}

bool TreeView::collapse(long handle) {
    Item* entry = item(handle);
    if (!entry) return false;
    entry->expanded = false;
    changed();
    return true;
}

// Selecting the item that is already selected still calls `changed()` but does not run
// `onSelectionChanged`.
bool TreeView::select(long handle) {
    if (!exists(handle)) return false;
    const long old = selected_;
    selected_ = handle;
    changed();
    if (old != handle)
        runAsEvent([this, old, handle] {
            if (onSelectionChanged) onSelectionChanged(old, handle);
        });
    return true;
}

void TreeView::doubleClick(long handle) {
    // Ignored while the control is disabled.
    if (!exists(handle) || !enabled()) return;
    runAsEvent([this, handle] {
        if (onDoubleClicked) onDoubleClicked(handle);
    });
}

}  // namespace host::ui
