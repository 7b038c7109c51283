// st_w_sup_jxc_form: what the window makes of a shown result: the stored
// layout template applied to the grid, the grid's edit menu, the export and
// the print preview.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/app/sheet_setup.h"
#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/ui/busy_scope.h"
#include "host/ui/context.h"
#include "host/ui/popup_menu.h"
#include "host/value/ascii.h"
#include "settle_core/run_port.h"
#include "supplier/st_w_sup_jxc_form.h"
#include "supplier/sup_layout.h"
#include "supplier/sup_window_texts.h"

namespace supplier {

using host::ui::Icon;

namespace {

// One template line as modify texts: `grid` for the result grid (the
// column's items, then its heading's) and `preview` for the report preview
// (grouped by property). Both empty when the grid lacks the column.
struct LayoutTexts {
    std::string grid, preview;
};

LayoutTexts layoutTexts(host::dataview::ResultGrid& grid, const LayoutLine& line) {
    const std::string& col = line.column;
    if (col.empty() || grid.columnIndex(col) < 0) return {};
    // Every text is a quoted literal: a heading with a quote stays a heading.
    const std::string visible = host::expr::quoteLiteral(line.visible ? "1" : "0");
    LayoutTexts out;
    out.grid = col + ".visible=" + visible;
    // The horizontal position: the grid shows its columns by it. A template
    // written before positions were kept has none.
    std::string at;
    if (auto x = line.x.toInteger()) {
        at = host::expr::quoteLiteral(std::to_string(*x));
        out.grid += " " + col + ".x=" + at;
    }
    std::string width;
    if (auto w = line.width.toInteger(); w && *w > 0) {
        width = host::expr::quoteLiteral(std::to_string(*w));
        out.grid += " " + col + ".width=" + width;
    }
    // The heading object the template names, else the column's own.
    const std::string head = line.headCode.empty() ? col + "_t" : line.headCode;
    const bool hasHead = grid.describe(head + ".text") != "!";
    const std::string text =
        line.heading.isNull() ? "" : host::expr::quoteLiteral(line.heading.toString());
    if (hasHead && !at.empty()) out.grid += " " + head + ".x=" + at;
    if (hasHead && !text.empty()) out.grid += " " + head + ".text=" + text;
    // The preview's form, grouped by property.
    std::string& preview = out.preview;
    preview = col + ".visible=" + visible + " ";
    if (hasHead) preview += head + ".visible=" + visible + " ";
    if (!at.empty()) {
        preview += col + ".x=" + at + " ";
        if (hasHead) preview += head + ".x=" + at + " ";
    }
    if (!width.empty()) {
        preview += col + ".width=" + width + " ";
        if (hasHead) preview += head + ".width=" + width + " ";
    }
    if (hasHead && !text.empty()) preview += head + ".text=" + text + " ";
    return out;
}

}  // namespace

int st_w_sup_jxc_form::f_dw_setup(const std::string&, const std::string& as_owner,
                                  const std::string& as_template) {
    is_master_modi_str.clear();
    is_detail_modi_str.clear();
    // A template that cannot be read leaves the grid's layout as it is.
    const host::Result<std::vector<LayoutLine>> lines =
        layoutTemplate(context().sqlca(), as_owner, as_template);
    if (!lines) return 1;
    host::dataview::ResultGrid& grid = dw_jxc.grid();
    for (const LayoutLine& line : *lines) {
        const LayoutTexts texts = layoutTexts(grid, line);
        // A line the grid refuses changes neither the grid nor the preview.
        if (texts.grid.empty() || !grid.modify(texts.grid).empty()) continue;
        is_master_modi_str += texts.preview;
    }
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
    std::string period =
        "结算期间：" + (period_ ? period_->code() : host::trimBlanks(is_yearmonth));
    host::dataview::ResultGrid& grid = dw_jxc.grid();
    if (grid.rowCount() > 0) {
        const std::string from = grid.getItemString(1, "start_date");
        const std::string to = grid.getItemString(1, "end_date");
        if (!from.empty() && !to.empty()) period += "（" + from + " 至 " + to + "）";
    }
    return heading + "\n" + period;
}

std::string st_w_sup_jxc_form::exportName() const {
    std::string name = texts::kTitle;
    const std::string supplier = host::trimBlanks(is_supno);
    const std::string period = period_ ? period_->code() : host::trimBlanks(is_yearmonth);
    if (!supplier.empty()) name += "_" + supplier;
    if (!period.empty()) name += "_" + period;
    // A wildcard or a separator typed into the fields names no folder.
    for (char& c : name)
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    return name;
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
    // Nothing to export is said, before a file is chosen; no empty file.
    if (dw_jxc.grid().rowCount() == 0) {
        messageBox(texts::kNothingToExport);
        return;
    }
    host::dataview::SaveAsFormat format = SaveAsFormat::Text;
    std::optional<std::string> path;
    if (second) {
        path = context().ui().fileSaveDialog(texts::kTitle, exportName(), texts::kTextFilter);
    } else {
        const auto chosen =
            context().ui().fileSaveChoice(texts::kTitle, exportName(), texts::kExportFilter);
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

}  // namespace supplier
