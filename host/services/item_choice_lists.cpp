/*
 * Builds each item pick list's SELECT text and bound values, and wraps some in an ItemChoice with
 * a title, key column and heading. A typed code reaches the database only as a named parameter.
 * Most columns are aliased with a table prefix (bi_t_item_info_...), which kChoiceItemKey and the
 * heading changes name.
 */
#include "host/services/item_choice_lists.h"

#include "host/value/like_pattern.h"

namespace host::services {
namespace {

constexpr const char* kItemColumns =
    "a.item_no AS bi_t_item_info_item_no, a.item_subno AS bi_t_item_info_item_subno, "
    "a.item_name AS bi_t_item_info_item_name, ";
constexpr const char* kPriceColumns =
    "a.unit_no AS bi_t_item_info_unit_no, a.item_size AS bi_t_item_info_item_size, "
    "a.base_price AS bi_t_item_info_base_price, a.price AS bi_t_item_info_price, "
    "a.sale_price AS bi_t_item_info_sale_price";

// The items `match` selects with their stock in the warehouse bound as
// :branch.
std::string stockList(bool withMnemonic, const char* match) {
    std::string sql = kItemColumns;
    // Only the name search selects the mnemonic, between the item and price columns.
    if (withMnemonic) sql += "a.py_str AS bi_t_item_info_py_str, ";
    // The warehouse test sits in the LEFT OUTER JOIN's ON, not WHERE, so an item with no stock row
    // stays listed, its stock shown as 0 by COALESCE.
    return "SELECT " + sql + kPriceColumns +
           ", COALESCE(b.stock_qty, 0) AS stock_qty1 "
           "FROM bi_t_item_info a LEFT OUTER JOIN ic_t_branch_stock b "
           "ON b.item_no = a.item_no AND b.branch_no = :branch WHERE " +
           match + " ORDER BY a.item_no";
}

}  // namespace

ChoiceQuery sharedBarcodeList(const std::string& barcode) {
    // The second SELECT adds the item whose own code is the bar code, its item_no standing in the
    // bar code column; UNION pairs columns by position and drops duplicate rows.
    return {"SELECT b.item_barcode AS bi_t_item_multi_barcode_item_barcode, " +
                std::string(kItemColumns) + kPriceColumns +
                " FROM bi_t_item_multi_barcode b JOIN bi_t_item_info a ON a.item_no = b.item_no "
                "WHERE b.bar_flag = '2' AND b.item_barcode = :code "
                "UNION "
                "SELECT a.item_no, a.item_no, a.item_subno, a.item_name, a.unit_no, a.item_size, "
                "a.base_price, a.price, a.sale_price FROM bi_t_item_info a WHERE a.item_no = :code",
            {{"code", Value(barcode)}}};
}

ChoiceQuery barcodeItemsList(const std::string& barcode) {
    return {"SELECT b.item_barcode AS bi_t_item_multi_barcode_item_barcode, " +
                std::string(kItemColumns) + kPriceColumns +
                " FROM bi_t_item_multi_barcode b JOIN bi_t_item_info a ON a.item_no = b.item_no "
                "WHERE b.item_barcode = :code ORDER BY bi_t_item_info_item_no",
            {{"code", Value(barcode)}}};
}

ChoiceQuery customCodeStockList(const std::string& subno, const std::string& branch) {
    return {stockList(false, "a.item_subno = :text"),
            {{"branch", Value(branch)}, {"text", Value(subno)}}};
}

ChoiceQuery nameStockList(const std::string& text, const std::string& branch) {
    // The pattern from likeTyped is wrapped in % to match anywhere; upper on both sides ignores
    // letter case, and ESCAPE makes the backslash the escape character.
    return {stockList(true,
                      "(upper(a.item_name) LIKE upper(:text) ESCAPE '\\' OR upper(a.py_str) LIKE "
                      "upper(:text) ESCAPE '\\')"),
            {{"branch", Value(branch)}, {"text", Value("%" + likeTyped(text) + "%")}}};
}

ItemChoice sharedBarcodeChoice(const std::string& barcode) {
    return {"选择一码多品", sharedBarcodeList(barcode), kChoiceItemKey, kChoiceItemKey,
            "bi_t_item_multi_barcode_item_barcode_t.text='同一条码'"};
}

ItemChoice barcodeItemsChoice(const std::string& barcode) {
    return {"选择一码多品", barcodeItemsList(barcode), kChoiceItemKey, kChoiceItemKey,
            "bi_t_item_multi_barcode_item_barcode_t.text='同一条码'"};
}

ItemChoice customCodeStockChoice(const std::string& subno, const std::string& branch) {
    return {"相同简码的商品信息", customCodeStockList(subno, branch), kChoiceItemKey,
            kChoiceItemKey, kChoiceStockHeading};
}

// Its columns keep their bare names, not the prefixed aliases kChoiceItemKey names.
ChoiceQuery customCodeList(const std::string& subno) {
    return {
        "SELECT item_no, item_subno, item_name, unit_no, item_size FROM bi_t_item_info "
        "WHERE item_subno = :subno ORDER BY item_no",
        {{"subno", Value(subno)}}};
}

}  // namespace host::services
