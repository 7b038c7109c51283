#include "replenishment/choice_lists.h"

namespace replenishment {

const ChoiceList* choiceList(std::string_view code) {
    static const ChoiceList lists[] = {
        {"0", "SELECT item_clsno, item_clsname, '备注' FROM bi_t_item_cls where item_flag = '0' ",
         "item_clsno", "item_clsno"},
        {"i",
         "SELECT item_no, item_subno, item_name, item_size, item_clsno, price, base_price, "
         "sale_price FROM "
         "bi_t_item_info ",
         "item_no", "item_no"},
        {"1", "SELECT item_clsno, item_clsname, '备注' FROM bi_t_item_cls where item_flag = '1' ",
         "item_clsno", "item_clsno"},
        {"2", "SELECT item_clsno, item_clsname, '备注' FROM bi_t_item_cls where item_flag = '2' ",
         "item_clsno", "item_clsno"},
        {"s",
         "SELECT supcust_no, sup_name, sup_addr, zip, sup_tel, sup_fax FROM bi_t_supcust_info "
         "where "
         "supcust_flag = 'S' ",
         "supcust_no", "supcust_name"},
    };
    for (const ChoiceList& l : lists)
        if (code == l.code) return &l;
    return nullptr;
}

host::services::ChoiceQuery sharedBarcodeChoice(const std::string& barcode) {
    return {
        "SELECT b.item_barcode AS bi_t_item_multi_barcode_item_barcode, "
        "i.item_no AS bi_t_item_info_item_no, i.item_subno, i.item_name, i.unit_no, "
        "i.item_size, i.base_price, i.price, i.sale_price "
        "FROM bi_t_item_multi_barcode b JOIN bi_t_item_info i ON i.item_no = b.item_no "
        "WHERE b.bar_flag = '2' AND b.item_barcode = :code "
        "UNION SELECT i.item_no, i.item_no, i.item_subno, i.item_name, i.unit_no, "
        "i.item_size, i.base_price, i.price, i.sale_price FROM bi_t_item_info i "
        "WHERE i.item_no = :code",
        {{"code", host::Value(barcode)}}};
}

host::services::ChoiceQuery subnoChoiceWithStock(const std::string& branch,
                                                 const std::string& subno) {
    return {
        "SELECT i.item_no AS bi_t_item_info_item_no, i.item_subno, i.item_name, i.unit_no, "
        "i.item_size, i.base_price, i.price, i.sale_price, "
        "COALESCE(s.stock_qty, 0) AS stock_qty1 FROM bi_t_item_info i "
        "LEFT JOIN ic_t_branch_stock s ON s.item_no = i.item_no AND s.branch_no = :branch "
        "WHERE i.item_subno = :subno",
        {{"branch", host::Value(branch)}, {"subno", host::Value(subno)}}};
}

host::services::ChoiceQuery subnoChoice(const std::string& subno) {
    return {
        "SELECT item_no, item_subno, item_name, unit_no, item_size FROM bi_t_item_info "
        "WHERE item_subno = :subno ORDER BY item_no",
        {{"subno", host::Value(subno)}}};
}

}  // namespace replenishment
