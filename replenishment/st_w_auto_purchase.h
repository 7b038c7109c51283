#pragma once
// st_w_auto_purchase: "智能补货处理", purchase suggestions and the purchase
// orders written from them.
//
// Three modes (rb_stock, rb_sale, rb_hand) give dw_1 one of three views:
// suggestions from the stock targets (pm_d_safety_minstock), from the
// average daily outgoing quantity of the daily settlement
// (pm_d_safety_avgsmqty), or manual lines (pm_d_hand_purchase). The retrieve
// button checks the conditions (warehouse, supplier, classes, items, stock
// and advice thresholds, sort), asks with a summary, retrieves, filters,
// sorts and adds the rows' suppliers to ddlb_sup. Each click of cb_exec
// writes the purchase order of the next supplier of ddlb_sup; cb_edit opens
// the order written last in co_w_sheet_orderinfo.
//
// Rules of this window beyond the plain walk through the lists:
// - warehouse, supplier, class and item conditions match whole codes (the
//   class and item lists become "in" filters; a last class without a
//   trailing comma counts); stock and advice thresholds must be numbers;
// - the advice threshold keeps the rows whose suggestion is above it, as the
//   suggestions stand: it is applied again whenever they change (a purchase
//   cycle entered in the field or on a row), and the rows it held back come
//   back when their suggestion rises above it;
// - a retrieval reads its rows and the supplier names in one read snapshot;
// - the average covers the ad_days days that end with the end date and is
//   divided by that number of days; a day count below 1 is refused; a stock
//   without rows reads 0;
// - the order walk: each click of cb_exec writes one order for the next
//   supplier and warehouse that has rows to order (shown, ticked, with an
//   item and a quantity above 0), suppliers in the order of ddlb_sup; rows
//   retrieved are ordered for the warehouse retrieved, manual lines for the
//   warehouse they were looked up in (kept in the hidden line_branch); an
//   order's rows are unticked and marked with it (hidden order_sheet) once
//   it is written, so a row is ordered once, a line added later is ordered
//   by a later click, and a row whose item or quantity changes after its
//   order was written is ticked again as a new line; a mode switch or a
//   retrieval starts a new walk; with nothing to order the window says so
//   once; a failed order is offered again after the others; the
//   announcement counts suppliers, not orders; lines that would be ordered
//   but have no supplier are named in the walk's messages;
// - manual lines: an item may be entered once per warehouse;
// - the purchase cycle and the quantities are whole numbers: a fraction
//   typed into the cycle field or a row is refused with the column's
//   message;
// - orders are written by PurchaseOrderWriter with exact amounts; cb_edit
//   opens the order written last and is enabled only when there is one;
// - a manual line found by a bar code or a chooser keeps the code of the
//   item found, so repeats are found by item code;
// - "实际数=建议数" orders the suggestion as the grid shows it, a fraction
//   rounded up to the next whole quantity (1.50 orders 2, 10.001 shows and
//   orders 10); the quantities show in the suggestion's format;
// - a retrieval clears the purchase-cycle field and 实际数=建议数, as its
//   rows carry neither; one that shows no row says why there is nothing to
//   order;
// - a chain of second bar codes is followed once per code, never in a
//   circle; the last column for Enter follows the view in use.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/app/host.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/date_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "host/value/decimal.h"
#include "host/value/status.h"
#include "replenishment/item_answer.h"
#include "replenishment/order_walk.h"
#include "replenishment/purchase_conditions.h"
#include "replenishment/purchase_item.h"
#include "replenishment/purchase_line_lookup.h"
#include "replenishment/purchase_order_writer.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

class st_w_auto_purchase : public host::ui::Window, private LineLookupPort {
  public:
    static constexpr const char* kClassName = "st_w_auto_purchase";
    static constexpr const char* kTitle = "智能补货处理";
    static constexpr const char* kTargetView = "pm_d_safety_minstock";
    static constexpr const char* kSalesView = "pm_d_safety_avgsmqty";
    static constexpr const char* kHandView = "pm_d_hand_purchase";
    static constexpr const char* kAllBranches = "[ALL]\t所有仓库";
    static constexpr const char* kNoSupplier = "[ALL]\t无选择";

    explicit st_w_auto_purchase(host::ui::Context& context);

    [[nodiscard]] host::app::Host& host() const { return host::app::Host::of(context()); }
    [[nodiscard]] host::db::Transaction& sqlca() const { return context().sqlca(); }

    host::ui::DatePicker& uo_dateto;
    host::ui::StaticText& st_1;
    host::ui::DropDownListBox& ddlb_1;
    host::ui::StaticText& st_branch;
    host::ui::CommandButton& cb_exec;
    host::ui::GroupBox& gb_way;
    host::ui::GroupBox& gb_sort;
    host::ui::GroupBox& gb_findfilter;
    host::ui::EditMask& em_cls;
    host::ui::StaticText& st_cls;
    host::ui::StaticText& st_brand;
    host::ui::EditMask& em_brand;
    host::ui::StaticText& st_advqty;
    host::ui::EditMask& em_advqty;
    host::ui::PictureButton& pb_cls;
    host::ui::PictureButton& pb_brand;
    host::ui::RadioButton& rb_cls;
    host::ui::RadioButton& rb_item;
    host::ui::CommandButton& cb_edit;
    host::ui::EditMask& em_stock;
    host::ui::StaticText& st_stock;
    host::ui::CommandButton& cb_exit;
    host::ui::GridControl& dw_1;
    host::ui::StaticText& st_sup;
    host::ui::DropDownListBox& ddlb_sup;
    host::ui::EditMask& em_cycle;
    host::ui::StaticText& st_cycle;
    host::ui::StaticText& st_date;
    host::ui::EditMask& em_bhdays;
    host::ui::StaticText& st_day;
    host::ui::StaticText& st_cycleday;
    host::ui::CommandButton& cb_retrieve;
    host::ui::RadioButton& rb_stock;
    host::ui::RadioButton& rb_sale;
    host::ui::PictureButton& pb_sup;
    host::ui::CheckBox& cbx_actqty;
    host::ui::StaticText& st_rjgs;
    host::ui::StaticText& st_kubh;
    host::ui::RadioButton& rb_hand;
    host::ui::CheckBox& cbx_maxqty;

    std::string is_branch;
    std::string is_sheetno;
    std::string is_lastcol;
    std::string is_initsup = "init";
    int il_supindex = 0;
    // The warehouse code the rows of dw_1 were retrieved for ("" for all).
    std::string is_retrieved_branch;
    // The client filter of the last retrieval without and with the advice
    // threshold's term.
    std::string is_base_filter;
    std::string is_advice_filter;

    // --- frame and lists (st_w_auto_purchase.cpp) ------------------------------
    int wf_open_init();
    std::string wf_get_branch();
    // The mode switch of the three radio buttons.
    void wf_set_mode(host::ui::RadioButton& mode);

    // --- conditions and retrieval (st_w_auto_purchase.cpp; built by purchase_conditions.h)
    // -----------------
    int wf_get_condition();
    int wf_dw_retrieve(const std::string& as_clsno, const std::string& as_itemno);
    int wf_filter_statment(const std::string& as_filter);
    void em_cycle_modified();
    void cbx_actqty_clicked();

    // --- orders (auto_purchase_entry.cpp) ---------------------------------------
    // The order of supplier `ls_supno` for warehouse `branch` (the retrieved
    // one when empty): 1 written, committed and announced; 0 no line; -1
    // failed, nothing kept, the operator told.
    int wf_hand_order(const std::string& ls_supno, const std::string& branch = {});
    int wf_open_sheet(const std::string& as_sheetno);
    // One order of every ticked row of dw_1 (quantity not 0 and not below the
    // advice threshold em_advqty) for the supplier ddlb_sup shows; as
    // wf_hand_order: 1 written, 0 no line, -1 failed and rolled back.
    int wf_create_order();
    void cb_exec_clicked();
    // The shown rows of dw_1 as the order writer reads them.
    [[nodiscard]] std::vector<PurchaseLine> orderLines() const;

    // --- manual lines, choosers, keys (auto_purchase_entry.cpp) ------------------
    using ItemRecord = PurchaseItem;
    using LineLookup = LookedUp<ItemRecord>;
    // The item of a typed item code or custom code on manual line `row`.
    LineLookup lookupItem(long row, const std::string& column, const std::string& data);
    int dw_1_itemchanged(long row, const std::string& column, const std::string& data);
    std::string wf_cls_select(const std::string& code);
    void wf_check_sup();
    int wf_set_tab(const std::string& lastColumn);

    // --- generic column functions (st_w_auto_purchase.cpp over grid_columns.h)
    // -------------------- Sets column `as_column` of row `al_row` of the grid to `as_data` (flag
    // "S"), `ad_data` ("N") or `adt_data` ("D"), any letter case, when the
    // grid's view has that object; "orgi_price" is also copied into
    // "sub_amount". 1, or -1 for a row below 1.
    int wf_pos_column(host::ui::GridControl& adw_check, const std::string& as_column, long al_row,
                      const std::string& as_data, const host::Value& ad_data,
                      const std::string& as_flag, const host::Value& adt_data);
    // Column `as_column` of dw_1's row `al_row` as text (null for a null
    // value); "" for a type it does not read (time); the number -1 for a row
    // below 1 or a column the grid does not know.
    [[nodiscard]] host::Value wf_col_value(long al_row, const std::string& as_column) const;

    // is_branch, is_sheetno, is_lastcol, is_initsup, il_supindex.
    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;

  protected:
    void onOpen(const host::ui::Message& param) override;
    void onResize(int width, int height) override;

  private:
    // Writes `order` from the shown rows; unticks the rows written, keeps
    // is_sheetno and reports a failure. The writer's answer.
    host::Result<std::optional<WrittenOrder>> writeOrder(const PurchaseOrder& order);
    // The order of one step of the walk, announced when written.
    host::Result<std::optional<WrittenOrder>> orderForSupplier(const SupplierBranch& key);
    // The window functions' number for a writer's answer: 1 written, 0 no
    // line, -1 failed.
    static int orderResult(const host::Result<std::optional<WrittenOrder>>& out);
    // A new order walk: nothing written or failed in it yet.
    void startWalk();
    // The two notes before a step of the walk writes its order (the first
    // ends with `note`, the lines no order can take); the supplier list
    // shows the step's supplier.
    // `entry`: how the supplier is named ("[code]\tname") when the list
    // does not show it.
    void announceWalkStep(const OrderWalk::Step& step, const std::string& note, std::string entry);
    // A row whose order was written and whose item or quantity now changes
    // (typed, or copied by 实际数=建议数) is a new line to order: ticked
    // again, no longer marked with the order.
    void reopenOrderedRow(long row);
    // The advice threshold applied again to the suggestions as they stand;
    // `update` runs on the rows the other conditions keep, before it is.
    void applyAdviceThreshold(const std::function<void()>& update = {});
    void ue_insert();
    void ue_delete();
    long dw_1_key(int keyCode);
    long dw_1_rbuttondown();
    void addSupplierEntry(const std::string& entry, bool select);
    // Another line than `row` with item `code` in the warehouse is_branch
    // (lines of other warehouses are no repeats); 0 when there is none.
    [[nodiscard]] long duplicateRow(long row, const std::string& code) const override;
    // Asks `question`; on yes opens the new-item entry for `code`: true when
    // an item was saved.
    bool offerNewItem(const std::string& question, const std::string& code) override;
    // The rest of the lookup's port (purchase_line_lookup.h): a message box,
    // and the host's generic choice answering the chosen row's first column.
    void tell(const std::string& text, host::services::Tone tone) override;
    std::string choose(const host::services::ItemChoice& choice) override;
    void bindGrid();
    // The construction's steps (st_w_auto_purchase.cpp): titles, labels,
    // radio groups and the defaults; the controls' places; the events.
    void setInitialState();
    void layOut();
    void wireEvents();

    // The last retrieval shows no row, and no purchase cycle entered later
    // would bring one; and what the operator reads then.
    bool nothingRetrieved();
    [[nodiscard]] std::string nothingFound() const;

    // The order walk since the last mode switch or retrieval.
    OrderWalk walk_;
    // The last retrieval failed (and said so).
    bool retrieveFailed_ = false;
};

}  // namespace replenishment
