#pragma once
// st_w_stat_jxc_daysum: the daily settlement dialog "综合数据日结". A run
// settles a range of days into ic_t_jxc_daysum: the receipt pass, the
// point-of-sale day-end (when ticked and stock is not locked), the
// point-of-sale, price-difference (ini "pisheet_specform" = "pi_mbow"),
// issue, transfer and stock-check passes, the valuation, and the save that
// replaces the range's stored rows in one transaction; then the procedure
// ic_pr_jxc_daysum when the system variable "day_settle" is "YES". The stock
// lock and "day_settle" are read before the run writes anything; a variable
// that cannot be read stops it (daily_switches.h).

#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/date_controls.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "settlement/settlement_dialog.h"

namespace settlement {

class st_w_stat_jxc_daysum : public SettlementDialog {
  public:
    static constexpr const char* kClassName = "st_w_stat_jxc_daysum";

    explicit st_w_stat_jxc_daysum(host::ui::Context& context);

    host::ui::Calendar& uo_1;
    host::ui::CommandButton& cb_stat;
    host::ui::GridControl& dw_pi;
    host::ui::GridControl& dw_sm;
    host::ui::GroupBox& gb_2;
    host::ui::CommandButton& cb_cancel;
    host::ui::EditMask& em_to;
    host::ui::EditMask& em_from;
    host::ui::StaticText& st_from;
    host::ui::StaticText& st_this;
    host::ui::GridControl& dw_pos;
    host::ui::CommandButton& cb_reset;
    host::ui::GridControl& dw_befjxc;
    host::ui::GridControl& dw_1;
    host::ui::GridControl& dw_check;
    host::ui::GroupBox& gb_1;
    host::ui::CheckBox& cbx_pos;

    // The range from the date fields: 1, or -1 (with a message) when a field
    // holds no date or the first day is after the last.
    int f_getdate();
    // The point-of-sale day-end: 1 done and stamped, -1 given up.
    int f_pos_daysum();

    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;

  protected:
    void onOpen(const host::ui::Message& param) override;
    void onActivate() override;

  private:
    void cb_stat_clicked();

    host::ui::GridControl* dw_posdct_ = nullptr;
    host::ui::GridControl* dw_deploy_ = nullptr;
    host::ui::GridControl* dw_jxc_ = nullptr;
};

}  // namespace settlement
