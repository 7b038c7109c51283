#include "documents/line_item.h"

#include "documents/ic_w_sheet_parent_form.h"
#include "documents/line_cells.h"
#include "documents/line_prices.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"

namespace documents {

using host::Decimal;
using host::Value;
using host::app::ItemInfo;

namespace {

std::string disabledMessage(const std::string& item) {
    return "商品" + item + "在基本档案中已经停用，不能进行业务操作！";
}

std::string otherSupplierMessage(const std::string& item, const std::string& supplier) {
    return "此商品‘" + item + "’不是此供应商‘" + supplier +
           "’提供的商品，在此供应商的单据中不能输入或选择此商品！";
}

}  // namespace

bool LineItem::disabled(const std::string& item) {
    auto& sqlca = cells_.form().sqlca();
    Value flag = sqlca.selectValue("SELECT display_flag FROM bi_t_item_info WHERE item_no = :item",
                                   {{"item", Value(item)}});
    // A null flag, a missing item and a failed read let the entry go on.
    return sqlca.sqlcode() == 0 && !flag.isNull() && flag.toString() != "1";
}

bool LineItem::suppliedByHeaderSupplier(const std::string& item, std::string& supplier) {
    ic_w_sheet_parent_form& form = cells_.form();
    const std::string kind = cells_.kind();
    if (form.is_popi_checkitem != "YES") return true;
    if (kind != "PO" && kind != "PI" && kind != "GI" && kind != "RO") return true;
    supplier = cells_.header("sup_no", 0);
    if (trimmedText(supplier).empty()) return true;
    auto& sqlca = form.sqlca();
    sqlca.selectValue("SELECT 1 FROM bi_t_item_info WHERE item_no = :item AND sup_no = :sup",
                      {{"item", Value(item)}, {"sup", Value(supplier)}});
    // Not found and a failed read both refuse.
    return sqlca.sqlcode() == 0;
}

void LineItem::clearItem(long row) {
    cells_.setText(row, "item_no", "");
    cells_.setText(row, "item_subno", "");
    cells_.setText(row, "item_name", "");
}

int LineItem::enter(long row, const std::string& column, const std::string& typed, bool& filled) {
    filled = false;
    ic_w_sheet_parent_form& form = cells_.form();
    ItemInfo item;
    const std::string answer = form.wf_item_info(column, typed, item);
    if (answer == "0") {
        clearItem(row);
        return 1;
    }
    if (answer != "1") return 0;

    // The window keeps the last item found.
    form.is_itemno = item.item_no;
    form.is_subitemno = item.item_subno;
    form.is_itemname = item.item_name;
    form.is_itemunit = item.unit_no;
    form.is_itemsize = item.item_size;
    form.id_itemprice = item.item_price.value_or(Decimal());

    if (disabled(item.item_no)) {
        form.messageBox(disabledMessage(item.item_no), host::ui::Icon::Information);
        return 1;
    }
    std::string supplier;
    if (!suppliedByHeaderSupplier(item.item_no, supplier)) {
        form.messageBox(otherSupplierMessage(item.item_no, supplier), host::ui::Icon::Information);
        clearItem(row);
        return 1;
    }
    fill(row, item);
    filled = true;
    prices_.afterFill(row, item);
    return 0;
}

void LineItem::fill(long row, const ItemInfo& item) {
    cells_.setText(row, "item_name", item.item_name);
    cells_.setText(row, "item_no", item.item_no);
    cells_.setText(row, "item_subno", item.item_subno);
    cells_.setText(row, "unit_no", item.unit_no);
    cells_.setText(row, "item_size", item.item_size);
    cells_.setNumber(row, "num1", item.num1.value_or(Decimal(1)));

    prices_.priceLine(row, item);

    cells_.setText(row, "item_subname", item.item_subname);
    cells_.setText(row, "product_area", item.product_area);
    cells_.setText(row, "item_other1", item.other1);
    cells_.setText(row, "item_other2", item.other2);
    cells_.setText(row, "item_other3", item.other3);

    const int validDays = cells_.form().gvar().item_valid_day;
    if (validDays != 0) {
        const host::Date expiry = cells_.form().context().clock().today().addDays(validDays);
        cells_.setValue(row, "end_date", Value(host::DateTime{expiry, host::Time{}}));
    }
}

}  // namespace documents
