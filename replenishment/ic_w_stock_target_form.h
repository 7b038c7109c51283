#pragma once
// ic_w_stock_target_form: "库存指标设置", the minimum and maximum stock of each
// item per warehouse (ic_t_branch_stock_target), browsed by item class.
//
// The tree tv_1 holds the root "商品类别信息" and below it the classes of the
// class tree (bi_t_item_cls, item_flag '0'), one level of il_len characters
// per tree level, each level added when its parent is first expanded
// (wf_itemcls_data filters the hidden class list dw_tv). Selecting a class
// retrieves into dw_1 (ic_d_form_stock_target) the targets of the items of
// the class and its subclasses, in every warehouse.
//
// Lines are added by the toolbar's new command (ue_insert, unless il_addok is
// -1), by Enter or down-arrow in the grid (ue_enter_tab) and by the item
// chooser (cb_popup "选择商品(&I)", ue_popup). The item of a line is found
// from a typed item code or custom code (lookupItem, target_line_lookup.h);
// an unknown code may be
// added through the host's new-item entry. A typed minimum may not exceed
// the line's maximum, nor a typed maximum fall below its minimum.
//
// Until a class is chosen the status line asks for one; then it names the
// class and its number of targets (or how to enter the first).
//
// Guards of this form:
// - a class code level length (gvar gl_itm_cls_nolen) below 1 refuses to
//   open, with a message;
// - selecting another class while dw_1 holds unsaved changes asks whether
//   to give them up; No keeps the class and its lines;
// - closing with unsaved changes asks whether to save them, as every window
//   with a save command does (host/app/close_question.h);
// - the save refuses lines without a warehouse and two lines of one
//   warehouse and item, naming the line, before anything is written;
// - a custom code on a second line is refused only for the same warehouse
//   and item; a custom code shared by several items lets the operator choose
//   the item; a failed item-master read is reported as such.

#include <optional>
#include <string>
#include <string_view>

#include "host/app/base_parent_form.h"
#include "host/value/status.h"
#include "host/value/value.h"
#include "replenishment/item_answer.h"
#include "replenishment/target_line_lookup.h"

namespace replenishment {

class ic_w_stock_target_form : public host::app::bi_w_base_parent_form, private TargetLinePort {
  public:
    static constexpr const char* kClassName = "ic_w_stock_target_form";
    static constexpr const char* kTitle = "库存指标设置";
    static constexpr const char* kTargetView = "ic_d_form_stock_target";
    static constexpr const char* kClassView = "bi_d_item_cls_ds_info";
    static constexpr const char* kRootLabel = "商品类别信息";
    static constexpr const char* kRootData = "item_type";

    explicit ic_w_stock_target_form(host::ui::Context& context);

    long il_len = 0;     // characters of one class level
    long il_podlen = 0;  // class levels that fit into 6 characters

    // The filter of dw_tv for the children of a tree item on `level` with
    // the class code `code` (applied); returns "".
    std::string wf_itemcls_data(long level, const std::string& code);
    // The filter text wf_itemcls_data sets.
    [[nodiscard]] std::string classFilter(long level, const std::string& code) const;
    // The item lookup of a typed code, with the fields of the item found.
    LookedUp<TargetItem> lookupItem(const std::string& column, const std::string& text);
    // dw_1's item-changed: 0 accepts, 1 refuses and keeps the cursor, 2
    // refuses and lets it move.
    int dw_1_itemchanged(long row, const std::string& column, const std::string& text);

    // il_len, il_podlen, il_addok; status_text (the status line: choose a
    // class, or the class shown and its number of targets).
    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;

  protected:
    void onOpen(const host::ui::Message& param) override;
    void ue_postopen() override;
    void ue_insert() override;
    void ue_popup() override;
    void ue_enter_tab() override;
    void tv_itempopulate(long handle) override;
    void tv_selectionchanged(long oldHandle, long newHandle) override;
    int wf_check_save() override;

  private:
    // False, said to the operator with the cursor on the line, when a new
    // line or one whose warehouse or item changed names a warehouse and item
    // another stored target holds (an item of another class, or a target
    // another workstation stored since), or when that cannot be read.
    bool storedTargetsFree();
    void appendLine();
    // TargetLinePort (stock_target_lookup.cpp): a message box, the host's
    // choice dialog, the new-item entry, and the line of the same warehouse
    // and item.
    void tell(const std::string& text, host::services::Tone tone) override;
    std::string choose(const host::services::ItemChoice& choice) override;
    bool offerNewItem(const std::string& question, const std::string& code) override;
    [[nodiscard]] long repeatedItem(long row, const std::string& itemNo) const override;
    // Another line than `row` with the same warehouse and item.
    [[nodiscard]] long duplicatePair(long row, const std::string& branch,
                                     const std::string& itemNo) const;
    bool ib_reselecting_ = false;
};

}  // namespace replenishment
