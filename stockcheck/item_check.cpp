// The count line's item lookup: common start, the item-code path (shared bar
// code, item code, second bar code, new item), the common end, and the book
// stock of an item in a warehouse.

#include "stockcheck/item_check.h"

#include <algorithm>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/services/item_info.h"
#include "host/services/item_line_columns.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/item_lookup_steps.h"
#include "stockcheck/line_texts.h"
#include "stockcheck/repeated_items.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {

using host::Decimal;
using host::Value;
using host::app::dec2dec;
using host::app::str2str;

namespace {

// Items listed for a shared bar code: every item carrying it (bar_flag "2")
// and the item whose own code it is, its code in the bar-code column.
std::string sharedBarcodeQuery(const std::string& code) {
    const std::string literal = sqlLiteral(code);
    return "SELECT b.item_barcode AS bi_t_item_multi_barcode_item_barcode, "
           "a.item_no AS bi_t_item_info_item_no, a.item_subno AS bi_t_item_info_item_subno, "
           "a.item_name AS bi_t_item_info_item_name, a.unit_no AS bi_t_item_info_unit_no, "
           "a.item_size AS bi_t_item_info_item_size, a.base_price AS bi_t_item_info_base_price, "
           "a.price AS bi_t_item_info_price, a.sale_price AS bi_t_item_info_sale_price "
           "FROM bi_t_item_multi_barcode b JOIN bi_t_item_info a ON a.item_no = b.item_no "
           "WHERE b.bar_flag = '2' AND b.item_barcode = " +
           literal +
           " UNION "
           "SELECT a.item_no, a.item_no, a.item_subno, a.item_name, a.unit_no, a.item_size, "
           "a.base_price, a.price, a.sale_price FROM bi_t_item_info a WHERE a.item_no = " +
           literal;
}

// The item-code path; `followed` holds the codes already followed as second
// bar codes in this lookup, so that a cycle of them ends.
LookupAnswer lookupByItemCode(ic_w_check_form& w, long row, const std::string& data,
                              CheckItem& item, const LookupStart& start,
                              std::vector<std::string>& followed);

// The whole lookup, common start included (a nested lookup runs it again).
LookupAnswer lookup(ic_w_check_form& w, long row, const std::string& column,
                    const std::string& data, CheckItem& item, std::vector<std::string>& followed) {
    LookupStart start;
    w.dw_1.acceptText();
    const long header = w.dw_1.row();
    if (w.dw_1.hasGrid() && header >= 1) {
        start.checkFlag = str2str(w.dw_1.grid().getItem(header, "check_flag"));
        w.is_branch_no = str2str(w.dw_1.grid().getItem(header, "branch_no"));
    }
    if (data.empty()) return LookupAnswer::NothingToDo;
    if (column == "item_no") return lookupByItemCode(w, row, data, item, start, followed);
    if (column == "item_subno" || column == "item_name") {
        return lookupBySubnoOrName(w, row, column, data, item, start);
    }
    return LookupAnswer::NothingToDo;
}

LookupAnswer lookupByItemCode(ic_w_check_form& w, long row, const std::string& data,
                              CheckItem& item, const LookupStart& start,
                              std::vector<std::string>& followed) {
    host::db::Transaction& sqlca = w.sqlca();
    std::string code = data;

    // One bar code for several items: the operator picks the item.
    const host::Result<std::optional<Value>> shared = sqlca.selectValue(
        "SELECT count(*) FROM bi_t_item_multi_barcode WHERE bar_flag = '2' AND item_barcode = "
        ":code",
        {{"code", Value(code)}});
    if (!shared) {
        w.messageBox(line_text::itemReadFailed(code, shared.message()), host::ui::Icon::StopSign);
        return LookupAnswer::None;
    }
    if (dec2dec(shared->value_or(Value())) > Decimal(0)) {
        w.gfunc().pub_f_choose_code(line_text::kSharedBarcodeTitle, "grid",
                                    sharedBarcodeQuery(code), "bi_t_item_info_item_no",
                                    "bi_t_item_info_item_no", "N", "",
                                    line_text::kSharedBarcodeHeading);
        const std::string chosen = w.gfunc().pub_f_xsubs(w.host().message.stringParm, "^", 1);
        if (chosen.empty()) return LookupAnswer::None;
        code = chosen;
    }

    if (const long repeat = findRepeatLine(w, row, code)) {
        return applyRepeatRule(w, row, repeat, data, RepeatPath::ItemCode, start.checkFlag);
    }

    const host::Result<std::optional<CheckItem>> read = readItemMaster(sqlca, code);
    if (!read) {
        w.messageBox(line_text::itemReadFailed(code, read.message()), host::ui::Icon::StopSign);
        return LookupAnswer::None;
    }
    if (*read) {
        item = **read;
        if (!takeBookStock(w, item, code)) return LookupAnswer::None;
        return finishFoundItem(w, item);
    }

    // A second bar code of one item: the lookup again with that item's code.
    const host::Result<std::optional<Value>> owner = sqlca.selectValue(
        "SELECT min(item_no) FROM bi_t_item_multi_barcode WHERE bar_flag = '1' AND item_barcode = "
        ":code",
        {{"code", Value(code)}});
    if (!owner) {
        w.messageBox(line_text::itemReadFailed(code, owner.message()), host::ui::Icon::StopSign);
        return LookupAnswer::None;
    }
    const std::string ownerCode = str2str(owner->value_or(Value()));
    if (!ownerCode.empty()) {
        followed.push_back(code);
        if (std::find(followed.begin(), followed.end(), ownerCode) != followed.end()) {
            w.messageBox(line_text::barcodeCycle(followed.front()), host::ui::Icon::Exclamation);
            return LookupAnswer::None;
        }
        return lookup(w, row, "item_no", ownerCode, item, followed);
    }

    if (!offerNewItem(w, line_text::newItemByCode(code), code)) return LookupAnswer::None;
    return lookup(w, row, "item_no", code, item, followed);
}

}  // namespace

LookupAnswer lookupItem(ic_w_check_form& w, long row, const std::string& column,
                        const std::string& data, CheckItem& item) {
    std::vector<std::string> followed;
    return lookup(w, row, column, data, item, followed);
}

void fillCountLine(host::dataview::ResultGrid& lines, long row, const CheckItem& item) {
    auto put = [&](std::string_view column, const std::string& text) {
        lines.setItem(row, column, Value(text));
    };
    host::app::fillItemColumns(item, host::app::kItemIdentityColumns, put);
    lines.setItem(row, "stock_qty", Value(item.stock_qty));
    lines.setItem(row, "out_price1", Value(item.base_price));
    lines.setItem(row, "out_price2", Value(item.sale_price));
    lines.setItem(row, "sale_price", Value(item.sale_price));
    lines.setItem(row, "in_price", Value(item.base_price));
    host::app::fillItemColumns(item, host::app::kItemDescriptionColumns, put);
}

host::Result<std::optional<CheckItem>> readItemMaster(host::db::Transaction& sqlca,
                                                      const std::string& itemNo) {
    host::Result<std::optional<host::app::ItemInfo>> found =
        host::app::ItemLookup(sqlca).byCode(itemNo);
    if (!found) return found.status();
    if (!*found) return std::nullopt;
    const host::app::ItemInfo& f = **found;
    CheckItem item;
    item.item_no = f.item_no;
    item.item_subno = f.item_subno;
    item.item_name = f.item_name;
    item.unit_no = f.unit_no;
    item.item_size = f.item_size;
    // A price the master holds as null counts as 0 here.
    item.sale_price = f.sale_price.value_or(Decimal());
    item.base_price = f.price.value_or(Decimal());
    item.item_subname = f.item_subname;
    item.product_area = f.product_area;
    item.other1 = f.other1;
    item.other2 = f.other2;
    item.other3 = f.other3;
    return item;
}

LookupAnswer finishFoundItem(ic_w_check_form& w, CheckItem& item) {
    const host::Result<std::optional<Decimal>> cost =
        WarehouseReads(w.sqlca()).costPrice(w.is_branch_no, item.item_no);
    // A cost price that cannot be read is said, and the item is not taken.
    if (!cost) {
        w.messageBox(line_text::itemReadFailed(item.item_no, cost.message()),
                     host::ui::Icon::StopSign);
        return LookupAnswer::None;
    }
    // No row or a null cost price: the master's price stays.
    const Decimal costPrice = cost->value_or(Decimal());
    if (!costPrice.isZero()) item.base_price = costPrice;
    return LookupAnswer::Found;
}

bool offerNewItem(ic_w_check_form& w, const std::string& question, const std::string& code) {
    if (w.messageBox(question, host::ui::Icon::Question, host::ui::Buttons::YesNo, 1) != 1) {
        return false;
    }
    w.host().message.stringParm.clear();
    const Value answer = w.openResponse("bi_w_item_input_form", host::ui::Message(code + "/new"));
    std::string saved = w.host().message.stringParm;
    if (saved.empty()) saved = str2str(answer);
    return !saved.empty();
}

bool takeBookStock(ic_w_check_form& w, CheckItem& item, const std::string& itemNo) {
    const host::Result<Decimal> stock =
        host::app::BranchStock(w.sqlca()).quantity(w.is_branch_no, itemNo);
    if (!stock) {
        w.messageBox(line_text::itemReadFailed(itemNo, stock.message()), host::ui::Icon::StopSign);
        return false;
    }
    item.stock_qty = *stock;
    return true;
}

}  // namespace stockcheck
