// st_w_sup_jxc_form: the controls, the opening, the period and the options;
// the choice of the supplier to settle.

#include "supplier/st_w_sup_jxc_form.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/app/host.h"
#include "host/app/supcust_choose.h"
#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/value/ascii.h"
#include "settle_core/tax.h"
#include "supplier/sup_layout.h"
#include "supplier/sup_suppliers.h"
#include "supplier/sup_window_texts.h"

namespace supplier {

using host::Value;

// Every control is created and registered with the window in the member list before the body runs;
// the body then sets the title, places the controls and wires their handlers, in that order, and
// nothing is read from the database until onOpen.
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
    // Each bar button is 104 by 30 at y 8; the x values step by 110, with a wider gap before
    // cb_exec (230 to 370) and cb_exit pushed out to 900.
    for (const auto& [b, bx] : bar) b->setGeometry({bx, 8, 104, 30});
    // cb_reset stays hidden on cb_stat's spot, yet connectEvents still wires its click to the
    // export with true.
    cb_reset.setVisible(false);
    cb_reset.setGeometry({10, 8, 104, 30});
    // Three group boxes side by side: supplier, period, allocation.
    gb_1.setGeometry({8, 48, 500, 134});
    // At y 46 the check box sits on gb_1's top edge (the box starts at 48), level with its
    // caption.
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
    // Both option check boxes take the hidden telephone row at x 222, cbx_pi below it at y 156,
    // inside gb_1's 134-pixel height.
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
    // The tax rate is hidden but starts at 17, which options() turns into a rate through
    // rateFromPercent whenever the field reads as a number.
    st_tax.setGeometry({526, 158, 80, 22});
    em_tax.setGeometry({638, 156, 60, 24});
    st_tax.setVisible(false);
    em_tax.setVisible(false);
    em_tax.setSpin(true);
    em_tax.setText("17");
    gb_3.setGeometry({814, 48, 200, 134});
    // The four principles are registered with gb_3 and stacked 26 pixels apart, at y 72, 98, 124
    // and 150.
    int y = 72;
    for (host::ui::RadioButton* r : {&rb_avg, &rb_pi, &rb_low, &rb_fifo}) {
        gb_3.addButton(*r);
        r->setGeometry({830, y, 176, 24});
        y += 26;
    }
    // FIFO is only the starting choice; onOpen replaces it with the option stored in the ini file.
    rb_fifo.setChecked(true);
    // The result grid and the status bar under it.
    dw_jxc.setGeometry({8, 190, 1006, 420});
    uo_statusbar.setGeometry({0, 616, 1022, 22});
    // dw_sup and dw_reporttitle are never shown; onOpen gives dw_reporttitle the pub_dw_dummy
    // definition.
    dw_sup.setVisible(false);
    dw_reporttitle.setVisible(false);
    // Tab numbers run 1 to 21 in list order; the check boxes are left out of the list, and the
    // hidden em_tel keeps number 6.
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
    // The two export buttons reach the same handler and differ only in the flag passed.
    cb_print.onClicked = [this] { cb_print_clicked(false); };
    cb_reset.onClicked = [this] { cb_print_clicked(true); };
    cb_preview.onClicked = [this] { cb_preview_clicked(); };
    cb_exit.onClicked = [this] { close(); };
    pb_sup.onClicked = [this] { pb_sup_clicked(); };
    cbx_allsup.onClicked = [this] { cbx_allsup_clicked(); };
    // Typing into the period box and picking from its list both reparse the period through
    // takePeriodText.
    ddlb_year.onModified = [this] { ddlb_year_changed(); };
    ddlb_year.onSelectionChanged = [this](int) { ddlb_year_changed(); };
    // Each supplier field searches by its own text alone; the position (0 to 4) is the slot of
    // f_sup_set's argument it fills.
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
    // A missing result definition throws before the right is checked, so the window cannot open
    // without it.
    if (!dw_jxc.setDefinition(kResultView)) throw std::logic_error("st_d_sup_fifo is missing");
    dw_reporttitle.setDefinition("pub_dw_dummy");
    dw_jxc.setReadOnly(true);
    // An operator without the right is told why and the window closes: no
    // run, query or deletion can be reached.
    if (!host::app::openingGranted(*this)) {
        close();
        return;
    }
    // The period list gets the current period as its one entry, and the range runs from the first
    // of the current month to today; takePeriodText then sets period_, is_yearmonth and
    // is_bef_month from it.
    const host::Date today = context().clock().today();
    const std::string period = today.toPeriod();
    ddlb_year.addItem(period);
    ddlb_year.selectItem(1);
    ddlb_year.setText(period);
    em_from.setText(host::Date{today.year, today.month, 1}.toString());
    em_to.setText(today.toString());
    takePeriodText(period);
    // A template that cannot be read is said and leaves the grid's own layout.
    const host::Result<bool> hasTemplate =
        layoutTemplateExists(context().sqlca(), kTemplateOwner, kTemplateName);
    // Three outcomes: a failed read is reported and the grid keeps its own layout, true applies
    // the template, false changes nothing.
    if (!hasTemplate)
        messageBox(std::string(texts::kLayoutUnread) + hasTemplate.message(),
                   host::ui::Icon::StopSign);
    else if (*hasTemplate)
        f_dw_setup(kTemplateOwner, kTemplateOwner, kTemplateName);
    // Part 1 is 620 pixels wide for the description, part 2 holds the count.
    uo_statusbar.setPartCount(2);
    uo_statusbar.setPartWidth(1, 620);
    uo_statusbar.setPartText(1, texts::kStatusText);
    uo_statusbar.setPartText(2, texts::kCount);
    // Without an ini file, or without the key, the principle is avg; the key is lower-cased before
    // principleFromKey reads it.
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
    // Set only after every step above, so a close after a failed opening does not overwrite the
    // stored option.
    ib_opened_ = true;
    // A supplier number given by the opener is chosen at once and its stored
    // result of the current period shown.
    const std::string supNo = host::trimBlanks(param.stringParm);
    // A supplier number that is blank after trimming, or that findSupplier does not find, shows
    // nothing; retrieveResult runs only when takeSupplier succeeds.
    if (!supNo.empty() && takeSupplier(supNo)) retrieveResult();
}

// Always answers 0, so closing is never refused; the principle is written back under the same ini
// key onOpen reads.
long st_w_sup_jxc_form::onCloseQuery() {
    // Only a window that opened fully stores its option.
    if (ib_opened_ && context().hasIni())
        context().ini().write("app_env", "Sup_dxway", principleKey(principle()));
    return 0;
}

// The grid keeps its position and fills the rest: at width 1022 and height 646 it becomes 1006
// wide and 646 − 190 − 30 = 426 high, never under 100 by 60, with the status bar along the bottom
// 22 pixels.
void st_w_sup_jxc_form::onResize(int width, int height) {
    dw_jxc.setGeometry({dw_jxc.geometry().x, dw_jxc.geometry().y, std::max(100, width - 16),
                        std::max(60, height - dw_jxc.geometry().y - 30)});
    uo_statusbar.setGeometry({0, height - 22, width, 22});
}

// The buttons are tested in order, so with none checked the answer is Fifo.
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
    // A tax field that does not read as a number gives no rate (nullopt) rather than zero.
    o.taxRate = percent ? settle::rateFromPercent(*percent) : std::nullopt;
    return o;
}

// Always answers 1; a text that does not parse as a period leaves is_bef_month empty, and period_
// is not touched.
int st_w_sup_jxc_form::f_bef_month(std::string_view as_ym) {
    const auto period = settle::Period::parse(as_ym);
    is_bef_month = period ? period->previous().code() : std::string();
    return 1;
}

void st_w_sup_jxc_form::takePeriodText(const std::string& text) {
    // An unparseable text is kept as typed in is_yearmonth while period_ and is_bef_month are
    // emptied, so insidePeriod then leaves dates as they are.
    period_ = settle::Period::parse(text);
    is_yearmonth = period_ ? period_->code() : text;
    is_bef_month = period_ ? period_->previous().code() : std::string();
}

std::optional<settle::Period> st_w_sup_jxc_form::f_getdate() {
    // On a refused period the message is shown and period_, is_yearmonth and is_bef_month keep
    // their previous values.
    auto p = readPeriod(ddlb_year.text(), em_from.text(), em_to.text());
    if (!p) {
        messageBox(p.message());
        return std::nullopt;
    }
    period_ = *p;
    is_yearmonth = p->code();
    is_bef_month = p->previous().code();
    return *p;
}

void st_w_sup_jxc_form::ddlb_year_changed() {
    takePeriodText(ddlb_year.text());
}

void st_w_sup_jxc_form::cbx_allsup_clicked() {
    // With every supplier chosen the supplier fields, its chooser button and the tax field are
    // disabled; unchecking enables them again.
    const bool on = !cbx_allsup.checked();
    for (host::ui::Control* c : std::vector<host::ui::Control*>{
             &em_addr, &em_tel, &em_supno, &em_supname, &em_tax, &em_man, &pb_sup})
        c->setEnabled(on);
}

// Names not listed answer nullopt, so the caller can tell an unknown name from an empty value.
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
    // Each call makes a fresh grid; the returned pointer shares the grid's ownership, so the
    // definition stays valid while any copy of it is held, and an unmade grid or one without a
    // definition gives nullptr.
    return [this](const std::string& name) -> std::shared_ptr<const host::dataview::Definition> {
        std::shared_ptr<host::dataview::ResultGrid> grid = context().makeGrid(name);
        if (!grid || !grid->hasDefinition()) return nullptr;
        // The definition lives as long as the grid that loaded it.
        return {grid, &grid->definition()};
    };
}

// --- the supplier settled -------------------------------------------------
// The host's supplier chooser, the search by the prefixes typed into the
// supplier fields, and the reset for the next supplier.

bool st_w_sup_jxc_form::takeSupplier(const std::string& supNo, bool proposeStart) {
    const host::Result<std::optional<SupplierInfo>> found = findSupplier(context().sqlca(), supNo);
    // A failed read is reported and answers false; a supplier not on file answers false silently,
    // leaving the fields as they were.
    if (!found) {
        tellFailure(texts::kSupplierUnread, found.status());
        return false;
    }
    if (!*found) return false;
    const SupplierInfo& sup = **found;
    is_supno = sup.supNo;
    em_supno.setText(is_supno);
    em_supname.setText(sup.name);
    em_man.setText(sup.man);
    em_addr.setText(sup.addr);
    em_tel.setText(sup.tel);
    // Without proposeStart the fields are filled but the range start the operator set is kept.
    if (!proposeStart) return true;
    // The range starts the day after the last settlement, or on the first of
    // the month before this one for a supplier never settled.
    const host::Date from = proposedStart(sup.lastSettled, context().clock().today());
    // The proposed start is pulled into the chosen period's month, to its first day when it falls
    // outside.
    em_from.setText(insidePeriod(from, false).toString());
    return true;
}

// Without a parsed period the date passes unchanged; otherwise a date outside the period's month
// becomes its first day, or its last day when `last` is set, and a date inside passes as it is.
host::Date st_w_sup_jxc_form::insidePeriod(host::Date date, bool last) const {
    if (!period_) return date;
    const host::Date first = period_->month().firstDay(), end = period_->month().lastDay();
    if (date < first || date > end) return last ? end : first;
    return date;
}

void st_w_sup_jxc_form::pb_sup_clicked() {
    host::ui::Message param;
    param.objectParm = host::app::SupcustChooseRequest{"供应商", "S", "supcust_no"};
    Value answer = context().ui().openDialog(host::app::kSupcustChooseDialog, param);
    const std::string text = answer.toString();
    if (text.empty()) return;
    // The chooser answers fields joined by "^"; the first is the supplier code, and an empty
    // answer has already returned above.
    const std::string code = host::app::Host::of(context()).gfunc.pub_f_xsubs(text, "^", 1);
    // The grid is cleared and the run enabled before the supplier is taken, so both happen even
    // when takeSupplier fails.
    dw_jxc.grid().reset();
    cb_stat.setEnabled(true);
    takeSupplier(code);
}

void st_w_sup_jxc_form::searchField(host::ui::SingleLineEdit& field, int position) {
    // A field blank after trimming starts no search; the other four criteria stay empty strings.
    std::string text = host::trimBlanks(field.text());
    if (text.empty()) return;
    std::string args[5];
    args[position] = text;
    f_sup_set(args[0], args[1], args[2], args[3], args[4]);
}

// Answers 1 when a supplier was taken, 0 on a failed read, no match, a cancelled choice or a
// supplier takeSupplier rejects.
int st_w_sup_jxc_form::f_sup_set(const std::string& as_supno, const std::string& as_supname,
                                 const std::string& as_addr, const std::string& as_man,
                                 const std::string& as_tel) {
    dw_jxc.grid().reset();
    cb_stat.setEnabled(true);
    const SupplierSearch search{{as_supno, as_supname, as_addr, as_man, as_tel}};
    // Two matches are enough to tell "one" from "several".
    const host::Result<std::vector<std::string>> found =
        matchingSuppliers(context().sqlca(), search, 2);
    if (!found) {
        tellFailure(texts::kSupplierUnread, found.status());
        return 0;
    }
    // A search with no match clears every supplier field and turns the run off until a supplier is
    // chosen again.
    if (found->empty()) {
        for (host::ui::SingleLineEdit* e : {&em_supno, &em_supname, &em_man, &em_addr, &em_tel})
            e->setText("");
        // Nothing found: no supplier stays chosen and the run stays off.
        is_supno.clear();
        cb_stat.setEnabled(false);
        messageBox(texts::kNoSupplierFound);
        return 0;
    }
    std::string chosen;
    if (found->size() == 1) {
        chosen = found->front();
    } else {
        host::app::Functions& gfunc = host::app::Host::of(context()).gfunc;
        // With two or more matches the operator picks from the host's list; the answer comes back
        // in the host message's stringParm, empty when cancelled.
        gfunc.pub_f_choose_code("通用选择", "grid", supplierChoiceQuery(search), "supcust_no",
                                "supcust_name", "N", "", "");
        const std::string answer = host::app::Host::of(context()).message.stringParm;
        if (answer.empty()) return 0;
        chosen = gfunc.pub_f_xsubs(answer, "^", 1);
    }
    return takeSupplier(chosen) ? 1 : 0;
}

// The address field is not cleared here, unlike the number, name, telephone and contact fields.
void st_w_sup_jxc_form::f_sup_reset() {
    // The range proposed for the next supplier lies inside the chosen period,
    // so the next run is not refused for a range the operator did not type.
    const host::Date today = context().clock().today();
    // The proposed range is the current month's first day to today, each clamped into the chosen
    // period: with an earlier period chosen, the range becomes that period's first and last days.
    em_from.setText(insidePeriod(host::Date{today.year, today.month, 1}, false).toString());
    em_to.setText(insidePeriod(today, true).toString());
    for (host::ui::SingleLineEdit* e : {&em_supno, &em_supname, &em_tel, &em_man}) e->setText("");
    // The tax rate keeps its value: an empty field would change the profit.
    is_supno.clear();
}

}  // namespace supplier
