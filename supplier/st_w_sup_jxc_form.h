#pragma once
// st_w_sup_jxc_form: the supplier settlement window ("供应商进销存结算"). The
// operator picks a period and a supplier (or all suppliers), the principle by
// which an item's sales are shared among its suppliers, runs the settlement
// (SupEngine), browses the stored result of a supplier and period in dw_jxc
// (st_d_sup_fifo), previews, exports and deletes it.
//
// A run computes everything first and then replaces the supplier's stored
// rows of the period and stamps its last settlement date in one
// transaction, so a failure leaves the old rows and the old stamp; a run of
// all suppliers replaces every row of the period, of every party, and
// stamps each listed supplier in one transaction likewise. An operator
// without the right to the window is told why and it closes as it opens.
//
// The window holds no SQL: it reads the supplier master through
// sup_suppliers.h, the layout templates through sup_layout.h, deletes a
// stored settlement through sup_deletion.h and runs SupEngine, each in its
// own unit of work, and shows what they answer; what it makes of a result
// shown (the layout, the count, the preview's heading, the export's name and
// type) is sup_output.h's, the words of its questions sup_run_texts.h's. Its
// members sit in two files: st_w_sup_jxc_form.cpp (controls, opening,
// period, the supplier's choice and search) and st_w_sup_jxc_run.cpp (run,
// query, deletion, layout, edit menu, export, preview).

#include <optional>
#include <string>
#include <string_view>

#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/status_bar.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "supplier/sup_options.h"
#include "supplier/sup_period.h"
#include "supplier/sup_sources.h"
#include "supplier/sup_suppliers.h"

namespace supplier {

class st_w_sup_jxc_form : public host::ui::Window {
  public:
    static constexpr const char* kClassName = "st_w_sup_jxc_form";
    static constexpr const char* kResultView = "st_d_sup_fifo";
    static constexpr const char* kSupplierView = "bi_d_supds_select_info";
    static constexpr const char* kPreviewDialog = "pub_w_report_preview";
    static constexpr const char* kTemplateOwner = "供应商代销结算";
    static constexpr const char* kTemplateName = "缺省";

    explicit st_w_sup_jxc_form(host::ui::Context& context);

    // Instance variables.
    std::string is_yearmonth;
    std::string is_bef_month;
    std::string is_supno;
    std::string is_master_modi_str;
    std::string is_detail_modi_str;

    // Button bar.
    host::ui::CommandButton& cb_stat;
    host::ui::CommandButton& cb_query;
    host::ui::CommandButton& cb_del;
    host::ui::CommandButton& cb_exec;
    host::ui::CommandButton& cb_print;
    host::ui::CommandButton& cb_preview;
    host::ui::CommandButton& cb_exit;
    host::ui::CommandButton& cb_reset;
    // Supplier group.
    host::ui::GroupBox& gb_1;
    host::ui::StaticText& st_cls;
    host::ui::SingleLineEdit& em_supno;
    host::ui::SingleLineEdit& em_supname;
    host::ui::PictureButton& pb_sup;
    host::ui::StaticText& st_addr;
    host::ui::SingleLineEdit& em_addr;
    host::ui::StaticText& st_man;
    host::ui::SingleLineEdit& em_man;
    host::ui::StaticText& st_tel;
    host::ui::SingleLineEdit& em_tel;
    host::ui::CheckBox& cbx_allsup;
    host::ui::CheckBox& cbx_adjust;
    host::ui::CheckBox& cbx_pi;
    // Period group.
    host::ui::GroupBox& gb_2;
    host::ui::StaticText& st_title;
    host::ui::DropDownListBox& ddlb_year;
    host::ui::StaticText& st_from;
    host::ui::EditMask& em_from;
    host::ui::StaticText& st_this;
    host::ui::EditMask& em_to;
    host::ui::StaticText& st_tax;
    host::ui::EditMask& em_tax;
    // Allocation group.
    host::ui::GroupBox& gb_3;
    host::ui::RadioButton& rb_avg;
    host::ui::RadioButton& rb_pi;
    host::ui::RadioButton& rb_low;
    host::ui::RadioButton& rb_fifo;
    // Result.
    host::ui::GridControl& dw_jxc;
    host::ui::StatusBar& uo_statusbar;
    host::ui::GridControl& dw_sup;
    // The title grid handed to the layout set-up with the result grid.
    host::ui::GridControl& dw_reporttitle;

    // The previous period of `as_ym` into is_bef_month; 1.
    int f_bef_month(std::string_view as_ym);
    // The period and range of the fields; nullopt after the message.
    std::optional<settle::Period> f_getdate();
    // Searches the suppliers by the prefixes of the five fields; the found
    // or chosen one becomes the settled supplier. 1 taken, 0 none.
    int f_sup_set(const std::string& as_supno, const std::string& as_supname,
                  const std::string& as_addr, const std::string& as_man, const std::string& as_tel);
    // Clears the supplier for the next one; the range back to this month.
    void f_sup_reset();
    // The run of every supplier.
    void f_allsup_process();
    // Applies the stored layout template to dw_jxc. 1.
    int f_dw_setup(const std::string& as_title, const std::string& as_owner,
                   const std::string& as_template);

    // The options of the controls.
    [[nodiscard]] SupOptions options() const;
    [[nodiscard]] Principle principle() const;

    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;

  protected:
    void onOpen(const host::ui::Message& param) override;
    long onCloseQuery() override;
    void onResize(int width, int height) override;

  private:
    // The supplier settlement's source definitions, found as the window's
    // grids find theirs.
    DefinitionLookup sourceDefinitions();
    // The controls' places, visibility and tab order; their events.
    void layOut();
    void connectEvents();
    void cb_stat_clicked();
    void cb_query_clicked();
    void cb_del_clicked();
    void cb_exec_clicked();
    void cb_print_clicked(bool headingsFormat);
    void cb_preview_clicked();
    void pb_sup_clicked();
    void cbx_allsup_clicked();
    void ddlb_year_changed();
    void searchField(host::ui::SingleLineEdit& field, int position);
    // The host's edit menu over the result grid.
    long dw_jxc_rbuttondown();
    // The period the shown result belongs to: the chosen one, else the
    // list's text (sup_output.h names the preview and the export by it).
    [[nodiscard]] std::string periodShown() const;
    // The supplier `supNo` becomes the settled one: its fields and, with
    // `proposeStart`, the start of the range after its last settlement.
    // False when there is no such supplier, or when it could not be read
    // (the operator is told).
    bool takeSupplier(const std::string& supNo, bool proposeStart = true);
    // `date` when it lies in the chosen period, else the period's first day
    // (or, with `last`, its last day); `date` when no valid period is chosen.
    [[nodiscard]] host::Date insidePeriod(host::Date date, bool last) const;
    // The period list's text, parsed once into period_ (is_yearmonth and
    // is_bef_month follow it).
    void takePeriodText(const std::string& text);
    // Retrieves the stored rows of the supplier and period; the row count.
    // A read that fails is told (kReadFailed) and leaves the grid and the
    // count as they were; -1 then.
    long retrieveResult();
    void showCount(long rows);
    // A failure told to the operator: `message` with the reason under it.
    void tellFailure(const char* message, const host::Status& why);
    bool ib_opened_ = false;
    // The chosen period, parsed from the list once when it changes (with the
    // range of the last run); nullopt while the list holds no period.
    std::optional<settle::Period> period_;
};

}  // namespace supplier
