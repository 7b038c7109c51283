#pragma once
// st_w_stat_jxc_form: the period settlement dialog "综合数据月结". A run
// settles one period ("yyyymm") into ic_t_total_inout_info: the receipt,
// point-of-sale, issue, transfer and stock-check passes, the valuation, the
// carry-forward of the previous period's untouched pairs, and the save that
// replaces the period's stored rows in one transaction. The dialog also
// deletes a settled period and starts the item-code repair.

#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/date_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "settlement/settlement_dialog.h"

namespace settlement {

class st_w_stat_jxc_form : public SettlementDialog {
  public:
    static constexpr const char* kClassName = "st_w_stat_jxc_form";

    explicit st_w_stat_jxc_form(host::ui::Context& context);

    host::ui::Calendar& uo_1;
    host::ui::CommandButton& cb_stat;
    host::ui::GridControl& dw_pi;
    host::ui::GridControl& dw_sm;
    host::ui::CommandButton& cb_cancel;
    host::ui::GridControl& dw_jxc;
    host::ui::GridControl& dw_pos;
    host::ui::CommandButton& cb_reset;
    host::ui::GridControl& dw_deploy;
    host::ui::GridControl& dw_befjxc;
    host::ui::GridControl& dw_1;
    host::ui::GridControl& dw_check;
    host::ui::GroupBox& gb_operdate;
    host::ui::GroupBox& gb_parm;
    host::ui::EditMask& em_to;
    host::ui::EditMask& em_from;
    host::ui::DropDownListBox& ddlb_year;
    host::ui::StaticText& st_title;
    host::ui::StaticText& st_from;
    host::ui::StaticText& st_this;
    host::ui::CommandButton& cb_1;
    host::ui::CommandButton& cb_checkitem;

    // The period and range from the fields: 1, or -1 with a message when the
    // period is not a code "yyyymm", a date field holds no date or the first
    // day is after the last. Sets is_yearmonth and is_bef_month.
    int f_getdate();

    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;

  protected:
    void onOpen(const host::ui::Message& param) override;
    void onActivate() override;

  private:
    void ddlb_year_changed();
    void cb_stat_clicked();
    void cb_1_clicked();
    void cb_checkitem_clicked();

    // The period code shown (is_yearmonth) and the one before it (is_bef_month).
    std::string yearMonth_, beforeMonth_;
};

}  // namespace settlement
