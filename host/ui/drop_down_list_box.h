#pragma once
// A drop-down list box: a list of texts, optionally sorted and editable.
// Item numbers are 1-based; -1 means not found.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/control.h"

namespace host::ui {

class DropDownListBox : public Control {
  public:
    explicit DropDownListBox(std::string name);

    [[nodiscard]] bool sorted() const { return sorted_; }
    // Sorting takes effect on the items already in the list.
    void setSorted(bool on);
    [[nodiscard]] bool editable() const { return editable_; }  // the operator may type any text
    void setEditable(bool on);

    // Adds an item (in order, or in its sorted place); returns its number.
    int addItem(std::string text);
    // Inserts before item `index` (1-based); returns its number, -1 when out of range.
    int insertItem(std::string text, int index);
    // Deletes item `index`; returns the number of items left, -1 when out of range.
    int deleteItem(int index);
    void reset();  // removes every item and the selection

    [[nodiscard]] int totalItems() const { return static_cast<int>(items_.size()); }
    [[nodiscard]] const std::vector<std::string>& items() const { return items_; }
    // Text of item `index`, "" when out of range.
    [[nodiscard]] std::string itemText(int index) const;

    // The first item after item `from` (0 = search from the start) whose text
    // begins with `prefix` (letter case ignored); -1 when none.
    [[nodiscard]] int findItem(std::string_view prefix, int from = 0) const;
    // Selects item `index` and shows its text; returns it, 0 when out of
    // range (the selection is then cleared).
    int selectItem(int index);
    // Selects the first item after `from` that begins with `prefix`; returns
    // its number, 0 when none.
    int selectItem(std::string_view prefix, int from);
    [[nodiscard]] int selectedIndex() const { return selected_; }

    // The operator picks item `index`: selected, then onSelectionChanged.
    bool choose(int index);
    // The operator types into an editable list: the text is kept, the
    // selection cleared, then onModified.
    bool type(std::string text);
    std::function<void(int index)> onSelectionChanged;
    std::function<void()> onModified;

  private:
    std::vector<std::string> items_;
    int selected_ = 0;
    bool sorted_ = false;
    bool editable_ = false;
};

}  // namespace host::ui
