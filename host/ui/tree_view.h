#pragma once
// A tree view. Items are identified by handles (> 0); the parent handle 0 is
// the root, whose children are at level 1. Expanding an item that was never
// populated first runs onPopulate, so that a tree can fill itself as the
// operator opens it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/ui/control.h"
#include "host/value/value.h"

namespace host::ui {

class TreeView : public Control {
  public:
    explicit TreeView(std::string name);

    // Appends an item under `parent` (0 = root); returns its handle, -1 when
    // the parent does not exist.
    long insertItem(long parent, std::string label, Value data = {}, int pictureIndex = 0);
    // Deletes the item and all below it; false when there is no such item.
    bool deleteItem(long handle);
    void reset();

    [[nodiscard]] bool exists(long handle) const;
    [[nodiscard]] std::string label(long handle) const;
    void setLabel(long handle, std::string label);
    [[nodiscard]] Value itemData(long handle) const;
    void setItemData(long handle, Value data);
    [[nodiscard]] int pictureIndex(long handle) const;
    // 1 for items under the root, 0 for an unknown handle.
    [[nodiscard]] int level(long handle) const;
    [[nodiscard]] long parent(long handle) const;  // 0 for root items and unknown handles
    [[nodiscard]] std::vector<long> children(long handle) const;  // 0 gives the root items
    [[nodiscard]] bool expanded(long handle) const;
    [[nodiscard]] bool populated(long handle) const;

    // Expands the item (runs onPopulate first, once); false for an unknown handle.
    bool expand(long handle);
    bool collapse(long handle);
    // Selects the item and runs onSelectionChanged(old, new); false for an
    // unknown handle.
    bool select(long handle);
    [[nodiscard]] long selected() const { return selected_; }

    std::function<void(long handle)> onPopulate;
    std::function<void(long oldHandle, long newHandle)> onSelectionChanged;
    std::function<void(long handle)> onDoubleClicked;
    void doubleClick(long handle);

  private:
    struct Item {
        long parent = 0;
        std::string label;
        Value data;
        int picture = 0;
        bool expanded = false;
        bool populated = false;
        std::vector<long> children;
    };
    [[nodiscard]] const Item* item(long handle) const;
    Item* item(long handle);
    std::map<long, Item> items_;
    std::vector<long> roots_;
    long nextHandle_ = 1;
    long selected_ = 0;
};

}  // namespace host::ui
