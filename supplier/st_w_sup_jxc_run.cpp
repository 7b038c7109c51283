// st_w_sup_jxc_form: the run of one supplier or of every supplier, the
// browsing of a stored result and its deletion.

#include <string>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/ui/context.h"
#include "settle_core/run_port.h"
#include "supplier/st_w_sup_jxc_form.h"
#include "supplier/sup_deletion.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_suppliers.h"
#include "supplier/sup_texts.h"
#include "supplier/sup_window_texts.h"

namespace supplier {

using host::Value;
using host::ui::Icon;

namespace {

std::string withThousands(long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

}  // namespace

void st_w_sup_jxc_form::tellFailure(const char* message, const host::Status& why) {
    messageBox(why.message().empty() ? std::string(message)
                                     : std::string(message) + "\n\n" + why.message());
}

long st_w_sup_jxc_form::retrieveResult() {
    if (!period_) {
        dw_jxc.grid().reset();
        showCount(0);
        return 0;
    }
    const long rows = dw_jxc.grid().retrieve({Value(is_supno), Value(period_->code())});
    if (rows < 0) {
        // A read that failed is no empty result: the grid and its count stay
        // as they were, and the operator is told.
        tellFailure(texts::kReadFailed,
                    host::db::databaseFailure(context().sqlca(), texts::kDatabaseBusy));
        return rows;
    }
    showCount(rows);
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
    if (!period_) {
        messageBox(texts::kBadPeriod);
        return;
    }
    // The question names the supplier that is settled, whatever the fields
    // show (the field's name when the name cannot be read).
    const std::string name = supplierName(context().sqlca(), is_supno)
                                 .valueOr(std::optional(em_supname.text()))
                                 .value_or(std::string());
    std::string question = "是否要确认生成供应商“" + is_supno + "--" + name + "”的[" +
                           period_->code() + "]的进销存结算数据？" + texts::kRunNote;
    if (messageBox(question, Icon::Exclamation, host::ui::Buttons::YesNo, 1) != 1) return;
    auto period = f_getdate();
    if (!period) return;
    dw_jxc.grid().reset();
    SupResults results;
    settle::UiRunPort port(context());
    SupEngine engine(context().sqlca(), sourceDefinitions(), &port);
    if (host::Status run = engine.runOne(*period, options(), is_supno, results); !run) {
        tellFailure(texts::kProcessFailed, run);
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
    if (!period_) {
        messageBox(texts::kBadPeriod);
        return;
    }
    std::string question = "是否要确认生成“所有”供应商的[" + period_->code() +
                           "]的进销存结算数据？" + texts::kAllRunNote;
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
        tellFailure(texts::kProcessFailed,
                    host::db::databaseFailure(context().sqlca(), texts::kDatabaseBusy));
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
        tellFailure(texts::kProcessFailed, run);
        return;
    }
    // The status bar keeps the last supplier's progress text; the grid shows
    // that supplier's saved rows, its fields name it.
    if (!order.empty() && takeSupplier(is_supno, false)) retrieveResult();
    // Every sale of the period is stored or named, whatever the list held.
    std::string closing = texts::kAllDone;
    if (order.empty()) closing += std::string("\n\n") + texts::kNoSupplierListed;
    const std::string note = unstoredNote(engine.unstored());
    if (!note.empty()) closing += "\n\n" + note;
    messageBox(closing);
    cb_stat.setEnabled(false);
}

void st_w_sup_jxc_form::cb_query_clicked() {
    if (is_supno.empty()) {
        messageBox(texts::kNoSupplierQuery);
        return;
    }
    if (!period_) {
        messageBox(texts::kBadPeriod);
        return;
    }
    retrieveResult();
}

void st_w_sup_jxc_form::cb_del_clicked() {
    const bool all = cbx_allsup.checked();
    if (!all && is_supno.empty()) {
        messageBox(texts::kNoSupplierDelete);
        return;
    }
    // The period as the run takes it: blanks trimmed, "yyyymm" or refused.
    if (!period_) {
        messageBox(texts::kBadPeriod);
        return;
    }
    const std::string& ym = period_->code();
    const std::string q =
        all ? "是否要确认删除“所有”供应商的[" + ym + "]期间的进销存结算数据？" + texts::kDeleteNote
            : "是否要确认删除供应商[" + is_supno + "]的[" + ym + "]期间的进销存结算数据？" +
                  texts::kDeleteNote;
    if (messageBox(q, Icon::Exclamation, host::ui::Buttons::YesNo, 1) != 1) return;
    // The deletion's unit has ended when it answers, before any message.
    const host::Status deleted =
        deleteSettlement(context().sqlca(), *period_, all ? std::nullopt : std::optional(is_supno));
    if (!deleted) {
        tellFailure(texts::kDeleteFailed, deleted);
        return;
    }
    messageBox(texts::kDeleted);
    dw_jxc.grid().reset();
}

}  // namespace supplier
