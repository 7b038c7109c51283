#include "settlement/st_w_stat_jxc_daysum.h"

#include "host/app/host.h"
#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/value/ascii.h"
#include "settlement/daily_switches.h"
#include "settlement/day_end_procedures.h"

namespace settlement {

using host::ui::Buttons;
using host::ui::EditMask;
using host::ui::Icon;

st_w_stat_jxc_daysum::st_w_stat_jxc_daysum(host::ui::Context& context)
    : SettlementDialog(context, kClassName, Form::Daily),
      uo_1(add<host::ui::Calendar>("uo_1")),
      cb_stat(add<host::ui::CommandButton>("cb_stat", "日结处理(&S)")),
      dw_pi(addHiddenGrid("dw_pi", "st_d_jxc_settle_pi")),
      dw_sm(addHiddenGrid("dw_sm", "st_d_jxc_settle_sm")),
      gb_2(add<host::ui::GroupBox>("gb_2", "参数选项")),
      cb_cancel(add<host::ui::CommandButton>("cb_cancel", "取消(&C)")),
      em_to(add<EditMask>("em_to", EditMask::Type::Date, "yyyy-mm-dd")),
      em_from(add<EditMask>("em_from", EditMask::Type::Date, "yyyy-mm-dd")),
      st_from(add<host::ui::StaticText>("st_from", "开始结算日期：")),
      st_this(add<host::ui::StaticText>("st_this", "终止结算日期：")),
      dw_pos(addHiddenGrid("dw_pos", "st_d_jxc_settle_pos_daysum")),
      cb_reset(add<host::ui::CommandButton>("cb_reset", "导出(&E)")),
      dw_befjxc(addHiddenGrid("dw_befjxc", "st_d_jxc_settle_jxcdaysum")),
      dw_1(addHiddenGrid("dw_1", "st_d_jxc_settle_cost")),
      dw_check(addHiddenGrid("dw_check", "st_d_jxc_settle_check")),
      gb_1(add<host::ui::GroupBox>("gb_1", "输入综合数据日结处理时间")),
      cbx_pos(add<host::ui::CheckBox>("cbx_pos", "预先做POS日结")) {
    setTitle("综合数据日结");
    setTag("综合数据日结");
    for (const char* name :
         {"em_intax", "st_tax", "cbx_in_tax", "rb_item", "rb_cost", "st_1", "em_saletax"})
        addOption(name, gb_2);
    dw_posdct_ = &addHiddenGrid("dw_posdct", "st_d_jxc_settle_posdct");
    dw_deploy_ = &addHiddenGrid("dw_deploy", "st_d_jxc_settle_deploy");
    dw_jxc_ = &addHiddenGrid("dw_jxc", "st_d_jxc_settle_jxcdaysum");

    // Rows of the layout: the range, the options, the calendar.
    gb_1.setGeometry({10, 10, 380, 16});
    st_from.setGeometry({20, 30, 100, 22});
    em_from.setGeometry({120, 30, 134, 22});
    cb_stat.setGeometry({300, 30, 96, 22});
    st_this.setGeometry({20, 60, 100, 22});
    em_to.setGeometry({120, 60, 134, 22});
    cb_cancel.setGeometry({300, 60, 96, 22});
    gb_2.setGeometry({10, 90, 380, 60});
    cbx_pos.setGeometry({20, 160, 200, 22});
    opt_.rb_cost->setGeometry({20, 100, 240, 20});
    opt_.rb_item->setGeometry({20, 122, 240, 20});
    opt_.cbx_in_tax->setGeometry({220, 160, 120, 22});
    opt_.st_tax->setGeometry({20, 190, 70, 22});
    opt_.em_intax->setGeometry({90, 190, 50, 22});
    opt_.st_1->setGeometry({160, 190, 70, 22});
    opt_.em_saletax->setGeometry({230, 190, 50, 22});
    uo_1.setGeometry({20, 220, 200, 120});
    cb_reset.setGeometry({300, 545, 96, 22});
    st_from.setEnabled(false);
    st_this.setEnabled(false);
    em_from.setSpin(true);
    em_to.setSpin(true);
    cb_reset.setVisible(false);
    cbx_pos.setChecked(true);
    cb_stat.setDefault(true);
    cb_cancel.setCancel(true);

    cb_stat.onClicked = [this] { cb_stat_clicked(); };
    cb_cancel.onClicked = [this] { close(); };
    cb_reset.onClicked = [this] { exportResult(*dw_jxc_); };
}

void st_w_stat_jxc_daysum::onOpen(const host::ui::Message&) {
    if (!host::app::openingGranted(*this)) {
        close();
        return;
    }
    const std::string today = context().clock().today().toString();
    em_from.setText(today);
    em_to.setText(today);
    f_opensave_var("open");
}

void st_w_stat_jxc_daysum::onActivate() {
    uo_1.setDate(context().clock().today());
}

int st_w_stat_jxc_daysum::f_getdate() {
    // The till's price differences are collected where the ini file asks
    // for the "pi_mbow" purchase form.
    const bool priceDifferences =
        context().hasIni() &&
        host::asciiLower(context().ini().read("app_env", "pisheet_specform", "")) == "pi_mbow";
    return takeRequest(
        RunRequest::daily(em_from.text(), em_to.text(), options(), edition(), priceDifferences));
}

int st_w_stat_jxc_daysum::f_pos_daysum() {
    host::db::Transaction& tx = context().sqlca();
    const host::DateTime now = context().clock().now();
    std::string stamp = now.date.toDayKey() + "/" + now.time.toString() + "/";
    if (context().hasHost()) {
        const auto& oper = host::app::Host::of(context()).gvar.operinfo;
        stamp += host::trimBlanks(oper.opername) + "(" + oper.operid + ")";
    }
    for (;;) {
        // Each attempt is one unit of work: committed, or rolled back whole
        // before the operator is asked anything.
        const host::Status done = runTillDayEnd(tx);
        if (!done) {
            // Busy reads as the busy text; anything else with the database's
            // code before its text.
            const std::string text =
                host::db::isBusyFailure(done)
                    ? done.message()
                    : kTillDayEndFailed + std::to_string(done.dbCode()) + ": " + done.message();
            if (messageBox(text, Icon::Question, Buttons::OKCancel, 1) == 2) {
                messageBox("本次日结失败!");
                return -1;
            }
            continue;
        }
        stamp += "/成功";
        if (context().hasHost())
            host::app::Host::of(context()).gfunc.pub_f_put_sysvar("Account_Date", stamp);
        return 1;
    }
}

void st_w_stat_jxc_daysum::cb_stat_clicked() {
    if (!ratesFit()) return;
    f_opensave_var("save");
    if (f_getdate() < 0) return;
    const std::string first = engine().request().range.firstDayText(),
                      last = engine().request().range.lastDayText();
    if (messageBox("是否要确认生成日结数据[期间：从" + first + " 到" + last + "]？", Icon::Question,
                   Buttons::YesNo, 1) != 1)
        return;
    // The stock lock and the follow-up procedure are decided before anything
    // is written; a variable that cannot be read stops the run.
    const host::Result<DailySwitches> switches = readDailySwitches(context().sqlca());
    if (!switches) {
        messageBox(switches.message(), Icon::StopSign);
        return;
    }
    SettlementEngine& e = engine();
    e.startRun();
    if (dw_jxc_->hasGrid()) dw_jxc_->grid().reset();
    // The day-end commits on its own before the run reads anything: the
    // run's one unit of work then sees the day sums it wrote.
    bool dayEndSkipped = false;
    if (cbx_pos.checked()) {
        if (switches->stockLocked) {
            messageBox("系统已“锁定”库存，不能做POS日结！", Icon::Exclamation);
            dayEndSkipped = true;
        } else if (f_pos_daysum() == -1) {
            return;
        }
    }

    // The collection, valuation and save of every day in the run's one unit
    // of work, from the first read to the commit: one moment of the database,
    // and a failure leaves the stored rows as they were. The unit has ended
    // when the run answers, before any message is shown, so no question
    // holds the database.
    const host::Status run =
        e.runDaily([this](const ResultBuffer&) { showResult(*dw_jxc_, true); });
    if (!run) return reportFailure(run);
    host::db::Transaction& tx = context().sqlca();

    if (switches->followUp) {
        // The day rows are saved; the procedure's own work is one unit of
        // its own, undone whole when it fails.
        const host::Status done = runDailyFollowUp(tx, first, last);
        if (!done) return reportFailure(done);
    }
    reportNullValues();
    // The closing message says when the till day-end was left out, and why.
    messageBox(dayEndSkipped ? kSavedWithoutDayEnd : kSavedMessage);
    cb_stat.setEnabled(false);
}

std::optional<host::Value> st_w_stat_jxc_daysum::variable(std::string_view name) const {
    const settle::DayRange& r = const_cast<st_w_stat_jxc_daysum*>(this)->engine().request().range;
    if (name == "idt_from") return host::Value(r.from());
    if (name == "idt_end") return host::Value(r.to());
    return std::nullopt;
}

}  // namespace settlement
