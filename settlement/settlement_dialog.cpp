/*
 * Carries out the shared part of both settlement dialogs. The constructor builds the engine with a
 * cached definition lookup and the dialog itself as its run port, then starts it with a request
 * that holds only the form. addOption makes the option controls, takeOptions copies them into
 * options_ for the next request, and f_opensave_var moves the same values to and from the ini
 * file. ratesShown_ keeps each rate field's last accepted text, so a refused entry can be put
 * back. After a run, showResult copies the engine's buffer into the result grid, and the report
 * methods tell the operator what happened.
 */
#include "settlement/settlement_dialog.h"

#include "host/app/host.h"
#include "host/dataview/result_grid.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/value/ascii.h"

namespace settlement {

using host::ui::EditMask;

SettlementDialog::SettlementDialog(host::ui::Context& context, const char* className, Form form)
    : host::ui::Window(context, className, host::ui::WindowKind::Main),
      engine_(
          context.sqlca(), [this](const std::string& name) { return definition(name); }, *this) {
    // Later requests, which carry the range and options, reach the engine through takeRequest.
    RunRequest request;
    request.form = form;
    engine_.start(std::move(request));
}

// Caches definitions by name. The first lookup loads a grid through the context, and later lookups
// return the cached pointer. A name whose grid cannot be made, or has no definition, gives null
// and is not cached, so it is tried again on the next lookup.
std::shared_ptr<const host::dataview::Definition> SettlementDialog::definition(
    const std::string& name) {
    auto it = definitions_.find(name);
    if (it != definitions_.end()) return it->second;
    std::shared_ptr<host::dataview::ResultGrid> grid = context().makeGrid(name);
    if (!grid || !grid->hasDefinition()) return nullptr;
    // The definition lives as long as the grid that loaded it.
    std::shared_ptr<const host::dataview::Definition> def(grid, &grid->definition());
    // The cached pointer shares ownership of the grid, which keeps the definition alive after this
    // method returns.
    definitions_.emplace(name, def);
    return def;
}

// A name not listed here makes nothing. rb_cost starts checked and rb_item does not, so the cost
// method stays the default until OPEN loads the stored choice.
void SettlementDialog::addOption(std::string_view name, host::ui::GroupBox& group) {
    if (name == "rb_cost") {
        opt_.rb_cost = &add<host::ui::RadioButton>("rb_cost", "用移动加权平均法计算商品成本价");
        group.addButton(*opt_.rb_cost);
        opt_.rb_cost->setChecked(true);
    } else if (name == "rb_item") {
        opt_.rb_item = &add<host::ui::RadioButton>("rb_item", "直接以商品中的进货价为成本价");
        group.addButton(*opt_.rb_item);
    } else if (name == "cbx_in_tax") {
        opt_.cbx_in_tax = &add<host::ui::CheckBox>("cbx_in_tax", "进价含税");
        opt_.cbx_in_tax->setChecked(true);
    } else if (name == "st_tax") {
        opt_.st_tax = &add<host::ui::StaticText>("st_tax", "进项税率：");
    } else if (name == "em_intax" || name == "em_saletax") {
        EditMask& em = add<EditMask>(std::string(name), EditMask::Type::Number, "##%");
        em.setSpin(true, 1);
        em.setText("17");
        (name == "em_intax" ? opt_.em_intax : opt_.em_saletax) = &em;
        // The starting "17" is recorded before the handler is attached, so the first refused entry
        // has a text to return to.
        ratesShown_[&em] = em.text();
        em.onModified = [this, &em] { rateTyped(em); };
    } else if (name == "st_1") {
        opt_.st_1 = &add<host::ui::StaticText>("st_1", "销项税率：");
    }
}

host::ui::GridControl& SettlementDialog::addHiddenGrid(const char* name, const char* view) {
    auto& grid = add<host::ui::GridControl>(name);
    grid.setDefinition(view);
    grid.setVisible(false);
    return grid;
}

// Without an ini file nothing is loaded or saved, and the answer is still 1. The flag is
// upper-cased first, so "open" and "OPEN" match.
int SettlementDialog::f_opensave_var(std::string_view flag) {
    const std::string f = host::asciiUpper(flag);
    if (!context().hasIni()) return 1;
    host::ui::IniFile& ini = context().ini();
    if (f == "OPEN") {
        SettleOptions o = loadOptions(ini);
        opt_.rb_item->setChecked(o.rb_item);
        // Both buttons are set from the one stored flag, so rb_cost is checked exactly when
        // rb_item is not.
        opt_.rb_cost->setChecked(!o.rb_item);
        opt_.cbx_in_tax->setChecked(o.cbx_in_tax);
        opt_.em_intax->setText(o.em_intax);
        opt_.em_saletax->setText(o.em_saletax);
        // The loaded texts become the last accepted texts, so a later refusal puts these back
        // rather than the constructor's 17.
        for (EditMask* em : {opt_.em_intax, opt_.em_saletax}) ratesShown_[em] = em->text();
    } else if (f == "SAVE") {
        // The controls are read first, so the values stored are those on screen, and options_ is
        // left current for the next request.
        takeOptions();
        saveOptions(ini, options_);
    }
    return 1;
}

std::string SettlementDialog::rateRefusal(const EditMask& field) const {
    // The field is named by pointer identity: any field other than em_intax is labelled as the
    // sales rate.
    const std::string label = &field == opt_.em_intax ? "进项税率" : "销项税率";
    return "“" + label + "”：输入值“" + field.text() +
           "”未通过有效性检查\n\n税率是0到99之间的整数百分比。";
}

void SettlementDialog::rateTyped(EditMask& field) {
    // An accepted text is remembered at once. E.g. typing 8 stores "8"; typing 123 next shows the
    // refusal and puts "8" back.
    if (fitsRateMask(field.text())) {
        ratesShown_[&field] = field.text();
        return;
    }
    // The mask takes a whole percent of up to two digits: the typed text is
    // refused, the field shows what it showed before.
    messageBox(rateRefusal(field), host::ui::Icon::Exclamation);
    field.setText(ratesShown_[&field]);
}

bool SettlementDialog::ratesFit() {
    // em_intax is checked before em_saletax, and the check stops at the first refusal, so at most
    // one message is shown.
    for (const EditMask* em : {opt_.em_intax, opt_.em_saletax}) {
        if (fitsRateMask(em->text())) continue;
        messageBox(rateRefusal(*em), host::ui::Icon::Exclamation);
        return false;
    }
    return true;
}

void SettlementDialog::takeOptions() {
    SettleOptions& o = options_;
    o.rb_item = opt_.rb_item->checked();
    o.cbx_in_tax = opt_.cbx_in_tax->checked();
    o.em_intax = opt_.em_intax->text();
    o.em_saletax = opt_.em_saletax->text();
    // Without a host, edition_ keeps whatever it held before, which is empty at first.
    if (context().hasHost()) edition_ = host::app::Host::of(context()).gvar.gs_cust_version;
}

int SettlementDialog::takeRequest(host::Result<RunRequest> request) {
    // A refused request never reaches the engine, and the result's own message is shown.
    if (!request) {
        messageBox(request.message(), host::ui::Icon::Exclamation);
        return -1;
    }
    engine_.start(std::move(request).value());
    return 1;
}

void SettlementDialog::progressInit(const std::string& label) {
    // Each port call does nothing when the context has no host, or no UI in the case of the
    // hourglass.
    if (context().hasHost()) host::app::Host::of(context()).gfunc.pub_f_process_init(label);
}

void SettlementDialog::progressStep(const std::string& label, const host::Decimal& fraction) {
    if (context().hasHost()) host::app::Host::of(context()).gfunc.pub_f_process(label, fraction);
}

void SettlementDialog::progressStop() {
    if (context().hasHost()) host::app::Host::of(context()).gfunc.pub_f_process_stop();
}

void SettlementDialog::busy(bool on) {
    if (context().hasUi()) context().ui().setHourglass(on);
}

void SettlementDialog::reportFailure(const host::Status& failure) {
    // A source failure is shown in its own words. Any other failure shows kFailedMessage, with its
    // text added after a blank line only when there is one.
    if (isSourceFailure(failure)) {
        messageBox(failure.message(), host::ui::Icon::StopSign);
        return;
    }
    messageBox(failure.message().empty()
                   ? std::string(kFailedMessage)
                   : std::string(kFailedMessage) + "\r\n\n错误信息:" + failure.message(),
               host::ui::Icon::StopSign);
}

void SettlementDialog::showResult(host::ui::GridControl& dw_jxc, bool append) {
    if (!dw_jxc.hasGrid()) return;
    host::dataview::ResultGrid& g = dw_jxc.grid();
    if (!append) g.reset();
    // Column indices are looked up once per call. A numeric column the grid lacks has index -1 and
    // is skipped.
    const int cBranch = g.columnIndex("branch_no"), cItem = g.columnIndex("item_no"),
              cDate = g.columnIndex("oper_date");
    int nums[kNumCols];
    for (int c = 0; c < kNumCols; ++c) nums[c] = g.columnIndex(numColName(static_cast<NumCol>(c)));
    const std::pair<const char*, ShortText ResultRow::*> texts[] = {
        {"start_date", &ResultRow::start_date},
        {"end_date", &ResultRow::end_date},
        {"memo", &ResultRow::memo},
        {"other1", &ResultRow::other1},
        {"other2", &ResultRow::other2},
        {"other3", &ResultRow::other3}};
    for (const ResultRow& r : engine_.buffer().rows()) {
        // The cap is checked before each insert and counts the rows already shown. E.g. with
        // 99,990 rows in the grid, an appending call adds 10 more and stops.
        if (g.rowCount() >= kShownRows) break;
        long row = g.insertRow(0);
        g.setItem(row, cBranch, host::Value(r.branch_no));
        g.setItem(row, cItem, host::Value(r.item_no));
        g.setItem(row, cDate, host::Value(r.oper_date));
        for (int c = 0; c < kNumCols; ++c)
            if (nums[c] >= 0)
                g.setItem(row, nums[c], r.n[c] ? host::Value(r.n[c]->rounded(4)) : host::Value());
        // The six text columns are walked through member pointers. A null ShortText becomes a null
        // value; otherwise its characters are copied into a string.
        for (const auto& [name, member] : texts) {
            const auto& v = r.*member;
            g.setItem(row, name, v ? host::Value(std::string(*v)) : host::Value());
        }
        g.setItem(row, "flag", r.flag ? host::Value(std::string(*r.flag)) : host::Value());
    }
}

void SettlementDialog::exportResult(host::ui::GridControl& dw_jxc) {
    // Nothing happens without a grid or a UI, or when the operator cancels the file dialog.
    if (!dw_jxc.hasGrid() || !context().hasUi()) return;
    auto file = context().ui().fileSaveDialog("导出", "", "文本文件 (*.txt),*.txt");
    if (!file) return;
    // A file that cannot be written is said, not passed over.
    if (host::Status saved = dw_jxc.grid().saveAs(*file, host::dataview::SaveAsFormat::Text, false);
        !saved)
        messageBox("导出失败：" + saved.message(), host::ui::Icon::Exclamation);
}

void SettlementDialog::reportNullValues() {
    // Zero or a negative count shows nothing; e.g. a count of 3 shows a message naming 3 values
    // counted as 0.
    if (engine_.nullValues() <= 0) return;
    messageBox(
        "来源数据中有 " + std::to_string(engine_.nullValues()) + " 个数量或金额为空，已按 0 计入。",
        host::ui::Icon::Exclamation);
}

}  // namespace settlement
