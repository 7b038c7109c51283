#include "documents/source_link.h"

#include <cctype>
#include <optional>
#include <vector>

#include "documents/copy_lines.h"
#include "documents/ic_w_sheet_parent_form.h"
#include "documents/item_admission.h"
#include "documents/source_header.h"
#include "documents/source_lists.h"
#include "host/dataview/result_grid.h"
#include "host/services/partners.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Value;

std::string text(const Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// Reads the source `number` in one statement (the number bound); nullopt
// when there is no such source of the right kind or the read failed.
// The source's header; nullopt when it cannot be linked, the reason (not
// found, or a read that failed, never taken for not found) said.
std::optional<SourceHeader> readSource(ic_w_sheet_parent_form& form, SourceDocument source,
                                       const std::string& number) {
    const host::Result<std::optional<SourceHeader>> read =
        readSourceHeader(form.sqlca(), source, number);
    if (!read) {
        form.messageBox(read.status().withContext(link_text::readFailed(source, number)).message(),
                        host::ui::Icon::StopSign);
        return std::nullopt;
    }
    if (!*read) {
        form.messageBox(link_text::notFound(source, number), host::ui::Icon::Exclamation);
        return std::nullopt;
    }
    return *read;
}

bool saved(ic_w_sheet_parent_form& form, long headerRow) {
    if (host::asciiUpper(form.is_optype) == "MOD") return true;
    return headerRow > 0 && !text(form.dw_1.grid().getItem(headerRow, "sheet_no")).empty();
}

// Deletes every line, from the first to the last, as the operator deletes
// lines: stored ones go to the delete buffer.
void deleteLines(host::dataview::ResultGrid& lines) {
    while (lines.rowCount() > 0 && lines.deleteRow(1) == 1) {
    }
}

// Drops the lines of dw_2: a saved document's lines are deleted as the
// operator deletes them (stored ones go to the delete buffer, the next save
// deletes them); an unsaved document's are discarded.
void dropLines(ic_w_sheet_parent_form& form, long headerRow) {
    auto& lines = form.dw_2.grid();
    if (!saved(form, headerRow)) {
        lines.reset();
        return;
    }
    deleteLines(lines);
}

// True when some line of the grid names an item, saved or not.
bool holdsItems(host::dataview::ResultGrid& lines) {
    for (long r = 1; r <= lines.rowCount(); ++r) {
        if (!host::trimBlanks(text(lines.getItem(r, "item_no"))).empty()) return true;
    }
    return false;
}

// Purchase receipt: what becomes of the lines already there. Lines that name
// an item, typed or stored, are never dropped without the operator's answer:
// Yes deletes them, No keeps them and the copy appends after them. A grid
// without such lines (only empty entry rows) is emptied.
void settleExistingLines(ic_w_sheet_parent_form& form, long headerRow, bool typed) {
    auto& lines = form.dw_2.grid();
    if (holdsItems(lines)) {
        const int answer =
            form.messageBox(link_text::overwriteQuestion(typed), host::ui::Icon::Exclamation,
                            host::ui::Buttons::YesNo, 1);
        if (answer == 1) deleteLines(lines);
        return;
    }
    dropLines(form, headerRow);
}

// Header partner and warehouse (and memo) from the source, each code followed
// by the host's wf_textset; then the lines.
int applySource(ic_w_sheet_parent_form& form, long row, const SheetKind& kind,
                const std::string& number, const SourceHeader& source, bool chosen) {
    auto& header = form.dw_1.grid();
    const std::string partner(partnerColumn(&kind));
    header.setItem(row, partner, source.partner);
    form.wf_textset(partner, text(source.partner));
    header.setItem(row, "branch_no", source.branch);
    form.wf_textset("branch_no", text(source.branch));
    const bool order = kind.source == SourceDocument::PurchaseOrder;
    // A chosen order's memo becomes the header memo.
    if (chosen && order) header.setItem(row, "other1", source.memo);
    // Only the purchase receipt asks about its lines (before the header changed).
    if (!kind.purchaseReceipt) dropLines(form, row);
    return order ? wf_po_sheet(form, number) : wf_so_sheet(form, number, std::string(kind.code));
}

}  // namespace

namespace link_text {

namespace {

// The source's name in the link's messages.
std::string sourceName(SourceDocument source) {
    switch (source) {
        case SourceDocument::PurchaseOrder:
            return "采购单号";
        case SourceDocument::SalesSheet:
            return "销售单号";
        case SourceDocument::PurchaseReceipt:
            return "进货入库单号";
        case SourceDocument::None:
            break;
    }
    return {};
}

}  // namespace

std::string notFound(SourceDocument source, const std::string& number) {
    if (source == SourceDocument::None) return {};
    return "没有找到此" + sourceName(source) + "[" + number + "]，请重新输入！";
}

std::string readFailed(SourceDocument source, const std::string& number) {
    return "读取" + sourceName(source) + "[" + number + "]失败：";
}

std::string notApproved(SourceDocument source, const std::string& number) {
    if (source == SourceDocument::None) return {};
    return sourceName(source) + "[" + number + "]尚未审核，不能引用，请重新输入！";
}

std::string overwriteQuestion(bool typed) {
    return std::string("当前单据已有商品数据存在，是否覆盖？\r\n\r\n是：使用") +
           (typed ? "当前的" : "选中的") +
           "订单数据，覆盖当前已存在的商品。\r\n否：继续在当前的商品数据后追加。";
}

}  // namespace link_text

int linkTypedSource(ic_w_sheet_parent_form& form, long row, const std::string& number) {
    const SheetKind& kind = kindOrNone(findSheetKind(form.is_sheettype));
    if (!kind.hasSourceDocument) return 0;
    if (!form.dw_1.hasGrid() || !form.dw_2.hasGrid()) return 0;
    const auto source = readSource(form, kind.source, number);
    if (!source) return 2;
    if (!source->approved) {
        form.messageBox(link_text::notApproved(kind.source, number), host::ui::Icon::Exclamation);
        return 2;
    }
    if (kind.purchaseReceipt) settleExistingLines(form, row, true);
    if (applySource(form, row, kind, number, *source, false) == -1) return 0;
    form.wf_set_amount();
    return 0;
}

bool linkChosenSource(ic_w_sheet_parent_form& form, long row) {
    const SheetKind& kind = kindOrNone(findSheetKind(form.is_sheettype));
    if (!form.dw_1.hasGrid() || !form.dw_2.hasGrid()) return false;
    auto& header = form.dw_1.grid();
    std::string supplier;
    if (kind.source == SourceDocument::PurchaseOrder) {
        supplier = text(header.getItem(form.dw_1.row(), "sup_no"));
        const host::Result<std::optional<std::string>> stored =
            host::services::Partners(form.sqlca()).storedCode(supplier);
        // The supplier as stored; one that cannot be read is said and no
        // list is offered.
        if (!stored) {
            form.messageBox(
                stored.status().withContext("读取供应商[" + supplier + "]失败：").message(),
                host::ui::Icon::StopSign);
            return false;
        }
        if (stored->has_value()) supplier = **stored;
    }
    const host::Date today = form.context().clock().today();
    const auto list =
        sourceList(kind.code, supplier, sourceListWindow(form.gvar().query_day, today));
    if (!list) return false;
    form.gfunc().pub_f_choose_code("通用选择", "grid", list->query, "sheet_no", "sheet_no", "N",
                                   list->filter, list->modify);
    const std::string answer = form.host().message.stringParm;
    if (answer.empty()) return false;
    const std::string number = form.gfunc().pub_f_xsubs(answer, "^", 1);
    // Everything the header takes from the source is read before anything
    // changes: a source that went away leaves the document as it was.
    const auto source = readSource(form, kind.source, number);
    if (!source) return false;
    if (kind.purchaseReceipt) settleExistingLines(form, row, false);
    header.setItem(row, "voucher_no", Value(number));
    return applySource(form, row, kind, number, *source, true) != -1;
}

int wf_po_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet) {
    if (!form.dw_2.hasGrid()) return 1;
    copyPurchaseOrderLines(form.dw_2.grid(), form.sqlca(), form.is_sheetcode, as_sheet,
                           [&form](const std::string& item) { return admitItem(form, item); });
    return 1;
}

int wf_so_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet,
                const std::string& as_sheettype) {
    if (!form.dw_2.hasGrid()) return 1;
    copySourceSheetLines(form.dw_2.grid(), form.sqlca(), as_sheet, as_sheettype,
                         [&form](const std::string& item) { return admitItem(form, item); });
    return 1;
}

}  // namespace documents
