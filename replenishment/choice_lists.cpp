/*
 * Looks codes up in a fixed table of choice lists that is built once, on the first call. The
 * pointer returned points into that static table and stays valid for the life of the program.
 */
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
    // The match is exact and case-sensitive; an unknown code falls through to nullptr.
    for (const ChoiceList& l : lists)
        if (code == l.code) return &l;
    return nullptr;
}

}  // namespace replenishment
