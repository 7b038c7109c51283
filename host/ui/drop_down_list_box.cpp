/*
 * Keeps a list of item texts numbered from 1 and a selected item number, where 0 means no
 * selection. That number is adjusted so it keeps pointing at the same text when items are sorted,
 * inserted or deleted. The operator actions, choose and type, change the state first and then run
 * the matching callback as a window event.
 */
#include "host/ui/drop_down_list_box.h"

#include <algorithm>

#include "host/ui/text_util.h"
#include "host/value/ascii.h"

namespace host::ui {

DropDownListBox::DropDownListBox(std::string name)
    : Control(ControlKind::DropDownListBox, std::move(name)) {}

void DropDownListBox::setSorted(bool on) {
    sorted_ = on;
    if (sorted_) {
        // The selected text is read before sorting so the selection can be found again; when
        // selected_ is 0, itemText returns an empty string and no lookup follows.
        const std::string selectedText = itemText(selected_);
        std::stable_sort(items_.begin(), items_.end());
        // findItem matches a case-insensitive prefix, so the selection lands on the first item
        // beginning with the old text, which may differ from the original item when texts share a
        // prefix.
        if (selected_ > 0) selected_ = findItem(selectedText, 0);
    }
    changed();
}

void DropDownListBox::setEditable(bool on) {
    editable_ = on;
    changed();
}

int DropDownListBox::addItem(std::string text) {
    if (!sorted_) {
        items_.push_back(std::move(text));
        changed();
        return totalItems();
    }
    // upper_bound puts the new text after any equal ones, using case-sensitive string order.
    // Example: with items "a" and "c", adding "b" lands at offset 1, so the returned number is 2.
    auto at = std::upper_bound(items_.begin(), items_.end(), text);
    const int index = static_cast<int>(at - items_.begin()) + 1;
    items_.insert(at, std::move(text));
    // A selection at or after the new position moves down one place and stays on the same text.
    if (selected_ >= index) ++selected_;
    changed();
    return index;
}

int DropDownListBox::insertItem(std::string text, int index) {
    if (index < 1 || index > totalItems() + 1) return -1;
    // In a sorted list the requested position is used only for the range check; the item goes to
    // its sorted place.
    if (sorted_) return addItem(std::move(text));
    items_.insert(items_.begin() + (index - 1), std::move(text));
    if (selected_ >= index) ++selected_;
    changed();
    return index;
}

int DropDownListBox::deleteItem(int index) {
    if (index < 1 || index > totalItems()) return -1;
    items_.erase(items_.begin() + (index - 1));
    // Deleting the selected item clears the selection, and deleting an earlier one shifts it.
    // Example: with item 3 selected, deleting item 1 leaves item 2 selected.
    if (selected_ == index)
        selected_ = 0;
    else if (selected_ > index)
        --selected_;
    changed();
    return totalItems();
}

void DropDownListBox::reset() {
    items_.clear();
    selected_ = 0;
    Control::setText({});
    changed();
}

std::string DropDownListBox::itemText(int index) const {
    if (index < 1 || index > totalItems()) return {};
    return items_[static_cast<size_t>(index - 1)];
}

int DropDownListBox::findItem(std::string_view prefix, int from) const {
    // The search starts at item from+1, so from=0 searches everything and from=2 starts at item 3;
    // a negative from counts as 0.
    for (int i = std::max(from, 0) + 1; i <= totalItems(); ++i)
        if (host::startsWithNoCase(items_[static_cast<size_t>(i - 1)], prefix)) return i;
    return -1;
}

int DropDownListBox::selectItem(int index) {
    // An out-of-range number clears the selection but leaves the shown text as it was.
    if (index < 1 || index > totalItems()) {
        selected_ = 0;
        changed();
        return 0;
    }
    selected_ = index;
    Control::setText(items_[static_cast<size_t>(index - 1)]);
    changed();
    return index;
}

int DropDownListBox::selectItem(std::string_view prefix, int from) {
    const int found = findItem(prefix, from);
    return found > 0 ? selectItem(found) : 0;
}

bool DropDownListBox::choose(int index) {
    if (!enabled() || !visible() || index < 1 || index > totalItems()) return false;
    selectItem(index);
    runAsEvent([this, index] {
        if (onSelectionChanged) onSelectionChanged(index);
    });
    return true;
}

bool DropDownListBox::type(std::string text) {
    if (!enabled() || !visible() || !editable_) return false;
    // Typing clears the selection but leaves the items untouched.
    selected_ = 0;
    Control::setText(std::move(text));
    runAsEvent([this] {
        if (onModified) onModified();
    });
    return true;
}

}  // namespace host::ui
