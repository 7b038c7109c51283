#pragma once
// What a grid line's item lookup came to. The lookups of the replenishment
// windows answer with it; only the grid's item-changed event turns it into
// the number it must return.

namespace replenishment {

enum class ItemAnswer {
    Found,        // the item was found: the line takes its fields
    Refused,      // no item (the operator was told or chose none): the line's item is emptied
    NothingToDo,  // not an item column, or nothing typed
};

// A lookup's answer and, when it is Found, the item.
template <class Item>
struct LookedUp {
    ItemAnswer answer = ItemAnswer::NothingToDo;
    Item item{};
};

}  // namespace replenishment
