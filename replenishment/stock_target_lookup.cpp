// The stock target form's line entry: the min / max rule of the quantity
// columns and the item lookup of a typed item code or custom code.

#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/services/item_codes.h"
#include "host/services/item_info.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"
#include "replenishment/choice_lists.h"
#include "replenishment/ic_w_stock_target_form.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::services::str2str;

namespace {

constexpr const char* kMinAboveMax = "[最小库存]不能大于[最大库存]";
const std::string kReadFailed = "读取商品资料失败：\n\n";

}  // namespace

int ic_w_stock_target_form::dw_1_itemchanged(long row, const std::string& column,
                                             const std::string& text) {
    const std::string name = host::asciiLower(host::trimBlanks(column));
    auto& g = dw_1.grid();
    if (name == "min_qty" || name == "max_qty") {
        const std::optional<Decimal> typed = Decimal::parse(host::trimBlanks(text));
        const bool typedMin = name == "min_qty";
        const Decimal other =
            gfunc().pub_f_dec2dec(g.getItem(row, typedMin ? "max_qty" : "min_qty"));
        if (typed) {
            const Decimal& min = typedMin ? *typed : other;
            const Decimal& max = typedMin ? other : *typed;
            if (min > max) {
                messageBox(kMinAboveMax, host::ui::Icon::Exclamation);
                return 2;
            }
        }
    }
    const LookedUp<TargetItem> found = lookupItem(column, text);
    if (found.answer == ItemAnswer::NothingToDo) return 0;
    if (found.answer == ItemAnswer::Refused) {
        g.setItem(row, "item_no", Value(std::string()));
        g.setItem(row, "item_subno", Value(std::string()));
        return 1;
    }
    const TargetItem& item = found.item;
    g.setItem(row, "item_name", Value(item.item_name));
    g.setItem(row, "unit_no", Value(item.unit_no));
    g.setItem(row, "item_no", Value(item.item_no));
    g.setItem(row, "item_subno", Value(item.item_subno));
    g.setItem(row, "item_size", Value(item.item_size));
    for (const char* hidden :
         {"item_subname", "product_area", "item_other1", "item_other2", "item_other3"}) {
        g.setItem(row, hidden, Value(std::string()));
    }
    return 0;
}

host::Status ic_w_stock_target_form::readFailure(const host::Status& failed) {
    return host::db::databaseFailure(failed, {}, kReadFailed);
}

host::Result<std::optional<TargetItem>> ic_w_stock_target_form::findByCode(
    const std::string& code) {
    const host::Result<std::optional<host::services::ItemInfo>> found =
        host::services::ItemLookup(sqlca()).byCode(code);
    if (!found) return readFailure(found.status());
    if (!*found) return std::optional<TargetItem>();
    const host::services::ItemInfo& f = **found;
    return std::optional<TargetItem>(
        TargetItem{f.item_no, f.item_subno, f.item_name, f.unit_no, f.item_size});
}

host::Result<std::optional<std::string>> ic_w_stock_target_form::itemOfSubno(
    const std::string& subno) {
    const host::Result<int64_t> count = host::services::ItemCodes(sqlca()).subnoCount(subno);
    if (!count) return readFailure(count.status());
    const int64_t n = *count;
    if (n == 0) return std::optional<std::string>();
    if (n == 1) {
        const host::Result<std::optional<std::string>> item =
            host::services::ItemCodes(sqlca()).firstOfSubno(subno);
        if (!item) return readFailure(item.status());
        return std::optional<std::string>(item->value_or(std::string()));
    }
    // Several items carry the code: the operator says which one is meant,
    // so that the line shows one item's fields; "" when none is chosen, or
    // when the list could not be read (the host said why).
    if (gfunc().pub_f_choose_code("通用选择", "grid", subnoChoice(subno), "item_no", "item_name",
                                  "N") != 1)
        return std::optional<std::string>(std::string());
    return std::optional<std::string>(gfunc().pub_f_xsubs(host().message.stringParm, "^", 1));
}

bool ic_w_stock_target_form::offerNewItem(const std::string& text) {
    if (messageBox("不存在商品(" + text + ")是否增加", host::ui::Icon::Question,
                   host::ui::Buttons::YesNo) != 1) {
        return false;
    }
    host().message.stringParm.clear();
    const Value answer = openResponse("bi_w_item_input_form", host::ui::Message(text + "/new"));
    std::string saved = host().message.stringParm;
    if (saved.empty()) saved = str2str(answer);
    return !saved.empty();
}

bool ic_w_stock_target_form::refuseRepeatedSubno(const std::string& column, const std::string& text,
                                                 long row, const TargetItem& item) {
    if (column != "item_subno" || row < 1) return false;
    const std::string branch = host::trimBlanks(str2str(dw_1.grid().getItem(row, "branch_no")));
    if (duplicatePair(row, branch, item.item_no) == 0) return false;
    messageBox("自定义码为[" + text + "]的商品已存在,不用再输入,谢谢合作");
    dw_1.grid().setItem(row, "item_no", Value(std::string()));
    return true;
}

LookedUp<TargetItem> ic_w_stock_target_form::lookupItem(const std::string& column,
                                                        const std::string& text) {
    using Answer = LookedUp<TargetItem>;
    if (text.empty()) return {};
    const long row = dw_1.row();
    const std::string name = host::asciiLower(host::trimBlanks(column));
    if (name != "item_no" && name != "item_subno") return {};

    // The new-item entry may be opened again and again; each round is one
    // pass of this loop, never a deeper call.
    for (;;) {
        std::optional<std::string> code = text;
        if (name == "item_subno") {
            const host::Result<std::optional<std::string>> ofSubno = itemOfSubno(text);
            if (!ofSubno) {
                messageBox(ofSubno.message(), host::ui::Icon::StopSign);
                return Answer{ItemAnswer::Refused};
            }
            code = *ofSubno;
            if (code && code->empty()) return Answer{ItemAnswer::Refused};  // none chosen
        }
        if (code) {
            const host::Result<std::optional<TargetItem>> found = findByCode(*code);
            if (!found) {
                messageBox(found.message(), host::ui::Icon::StopSign);
                return Answer{ItemAnswer::Refused};
            }
            if (*found) {
                if (refuseRepeatedSubno(name, text, row, **found))
                    return Answer{ItemAnswer::Refused};
                return Answer{ItemAnswer::Found, **found};
            }
        }
        if (!offerNewItem(text)) return Answer{ItemAnswer::Refused};
    }
}

}  // namespace replenishment
