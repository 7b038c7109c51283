#include "supplier/st_w_sup_jxc_form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/app/host.h"
#include "host/app/sheet_setup.h"
#include "host/app/supcust_choose.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/ui/busy_scope.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/ui/popup_menu.h"
#include "host/value/ascii.h"
#include "host/value/sql_literal.h"
#include "settle_core/run_port.h"
#include "settle_core/tax.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_texts.h"
#include "supplier/sup_window_texts.h"

namespace supplier {

using host::Value;
using host::ui::Icon;

namespace {

// A failure message with its reason under it (the database's text, or that
// the database is busy and the command can be repeated).
std::string failureText(const char* message, const std::string& reason) {
    return reason.empty() ? std::string(message) : std::string(message) + "\n\n" + reason;
}

std::string withThousands(long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

st_w_sup_jxc_form::st_w_sup_jxc_form(host::ui::Context& context)
    : host::ui::Window(context, kClassName),
      cb_stat(add<host::ui::CommandButton>("cb_stat", "结算处理(&S)")),
      cb_query(add<host::ui::CommandButton>("cb_query", "数据查询(&Q)")),
      cb_del(add<host::ui::CommandButton>("cb_del", "结算删除(&D)")),
      cb_exec(add<host::ui::CommandButton>("cb_exec", "设置选项(&O)")),
      cb_print(add<host::ui::CommandButton>("cb_print", "数据导出(&E)")),
      cb_preview(add<host::ui::CommandButton>("cb_preview", "打印预览(&V)")),
      cb_exit(add<host::ui::CommandButton>("cb_exit", "退出(&X)")),
      cb_reset(add<host::ui::CommandButton>("cb_reset", "导出(&E)")),
      gb_1(add<host::ui::GroupBox>("gb_1", "选择需结算的供应商")),
      st_cls(add<host::ui::StaticText>("st_cls", "供应商：")),
      em_supno(add<host::ui::SingleLineEdit>("em_supno")),
      em_supname(add<host::ui::SingleLineEdit>("em_supname")),
      pb_sup(add<host::ui::PictureButton>("pb_sup", "", "bitmap\\select.bmp")),
      st_addr(add<host::ui::StaticText>("st_addr", "地  址：")),
      em_addr(add<host::ui::SingleLineEdit>("em_addr")),
      st_man(add<host::ui::StaticText>("st_man", "联系人：")),
      em_man(add<host::ui::SingleLineEdit>("em_man")),
      st_tel(add<host::ui::StaticText>("st_tel", "电话：")),
      em_tel(add<host::ui::SingleLineEdit>("em_tel")),
      cbx_allsup(add<host::ui::CheckBox>("cbx_allsup", "所有供应商(&A)")),
      cbx_adjust(add<host::ui::CheckBox>("cbx_adjust", "以调进价或最新进价结算(&T)")),
      cbx_pi(add<host::ui::CheckBox>("cbx_pi", "不结算验收销售单中价格为零")),
      gb_2(add<host::ui::GroupBox>("gb_2", "设置结算的期间")),
      st_title(add<host::ui::StaticText>("st_title", "结 算 期 间：")),
      ddlb_year(add<host::ui::DropDownListBox>("ddlb_year")),
      st_from(add<host::ui::StaticText>("st_from", "上次结算日期：")),
      em_from(add<host::ui::EditMask>("em_from", host::ui::EditMask::Type::Date, "yyyy-mm-dd")),
      st_this(add<host::ui::StaticText>("st_this", "本次结算日期：")),
      em_to(add<host::ui::EditMask>("em_to", host::ui::EditMask::Type::Date, "yyyy-mm-dd")),
      st_tax(add<host::ui::StaticText>("st_tax", "毛利税率：")),
      em_tax(add<host::ui::EditMask>("em_tax", host::ui::EditMask::Type::Number, "##%")),
      gb_3(add<host::ui::GroupBox>("gb_3", "一品多商时销售分配原则")),
      rb_avg(add<host::ui::RadioButton>("rb_avg", "平均分配原则")),
      rb_pi(add<host::ui::RadioButton>("rb_pi", "进货占比原则")),
      rb_low(add<host::ui::RadioButton>("rb_low", "低价优先原则")),
      rb_fifo(add<host::ui::RadioButton>("rb_fifo", "先进先出原则")),
      dw_jxc(add<host::ui::GridControl>("dw_jxc")),
      uo_statusbar(add<host::ui::StatusBar>("uo_statusbar")),
      dw_sup(add<host::ui::GridControl>("dw_sup")),
      dw_reporttitle(add<host::ui::GridControl>("dw_reporttitle")) {
    setTitle(texts::kTitle);
    layOut();
    connectEvents();
}

void st_w_sup_jxc_form::layOut() {
    // Button bar along the top; the exit button after a gap.
    const std::pair<host::ui::CommandButton*, int> bar[] = {
        {&cb_stat, 10},   {&cb_query, 120},   {&cb_del, 230}, {&cb_exec, 370},
        {&cb_print, 480}, {&cb_preview, 590}, {&cb_exit, 900}};
    for (const auto& [b, bx] : bar) b->setGeometry({bx, 8, 104, 30});
    cb_reset.setVisible(false);
    cb_reset.setGeometry({10, 8, 104, 30});
    // Three group boxes side by side: supplier, period, allocation.
    gb_1.setGeometry({8, 48, 500, 134});
    cbx_allsup.setGeometry({300, 46, 140, 20});
    st_cls.setGeometry({18, 74, 70, 22});
    em_supno.setGeometry({90, 72, 80, 24});
    em_supname.setGeometry({174, 72, 290, 24});
    pb_sup.setGeometry({468, 72, 30, 24});
    st_addr.setGeometry({18, 104, 70, 22});
    em_addr.setGeometry({90, 102, 408, 24});
    st_man.setGeometry({18, 134, 70, 22});
    em_man.setGeometry({90, 132, 120, 24});
    // The telephone fields are hidden; the options take their place.
    st_tel.setGeometry({220, 134, 50, 22});
    em_tel.setGeometry({272, 132, 120, 24});
    st_tel.setVisible(false);
    em_tel.setVisible(false);
    cbx_adjust.setGeometry({222, 132, 276, 22});
    cbx_pi.setGeometry({222, 156, 276, 22});
    gb_2.setGeometry({516, 48, 290, 134});
    st_title.setGeometry({526, 74, 110, 22});
    ddlb_year.setGeometry({638, 72, 158, 24});
    ddlb_year.setEditable(true);
    st_from.setGeometry({526, 104, 110, 22});
    em_from.setGeometry({638, 102, 158, 24});
    em_from.setSpin(true);
    st_this.setGeometry({526, 134, 110, 22});
    em_to.setGeometry({638, 132, 158, 24});
    em_to.setSpin(true);
    st_tax.setGeometry({526, 158, 80, 22});
    em_tax.setGeometry({638, 156, 60, 24});
    st_tax.setVisible(false);
    em_tax.setVisible(false);
    em_tax.setSpin(true);
    em_tax.setText("17");
    gb_3.setGeometry({814, 48, 200, 134});
    int y = 72;
    for (host::ui::RadioButton* r : {&rb_avg, &rb_pi, &rb_low, &rb_fifo}) {
        gb_3.addButton(*r);
        r->setGeometry({830, y, 176, 24});
        y += 26;
    }
    rb_fifo.setChecked(true);
    // The result grid and the status bar under it.
    dw_jxc.setGeometry({8, 190, 1006, 420});
    uo_statusbar.setGeometry({0, 616, 1022, 22});
    dw_sup.setVisible(false);
    dw_reporttitle.setVisible(false);
    int tab = 1;
    for (host::ui::Control* c : std::vector<host::ui::Control*>{
             &em_supno, &em_supname, &pb_sup, &em_addr, &em_man,   &em_tel,     &ddlb_year,
             &em_from,  &em_to,      &rb_avg, &rb_pi,   &rb_low,   &rb_fifo,    &dw_jxc,
             &cb_stat,  &cb_query,   &cb_del, &cb_exec, &cb_print, &cb_preview, &cb_exit})
        c->setTabOrder(tab++);
}

void st_w_sup_jxc_form::connectEvents() {
    cb_stat.onClicked = [this] { cb_stat_clicked(); };
    cb_query.onClicked = [this] { cb_query_clicked(); };
    cb_del.onClicked = [this] { cb_del_clicked(); };
    cb_exec.onClicked = [this] { cb_exec_clicked(); };
    cb_print.onClicked = [this] { cb_print_clicked(false); };
    cb_reset.onClicked = [this] { cb_print_clicked(true); };
    cb_preview.onClicked = [this] { cb_preview_clicked(); };
    cb_exit.onClicked = [this] { close(); };
    pb_sup.onClicked = [this] { pb_sup_clicked(); };
    cbx_allsup.onClicked = [this] { cbx_allsup_clicked(); };
    ddlb_year.onModified = [this] { ddlb_year_changed(); };
    ddlb_year.onSelectionChanged = [this](int) { ddlb_year_changed(); };
    em_supno.onModified = [this] { searchField(em_supno, 0); };
    em_supname.onModified = [this] { searchField(em_supname, 1); };
    em_addr.onModified = [this] { searchField(em_addr, 2); };
    em_man.onModified = [this] { searchField(em_man, 3); };
    em_tel.onModified = [this] { searchField(em_tel, 4); };
    dw_jxc.onRButtonDown = [this](long, const std::string&) { return dw_jxc_rbuttondown(); };
    events().on("ue_print", [this] { cb_preview_clicked(); });
    // The host's sort, find and filter dialogs work on the result grid.
    events().on("ue_sort", [this] { host::app::openGridDialog(*this, "pub_w_dw_sort", dw_jxc); });
    events().on("ue_query", [this] { host::app::openGridDialog(*this, "pub_w_dw_find", dw_jxc); });
    events().on("ue_filter",
                [this] { host::app::openGridDialog(*this, "pub_w_dw_filter", dw_jxc); });
}

void st_w_sup_jxc_form::onOpen(const host::ui::Message& param) {
    if (!dw_jxc.setDefinition(kResultView)) throw std::logic_error("st_d_sup_fifo is missing");
    dw_reporttitle.setDefinition("pub_dw_dummy");
    dw_jxc.setReadOnly(true);
    if (host::app::Host::of(context()).wf_oper_grant(kClassName, 1) == 0) return;
    const host::Date today = context().clock().today();
    const std::string period = today.toPeriod();
    ddlb_year.addItem(period);
    ddlb_year.selectItem(1);
    ddlb_year.setText(period);
    em_from.setText(host::Date{today.year, today.month, 1}.toString());
    em_to.setText(today.toString());
    is_yearmonth = period;
    f_bef_month(is_yearmonth);
    host::db::Transaction& sqlca = context().sqlca();
    Value count = sqlca.selectValue(
        "SELECT count(*) FROM sys_t_sheet_master_info WHERE main_name = :owner AND template_name = "
        ":name "
        "AND type_flag = '2'",
        {{"owner", Value(kTemplateOwner)}, {"name", Value(kTemplateName)}});
    if (sqlca.sqlcode() == host::db::kSqlOk && count.toInteger().value_or(0) > 0)
        f_dw_setup(kTemplateOwner, kTemplateOwner, kTemplateName);
    uo_statusbar.setPartCount(2);
    uo_statusbar.setPartWidth(1, 620);
    uo_statusbar.setPartText(1, texts::kStatusText);
    uo_statusbar.setPartText(2, texts::kCount);
    std::string way =
        context().hasIni() ? context().ini().read("app_env", "Sup_dxway", "avg") : "avg";
    switch (principleFromKey(host::asciiLower(way))) {
        case Principle::Avg:
            rb_avg.setChecked(true);
            break;
        case Principle::Pi:
            rb_pi.setChecked(true);
            break;
        case Principle::Low:
            rb_low.setChecked(true);
            break;
        case Principle::Fifo:
            rb_fifo.setChecked(true);
            break;
    }
    ib_opened_ = true;
    // A supplier number given by the opener is chosen at once and its stored
    // result of the current period shown.
    const std::string supNo = host::trimBlanks(param.stringParm);
    if (!supNo.empty() && takeSupplier(supNo)) retrieveResult();
}

long st_w_sup_jxc_form::onCloseQuery() {
    // Only a window that opened fully stores its option.
    if (ib_opened_ && context().hasIni())
        context().ini().write("app_env", "Sup_dxway", principleKey(principle()));
    return 0;
}

void st_w_sup_jxc_form::onResize(int width, int height) {
    dw_jxc.setGeometry({dw_jxc.geometry().x, dw_jxc.geometry().y, std::max(100, width - 16),
                        std::max(60, height - dw_jxc.geometry().y - 30)});
    uo_statusbar.setGeometry({0, height - 22, width, 22});
}

Principle st_w_sup_jxc_form::principle() const {
    if (rb_avg.checked()) return Principle::Avg;
    if (rb_pi.checked()) return Principle::Pi;
    if (rb_low.checked()) return Principle::Low;
    return Principle::Fifo;
}

SupOptions st_w_sup_jxc_form::options() const {
    SupOptions o;
    o.cbx_pi = cbx_pi.checked();
    o.cbx_adjust = cbx_adjust.checked();
    o.principle = principle();
    const auto percent = em_tax.value().toDecimal();
    o.taxRate = percent ? settle::rateFromPercent(*percent) : std::nullopt;
    return o;
}

int st_w_sup_jxc_form::f_bef_month(std::string_view as_ym) {
    const auto period = settle::Period::parse(as_ym);
    is_bef_month = period ? period->previous().code() : std::string();
    return 1;
}

std::optional<settle::Period> st_w_sup_jxc_form::f_getdate() {
    auto p = readPeriod(ddlb_year.text(), em_from.text(), em_to.text());
    if (!p) {
        messageBox(p.message());
        return std::nullopt;
    }
    is_yearmonth = p->code();
    is_bef_month = p->previous().code();
    return *p;
}

void st_w_sup_jxc_form::ddlb_year_changed() {
    is_yearmonth = ddlb_year.text();
    f_bef_month(is_yearmonth);
}

void st_w_sup_jxc_form::cbx_allsup_clicked() {
    const bool on = !cbx_allsup.checked();
    for (host::ui::Control* c : std::vector<host::ui::Control*>{
             &em_addr, &em_tel, &em_supno, &em_supname, &em_tax, &em_man, &pb_sup})
        c->setEnabled(on);
}

bool st_w_sup_jxc_form::takeSupplier(const std::string& supNo, bool proposeStart) {
    std::vector<Value> row;
    int rc = context().sqlca().selectInto(
        "SELECT supcust_no, sup_name, sup_man, sup_addr, sup_tel, other3 FROM bi_t_supcust_info "
        "WHERE supcust_no = :no AND supcust_flag = 'S'",
        {{"no", Value(supNo)}}, row);
    if (rc != 0) return false;
    is_supno = row[0].toString();
    em_supno.setText(is_supno);
    em_supname.setText(row[1].toString());
    em_man.setText(row[2].toString());
    em_addr.setText(row[3].toString());
    em_tel.setText(row[4].toString());
    if (!proposeStart) return true;
    // The range starts the day after the last settlement, or on the first of
    // the month before this one for a supplier never settled.
    const host::Date today = context().clock().today();
    std::optional<host::Date> last = host::Date::parse(host::trimBlanks(row[5].toString()));
    host::Date from =
        last ? last->addDays(1) : host::Date{today.year, today.month, 1}.addMonths(-1);
    em_from.setText(insidePeriod(from, false).toString());
    return true;
}

host::Date st_w_sup_jxc_form::insidePeriod(host::Date date, bool last) const {
    const auto period = settle::Period::parse(is_yearmonth);
    if (!period) return date;
    const host::Date first = period->month().firstDay(), end = period->month().lastDay();
    if (date < first || date > end) return last ? end : first;
    return date;
}

void st_w_sup_jxc_form::pb_sup_clicked() {
    host::ui::Message param;
    param.objectParm = host::app::SupcustChooseRequest{"供应商", "S", "supcust_no"};
    Value answer = context().ui().openDialog(host::app::kSupcustChooseDialog, param);
    const std::string text = answer.toString();
    if (text.empty()) return;
    const std::string code = host::app::Host::of(context()).gfunc.pub_f_xsubs(text, "^", 1);
    dw_jxc.grid().reset();
    cb_stat.setEnabled(true);
    takeSupplier(code);
}

void st_w_sup_jxc_form::searchField(host::ui::SingleLineEdit& field, int position) {
    std::string text = host::trimBlanks(field.text());
    if (text.empty()) return;
    std::string args[5];
    args[position] = text;
    f_sup_set(args[0], args[1], args[2], args[3], args[4]);
}

int st_w_sup_jxc_form::f_sup_set(const std::string& as_supno, const std::string& as_supname,
                                 const std::string& as_addr, const std::string& as_man,
                                 const std::string& as_tel) {
    dw_jxc.grid().reset();
    cb_stat.setEnabled(true);
    const std::string patterns[5] = {as_supno + "%", as_supname + "%", as_addr + "%", as_man + "%",
                                     as_tel + "%"};
    const char* where =
        " FROM bi_t_supcust_info WHERE supcust_flag = 'S' AND supcust_no LIKE {0} AND sup_name "
        "LIKE {1} "
        "AND (sup_addr LIKE {2} OR sup_addr IS NULL) AND (sup_man LIKE {3} OR sup_man IS NULL) "
        "AND (sup_tel LIKE {4} OR sup_tel IS NULL)";
    auto build = [&](bool literal) {
        std::string sql = where;
        for (int i = 0; i < 5; ++i) {
            std::string mark = "{" + std::to_string(i) + "}";
            sql.replace(sql.find(mark), mark.size(),
                        literal ? host::sqlLiteral(patterns[i]) : ":p" + std::to_string(i));
        }
        return sql;
    };
    host::db::Params params;
    for (int i = 0; i < 5; ++i) params.emplace_back("p" + std::to_string(i), Value(patterns[i]));
    host::db::Transaction& sqlca = context().sqlca();
    Value count = sqlca.selectValue("SELECT count(*)" + build(false), params);
    const int64_t n = sqlca.sqlcode() == host::db::kSqlOk ? count.toInteger().value_or(0) : 0;
    std::string chosen;
    if (n == 0) {
        for (host::ui::SingleLineEdit* e : {&em_supno, &em_supname, &em_man, &em_addr, &em_tel})
            e->setText("");
        // Nothing found: no supplier stays chosen and the run stays off.
        is_supno.clear();
        cb_stat.setEnabled(false);
        messageBox(texts::kNoSupplierFound);
        return 0;
    }
    if (n == 1) {
        Value no = sqlca.selectValue("SELECT supcust_no" + build(false), params);
        chosen = no.toString();
    } else {
        host::app::Functions& gfunc = host::app::Host::of(context()).gfunc;
        gfunc.pub_f_choose_code(
            "通用选择", "grid",
            "SELECT supcust_no, sup_name, sup_addr, zip, sup_tel, sup_fax" + build(true),
            "supcust_no", "supcust_name", "N", "", "");
        const std::string answer = host::app::Host::of(context()).message.stringParm;
        if (answer.empty()) return 0;
        chosen = gfunc.pub_f_xsubs(answer, "^", 1);
    }
    return takeSupplier(chosen) ? 1 : 0;
}

void st_w_sup_jxc_form::f_sup_reset() {
    // The range proposed for the next supplier lies inside the chosen period,
    // so the next run is not refused for a range the operator did not type.
    const host::Date today = context().clock().today();
    em_from.setText(insidePeriod(host::Date{today.year, today.month, 1}, false).toString());
    em_to.setText(insidePeriod(today, true).toString());
    for (host::ui::SingleLineEdit* e : {&em_supno, &em_supname, &em_tel, &em_man}) e->setText("");
    // The tax rate keeps its value: an empty field would change the profit.
    is_supno.clear();
}

long st_w_sup_jxc_form::retrieveResult() {
    long rows = dw_jxc.grid().retrieve({Value(is_supno), Value(is_yearmonth)});
    showCount(rows < 0 ? 0 : rows);
    return rows;
}

void st_w_sup_jxc_form::showCount(long rows) {
    uo_statusbar.setPartText(2, texts::kCount + withThousands(rows));
}

void st_w_sup_jxc_form::cb_stat_clicked() {
    if (cbx_allsup.checked()) {
        f_allsup_process();
        return;
    }
    if (is_supno.empty()) {
        messageBox(texts::kNoSupplierRun);
        return;
    }
    if (is_yearmonth.empty()) {
        messageBox(texts::kBadPeriod);
        return;
    }
    // The question names the supplier that is settled, whatever the fields
    // show (the field's name when the name cannot be read).
    Value name = context().sqlca().selectValue(
        "SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :no", {{"no", Value(is_supno)}});
    if (context().sqlca().sqlcode() == host::db::kSqlFailed) name = Value(em_supname.text());
    std::string question = "是否要确认生成供应商“" + is_supno + "--" + name.toString() + "”的[" +
                           is_yearmonth + "]的进销存结算数据？" + texts::kRunNote;
    if (messageBox(question, Icon::Exclamation, host::ui::Buttons::YesNo, 1) != 1) return;
    auto period = f_getdate();
    if (!period) return;
    dw_jxc.grid().reset();
    SupResults results;
    settle::UiRunPort port(context());
    SupEngine engine(context().sqlca(), sourceDefinitions(), &port);
    if (host::Status run = engine.runOne(*period, options(), is_supno, results); !run) {
        messageBox(failureText(texts::kProcessFailed, run.message()));
        return;
    }
    retrieveResult();
    // Sales shared to parties no run can store are named before the question.
    const std::string note = unstoredNote(engine.unstored());
    const std::string closing = note.empty() ? std::string(texts::kSavedContinue)
                                             : std::string(texts::kSaved) + "\n\n" + note + "\n\n" +
                                                   texts::kContinueQuestion;
    if (messageBox(closing, Icon::Exclamation, host::ui::Buttons::YesNo, 1) == 1)
        f_sup_reset();
    else
        cb_stat.setEnabled(false);
}

void st_w_sup_jxc_form::f_allsup_process() {
    if (is_yearmonth.empty()) {
        messageBox(texts::kBadPeriod);
        return;
    }
    std::string question =
        "是否要确认生成“所有”供应商的[" + is_yearmonth + "]的进销存结算数据？" + texts::kAllRunNote;
    if (messageBox(question, Icon::Exclamation, host::ui::Buttons::YesNo, 1) != 1) return;
    auto period = f_getdate();
    if (!period) return;
    if (!dw_sup.hasGrid() && !dw_sup.setDefinition(kSupplierView)) {
        messageBox(texts::kProcessFailed);
        return;
    }
    const long count = dw_sup.grid().retrieve();
    if (count < 0) {
        // A supplier list that cannot be read is a failure, never a success.
        messageBox(failureText(
            texts::kProcessFailed,
            host::db::databaseFailure(context().sqlca(), texts::kDatabaseBusy).message()));
        return;
    }
    dw_jxc.grid().reset();
    std::vector<std::string> order;
    for (long i = 1; i <= count; ++i) order.push_back(dw_sup.grid().getItemString(i, "supcust_no"));
    SupResults results;
    settle::UiRunPort port(context());
    SupEngine engine(context().sqlca(), sourceDefinitions(), &port);
    const host::Status run = engine.runAll(
        *period, options(), order, results,
        [this](size_t place, size_t total, const std::string& supNo) {
            is_supno = supNo;
            uo_statusbar.setPartText(1, "正在进行供应商‘" + supNo + "’(" + std::to_string(place) +
                                            "/" + std::to_string(total) + ")的进销存结算......");
        });
    if (!run) {
        uo_statusbar.setPartText(1, texts::kStatusText);
        messageBox(failureText(texts::kProcessFailed, run.message()));
        return;
    }
    // The status bar keeps the last supplier's progress text; the grid shows
    // that supplier's saved rows, its fields name it.
    if (!order.empty() && takeSupplier(is_supno, false)) retrieveResult();
    const std::string note = unstoredNote(engine.unstored());
    messageBox(note.empty() ? std::string(texts::kAllDone)
                            : std::string(texts::kAllDone) + "\n\n" + note);
    cb_stat.setEnabled(false);
}

void st_w_sup_jxc_form::cb_query_clicked() {
    if (is_supno.empty()) {
        messageBox(texts::kNoSupplierQuery);
        return;
    }
    if (is_yearmonth.empty()) {
        messageBox(texts::kBadPeriod);
        return;
    }
    retrieveResult();
}

void st_w_sup_jxc_form::cb_del_clicked() {
    host::db::Transaction& sqlca = context().sqlca();
    // The period as the run takes it: blanks trimmed, "yyyymm" or refused.
    const auto period = settle::Period::parse(is_yearmonth);
    const std::string ym = period ? period->code() : host::trimBlanks(is_yearmonth);
    const bool all = cbx_allsup.checked();
    if (!all && is_supno.empty()) {
        messageBox(texts::kNoSupplierDelete);
        return;
    }
    if (!period) {
        messageBox(texts::kBadPeriod);
        return;
    }
    const std::string q =
        all ? "是否要确认删除“所有”供应商的[" + ym + "]期间的进销存结算数据？" + texts::kDeleteNote
            : "是否要确认删除供应商[" + is_supno + "]的[" + ym + "]期间的进销存结算数据？" +
                  texts::kDeleteNote;
    if (messageBox(q, Icon::Exclamation, host::ui::Buttons::YesNo, 1) != 1) return;
    bool done = false;
    {
        host::db::UnitOfWork unit(sqlca);
        if (unit.started()) {
            const int rc =
                all ? sqlca.execute("DELETE FROM ic_t_fifo WHERE issue_date = :ym",
                                    {{"ym", Value(ym)}})
                    : sqlca.execute(
                          "DELETE FROM ic_t_fifo WHERE issue_date = :ym AND sup_no = :sup",
                          {{"ym", Value(ym)}, {"sup", Value(is_supno)}});
            // Deleting rows that are not there is not an error.
            done = rc == 0 && unit.commit().ok();
        }
    }
    if (done) {
        messageBox(texts::kDeleted);
        dw_jxc.grid().reset();
    } else {
        messageBox(failureText(texts::kDeleteFailed,
                               host::db::databaseFailure(sqlca, texts::kDatabaseBusy).message()));
    }
}

int st_w_sup_jxc_form::f_dw_setup(const std::string&, const std::string& as_owner,
                                  const std::string& as_template) {
    is_master_modi_str.clear();
    is_detail_modi_str.clear();
    auto cur = context().sqlca().declare(
        "SELECT column_code, head_name, display_flag, width, head_code, x FROM "
        "sys_t_sheet_detail_info "
        "WHERE main_name = :owner AND template_name = :name AND masterdetail_flag = '0' ORDER BY "
        "order_no");
    if (cur.open({{"owner", Value(as_owner)}, {"name", Value(as_template)}}) != host::db::kSqlOk)
        return 1;
    host::dataview::ResultGrid& grid = dw_jxc.grid();
    std::vector<Value> row;
    while (cur.fetch(row) == host::db::kSqlOk) {
        const std::string col = host::trimBlanks(row[0].toString());
        if (col.empty() || grid.columnIndex(col) < 0) continue;
        // Every text is a quoted literal: a heading with a quote stays a heading.
        const std::string visible = host::expr::quoteLiteral(row[2].toString() == "0" ? "0" : "1");
        std::string modi = col + ".visible=" + visible;
        // The horizontal position: the grid shows its columns by it. A
        // template written before positions were kept has none.
        std::string at;
        if (auto x = row[5].toInteger()) {
            at = host::expr::quoteLiteral(std::to_string(*x));
            modi += " " + col + ".x=" + at;
        }
        std::string width;
        if (auto w = row[3].toInteger(); w && *w > 0) {
            width = host::expr::quoteLiteral(std::to_string(*w));
            modi += " " + col + ".width=" + width;
        }
        // The heading object the template names, else the column's own.
        std::string head = host::trimBlanks(row[4].toString());
        if (head.empty()) head = col + "_t";
        const bool hasHead = grid.describe(head + ".text") != "!";
        if (hasHead && !at.empty()) modi += " " + head + ".x=" + at;
        if (!row[1].isNull() && hasHead)
            modi += " " + head + ".text=" + host::expr::quoteLiteral(row[1].toString());
        if (!grid.modify(modi).empty()) continue;
        // The preview's form, grouped by property.
        std::string preview = col + ".visible=" + visible + " ";
        if (hasHead) preview += head + ".visible=" + visible + " ";
        if (!at.empty()) {
            preview += col + ".x=" + at + " ";
            if (hasHead) preview += head + ".x=" + at + " ";
        }
        if (!width.empty()) {
            preview += col + ".width=" + width + " ";
            if (hasHead) preview += head + ".width=" + width + " ";
        }
        if (!row[1].isNull() && hasHead)
            preview += head + ".text=" + host::expr::quoteLiteral(row[1].toString()) + " ";
        is_master_modi_str += preview;
    }
    cur.close();
    return 1;
}

long st_w_sup_jxc_form::dw_jxc_rbuttondown() {
    // The host's edit menu: its browsing items work on the result grid; the
    // window has nothing to print, insert, delete or save from it.
    host::ui::PopupMenu menu;
    menu.addItem("m_query", "查找(&F)");
    menu.addItem("m_filter", "过滤(&L)");
    menu.addItem("m_sort", "排序(&S)");
    menu.addSeparator();
    menu.addItem("m_print", "打印(&P)", false);
    menu.addItem("m_preview", "打印预览(&V)", false);
    menu.addItem("m_insert", "插入行(&I)", false);
    menu.addItem("m_delete", "删除行(&D)", false);
    menu.addItem("m_update", "保存(&U)", false);
    menu.show(context().ui());
    const std::string& chosen = menu.chosenName();
    if (chosen == "m_query") host::app::openGridDialog(*this, "pub_w_dw_find", dw_jxc);
    if (chosen == "m_filter") host::app::openGridDialog(*this, "pub_w_dw_filter", dw_jxc);
    if (chosen == "m_sort") host::app::openGridDialog(*this, "pub_w_dw_sort", dw_jxc);
    return 0;
}

std::string st_w_sup_jxc_form::previewHeading() const {
    std::string heading =
        is_supno.empty() ? title() : "[" + em_supno.text() + "]" + em_supname.text();
    // The period and the settled range of the rows shown.
    std::string period = "结算期间：" + host::trimBlanks(is_yearmonth);
    host::dataview::ResultGrid& grid = dw_jxc.grid();
    if (grid.rowCount() > 0) {
        const std::string from = grid.getItemString(1, "start_date");
        const std::string to = grid.getItemString(1, "end_date");
        if (!from.empty() && !to.empty()) period += "（" + from + " 至 " + to + "）";
    }
    return heading + "\n" + period;
}

void st_w_sup_jxc_form::cb_exec_clicked() {
    host::app::pub_s_sheet_setup setup;
    setup.sheetname = kTemplateOwner;
    setup.tempname = kTemplateName;
    setup.dw_1 = &dw_jxc;
    setup.dw_2 = &dw_reporttitle;
    setup.is_type = "单据";
    if (host::app::openSheetSetup(*this, setup) == "1")
        f_dw_setup(kTemplateOwner, kTemplateOwner, kTemplateName);
}

void st_w_sup_jxc_form::cb_print_clicked(bool second) {
    // The rows without headings. 数据导出 offers what the report screen's
    // exports offer: a workbook, CSV in UTF-8 (marked as such, so that a
    // spreadsheet program reads the Chinese texts) and CSV in GBK; the hidden
    // second export writes tab-separated text.
    using host::dataview::SaveAsFormat;
    host::dataview::SaveAsFormat format = SaveAsFormat::Text;
    std::optional<std::string> path;
    if (second) {
        path = context().ui().fileSaveDialog(texts::kTitle, texts::kTitle, texts::kTextFilter);
    } else {
        const auto chosen =
            context().ui().fileSaveChoice(texts::kTitle, texts::kTitle, texts::kExportFilter);
        if (chosen) {
            path = chosen->path;
            static constexpr SaveAsFormat kFormats[] = {SaveAsFormat::Xlsx, SaveAsFormat::Csv,
                                                        SaveAsFormat::CsvGbk};
            format = kFormats[std::clamp(chosen->type, 0, 2)];
        }
    }
    if (!path) return;
    // A workbook's sheet is named after the window.
    if (host::Status saved = dw_jxc.grid().saveAs(*path, format, false, texts::kTitle); !saved)
        messageBox(texts::kExportFailed + saved.message(), Icon::Exclamation);
}

void st_w_sup_jxc_form::cb_preview_clicked() {
    if (!dw_jxc.hasGrid()) {
        messageBox(texts::kInvalidGrid);
        return;
    }
    // The heading: "[number]name" of the chosen supplier (else the window's
    // title), then the period on a line of its own.
    settle::UiRunPort port(context());
    host::ui::BusyScope busy(port);
    host::ui::Message param(previewHeading());
    param.objectParm = &dw_jxc;
    context().ui().openDialog(kPreviewDialog, param);
}

std::optional<Value> st_w_sup_jxc_form::variable(std::string_view name) const {
    if (name == "is_yearmonth") return Value(is_yearmonth);
    if (name == "is_bef_month") return Value(is_bef_month);
    if (name == "is_supno") return Value(is_supno);
    if (name == "is_master_modi_str") return Value(is_master_modi_str);
    // The status bar's two parts: the description (or the run's progress)
    // and the row count.
    if (name == "status_text") return Value(uo_statusbar.partText(1));
    if (name == "status_count") return Value(uo_statusbar.partText(2));
    return std::nullopt;
}

DefinitionLookup st_w_sup_jxc_form::sourceDefinitions() {
    return [this](const std::string& name) -> std::shared_ptr<const host::dataview::Definition> {
        std::shared_ptr<host::dataview::ResultGrid> grid = context().makeGrid(name);
        if (!grid || !grid->hasDefinition()) return nullptr;
        // The definition lives as long as the grid that loaded it.
        return {grid, &grid->definition()};
    };
}

}  // namespace supplier
