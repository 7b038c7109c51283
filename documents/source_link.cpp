#include "documents/source_link.h"

#include "documents/item_admission.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Value;

std::string text(const Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// Deletes every line, from the first to the last, as the operator deletes
// lines: stored ones go to the delete buffer.
void deleteLines(host::dataview::ResultGrid& lines) {
    while (lines.rowCount() > 0 && lines.deleteRow(1) == 1) {
    }
}

// True when some line of the grid names an item, saved or not.
bool holdsItems(host::dataview::ResultGrid& lines) {
    for (long r = 1; r <= lines.rowCount(); ++r) {
        if (!host::trimBlanks(text(lines.getItem(r, "item_no"))).empty()) return true;
    }
    return false;
}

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

namespace link_text {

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

std::optional<SourceHeader> SourceLink::read(SourceDocument source, const std::string& number) {
    const host::Result<std::optional<SourceHeader>> read =
        cells_.services().sourceHeader(source, number);
    if (!read) {
        cells_.port().messageBox(
            read.status().withContext(link_text::readFailed(source, number)).message(),
            host::ui::Icon::StopSign);
        return std::nullopt;
    }
    if (!*read) {
        cells_.port().messageBox(link_text::notFound(source, number), host::ui::Icon::Exclamation);
        return std::nullopt;
    }
    return *read;
}

bool SourceLink::stored(long headerRow) const {
    if (port_.openedStored()) return true;
    return headerRow > 0 && !cells_.header("sheet_no", headerRow).empty();
}

// A saved document's lines are deleted as the operator deletes them (stored
// ones go to the delete buffer, the next save deletes them); an unsaved
// document's are discarded.
void SourceLink::dropLines(long headerRow) {
    if (!stored(headerRow)) {
        cells_.lines().reset();
        return;
    }
    deleteLines(cells_.lines());
}

// Purchase receipt: lines that name an item, typed or stored, are never
// dropped without the operator's answer: Yes deletes them, No keeps them and
// the copy appends after them. A grid without such lines (only empty entry
// rows) is emptied.
void SourceLink::settleExistingLines(long headerRow, bool typedNumber) {
    if (holdsItems(cells_.lines())) {
        const int answer =
            cells_.port().messageBox(link_text::overwriteQuestion(typedNumber),
                                     host::ui::Icon::Exclamation, host::ui::Buttons::YesNo, 1);
        if (answer == 1) deleteLines(cells_.lines());
        return;
    }
    dropLines(headerRow);
}

// Header partner and warehouse (and memo) from the source, each code followed
// by the host's check; then the lines.
void SourceLink::apply(long row, const SheetKind& kind, const std::string& number,
                       const SourceHeader& source, bool chosenNumber) {
    host::dataview::ResultGrid& header = *cells_.port().headerGrid();
    const std::string partner(partnerColumn(&kind));
    header.setItem(row, partner, source.partner);
    port_.showCodeName(partner, text(source.partner));
    header.setItem(row, "branch_no", source.branch);
    port_.showCodeName("branch_no", text(source.branch));
    const bool order = kind.source == SourceDocument::PurchaseOrder;
    // A chosen order's memo becomes the header memo.
    if (chosenNumber && order) header.setItem(row, "other1", source.memo);
    // Only the purchase receipt asks about its lines (before the header changed).
    if (!kind.purchaseReceipt) dropLines(row);
    if (order) {
        copyOrderLines(number);
    } else {
        copySheetLines(number, std::string(kind.code));
    }
}

int SourceLink::typed(long row, const std::string& number) {
    const SheetKind& kind = cells_.sheetKind();
    if (!kind.hasSourceDocument) return 0;
    if (cells_.port().headerGrid() == nullptr || !cells_.hasLines()) return 0;
    const auto source = read(kind.source, number);
    if (!source) return 2;
    if (!source->approved) {
        cells_.port().messageBox(link_text::notApproved(kind.source, number),
                                 host::ui::Icon::Exclamation);
        return 2;
    }
    if (kind.purchaseReceipt) settleExistingLines(row, true);
    apply(row, kind, number, *source, false);
    cells_.port().refreshDocumentAmount();
    return 0;
}

std::optional<std::string> SourceLink::listSupplier(const SheetKind& kind) {
    if (kind.source != SourceDocument::PurchaseOrder) return std::string();
    const std::string supplier = cells_.header("sup_no", 0);
    const host::Result<std::optional<std::string>> stored =
        cells_.services().storedPartner(supplier);
    // One that cannot be read is said and no list is offered.
    if (!stored) {
        cells_.port().messageBox(
            stored.status().withContext("读取供应商[" + supplier + "]失败：").message(),
            host::ui::Icon::StopSign);
        return std::nullopt;
    }
    return stored->has_value() ? **stored : supplier;
}

bool SourceLink::chosen(long row) {
    const SheetKind& kind = cells_.sheetKind();
    if (cells_.port().headerGrid() == nullptr || !cells_.hasLines()) return false;
    const std::optional<std::string> supplier = listSupplier(kind);
    if (!supplier) return false;
    const auto list =
        sourceList(kind.code, *supplier, sourceListWindow(port_.listDays(), cells_.port().today()));
    if (!list) return false;
    const std::optional<std::string> number = port_.chooseSource(*list);
    if (!number) return false;
    // Everything the header takes from the source is read before anything
    // changes: a source that went away leaves the document as it was.
    const auto source = read(kind.source, *number);
    if (!source) return false;
    if (kind.purchaseReceipt) settleExistingLines(row, false);
    cells_.port().headerGrid()->setItem(row, "voucher_no", Value(*number));
    apply(row, kind, *number, *source, true);
    return true;
}

void SourceLink::copyOrderLines(const std::string& number) {
    if (!cells_.hasLines()) return;
    cells_.services().copyOrderLines(
        cells_.lines(), cells_.sheetKind().code, number,
        [this](const std::string& item) { return admitItem(cells_, item); });
}

void SourceLink::copySheetLines(const std::string& number, const std::string& sheetType) {
    if (!cells_.hasLines()) return;
    cells_.services().copySheetLines(
        cells_.lines(), number, sheetType,
        [this](const std::string& item) { return admitItem(cells_, item); });
}

}  // namespace documents
