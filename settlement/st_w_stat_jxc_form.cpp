/*
 * The period settlement dialog "综合数据月结": it builds its controls, sets their layout and links the
 * handlers. When the dialog opens it checks the opening right and fills the period and dates from
 * today. Picking or typing a period proposes that period's month as the range. cb_stat turns the
 * fields into a run request with f_getdate, asks for confirmation and runs the engine. cb_1
 * deletes a settled period after confirmation, and cb_checkitem runs the item-code check over the
 * date range. variable() gives the host the period codes and the range of the request taken last.
 */
#include "settlement/st_w_stat_jxc_form.h"

#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/value/ascii.h"
#include "settle_core/period.h"
#include "settlement/check_flow_itemno.h"
#include "settlement/settled_periods.h"

namespace settlement {

using host::ui::Buttons;
using host::ui::EditMask;
using host::ui::Icon;

// Members are built in declaration order, so gb_parm already exists when the comma expressions for
// cb_1 and cb_checkitem add their option controls to it. Each of those expressions binds its
// reference to the button, its last operand.
st_w_stat_jxc_form::st_w_stat_jxc_form(host::ui::Context& context)
    : SettlementDialog(context, kClassName, Form::Period),
      uo_1(add<host::ui::Calendar>("uo_1")),
      cb_stat(add<host::ui::CommandButton>("cb_stat", "月结处理(&S)")),
      dw_pi(addHiddenGrid("dw_pi", "st_d_jxc_settle_pi")),
      dw_sm(addHiddenGrid("dw_sm", "st_d_jxc_settle_sm")),
      cb_cancel(add<host::ui::CommandButton>("cb_cancel", "取消(&C)")),
      dw_jxc(addHiddenGrid("dw_jxc", "st_d_jxc_settle_jxc")),
      dw_pos(addHiddenGrid("dw_pos", "st_d_jxc_settle_pos_daysum")),
      cb_reset(add<host::ui::CommandButton>("cb_reset", "导出(&E)")),
      dw_deploy(addHiddenGrid("dw_deploy", "st_d_jxc_settle_deploy")),
      dw_befjxc(addHiddenGrid("dw_befjxc", "st_d_jxc_settle_jxc")),
      dw_1(addHiddenGrid("dw_1", "st_d_jxc_settle_cost")),
      dw_check(addHiddenGrid("dw_check", "st_d_jxc_settle_check")),
      gb_operdate(add<host::ui::GroupBox>("gb_operdate", "综合数据月结处理期间设置：")),
      gb_parm(add<host::ui::GroupBox>("gb_parm", "月结参数设置")),
      em_to(add<EditMask>("em_to", EditMask::Type::Date, "yyyy-mm-dd")),
      em_from(add<EditMask>("em_from", EditMask::Type::Date, "yyyy-mm-dd")),
      ddlb_year(add<host::ui::DropDownListBox>("ddlb_year")),
      st_title(add<host::ui::StaticText>("st_title", "月结数据期间：")),
      st_from(add<host::ui::StaticText>("st_from", "开始结算日期：")),
      st_this(add<host::ui::StaticText>("st_this", "终止结算日期：")),
      cb_1((addOption("rb_cost", gb_parm), addOption("rb_item", gb_parm),
            addOption("cbx_in_tax", gb_parm), addOption("st_tax", gb_parm),
            addOption("em_intax", gb_parm),
            // Its own accelerator: "&C" is the cancel button's.
            add<host::ui::CommandButton>("cb_1", "删除期间(&D)"))),
      cb_checkitem((addOption("st_1", gb_parm), addOption("em_saletax", gb_parm),
                    add<host::ui::CommandButton>("cb_checkitem", "数据检查(&K)"))) {
    setTitle("综合数据月结");
    setTag("综合数据月结");
    // Only today's period is listed, so the box is editable: the operator can type any other
    // period.
    ddlb_year.setEditable(true);

    // Rows of the layout: the period and range, the options, the calendar.
    gb_operdate.setGeometry({10, 10, 380, 16});
    st_title.setGeometry({20, 30, 100, 22});
    ddlb_year.setGeometry({120, 30, 134, 22});
    cb_1.setGeometry({300, 30, 96, 22});
    st_from.setGeometry({20, 60, 100, 22});
    em_from.setGeometry({120, 60, 134, 22});
    cb_checkitem.setGeometry({300, 60, 96, 22});
    st_this.setGeometry({20, 90, 100, 22});
    em_to.setGeometry({120, 90, 134, 22});
    gb_parm.setGeometry({10, 120, 380, 60});
    opt_.rb_cost->setGeometry({20, 130, 240, 20});
    opt_.rb_item->setGeometry({20, 152, 240, 20});
    opt_.cbx_in_tax->setGeometry({20, 190, 120, 22});
    opt_.st_tax->setGeometry({20, 220, 70, 22});
    opt_.em_intax->setGeometry({90, 220, 50, 22});
    opt_.st_1->setGeometry({160, 220, 70, 22});
    opt_.em_saletax->setGeometry({230, 220, 50, 22});
    cb_stat.setGeometry({20, 250, 96, 22});
    cb_cancel.setGeometry({120, 250, 96, 22});
    uo_1.setGeometry({20, 280, 200, 120});
    // This button sits apart from the other rows and is hidden below, so the export runs only if
    // something makes it visible.
    cb_reset.setGeometry({300, 545, 96, 22});
    st_title.setEnabled(false);
    st_from.setEnabled(false);
    st_this.setEnabled(false);
    em_from.setSpin(true);
    em_to.setSpin(true);
    cb_reset.setVisible(false);
    cb_stat.setDefault(true);
    cb_cancel.setCancel(true);

    // Both typing and picking a period go through the same handler, so the range follows the box
    // either way.
    ddlb_year.onModified = [this] { ddlb_year_changed(); };
    ddlb_year.onSelectionChanged = [this](int) { ddlb_year_changed(); };
    cb_stat.onClicked = [this] { cb_stat_clicked(); };
    cb_1.onClicked = [this] { cb_1_clicked(); };
    cb_checkitem.onClicked = [this] { cb_checkitem_clicked(); };
    cb_cancel.onClicked = [this] { close(); };
    cb_reset.onClicked = [this] { exportResult(dw_jxc); };
}

void st_w_stat_jxc_form::onOpen(const host::ui::Message&) {
    // Without the right, the dialog closes before anything is filled in or read.
    if (!host::app::openingGranted(*this)) {
        close();
        return;
    }
    // Today comes from the context's clock, so the period, the dates and the calendar all use the
    // same day.
    const host::Date today = context().clock().today();
    ddlb_year.addItem(today.toPeriod());
    em_from.setText(today.toString());
    em_to.setText(today.toString());
    yearMonth_ = today.toPeriod();
    // This runs after the defaults from today are set.
    f_opensave_var("open");
}

void st_w_stat_jxc_form::onActivate() {
    uo_1.setDate(context().clock().today());
}

// Text that does not parse still becomes yearMonth_ (trimmed), but beforeMonth_ is cleared and the
// dates stay as they were.
void st_w_stat_jxc_form::ddlb_year_changed() {
    const auto period = settle::Period::parse(ddlb_year.text());
    yearMonth_ = period ? period->code() : host::trimBlanks(ddlb_year.text());
    beforeMonth_ = period ? period->previous().code() : std::string();
    // A period picked or typed proposes its month as the range; the operator
    // may still change either date (a period need not be a calendar month).
    if (period) {
        em_from.setText(period->month().firstDayText());
        em_to.setText(period->month().lastDayText());
    }
}

int st_w_stat_jxc_form::f_getdate() {
    if (takeRequest(RunRequest::forPeriod(ddlb_year.text(), em_from.text(), em_to.text(), options(),
                                          edition())) < 0)
        return -1;
    // The codes come from the request the engine took, not from the raw text, so they are the
    // parsed period's form.
    yearMonth_ = engine().request().periodCode();
    beforeMonth_ = engine().request().period->previous().code();
    return 1;
}

void st_w_stat_jxc_form::cb_stat_clicked() {
    // Nothing is saved or asked when the rates do not fit.
    if (!ratesFit()) return;
    // This runs before the dates are checked, so it also happens for a range that is then
    // rejected.
    f_opensave_var("save");
    if (f_getdate() < 0) return;
    SettlementEngine& e = engine();
    const settle::Period& period = *e.request().period;
    const host::Result<bool> settled = periodSettled(context().sqlca(), period);
    // A failed lookup stops the run; the operator is not asked whether to recompute.
    if (!settled) return reportFailure(settled.status());
    if (*settled && messageBox("期间[" + period.code() + "]的月结数据已经存在，是否重新计算！",
                               Icon::Question, Buttons::YesNo, 1) != 1)
        return;
    if (messageBox("是否确认进行月结处理？\n\n注意：系统月结时间需要一段时间，请不要中途中断，月结"
                   "完成后自动提示！",
                   Icon::Question, Buttons::YesNo, 1) != 1)
        return;
    // The run starts before the grid is cleared, and the grid is reset only when it has one.
    e.startRun();
    if (dw_jxc.hasGrid()) dw_jxc.grid().reset();
    // Passes, valuation, carry-forward and save in the run's one unit of
    // work, from the first read to the commit: one moment of the database,
    // and a failure leaves the stored rows as they were. The unit has ended
    // when the run answers, before any message.
    const host::Status run = e.runPeriod([this](const ResultBuffer&) { showResult(dw_jxc); });
    if (!run) return reportFailure(run);
    // Null values are reported only after a successful save.
    reportNullValues();
    messageBox(kSavedMessage);
    // After a successful run the button stays disabled, so this dialog does not run the same
    // settlement twice.
    cb_stat.setEnabled(false);
}

void st_w_stat_jxc_form::cb_1_clicked() {
    // The period as the run takes it; a text that is no period has no
    // settled rows, and the database is not asked.
    const auto period = settle::Period::parse(ddlb_year.text());
    // Text that does not parse is shown as typed in every message below.
    const std::string code = period ? period->code() : ddlb_year.text();
    auto failed = [this, &code](const host::Status& why) {
        messageBox("期间[ " + code + " ]的月结数据删除失败！\r\n错误信息：" + why.message(),
                   Icon::StopSign);
    };
    const host::Result<bool> settled =
        period ? periodSettled(context().sqlca(), *period) : host::Result<bool>(false);
    if (!settled) return failed(settled.status());
    // From here on the period parsed, because unparsed text gave false and returned above; the
    // dereferences of period below rely on this.
    if (!*settled) {
        messageBox("期间[ " + code + " ]的月结数据不存在！");
        return;
    }
    // Later periods took their opening balances from this one: the operator
    // is told which, and must confirm before they lose their base.
    const host::Result<std::vector<std::string>> later =
        periodsSettledAfter(context().sqlca(), *period);
    if (!later) return failed(later.status());
    std::string listed;
    // The later codes are joined with "、": two codes p1 and p2 give "p1、p2".
    for (const std::string& each : *later) listed += (listed.empty() ? "" : "、") + each;
    // Here the default answer is the second button, unlike the other confirmations, because
    // deleting would take away the later periods' opening balances.
    if (!listed.empty() &&
        messageBox(
            "期间[ " + code + " ]之后的期间[ " + listed +
                " ]已经月结，其期初数据取自此期间。\n\n删除后这些期间必须重新月结，是否仍要删除？",
            Icon::Exclamation, Buttons::YesNo, 2) != 1)
        return;
    // This confirmation is asked even when no later period exists.
    if (messageBox("您是否确认删除期间[ " + code +
                       " ]"
                       "的月结数据？\n\n注意：如果删除此期间月结数据，则请对于此期间之后所做的月结"
                       "数据重新做月结处理！",
                   Icon::Question, Buttons::YesNo, 1) != 1)
        return;
    // The deletion's unit has ended when it answers, before any message.
    if (host::Status deleted = deleteSettledPeriod(context().sqlca(), *period); !deleted)
        return failed(deleted);
    messageBox("期间[ " + code + " ]的月结数据删除成功！");
}

void st_w_stat_jxc_form::cb_checkitem_clicked() {
    if (messageBox(
            "系统提示：\r\n\n1、正常情况下不需要执行此检查\r\n2、如果您的“商品编码”中无英文字符也不"
            "需要执行此检查\r\n3、"
            "如果您在执行“综合日结/"
            "月结”中无特定的错误也不需要执行此检查\r\n4、请在供应商确认的情况下执行此检查\r\n\n"
            "是否确认执行数据检查？",
            Icon::Exclamation, Buttons::YesNo, 1) != 1)
        return;
    // The dates are read here directly, not through f_getdate, so the period field plays no part
    // and the order of the two days is not checked.
    auto from = host::Date::parse(em_from.text());
    auto to = host::Date::parse(em_to.text());
    if (!from || !to) {
        messageBox(kBadDateMessage, Icon::Exclamation);
        return;
    }
    // The check covers whole days, from midnight of the first to 23:59:59 of the last.
    f_check_flow_itemno(*this, host::DateTime{*from, {0, 0, 0}}, host::DateTime{*to, {23, 59, 59}});
}

std::optional<host::Value> st_w_stat_jxc_form::variable(std::string_view name) const {
    // The range is the request taken last, not the fields' current text. The const_cast is there
    // because engine() is not const.
    const settle::DayRange& r = const_cast<st_w_stat_jxc_form*>(this)->engine().request().range;
    if (name == "is_yearmonth") return host::Value(yearMonth_);
    if (name == "is_bef_month") return host::Value(beforeMonth_);
    if (name == "idt_from") return host::Value(r.from());
    if (name == "idt_end") return host::Value(r.to());
    // Any other name gives nullopt.
    return std::nullopt;
}

}  // namespace settlement
