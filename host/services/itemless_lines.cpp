#include "host/services/itemless_lines.h"

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::services {
namespace {

// The line table of a header table and the figures of its lines.
struct Lines {
    std::string_view header;
    const char* table;
    const char* figures;  // a line holds a figure when this is true
};
constexpr Lines kLines[] = {
    {"ic_t_inout_store_master", "ic_t_inout_store_detail",
     "COALESCE(in_qty, 0) <> 0 OR COALESCE(valid_price, 0) <> 0 OR COALESCE(sub_amount, 0) <> 0"},
    {"ic_t_check_master", "ic_t_check_detail", "COALESCE(real_qty, 0) <> 0"},
};

}  // namespace

bool namesNoItem(const Value& item) {
    return trimBlanks(str2str(item)).empty();
}

bool holdsFigure(const std::vector<Value>& figures) {
    for (const Value& v : figures) {
        if (v.isNull()) continue;
        const std::optional<Decimal> d = v.toDecimal();
        if (!d || !d->isZero()) return true;
    }
    return false;
}

std::string itemlessLineNotSaved(long line) {
    return "第[" + std::to_string(line) +
           "]行没有商品，却有数量、单价或金额，不能保存！\r\n请输入该行的商品，或删除该行。";
}

std::string itemlessLineNotApproved(const std::string& sheetNo, long line) {
    return "单据[" + sheetNo + "]第[" + std::to_string(line) +
           "]行没有商品，却有数量、单价或金额，不能审核！\r\n"
           "请在单据中输入该行的商品，或删除该行，保存后再审核。";
}

Result<std::optional<long>> firstItemlessLine(db::Transaction& tx, std::string_view headerTable,
                                              std::string_view sheetNo) {
    const Lines* lines = nullptr;
    for (const Lines& l : kLines)
        if (l.header == headerTable) lines = &l;
    if (!lines) return std::optional<long>();
    // One statement for the document whatever its size (the table and the
    // figures are the program's own text); the line's number is counted
    // only for a line found.
    const db::Params sheet = {{"sheet", Value(sheetNo)}};
    const Result<std::optional<Value>> first = tx.selectValue(
        std::string("SELECT min(flow_id) FROM ") + lines->table +
            " WHERE sheet_no = :sheet AND COALESCE(TRIM(item_no), '') = '' AND (" + lines->figures +
            ") AND EXISTS (SELECT 1 FROM " + std::string(lines->header) +
            " h WHERE h.sheet_no = :sheet AND COALESCE(h.approve_flag, '0') <> '1')",
        sheet);
    if (!first) return first.status();
    const Value id = first->value_or(Value());
    if (id.isNull()) return std::optional<long>();
    const Result<std::optional<Value>> place =
        tx.selectValue(std::string("SELECT count(*) FROM ") + lines->table +
                           " WHERE sheet_no = :sheet AND flow_id <= :id",
                       {sheet[0], {"id", id}});
    if (!place) return place.status();
    return std::optional<long>(place->value_or(Value()).toInteger().value_or(0));
}

}  // namespace host::services
