/*
 * Builds the table of the eight stock document kinds and answers lookups into it by code. Each
 * kind comes from a factory that fills a SheetKind with designated initializers, and sheetKinds()
 * builds the shared vector from them once. findSheetKind upper-cases the code and passes it to
 * findSheetKindExact, which scans the vector. noSheetKind supplies a default record for codes
 * outside the table, so callers going through kindOrNone never need a null check. The movement
 * letter and direction are not stored in the table; they are looked up by code in the movement
 * table on each call.
 */
#include "documents/sheet_kinds.h"

#include "host/services/document_kind_names.h"
#include "host/services/stock_movements.h"
#include "host/value/ascii.h"

namespace documents {

namespace {

// PI: the purchase receipt: goods received from a supplier, against a purchase order.
SheetKind purchaseReceipt() {
    // Designated initializers must follow SheetKind's member order, and fields left out keep their
    // defaults. PI is the only kind with purchaseReceipt and discountOnItemEntry, and its empty
    // lineView keeps the window's default line view.
    return {.code = "PI",
            .name = host::services::documentKindName("PI"),
            .headerView = "ic_d_form_supply_master",
            .lineView = "",
            .codeColumns = "sup_no/branch_no",
            .stampsOperator = true,
            .hasSourceDocument = true,
            .stockCheck = StockCheck::None,
            .required = {{"branch_no", "仓库"}, {"sup_no", "供应商"}},
            .partner = Partner::Supplier,
            .source = SourceDocument::PurchaseOrder,
            .linePrice = LinePrice::Purchase,
            .importBigUnitTexts = true,
            .warehouseRetailPrice = true,
            .discountRate = true,
            .discountOnItemEntry = true,
            .purchaseReceipt = true};
}

// GI: goods a supplier gives free of charge.
SheetKind giftReceipt() {
    // Free pricing writes 0 as the line price of every entered item, and GI has no source
    // document.
    return {.code = "GI",
            .name = host::services::documentKindName("GI"),
            .headerView = "ic_d_form_supsend_master",
            .lineView = "ic_d_inout_pifrom_detail",
            .codeColumns = "sup_no/branch_no",
            .stampsOperator = true,
            .hasSourceDocument = false,
            .stockCheck = StockCheck::None,
            .required = {{"branch_no", "仓库"}, {"sup_no", "供应商"}},
            .partner = Partner::Supplier,
            .linePrice = LinePrice::Free,
            .importBigUnitTexts = true,
            .warehouseRetailPrice = true};
}

// RO: goods returned to a supplier, against a purchase receipt.
SheetKind purchaseReturn() {
    // RO is outgoing, so typed quantities are checked against stock. It links purchase receipts as
    // its source and takes the warehouse cost price under edition "vrlq".
    return {.code = "RO",
            .name = host::services::documentKindName("RO"),
            .headerView = "ic_d_form_supply_master",
            .lineView = "ic_d_inout_pifrom_detail",
            .codeColumns = "sup_no/branch_no",
            .stampsOperator = true,
            .hasSourceDocument = true,
            .stockCheck = StockCheck::Always,
            .required = {{"branch_no", "仓库"}, {"sup_no", "供应商"}},
            .partner = Partner::Supplier,
            .source = SourceDocument::PurchaseReceipt,
            .linePrice = LinePrice::Purchase,
            .importBigUnitTexts = true,
            .warehouseRetailPrice = true,
            .editionCostPrice = true,
            .discountRate = true};
}

// RI: goods a customer returns, against a sales sheet.
SheetKind salesReturn() {
    // RI prices lines with the customer rule and keeps the item's own retail price, since
    // warehouseRetailPrice stays false.
    return {.code = "RI",
            .name = host::services::documentKindName("RI"),
            .headerView = "ic_d_form_customer_master",
            .lineView = "",
            .codeColumns = "customer_no/branch_no",
            .stampsOperator = true,
            .hasSourceDocument = true,
            .stockCheck = StockCheck::None,
            .required = {{"branch_no", "仓库"}, {"customer_no", "客户"}},
            .partner = Partner::Customer,
            .source = SourceDocument::SalesSheet,
            .linePrice = LinePrice::Customer,
            .importBigUnitTexts = true};
}

// JO: stock written off as lost or spoilt.
SheetKind lossSheet() {
    // JO names no partner and leaves oper_id alone.
    return {.code = "JO",
            .name = host::services::documentKindName("JO"),
            .headerView = "ic_d_form_interuse_master",
            .lineView = "",
            .codeColumns = "branch_no",
            .stampsOperator = false,
            .hasSourceDocument = false,
            .stockCheck = StockCheck::Always,
            .required = {{"branch_no", "仓库"}},
            .warehouseRetailPrice = true,
            .editionCostPrice = true};
}

// KO: stock taken out for own use.
SheetKind issueSheet() {
    // KO sets only the required fields, so it uses the purchase price and the item's retail, with
    // no edition cost price.
    return {.code = "KO",
            .name = host::services::documentKindName("KO"),
            .headerView = "ic_d_form_interuse_master",
            .lineView = "",
            .codeColumns = "branch_no",
            .stampsOperator = false,
            .hasSourceDocument = false,
            .stockCheck = StockCheck::Always,
            .required = {{"branch_no", "仓库"}}};
}

// OO: any other movement; the operator chooses its direction.
SheetKind otherSheet() {
    // WhenOutgoingOnly makes outgoing() false, so OO lines are never stock-checked on a typed
    // quantity.
    return {.code = "OO",
            .name = host::services::documentKindName("OO"),
            .headerView = "ic_d_form_interuse_master",
            .lineView = "",
            .codeColumns = "branch_no",
            .stampsOperator = true,
            .hasSourceDocument = false,
            .stockCheck = StockCheck::WhenOutgoingOnly,
            .required = {{"branch_no", "仓库"}},
            .editionCostPrice = true};
}

// IO: a transfer between two warehouses.
SheetKind transferSheet() {
    // IO requires both warehouses, and its Transfer pricing fills base_price and orgi_price from
    // the two transfer price settings.
    return {.code = "IO",
            .name = host::services::documentKindName("IO"),
            .headerView = "ic_d_form_io_master",
            .lineView = "ic_d_redeploy_detail",
            .codeColumns = "branch_no/d_branch_no",
            .stampsOperator = false,
            .hasSourceDocument = false,
            .stockCheck = StockCheck::Always,
            .required = {{"branch_no", "调出仓库"}, {"d_branch_no", "调入仓库"}},
            .linePrice = LinePrice::Transfer,
            .transfer = true};
}

}  // namespace

const std::vector<SheetKind>& sheetKinds() {
    // The static vector is built once, on the first call, and never changed afterwards. The
    // pointers that findSheetKind returns therefore stay valid for the rest of the program.
    static const std::vector<SheetKind> kinds = {
        purchaseReceipt(), giftReceipt(), purchaseReturn(), salesReturn(),
        lossSheet(),       issueSheet(),  otherSheet(),     transferSheet()};
    return kinds;
}

const SheetKind* findSheetKind(std::string_view code) {
    // "pi" finds the PI kind here, while findSheetKindExact("pi") returns nullptr.
    return findSheetKindExact(host::asciiUpper(code));
}

const SheetKind* findSheetKindExact(std::string_view code) {
    // This is a linear scan over eight entries, and the first entry whose code matches is
    // returned.
    for (const SheetKind& kind : sheetKinds()) {
        if (kind.code == code) return &kind;
    }
    return nullptr;
}

const SheetKind& noSheetKind() {
    // The empty code never matches a table entry. All fields not listed keep their defaults:
    // purchase price, no partner, no source and every rule flag false.
    static const SheetKind none{.code = "",
                                .name = "",
                                .headerView = "",
                                .lineView = "",
                                .codeColumns = "",
                                .stampsOperator = false,
                                .hasSourceDocument = false,
                                .stockCheck = StockCheck::None,
                                .required = {}};
    return none;
}

std::string SheetKind::transNo() const {
    // An empty letter is returned when the movement table has no entry for the code.
    const host::services::StockMovement* movement = host::services::movementOfKind(code);
    return movement ? movement->letterText() : std::string();
}

std::string_view SheetKind::dbNo() const {
    const host::services::StockMovement* movement = host::services::movementOfKind(code);
    // An empty direction makes operatorDirection() true, which leaves the direction to the
    // operator.
    return movement ? movement->headerDirection() : std::string_view();
}

std::string purchaseReceiptLetter() {
    // PI is always in the table, so the letter comes from the movement table's PI entry.
    return kindOrNone(findSheetKindExact("PI")).transNo();
}

std::string_view partnerColumn(const SheetKind* kind) {
    if (!kind) return {};
    switch (kind->partner) {
        case Partner::Supplier:
            return "sup_no";
        case Partner::Customer:
            return "customer_no";
        // The switch names every enumerator and has no default, so a compiler can warn when a new
        // partner is added; None falls through to the empty column.
        case Partner::None:
            break;
    }
    return {};
}

}  // namespace documents
