#include "documents/sheet_kinds.h"

#include <cctype>

namespace documents {

const std::vector<SheetKind>& sheetKinds() {
    static const std::vector<SheetKind> kinds = {
        {"PI", "验收入库单", "ic_d_form_supply_master", "", "sup_no/branch_no", "A", "+", true, true,
         StockCheck::None, {{"branch_no", "仓库"}, {"sup_no", "供应商"}}},
        {"GI", "赠送入库单", "ic_d_form_supsend_master", "ic_d_inout_pifrom_detail",
         "sup_no/branch_no", "E", "+", true, false, StockCheck::None,
         {{"branch_no", "仓库"}, {"sup_no", "供应商"}}},
        {"RO", "采购退货单", "ic_d_form_supply_master", "ic_d_inout_pifrom_detail",
         "sup_no/branch_no", "F", "-", true, true, StockCheck::Always,
         {{"branch_no", "仓库"}, {"sup_no", "供应商"}}},
        {"RI", "销售退货单", "ic_d_form_customer_master", "", "customer_no/branch_no", "D", "+", true,
         true, StockCheck::None, {{"branch_no", "仓库"}, {"customer_no", "客户"}}},
        {"JO", "报损单", "ic_d_form_interuse_master", "", "branch_no", "J", "-", false, false,
         StockCheck::Always, {{"branch_no", "仓库"}}},
        {"KO", "领用单", "ic_d_form_interuse_master", "", "branch_no", "K", "-", false, false,
         StockCheck::Always, {{"branch_no", "仓库"}}},
        {"OO", "其他单", "ic_d_form_interuse_master", "", "branch_no", "O", "", true, false,
         StockCheck::WhenOutgoingOnly, {{"branch_no", "仓库"}}},
        {"IO", "调拨单", "ic_d_form_io_master", "ic_d_redeploy_detail", "branch_no/d_branch_no", "G",
         "+", false, false, StockCheck::Always,
         {{"branch_no", "调出仓库"}, {"d_branch_no", "调入仓库"}}},
    };
    return kinds;
}

const SheetKind* findSheetKind(std::string_view code) {
    std::string upper(code);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const SheetKind& kind : sheetKinds()) {
        if (kind.code == upper) return &kind;
    }
    return nullptr;
}

}  // namespace documents
