// st_w_sup_jxc_form: the run of one supplier or of every supplier, the
// browsing of a stored result and its deletion; what the window makes of a
// shown result: the stored layout template applied to the grid
// (sup_output.h), the grid's edit menu, the export and the print preview.

#include <optional>
#include <string>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/app/sheet_setup.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/services/partners.h"
#include "host/ui/busy_scope.h"
#include "host/ui/context.h"
#include "host/ui/popup_menu.h"
#include "host/value/ascii.h"
#include "settle_core/run_port.h"
#include "supplier/st_w_sup_jxc_form.h"
#include "supplier/sup_deletion.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_layout.h"
#include "supplier/sup_output.h"
#include "supplier/sup_run_texts.h"
#include "supplier/sup_suppliers.h"
#include "supplier/sup_texts.h"
#include "supplier/sup_window_texts.h"

namespace supplier {

using host::Value;
using host::ui::Icon;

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
    uo_statusbar.setPartText(2, countText(rows));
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
    const std::string name = host::services::Partners(context().sqlca())
                                 .name(is_supno)
                                 .valueOr(std::optional(em_supname.text()))
                                 .value_or(std::string());
    if (messageBox(texts::runQuestion(is_supno, name, period_->code()), Icon::Exclamation,
                   host::ui::Buttons::YesNo, 1) != 1)
        return;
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
    if (messageBox(texts::runClosing(unstoredNote(engine.unstored())), Icon::Exclamation,
                   host::ui::Buttons::YesNo, 1) == 1)
        f_sup_reset();
    else
        cb_stat.setEnabled(false);
}

void st_w_sup_jxc_form::f_allsup_process() {
    if (!period_) {
        messageBox(texts::kBadPeriod);
        return;
    }
    if (messageBox(texts::allRunQuestion(period_->code()), Icon::Exclamation,
                   host::ui::Buttons::YesNo, 1) != 1)
        return;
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
    const host::Status run =
        engine.runAll(*period, options(), order, results,
                      [this](size_t place, size_t total, const std::string& supNo) {
                          is_supno = supNo;
                          uo_statusbar.setPartText(1, texts::runProgress(place, total, supNo));
                      });
    if (!run) {
        uo_statusbar.setPartText(1, texts::kStatusText);
        tellFailure(texts::kProcessFailed, run);
        return;
    }
    // The status bar keeps the last supplier's progress text; the grid shows
    // that supplier's saved rows, its fields name it.
    if (!order.empty() && takeSupplier(is_supno, false)) retrieveResult();
    // Every sale of the period is stored or named, whatever the list held,
    // and the stored rows the run deleted without new ones are said.
    std::vector<std::pair<std::string, long>> removed;
    for (const SupEngine::RemovedRows& r : engine.removedParties())
        removed.emplace_back(r.party, r.rows);
    messageBox(texts::allRunClosing(order.empty(), texts::removedRowsNote(period->code(), removed),
                                    unstoredNote(engine.unstored())));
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
    if (messageBox(texts::deleteQuestion(all, is_supno, period_->code()), Icon::Exclamation,
                   host::ui::Buttons::YesNo, 1) != 1)
        return;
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

// --- the result shown ------------------------------------------------------

int st_w_sup_jxc_form::f_dw_setup(const std::string&, const std::string& as_owner,
                                  const std::string& as_template) {
    is_master_modi_str.clear();
    is_detail_modi_str.clear();
    // A template that cannot be read is said and leaves the grid's layout
    // as it is.
    const host::Result<std::vector<LayoutLine>> lines =
        layoutTemplate(context().sqlca(), as_owner, as_template);
    if (!lines) {
        messageBox(std::string(texts::kLayoutUnread) + lines.message(), host::ui::Icon::StopSign);
        return 1;
    }
    is_master_modi_str = applyLayout(dw_jxc.grid(), *lines);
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

std::string st_w_sup_jxc_form::periodShown() const {
    return period_ ? period_->code() : host::trimBlanks(is_yearmonth);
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
    // Nothing to export is said, before a file is chosen; no empty file.
    if (dw_jxc.grid().rowCount() == 0) {
        messageBox(texts::kNothingToExport);
        return;
    }
    host::dataview::SaveAsFormat format = host::dataview::SaveAsFormat::Text;
    std::optional<std::string> path;
    if (second) {
        path = context().ui().fileSaveDialog(texts::kTitle, exportName(is_supno, periodShown()),
                                             texts::kTextFilter);
    } else {
        const auto chosen = context().ui().fileSaveChoice(
            texts::kTitle, exportName(is_supno, periodShown()), texts::kExportFilter);
        if (chosen) {
            path = chosen->path;
            format = exportFormat(chosen->type);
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
    const std::string who =
        is_supno.empty() ? title() : "[" + em_supno.text() + "]" + em_supname.text();
    host::ui::Message param(previewHeading(who, periodShown(), dw_jxc.grid()));
    param.objectParm = &dw_jxc;
    context().ui().openDialog(kPreviewDialog, param);
}

}  // namespace supplier
