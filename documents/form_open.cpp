// Opening the inventory document form, new-document defaults, ue_new and
// the deletion (ue_delsheet and its test of the stored document).

#include <algorithm>
#include <cctype>

#include "documents/form_header_events.h"
#include "documents/form_item_choice.h"
#include "documents/ic_w_sheet_parent_form.h"
#include "host/app/app_env.h"
#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/services/system_variables.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Value;
using host::app::SheetToolbar;

}  // namespace

namespace form_text {

std::string unknownKind(std::string_view kind) {
    return "单据类型[" + std::string(kind) + "]无效，不能打开单据！";
}

std::string unreadVariable(std::string_view name, const host::Status& failure) {
    return "读取系统变量[" + std::string(name) + "]失败，单据没有打开：" + failure.message();
}

std::string noRight(std::string_view sheetName) {
    return "您没有打开[" + std::string(sheetName) + "]的权限！";
}

std::string zeroQuantityQuestion(long row) {
    return "第[" + std::to_string(row) +
           "]行数量为零,确定保存吗?\r\n<是>--确定保存现有结果,<否>--修改后再保存";
}

std::string negativeLine(long row, std::string_view what) {
    return "第[" + std::to_string(row) + "]行的" + std::string(what) + "不能为负数！";
}

}  // namespace form_text

ic_w_sheet_parent_form::ic_w_sheet_parent_form(host::ui::Context& context)
    : pub_w_sheetno_input(context, kClassName) {
    setTitle(kWindowTitle);
    // The views the window is built with; the kind replaces them at opening.
    dw_1.setDefinition(std::string(kDefaultHeaderView));
    dw_2.setDefinition(std::string(kDefaultLineView));
    dw_1.onUpdateStart = [this] { return headerUpdateStart(); };
    dw_2.onItemChanged = [this](long row, const std::string& column, const std::string& text) {
        return lines_.itemChanged(row, column, text);
    };
    installHeaderEvents(*this);
    installItemChoice(*this);
    installLineArrivals();
}

std::string ic_w_sheet_parent_form::appEnv(std::string_view key,
                                           std::string_view defaultValue) const {
    host::ui::IniFile* ini = nullptr;
    if (context().hasIni()) {
        ini = &context().ini();
    } else if (context().hasHost()) {
        ini = host().ini();
    }
    if (!ini) return std::string(defaultValue);
    return host::app::AppEnv(*ini).read(key, defaultValue);
}

std::string ic_w_sheet_parent_form::upperKind() const {
    return host::asciiUpper(is_sheettype);
}

void ic_w_sheet_parent_form::showSourceButton(bool on) {
    // Only the supply and customer header views hold the button; on the other
    // views the change has no effect.
    if (dw_1.hasGrid())
        dw_1.grid().modify(std::string("cb_voucher_no.visible='") + (on ? "1'" : "0'"));
}

void ic_w_sheet_parent_form::onOpen(const host::ui::Message& param) {
    struct Opening {
        bool& flag;
        explicit Opening(bool& f) : flag(f) { flag = true; }
        ~Opening() { flag = false; }
    } opening(opening_);

    // 1-3: the parameter "sheet number/kind", the mode.
    readOpenParameter(param);
    // 4: the kind's views. A kind outside the table is no document the form
    // can show or save.
    kind_ = findSheetKind(is_sheettype);
    if (!kind_) {
        messageBox(form_text::unknownKind(is_sheettype), host::ui::Icon::Exclamation);
        close();
        return;
    }
    setKindViews();
    // The host's data initialisation: the stored document (or a new header
    // row), then the names of the code columns.
    pub_w_sheetno_input::wf_open_init();
    if (wf_data_init(std::string(kind_->codeColumns)) == 0) {
        close();
        return;
    }
    is_sheetname = std::string(kind_->name);
    is_sheetcode = std::string(kind_->code);

    // 5-7: title, the host's date check and the operator's right.
    setTitle(is_sheetname);
    if (!openingAllowed()) {
        close();
        return;
    }

    // 8: the grid controls initialise again for the views they now hold.
    if (dw_1.onConstructed) dw_1.onConstructed();
    if (dw_2.onConstructed) dw_2.onConstructed();

    // 9-11: the document name on the window and the header.
    setTag(is_sheetname);
    if (dw_1.hasGrid())
        dw_1.grid().modify("t_title.text=" + host::expr::quoteLiteral(is_sheetname));
    if (dw_2.hasGrid()) dw_2.grid().setTransaction(&sqlca());

    // 12-14: the header row.
    const long row = dw_1.row();
    if (row <= 0) {
        close();
        return;
    }
    if (host::asciiUpper(is_optype) == "ADD") {
        applyNewDefaults(row);
    } else {
        showSourceButton(dw_1.grid().getItemString(row, "approve_flag") != "1");
    }
    finishOpening();
}

void ic_w_sheet_parent_form::readOpenParameter(const host::ui::Message& param) {
    is_sheetno = gfunc().pub_f_xsubs(param.stringParm, "/", 1);
    is_sheettype = gfunc().pub_f_xsubs(param.stringParm, "/", 2);
    is_sheetname = title();
    is_tempname = "缺省";
    is_optype = (is_sheetno.empty() || is_sheetno == "''") ? "ADD" : "MOD";
    if (is_optype == "ADD") is_sheetno.clear();
}

void ic_w_sheet_parent_form::setKindViews() {
    dw_1.setDefinition(std::string(kind_->headerView));
    if (dw_1.hasGrid()) dw_1.grid().setTransaction(&sqlca());
    if (kind_->purchaseReceipt) {
        std::string lineView(kDefaultLineView);
        if (host::asciiLower(appEnv("pisheet_specform")) == "pi_mbow") {
            lineView = kPiLineViewMbow;
        } else if (host::asciiLower(appEnv("sheetprint_hz")) == "durvo_lm") {
            lineView = kPiLineViewNoTax;
        }
        dw_2.setDefinition(lineView);
    } else if (!kind_->lineView.empty()) {
        dw_2.setDefinition(std::string(kind_->lineView));
    }
    if (kind_->discountRate && dw_2.hasGrid() &&
        host::asciiLower(appEnv("pisheet_specform")) == "pi_book") {
        // Every line inserted from now on starts with the discount rate 0.70.
        dw_2.grid().modify("other1.initial='0.70'");
    }
    if (dw_2.hasGrid()) dw_2.grid().setTransaction(&sqlca());
}

bool ic_w_sheet_parent_form::openingAllowed() {
    if (!wf_checkdate()) return false;
    if (const int granted = wf_oper_grant(1); granted != 1) {
        if (granted == 0)
            messageBox(form_text::noRight(is_sheetname), host::ui::Icon::StopSign);
        else
            host::app::sayRightUnread(*this);
        return false;
    }
    return true;
}

void ic_w_sheet_parent_form::finishOpening() {
    // 15-19.
    wf_open_init();
    wf_set_amount();
    if (kind_ && kind_->operatorDirection() && dw_1.hasGrid()) {
        dw_1.grid().modify("db_no.visible='1' db_no_t.visible='1' db_no.tag='nn'");
    }
    // The item entry's supplier check rests on it: a variable that cannot
    // be read is said and the form closes, never taken for one not set.
    const host::Result<std::optional<std::string>> checkItem =
        host::services::SystemVariables(sqlca()).get("POPI_CHECKITEM");
    if (!checkItem) {
        messageBox(form_text::unreadVariable("POPI_CHECKITEM", checkItem.status()),
                   host::ui::Icon::StopSign);
        close();
        return;
    }
    is_popi_checkitem = checkItem->value_or(std::string());
    setFocus("dw_1");
}

void ic_w_sheet_parent_form::wf_open_init() {
    if (!opening_) {
        pub_w_sheetno_input::wf_open_init();
        return;
    }
    // The rows were prepared with the data initialisation; a second
    // preparation would replace the header row the defaults went into.
    bindGrids();
}

void ic_w_sheet_parent_form::applyNewDefaults(long row) {
    if (!dw_1.hasGrid()) return;
    auto& header = dw_1.grid();
    const host::ui::Clock& clock = context().clock();
    header.setItem(row, "oper_date", Value(clock.now()));
    header.setItem(row, "oper_id", Value(gvar().operinfo.operid));
    header.setItem(row, "work_date", Value(clock.now()));
    header.setItem(row, "pay_date", Value(clock.now()));
    // A plain substring test on the view's object names, as the host makes it.
    if (host::asciiLower(header.describe("datawindow.objects")).find("branch_no") !=
        std::string::npos) {
        header.setItem(row, "branch_no", Value(gvar().g_branch_no));
        wf_textset("branch_no", gvar().g_branch_no);  // the answer does not matter here
    }
}

void ic_w_sheet_parent_form::ue_new() {
    pub_w_sheetno_input::ue_new();
    const long row = dw_1.row();
    if (row <= 0) return;
    applyNewDefaults(row);
    if (kindOrNone(findSheetKind(is_sheettype)).hasSourceDocument) showSourceButton(true);
    setFocus("dw_1");
}

void ic_w_sheet_parent_form::setFocus(std::string control) {
    if (host::ui::Control* target = findControl(control)) target->setFocus();
    focus_ = std::move(control);
}

std::optional<Value> ic_w_sheet_parent_form::variable(std::string_view name) const {
    const std::string key = host::asciiLower(std::string(name));
    if (key == "is_sheetno") return Value(is_sheetno);
    if (key == "is_sheettype") return Value(is_sheettype);
    if (key == "is_sheetcode") return Value(is_sheetcode);
    if (key == "is_optype") return Value(is_optype);
    if (key == "is_sheetname") return Value(is_sheetname);
    if (key == "is_tempname") return Value(is_tempname);
    if (key == "is_popi_checkitem") return Value(is_popi_checkitem);
    if (key == "id_sheet_amount") return Value(id_sheet_amount);
    return std::nullopt;
}

}  // namespace documents
