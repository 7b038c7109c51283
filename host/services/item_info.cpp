/*
 * Resolves a typed code to an item of the item master and loads that item's data for a line. named
 * trims the code and tries three roads in an order set by the column typed into. Each road is a
 * query run through itemCodes that returns every matching item code, and the first road naming any
 * item wins. find loads the first of those codes. load reads the master row and uses the
 * warehouse's cost price when a branch is given and that cost is above zero. Every failed read is
 * returned as a status, never as no item.
 */
#include "host/services/item_info.h"

#include <array>
#include <cctype>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::services {
namespace {

std::optional<Decimal> decimalOf(const Value& v) {
    // A null price or count stays empty instead of turning into zero.
    if (v.isNull()) return std::nullopt;
    return v.toDecimal();
}

}  // namespace

ItemLookup::Found ItemLookup::itemCodes(const char* sql, const std::string& code) {
    std::vector<std::string> items;
    // Each query passed here binds its code as :code and selects the item code as its first
    // column.
    db::Cursor read = sqlca_.declare(sql);
    if (read.open({{"code", Value(code)}}) != db::kSqlOk) return sqlca_.status();
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    // Rows are read until fetch stops returning kSqlOk, and null item codes are skipped. The
    // cursor is closed before the last code is checked, so a failed fetch still returns the
    // status, while the end of rows returns the codes collected.
    while ((rc = read.fetch(row)) == db::kSqlOk)
        if (!row[0].isNull()) items.push_back(row[0].toString());
    read.close();
    if (rc == db::kSqlFailed) return sqlca_.status();
    return items;
}

ItemLookup::Found ItemLookup::byItemNo(const std::string& code) {
    return itemCodes("SELECT item_no FROM bi_t_item_info WHERE item_no = :code", code);
}

ItemLookup::Found ItemLookup::byBarcode(const std::string& code) {
    // Only codes of items that exist count.
    return itemCodes(
        "SELECT DISTINCT b.item_no FROM bi_t_item_multi_barcode b "
        "JOIN bi_t_item_info i ON i.item_no = b.item_no WHERE b.item_barcode = :code "
        "ORDER BY b.item_no",
        code);
}

ItemLookup::Found ItemLookup::bySubNo(const std::string& code) {
    // Ordered by item code, so the first of several items sharing a custom code is the smallest.
    return itemCodes("SELECT item_no FROM bi_t_item_info WHERE item_subno = :code ORDER BY item_no",
                     code);
}

Result<std::optional<ItemInfo>> ItemLookup::load(const std::string& itemNo,
                                                 std::string_view branch) {
    std::vector<Value> row;
    const db::SqlCode rc = sqlca_.selectInto(
        "SELECT item_no, item_subno, item_name, unit_no, item_size, base_price, price, "
        "sale_price, item_subname, product_area, other1, other2, other3, num1, num2, "
        "vip_price, display_flag FROM bi_t_item_info WHERE item_no = :item",
        {{"item", Value(itemNo)}}, row);
    // No row means the item is absent, not that the read failed; any other code besides kSqlOk is
    // the database's failure.
    if (rc == db::kSqlNotFound) return std::optional<ItemInfo>();
    if (rc != db::kSqlOk) return sqlca_.status();
    ItemInfo info;
    // Columns are read by position, so these indexes must follow the SELECT list; base_price goes
    // to item_price and price to price.
    info.item_no = str2str(row[0]);
    info.item_subno = str2str(row[1]);
    info.item_name = str2str(row[2]);
    info.unit_no = str2str(row[3]);
    info.item_size = str2str(row[4]);
    info.item_price = decimalOf(row[5]);
    info.price = decimalOf(row[6]);
    info.sale_price = decimalOf(row[7]);
    info.item_subname = str2str(row[8]);
    info.product_area = str2str(row[9]);
    info.other1 = str2str(row[10]);
    info.other2 = str2str(row[11]);
    info.other3 = str2str(row[12]);
    info.num1 = decimalOf(row[13]);
    info.num2 = decimalOf(row[14]);
    info.vip_price = decimalOf(row[15]);
    info.display_flag = str2str(row[16]);

    // The cost price is the warehouse's when it keeps one above 0.
    info.cost_price = info.price;
    // A blank branch means no warehouse, and the cost price stays the purchase price. For example,
    // a warehouse cost of 0, or none on file, keeps price, while a cost of 12.5 replaces it.
    const std::string warehouse = trimBlanks(branch);
    if (!warehouse.empty()) {
        const Result<std::optional<Decimal>> cost =
            BranchStock(sqlca_).costPrice(warehouse, itemNo);
        if (!cost) return cost.status();
        if (*cost && (*cost)->sign() > 0) info.cost_price = *cost;
    }
    return std::optional<ItemInfo>(std::move(info));
}

Result<ItemLookup::Named> ItemLookup::named(std::string_view typed, ItemCodeKind typedInto) {
    const std::string code = trimBlanks(typed);
    // A code of blanks only names nothing and reads no table.
    if (code.empty()) return Named{};
    struct Step {
        Road road;
        Found (ItemLookup::*read)(const std::string&);
    };
    // For example, '690123' typed into the item code column, matching no item code but one item's
    // bar code, returns road Barcode with that one item.
    const std::array<Step, 3> steps =
        typedInto == ItemCodeKind::SubNo
            ? std::array<Step, 3>{Step{Road::CustomCode, &ItemLookup::bySubNo},
                                  Step{Road::ItemCode, &ItemLookup::byItemNo},
                                  Step{Road::Barcode, &ItemLookup::byBarcode}}
            : std::array<Step, 3>{Step{Road::ItemCode, &ItemLookup::byItemNo},
                                  Step{Road::Barcode, &ItemLookup::byBarcode},
                                  Step{Road::CustomCode, &ItemLookup::bySubNo}};
    for (const Step& step : steps) {
        Found items = (this->*step.read)(code);
        if (!items) return items.status();  // a failed read is never "no such item"
        // An empty road moves on to the next; if all three are empty, the result is Road::None
        // with no items.
        if (!items->empty()) return Named{step.road, std::move(*items)};
    }
    return Named{};
}

Result<std::optional<ItemInfo>> ItemLookup::find(std::string_view typed, ItemCodeKind typedInto,
                                                 std::string_view branch) {
    const Result<Named> named = this->named(typed, typedInto);
    if (!named) return named.status();
    // front() is the smallest item code for the bar code and custom code roads, which read in item
    // code order.
    if (named->items.empty()) return std::optional<ItemInfo>();
    return load(named->items.front(), branch);
}

}  // namespace host::services
