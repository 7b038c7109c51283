#pragma once
// The stock document kinds of the inventory document form, as one table of
// data: for each kind its document name, the header and line views, the
// header code columns the host shows names for, the required header fields,
// whether
// approving it checks book stock, the header's partner and the source
// document it links (the source lists), whether it is a transfer (the
// transfer warehouse lists), the rule that prices a line and which line
// rules apply. The rules read the table instead of comparing kind codes. The
// movement letter and direction a kind writes at every save are the movement
// table's (host/services/stock_movements.h), found by the kind's code.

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

// The partner the header names.
enum class Partner {
    None,
    Supplier,  // sup_no
    Customer   // customer_no
};

// The source document a kind links through voucher_no.
enum class SourceDocument {
    None,
    PurchaseOrder,   // co_t_order_main, lines co_t_order_child
    SalesSheet,      // sm_t_salesheet, lines sm_t_salesheet_detail
    PurchaseReceipt  // ic_t_inout_store_master (trans_no 'A'), lines ic_t_inout_store_detail
};

// Where a line's price comes from when an item is entered.
enum class LinePrice {
    Purchase,  // the item's purchase price
    Customer,  // typed: the customer's price, else the item's further price;
               // import: the item's further price
    Free,      // 0
    Transfer   // sending price and line price by the two transfer price settings
};

struct SheetKind {
    std::string_view code;         // "PI", always in capitals
    std::string_view name;         // document name, e.g. "验收入库单"
    std::string_view headerView;   // the header grid's view
    std::string_view lineView;     // the line grid's view; "" keeps the window's default
    std::string_view codeColumns;  // header code columns joined by "/"
    bool stampsOperator;           // the saving / approving operator goes into oper_id
    bool hasSourceDocument;        // the header view holds the source button cb_voucher_no
    StockCheck stockCheck;         // at approval; Always also on a typed line quantity
    std::vector<RequiredField> required;
    Partner partner = Partner::None;
    SourceDocument source = SourceDocument::None;  // set exactly when hasSourceDocument
    LinePrice linePrice = LinePrice::Purchase;
    // Two warehouses: the lines carry the sending price and no retail column,
    // other1 / other2 hold stock texts instead of big-unit figures.
    bool transfer = false;
    // The host's import writes the big-unit texts other2 / other3.
    bool importBigUnitTexts = false;
    // The warehouse's own retail price (bi_t_item_price) replaces the item's.
    bool warehouseRetailPrice = false;
    // Under the client edition "vrlq" the warehouse's cost price is the line price.
    bool editionCostPrice = false;
    // The "pi_book" layout: a discount rate typed in other1 reprices the line
    // (lines start with the rate 0.70), also on the host's line change.
    bool discountRate = false;
    // The "pi_book" discount price follows at once when an item is typed.
    bool discountOnItemEntry = false;
    // The purchase receipt's own rules: a typed amount is kept, the save asks
    // about lines without a quantity, the supplier sets the payment due date,
    // the line layout follows the ini settings, and linking a source asks
    // before lines with items are overwritten.
    bool purchaseReceipt = false;

    // Supplier documents (PI, GI, RO): copied order lines carry the pack
    // columns, the host's line change applies the quantity / price / big-unit
    // rules, and the "POPI_CHECKITEM" supplier rule of items applies.
    [[nodiscard]] bool supplierDocument() const { return partner == Partner::Supplier; }
    // Outgoing stock: a typed quantity is checked against book stock.
    [[nodiscard]] bool outgoing() const { return stockCheck == StockCheck::Always; }
    // The movement letter written at every save; "" for a code outside the
    // movement table.
    [[nodiscard]] std::string transNo() const;
    // The direction written at every save; "" leaves the operator's.
    [[nodiscard]] std::string_view dbNo() const;
    // The header's direction db_no is the operator's choice ("OO").
    [[nodiscard]] bool operatorDirection() const { return dbNo().empty(); }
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

// The kind of `code` written exactly as in the table (in capitals); nullptr
// otherwise. For the rules that treat a kind code received in lower case as
// none of the kinds.
const SheetKind* findSheetKindExact(std::string_view code);

// What the rules read for a code outside the table: no partner, no source,
// the purchase price, none of the kinds' own line rules.
const SheetKind& noSheetKind();

// `kind`, or noSheetKind() for nullptr.
inline const SheetKind& kindOrNone(const SheetKind* kind) {
    return kind ? *kind : noSheetKind();
}

// The movement letter a purchase receipt ("PI") is stored with, by which a
// return finds the receipts it may link.
std::string purchaseReceiptLetter();

// The header column of the kind's partner: "sup_no", "customer_no", or ""
// without a partner (and for nullptr).
std::string_view partnerColumn(const SheetKind* kind);

}  // namespace documents
