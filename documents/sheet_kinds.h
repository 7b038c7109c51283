#pragma once
// The stock document kinds of the inventory document form: for each kind its
// document name, the header and line views, the header code columns the host
// shows names for, the movement letter and direction written at every save,
// the required header fields, and whether approving it checks book stock.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace documents {

// A required header field: the column and the label named to the operator.
struct RequiredField {
    std::string_view column;
    std::string_view label;
};

enum class StockCheck {
    None,             // incoming stock: approved without a stock check
    Always,           // outgoing stock
    WhenOutgoingOnly  // "OO": only when the header's direction is "-"
};

struct SheetKind {
    std::string_view code;          // "PI", always in capitals
    std::string_view name;          // document name, e.g. "验收入库单"
    std::string_view headerView;    // the header grid's view
    std::string_view lineView;      // the line grid's view; "" keeps the window's default
    std::string_view codeColumns;   // header code columns joined by "/"
    std::string_view transNo;       // movement letter written at every save
    std::string_view dbNo;          // direction written at every save; "" leaves the operator's
    bool stampsOperator;            // the saving / approving operator goes into oper_id
    bool hasSourceDocument;         // the header view holds the source button cb_voucher_no
    StockCheck stockCheck;
    std::vector<RequiredField> required;
};

// The header and line views the window is built with.
inline constexpr std::string_view kDefaultHeaderView = "ic_d_form_supply_master";
inline constexpr std::string_view kDefaultLineView = "ic_d_inout_pifrom_detail";

// Purchase receipt line view variants, chosen from the ini settings.
inline constexpr std::string_view kPiLineViewMbow = "ic_d_inout_pifrom_detail_mbow";
inline constexpr std::string_view kPiLineViewNoTax = "ic_d_inout_pifrom_detail_01";

// The document tables.
inline constexpr std::string_view kHeaderTable = "ic_t_inout_store_master";
inline constexpr std::string_view kLineTable = "ic_t_inout_store_detail";

// The eight kinds, in the order PI GI RO RI JO KO OO IO.
const std::vector<SheetKind>& sheetKinds();

// The kind of `code`, compared without regard to letter case; nullptr for a
// code outside the table.
const SheetKind* findSheetKind(std::string_view code);

}  // namespace documents
