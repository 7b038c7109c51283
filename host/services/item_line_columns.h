#pragma once
// The item -> line column map: which line column shows which column of the
// item master bi_t_item_info when a line is filled from an item. Every road
// that fills a line from an item reads it: the document lines (typed items,
// the host's line change, import and quick entry, lines copied from source
// documents) and the count lines (typed or scanned items, imports, missed
// items).

#include <array>
#include <string>
#include <string_view>

namespace host::services {

struct ItemLineColumn {
    std::string_view line;    // the line view's column
    std::string_view master;  // the item master's column
};

// The item's identity on a line.
inline constexpr std::array<ItemLineColumn, 5> kItemIdentityColumns = {{
    {"item_no", "item_no"},
    {"item_subno", "item_subno"},
    {"item_name", "item_name"},
    {"unit_no", "unit_no"},
    {"item_size", "item_size"},
}};

// The item's descriptive columns.
inline constexpr std::array<ItemLineColumn, 5> kItemDescriptionColumns = {{
    {"item_subname", "item_subname"},
    {"product_area", "product_area"},
    {"item_other1", "other1"},
    {"item_other2", "other2"},
    {"item_other3", "other3"},
}};

// The text of master column `master` in an item record whose fields carry the
// master's column names (ItemInfo, the count lookup's CheckItem); "" for a
// column the map does not hold.
template <class Item>
std::string itemText(const Item& item, std::string_view master) {
    if (master == "item_no") return item.item_no;
    if (master == "item_subno") return item.item_subno;
    if (master == "item_name") return item.item_name;
    if (master == "unit_no") return item.unit_no;
    if (master == "item_size") return item.item_size;
    if (master == "item_subname") return item.item_subname;
    if (master == "product_area") return item.product_area;
    if (master == "other1") return item.other1;
    if (master == "other2") return item.other2;
    if (master == "other3") return item.other3;
    return {};
}

// Writes the item's text of every column of `columns` into the line:
// `put(lineColumn, text)`.
template <class Item, class Columns, class Put>
void fillItemColumns(const Item& item, const Columns& columns, Put put) {
    for (const ItemLineColumn& c : columns) put(c.line, itemText(item, c.master));
}

}  // namespace host::services
