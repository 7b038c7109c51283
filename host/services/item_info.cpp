#include "host/services/item_info.h"

#include <cctype>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

std::optional<Decimal> decimalOf(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDecimal();
}

}  // namespace

std::optional<std::string> ItemLookup::byItemNo(const std::string& code) {
    Value v = sqlca_.selectValue("SELECT item_no FROM bi_t_item_info WHERE item_no = :code",
                                 {{"code", Value(code)}});
    if (sqlca_.sqlcode() != 0 || v.isNull()) return std::nullopt;
    return v.toString();
}

std::optional<std::string> ItemLookup::byBarcode(const std::string& code) {
    // Only codes of items that exist count; a code shared by several items
    // names the smallest item code.
    Value v = sqlca_.selectValue(
        "SELECT min(b.item_no) FROM bi_t_item_multi_barcode b "
        "JOIN bi_t_item_info i ON i.item_no = b.item_no WHERE b.item_barcode = :code",
        {{"code", Value(code)}});
    if (sqlca_.sqlcode() != 0 || v.isNull()) return std::nullopt;
    return v.toString();
}

std::optional<std::string> ItemLookup::bySubNo(const std::string& code) {
    Value v = sqlca_.selectValue("SELECT min(item_no) FROM bi_t_item_info WHERE item_subno = :code",
                                 {{"code", Value(code)}});
    if (sqlca_.sqlcode() != 0 || v.isNull()) return std::nullopt;
    return v.toString();
}

std::optional<ItemInfo> ItemLookup::load(const std::string& itemNo, std::string_view branch) {
    std::vector<Value> row;
    if (sqlca_.selectInto(
            "SELECT item_no, item_subno, item_name, unit_no, item_size, base_price, price, "
            "sale_price, item_subname, product_area, other1, other2, other3, num1, num2, "
            "vip_price, display_flag FROM bi_t_item_info WHERE item_no = :item",
            {{"item", Value(itemNo)}}, row) != 0) {
        return std::nullopt;
    }
    ItemInfo info;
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
    const std::string warehouse = trimBlanks(branch);
    if (!warehouse.empty()) {
        Value cost = sqlca_.selectValue(
            "SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = :branch AND item_no = "
            ":item",
            {{"branch", Value(warehouse)}, {"item", Value(itemNo)}});
        if (sqlca_.sqlcode() == 0) {
            std::optional<Decimal> c = decimalOf(cost);
            if (c && c->sign() > 0) info.cost_price = c;
        }
    }
    return info;
}

std::optional<ItemInfo> ItemLookup::find(std::string_view typed, ItemCodeKind typedInto,
                                         std::string_view branch) {
    const std::string code = trimBlanks(typed);
    if (code.empty()) return std::nullopt;
    std::optional<std::string> item;
    if (typedInto == ItemCodeKind::SubNo) {
        item = bySubNo(code);
        if (!item) item = byItemNo(code);
        if (!item) item = byBarcode(code);
    } else {
        item = byItemNo(code);
        if (!item) item = byBarcode(code);
        if (!item) item = bySubNo(code);
    }
    if (!item) return std::nullopt;
    return load(*item, branch);
}

}  // namespace host::app
