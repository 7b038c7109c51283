#pragma once
// What the daily and the period settlement dialogs share: the engine they
// run, the five valuation options kept in the ini file (`f_opensave_var`),
// the progress indicator and hourglass of a run, the result grid `dw_jxc`
// shown after a run, and its export.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "settlement/engine.h"

namespace settlement {

inline constexpr const char* kSavedMessage = "保存成功！处理完毕！";
// The daily run's closing message when the stock lock kept it from the
// till day-end: the day's till sales are those of the day sums as they stood.
inline constexpr const char* kSavedWithoutDayEnd =
    "保存成功！处理完毕！\n\n注意：本次日结没有做POS日结——系统已“锁定”库存（盘点尚未结束），"
    "零售销售取自已有的POS日结数据，当天收银的销售可能未计入。"
    "请在盘点单审核或解除库存锁定后重新做日结。";
inline constexpr const char* kFailedMessage = "数据处理失败！";

class SettlementDialog : public host::ui::Window, public settle::RunPort {
  public:
    SettlementEngine& engine() { return engine_; }

    // "OPEN" loads the options into the controls, "SAVE" stores them (any
    // case); anything else does nothing. Always 1.
    int f_opensave_var(std::string_view flag);

    // The run's port: the host's progress indicator and the hourglass.
    void progressInit(const std::string& label) override;
    void progressStep(const std::string& label, const host::Decimal& fraction) override;
    void progressStop() override;
    void busy(bool on) override;

  protected:
    SettlementDialog(host::ui::Context& context, const char* className, Form form);

    // The option controls, made by the dialog in its own creation order.
    struct Options {
        host::ui::RadioButton* rb_cost = nullptr;
        host::ui::RadioButton* rb_item = nullptr;
        host::ui::CheckBox* cbx_in_tax = nullptr;
        host::ui::EditMask* em_intax = nullptr;
        host::ui::EditMask* em_saletax = nullptr;
        host::ui::StaticText* st_tax = nullptr;
        host::ui::StaticText* st_1 = nullptr;
    } opt_;
    // Makes one option control (rb_cost, rb_item, cbx_in_tax, st_tax,
    // em_intax, st_1, em_saletax) into `group`.
    void addOption(std::string_view name, host::ui::GroupBox& group);

    // Whether both rate fields hold what their mask "##%" takes (a whole
    // percent of up to two digits, or nothing); when one does not (a rate
    // stored before the mask was kept), the operator is told which, and the
    // run stops before it stores anything.
    bool ratesFit();

    // A hidden work grid on `view`.
    host::ui::GridControl& addHiddenGrid(const char* name, const char* view);

    // The options from the controls, and the client edition, for the next
    // request.
    void takeOptions();
    [[nodiscard]] const SettleOptions& options() const { return options_; }
    [[nodiscard]] const std::string& edition() const { return edition_; }
    // Hands the engine a checked request, made whole with options() and
    // edition(); a request refused tells the operator why. 1 or -1.
    int takeRequest(host::Result<RunRequest> request);
    // Shows the engine's rows in dw_jxc: in place of its rows, or after
    // them (`append`, the days of a daily run one after another) while it
    // holds fewer than kShownRows rows. The grid is hidden and no operator
    // action shows or exports it: a month of daily rows is not kept twice.
    static constexpr long kShownRows = 100000;
    void showResult(host::ui::GridControl& dw_jxc, bool append = false);
    // Saves dw_jxc as tab-separated text without headings to a file the
    // operator names.
    void exportResult(host::ui::GridControl& dw_jxc);
    // Tells the operator that source values were empty and counted as 0.
    void reportNullValues();
    // Tells the operator why a run failed: a source that could not be read
    // in its own words, any other failure after kFailedMessage. Shown once
    // the run's unit of work has ended: no message box holds the database.
    void reportFailure(const host::Status& failure);

  private:
    std::shared_ptr<const host::dataview::Definition> definition(const std::string& name);
    // A rate typed into `field`: kept when the mask takes it, else refused
    // with the reason and the field's text before it put back.
    void rateTyped(host::ui::EditMask& field);
    [[nodiscard]] std::string rateRefusal(const host::ui::EditMask& field) const;
    // The text each rate field showed last that the operator did not have
    // refused.
    std::map<const host::ui::EditMask*, std::string> ratesShown_;

    std::map<std::string, std::shared_ptr<const host::dataview::Definition>> definitions_;
    SettlementEngine engine_;
    SettleOptions options_;
    std::string edition_;
};

}  // namespace settlement
